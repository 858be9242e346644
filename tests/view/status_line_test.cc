// The status line at the widths a terminal has, with short and long file names: whole parts,
// dropped from the right (the offset first), never a part cut.

#include "view/status_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvcat::view {
namespace {

// Each case gives a text path and a width with the exact line expected; one loop derives the
// catalog's path, builds the five parts and compares. A separate test pins the position part.
struct StatusCase {
  const char* what;
  std::string text;
  int cols;
  std::string line;
};

TEST(StatusLine, KeepsWholePartsAsManyAsFit) {
  const std::string long_dir = "/srv/help/" + std::string(40, 'd') + "/";  // 51 bytes
  // The widths sit around the joined lengths: with short names three parts take 39 columns and
  // four take 50, so 40 keeps three. With long_dir they take 90 and 152, and the offset would make
  // 165, past 160.
  const StatusCase cases[] = {
      {"short names at 80", "HELP.TXT", 80,
       " M BERTHS | line 1/2, 100% | HELP.TXT:7 | HELP.cat | offset 223"},
      {"short names at 40: offset, then the catalog, go", "HELP.TXT", 40,
       " M BERTHS | line 1/2, 100% | HELP.TXT:7"},
      {"a long path at 80: the text's part alone does not fit", long_dir + "HELP.TXT", 80,
       " M BERTHS | line 1/2, 100%"},
      {"a long path at 100", long_dir + "HELP.TXT", 100,
       " M BERTHS | line 1/2, 100% | " + long_dir + "HELP.TXT:7"},
      {"a long path at 160", long_dir + "HELP.TXT", 160,
       " M BERTHS | line 1/2, 100% | " + long_dir + "HELP.TXT:7 | " + long_dir + "HELP.cat"},
      {"the first part alone is cut", "HELP.TXT", 5, " M BE"},
  };
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so dir is empty for a bare
    // HELP.TXT.
    const std::string dir = c.text.substr(0, c.text.rfind('/') + 1);
    const std::string line = StatusLine(
        {"M BERTHS", PositionPart(1, 2, 2), c.text + ":7", dir + "HELP.cat", "offset 223"}, c.cols);
    EXPECT_EQ(line, c.line);
    EXPECT_LE(line.size(), static_cast<size_t>(c.cols));
  }
}

TEST(StatusLine, PositionSaysTheFirstLineAndHowFarTheLastShownReaches) {
  EXPECT_EQ(PositionPart(12, 16, 40), "line 12/40, 40%");
  // 33.3 shows as 33.
  EXPECT_EQ(PositionPart(1, 1, 3), "line 1/3, 33%");
  EXPECT_EQ(PositionPart(40, 40, 40), "line 40/40, 100%");
  // With zero lines the percentage is left out.
  EXPECT_EQ(PositionPart(0, 0, 0), "line 0/0");
}

}  // namespace
}  // namespace orvcat::view
