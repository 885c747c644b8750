#pragma once
#include <cstdio>
#include <string>

namespace zefra {

// Opening a file the program reads. A FIFO, terminal or device would block the open or the
// first read for ever, so the kind of file is checked without waiting: only regular files
// (links followed) are opened. Every reader of settings, packages, images and program parts
// opens through here.

// The error of an input that exists but is neither a regular file nor a folder (a folder
// gives EISDIR). Above every errno value.
constexpr int kNotRegularFile = 0x10000;

// A descriptor for reading (close-on-exec, blocking), or -1 with the reason in *error:
// an errno value or kNotRegularFile.
int OpenInputFile(const std::string& path, int* error);
// The same as a stream for fread; null with the reason in *error.
std::FILE* OpenInputStream(const std::string& path, int* error);

// "not a regular file", or the system's text for an errno value.
std::string DescribeOpenError(int error);
// "PATH is not a regular file" or "Could not open PATH: REASON", as a message says it
// (without the full stop).
std::string CannotOpenText(const std::string& path, int error);

}  // namespace zefra
