// Dump's check as a function: run into the caller's storage, written where the caller wants,
// and run again in the same process with the same result.

#include "dump/check_run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dump/catalog_file.h"
#include "scan/memory_text.h"
#include "support/dump_runs.h"

namespace orvcat::testing {
namespace {

// Lines 1 to 6; the catalog is made of it, the check reads edits of it.
const std::string kText =
    "|T|Welcome|\n"
    "Intro.\n"
    "|M|Berths|\n"
    "|N|Index|\n"
    "|S|See|\n"
    "|T|Tides|\n";

struct Checked {
  std::unique_ptr<dump::LoadedCatalog> catalog = std::make_unique<dump::LoadedCatalog>();
  std::unique_ptr<dump::CatalogCheck> check = std::make_unique<dump::CatalogCheck>();
};

// One check of the catalog in dir against its text, written as orvcat-dump writes it.
std::string Report(const TempDir& dir, Checked& c, bool json = false) {
  const std::string catalog = dir.File("B.cat");
  const std::string text = dir.File("B.TXT");
  dump::CheckCatalogText(c.catalog->contents, text.c_str(), *c.check);
  std::string report;
  EXPECT_TRUE(dump::AppendCheckReport(report, "orvcat-dump", catalog.c_str(), text.c_str(), json,
                                      *c.check));
  return report;
}

// The viewer checks again and again in one session: each check stands on its own.
TEST(CheckRun, TheSameCheckTwiceInOneProcessFindsTheSameAsTheProgram) {
  TempDir dir;
  BuildCatalog(dir, "B.TXT", kText);
  // A line inserted and a marker line renamed: findings at offsets, at lines found by
  // counting, and a stale count in the last line.
  WriteFileBytes(dir.File("B.TXT"),
                 "|T|Welcome|\nIntro.\nMore.\n|M|Quays|\n|N|Index|\n|S|See|\n|T|Tides|\n");
  Checked c;
  ASSERT_EQ(dump::LoadCatalogFile(dir.File("B.cat").c_str(), *c.catalog).status,
            dump::LoadStatus::kLoaded);
  for (const bool json : {false, true}) {
    std::vector<std::string> args = {dir.File("B.cat"), dir.File("B.TXT")};
    if (json) args.insert(args.begin(), "--json");
    const BinaryRun program = RunDump(dir, args);
    const std::string first = Report(dir, c, json);
    EXPECT_EQ(c.check->outcome, dump::CheckOutcome::kStale);
    EXPECT_EQ(dump::CheckStatus(*c.check), program.status);
    const std::string second = Report(dir, c, json);
    EXPECT_EQ(first, program.out) << "json " << json;
    EXPECT_EQ(second, first) << "json " << json;
    EXPECT_NE(first.find(json ? "\"errors\": 5," : "4 stale records and 1 marker line"),
              std::string::npos)
        << first;
  }
}

TEST(CheckRun, EachOutcomeLeavesNothingForTheNextCheck) {
  TempDir dir;
  BuildCatalog(dir, "B.TXT", kText);
  Checked c;
  ASSERT_EQ(dump::LoadCatalogFile(dir.File("B.cat").c_str(), *c.catalog).status,
            dump::LoadStatus::kLoaded);
  EXPECT_EQ(Report(dir, c), "");
  EXPECT_EQ(dump::CheckStatus(*c.check), 0);

  WriteFileBytes(dir.File("B.TXT"), "|T|Welcome|\n");
  const std::string stale = Report(dir, c);
  EXPECT_EQ(c.check->outcome, dump::CheckOutcome::kStale);
  EXPECT_NE(stale.find("beyond the end of the text"), std::string::npos) << stale;

  ASSERT_EQ(::unlink(dir.File("B.TXT").c_str()), 0);
  EXPECT_EQ(Report(dir, c), "orvcat-dump: " + dir.File("B.TXT") + ": No such file or directory\n");
  EXPECT_EQ(dump::CheckStatus(*c.check), 2);

  WriteFileBytes(dir.File("B.TXT"), kText);
  EXPECT_EQ(Report(dir, c), "");
  EXPECT_EQ(c.check->outcome, dump::CheckOutcome::kMatches);
}

// The check of bytes already read (an editor's saved file) finds what the check of the file
// finds, and leaves the next check of a file reading that file.
TEST(CheckRun, BytesAlreadyReadAreCheckedAsTheFileIs) {
  TempDir dir;
  BuildCatalog(dir, "B.TXT", kText);
  Checked c;
  ASSERT_EQ(dump::LoadCatalogFile(dir.File("B.cat").c_str(), *c.catalog).status,
            dump::LoadStatus::kLoaded);
  const std::string catalog = dir.File("B.cat");
  const std::string text = dir.File("B.TXT");
  for (const std::string& bytes :
       {kText, std::string("|T|Welcome|\n"),
        std::string("|T|Welcome|\nIntro.\nMore.\n|M|Quays|\n|N|Index|\n|S|See|\n|T|Tides|\n")}) {
    WriteFileBytes(text, bytes);
    const std::string of_file = Report(dir, c);
    MemoryText memory(bytes.data(), bytes.size());
    dump::CheckCatalogSource(c.catalog->contents, memory, *c.check);
    std::string of_bytes;
    ASSERT_TRUE(dump::AppendCheckReport(of_bytes, "orvcat-dump", catalog.c_str(), text.c_str(),
                                        false, *c.check));
    EXPECT_EQ(of_bytes, of_file);
    EXPECT_EQ(Report(dir, c), of_file) << "the next check reads the file again";
  }
}

}  // namespace
}  // namespace orvcat::testing
