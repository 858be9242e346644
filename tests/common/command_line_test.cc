// The tools' command-line reader: what getopt_long hands out, in order, and what it says of
// wrong arguments.

#include "common/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <iterator>
#include <string>
#include <vector>

namespace orvcat::tools {
namespace {

constexpr LongOption kOptions[] = {
    {"help", 1}, {"json", 2}, {"jump", 3}, {"warn", 4, true, 'W'}, {"x-only", 5, false, 'x'}};

// Each argument as "option N", "operand X" or "error: ...", up to the end or the first error.
std::vector<std::string> Read(std::vector<const char*> args) {
  args.insert(args.begin(), "tool");
  CommandLine line(static_cast<int>(args.size()), args.data(), kOptions,
                   static_cast<int>(std::size(kOptions)));
  std::vector<std::string> read;
  for (Argument arg = line.Next(); arg.kind != ArgumentKind::kEnd; arg = line.Next()) {
    if (arg.kind == ArgumentKind::kError) {
      read.push_back(std::string("error: ") + line.error());
      break;
    }
    if (arg.kind == ArgumentKind::kOperand) {
      read.push_back(std::string("operand ") + arg.operand);
    } else {
      read.push_back("option " + std::to_string(arg.option) +
                     (arg.operand != nullptr ? std::string(" ") + arg.operand : ""));
    }
  }
  return read;
}

struct LineCase {
  std::vector<const char*> args;
  std::vector<std::string> read;
};

TEST(CommandLine, ReadsOptionsAndOperandsInTheOrderGiven) {
  const LineCase cases[] = {
      {{}, {}},
      {{"b", "--json", "a"}, {"operand b", "option 2", "operand a"}},
      {{"--help", "--json"}, {"option 1", "option 2"}},
      // A unique prefix names its option; "-" and "" are operands.
      {{"--he", "--jso", "-", ""}, {"option 1", "option 2", "operand -", "operand "}},
      // After "--" everything is an operand, "--" again included.
      {{"a", "--", "--help", "--", "-x"},
       {"operand a", "operand --help", "operand --", "operand -x"}},
      {{"--"}, {}},
      // An option's argument, in each of its forms; a short name alone, or among others.
      {{"-W", "no-a", "-Wb", "--warn=c", "--warn", "d", "--wa=", "-xWe"},
       {"option 4 no-a", "option 4 b", "option 4 c", "option 4 d", "option 4 ", "option 5",
        "option 4 e"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(Read(c.args), c.read);
}

TEST(CommandLine, WrongArgumentsInGetoptsWords) {
  const LineCase cases[] = {
      {{"a", "--bogus", "b"}, {"operand a", "error: unrecognized option '--bogus'"}},
      {{"--bogus=1"}, {"error: unrecognized option '--bogus=1'"}},
      {{"-y"}, {"error: invalid option -- 'y'"}},
      {{"-hx"}, {"error: invalid option -- 'h'"}},
      {{"a", "-W"}, {"operand a", "error: option requires an argument -- 'W'"}},
      {{"--warn"}, {"error: option '--warn' requires an argument"}},
      {{"--json=yes"}, {"error: option '--json' doesn't allow an argument"}},
      {{"--j", "a"}, {"error: option '--j' is ambiguous"}},
  };
  for (const LineCase& c : cases) EXPECT_EQ(Read(c.args), c.read);
}

TEST(CommandLine, OperandsStayInOrderUnderPosixlyCorrect) {
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  EXPECT_EQ(Read({"a", "--json", "b"}),
            (std::vector<std::string>{"operand a", "option 2", "operand b"}));
  ASSERT_EQ(unsetenv("POSIXLY_CORRECT"), 0);
}

}  // namespace
}  // namespace orvcat::tools
