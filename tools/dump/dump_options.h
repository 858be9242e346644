#pragma once

#include "common/command_line.h"

namespace orvcat::dump {

inline constexpr char kProgramName[] = "orvcat-dump";

enum class DumpAction {
  kDump,        // show the catalog
  kCheck,       // check the catalog against a text
  kHelp,        // --help
  kVersion,     // --version
  kUsageError,  // the command line is wrong; error says how
};

struct DumpOptions {
  DumpAction action;
  bool json;
  const char* catalogPath;
  const char* textPath;  // nullptr without a TEXT operand
  char error[tools::kOptionErrorStorage];
};

// Reads the command line in GNU style: options anywhere before "--", then CATALOG [TEXT].
// --help and --version act as soon as they are met; so does the first wrong argument.
DumpOptions ParseDumpOptions(int argc, const char* const* argv);

// The text of --help.
const char* UsageText();

}  // namespace orvcat::dump
