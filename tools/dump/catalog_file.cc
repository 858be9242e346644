#include "dump/catalog_file.h"

#include <unistd.h>

#include <cerrno>

#include "base/fd_io.h"

namespace orvcat::dump {
namespace {

// Fills buffer up to capacity or the end of the file; -1 on a read error.
long ReadWhole(int fd, unsigned char* buffer, size_t capacity) {
  size_t total = 0;
  while (total < capacity) {
    const ssize_t n = ::read(fd, buffer + total, capacity - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return static_cast<long>(total);
}

}  // namespace

LoadOutcome LoadCatalogFile(const char* path, LoadedCatalog& catalog) {
  int open_error = 0;
  const int fd = OpenRegularToRead(path, &open_error);
  if (fd < 0) return {LoadStatus::kCantRead, open_error, 0, nullptr};
  long n = ReadWhole(fd, catalog.bytes, sizeof catalog.bytes);
  unsigned char probe = 0;
  // The largest catalog the lists allow is well below the buffer, so a file that fills it
  // and has a byte more was not written by orvcat.
  const long more = n == static_cast<long>(sizeof catalog.bytes) ? ReadWhole(fd, &probe, 1) : 0;
  const int read_error = errno;
  ::close(fd);
  if (n < 0 || more < 0) return {LoadStatus::kCantRead, read_error, 0, nullptr};
  catalog.size = static_cast<size_t>(n);
  if (more > 0) return {LoadStatus::kTooLarge, 0, sizeof catalog.bytes, nullptr};
  const CatalogReadResult read = ReadCatalog(catalog.bytes, catalog.size, catalog.contents);
  if (!read.ok) return {LoadStatus::kMalformed, 0, read.faultPosition, read.fault};
  return {LoadStatus::kLoaded, 0, 0, nullptr};
}

}  // namespace orvcat::dump
