// The marker scan of the package readers (ScanForMarker, declared in UpgradePackage.h).
#include <algorithm>
#include <string>
#include <vector>

#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra {
namespace {

constexpr uint8_t kPad = static_cast<uint8_t>(CZefraDoc::kMarkerPad);

// The plain scan counts five pads and reads a string right there. When the run of pads is
// longer (the piece in front ended in 0x02), that string starts inside the run and the marker
// behind it would be missed; so, standing after the fifth pad with more pads to come, the
// scan first looks at the end of the run, and takes a sought marker found there. When there
// is none, the plain scan goes on from where the look began.
//
// The scan only ever moves forward through the file: the bytes a look-ahead read and did not
// take are kept (a pad run as its length, the few bytes behind it as they were) and handed
// out again before the file's next bytes. Strings that cannot be a sought marker are passed
// over unread.
class MarkerScanner {
 public:
  MarkerScanner(Archive& ar, const std::vector<std::string>& sought)
      : ar_(ar), sought_(sought), pos_(ar.GetPosition()) {
    for (const std::string& m : sought_) longest_ = std::max(longest_, m.size());
  }

  ScanResult Scan(std::string& found, uint32_t& number) {
    int count = 0;
    for (;;) {
      uint8_t b = 0;
      if (!Next(b)) return ar_.Failed() ? ScanResult::ArchiveFailed : ScanResult::EndOfFile;
      if (b != kPad) {
        count = 0;
        continue;
      }
      if (++count < kMarkerPadCount) continue;
      count = 0;
      std::string text;
      bool taken = LookAtRunEnd(text);
      if (ar_.Failed()) return ScanResult::ArchiveFailed;
      if (!taken) {
        if (!ReadCandidate(text)) return ScanResult::ArchiveFailed;
        if (!IsSought(text)) continue;
      }
      if (!ReadNumber(number)) return ScanResult::ArchiveFailed;
      found = text;
      // Bytes a look-ahead kept and the scan did not reach belong to the caller again.
      if (Pending() && !ar_.Seek(pos_)) return ScanResult::ArchiveFailed;
      return ScanResult::Found;
    }
  }

 private:
  bool Pending() const { return pendingPads_ > 0 || kept_ < keptBytes_.size(); }

  // The next byte for the pad count; false at the end of the file (or a failed read).
  bool Next(uint8_t& b) {
    if (pendingPads_ > 0) {
      --pendingPads_;
      b = kPad;
    } else if (kept_ < keptBytes_.size()) {
      b = static_cast<uint8_t>(keptBytes_[kept_++]);
    } else if (ar_.Read(&b, 1) != 1) {
      return false;
    }
    ++pos_;
    return true;
  }

  // The next byte inside a string or number: the file ending here is the archive's error.
  bool Must(uint8_t& b) {
    if (Pending()) return Next(b);
    if (!ar_.ReadByte(b)) return false;
    ++pos_;
    return true;
  }

  bool MustSkip(uint64_t count) {
    while (count > 0 && Pending()) {
      uint8_t b;
      Next(b);
      --count;
    }
    if (count == 0) return true;
    if (!ar_.Skip(count)) return false;
    pos_ += count;
    return true;
  }

