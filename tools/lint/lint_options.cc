#include "lint/lint_options.h"

#include <cstdio>
#include <cstring>

namespace orvcat::lint {
namespace {

LintOptions UsageError(LintOptions options, const char* format, const char* what) {
  options.action = LintAction::kUsageError;
  std::snprintf(options.error, sizeof options.error, format, what);
  return options;
}

}  // namespace

LintOptions ParseLintOptions(int argc, const char* const* argv) {
  LintOptions options{};
  options.action = LintAction::kLint;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is a file name, as in other tools, though it names no standard input here.
    const bool isOption = !optionsEnded && arg[0] == '-' && arg[1] != '\0';
    if (!isOption) {
      options.texts.push_back(arg);
    } else if (std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(arg, "--help") == 0) {
      options.action = LintAction::kHelp;
      return options;
    } else if (std::strcmp(arg, "--version") == 0) {
      options.action = LintAction::kVersion;
      return options;
    } else if (std::strcmp(arg, "--json") == 0) {
      options.json = true;
    } else if (std::strcmp(arg, "--summary") == 0) {
      options.summary = true;
    } else if (std::strcmp(arg, "--lsp") == 0) {
      return UsageError(options, "%s takes no TEXT and no other option", arg);
    } else if (arg[1] == '-') {
      return UsageError(options, "unrecognized option '%s'", arg);
    } else {
      return UsageError(options, "invalid option -- '%.1s'", arg + 1);
    }
  }
  if (options.texts.empty()) return UsageError(options, "missing text operand%s", "");
  return options;
}

const char* UsageText() {
  return "Usage: orvcat-lint [OPTION]... TEXT...\n"
         "  or:  orvcat-lint --lsp\n"
         "Report every problem of a help text before orvcat builds its catalog.\n"
         "\n"
         "Reads each TEXT exactly as orvcat reads it and prints, in text order,\n"
         "TEXT:LINE:COLUMN: error: ...    for every limit that stops orvcat (the first\n"
         "                                carries orvcat's own message),\n"
         "TEXT:LINE:COLUMN: warning: ...  for what orvcat builds but likely not as meant,\n"
         "TEXT:LINE:COLUMN: note: ...     for the lines an error or warning refers to.\n"
         "\n"
         "      --summary  after the findings, print the headroom of every limit per TEXT\n"
         "      --json     print one JSON document instead of text\n"
         "      --lsp      serve the Language Server Protocol on standard input and output\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status: 0 if nothing was found, 1 if there were warnings only, 2 if orvcat\n"
         "would stop on some TEXT, a TEXT cannot be read, or the command line is wrong.\n";
}

}  // namespace orvcat::lint
