#include "dump/dump_options.h"

#include <cstdio>
#include <cstring>

namespace orvcat::dump {
namespace {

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
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // A lone "-" is a file name, as in other tools, though it names no standard input here.
    const bool isOption = !optionsEnded && arg[0] == '-' && arg[1] != '\0';
    if (!isOption) {
      if (operandCount == 2) return UsageError(options, "extra operand '%s'", arg);
      operands[operandCount++] = arg;
    } else if (std::strcmp(arg, "--") == 0) {
      optionsEnded = true;
    } else if (std::strcmp(arg, "--help") == 0) {
      options.action = DumpAction::kHelp;
      return options;
    } else if (std::strcmp(arg, "--version") == 0) {
      options.action = DumpAction::kVersion;
      return options;
    } else if (std::strcmp(arg, "--json") == 0) {
      options.json = true;
    } else if (arg[1] == '-') {
      return UsageError(options, "unrecognized option '%s'", arg);
    } else {
      return UsageError(options, "invalid option -- '%.1s'", arg + 1);
    }
  }
  if (operandCount == 0) return UsageError(options, "missing catalog operand%s", "");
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
