// The fast scanner against the plain reference reader: the same marker records (kind, name,
// position, line) on the generated shapes of large texts and on many small random texts,
// with the source's reads ending at every position, and with the text cut into ranges at
// every kind of place.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "scan/chunk_classifier.h"
#include "scan/piece_scanner.h"
#include "scan/read_rules.h"
#include "support/memory_files.h"
#include "support/reference_reader.h"
#include "support/scan_records.h"
#include "support/short_reads.h"
#include "support/text_shapes.h"

namespace orvcat {
namespace {

using testing::ReferenceRecords;
using testing::TextShape;
using Record = testing::ScanRecord;

Record MakeRecord(const char* text, int length, int64_t position, int64_t line) {
  return testing::MakeScanRecord(text, length, position, line);
}

using testing::ShortReads;
using testing::StringSource;

PieceScanner<CatalogReads> scanner;
PieceScanner<CountedReads> counted_scanner;

// How the scan runs: which chunk classifier, and in how many ranges.
struct Variant {
  bool narrow = false;  // SSE2 (or plain) chunks even where AVX2 is there
  int ranges = 1;
  std::vector<int64_t> cuts = {};  // where ranges 1, 2, ... begin; empty: evenly, by ranges
};

struct ScanOutcome {
  std::vector<Record> records;
  bool readError;
};

template <typename Policy>
ScanOutcome ScanBy(PieceScanner<Policy>& by, TextSource& source, const Variant& variant) {
  ScanOutcome out{{}, false};
  const ChunkPass pass = variant.narrow ? ChunkPass::kNarrow : BestChunkPass();
  if (variant.cuts.empty()) {
    StartPlannedScan(by, source, {variant.ranges, pass});
  } else {
    StartScanAtCuts(by, source, pass, variant.cuts.data(), static_cast<int>(variant.cuts.size()));
  }
  MarkerRead piece{};
  PieceStep step;
  while ((step = NextMarkerRead(by, &piece)) == PieceStep::kMarker) {
    out.records.push_back(MakeRecord(piece.text, piece.length, piece.position, piece.line));
  }
  out.readError = step == PieceStep::kReadError;
  return out;
}

ScanOutcome Scan(TextSource& source, bool count_lines, const Variant& variant) {
  return count_lines ? ScanBy(counted_scanner, source, variant) : ScanBy(scanner, source, variant);
}

std::vector<Record> ScannerRecords(TextSource& source, bool count_lines, Variant variant = {}) {
  ScanOutcome out = Scan(source, count_lines, variant);
  EXPECT_FALSE(out.readError);
  return out.records;
}

// Reads of read_size bytes, as from a file: the source fills every read it is asked for.
std::vector<Record> ScanInReadsOf(const std::string& text, size_t read_size, bool count_lines,
                                  Variant variant = {}) {
  StringSource whole(text);
  ShortReads source(whole, read_size);
  return ScannerRecords(source, count_lines, variant);
}

const Variant kKernels[] = {{false, 1}, {true, 1}};

const TextShape kShapes[] = {TextShape::kProse, TextShape::kTables, TextShape::kLong,
                             TextShape::kOneLine};

std::string ShapeName(TextShape shape) {
  switch (shape) {
    case TextShape::kProse:
      return "prose";
    case TextShape::kTables:
      return "tables";
    case TextShape::kLong:
      return "long lines";
    case TextShape::kOneLine:
      return "one line";
  }
  return "?";
}

TEST(ScannerDifferentialTest, GeneratedShapesHoldMarkerLinesOfEveryKind) {
  // Otherwise the comparisons below could agree on nothing.
  for (TextShape shape : kShapes) {
    const std::vector<Record> records = ReferenceRecords(testing::MakeText(shape, 6000), false);
    std::string kinds;
    for (const Record& r : records) {
      if (kinds.find(r.kind) == std::string::npos) kinds += r.kind;
    }
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, "ACMNST") << ShapeName(shape);
  }
}

TEST(ScannerDifferentialTest, GeneratedShapesAtEveryReadSize) {
  for (TextShape shape : kShapes) {
    const std::string text = testing::MakeText(shape, 6000);
    for (bool countLines : {false, true}) {
      const std::vector<Record> expected = ReferenceRecords(text, countLines);
      std::vector<size_t> sizes;
      for (size_t n = 1; n <= 200; ++n) sizes.push_back(n);
      sizes.push_back(4096);
      sizes.push_back(kBlockCapacity);
      for (size_t n : sizes) {
        for (const Variant& kernel : kKernels) {
          ASSERT_EQ(ScanInReadsOf(text, n, countLines, kernel), expected)
              << ShapeName(shape) << ", reads of " << n << ", lines counted " << countLines
              << ", narrow " << kernel.narrow;
        }
      }
    }
  }
}

TEST(ScannerDifferentialTest, GeneratedShapesInRaggedReads) {
  for (TextShape shape : kShapes) {
    for (uint64_t seed = 1; seed <= 2; ++seed) {
      const std::string text = testing::MakeText(shape, 1 << 20, seed);
      const std::vector<Record> expected = ReferenceRecords(text, true);
      ASSERT_GT(expected.size(), 600u) << "the text should hold its marker lines";
      for (size_t longest : {size_t{100}, size_t{5000}, kBlockCapacity}) {
        for (const Variant& kernel : kKernels) {
          StringSource whole(text);
          ShortReads source(whole, longest, static_cast<uint32_t>(seed * 7 + longest));
          ASSERT_EQ(ScannerRecords(source, true, kernel), expected)
              << ShapeName(shape) << " seed " << seed << ", reads up to " << longest << ", narrow "
              << kernel.narrow;
        }
      }
    }
  }
}

TEST(ScannerDifferentialTest, GeneratedShapesCutShortByA0x1A) {
  for (TextShape shape : kShapes) {
    const std::string whole = testing::MakeText(shape, 3000);
    for (size_t cut = 0; cut < whole.size(); cut += 1 + cut / 3) {
      std::string text = whole;
      text[cut] = 0x1A;
      const std::vector<Record> expected = ReferenceRecords(text, true);
      for (size_t n : {size_t{1}, size_t{63}, size_t{64}, size_t{100}, kBlockCapacity}) {
        for (const Variant& kernel : kKernels) {
          ASSERT_EQ(ScanInReadsOf(text, n, true, kernel), expected)
              << ShapeName(shape) << ", 0x1A at " << cut << ", reads of " << n << ", narrow "
              << kernel.narrow;
        }
      }
    }
  }
}

TEST(ScannerDifferentialTest, ManySmallRandomTextsInRaggedReads) {
  std::mt19937 rng(4);
  for (int round = 0; round < 4000; ++round) {
    const std::string text = testing::RandomScanText(rng);
    const bool countLines = round % 2 == 0;
    const size_t longest = round % 3 == 0 ? 8 : 200;
    StringSource whole(text);
    ShortReads source(whole, longest, static_cast<uint32_t>(round + 1));
    ASSERT_EQ(ScannerRecords(source, countLines, kKernels[round % 2]),
              ReferenceRecords(text, countLines))
        << "round " << round << ", text of " << text.size() << " bytes";
  }
}

// Range i of n begins at NominalCut(size, i, n) in the scanner: the text divided evenly.
int64_t FirstCut(int64_t size, int ranges) {
  return size / ranges;
}

TEST(ScannerDifferentialTest, RangesOfEveryCountOnTheGeneratedShapes) {
  for (TextShape shape : kShapes) {
    const std::string text = testing::MakeText(shape, 20000);
    const std::vector<Record> expected = ReferenceRecords(text, false);
    for (int ranges = 1; ranges <= 32; ++ranges) {
      for (size_t longest : {size_t{7}, size_t{100}, kBlockCapacity}) {
        for (bool narrow : {false, true}) {
          StringSource whole(text);
          ShortReads source(whole, longest, static_cast<uint32_t>(ranges));
          ASSERT_EQ(ScannerRecords(source, false, {narrow, ranges}), expected)
              << ShapeName(shape) << ", " << ranges << " ranges, reads up to " << longest
              << ", narrow " << narrow;
        }
      }
    }
  }
}

std::string Joined(const std::vector<int64_t>& cuts) {
  std::string out;
  for (int64_t cut : cuts) out += (out.empty() ? "" : ", ") + std::to_string(cut);
  return out;
}

// Small texts with what a cut can fall on or next to; each is cut at every offset.
struct CutCase {
  const char* what;
  std::string text;
};

std::vector<CutCase> CutCases() {
  const std::string dots79(79, '.');
  std::string noLineFeed;
  for (int i = 0; i < 6; ++i) {
    // Reads of 80 that begin with a marker, others with a '|' and kind letter inside them.
    noLineFeed += "|M|m" + std::to_string(i) + "|" + std::string(70, 'x');
    noLineFeed += "ab|T|in" + std::string(73, 'y');
  }
  return {
      {"a marker read that straddles a cut", "ab\r\n|T|abc|\r\n|M|d|\r\nxy\n|C|e\n"},
      {"a read of 80 before its CR LF", "\n|M|" + std::string(76, 'x') + "\r\n|N|e|\n"},
      {"reads 80 bytes into a line",
       "\n|M|" + std::string(76, 'x') + "|C" + std::string(78, '-') + "|S|z\r\n|N|e|\n"},
      {"a CR as the 80th character of a read", "\n|A|" + std::string(75, 'x') + "\r\r\n|S|f|\n"},
      {"a lone CR before a marker", "|S|a\r|N|b\r\n\r|T|c|\r\r\n|M|\n"},
      {"bars without a kind letter", "\n|\r\n||\r|N|\r\n|x|T|\n|S|s|\n"},
      {"a 0x1A", "\n|T|a|\n|T|b\x1A|T|c|\n"},
      {"a 0x1A right after a marker", "|T|" + dots79 + "|M|\x1A|C|\n"},
      {"no LF at all", noLineFeed},
      {"no LF, ended by a 0x1A", noLineFeed.substr(0, 300) + "\x1A" + noLineFeed.substr(300)},
      {"one line, then lines", noLineFeed + "\r\n|S|after|\r\n" + noLineFeed.substr(0, 200)},
  };
}

// Every cut a table of small texts can reach: one cut at every offset, then two cuts at
// every pair of offsets a few bytes apart, and cuts every k bytes, so that ranges are far
// shorter than a line.
TEST(ScannerDifferentialTest, CutsAtEveryOffsetOfSmallTexts) {
  for (const CutCase& c : CutCases()) {
    const auto size = static_cast<int64_t>(c.text.size());
    // Each range counts the lines of its own bytes; the records' lines and the text's end
    // are those of one count from the start.
    const std::vector<Record> expected = ReferenceRecords(c.text, true);
    ASSERT_FALSE(expected.empty()) << c.what;
    const size_t end = std::min(c.text.find('\x1a'), c.text.size());
    const auto line_feeds =
        std::count(c.text.begin(), c.text.begin() + static_cast<ptrdiff_t>(end), '\n');
    for (size_t longest : {size_t{3}, kBlockCapacity}) {
      const auto check = [&](const std::vector<int64_t>& cuts) {
        StringSource whole(c.text);
        ShortReads source(whole, longest, static_cast<uint32_t>(cuts[0] + 1));
        ASSERT_EQ(ScannerRecords(source, true, {longest == 3, 0, cuts}), expected)
            << c.what << ", reads up to " << longest << ", cuts at " << Joined(cuts);
        const ScannedText scanned = TextScanned(counted_scanner);
        ASSERT_EQ(scanned.end, static_cast<int64_t>(end)) << c.what << ", cuts at " << Joined(cuts);
        ASSERT_EQ(scanned.lineFeeds, line_feeds) << c.what << ", cuts at " << Joined(cuts);
      };
      for (int64_t at = 0; at <= size; ++at) {
        check({at});
        for (int64_t gap : {1, 79, 80, 81}) check({at, std::min(at + gap, size)});
      }
      for (int64_t every = 1; every <= 100; every += every < 8 ? 1 : 23) {
        for (int64_t from = 1; from <= every; from += 1 + every / 5) {
          std::vector<int64_t> cuts;
          for (int64_t at = from; at < size; at += every) cuts.push_back(at);
          if (!cuts.empty()) check(cuts);
        }
      }
    }
  }
}

TEST(ScannerDifferentialTest, AMarkerAt80000BytesIntoALineInEveryRange) {
  // A line far longer than a range, with a marker read at byte 80,000 of it and a '|' and
  // kind letter just before and after; the cuts fall on and around all three.
  std::string line(90000, 'w');
  for (size_t at = 160; at < line.size(); at += 8000) line.replace(at, 4, "|N|n");
  line.replace(79999, 9, "|S|M|k|T|");
  const std::string text = "|T|top|\r\n" + line + "\r\n|M|end|\n";
  const int64_t marker = 9 + 80000;
  const std::vector<Record> expected = ReferenceRecords(text, false);
  ASSERT_EQ(expected.size(), 14u) << "the top, 11 N, the S at 80,000 and the end";
  for (int64_t at = marker - 90; at <= marker + 90; ++at) {
    for (const std::vector<int64_t>& cuts :
         {std::vector<int64_t>{at}, {1000, at}, {at, at + 81}, {9, 100, at, 85000}}) {
      StringSource source(text);
      ASSERT_EQ(ScannerRecords(source, false, {false, 0, cuts}), expected)
          << "cuts at " << Joined(cuts);
    }
  }
  for (int ranges = 1; ranges <= 32; ++ranges) {
    StringSource source(text);
    ASSERT_EQ(ScannerRecords(source, false, {ranges % 2 == 0, ranges}), expected)
        << ranges << " ranges";
  }
}

TEST(ScannerDifferentialTest, LinesLongerThanARangeInRangesOfEveryCount) {
  // One long line covers several ranges, and reads of it begin with '|' every 80 bytes; a
  // text of one line alone is cut like any other.
  std::string longLine;
  while (longLine.size() < 6000) longLine += "|M|long" + std::string(73, '.');
  const std::string texts[] = {
      testing::MakeText(TextShape::kProse, 1500) + longLine + "\r\n" +
          testing::MakeText(TextShape::kTables, 1500),
      longLine,
      longLine + "\n|T|end|",
  };
  for (const std::string& text : texts) {
    for (int ranges = 2; ranges <= 32; ++ranges) {
      StringSource source(text);
      ASSERT_EQ(ScannerRecords(source, false, {false, ranges}), ReferenceRecords(text, false))
          << "text " << &text - texts << ", " << ranges << " ranges";
    }
  }
}

TEST(ScannerDifferentialTest, A0x1AOrAReadErrorOrAShortFileInAnyRange) {
  for (TextShape shape : {TextShape::kTables, TextShape::kOneLine}) {
    const std::string whole = testing::MakeText(shape, 24000);
    for (int ranges : {2, 4, 7}) {
      for (int64_t at = 0; at <= static_cast<int64_t>(whole.size()); at += 331) {
        // A 0x1A ends the text there, in whichever range it lies.
        std::string ended = whole;
        if (at < static_cast<int64_t>(ended.size())) ended[static_cast<size_t>(at)] = 0x1A;
        StringSource endedSource(ended);
        ASSERT_EQ(ScannerRecords(endedSource, false, {false, ranges}),
                  ReferenceRecords(ended, false))
            << ranges << " ranges, 0x1A at " << at;

        // A failed read: what comes before it, then the failure.
        testing::MemoryFiles files;
        files.files["t"] = whole;
        files.failReadAt["t"] = at;
        files.OpenText("t");
        ShortReads failing(files, 300, 5);
        bool readError = false;
        const std::vector<Record> beforeFailure = ReferenceRecords(whole, false, at, &readError);
        const ScanOutcome failed = Scan(failing, false, {false, ranges});
        ASSERT_EQ(failed.records, beforeFailure) << ranges << " ranges, failing at " << at;
        ASSERT_EQ(failed.readError, readError) << ranges << " ranges, failing at " << at;

        // A file cut short under the scan ends where it was cut.
        StringSource full(whole);
        testing::CutShort cut(full, at);
        ASSERT_EQ(ScannerRecords(cut, false, {false, ranges}),
                  ReferenceRecords(whole.substr(0, static_cast<size_t>(at)), false))
            << ranges << " ranges, cut at " << at;
      }
    }
  }
}

// Fails the reads that begin at one offset, and only those.
class FailsReadsAt : public TextSource {
 public:
  FailsReadsAt(TextSource& inner, int64_t offset) : inner_(inner), offset_(offset) {}
  int64_t Size() override { return inner_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return offset == offset_ ? -1 : inner_.ReadAt(buffer, capacity, offset);
  }

