#include "scan/text_mapping.h"

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvcat {

#if defined(__linux__) && defined(MADV_POPULATE_READ)

int64_t MappableSize(int fd) {
  struct stat info;
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

size_t MapAlignment() {
  static const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return page;
}

const char* MapText(int fd, int64_t offset, size_t length) {
  void* bytes = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(offset));
  if (bytes == MAP_FAILED) return nullptr;
  // A page that cannot be read makes this fail with an error code; touched unpopulated, it
  // would raise SIGBUS in the middle of the scan instead. Kernels before 5.14 refuse the
  // advice, and those texts are read.
  if (::madvise(bytes, length, MADV_POPULATE_READ) != 0) {
    ::munmap(bytes, length);
    return nullptr;
  }
  return static_cast<const char*>(bytes);
}

void UnmapText(const char* bytes, size_t length) {
  if (bytes != nullptr) ::munmap(const_cast<char*>(bytes), length);
}

bool SeekText(int fd, int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset);
}

#else

int64_t MappableSize(int) {
  return -1;
}

size_t MapAlignment() {
  return 4096;
}

const char* MapText(int, int64_t, size_t) {
  return nullptr;
}

void UnmapText(const char*, size_t) {}

bool SeekText(int, int64_t) {
  return false;
}

#endif

}  // namespace orvcat
