#include "base/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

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
      if (::poll(&ready, 1, -1) < 0 && errno != EINTR) return false;
      continue;
    }
    if (written <= 0) return false;
    at += written;
    n -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace orvcat