 private:
  TextSource& inner_;
  int64_t offset_;
};

TEST(ScannerDifferentialTest, ACutThatCannotBeReadIsAReadErrorNotAGap) {
  // Only the first read of range 1 fails; the range before it ends at the cut, and the text
  // from the cut on must not go missing.
  const std::string text = testing::MakeText(TextShape::kTables, 24000);
  StringSource whole(text);
  FailsReadsAt source(whole, FirstCut(static_cast<int64_t>(text.size()), 2));
  const ScanOutcome out = Scan(source, false, {false, 2});
  EXPECT_TRUE(out.readError);
  const std::vector<Record> all = ReferenceRecords(text, false);
  ASSERT_LT(out.records.size(), all.size());
  EXPECT_TRUE(std::equal(out.records.begin(), out.records.end(), all.begin()))
      << "the marker lines before the cut, in order";
}

// The lines are counted from the chunks' LF masks as the scan classifies them: at its end the
// scan holds the line feeds a plain count finds before the text's end (its end of file or
// its first 0x1A), and its marker reads the lines the reference reader gives them.
TEST(ScannerDifferentialTest, LineFeedsCountedFromTheMasksAreAPlainCount) {
  std::mt19937 rng(31);
  std::vector<std::string> texts;
  for (TextShape shape : kShapes) {
    texts.push_back(testing::MakeText(shape, 6000));
    // Many blocks, each mostly quiet chunks.
    texts.push_back(testing::MakeText(shape, 5 * kBlockCapacity + 77, 3));
  }
  // Short and empty lines: LFs side by side, at every place in a chunk.
  std::string short_lines;
  for (int i = 0; short_lines.size() < 3 * kBlockCapacity; ++i) {
    short_lines += std::string(i % 7, 'x') + (i % 50 == 0 ? "|N|n\n" : "\n");
  }
  texts.push_back(short_lines);
  for (int i = 0; i < 300; ++i) texts.push_back(testing::RandomScanText(rng));
  for (size_t i = 0, n = texts.size(); i < n; ++i) {
    std::string cut = texts[i];
    if (!cut.empty()) cut[std::uniform_int_distribution<size_t>(0, cut.size() - 1)(rng)] = 0x1A;
    texts.push_back(cut);
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const size_t end = std::min(text.find('\x1a'), text.size());
    const auto line_feeds =
        std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n');
    for (size_t longest : {size_t{7}, size_t{200}, kBlockCapacity}) {
      for (const Variant& kernel : kKernels) {
        StringSource whole(text);
        ShortReads source(whole, longest, static_cast<uint32_t>(i + 1));
        ASSERT_EQ(ScannerRecords(source, true, kernel), ReferenceRecords(text, true))
            << "text " << i << ", reads up to " << longest << ", narrow " << kernel.narrow;
        const ScannedText scanned = TextScanned(counted_scanner);
        ASSERT_EQ(scanned.end, static_cast<int64_t>(end)) << "text " << i;
        ASSERT_EQ(scanned.lineFeeds, line_feeds)
            << "text " << i << " of " << text.size() << " bytes, reads up to " << longest
            << ", narrow " << kernel.narrow;
      }
    }
  }
}

TEST(ScannerDifferentialTest, RandomTextsInRandomRanges) {
  // Random texts, and texts of every shape, in 1 to 32 ranges: cut evenly, or at random
  // offsets, several of them often in one line.
  std::mt19937 rng(29);
  for (int round = 0; round < 3000; ++round) {
    const std::string text = round % 4 == 3
                                 ? testing::MakeText(kShapes[round / 4 % 4], 500 + round, round)
                                 : testing::RandomScanText(rng);
    const auto size = static_cast<int64_t>(text.size());
    Variant variant{round % 2 == 0, std::uniform_int_distribution<int>(1, 32)(rng)};
    if (round % 3 == 1) {
      for (int i = 1; i < variant.ranges; ++i) {
        variant.cuts.push_back(std::uniform_int_distribution<int64_t>(0, size)(rng));
      }
      std::sort(variant.cuts.begin(), variant.cuts.end());
    }
    const size_t longest = round % 3 == 0 ? 9 : 300;
    StringSource whole(text);
    ShortReads source(whole, longest, static_cast<uint32_t>(round + 1));
    // Every other round counts lines, each range its own.
    const bool count_lines = round % 2 == 1;
    ASSERT_EQ(ScannerRecords(source, count_lines, variant), ReferenceRecords(text, count_lines))
        << "round " << round << ", " << variant.ranges << " ranges, cuts at "
        << Joined(variant.cuts) << ", text of " << size << " bytes";
  }
}

TEST(ScannerDifferentialTest, MoreFindingsThanARangeHoldsAreReadOnByTheRun) {
  // Ranges 1 and 2 of 3 hold far more marker reads than their findings; the run reads on
  // from where each paused. In one line without LF, a range keeps every '|' and kind letter
  // as a read that may begin there, so its findings fill up well before its end.
  std::string lines;
  for (int i = 0; lines.size() < 3 * 3 * kRangeFindingsMax * 8; ++i) {
    lines += i % 5 == 0 ? "plain line\r\n" : "|S|" + std::to_string(i) + "|\n";
  }
  std::string oneLine;
  while (oneLine.size() < 3 * 3 * kRangeFindingsMax * 4) oneLine += "|S|x";
  for (const std::string& text : {lines, oneLine}) {
    for (size_t longest : {size_t{13}, kBlockCapacity}) {
      StringSource whole(text);
      ShortReads source(whole, longest);
      ASSERT_EQ(ScannerRecords(source, true, {false, 3}), ReferenceRecords(text, true))
          << "reads up to " << longest << ", text of " << text.size() << " bytes";
    }
  }
}

// A scan begun at a read start in the middle of a text, on a known line: the reference's marker
// lines from there on, with their lines counted from the text's start; in ranges where the
// rest of the text is large.
TEST(ScannerDifferentialTest, AScanFromAnyReadStartOnAKnownLine) {
  std::mt19937 rng(37);
  std::vector<std::string> texts;
  for (int i = 0; i < 200; ++i) texts.push_back(testing::RandomScanText(rng));
  for (TextShape shape : kShapes) texts.push_back(testing::MakeText(shape, kRangedTextMin + 9000));
  for (const std::string& text : texts) {
    std::vector<testing::ReferenceRead> reads;
    testing::ReferenceReader reader(text);
    testing::ReferenceRead read;
    while (reader.Next(read) == testing::ReferenceStep::kRead) reads.push_back(read);
    // Every read start of a small text; some of a large one, the last ones among them.
    std::vector<size_t> starts;
    const size_t n = reads.size();
    if (text.size() < 1000) {
      for (size_t i = 0; i < n; ++i) starts.push_back(i);
    } else {
      starts = {0, 1, n / 3, n / 2, n - 2, n - 1};
    }
    for (const size_t first : starts) {
      const int64_t from = first == 0 ? 0 : reads[first - 1].position;
      std::vector<Record> expected;
      for (size_t i = first; i < reads.size(); ++i) {
        const std::string& t = reads[i].text;
        if (t.size() >= 2 && t[0] == '|' && IsKindLetter(t[1])) {
          expected.push_back(
              MakeRecord(t.data(), static_cast<int>(t.size()), reads[i].position, reads[i].line));
        }
      }
      testing::FileSource source(text);
      StartPieceScannerAt(counted_scanner, source, from, reads[first].line);
      std::vector<Record> got;
      MarkerRead piece{};
      while (NextMarkerRead(counted_scanner, &piece) == PieceStep::kMarker) {
        got.push_back(MakeRecord(piece.text, piece.length, piece.position, piece.line));
      }
      ASSERT_EQ(got, expected) << "text of " << text.size() << " bytes from " << from;
      const size_t end = std::min(text.find('\x1a'), text.size());
      ASSERT_EQ(TextScanned(counted_scanner).lineFeeds,
                std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(end), '\n'))
          << "text of " << text.size() << " bytes from " << from;
    }
  }
}

}  // namespace
}  // namespace orvcat
