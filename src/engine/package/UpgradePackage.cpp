/*
 * Finds and checks the package appended to an upgrade executable. FindPackageStart drops any
 * signature from the archive's end, scans from the first byte for the program part's block and
 * checks that the archive then stands where SettingsOffset puts the settings record.
 * ReadPackageBlocks goes on from the archive's position, which its header expects at the end of
 * the settings record, and collects the remaining blocks up to the trailer. It then checks their
 * sum and where each block stands. The offset functions derive every piece's start from the sizes
 * alone, so the readers and these checks agree; WriteMarkerBlock writes a block in the layout the
 * scan reads.
 */
#include "package/UpgradePackage.h"

#include <cstring>

#include "package/CertificateTable.h"
#include "package/ZefraDoc.h"

namespace zefra {

const char* const kMsgCorruptExe = "Corrupt EXE file";
const char* const kMsgCorruptBadExe = "Corrupt or bad executable file";

namespace {
constexpr uint8_t kPad = static_cast<uint8_t>(CZefraDoc::kMarkerPad);
}  // namespace

PackageStatus FindPackageStart(Archive& ar, PackageInfo& info) {
  // A signed upgrade executable: the package ends where the signature begins, and the
  // signature's bytes are no part of it.
  if (const std::optional<CertificateTable> table = FindCertificateTable(ar)) ar.EndAt(table->offset);
  // The scan must start at the first byte, whatever position the certificate search left.
  if (!ar.Seek(0)) return PackageStatus::ArchiveFailed;
  std::string found;
  uint32_t number = 0;
  switch (ScanForMarker(ar, {CZefraDoc::kMarkerExeEnd}, found, number)) {
    case ScanResult::Found:
      info.m_nExeSize = number;
      // The program part ends where its block begins.
      if (ar.GetPosition() != SettingsOffset(info)) return PackageStatus::BlocksMoved;
      return PackageStatus::Ok;
    case ScanResult::EndOfFile:
      return PackageStatus::NoPackageStart;
    case ScanResult::ArchiveFailed:
      break;
  }
  return PackageStatus::ArchiveFailed;
}

namespace {
// Marker lengths plus the ten bytes of pads, length byte and number of each block.
uint64_t BlockSize(const char* marker) { return std::strlen(marker) + 10; }

// Where the block whose number was just read begins.
uint64_t BlockStart(const Archive& ar, const std::string& marker) {
  // The read number ends the block, so stepping back one block size lands on its first pad, which
  // is also the end of the piece before it.
  return ar.GetPosition() - BlockSize(marker.c_str());
}
}  // namespace

PackageStatus ReadPackageBlocks(Archive& ar, PackageInfo& info) {
  uint64_t zspBlock = 0, moduleBlock = 0, firmwareBlock = 0, trailerBlock = 0;
  const std::vector<std::string> sought = {CZefraDoc::kMarkerZspEnd, CZefraDoc::kMarkerModuleEnd,
                                           CZefraDoc::kMarkerFirmwareEnd,
                                           CZefraDoc::kMarkerExeGood};
  for (;;) {
    std::string found;
    uint32_t number = 0;
    ScanResult r = ScanForMarker(ar, sought, found, number);
    if (r == ScanResult::EndOfFile) return PackageStatus::NoTrailer;
    if (r == ScanResult::ArchiveFailed) return PackageStatus::ArchiveFailed;
    const uint64_t at = BlockStart(ar, found);
    // A marker found twice keeps the later size and position; the placement check below then
    // decides.
    if (found == CZefraDoc::kMarkerZspEnd) {
      info.m_nSettingsSize = number;
      zspBlock = at;
    } else if (found == CZefraDoc::kMarkerModuleEnd) {
      info.m_nLoadModuleSize = number;
      info.m_bLoadModuleBlock = 1;
      moduleBlock = at;
    } else if (found == CZefraDoc::kMarkerFirmwareEnd) {
      info.m_nFirmwareSize = number;
      firmwareBlock = at;
    } else {
      info.m_nPackageTotal = number;
      info.m_bPackageValid = 1;
      trailerBlock = at;
      break;
    }
  }
  // Both sides are 32-bit, so a sum that wraps is compared as the writer's wrapped sum.
  if (PackageSum(info) != info.m_nPackageTotal) {
    info.m_bPackageValid = 0;
    return PackageStatus::SizesDiffer;
  }
  const bool withModule = info.m_bLoadModuleBlock != 0;
  const uint64_t firmwareEnd = FirmwareOffset(info, withModule) + info.m_nFirmwareSize;
  // Each block must follow its piece directly. Without a module, the module check is skipped and
  // FirmwareOffset starts the firmware right after the settings block.
  const bool placed =
      zspBlock == LoadModuleOffset(info) - BlockSize(CZefraDoc::kMarkerZspEnd) &&
      (!withModule || moduleBlock == LoadModuleOffset(info) + info.m_nLoadModuleSize) &&
      firmwareBlock == firmwareEnd && trailerBlock == firmwareEnd + BlockSize(CZefraDoc::kMarkerFirmwareEnd);
  if (!placed) {
    info.m_bPackageValid = 0;
    return PackageStatus::BlocksMoved;
  }
  return PackageStatus::Ok;
}

uint64_t SettingsOffset(const PackageInfo& info) {
  // Widened before adding, so a size near 4 GiB cannot wrap the offset.
  return uint64_t{info.m_nExeSize} + BlockSize(CZefraDoc::kMarkerExeEnd);
}

uint64_t LoadModuleOffset(const PackageInfo& info) {
  return SettingsOffset(info) + info.m_nSettingsSize + BlockSize(CZefraDoc::kMarkerZspEnd);
}

uint64_t FirmwareOffset(const PackageInfo& info, bool withLoadModule) {
  uint64_t offset = LoadModuleOffset(info);
  if (withLoadModule) offset += uint64_t{info.m_nLoadModuleSize} + BlockSize(CZefraDoc::kMarkerModuleEnd);
  return offset;
}

uint32_t PackageSum(const PackageInfo& info) {
  // Unlike the offsets, this sum wraps modulo 2^32, as the trailer's number does.
  return info.m_nFirmwareSize + info.m_nSettingsSize + info.m_nLoadModuleSize + info.m_nExeSize;
}

bool WriteMarkerBlock(Archive& ar, const std::string& marker, uint32_t size) {
  const uint8_t pads[kMarkerPadCount] = {kPad, kPad, kPad, kPad, kPad};
  // The writes short-circuit: the first that fails stops the block and returns false.
  return ar.Write(pads, sizeof pads) && ar.WriteString(marker) && ar.WriteNumber(size);
}

}  // namespace zefra
