#pragma once
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

// The few system calls that differ between Linux and Windows, each in one place. Paths are the
// engine's 8-bit strings: the file system's own bytes on Linux, UTF-8 on Windows (turned into
// the UTF-16 names the system wants here and nowhere else).
namespace zefra::platform {

// Every std::filesystem path is made from a name here and turned back into one here: on
// Windows a path made from a std::string, or read with string(), goes through the ANSI code
// page, which has no letter for most names.
std::filesystem::path PathFromUtf8(const std::string& name);
std::string Utf8FromPath(const std::filesystem::path& path);

// The current directory as a name ("" when the system cannot tell), and changing it.
std::string CurrentFolder();
bool ChangeFolder(const std::string& folder);

// The program's arguments, its own name first, as UTF-8: on Windows from the wide command line
// (argv there holds them in the ANSI code page, a letter outside it already lost).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// An environment variable's value as UTF-8 ("" when it is not set).
std::string Environment(const char* name);

// Asks the system for a timer of a millisecond for the rest of the program, which gives it
// back when it ends: the pace between image lines asks for a millisecond or two, and Windows'
// default tick (15.6 ms) would stretch every such pause to a whole tick. Nothing elsewhere.
void HoldFineTimer();

// The local time of t.
std::tm LocalTime(std::time_t t);

// The running program's own file, absolute ("" when the system cannot tell).
std::string RunningProgramPath();

// Whether this user may open path for reading and writing (errno set when not). On Windows it
// is opened to find out: access lists decide there, and no mode check reads them.
bool MayReadWrite(const std::string& path);

// Whether this user may create files in the folder (errno set when not). On Windows a file is
// made and removed to find out, for the same reason.
bool MayCreateIn(const std::string& folder);

// What a name leads to, links followed.
struct FileFacts {
  bool regular = false;
  bool directory = false;
  unsigned mode = 0;  // the permission bits (07777); on Windows only the write bits mean anything
};
// False (errno set) when nothing is there.
bool FactsOf(const std::string& name, FileFacts& facts);

// Whether the existing regular file is marked as not to be changed (no write bit, the
// read-only attribute on Windows, a read-only file system), whoever asks: root may write
// anything, but such a file was still meant to stay as it is.
bool IsReadOnlyFile(const std::string& name, const FileFacts& facts);

// Removes a file; false (errno set) when it could not. Safe in a signal handler on POSIX.
bool RemoveFile(const char* name);

// Opens a file as std::fopen does.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Creates a new file from a pattern ending in XXXXXX (the pattern becomes its name) and opens
// it for reading and writing, as mkstemp() does, but readable by others while it is open
// (the package is read back before it takes its place); -1 with errno set when it failed.
int MakeTempFile(std::string& pattern);

// Forces what was written to f onto the disk; false (errno set) when that failed.
bool SyncFile(std::FILE* f);

// Gives an open file the permission bits mode (07777); false when they could not be set. On
// Windows, where files carry no such bits, only a mode without any write bit means something
// (read-only), and it is left to the file's folder.
bool SetFileMode(std::FILE* f, unsigned mode);

// Puts the file from in the place of to, which may exist, in one step as far as the system
// allows (a reader sees the old file or the new one, never a part); false with errno set.
bool MoveIntoPlace(const std::string& from, const std::string& to);

// The longest name a file in folder may have, in bytes.
long NameMaxIn(const std::string& folder);

// Opens path for reading when it is a regular file, found out without waiting on any other
// kind (a FIFO, terminal or device would block the open or the first read): a descriptor, or
// -1 with the reason in *error (an errno value, kNotRegularFile of core/InputFile.h).
int OpenRegularFile(const std::string& path, int* error);

// Takes the exclusive lock on the open file without waiting: 0, EWOULDBLOCK while another
// holds it, or another errno value where the file system has no locks.
int TryLockFile(int fd);

// Lets this process hold as many files open as the system allows it (the soft limit of open
// descriptors raised to the hard one): probing holds every port open at once.
void RaiseOpenFileLimit();

// Whether path still names the file open at fd.
bool IsSameFile(int fd, const std::string& path);
// Whether both names lead to one existing file (links followed, any spelling): device and
// inode on POSIX, volume and file index on Windows, where stat has no inode.
bool IsSameFile(const std::string& a, const std::string& b);

// The names of the regular files in folder ("" for the current directory), links to regular
// files included, in no particular order; none when the folder cannot be read.
std::vector<std::string> RegularFileNames(const std::string& folder);

// Whether something exists under path (a file, a folder, a device).
bool PathExists(const std::string& path);

// cleanup runs when the program is ended from outside (Ctrl-C, its console closed, told to
// end), before it ends as it would have; a write past a file-size limit fails with an error
// instead of ending the program. Once, from main.
void CleanUpOnEnd(void (*cleanup)());

// One byte of a stream that only this thread reads, without taking the stream's lock.
inline int GetByteUnlocked(std::FILE* f) {
#ifdef _WIN32
  return _getc_nolock(f);
#else
  return getc_unlocked(f);
#endif
}

#ifdef _WIN32
// UTF-8 <-> the system's UTF-16; a malformed sequence becomes U+FFFD.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
#endif

}  // namespace zefra::platform
