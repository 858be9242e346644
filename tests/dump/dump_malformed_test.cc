// Catalogs that orvcat could not have written: orvcat-dump says where the first fault lies and
// ends with status 2, with or without a text to check against.

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "support/dump_runs.h"

namespace orvcat::testing {
namespace {

// Feeds orvcat-dump damaged catalogs and expects one message with a byte position, status 2 and no
// output. The table gives each catalog in plain bytes, which ScrambledCatalog turns into the
// stored form before M.cat is written; the later tests use whole files: a real catalog cut short,
// the empty one of a stopped run and one that is too long. Positions count from 0 and are the same
// in plain and stored bytes.
struct Malformed {
  const char* what;
  std::string plain;    // the bytes before the transform
  std::string message;  // what follows "orvcat-dump: M.cat: "
};

class DumpMalformed : public ::testing::TestWithParam<Malformed> {};

TEST_P(DumpMalformed, ReportsTheFaultPositionWithStatus2) {
  const Malformed& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("M.cat"), ScrambledCatalog(c.plain));
  WriteFileBytes(dir.File("M.TXT"), "|T|a|\n");
  const std::string expected = "orvcat-dump: M.cat: " + c.message + "\n";
  // The fault has to be found before any output starts: the text view, the JSON form and the check
  // against a text must give the same message, and none may leave half a document behind.
  for (const auto& args :
       {std::vector<std::string>{"M.cat"}, std::vector<std::string>{"--json", "M.cat"},
        std::vector<std::string>{"M.cat", "M.TXT"}}) {
    const BinaryRun run = RunDump(dir, args);
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.err, expected) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
  }
}

// A record is a kind letter, the name, a bar and a position field of 7 bytes, so the nameless T
// record fills bytes 4 to 12 and the next tag starts at 13. With #CZ| there instead of #JJ|, the
// "#" still matches and the fault is the C at byte 14. In the last case the four tags and one
// record take 25 bytes and six T records 10 each, so the seventh starts at 25 + 60 = 85.
INSTANTIATE_TEST_SUITE_P(
    Faults, DumpMalformed,
    ::testing::Values(
        Malformed{"empty", "", "byte 0: empty file (the run that wrote it stopped before the end)"},
        Malformed{"a section tag missing", "#MK|T|0      #CZ|#AA|",
                  "byte 14: missing section tag #JJ|"},
        Malformed{"the last section missing", "#MK|#JJ|#CZ|", "byte 12: missing section tag #AA|"},
        Malformed{"a record cut short", "#MK|TWELCOME|13", "byte 15: file ends inside a record"},
        Malformed{"bytes after the last section", "#MK|T|0      #JJ|#CZ|#AA|X",
                  "byte 25: bytes after the last section"},
        Malformed{"a kind letter the section cannot hold", "#MK|Q|0      #JJ|#CZ|#AA|",
                  "byte 4: unexpected kind letter"},
        Malformed{"a leading zero", "#MK|T|01     #JJ|#CZ|#AA|", "byte 7: bad number"},
        Malformed{"a position field not padded with blanks", "#MK|T|0   x  #JJ|#CZ|#AA|",
                  "byte 10: missing padding"},
        Malformed{"a seventh T record",
                  "#MK|T|0      #JJ|#CZ|#AA|TA|1      TB|2      TC|3      TD|4      TE|5      "
                  "TF|6      TG|7      ",
                  "byte 85: more records than a run writes"}),
    NameFrom<&Malformed::what>());

TEST(DumpMalformed, TruncatedRealCatalog) {
  TempDir dir;
  const std::string stored = BuildCatalog(dir, "R.TXT", "|T|welcome|\r\n|M|setup|\r\n");
  ASSERT_GT(stored.size(), 5u);
  // The file ends with the T list's record, whose position field is "13" and five blanks. Cutting
  // 5 bytes leaves just the "13", so the end comes inside that record.
  const std::string cut = stored.substr(0, stored.size() - 5);
  WriteFileBytes(dir.File("R.cat"), cut);
  const BinaryRun run = RunDump(dir, {"R.cat", "R.TXT"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "orvcat-dump: R.cat: byte " + std::to_string(cut.size()) +
                         ": file ends inside a record\n");
}

TEST(DumpMalformed, CatalogOfAStoppedRunIsEmpty) {
  TempDir dir;
  // A seventh T item breaks the T + A limit: the run stops and leaves an empty catalog.
  WriteFileBytes(dir.File("L.TXT"), "|T|1|\n|T|2|\n|T|3|\n|T|4|\n|T|5|\n|T|6|\n|T|7|\n");
  ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir.path(), "L.TXT\r").status, 1);
  const BinaryRun run = RunDump(dir, {"L.cat"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "orvcat-dump: L.cat: byte 0: empty file (the run that wrote it stopped before the "
            "end)\n");
}

TEST(DumpMalformed, LongerThanAnyCatalog) {
  TempDir dir;
  // No tag stands at byte 0 here either, yet the length is what gets reported: it is judged before
  // the contents.
  WriteFileBytes(dir.File("big.cat"), std::string(40000, 'x'));
  const BinaryRun run = RunDump(dir, {"big.cat"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "orvcat-dump: big.cat: byte 32768: longer than any catalog can be\n");
}

}  // namespace
}  // namespace orvcat::testing
