#pragma once

namespace orvcat::tools {

// Both tools end with this status when something is wrong: the command line, a file, or
// their own output.
inline constexpr int kStatusTrouble = 2;

// Prints "PROGRAM (orvcat) VERSION" on standard output, as --version asks.
void PrintVersion(const char* program);

// Prints "PROGRAM: ERROR" and the pointer to --help on standard error.
void PrintUsageError(const char* program, const char* error);

// Flushes standard output; returns status, or kStatusTrouble with a message on standard
// error when the output could not all be written (a full disk, a closed pipe).
int FinishOutput(const char* program, int status);

}  // namespace orvcat::tools
