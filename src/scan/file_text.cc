#include "scan/file_text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fd_io.h"

namespace orvcat {

FileText::~FileText() {
  Close();
}

bool FileText::Open(const char* path) {
  Close();
  fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
  return fd_ >= 0 && Adopt();
}

int FileText::OpenRegular(const char* path) {
  Close();
  int error = 0;
  fd_ = OpenRegularToRead(path, &error);
  if (fd_ < 0) return error;
  return Adopt() ? 0 : errno;
}

bool FileText::OpenDescriptor(int fd) {
  Close();
  // Opening /dev/stdin instead would fail on a socket (ENXIO).
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  return fd_ >= 0 && Adopt();
}

bool FileText::Adopt() {
  struct stat info;
  if (::fstat(fd_, &info) != 0) {
    const int error = errno;
    Close();
    errno = error;
    return false;
  }
  // Linux opens a directory for reading; a text it is not, and a text it cannot be opened as.
  if (S_ISDIR(info.st_mode)) {
    Close();
    errno = EISDIR;
    return false;
  }
  size_ = S_ISREG(info.st_mode) ? static_cast<int64_t>(info.st_size) : -1;
  modified_ = info.st_mtim;
  return true;
}

void FileText::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = -1;
}

int64_t FileText::Size() {
  return size_;
}

long FileText::ReadAt(char* buffer, size_t capacity, int64_t offset) {
  for (;;) {
    const ssize_t n = size_ >= 0 ? ::pread(fd_, buffer, capacity, static_cast<off_t>(offset))
                                 : ::read(fd_, buffer, capacity);
    // A descriptor that another program left non-blocking has nothing yet, which is no end:
    // wait until it has.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
      return -1;
    }
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

bool FileText::ChangedSinceOpen() const {
  if (size_ < 0) return false;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return true;
  return static_cast<int64_t>(info.st_size) != size_ || info.st_mtim.tv_sec != modified_.tv_sec ||
         info.st_mtim.tv_nsec != modified_.tv_nsec;
}

}  // namespace orvcat
