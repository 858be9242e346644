// Reads the tools' command lines in GNU style.
#pragma once

#include <getopt.h>

#include <vector>

namespace orvcat::tools {

inline constexpr int kOptionErrorStorage = 256;
inline constexpr int kLongOptionCapacity = 12;

// A long option: its name without the "--", and the number that reading it yields; with
// argument, it takes one ("--name=VALUE" or "--name VALUE"); with a short name, "-C VALUE"
// or "-CVALUE" (or "-C" alone without argument) is the same option.
struct LongOption {
  const char* name;
  int id;
  bool argument = false;
  char shortName = '\0';
};

// The argument given with an option, in command-line order.
struct OptionValue {
  int id;
  const char* value;
};

enum class ArgumentKind {
  kOption,   // a long option of the table; option holds its id
  kOperand,  // an operand; operand holds it
  kEnd,      // the command line is read
  kError,    // a wrong option; CommandLine::error says how, in getopt's words
};

struct Argument {
  ArgumentKind kind;
  int option;
  const char* operand;  // for kOption: its argument, or nullptr
};

enum class ToolAction {
  kWork,        // do the tool's work
  kHelp,        // --help
  kVersion,     // --version
  kUsageError,  // the command line is wrong; error says how
};

// Any number of operands, for ReadToolCommand.
inline constexpr int kAnyOperands = -1;

// A tool's command line, read.
struct ToolCommand {
  ToolAction action;
  unsigned options;                   // bit 1 << id for each option of the tool's table met
  std::vector<OptionValue> values;    // the arguments of the options that take one, in order
  std::vector<const char*> operands;  // in order
  char error[kOptionErrorStorage];
};

// Reads a tool's command line with options (ids 0 to 31) besides --help and --version, which
// act as soon as they are met; so do the first wrong argument and an operand beyond
// max_operands (or kAnyOperands).
ToolCommand ReadToolCommand(int argc, const char* const* argv, const LongOption* options, int count,
                            int max_operands);

// Makes command a usage error that says error.
void SetUsageError(ToolCommand& command, const char* error);

// Reads a command line in GNU style through getopt_long: long options, each also by an
// unambiguous prefix, and their short names; operands in the order given, "-" among them;
// everything after "--" an operand. getopt keeps its state in globals, so one reader at a
// time.
class CommandLine {
 public:
  // options: at most kLongOptionCapacity entries.
  CommandLine(int argc, const char* const* argv, const LongOption* options, int count);
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  // The next option or operand in command-line order; kEnd once all are read.
  Argument Next();
  // What was wrong, after Next gave kError.
  const char* error() const { return error_; }

 private:
  Argument Fail(int short_option);
  Argument MissingArgument(int short_option);
  bool IsAmbiguous(const char* arg) const;

  std::vector<char*> argv_;  // getopt may move the elements, never the caller's own
  const LongOption* options_;
  int count_;
  option longOptions_[kLongOptionCapacity + 1];
  // "-:" and each short name, with ':' after one that takes an argument.
  char shortOptions_[2 + 2 * kLongOptionCapacity + 1];
  bool optionsEnded_ = false;
  char error_[kOptionErrorStorage] = "";
};

}  // namespace orvcat::tools
