// The tools' exit statuses and their answer to --help, --version and wrong commands.
#pragma once

#include <optional>

#include "common/command_line.h"

namespace orvcat::tools {

// Both tools end with this status when something is wrong: the command line, a file, or
// their own output.
inline constexpr int kStatusTrouble = 2;

// Does what --help (print usage), --version or a wrong command line asks of program and
// returns the status to end with; nullopt when the command asks for the tool's work.
std::optional<int> AnswerCommand(const char* program, const ToolCommand& command,
                                 const char* usage);

// Flushes standard output; returns status, or kStatusTrouble with a message on standard
// error when the output could not all be written (a full disk, a closed pipe).
int FinishOutput(const char* program, int status);

}  // namespace orvcat::tools
