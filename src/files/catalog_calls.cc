/*
 * Supplies the system's own calls as one shared constant table.
 */
#include "files/catalog_calls.h"

#include <fcntl.h>
#include <unistd.h>

namespace orvcat {
namespace {

// fcntl is variadic, so the table's pointer needs this wrapper.
int Duplicate(int fd, int lowest) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}

}  // namespace

const CatalogCalls& SystemCatalogCalls() {
  static const CatalogCalls kSystem{::fdatasync, ::ftruncate, ::close, Duplicate, ::unlink};
  return kSystem;
}

}  // namespace orvcat
