#include "lint/lint_options.h"

#include <iterator>

namespace orvcat::lint {
namespace {

enum OptionId { kJsonOption, kSummaryOption, kLspOption };

constexpr tools::LongOption kOptions[] = {
    {"json", kJsonOption}, {"summary", kSummaryOption}, {"lsp", kLspOption}};

}  // namespace

LintOptions ParseLintOptions(int argc, const char* const* argv) {
  LintOptions options{};
  options.command =
      tools::ReadToolCommand(argc, argv, kOptions, std::size(kOptions), tools::kAnyOperands);
  tools::ToolCommand& command = options.command;
  // "--lsp" alone (or with --stdio) starts the language server before the command line is
  // read; met here, it came with something it cannot go with.
  if (command.action == tools::ToolAction::kWork && (command.options & (1u << kLspOption)) != 0) {
    tools::SetUsageError(command, "--lsp takes no TEXT and no other option");
  } else if (command.action == tools::ToolAction::kWork && command.operands.empty()) {
    tools::SetUsageError(command, "missing text operand");
  }
  options.json = (command.options & (1u << kJsonOption)) != 0;
  options.summary = (command.options & (1u << kSummaryOption)) != 0;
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
