// A topic's lines joined from its reads and laid out at the window's width: where rows are cut,
// which are marked, and the reads a line took.

#include "view/topic_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvcat::view {
namespace {

// "from+length" for each row, a '\' after a row that goes on.
std::string Rows(const std::vector<std::string>& lines, int cols) {
  std::string out;
  for (const TopicRow& row : LayOut(lines, cols)) {
    if (!out.empty()) out += ' ';
    out += std::to_string(row.line) + ":" + std::to_string(row.from) + "+" +
           std::to_string(row.length) + (row.continues ? "\\" : "");
  }
  return out;
}

struct LayOutCase {
  const char* what;
  std::vector<std::string> lines;
  int cols;
  const char* rows;
};

TEST(TopicLines, LinesWrapAtTheWindowsWidthMarkedWhereTheyGoOn) {
  const std::string box = "\xc9" + std::string(78, '\xcd') + "\xbb";
  const LayOutCase cases[] = {
      {"98 characters at 80", {std::string(98, 'a')}, 80, "0:0+79\\ 0:79+19"},
      {"98 characters at 100", {std::string(98, 'a')}, 100, "0:0+98"},
      {"98 characters at 160", {std::string(98, 'a')}, 160, "0:0+98"},
      {"250 characters at 80",
       {std::string(250, 'a')},
       80,
       "0:0+79\\ 0:79+79\\ 0:158+79\\ 0:237+13"},
      {"a box line of the width fills it unmarked", {box}, 80, "0:0+80"},
      {"one more wraps", {box + "x"}, 80, "0:0+79\\ 0:79+2"},
      {"empty lines are rows", {"", "ab", ""}, 80, "0:0+0 1:0+2 2:0+0"},
      {"the narrowest", {"abc"}, 2, "0:0+1\\ 0:1+2"},
  };
  for (const LayOutCase& c : cases) {
    EXPECT_EQ(Rows(c.lines, c.cols), c.rows) << c.what;
  }
  const std::vector<TopicRow> rows = LayOut({"a", std::string(200, 'b'), "c"}, 80);
  EXPECT_EQ(FirstRowOf(rows, 1), 1);
  EXPECT_EQ(FirstRowOf(rows, 2), 4);
  EXPECT_EQ(FirstRowOf(rows, 3), 4) << "past the lines: the last row";
}

TEST(TopicLines, ReadsJoinUntilALineFeedWithinTheBytesAllowed) {
  std::vector<std::string> lines;
  LineJoiner joiner(lines);
  // An 80-character read without its line end goes on in the next read.
  const std::string first(80, 'x');
  EXPECT_TRUE(joiner.Add(first.data(), first.size(), 200));
  EXPECT_TRUE(joiner.Add("colour.\n", 8, 200));
  EXPECT_TRUE(joiner.Add("\n", 1, 200));
  EXPECT_TRUE(joiner.Add("last", 4, 200));
  EXPECT_EQ(lines, (std::vector<std::string>{first + "colour.", "", "last"}));
  // Past the limit nothing of the read is added.
  EXPECT_FALSE(joiner.Add(first.data(), first.size(), 150));
  EXPECT_EQ(lines.back(), "last");
}

}  // namespace
}  // namespace orvcat::view
