/*
 * Wraps the platform's regular-file open as a descriptor or a read stream, and turns its error
 * codes, kNotRegularFile included, into message texts.
 */
#include "core/InputFile.h"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Platform.h"

namespace zefra {

int OpenInputFile(const std::string& path, int* error) {
  int err = 0;
  const int fd = platform::OpenRegularFile(path, &err);
  // On success *error is set to 0.
  if (error) *error = fd < 0 ? err : 0;
  return fd;
}

std::FILE* OpenInputStream(const std::string& path, int* error) {
  const int fd = OpenInputFile(path, error);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  // A failed fdopen closes the descriptor here, with errno as the reason.
  if (!f) {
    if (error) *error = errno;
    ::close(fd);
  }
  return f;
}

std::string DescribeOpenError(int error) {
  return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

std::string CannotOpenText(const std::string& path, int error) {
  if (error == kNotRegularFile) return path + " is not a regular file";
  return "Could not open " + path + ": " + std::strerror(error);
}

}  // namespace zefra
