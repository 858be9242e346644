#include "driver/process_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace orvcat {
namespace {

constexpr int kStandardDescriptors = 3;

bool IsClosed(int fd) {
  return fcntl(fd, F_GETFD) == -1 && errno == EBADF;
}

}  // namespace

bool SetUpProcess() {
  signal(SIGXFSZ, SIG_IGN);
  for (int fd = 0; fd < kStandardDescriptors; ++fd) {
    if (!IsClosed(fd)) continue;
    // The lower descriptors are open by now, so the new one is the lowest free: fd itself.
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd < 0) return false;
    if (null_fd != fd) {
      dup2(null_fd, fd);
      close(null_fd);
    }
  }
  return true;
}

}  // namespace orvcat
