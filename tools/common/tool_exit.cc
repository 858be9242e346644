#include "common/tool_exit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orvcat::tools {

void PrintVersion(const char* program) {
  std::printf("%s (orvcat) %s\n", program, ORVCAT_VERSION);
}

void PrintUsageError(const char* program, const char* error) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, error, program);
}

int FinishOutput(const char* program, int status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    return kStatusTrouble;
  }
  return status;
}

}  // namespace orvcat::tools