  bool ReadNumber(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Must(b)) return false;
      value |= static_cast<uint32_t>(b) << (8 * i);
    }
    return true;
  }

  // A length prefix as the archive reads it (one byte, 0xFF + 2 bytes, 0xFF 0xFFFF + 4 bytes,
  // with 0xFF 0xFFFE announcing UTF-16 units).
  bool ReadLength(uint64_t& length, bool& utf16) {
    utf16 = false;
    uint8_t b = 0, lo = 0, hi = 0;
    if (!Must(b)) return false;
    if (b < 0xFF) {
      length = b;
      return true;
    }
    if (!Must(lo) || !Must(hi)) return false;
    unsigned word = lo | (hi << 8);
    if (word == 0xFFFE) {
      utf16 = true;
      if (!Must(b)) return false;
      if (b < 0xFF) {
        length = b;
        return true;
      }
      if (!Must(lo) || !Must(hi)) return false;
      word = lo | (hi << 8);
    }
    if (word < 0xFFFF) {
      length = word;
      return true;
    }
    uint32_t n = 0;
    if (!ReadNumber(n)) return false;
    length = n;
    return true;
  }

  // The string behind five pads: read when its length is one a sought marker has, else
  // passed over (text empty).
  bool ReadCandidate(std::string& text) {
    text.clear();
    uint64_t length = 0;
    bool utf16 = false;
    if (!ReadLength(length, utf16)) return false;
    const uint64_t bytes = utf16 ? length * 2 : length;
    if (bytes > ar_.Remaining() + PendingCount()) {
      return MustSkip(bytes);  // fails as the archive's end of file
    }
    if (!LengthFits(length)) return MustSkip(bytes);
    std::string raw;
    for (uint64_t i = 0; i < bytes; ++i) {
      uint8_t b;
      if (!Must(b)) return false;
      raw.push_back(static_cast<char>(b));
    }
    text = utf16 ? NarrowUtf16(raw) : raw;
    return true;
  }

  uint64_t PendingCount() const { return pendingPads_ + (keptBytes_.size() - kept_); }

  bool LengthFits(uint64_t length) const {
    return length <= longest_ &&
           std::any_of(sought_.begin(), sought_.end(),
                       [&](const std::string& m) { return m.size() == length; });
  }

  bool IsSought(const std::string& s) const {
    return std::find(sought_.begin(), sought_.end(), s) != sought_.end();
  }

  // Standing after the fifth pad: when more pads follow, looks for a sought marker (in its
  // one-byte-prefix form) right behind the run. True when one was read; the scan then stands
  // behind its text. False leaves the scan where it was (what was read is kept for it).
  bool LookAtRunEnd(std::string& found) {
    const uint64_t start = pos_;
    if (start < triedUpTo_) return false;  // this run's end was looked at already
    uint64_t pads = 0;
    std::string read;  // bytes behind the run, in file order
    uint8_t b = 0;
    for (;;) {
      if (!Next(b)) return Keep(start, pads, read, pos_);
      if (b != kPad) break;
      ++pads;
    }
    read.push_back(static_cast<char>(b));
    if (pads == 0) return Keep(start, pads, read, start);
    const uint64_t lengthAt = pos_ - 1;
    const size_t length = b;
    if (length < 0xFF && LengthFits(length)) {
      for (size_t i = 0; i < length; ++i) {
        if (!Next(b)) return Keep(start, pads, read, lengthAt + 1);
        read.push_back(static_cast<char>(b));
      }
      if (IsSought(read.substr(1))) {
        found = read.substr(1);
        return true;
      }
    }
    return Keep(start, pads, read, lengthAt + 1);
  }

  // Puts what a look-ahead read back in front of what is still to come.
  bool Keep(uint64_t start, uint64_t pads, const std::string& read, uint64_t triedUpTo) {
    triedUpTo_ = std::max(triedUpTo_, triedUpTo);
    // Pads still pending lie before the look's start, never behind it.
    pendingPads_ += pads;
    keptBytes_.erase(0, kept_);
    keptBytes_.insert(0, read);
    kept_ = 0;
    pos_ = start;
    return false;
  }

  Archive& ar_;
  const std::vector<std::string>& sought_;
  size_t longest_ = 0;
  uint64_t pos_;             // the scan's place in the file
  uint64_t pendingPads_ = 0;  // pads read ahead, handed out first
  std::string keptBytes_;     // then these bytes, from kept_ on
  size_t kept_ = 0;
  uint64_t triedUpTo_ = 0;
};

}  // namespace

ScanResult ScanForMarker(Archive& ar, const std::vector<std::string>& sought,
                         std::string& found, uint32_t& number) {
  MarkerScanner scanner(ar, sought);
  return scanner.Scan(found, number);
}

}  // namespace zefra
