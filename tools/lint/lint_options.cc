#include "lint/lint_options.h"

#include <cstdio>
#include <iterator>

namespace orvcat::lint {
namespace {

enum OptionId { kHelpOption, kVersionOption, kJsonOption, kSummaryOption };

constexpr tools::LongOption kOptions[] = {
    {"help", kHelpOption},
    {"version", kVersionOption},
    {"json", kJsonOption},
    {"summary", kSummaryOption},
};

LintOptions UsageError(LintOptions options, const char* error) {
  options.action = LintAction::kUsageError;
  std::snprintf(options.error, sizeof options.error, "%s", error);
  return options;
}

}  // namespace

LintOptions ParseLintOptions(int argc, const char* const* argv) {
  LintOptions options{};
  options.action = LintAction::kLint;
  tools::CommandLine line(argc, argv, kOptions, std::size(kOptions));
  for (tools::Argument arg = line.Next(); arg.kind != tools::ArgumentKind::kEnd;
       arg = line.Next()) {
    if (arg.kind == tools::ArgumentKind::kError) return UsageError(options, line.error());
    if (arg.kind == tools::ArgumentKind::kOperand) {
      options.texts.push_back(arg.operand);
      continue;
    }
    switch (arg.option) {
      case kHelpOption:
        options.action = LintAction::kHelp;
        return options;
      case kVersionOption:
        options.action = LintAction::kVersion;
        return options;
      case kJsonOption:
        options.json = true;
        break;
      case kSummaryOption:
        options.summary = true;
        break;
    }
  }
  if (options.texts.empty()) return UsageError(options, "missing text operand");
  return options;
}

const char* UsageText() {
  return "Usage: orvcat-lint [OPTION]... TEXT...\n"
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
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status: 0 if nothing was found, 1 if there were warnings only, 2 if orvcat\n"
         "would stop on some TEXT, a TEXT cannot be read, or the command line is wrong.\n";
}

}  // namespace orvcat::lint
