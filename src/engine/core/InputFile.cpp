#include "core/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zefra {

int OpenInputFile(const std::string& path, int* error) {
  int err = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0) {
    err = errno;
  } else if (::fstat(fd, &st) != 0) {
    err = errno;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    err = kNotRegularFile;
  } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    err = errno;
  }
  if (err != 0) {
    if (fd >= 0) ::close(fd);
    if (error) *error = err;
    return -1;
  }
  if (error) *error = 0;
  return fd;
}

std::FILE* OpenInputStream(const std::string& path, int* error) {
  const int fd = OpenInputFile(path, error);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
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
