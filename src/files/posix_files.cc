#include "files/posix_files.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/ending_signals.h"
#include "base/fd_io.h"

namespace orvcat {
namespace {

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

constexpr int kFirstFreeDescriptor = 3;

// Moves fd above the standard descriptors when it landed on one of them (a closed one that
// could not be filled), so that a message printed on standard output cannot reach the file.
int AboveStandard(int fd) {
  if (fd < 0 || fd >= kFirstFreeDescriptor) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  ::close(fd);
  return moved;
}

// Where the link at path leads, as a name to open from here; empty when path is no link.
std::string LinkTarget(const std::string& path) {
  char target[PATH_MAX];
  const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  if (n <= 0) return "";
  target[n] = '\0';
  if (target[0] == '/') return target;
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + target;
}

// The name at the end of the links from path, as opening path would follow them (as many as
// the kernel follows); empty when path is no link or the links go round.
std::string LastLinkTarget(const char* path) {
  constexpr int kLinksFollowedMax = 40;
  std::string at = LinkTarget(path);
  for (int hops = 1; !at.empty() && hops < kLinksFollowedMax; ++hops) {
    std::string next = LinkTarget(at);
    if (next.empty()) return at;
    at = next;
  }
  return "";
}

// The name of the file at path with every link resolved, so that removing it removes the file
// and not a link to it; path itself when it cannot be resolved.
std::string ResolvedName(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string name = resolved;
  ::free(resolved);
  return name;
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

// It is opened without waiting, so a FIFO without a reader is refused instead of blocking for
// ever.
int PosixFiles::OpenLocked(const char* path, int create) {
  const int no_follow = followLinks_ ? 0 : O_NOFOLLOW;
  int fd = AboveStandard(
      ::openat(folderFd_, path, O_WRONLY | O_NONBLOCK | O_CLOEXEC | no_follow | create, 0666));
  if (fd < 0) return -1;
  // Only a lock held by another run refuses the catalog; a file system without locks does not.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    heldByAnother_ = true;
    CloseQuietly(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

PosixFiles::~PosixFiles() {
  CloseCatalog();
}

void PosixFiles::CloseCatalog() {
  CloseQuietly(catalogFd_);
  CloseQuietly(spareFd_);
}

bool PosixFiles::Exists(const char* path) {
  seenPath_ = path;
  seen_ = Seen::kNothing;
  struct stat entry;
  if (!followLinks_) {
    if (::fstatat(folderFd_, path, &entry, AT_SYMLINK_NOFOLLOW) != 0) return false;
    // A link, a FIFO, a device or a file that other names share is never replaced here.
    seen_ = S_ISREG(entry.st_mode) && entry.st_nlink == 1 ? Seen::kFile : Seen::kRefused;
    seenDevice_ = entry.st_dev;
    seenInode_ = entry.st_ino;
    return true;
  }
  if (::lstat(path, &entry) != 0) return false;
  struct stat file;
  if (::stat(path, &file) == 0) {
    seen_ = Seen::kFile;
    seenDevice_ = file.st_dev;
    seenInode_ = file.st_ino;
  } else {
    seen_ = Seen::kLinkToNothing;
  }
  return true;
}

int PosixFiles::OpenAskedCatalog(const char* path, bool replace) {
  // Unasked, the catalog may only be new.
  if (!replace) return OpenLocked(path, O_CREAT | O_EXCL);
  if (seenPath_ != path || seen_ == Seen::kNothing || seen_ == Seen::kRefused) return -1;
  // The link led to nothing when it was asked about; it still leads to a new file only.
  if (seen_ == Seen::kLinkToNothing) {
    const std::string target = LastLinkTarget(path);
    return target.empty() ? -1 : OpenLocked(target.c_str(), O_CREAT | O_EXCL);
  }
  // Opened without O_CREAT: a name that has gone since names nothing to replace.
  int fd = OpenLocked(path, 0);
  struct stat info;
  if (fd >= 0 && (::fstat(fd, &info) != 0 || info.st_dev != seenDevice_ ||
                  info.st_ino != seenInode_ || (!followLinks_ && info.st_nlink != 1))) {
    // Another file has taken the name since the question: not the one the user gave up.
    CloseQuietly(fd);
  }
  return fd;
}

bool PosixFiles::CreateCatalog(const char* path, bool replace) {
  CloseCatalog();
  emptied_ = false;
  givenUp_ = false;
  discardFailed_ = false;
  heldByAnother_ = false;
  catalogFd_ = OpenAskedCatalog(path, replace);
  if (catalogFd_ < 0) return false;
  struct stat info {};
  catalogRegular_ = ::fstat(catalogFd_, &info) == 0 && S_ISREG(info.st_mode);
  catalogDevice_ = info.st_dev;
  catalogInode_ = info.st_ino;
  // A device or a FIFO has no length to cut, as opening it with O_TRUNC would leave it.
  if (catalogRegular_ && ::ftruncate(catalogFd_, 0) != 0) {
    CloseCatalog();
    return false;
  }
  const std::string link_target =
      seen_ == Seen::kLinkToNothing && replace ? LastLinkTarget(path) : "";
  // The folder mode removes the name in its folder, which follows no link.
  catalogFile_ = followLinks_ ? ResolvedName(link_target.empty() ? path : link_target) : path;
  // Made now, while the text's descriptor is not yet open: a close that fails at the end can
  // still be cleaned up through it.
  spareFd_ = calls_.duplicate(catalogFd_, kFirstFreeDescriptor);
  return true;
}

bool PosixFiles::OpenText(const char* path) {
  return text_.Open(path);
}

void PosixFiles::CloseText() {
  text_.Close();
}

bool PosixFiles::EmptyCatalog() {
  if (emptied_ || !catalogRegular_) return true;
  const int fd = catalogFd_ >= 0 ? catalogFd_ : spareFd_;
  if (fd < 0) return false;
  if (calls_.truncate(fd, 0) == 0) {
    emptied_ = true;
    return true;
  }
  // The lock is held, so no other run writes this file; the name is removed only while it is
  // this file's, never one that took its place.
  struct stat named;
  if (!followLinks_) {
    emptied_ = ::fstatat(folderFd_, catalogFile_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               named.st_dev == catalogDevice_ && named.st_ino == catalogInode_ &&
               ::unlinkat(folderFd_, catalogFile_.c_str(), 0) == 0;
    return emptied_;
  }
  emptied_ = ::lstat(catalogFile_.c_str(), &named) == 0 && named.st_dev == catalogDevice_ &&
             named.st_ino == catalogInode_ && calls_.unlink(catalogFile_.c_str()) == 0;
  return emptied_;
}

bool PosixFiles::AppendCatalog(const unsigned char* bytes, size_t n) {
  EndingSignalsHeld held(catalogRegular_);
  const bool ok = WriteAll(catalogFd_, bytes, n);
  if (!ok) EmptyCatalog();
  return ok;
}

bool PosixFiles::FinishCatalog() {
  // Held until the catalog is known to be good or cut back: a signal in between would leave
  // a file whose sync failed, and so whose bytes are unknown.
  EndingSignalsHeld held(catalogRegular_);
  // A local file system reports a write-back that failed (a full disk under delayed
  // allocation, EIO) only to a sync; EINVAL is a file that has nothing to sync.
  if (catalogRegular_ && calls_.sync(catalogFd_) != 0 && errno != EINVAL) {
    EmptyCatalog();
    return false;
  }
  // A close can still report a late failure (network file systems flush at every close). The
  // lock belongs to the open file, so a second descriptor keeps it, and the file, for the cut.
  if (spareFd_ < 0) spareFd_ = calls_.duplicate(catalogFd_, kFirstFreeDescriptor);
  const bool closed = calls_.close(catalogFd_) == 0;
  catalogFd_ = -1;
  if (!closed) {
    givenUp_ = spareFd_ < 0;
    EmptyCatalog();
    return false;
  }
  CloseQuietly(spareFd_);
  return true;
}

void PosixFiles::DiscardCatalog() {
  EndingSignalsHeld held(catalogRegular_);
  discardFailed_ = givenUp_ || ((catalogFd_ >= 0 || spareFd_ >= 0) && !EmptyCatalog());
  CloseCatalog();
}

}  // namespace orvcat
