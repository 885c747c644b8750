#pragma once
#include <cstdint>
#include <string>

namespace zefra {

// Bookkeeping of an upgrade package: the sizes of its pieces.
struct PackageInfo {
  uint32_t m_nExeSize = 0;
  uint32_t m_nSettingsSize = 0;
  uint32_t m_nLoadModuleSize = 0;
  uint32_t m_nFirmwareSize = 0;
  uint32_t m_nPackageTotal = 0;
  int m_bPackageValid = 0;
  // The package has a loader-module block: read from the blocks found, never guessed from the
  // module's size (an empty module still has its block).
  int m_bLoadModuleBlock = 0;
  int m_nFormatVersion = 0;
  std::string m_strOtherLoadModuleFile;
  std::string m_strOtherFirmwareFile;
  int m_bExtractFailed = 0;
};

}  // namespace zefra
