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

constexpr LongOption kOptions[] = {{"help", 1}, {"json", 2}, {"jump", 3}};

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
    read.push_back(arg.kind == ArgumentKind::kOption ? "option " + std::to_string(arg.option)
                                                     : std::string("operand ") + arg.operand);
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
  };
  for (const LineCase& c : cases) EXPECT_EQ(Read(c.args), c.read);
}

TEST(CommandLine, WrongArgumentsInGetoptsWords) {
  const LineCase cases[] = {
      {{"a", "--bogus", "b"}, {"operand a", "error: unrecognized option '--bogus'"}},
      {{"--bogus=1"}, {"error: unrecognized option '--bogus=1'"}},
      {{"-x"}, {"error: invalid option -- 'x'"}},
      {{"-hx"}, {"error: invalid option -- 'h'"}},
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
