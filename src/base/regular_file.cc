/*
 * Answers from one stat call, whose mode is read only if it succeeded.
 */
#include "base/regular_file.h"

#include <sys/stat.h>

namespace orvcat {

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace orvcat
