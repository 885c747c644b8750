#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "package/Archive.h"
#include "package/PackageInfo.h"

namespace zefra {

// An upgrade executable is the program file with a package appended:
//   program part, block "ZEFRA_EXE_END_OF_FILE"
//   settings file, block "ZEFRA_ZSP_END_OF_FILE"
//   loader module, block "ZEFRA_MODULE_END_OF_FILE"   (Tessin only)
//   firmware,      block "ZEFRA_FIRMWARE_END_OF_FILE"
//   trailer block "ZEFRA_EXE_FILE_GOOD" holding the sum of the piece sizes.
// A block is five pad bytes 0x02, the marker as a string, and the size of the piece in front
// of it as a number.

extern const char* const kMsgCorruptExe;       // "Corrupt EXE file"
extern const char* const kMsgCorruptBadExe;    // "Corrupt or bad executable file"

constexpr int kMarkerPadCount = 5;
// The marker scan reads the file in blocks of this many bytes.
constexpr size_t kMarkerScanBlock = 64 * 1024;

enum class ScanResult {
  Found,          // a sought marker; its number was read
  EndOfFile,      // the file ended while scanning bytes
  ArchiveFailed,  // the file ended inside a string or number (or a read failed)
};

// Scans from the archive's position for the next of the sought markers behind five or more
// pad bytes and reads the number behind it. Strings behind five pads that are not sought are
// read and passed over. A marker is found behind any run of five or more pads, so a piece
// whose last bytes are 0x02 does not hide the block behind it; everything else reads as the
// plain scan (count five pads, read the string right there) reads it.
ScanResult ScanForMarker(Archive& ar, const std::vector<std::string>& sought,
                         std::string& found, uint32_t& number);

enum class PackageStatus {
  Ok,
  NoPackageStart,  // no "ZEFRA_EXE_END_OF_FILE" block: "Corrupt EXE file"
  NoTrailer,       // the file ended before "ZEFRA_EXE_FILE_GOOD": "Corrupt or bad executable file"
  SizesDiffer,     // the sizes do not add up to the trailer value: the same message
  BlocksMoved,     // a block does not stand where the sizes put it: the same message
  ArchiveFailed,   // the archive's error ended the reading
};

// Scans from the first byte of the file for the package start and reads m_nExeSize. On Ok
// the archive stands where the settings record begins. In a signed upgrade executable the
// archive ends, from here on, where the certificate table begins (CertificateTable.h).
PackageStatus FindPackageStart(Archive& ar, PackageInfo& info);

// Scans on from the end of the settings record for the other blocks and the trailer: fills
// m_nSettingsSize, m_nLoadModuleSize (and m_bLoadModuleBlock), m_nFirmwareSize,
// m_nPackageTotal and m_bPackageValid (cleared again when the sizes do not add up, or when a
// block, the package start's included, was found elsewhere than the sizes put it: the
// readers of the pieces go by the sizes, so a package cut or padded anywhere would hand them
// other bytes than the pieces).
PackageStatus ReadPackageBlocks(Archive& ar, PackageInfo& info);

// Where the readers find the pieces, from the first byte of the file.
uint64_t SettingsOffset(const PackageInfo& info);
uint64_t LoadModuleOffset(const PackageInfo& info);
// withLoadModule: the package carries the module and its block (the Tessin family).
uint64_t FirmwareOffset(const PackageInfo& info, bool withLoadModule);

// The 32-bit sum the trailer holds.
uint32_t PackageSum(const PackageInfo& info);

// Writes one block: five pads, the marker, the size.
bool WriteMarkerBlock(Archive& ar, const std::string& marker, uint32_t size);

}  // namespace zefra
