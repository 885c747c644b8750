#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace zefra {

// What ended an archive operation. Once set, the error sticks: every later read or write
// fails too, so a caller may check once at the end of a sequence.
enum class ArchiveError {
  None,
  EndOfFile,    // a number or string ran past the end of the file, or its length prefix did
  ReadFailed,   // the system refused a read
  WriteFailed,  // the system refused a write (disk full, file too large, ...)
};

// A byte stream over one file, loading or storing, that knows its file's path.
//
// Numbers are 4 bytes, least significant first. Strings carry a length prefix: one byte for
// 0..254, 0xFF + 2 bytes for 255..65533, 0xFF 0xFF 0xFF + 4 bytes above; on reading, the
// prefix 0xFF 0xFE 0xFF announces UTF-16 units (counted by a second prefix) which are
// converted to 8-bit characters.
//
// Storing never touches the named file until Commit(): the bytes go to a new file beside it,
// which Commit() flushes to disk and renames over the target. An archive destroyed without a
// successful Commit() removes its new file, so a failed write never leaves a damaged or
// empty file under the target's name; a signal that ends the program removes it too
// (PendingFiles.h). A read-only target is not replaced.
class Archive {
 public:
  enum class Mode { Load, Store };

  Archive(const std::string& path, Mode mode);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // Whether the file could be opened (Load) or the new file beside it created (Store);
  // OpenErrno() tells why not.
  bool IsOpen() const { return file_ != nullptr; }
  int OpenErrno() const { return openErrno_; }
  // Why it could not be opened, as a message says it: "Could not open PATH: REASON.",
  // "PATH is not a regular file", "PATH is read-only", "Could not save PATH: no new file can
  // be made in the folder DIR (REASON)." (a folder that refuses) or "Could not save PATH:
  // REASON.".
  std::string DescribeOpenFailure() const;

  bool IsLoading() const { return mode_ == Mode::Load; }
  bool IsStoring() const { return mode_ == Mode::Store; }
  // The absolute path of the file (in store mode the target, not the new file beside it).
  const std::string& GetFilePath() const { return path_; }

  ArchiveError GetError() const { return error_; }
  bool Failed() const { return error_ != ArchiveError::None; }
  // errno of the failed system call (0 for end of file).
  int ErrorErrno() const { return errorErrno_; }

  // Raw bytes. Read returns the count read, 0 at the end of the file; a short count is not an
  // error. Write fails with WriteFailed.
  size_t Read(void* buffer, size_t count);
  bool Write(const void* buffer, size_t count);

  // Typed reads fail with EndOfFile when the file ends first; a length prefix larger than
  // what remains of the file fails the same way before anything is allocated.
  bool ReadByte(uint8_t& value);
  bool ReadNumber(uint32_t& value);
  bool ReadString(std::string& value);
  // A string that matters only when it holds at most maxLength characters (a version tag, a
  // marker): a longer one is passed over unread, `value` is then empty and `longer` set.
  bool ReadStringAtMost(std::string& value, uint64_t maxLength, bool& longer);
  // Passes over a string without keeping it.
  bool SkipString();
  // Passes over count bytes; EndOfFile when fewer remain.
  bool Skip(uint64_t count);
  bool WriteNumber(uint32_t value);
  bool WriteString(const std::string& value);

  uint64_t GetPosition() const { return position_; }
  uint64_t GetLength() const { return length_; }
  uint64_t Remaining() const { return length_ > position_ ? length_ - position_ : 0; }
  // Moves the read position (loading only); false when past the end or the seek failed.
  bool Seek(uint64_t position);
  // Loading: the file is read as if it ended at `end` (when that is before its end): the
  // bytes behind it are never read.
  void EndAt(uint64_t end);

  // Storing: the permission bits the file will have once committed (by default those of
  // the file it replaces, or of a newly created file).
  bool SetFileMode(unsigned mode);
  // Storing: flushes what was written so far into the new file beside the target and returns
  // that file's path, so it can be read back before Commit(); empty when the flush failed
  // (the archive then has WriteFailed).
  std::string FlushPending();
  // Storing: flushes, syncs and moves the new file over the target. False (with
  // WriteFailed) when anything fails; the target is then untouched.
  bool Commit();

 private:
  bool Fail(ArchiveError error, int err);
  bool ReadExact(void* buffer, size_t count);
  bool ReadLength(uint64_t& length, bool& utf16);
  void Discard();

  Mode mode_;
  std::string path_;
  std::string targetPath_;  // the file a store replaces (a link's target, not the link)
  std::string tempPath_;
  std::FILE* file_ = nullptr;
  int openErrno_ = 0;
  ArchiveError error_ = ArchiveError::None;
  int errorErrno_ = 0;
  uint64_t position_ = 0;
  uint64_t length_ = 0;
  bool cut_ = false;  // EndAt() put the end before the file's own
  bool committed_ = false;
  bool readOnly_ = false;  // storing was refused: the target is read-only
};

// UTF-16 units (2 bytes each, least significant first) to the settings' single-byte text
// (Windows-1252): a character it lacks (a surrogate pair counting once) becomes '?'.
std::string NarrowUtf16(const std::string& units);

// A short text for the log and for the message that tells the person, e.g.
// "unexpected end of file" or "No space left on device".
std::string DescribeArchiveError(const Archive& ar);

}  // namespace zefra
