#include "driver/posix_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/fd_io.h"
#include "driver/ending_signals.h"

namespace orvcat {
namespace {

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

constexpr int kFirstFreeDescriptor = 3;

void CutCatalog(int fd) {
  if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
    // A device such as /dev/full cannot be cut; nothing of ours is left on it.
  }
}

// Moves fd above the standard descriptors when it landed on one of them (a closed one that
// could not be filled), so that a message printed on standard output cannot reach the file.
int AboveStandard(int fd) {
  if (fd < 0 || fd >= kFirstFreeDescriptor) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  ::close(fd);
  return moved;
}

// Opens the catalog for writing, takes it for this run alone and cuts it to empty; -1 when it
// cannot be opened, another run holds it, or (create holding O_EXCL) it exists. It is opened
// without waiting, so a FIFO without a reader is refused instead of blocking for ever, and cut
// only once locked, so a second run cannot empty the catalog that the first one is writing.
int OpenLockedCatalog(const char* path, int create, bool* regular) {
  int fd = AboveStandard(::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | create, 0666));
  if (fd < 0) return -1;
  // Only a lock held by another run refuses the catalog; a file system without locks does not.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    CloseQuietly(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  struct stat info;
  *regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  // A device or a FIFO has no length to cut, as opening it with O_TRUNC would leave it.
  if (*regular && ::ftruncate(fd, 0) != 0) {
    CloseQuietly(fd);
    return -1;
  }
  return fd;
}

// Holds the ending signals off while a regular catalog is written or cut back, so that one of
// them finds it empty or whole, never in between. Only there is the write bounded: a FIFO
// whose reader stalls would hold them, and Ctrl+C with them, for as long as it stalls.
class EndingSignalsHeld {
 public:
  explicit EndingSignalsHeld(bool hold) : held_(hold) {
    if (!held_) return;
    const sigset_t ending = EndingSignals();
    sigprocmask(SIG_BLOCK, &ending, &previous_);
  }
  ~EndingSignalsHeld() {
    if (held_) sigprocmask(SIG_SETMASK, &previous_, nullptr);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  bool held_;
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

bool PosixFiles::CreateCatalog(const char* path, bool replace) {
  catalogFd_ = OpenLockedCatalog(path, replace ? O_CREAT : O_CREAT | O_EXCL, &catalogRegular_);
  return catalogFd_ >= 0;
}

bool PosixFiles::OpenText(const char* path) {
  return text_.Open(path);
}

void PosixFiles::CloseText() {
  text_.Close();
}

bool PosixFiles::AppendCatalog(const unsigned char* bytes, size_t n) {
  EndingSignalsHeld held(catalogRegular_);
  const bool ok = WriteAll(catalogFd_, bytes, n);
  if (!ok) CutCatalog(catalogFd_);
  return ok;
}

bool PosixFiles::FinishCatalog() {
  // Held until the catalog is known to be good or cut back: a signal in between would leave
  // a file whose sync failed, and so whose bytes are unknown.
  EndingSignalsHeld held(catalogRegular_);
  // A local file system reports a write-back that failed (a full disk under delayed
  // allocation, EIO) only to a sync; EINVAL is a file that has nothing to sync.
  if (catalogRegular_ && ::fdatasync(catalogFd_) != 0 && errno != EINVAL) {
    CutCatalog(catalogFd_);
    return false;
  }
  // A close can still report a late failure (network file systems flush at every close). The
  // lock belongs to the open file, so a second descriptor keeps it, and the file, for the cut.
  const int spare = ::fcntl(catalogFd_, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  const bool closed = ::close(catalogFd_) == 0;
  catalogFd_ = spare;
  if (!closed) {
    CutCatalog(catalogFd_);
    return false;
  }
  CloseQuietly(catalogFd_);
  return true;
}

void PosixFiles::DiscardCatalog() {
  if (catalogFd_ < 0) return;
  EndingSignalsHeld held(catalogRegular_);
  CutCatalog(catalogFd_);
  CloseQuietly(catalogFd_);
}

}  // namespace orvcat
