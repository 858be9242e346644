/*
 * Wraps read, write and open so that a caller sees only a final outcome: interrupted reads and
 * writes are repeated here, and a path is judged by its opened descriptor.
 */
#include "base/fd_io.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvcat {

ssize_t ReadRetrying(int fd, void* buffer, size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, capacity);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool WriteAll(int fd, const void* bytes, size_t n) {
  const auto* at = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t written = ::write(fd, at, n);
    if (written < 0 && errno == EINTR) continue;
    // A descriptor that another program left non-blocking (a terminal shares its flags with
    // the shell) is full for now, not broken: wait until it takes bytes again.
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      // The wait has no time limit; an interrupted poll simply leads back to write, which finds
      // out whether there is room.
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    // A write of 0 bytes counts as refusal too, since repeating it might never end.
    if (written <= 0) return false;
    at += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

int OpenRegularToRead(const char* path, int* error) {
  // O_NOCTTY keeps a terminal named by path from becoming the controlling one before fstat refuses
  // it.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  struct stat info {};
  int refusal = 0;
  if (::fstat(fd, &info) != 0) {
    refusal = errno;
  } else if (S_ISDIR(info.st_mode)) {
    refusal = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    refusal = kNotRegularFile;
  } else if (const int flags = ::fcntl(fd, F_GETFL);
             flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    refusal = errno;
  }
  // The errno is already saved in refusal, so close cannot overwrite the reason.
  if (refusal != 0) {
    ::close(fd);
    *error = refusal;
    return -1;
  }
  return fd;
}

const char* OpenErrorText(int error) {
  return error == kNotRegularFile ? "not a regular file" : std::strerror(error);
}

}  // namespace orvcat
