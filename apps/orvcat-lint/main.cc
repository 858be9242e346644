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

constexpr size_t kFindingsBufferSize = 1 << 20;

// Lints what options name, its findings made in findings_buffer (kFindingsBufferSize bytes), or
// each written as it is made when that is null.
int Lint(const LintOptions& options, char* findings_buffer) {
  TextOutput text(stdout, findings_buffer, kFindingsBufferSize);
  // The JSON document opens as it is made, so it is made only when asked for.
  std::optional<JsonOutput> json;
  if (options.json) json.emplace(stdout, findings_buffer, kFindingsBufferSize);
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
  text.Flush();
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

int Run(const LintOptions& options, char* findings_buffer) {
  if (const std::optional<int> status =
          orvcat::tools::AnswerCommand(kProgramName, options.command, UsageText())) {
    return *status;
  }
  return Lint(options, findings_buffer);
}

}  // namespace

int main(int argc, char** argv) {
  const LintOptions options = ParseLintOptions(argc, argv);
  if (options.languageServer) {
    return orvcat::lsp::ServeLanguage(STDIN_FILENO, STDOUT_FILENO, ORVCAT_VERSION);
  }
  // A text may hold a finding on every line; into a file or a pipe they are made in a buffer
  // and go in large writes (58 MB took 9.5 ms in writes of 1 MiB, 11.7 ms in 64 KiB ones).
  // A terminal keeps its line buffering and gets each finding as it is made.
  static char out_buffer[1 << 16];
  static char findings[kFindingsBufferSize];
  char* findings_buffer = nullptr;
  if (isatty(STDOUT_FILENO) == 0) {
    std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
    findings_buffer = findings;
  }
  const int status = Run(options, findings_buffer);
  return orvcat::tools::FinishOutput(kProgramName, status);
}
