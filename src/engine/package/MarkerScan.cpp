// The marker scan of the package readers (ScanForMarker, declared in UpgradePackage.h).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "package/UpgradePackage.h"
#include "package/ZefraDoc.h"

namespace zefra {
namespace {

constexpr uint8_t kPad = static_cast<uint8_t>(CZefraDoc::kMarkerPad);

// The scan's view of the file: one block read from the archive and a cursor in it. A firmware
// image is tens of megabytes with hardly a pad byte in it, so the bytes between pads are
// passed over a block at a time rather than read one by one. The archive always stands
// behind the block; Settle() puts it where the scan stands.
class ScanWindow {
 public:
  explicit ScanWindow(Archive& ar)
      : ar_(ar), start_(ar.GetPosition()) {}

  uint64_t Position() const { return start_ + cursor_; }

  // The next byte; false at the end of the file (or a failed read).
  bool Next(uint8_t& b) {
    if (cursor_ == size_ && !Fill()) return false;
    b = block_[cursor_++];
    return true;
  }

  // The next byte inside a string or number: the file ending here is the archive's error.
  bool Must(uint8_t& b) {
    if (Next(b)) return true;
    uint8_t past = 0;
    if (!ar_.Failed()) ar_.ReadByte(past);  // at the end: sets the archive's end-of-file error
    return false;
  }

  // Moves to the next pad byte without taking it, or to the end of the file.
  void SkipToPad() {
    for (;;) {
      if (cursor_ < size_) {
        const void* pad = std::memchr(block_ + cursor_, kPad, size_ - cursor_);
        if (pad) {
          cursor_ = static_cast<size_t>(static_cast<const uint8_t*>(pad) - block_);
          return;
        }
      }
      if (!Fill()) return;
    }
  }

  // Passes over count bytes inside a string: fewer left is the archive's end of file.
  bool Skip(uint64_t count) {
    if (count <= size_ - cursor_) {
      cursor_ += static_cast<size_t>(count);
      return true;
    }
    count -= size_ - cursor_;
    cursor_ = size_;
    if (!ar_.Skip(count)) return false;
    Restart(ar_.GetPosition());
    return true;
  }

  // Back to a place the scan passed (a look-ahead that took nothing).
  bool Rewind(uint64_t position) {
    if (position >= start_) {
      cursor_ = static_cast<size_t>(position - start_);
      return true;
    }
    if (!ar_.Seek(position)) return false;
    Restart(position);
    return true;
  }

  // Puts the archive where the scan stands, for the reads that follow a found marker.
  bool Settle() {
    if (cursor_ == size_) return true;
    const uint64_t position = Position();
    if (!ar_.Seek(position)) return false;
    Restart(position);
    return true;
  }

 private:
  bool Fill() {
    Restart(start_ + size_);
    if (ar_.Failed()) return false;
    size_ = ar_.Read(block_, sizeof block_);
    return size_ > 0;
  }

  void Restart(uint64_t position) {
    start_ = position;
    cursor_ = size_ = 0;
  }

  Archive& ar_;
  uint64_t start_;  // file position of the block's first byte
  uint8_t block_[kMarkerScanBlock];
  size_t size_ = 0;
  size_t cursor_ = 0;
};

// The plain scan counts five pads and reads a string right there. When the run of pads is
// longer (the piece in front ended in 0x02), that string starts inside the run and the marker
// behind it would be missed; so, standing after the fifth pad with more pads to come, the
// scan first looks at the end of the run, and takes a sought marker found there. When there
// is none, the plain scan goes on from where the look began.
//
// Strings that cannot be a sought marker are passed over unread.
class MarkerScanner {
 public:
  MarkerScanner(Archive& ar, const std::vector<std::string>& sought)
      : ar_(ar), win_(ar), sought_(sought) {
    for (const std::string& m : sought_) longest_ = std::max(longest_, m.size());
  }

  ScanResult Scan(std::string& found, uint32_t& number) {
    int count = 0;
    for (;;) {
      if (count == 0) win_.SkipToPad();
      uint8_t b = 0;
      if (!win_.Next(b)) return ar_.Failed() ? ScanResult::ArchiveFailed : ScanResult::EndOfFile;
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
      if (!win_.Settle()) return ScanResult::ArchiveFailed;
      return ScanResult::Found;
    }
  }

 private:
  bool ReadNumber(uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!win_.Must(b)) return false;
      value |= static_cast<uint32_t>(b) << (8 * i);
    }
    return true;
  }

  // A length prefix as the archive reads it (one byte, 0xFF + 2 bytes, 0xFF 0xFFFF + 4 bytes,
  // with 0xFF 0xFFFE announcing UTF-16 units).
  bool ReadLength(uint64_t& length, bool& utf16) {
    utf16 = false;
    uint8_t b = 0, lo = 0, hi = 0;
    if (!win_.Must(b)) return false;
    if (b < 0xFF) {
      length = b;
      return true;
    }
    if (!win_.Must(lo) || !win_.Must(hi)) return false;
    unsigned word = lo | (hi << 8);
    if (word == 0xFFFE) {
      utf16 = true;
      if (!win_.Must(b)) return false;
      if (b < 0xFF) {
        length = b;
        return true;
      }
      if (!win_.Must(lo) || !win_.Must(hi)) return false;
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
    if (!LengthFits(length)) return win_.Skip(bytes);
    std::string raw;
    for (uint64_t i = 0; i < bytes; ++i) {
      uint8_t b;
      if (!win_.Must(b)) return false;
      raw.push_back(static_cast<char>(b));
    }
    text = utf16 ? NarrowUtf16(raw) : raw;
    return true;
  }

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
  // behind its text. False puts the scan back where it was.
  bool LookAtRunEnd(std::string& found) {
    const uint64_t start = win_.Position();
    if (start < triedUpTo_) return false;  // this run's end was looked at already
    uint64_t pads = 0;
    uint8_t b = 0;
    for (;;) {
      if (!win_.Next(b)) return GiveBack(start, win_.Position());
      if (b != kPad) break;
      ++pads;
    }
    if (pads == 0) return GiveBack(start, start);
    const uint64_t behindLength = win_.Position();
    const size_t length = b;
    if (length < 0xFF && LengthFits(length)) {
      std::string text;
      for (size_t i = 0; i < length; ++i) {
        if (!win_.Next(b)) return GiveBack(start, behindLength);
        text.push_back(static_cast<char>(b));
      }
      if (IsSought(text)) {
        found = text;
        return true;
      }
    }
    return GiveBack(start, behindLength);
  }

  bool GiveBack(uint64_t start, uint64_t triedUpTo) {
    triedUpTo_ = std::max(triedUpTo_, triedUpTo);
    win_.Rewind(start);  // a failed seek leaves the archive's error for the caller
    return false;
  }

  Archive& ar_;
  ScanWindow win_;
  const std::vector<std::string>& sought_;
  size_t longest_ = 0;
  uint64_t triedUpTo_ = 0;
};

}  // namespace

ScanResult ScanForMarker(Archive& ar, const std::vector<std::string>& sought,
                         std::string& found, uint32_t& number) {
  MarkerScanner scanner(ar, sought);
  return scanner.Scan(found, number);
}

}  // namespace zefra
