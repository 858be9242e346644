// orvcat-dump's command line.
#pragma once

#include "common/command_line.h"

namespace orvcat::dump {

inline constexpr char kProgramName[] = "orvcat-dump";

struct DumpOptions {
  tools::ToolCommand command;  // what to do, and what was wrong
  bool json;
  const char* catalogPath;
  const char* textPath;  // nullptr without a TEXT operand: show the catalog, not check it
};

// Reads the command line in GNU style: options anywhere before "--", then CATALOG [TEXT].
// --help and --version act as soon as they are met; so does the first wrong argument.
DumpOptions ParseDumpOptions(int argc, const char* const* argv);

// The text of --help.
const char* UsageText();

}  // namespace orvcat::dump
