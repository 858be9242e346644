#include "dump/dump_options.h"

#include <cstdio>
#include <iterator>

namespace orvcat::dump {
namespace {

enum OptionId { kHelpOption, kVersionOption, kJsonOption };

constexpr tools::LongOption kOptions[] = {
    {"help", kHelpOption},
    {"version", kVersionOption},
    {"json", kJsonOption},
};

DumpOptions UsageError(DumpOptions options, const char* format, const char* what) {
  options.action = DumpAction::kUsageError;
  std::snprintf(options.error, sizeof options.error, format, what);
  return options;
}

}  // namespace

DumpOptions ParseDumpOptions(int argc, const char* const* argv) {
  DumpOptions options{};
  options.action = DumpAction::kDump;
  const char* operands[2] = {nullptr, nullptr};
  int operandCount = 0;
  tools::CommandLine line(argc, argv, kOptions, std::size(kOptions));
  for (tools::Argument arg = line.Next(); arg.kind != tools::ArgumentKind::kEnd;
       arg = line.Next()) {
    if (arg.kind == tools::ArgumentKind::kError) return UsageError(options, "%s", line.error());
    if (arg.kind == tools::ArgumentKind::kOperand) {
      if (operandCount == 2) return UsageError(options, "extra operand '%s'", arg.operand);
      operands[operandCount++] = arg.operand;
      continue;
    }
    switch (arg.option) {
      case kHelpOption:
        options.action = DumpAction::kHelp;
        return options;
      case kVersionOption:
        options.action = DumpAction::kVersion;
        return options;
      case kJsonOption:
        options.json = true;
        break;
    }
  }
  if (operandCount == 0) return UsageError(options, "%s", "missing catalog operand");
  options.catalogPath = operands[0];
  options.textPath = operands[1];
  options.action = options.textPath != nullptr ? DumpAction::kCheck : DumpAction::kDump;
  return options;
}

const char* UsageText() {
  return "Usage: orvcat-dump [OPTION]... CATALOG [TEXT]\n"
         "Show the records of an orvcat catalog, or check the catalog against its text.\n"
         "\n"
         "With CATALOG alone, print the menu as a tree (each T record with its M records\n"
         "under it), then the N list, the C/S/A list and the T list: the kind, name and\n"
         "offset of every record, in stored order.\n"
         "With TEXT, read the text as orvcat reads it and report every record that does\n"
         "not match it, and every marker line that the catalog lacks, as TEXT:LINE: message.\n"
         "\n"
         "      --json     print one JSON document instead of text\n"
         "      --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Exit status: 0 if the catalog was shown or matches TEXT, 1 if it does not match\n"
         "TEXT (a stale catalog), 2 if a file cannot be read, the catalog is malformed,\n"
         "or the command line is wrong.\n";
}

}  // namespace orvcat::dump
