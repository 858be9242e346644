/*
 * Turns the command line into DumpOptions and holds the help text. The shared parser does the
 * reading, guided by the option table and operand limit given here; ParseDumpOptions adds the rule
 * that a catalog must be named, then picks out the flag and the paths.
 */
#include "dump/dump_options.h"

#include <iterator>

namespace orvcat::dump {
namespace {

// The value is a bit number in the command's options: kJsonOption is 0, so --json is tested with
// 1u << 0, which is 1.
enum OptionId { kJsonOption };

constexpr tools::LongOption kOptions[] = {{"json", kJsonOption}};
constexpr int kMaxOperands = 2;  // CATALOG [TEXT]

}  // namespace

DumpOptions ParseDumpOptions(int argc, const char* const* argv) {
  DumpOptions options{};
  options.command = tools::ReadToolCommand(argc, argv, kOptions, std::size(kOptions), kMaxOperands);
  tools::ToolCommand& command = options.command;
  // Only a command that asks for work needs a catalog, so --help and an error already found keep
  // their own action.
  if (command.action == tools::ToolAction::kWork && command.operands.empty()) {
    tools::SetUsageError(command, "missing catalog operand");
  }
  options.json = (command.options & (1u << kJsonOption)) != 0;
  const size_t count = command.operands.size();
  // Both paths may be null when the action is not kWork, so the command must be settled before
  // they are used.
  options.catalogPath = count > 0 ? command.operands[0] : nullptr;
  options.textPath = count > 1 ? command.operands[1] : nullptr;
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
