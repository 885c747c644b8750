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
  int m_nFormatVersion = 0;
  std::string m_strOtherLoadModuleFile;
  std::string m_strOtherFirmwareFile;
  int m_bExtractFailed = 0;
};

}  // namespace zefra
