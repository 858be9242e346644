#include "driver/posix_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/fd_io.h"
#include "driver/ending_signals.h"

namespace orvcat {
namespace {

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Opens the catalog for writing, takes it for this run alone and cuts it to empty; -1 when it
// cannot be opened or another run holds it. It is opened without waiting, so a FIFO without a
// reader is refused instead of blocking for ever, and cut only once locked, so a second run
// cannot empty the catalog that the first one is writing.
int OpenLockedCatalog(const char* path, int create) {
  int fd = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | create, 0666);
  if (fd < 0) return -1;
  // Only a lock held by another run refuses the catalog; a file system without locks does not.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    CloseQuietly(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat info;
  // A device or a FIFO has no length to cut, as opening it with O_TRUNC would leave it.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

// Holds the ending signals off while the catalog is written or cut back, so that one of them
// finds it empty or whole, never in between.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    const sigset_t ending = EndingSignals();
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

PosixFiles::~PosixFiles() {
  CloseQuietly(catalogFd_);
}

bool PosixFiles::Exists(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0;
}

bool PosixFiles::CreateCatalog(const char* path) {
  size_t length = std::strlen(path);
  if (length >= sizeof catalogPath_) return false;
  std::memcpy(catalogPath_, path, length + 1);
  catalogFd_ = OpenLockedCatalog(path, O_CREAT);
  return catalogFd_ >= 0;
}

bool PosixFiles::OpenText(const char* path) {
  return text_.Open(path);
}

void PosixFiles::CloseText() {
  text_.Close();
}

bool PosixFiles::AppendCatalog(const unsigned char* bytes, size_t n) {
  EndingSignalsHeld held;
  bool ok = WriteAll(catalogFd_, bytes, n);
  if (!ok && ::ftruncate(catalogFd_, 0) != 0) {
    // A device such as /dev/full cannot be cut; nothing of ours is left on it.
  }
  return ok;
}

bool PosixFiles::FinishCatalog() {
  int fd = catalogFd_;
  catalogFd_ = -1;
  // A close can report a write that failed late (quota, network file systems).
  return ::close(fd) == 0;
}

void PosixFiles::DiscardCatalog() {
  EndingSignalsHeld held;
  if (catalogFd_ >= 0) {
    if (::ftruncate(catalogFd_, 0) != 0) {
      // A device such as /dev/full cannot be cut; there is nothing of ours left on it.
    }
    CloseQuietly(catalogFd_);
    return;
  }
  // The close gave up the lock; the catalog is cut again only if no other run has taken it.
  int fd = OpenLockedCatalog(catalogPath_, 0);
  CloseQuietly(fd);
}

}  // namespace orvcat
