#include "driver/posix_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

#include "console/fd_io.h"

namespace orvcat {
namespace {

void CloseQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

PosixFiles::~PosixFiles() {
  CloseQuietly(catalog_fd_);
}

bool PosixFiles::Exists(const char* path) {
  struct stat info;
  return ::lstat(path, &info) == 0;
}

bool PosixFiles::CreateCatalog(const char* path) {
  size_t length = std::strlen(path);
  if (length >= sizeof catalog_path_) return false;
  std::memcpy(catalog_path_, path, length + 1);
  catalog_fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return catalog_fd_ >= 0;
}

bool PosixFiles::OpenText(const char* path) {
  return text_.Open(path);
}

void PosixFiles::CloseText() {
  text_.Close();
}

bool PosixFiles::AppendCatalog(const unsigned char* bytes, size_t n) {
  // A signal that ends the program must find the catalog empty or whole, never in between,
  // so the signals that end it wait until the write is done or undone.
  sigset_t ending, previous;
  sigemptyset(&ending);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&ending, sig);
  sigprocmask(SIG_BLOCK, &ending, &previous);
  bool ok = WriteAll(catalog_fd_, bytes, n);
  if (!ok && ::ftruncate(catalog_fd_, 0) != 0) {
    // A device such as /dev/full cannot be cut; nothing of ours is left on it.
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

bool PosixFiles::FinishCatalog() {
  int fd = catalog_fd_;
  catalog_fd_ = -1;
  // A close can report a write that failed late (quota, network file systems).
  return ::close(fd) == 0;
}

void PosixFiles::DiscardCatalog() {
  if (catalog_fd_ >= 0) {
    if (::ftruncate(catalog_fd_, 0) != 0) {
      // A device such as /dev/full cannot be cut; there is nothing of ours left on it.
    }
    CloseQuietly(catalog_fd_);
    return;
  }
  int fd = ::open(catalog_path_, O_WRONLY | O_TRUNC | O_CLOEXEC);
  CloseQuietly(fd);
}

}  // namespace orvcat
