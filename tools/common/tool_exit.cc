/*
 * Covers both ends of a tool's run: AnswerCommand settles the commands that need no work before it
 * begins, and FinishOutput turns output that could not be written into kStatusTrouble at its
 * close.
 */
#include "common/tool_exit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/name_escape.h"

namespace orvcat::tools {

std::optional<int> AnswerCommand(const char* program, const ToolCommand& command,
                                 const char* usage) {
  switch (command.action) {
    case ToolAction::kHelp:
      std::fputs(usage, stdout);
      return 0;
    case ToolAction::kVersion:
      std::printf("%s (orvcat) %s\n", program, ORVCAT_VERSION);
      return 0;
    case ToolAction::kUsageError:
      // The error may quote an argument, which is shown escaped as a file name is.
      std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program,
                   EscapeFileName(command.error).c_str(), program);
      return kStatusTrouble;
    case ToolAction::kWork:
      break;
  }
  return std::nullopt;
}

int FinishOutput(const char* program, int status) {
  // The flush covers only what is still buffered; ferror also catches a write that failed earlier,
  // since the stream's error flag stays set.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "%s: write error: %s\n", program, std::strerror(errno));
    return kStatusTrouble;
  }
  return status;
}

}  // namespace orvcat::tools
