/*
 * Implements the Archive byte stream for both modes. Loading opens the named file, records its
 * size from fstat as the end that reads, skips and seeks are bounded by, and reads through a 64
 * KiB buffer. Storing resolves a symbolic link to its target, refuses a read-only target, and
 * creates a registered pending file beside it. All writes go to that pending file until Commit()
 * flushes, syncs and moves it over the target; the destructor removes it if Commit() never
 * succeeded. Every operation goes through Fail(), which keeps only the first error, and strings
 * use the length-prefix layout described in Archive.h.
 */
#include "package/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "core/InputFile.h"
#include "core/Platform.h"
#include "core/StoredText.h"
#include "package/FileNames.h"
#include "package/PendingFiles.h"

namespace zefra {
namespace fs = std::filesystem;

namespace {

// Also the threshold in Skip(): distances up to this size are read through the buffer rather than
// sought.
constexpr size_t kStreamBuffer = 64 * 1024;

// Writes go to the file a symbolic link names, not over the link.
std::string StoreTarget(const std::string& absolutePath) {
  std::error_code ec;
  const fs::path path = platform::PathFromUtf8(absolutePath);
  // If the link cannot be resolved, the path as given is used.
  if (fs::is_symlink(path, ec)) {
    fs::path real = fs::weakly_canonical(path, ec);
    if (!ec) return platform::Utf8FromPath(real);
  }
  return absolutePath;
}

// ".NAME.XXXXXX" beside the target, NAME cut so that the whole stays within the folder's
// limit for a name.
std::string TempPathBeside(const std::string& target) {
  const fs::path t = platform::PathFromUtf8(target);
  const fs::path folder = t.parent_path();
  const long limit = platform::NameMaxIn(platform::Utf8FromPath(folder));
  std::string name = platform::Utf8FromPath(t.filename());
  // For example, a folder limit of 255 leaves 247 bytes for the name.
  const size_t room = static_cast<size_t>(limit) - 8;  // "." and ".XXXXXX"
  if (name.size() > room) {
    // Never half a letter: cut before a UTF-8 sequence, not inside it.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return platform::Utf8FromPath(folder / platform::PathFromUtf8("." + name + ".XXXXXX"));
}

mode_t CurrentUmask() {
  // The umask can only be read by setting it, so it is set to 0 and then restored at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

Archive::Archive(const std::string& path, Mode mode) : mode_(mode), path_(AbsolutePathOf(path)) {
  if (mode_ == Mode::Load) {
    // A failed open leaves file_ null and its errno in openErrno_.
    file_ = OpenInputStream(path, &openErrno_);
    if (!file_) return;
    struct stat st {};
    if (::fstat(::fileno(file_), &st) != 0) {
      openErrno_ = errno;
      std::fclose(file_);
      file_ = nullptr;
      return;
    }
    // length_ bounds Remaining(), Seek() and the string-length checks.
    length_ = static_cast<uint64_t>(st.st_size);
    std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
    return;
  }

  // path_ keeps the name as given for messages, while targetPath_ is what Commit() replaces.
  std::string target = StoreTarget(path_);
  targetPath_ = target;
  platform::FileFacts existing;
  const bool exists = platform::FactsOf(target, existing);
  if (exists && existing.regular && platform::IsReadOnlyFile(target, existing)) {
    // Renaming over it would replace a file its owner marked as not to be changed.
    openErrno_ = EROFS;
    readOnly_ = true;
    return;
  }
  tempPath_ = TempPathBeside(target);
  // Registered before it exists: a signal between its creation and the registration would
  // leave it behind. The name is filled in in place.
  AddPendingFile(tempPath_.c_str());
  int fd = platform::MakeTempFile(tempPath_);
  if (fd < 0) {
    openErrno_ = errno;
    // With tempPath_ cleared, Discard() and the destructor have nothing to remove.
    DropPendingFile(tempPath_.c_str());
    tempPath_.clear();
    return;
  }
  // The new file takes the permissions the target has, or those a newly created file gets.
  const mode_t perms =
      exists ? static_cast<mode_t>(existing.mode) : static_cast<mode_t>(0666 & ~CurrentUmask());
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    openErrno_ = errno;
    ::close(fd);
    // fdopen did not take the descriptor, so it is closed here; Discard() deletes the created file
    // and drops its registration.
    Discard();
    return;
  }
  platform::SetFileMode(file_, perms);
  std::setvbuf(file_, nullptr, _IOFBF, kStreamBuffer);
}

Archive::~Archive() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  // After a successful Commit() tempPath_ is already empty.
  if (mode_ == Mode::Store && !committed_) Discard();
}

void Archive::Discard() {
  if (tempPath_.empty()) return;
  platform::RemoveFile(tempPath_.c_str());
  DropPendingFile(tempPath_.c_str());
  tempPath_.clear();
}

bool Archive::Fail(ArchiveError error, int err) {
  // Later failures only return false, so error_ and errorErrno_ describe the earliest one.
  if (error_ == ArchiveError::None) {
    error_ = error;
    errorErrno_ = err;
  }
  return false;
}

size_t Archive::Read(void* buffer, size_t count) {
  // After EndAt(), reads stop at the new end. For example, with position 90, end 100 and count 32,
  // only 10 bytes are read.
  if (cut_) count = static_cast<size_t>(std::min<uint64_t>(count, Remaining()));
  if (!file_ || mode_ != Mode::Load || Failed() || count == 0) return 0;
  if (count == 1) {
    // Length prefixes are read a byte at a time; spare them a locked call each.
    int c = platform::GetByteUnlocked(file_);
    if (c == EOF) {
      // EOF without a stream error is the end of the file and is not recorded as a failure.
      if (std::ferror(file_)) Fail(ArchiveError::ReadFailed, errno);
      return 0;
    }
    *static_cast<uint8_t*>(buffer) = static_cast<uint8_t>(c);
    ++position_;
    return 1;
  }
  size_t n = std::fread(buffer, 1, count, file_);
  position_ += n;
  // A short count without a stream error is left for the caller; ReadExact() turns it into
  // EndOfFile.
  if (n < count && std::ferror(file_)) Fail(ArchiveError::ReadFailed, errno);
  return n;
}

bool Archive::ReadExact(void* buffer, size_t count) {
  if (Failed()) return false;
  if (Read(buffer, count) != count) {
    // A read error already recorded is kept; otherwise the shortfall counts as EndOfFile.
    return Failed() ? false : Fail(ArchiveError::EndOfFile, 0);
  }
  return true;
}

bool Archive::Write(const void* buffer, size_t count) {
  if (Failed()) return false;
  if (!file_ || mode_ != Mode::Store) return Fail(ArchiveError::WriteFailed, EBADF);
  if (count == 0) return true;
  size_t n = std::fwrite(buffer, 1, count, file_);
  position_ += n;
  // length_ follows the furthest byte written, so GetLength() works while storing.
  if (position_ > length_) length_ = position_;
  // fwrite need not set errno; EIO is recorded when errno is 0.
  if (n != count) return Fail(ArchiveError::WriteFailed, errno ? errno : EIO);
  return true;
}

bool Archive::ReadByte(uint8_t& value) { return ReadExact(&value, 1); }

bool Archive::ReadNumber(uint32_t& value) {
  uint8_t b[4];
  if (!ReadExact(b, 4)) return false;
  // For example, the bytes 01 02 00 00 give 513.
  value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
          (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool Archive::WriteNumber(uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                  static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return Write(b, 4);
}

bool Archive::ReadLength(uint64_t& length, bool& utf16) {
  utf16 = false;
  uint8_t b;
  uint8_t w[2];
  if (!ReadByte(b)) return false;
  // The bytes 05 give length 5.
  if (b < 0xFF) {
    length = b;
    return true;
  }
  if (!ReadExact(w, 2)) return false;
  unsigned word = w[0] | (w[1] << 8);
  // The bytes FF FE FF read b = FF, then word 0xFFFE: the UTF-16 mark.
  if (word == 0xFFFE) {
    // UTF-16 follows; a second prefix counts its units.
    utf16 = true;
    if (!ReadByte(b)) return false;
    if (b < 0xFF) {
      length = b;
      return true;
    }
    if (!ReadExact(w, 2)) return false;
    word = w[0] | (w[1] << 8);
  }
  // For example, FF 2C 01 gives 300. The word FFFF means a 4-byte length follows.
  if (word < 0xFFFF) {
    length = word;
    return true;
  }
  uint32_t n;
  if (!ReadNumber(n)) return false;
  length = n;
  return true;
}

bool Archive::ReadString(std::string& value) {
  bool longer = false;
  return ReadStringAtMost(value, UINT64_MAX, longer);
}

bool Archive::ReadStringAtMost(std::string& value, uint64_t maxLength, bool& longer) {
  longer = false;
  uint64_t length = 0;
  bool utf16 = false;
  if (!ReadLength(length, utf16)) return false;
  // A UTF-16 length counts units of two bytes each.
  uint64_t bytes = utf16 ? length * 2 : length;
  // Checked before allocating: a damaged prefix must not ask for gigabytes.
  if (bytes > Remaining()) return Fail(ArchiveError::EndOfFile, 0);
  // maxLength is compared with characters (or UTF-16 units), not bytes.
  if (length > maxLength) {
    longer = true;
    value.clear();
    return Skip(bytes);
  }
  // What the file justifies may still be more than this process may hold.
  try {
    std::string raw(static_cast<size_t>(bytes), '\0');
    if (!ReadExact(raw.data(), raw.size())) return false;
    value = utf16 ? NarrowUtf16(raw) : std::move(raw);
  } catch (const std::bad_alloc&) {
    return Fail(ArchiveError::ReadFailed, ENOMEM);
  } catch (const std::length_error&) {
    return Fail(ArchiveError::ReadFailed, ENOMEM);
  }
  return true;
}

bool Archive::SkipString() {
  uint64_t length = 0;
  bool utf16 = false;
  if (!ReadLength(length, utf16)) return false;
  return Skip(utf16 ? length * 2 : length);
}

bool Archive::Skip(uint64_t count) {
  if (Failed()) return false;
  if (count > Remaining()) return Fail(ArchiveError::EndOfFile, 0);
  // Short distances are read through the stream's buffer; a seek would drop it.
  if (count <= kStreamBuffer) {
    char scrap[4096];
    while (count > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(count, sizeof scrap));
      if (!ReadExact(scrap, n)) return false;
      count -= n;
    }
    return true;
  }
  return Seek(position_ + count);
}

bool Archive::WriteString(const std::string& value) {
  const uint64_t n = value.size();
  uint8_t prefix[7];
  size_t len = 0;
  if (n < 0xFF) {
    prefix[len++] = static_cast<uint8_t>(n);
  } else if (n < 0xFFFE) {
    prefix[len++] = 0xFF;
    prefix[len++] = static_cast<uint8_t>(n);
    prefix[len++] = static_cast<uint8_t>(n >> 8);
  } else if (n <= 0xFFFFFFFFull) {
    prefix[len++] = 0xFF;
    prefix[len++] = 0xFF;
    prefix[len++] = 0xFF;
    for (int i = 0; i < 4; ++i) prefix[len++] = static_cast<uint8_t>(n >> (8 * i));
  } else {
    // Lengths above 32 bits cannot be recorded.
    return Fail(ArchiveError::WriteFailed, EFBIG);
  }
  return Write(prefix, len) && Write(value.data(), value.size());
}

bool Archive::Seek(uint64_t position) {
  if (!file_ || mode_ != Mode::Load || Failed()) return false;
  // A position past the end (including one set by EndAt()) returns false without recording an
  // error.
  if (position > length_) return false;
  if (::fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) {
    return Fail(ArchiveError::ReadFailed, errno);
  }
  position_ = position;
  return true;
}

void Archive::EndAt(uint64_t end) {
  // EndAt() only moves the end closer; an end at or past the current length changes nothing.
  if (mode_ != Mode::Load || end >= length_) return;
  length_ = end;
  cut_ = true;
}

bool Archive::SetFileMode(unsigned mode) {
  if (mode_ != Mode::Store || !file_) return false;
  return platform::SetFileMode(file_, mode);
}

std::string Archive::FlushPending() {
  if (mode_ != Mode::Store || !file_ || Failed()) return {};
  if (std::fflush(file_) != 0) {
    Fail(ArchiveError::WriteFailed, errno ? errno : EIO);
    return {};
  }
  return tempPath_;
}

bool Archive::Commit() {
  if (mode_ != Mode::Store || !file_ || committed_) return false;
  if (Failed()) return false;
  std::FILE* f = file_;
  // file_ is cleared first so the destructor never closes the stream again, whatever follows.
  file_ = nullptr;
  bool ok = std::fflush(f) == 0;
  // errno is taken now, before SyncFile and fclose can change it.
  int err = errno;
  if (ok && !platform::SyncFile(f)) {
    ok = false;
    err = errno;
  }
  // fclose always runs, but its failure counts only when nothing failed earlier, so the first
  // errno is kept.
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) return Fail(ArchiveError::WriteFailed, err ? err : EIO);
  const std::string& target = targetPath_;
  // When the move fails, tempPath_ stays set: the destructor removes the new file and the target
  // is unchanged.
  if (!platform::MoveIntoPlace(tempPath_, target)) {
    return Fail(ArchiveError::WriteFailed, errno);
  }
  DropPendingFile(tempPath_.c_str());
  tempPath_.clear();
  committed_ = true;
  return true;
}

std::string NarrowUtf16(const std::string& units) {
  std::string out;
  out.reserve(units.size() / 2);
  // A trailing odd byte is ignored.
  for (size_t i = 0; i + 1 < units.size(); i += 2) {
    unsigned u = static_cast<uint8_t>(units[i]) | (static_cast<uint8_t>(units[i + 1]) << 8);
    char byte = '?';
    if (!StoredByteOf(u, byte)) byte = '?';
    out.push_back(byte);
    // For a high surrogate followed by a low one, the output byte comes from the high unit and the
    // low unit is skipped.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < units.size()) {
      unsigned next =
          static_cast<uint8_t>(units[i + 2]) | (static_cast<uint8_t>(units[i + 3]) << 8);
      if (next >= 0xDC00 && next <= 0xDFFF) i += 2;
    }
  }
  return out;
}

std::string Archive::DescribeOpenFailure() const {
  if (mode_ == Mode::Load) {
    // The not-a-regular-file text is complete as it stands, so no full stop is added.
    return CannotOpenText(path_, openErrno_) + (openErrno_ == kNotRegularFile ? "" : ".");
  }
  if (readOnly_) return path_ + " is read-only";
  // These errors come from creating the new file, so the message names the folder.
  if (openErrno_ == EACCES || openErrno_ == EPERM || openErrno_ == EROFS) {
    // The target may well be writable; it is its folder that refused.
    const std::string folder =
        platform::Utf8FromPath(platform::PathFromUtf8(targetPath_).parent_path());
    return "Could not save " + path_ + ": no new file can be made in the folder " + folder +
           " (" + std::strerror(openErrno_) + ").";
  }
  return "Could not save " + path_ + ": " + std::strerror(openErrno_) + ".";
}

std::string DescribeArchiveError(const Archive& ar) {
  switch (ar.GetError()) {
    case ArchiveError::None:
      return "no error";
    case ArchiveError::EndOfFile:
      return "unexpected end of file";
    case ArchiveError::ReadFailed:
    case ArchiveError::WriteFailed:
      return std::strerror(ar.ErrorErrno());
  }
  // Reached only by a value outside the enumerators.
  return "unknown error";
}

}  // namespace zefra
