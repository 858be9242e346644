// Lint read in ranges side by side gives what it gives read in order: the same findings in the
// same order, the same filed marker lines and the same summary, wherever the cuts fall.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "scan/memory_text.h"
#include "support/lint_capture.h"

namespace orvcat::testing {
namespace {

// One lint of text in at most ranges ranges.
struct RangedLint {
  LintCapture capture;
  lint::LintSummary summary;
};

std::unique_ptr<RangedLint> LintIn(const std::string& text, int ranges) {
  auto storage = std::make_unique<lint::LintStorage>();
  auto run = std::make_unique<RangedLint>();
  MemoryText source(text.data(), text.size());
  run->summary = lint::LintSourceInRanges(source, ranges, *storage, run->capture);
  return run;
}

using FindingKey = std::tuple<int64_t, int64_t, int, int, std::string, char, std::string>;
using FiledKey = std::tuple<char, std::string, int64_t, int64_t, int64_t>;

std::vector<FindingKey> FindingsOf(const LintCapture& capture) {
  std::vector<FindingKey> keys;
  for (const lint::Finding& f : capture.findings) {
    keys.emplace_back(f.line, f.column, static_cast<int>(f.severity), static_cast<int>(f.kind),
                      std::string(f.message, static_cast<size_t>(f.length)), f.recordKind,
                      f.recordName);
  }
  return keys;
}

std::vector<FiledKey> FiledOf(const LintCapture& capture) {
  std::vector<FiledKey> keys;
  for (const lint::FiledMarker& m : capture.filed) {
    keys.emplace_back(m.kind, m.name, m.position, m.line, m.column);
  }
  return keys;
}

// Lines an author writes, and what goes wrong in them: marker lines of every kind, passed
// over and hidden ones, lone CRs, long lines whose later reads begin with '|', blanks.
std::string AuthorLine(std::mt19937& random, int& m_left) {
  static constexpr const char* kLines[] = {
      "|T|Group %d|",
      "|N|Note %d|",
      "|C|Chapter %d|",
      "|S|Sub %d|",
      "|A|Also %d|",
      "|Z|passed over %d",
      "\t|M|Tabbed %d|",
      "\x01|M|Control %d|",
      "||M|Twice %d|",
      "|m|a|b| %d",
      "text\r|M|Lone %d|",
      "text %d\r\t|M|X|",
      "|Q|W|E|R| %d",
      "plain prose line %d.",
      "",
      "|M|Cut\tname %d|",
      "|M|Long %d|\r more text after a CR that makes this marker line run on past eighty",
  };
  const auto pick = random() % (std::size(kLines) + 6);
  char line[512];
  if (pick >= std::size(kLines)) {
    // M items, most of the text, so that a group can outgrow its limit across a cut.
    if (m_left > 0) --m_left;
    std::snprintf(line, sizeof line, "|M|Item %u|", static_cast<unsigned>(random() % 100000));
    return line;
  }
  std::snprintf(line, sizeof line, kLines[pick], static_cast<int>(random() % 1000));
  std::string text = line;
  if (random() % 9 == 0) {
    // Reads after the first of a long line begin every 80 characters, some with '|'.
    text += std::string(80 - text.size() % 80, '-') + "|T|Inside|" + std::string(100, 'x');
  }
  return text;
}

std::string RandomText(unsigned seed, int lines) {
  std::mt19937 random(seed);
  std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
  int m_left = 0;
  for (int i = 0; i < lines; ++i) {
    text += AuthorLine(random, m_left);
    text += random() % 5 == 0 ? "\n" : "\r\n";
  }
  if (seed % 3 == 0) text.insert(text.size() * 3 / 4, "\x1A|M|After the end|\r\n");
  return text;
}

TEST(LintRanges, GiveTheFindingsOfReadingInOrder) {
  for (unsigned seed = 1; seed <= 24; ++seed) {
    const std::string text = RandomText(seed, 3000 + static_cast<int>(seed) * 100);
    const auto in_order = LintIn(text, 1);
    for (const int ranges : {2, 3, 7, 16, 61}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(ranges) + " ranges");
      const auto ranged = LintIn(text, ranges);
      EXPECT_EQ(FindingsOf(ranged->capture), FindingsOf(in_order->capture));
      EXPECT_EQ(FiledOf(ranged->capture), FiledOf(in_order->capture));
      EXPECT_EQ(ranged->summary.readable, in_order->summary.readable);
      EXPECT_EQ(ranged->summary.errors, in_order->summary.errors);
      EXPECT_EQ(ranged->summary.warnings, in_order->summary.warnings);
      EXPECT_EQ(ranged->summary.largestGroup, in_order->summary.largestGroup);
      EXPECT_EQ(ranged->summary.menuRecords, in_order->summary.menuRecords);
    }
  }
}

// Cuts fall on any byte: a text whose one line holds every byte is cut inside that line, and a
// text of lines that end in a CR alone is one line to orvcat.
TEST(LintRanges, TextsWithoutALineToCutAtGiveTheirFindings) {
  const std::string one_line = "|T|A|" + std::string(5000, 'x') + "|M|B|" + std::string(300, 'y');
  std::string cr_lines;
  for (int i = 0; i < 400; ++i) cr_lines += "|M|Item " + std::to_string(i) + "|\rtext\r";
  for (const std::string& text : {one_line, cr_lines}) {
    const auto in_order = LintIn(text, 1);
    const auto ranged = LintIn(text, 8);
    EXPECT_EQ(FindingsOf(ranged->capture), FindingsOf(in_order->capture));
    EXPECT_EQ(FiledOf(ranged->capture), FiledOf(in_order->capture));
  }
}

// A large text of lines that end in a CR alone is one line to orvcat however far its LF-less
// stretch runs, and one LF anywhere before its end, even far behind its first CR, makes lines.
TEST(LintRanges, ALargeTextIsOneLineExactlyWhenItHasNoLf) {
  std::string cr_lines;
  while (cr_lines.size() < (6u << 20)) cr_lines += "|M|Item|\rtext of the item\r";
  for (const bool with_lf : {false, true}) {
    const std::string text = with_lf ? cr_lines + "\n|M|Last|\r\n" : cr_lines;
    const auto run = LintIn(text, 8);
    const auto notes = std::count_if(
        run->capture.findings.begin(), run->capture.findings.end(),
        [](const lint::Finding& f) { return f.kind == lint::FindingKind::kCrLineEnds; });
    EXPECT_EQ(notes, with_lf ? 0 : 1) << (with_lf ? "with" : "without") << " a LF";
  }
}

// A range of a finding on every line fills the blocks it may keep and pauses; the taker reads
// it on in order from the read it could not keep.
TEST(LintRanges, ARangeThatKeepsNoMoreIsReadOnInOrder) {
  std::string text = "|T|Keys|\r\n";
  for (int i = 0; i < 600000; ++i) {
    text += i % 1000 == 999 ? "|M|Item|\r\n" : "|Z|passed over line\r\n";
  }
  const auto in_order = LintIn(text, 1);
  const auto ranged = LintIn(text, 2);
  ASSERT_GT(in_order->capture.findings.size(), 590000u);
  EXPECT_EQ(FindingsOf(ranged->capture), FindingsOf(in_order->capture));
  EXPECT_EQ(FiledOf(ranged->capture), FiledOf(in_order->capture));
}

// Cuts at every byte of lines where the reads lint looks at begin before a cut and end after
// it: inside a CR LF, between a lone CR and the marker it hides, inside the lead bytes of a
// line start, in a long line whose later read begins with '|'.
TEST(LintRanges, CutsAtEveryByteOfAReadGiveTheFindingsOfReadingInOrder) {
  const std::string lines =
      "|T|Colours|\r\n|M|Palette|\rChoose a palette.\r\ntext\r\t|M|X|\r\n  \t|M|Blank|\r\n" +
      std::string(150, 'x') + "\r|M|Y|\r\n" + std::string(70, '-') + "\r\n|m|a|\n" +
      std::string(160, 'y') + "|N|Mid|\r\n||M|Twice|\r\n";
  for (size_t filler = 0; filler < 3 * lines.size(); filler += 7) {
    const std::string text = lines + std::string(filler, 'z') + "\r\n";
    const auto in_order = LintIn(text, 1);
    for (const int ranges : {2, 3, 5}) {
      SCOPED_TRACE(std::to_string(filler) + " bytes of filler, " + std::to_string(ranges) +
                   " ranges");
      const auto ranged = LintIn(text, ranges);
      EXPECT_EQ(FindingsOf(ranged->capture), FindingsOf(in_order->capture));
      EXPECT_EQ(FiledOf(ranged->capture), FiledOf(in_order->capture));
    }
  }
}

}  // namespace
}  // namespace orvcat::testing
