/*
 * Checks the fast scanner against a plain reference reader and against reads written out by hand.
 * A text goes into an in-memory file with a cap on the size of each read and, where wanted, an
 * offset at which reading fails; the scanner then steps through it, and its marker reads are
 * gathered into the result type that the reference uses. Both results become readable strings and
 * are compared as such, so texts, positions, line numbers and the way the scan ended must match.
 * The inputs run from a worked example and hand-picked edge cases to random texts.
 */
#include "scan/piece_scanner.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/memory_files.h"
#include "support/reference_reader.h"
#include "support/worked_example.h"

namespace orvcat {
namespace {

using testing::MemoryFiles;
using testing::ReferenceRead;
using testing::ReferenceResult;

// Shows a text with its control bytes visible.
std::string Visible(const std::string& s) {
  std::string out;
  // Taken as unsigned char, since a byte from 0x80 up may be negative as a plain char: it would
  // then pass the c < 0x20 test and print as a sign-extended number.
  for (unsigned char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Gives one line per read and a last line for how the scan ended, so two results with equal reads
// still differ if one of them stopped at a read error.
std::string Describe(const ReferenceResult& r) {
  std::string out;
  for (const ReferenceRead& read : r.reads) {
    out += '[';
    out += Visible(read.text);
    out += "] @";
    out += std::to_string(read.position);
    out += " line ";
    out += std::to_string(read.line);
    out += '\n';
  }
  out += r.readError ? "read error\n" : "end\n";
  return out;
}

// The reference's reads that the scanner stops at: '|' and a kind letter.
ReferenceResult ExpectedReads(const std::string& text, int64_t fail_at) {
  ReferenceResult r = testing::ReadMarkerReads(text, fail_at);
  // Looks at the second character alone. The size test has to come first: a read of one character
  // has no text[1] to look up.
  std::erase_if(r.reads, [](const ReferenceRead& read) {
    return read.text.size() < 2 ||
           std::string_view("MNTCSA").find(read.text[1]) == std::string_view::npos;
  });
  return r;
}

// Everything the fast scanner stops at, in the reference reader's terms.
template <typename Policy>
ReferenceResult ScanBy(const std::string& text, size_t read_size, int64_t fail_at) {
  // One scanner per Policy serves every call, so each scan begins on whatever state the last text
  // left behind, and StartPieceScanner has to clear it.
  static PieceScanner<Policy> scanner;
  MemoryFiles files;
  files.files["t"] = text;
  // Offset 0 is a real place to fail, so it takes a negative value to mean no failure.
  if (fail_at >= 0) files.failReadAt["t"] = fail_at;
  files.longestRead = read_size;
  files.OpenText("t");
  StartPieceScanner(scanner, files);
  ReferenceResult result;
  MarkerRead piece{};
  // A read takes at least one byte, so n bytes give at most n markers and one closing step. The n
  // + 2 turns allowed cover that, and a scanner that keeps handing out markers fails the test
  // instead of hanging it.
  for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
    switch (NextMarkerRead(scanner, &piece)) {
      case PieceStep::kEnd:
        return result;
      case PieceStep::kReadError:
        result.readError = true;
        return result;
      case PieceStep::kMarker:
        // Copied by its length at once, so the result does not depend on piece.text after the
        // scanner moves on or is started again.
        result.reads.push_back({std::string(piece.text, static_cast<size_t>(piece.length)),
                                piece.position, piece.line});
        break;
    }
  }
  ADD_FAILURE() << "the scanner did not come to an end";
  return result;
}

// Everything the fast scanner stops at, in the reference reader's terms.
ReferenceResult Scan(const std::string& text, size_t read_size, bool count_lines,
                     int64_t fail_at = -1) {
  // CatalogReads leaves the line of a read at 0, so comparisons with the reference, which does
  // count lines, have to ask for CountedReads.
  return count_lines ? ScanBy<CountedReads>(text, read_size, fail_at)
                     : ScanBy<CatalogReads>(text, read_size, fail_at);
}

// The scanner must agree with the reference reader for every block size, so that every
// block boundary falls at every position of a short text.
void ExpectSameAsReference(const std::string& text, int64_t fail_at = -1) {
  // The expected reads do not depend on the block size, so one description serves all sizes.
  const std::string expected = Describe(ExpectedReads(text, fail_at));
  std::vector<size_t> sizes;
  // Going past 80, the longest read, also puts boundaries in the line end that follows a full
  // read.
  for (size_t n = 1; n <= 100; ++n) sizes.push_back(n);
  sizes.push_back(kBlockCapacity);
  for (size_t n : sizes) {
    const std::string got = Describe(Scan(text, n, true, fail_at));
    if (got != expected) {
      ADD_FAILURE() << "text [" << Visible(text) << "] read size " << n << " fail at " << fail_at
                    << "\nexpected:\n"
                    << expected << "got:\n"
                    << got;
      // One report per text is enough; sizes 1 to 100 are tried in rising order, so it names the
      // smallest of them that differs.
      return;
    }
  }
}

std::string Repeat(char c, size_t n) {
  return std::string(n, c);
}

// The worked example's text, whose positions every catalog reader knows.
const std::string& kWorkedExample = testing::kWorkedExampleText;

TEST(PieceScannerTest, GivesTheWorkedExamplesPositions) {
  const ReferenceResult r = Scan(kWorkedExample, 7, false);
  std::vector<int64_t> positions;
  for (const ReferenceRead& read : r.reads) positions.push_back(read.position);
  EXPECT_EQ(positions, (std::vector<int64_t>{13, 42, 54, 65, 75, 89, 100, 110, 124, 135}));
  EXPECT_EQ(r.reads[0].text, "|T|welcome|\n");
  EXPECT_EQ(r.reads[0].line, 0) << "lines are not counted unless asked";
  EXPECT_FALSE(r.readError);
}

TEST(PieceScannerTest, FollowsTheTextModeRulesAtTheirEdges) {
  struct Case {
    const char* what;
    std::string text;
    // A position is the offset just past the read, with both bytes of a CR LF counted, and a line
    // is the one the read begins on, from 1.
    std::vector<ReferenceRead> reads;  // the marker reads, lines counted
  };
  const std::string eighty = "|T|" + Repeat('x', 77);
  const Case cases[] = {
      {"a marker line of 80 characters before CR LF ends at the CR; its LF read is passed over",
       eighty + "\r\n|M|a|\r\n",
       {{eighty, 80, 1}, {"|M|a|\n", 89, 2}}},
      {"79 characters and CR LF make one read of 80",
       eighty.substr(0, 79) + "\r\n",
       {{eighty.substr(0, 79) + "\n", 81, 1}}},
      {"a long line is read in pieces of 80 and the rest; a piece may begin with '|'",
       "|A" + Repeat('-', 78) + "|S" + Repeat('|', 78) + "x|C|\n",
       {{"|A" + Repeat('-', 78), 80, 1}, {"|S" + Repeat('|', 78), 160, 1}}},
      {"a piece of a long line that begins with '|' and no kind letter is passed over",
       Repeat('-', 80) + "|B" + Repeat('x', 78) + "|N|\r\n",
       {{"|N|\n", 165, 1}}},
      {"a lone CR is a character, also at the end of the file",
       "|T|a\rb|\n|T|c\r",
       {{"|T|a\rb|\n", 8, 1}, {"|T|c\r", 13, 2}}},
      {"a CR before 0x1A is a character; the 0x1A ends the text",
       "|T|a\r\x1A|T|b|\n",
       {{"|T|a\r", 5, 1}}},
      {"CR CR LF is a CR and a line end",
       "|T|a\r\r\n|S|\n",
       {{"|T|a\r\n", 7, 1}, {"|S|\n", 11, 2}}},
      {"a last line without LF ends at the file's length", "x\n|T|end", {{"|T|end", 8, 2}}},
      {"a last line ended by 0x1A ends at the 0x1A",
       "|T|end\x1A"
       "after\n",
       {{"|T|end", 6, 1}}},
      {"nothing after the first 0x1A is read", "\x1A|T|x|\n", {}},
      {"'|' inside a line starts no read", "a|T|x|\n |M|\n", {}},
      {"reads without a kind letter are passed over",
       "|\n||\r\n|m|x|\n|-|\n|\r\n|T",
       {{"|T", 21, 6}}},
      {"every kind letter; a read of two characters is a marker line",
       "|M\n|N|\n|T|\n|C|\n|S|\n|A",
       {{"|M\n", 3, 1},
        {"|N|\n", 7, 2},
        {"|T|\n", 11, 3},
        {"|C|\n", 15, 4},
        {"|S|\n", 19, 5},
        {"|A", 21, 6}}},
  };
  for (const Case& c : cases) {
    const ReferenceResult got = Scan(c.text, 3, true);
    ReferenceResult want;
    want.reads = c.reads;
    EXPECT_EQ(Describe(got), Describe(want)) << c.what;
    // The scan with reads of 3 bytes is repeated in here, so the reference is held to the
    // handwritten reads as well.
    ExpectSameAsReference(c.text);
  }
}

TEST(PieceScannerTest, AgreesWithTheReferenceOnTrickyTextsAtEveryBlockSize) {
  // Several texts differ by a byte around the 80th character. After '|' and 78 letters, CR CR LF
  // leaves a read of just the line end at 80, and the marker begins at 82; with CR CR alone the
  // read at 80 begins with a CR, so the '|' after it starts nothing.
  const std::string texts[] = {
      "",
      kWorkedExample,
      "\n\n\r\n|T|x|\n\r\n",
      Repeat('|', 1) + Repeat('a', 79) + "\r|T|x\n",
      Repeat('|', 1) + Repeat('a', 78) + "\r\r\n|T|x|\r\n",
      Repeat('|', 1) + Repeat('a', 78) + "\r\r|T|x|\r\n",
      Repeat('a', 80) + "|" + Repeat('b', 79) + "|" + Repeat('c', 79) + "|\r\n|M|z|",
      Repeat('|', 250) + "\n" + Repeat('|', 161),
      "|T|" + Repeat('y', 76) + "\r\n\r\n|T|" + Repeat('y', 77) + "\r",
      "|T|a\r\n\x1A",
      "|T|a\r\x1A",
      "|T|a|\r\n" + Repeat('z', 150) + "\x1A|T|b|\n",
      "|T|a|\r\n\x1A\n|T|b|\n" + Repeat('z', 70) + "\n|T|c|\n",
      Repeat('z', 100) + "\x1A" + Repeat('\n', 100) + "|T|d|\n",
      "\r\n|\r\n\r|\n|\r",
      "a|" + Repeat('x', 78) + "\n|T|x|\n" + "b|" + Repeat('y', 158) + "\r\n|M|y|\n",
      Repeat('x', 159) + "\n" + Repeat('|', 160) + "\r\n" + Repeat('|', 81),
  };
  for (const std::string& text : texts) ExpectSameAsReference(text);
}

TEST(PieceScannerTest, AReadErrorIsNotTheEndOfTheText) {
  const std::string text = "|T|a|\r\n|M|b|\r\n|M|c|\r\n";
  // Each line is 7 bytes, so offset 10 lies inside the second one: the first read is complete, and
  // the begun line must not be given as a read.
  const ReferenceResult r = Scan(text, 4, false, 10);
  ASSERT_EQ(r.reads.size(), 1u);
  EXPECT_EQ(r.reads[0].text, "|T|a|\n");
  EXPECT_TRUE(r.readError);
  // The last offset tried equals the text's size, where a failure takes the place of the end of
  // the file.
  for (int64_t at = 0; at <= static_cast<int64_t>(text.size()); ++at)
    ExpectSameAsReference(text, at);
  // A failure past a 0x1A is never met, since nothing after it is read.
  EXPECT_FALSE(Scan("|T|a|\n\x1A" + Repeat('q', 300), 1, false, 100).readError);
}

// Random texts from the bytes that matter, with long and short lines alike.
std::string RandomText(std::mt19937& rng) {
  // Repeated entries set the odds: '|' is 3 of the 12 bytes, CR and LF 2 each, 0x1A only 1.
  static const char kBytes[] = {'|', '|', '|', 'T', 'M', 'a', ' ', '\r', '\r', '\n', '\n', 0x1A};
  std::uniform_int_distribution<int> length(0, 420);
  std::uniform_int_distribution<int> pick(0, sizeof kBytes - 1);
  std::uniform_int_distribution<int> percent(0, 99);
  // Some texts are almost without line ends or 0x1A, so long lines and late ends occur.
  const int lineEndPercent = percent(rng) < 50 ? 1 : 100;
  std::string text;
  for (int n = length(rng); n > 0; --n) {
    char c = kBytes[pick(rng)];
    // The draw runs from 0 to 99, so at 100 percent nothing is replaced, and at 1 percent only a
    // draw of 0 keeps the byte.
    if ((c == '\n' || c == 0x1A) && percent(rng) >= lineEndPercent) c = 'x';
    // Drops a further 80 percent of the 0x1A bytes, as one in every 12 would end most texts after
    // a few characters.
    if (c == 0x1A && percent(rng) < 80) c = 'y';
    text.push_back(c);
  }
  return text;
}

TEST(PieceScannerTest, AgreesWithTheReferenceOnRandomTexts) {
  // The fixed seed makes the rounds repeat from run to run with the same standard library. All
  // draws share this generator, so adding one changes every later text.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<size_t> readSize(1, 130);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = RandomText(rng);
    int64_t failAt = -1;
    if (percent(rng) < 20) {
      failAt = std::uniform_int_distribution<int64_t>(0, static_cast<int64_t>(text.size()))(rng);
    }
    const size_t n = readSize(rng);
    const std::string expected = Describe(ExpectedReads(text, failAt));
    const std::string got = Describe(Scan(text, n, true, failAt));
    ASSERT_EQ(got, expected) << "text [" << Visible(text) << "] read size " << n << " fail at "
                             << failAt;
  }
}

}  // namespace
}  // namespace orvcat
