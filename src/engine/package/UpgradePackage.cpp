#include "package/UpgradePackage.h"

#include <algorithm>
#include <cstring>

#include "package/ZefraDoc.h"

namespace zefra {

const char* const kMsgCorruptExe = "Corrupt EXE file";
const char* const kMsgCorruptBadExe = "Corrupt or bad executable file";

namespace {

constexpr uint8_t kPad = static_cast<uint8_t>(CZefraDoc::kMarkerPad);

bool IsSought(const std::vector<std::string>& sought, const std::string& s) {
  return std::find(sought.begin(), sought.end(), s) != sought.end();
}

// The plain scan reads a string as soon as it has counted five pads. When the run of pads is
// longer (the piece in front ended in 0x02), that string starts inside the run and the marker
// behind it is missed. So, standing after the fifth pad with more pads to come, look at the
// end of the run: a sought marker there (in its one-byte-prefix form) is taken. Otherwise the
// archive is put back and the plain scan goes on as before.
class RunEndLookahead {
 public:
  // True when a sought marker was read at the end of the run; the archive then stands
  // behind its text. False leaves the archive where it was.
  bool Try(Archive& ar, const std::vector<std::string>& sought, std::string& found) {
    const uint64_t start = ar.GetPosition();
    if (start < triedUpTo_) return false;  // this run's end was looked at already
    uint8_t b = 0;
    if (ar.Read(&b, 1) != 1) return Restore(ar, start, start);
    if (b != kPad) return Restore(ar, start, start);
    while (b == kPad) {
      if (ar.Read(&b, 1) != 1) return Restore(ar, start, ar.GetPosition());
    }
    const uint64_t runEnd = ar.GetPosition() - 1;  // where the length byte stands
    const size_t length = b;
    bool lengthFits = std::any_of(sought.begin(), sought.end(),
                                  [&](const std::string& m) { return m.size() == length; });
    if (lengthFits && length < 0xFF) {
      std::string text(length, '\0');
      if (ar.Read(text.data(), length) == length && IsSought(sought, text)) {
        found = text;
        return true;
      }
    }
    return Restore(ar, start, runEnd + 1);
  }

 private:
  bool Restore(Archive& ar, uint64_t start, uint64_t triedUpTo) {
    triedUpTo_ = std::max(triedUpTo_, triedUpTo);
    ar.Seek(start);
    return false;
  }
  uint64_t triedUpTo_ = 0;
};

}  // namespace

ScanResult ScanForMarker(Archive& ar, const std::vector<std::string>& sought,
                         std::string& found, uint32_t& number) {
  RunEndLookahead lookahead;
  int count = 0;
  for (;;) {
    uint8_t b = 0;
    if (ar.Read(&b, 1) != 1) return ar.Failed() ? ScanResult::ArchiveFailed : ScanResult::EndOfFile;
    if (b != kPad) {
      count = 0;
      continue;
    }
    if (++count < kMarkerPadCount) continue;
    count = 0;
    std::string text;
    if (lookahead.Try(ar, sought, text)) {
      if (ar.Failed()) return ScanResult::ArchiveFailed;
    } else {
      if (ar.Failed()) return ScanResult::ArchiveFailed;
      if (!ar.ReadString(text)) return ScanResult::ArchiveFailed;
      if (!IsSought(sought, text)) continue;
    }
    if (!ar.ReadNumber(number)) return ScanResult::ArchiveFailed;
    found = text;
    return ScanResult::Found;
  }
}

PackageStatus FindPackageStart(Archive& ar, PackageInfo& info) {
  if (!ar.Seek(0)) return PackageStatus::ArchiveFailed;
  std::string found;
  uint32_t number = 0;
  switch (ScanForMarker(ar, {CZefraDoc::kMarkerExeEnd}, found, number)) {
    case ScanResult::Found:
      info.m_nExeSize = number;
      return PackageStatus::Ok;
    case ScanResult::EndOfFile:
      return PackageStatus::NoPackageStart;
    case ScanResult::ArchiveFailed:
      break;
  }
  return PackageStatus::ArchiveFailed;
}

PackageStatus ReadPackageBlocks(Archive& ar, PackageInfo& info) {
  const std::vector<std::string> sought = {CZefraDoc::kMarkerZspEnd, CZefraDoc::kMarkerModuleEnd,
                                           CZefraDoc::kMarkerFirmwareEnd,
                                           CZefraDoc::kMarkerExeGood};
  for (;;) {
    std::string found;
    uint32_t number = 0;
    ScanResult r = ScanForMarker(ar, sought, found, number);
    if (r == ScanResult::EndOfFile) return PackageStatus::NoTrailer;
    if (r == ScanResult::ArchiveFailed) return PackageStatus::ArchiveFailed;
    if (found == CZefraDoc::kMarkerZspEnd) {
      info.m_nSettingsSize = number;
    } else if (found == CZefraDoc::kMarkerModuleEnd) {
      info.m_nLoadModuleSize = number;
    } else if (found == CZefraDoc::kMarkerFirmwareEnd) {
      info.m_nFirmwareSize = number;
    } else {
      info.m_nPackageTotal = number;
      info.m_bPackageValid = 1;
      break;
    }
  }
  if (PackageSum(info) != info.m_nPackageTotal) {
    info.m_bPackageValid = 0;
    return PackageStatus::SizesDiffer;
  }
  return PackageStatus::Ok;
}

namespace {
// Marker lengths plus the ten bytes of pads, length byte and number of each block.
uint64_t BlockSize(const char* marker) { return std::strlen(marker) + 10; }
}  // namespace

uint64_t SettingsOffset(const PackageInfo& info) {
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
  return info.m_nFirmwareSize + info.m_nSettingsSize + info.m_nLoadModuleSize + info.m_nExeSize;
}

bool WriteMarkerBlock(Archive& ar, const std::string& marker, uint32_t size) {
  const uint8_t pads[kMarkerPadCount] = {kPad, kPad, kPad, kPad, kPad};
  return ar.Write(pads, sizeof pads) && ar.WriteString(marker) && ar.WriteNumber(size);
}

}  // namespace zefra
