// The system calls that finish and empty the catalog, each of which a test can make fail.
#pragma once

#include <sys/types.h>

namespace orvcat {

// Each call returns what its system call returns and sets errno as it does.
struct CatalogCalls {
  int (*sync)(int fd);                    // fdatasync(2)
  int (*truncate)(int fd, off_t length);  // ftruncate(2)
  int (*close)(int fd);                   // close(2)
  int (*duplicate)(int fd, int lowest);   // fcntl(fd, F_DUPFD_CLOEXEC, lowest)
  int (*unlink)(const char* path);        // unlink(2)
};

// The calls of the system itself.
const CatalogCalls& SystemCatalogCalls();

}  // namespace orvcat
