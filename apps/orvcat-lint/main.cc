// orvcat-lint: every problem of a help text, with its line, before orvcat builds its catalog.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "common/tool_exit.h"
#include "lint/lint_options.h"
#include "lint/lint_output.h"
#include "lint/lint_run.h"
#include "lsp/language_server.h"

namespace {

using namespace orvcat::lint;

constexpr int kStatusClean = 0;
constexpr int kStatusWarnings = 1;
using orvcat::tools::kStatusTrouble;

// Sized by the lists' capacities, in static storage, so memory stays flat however large the
// text is.
LintStorage storage;

int Lint(const LintOptions& options) {
  TextOutput text(stdout);
  // The JSON document opens as it is made, so it is made only when asked for.
  std::optional<JsonOutput> json;
  if (options.json) json.emplace(stdout);
  std::vector<LintSummary> summaries;
  int errors = 0;
  int warnings = 0;
  bool unreadable = false;
  WarningFilter filter(options.off);
  for (const char* path : options.command.operands) {
    LintSink* sink = &text;
    text.StartText(path);
    if (json) {
      json->StartText(path);
      sink = &*json;
    }
    filter.Pass(sink);
    // "-" is standard input, as in other tools; its findings name it "-".
    const bool standard_input = std::strcmp(path, "-") == 0;
    const int warnings_before = filter.warnings();
    const LintSummary summary = standard_input
                                    ? LintDescriptor(STDIN_FILENO, storage, filter, options.columns)
                                    : LintText(path, storage, filter, options.columns);
    errors += summary.errors;
    warnings += filter.warnings() - warnings_before;
    unreadable = unreadable || !summary.readable;
    summaries.push_back(summary);
  }
  const int count = static_cast<int>(options.command.operands.size());
  if (json) {
    json->Finish(options.command.operands.data(), summaries.data(), options.summary ? count : 0,
                 errors, warnings);
  } else if (options.summary) {
    for (int i = 0; i < count; ++i)
      WriteSummaryLine(stdout, options.command.operands[i], summaries[i]);
  }
  if (errors > 0 || unreadable) return kStatusTrouble;
  return warnings > 0 ? kStatusWarnings : kStatusClean;
}

int Run(const LintOptions& options) {
  if (const std::optional<int> status =
          orvcat::tools::AnswerCommand(kProgramName, options.command, UsageText())) {
    return *status;
  }
  return Lint(options);
}

}  // namespace

int main(int argc, char** argv) {
  const LintOptions options = ParseLintOptions(argc, argv);
  if (options.languageServer) {
    return orvcat::lsp::ServeLanguage(STDIN_FILENO, STDOUT_FILENO, ORVCAT_VERSION);
  }
  // A text may hold a finding on every line; into a file or a pipe they go in large writes.
  // A terminal keeps its line buffering, so that findings show as they come.
  static char out_buffer[1 << 16];
  if (isatty(STDOUT_FILENO) == 0) std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  const int status = Run(options);
  return orvcat::tools::FinishOutput(kProgramName, status);
}
