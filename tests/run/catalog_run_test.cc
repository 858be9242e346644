#include "run/catalog_run.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_reader.h"
#include "catalog/catalog_writer.h"
#include "support/marker_lines.h"
#include "support/memory_files.h"
#include "support/worked_example.h"

namespace orvcat {
namespace {

using testing::MemoryFiles;

constexpr char kTextName[] = "Text.txt";
constexpr char kBaseName[] = "Text";
constexpr char kCatalogName[] = "Text.cat";

// Answers the overwrite question and notes in the files' log that it was asked.
class AnswerGuard : public OverwriteGuard {
 public:
  AnswerGuard(MemoryFiles& files, bool answer) : files_(files), answer_(answer) {}
  Overwrite ConfirmOverwrite(const char* catalog_name) override {
    files_.calls.push_back(std::string("confirm ") + catalog_name);
    return answer_ ? Overwrite::kReplace : Overwrite::kKeep;
  }

 private:
  MemoryFiles& files_;
  bool answer_;
};

// n marker lines of one kind, named stem00, stem01, ...
std::string Items(char kind, int n, const std::string& stem = "x") {
  return testing::MarkerLines(kind, stem, n, 0);
}

const std::string& kWorkedExample = testing::kWorkedExampleText;

class CatalogRunTest : public ::testing::Test {
 protected:
  // longest_read: the most bytes one read of the text gives (0: as many as asked for).
  RunOutcome Run(const std::string& text, size_t longest_read = 0) {
    files.files[kTextName] = text;
    files.longestRead = longest_read;
    return RunAgain();
  }
  RunOutcome RunAgain() {
    AnswerGuard guard(files, answer);
    return RunCatalog(kTextName, kBaseName, files, guard, *writer, *storage);
  }
  // A list's records as kind letter, name and offset.
  template <typename List>
  static std::vector<std::string> Records(const List& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.count; ++i) {
      const ItemRecord& r = list.records[i];
      out.push_back(std::string(1, r.kind) + r.name + "@" + std::to_string(r.offset));
    }
    return out;
  }
  bool Appended() const {
    for (const std::string& call : files.calls) {
      if (call.rfind("append", 0) == 0) return true;
    }
    return false;
  }

  MemoryFiles files;
  bool answer = true;
  std::unique_ptr<RunStorage> storage = std::make_unique<RunStorage>();
  std::unique_ptr<CatalogWriter> writer = std::make_unique<CatalogWriter>();
};

TEST_F(CatalogRunTest, BuildsTheWorkedExampleInOrder) {
  const RunOutcome outcome = Run(kWorkedExample);
  ASSERT_EQ(outcome.stop, RunStop::kCompleted);
  EXPECT_STREQ(outcome.catalogName, kCatalogName);
  EXPECT_EQ(files.calls,
            (std::vector<std::string>{"confirm Text.cat", "create Text.cat", "open Text.txt",
                                      "close-text", "append 182", "finish"}));

  CatalogContents contents{};
  const std::string& catalog = files.files[kCatalogName];
  ASSERT_TRUE(
      ReadCatalog(reinterpret_cast<const unsigned char*>(catalog.data()), catalog.size(), contents)
          .ok);
  EXPECT_EQ(Records(contents.MenuList),
            (std::vector<std::string>{"TWELCOME@13", "MBASICS@54", "MSETUP@42", "TAPPENDIX@89",
                                      "MPRINT@100"}));
  EXPECT_EQ(Records(storage->lists.CsaList),
            (std::vector<std::string>{"CHELP@75", "SNOTE@110", "AABOUT@135"}));
  EXPECT_EQ(Records(storage->lists.TList),
            (std::vector<std::string>{"TWELCOME@13", "TAPPENDIX@89"}));
}

TEST_F(CatalogRunTest, TheCatalogDoesNotDependOnTheReadSize) {
  ASSERT_EQ(Run(kWorkedExample).stop, RunStop::kCompleted);
  const std::string whole = files.files[kCatalogName];
  for (size_t n : {size_t{1}, size_t{2}, size_t{13}, size_t{80}, size_t{81}}) {
    // The same storage again: the run resets every count itself.
    files.longestRead = n;
    ASSERT_EQ(RunAgain().stop, RunStop::kCompleted);
    EXPECT_EQ(files.files[kCatalogName], whole) << "read size " << n;
  }
}

TEST_F(CatalogRunTest, TextsWithoutTItems) {
  ASSERT_EQ(Run("|M|b|\n|M|a|\nplain\n").stop, RunStop::kCompleted);
  EXPECT_EQ(Records(storage->lists.MenuList), (std::vector<std::string>{"T@0", "MA@12", "MB@6"}));

  storage = std::make_unique<RunStorage>();
  ASSERT_EQ(Run("no markers\n|m|x|\n|X|x|\n|\n").stop, RunStop::kCompleted);
  EXPECT_EQ(Records(storage->lists.MenuList), (std::vector<std::string>{"T@0"}));
  EXPECT_EQ(files.files[kCatalogName].size(), 25u);
}

TEST_F(CatalogRunTest, MItemsBeforeTheFirstTAreCountedButDropped) {
  ASSERT_EQ(Run(Items('M', 89, "pre") + "|T|top|\n|M|kept|\n").stop, RunStop::kCompleted);
  EXPECT_EQ(Records(storage->lists.MenuList).size(), 2u);
  EXPECT_EQ(Records(storage->lists.MenuList)[1].substr(0, 5), "MKEPT");

  storage = std::make_unique<RunStorage>();
  EXPECT_EQ(Run(Items('M', 90, "pre") + "|T|top|\n").stop, RunStop::kGroupLimit);
}

TEST_F(CatalogRunTest, EachLimitStopsAtTheLineThatBreaksIt) {
  struct Case {
    const char* what;
    std::string text;
    RunStop stop;
    int aCount;
    int tCount;
  };
  const std::string after = "|T|late|\n";  // would break T + A if the run went on
  const Case cases[] = {
      {"89 M items in a group pass", "|T|t|\n" + Items('M', 89), RunStop::kCompleted, 0, 0},
      {"the 90th M item of a group", "|T|t|\n" + Items('M', 90) + Items('T', 6),
       RunStop::kGroupLimit, 0, 0},
      {"a new group counts from zero", "|T|t|\n" + Items('M', 89) + "|T|u|\n" + Items('M', 89),
       RunStop::kCompleted, 0, 0},
      {"99 N items pass", Items('N', 99), RunStop::kCompleted, 0, 0},
      {"the 100th N item", Items('N', 100) + Items('T', 7), RunStop::kNLimit, 0, 0},
      {"six T items pass", Items('T', 6), RunStop::kCompleted, 0, 0},
      {"the seventh T item", Items('T', 7) + Items('A', 1), RunStop::kTopLimitAtT, 0, 7},
      {"four T then three A", Items('T', 4) + Items('A', 3) + after, RunStop::kTopLimitAtA, 3, 4},
      {"three A then four T", Items('A', 3) + Items('T', 4) + after, RunStop::kTopLimitAtT, 3, 4},
      {"19 C items pass", Items('C', 19), RunStop::kCompleted, 0, 0},
      {"the 20th C item", Items('C', 20) + Items('T', 7), RunStop::kAcLimit, 0, 0},
      {"six A and 13 C pass", Items('A', 6) + Items('C', 13), RunStop::kCompleted, 0, 0},
      {"six A and the 14th C", Items('A', 6) + Items('C', 14) + after, RunStop::kAcLimit, 0, 0},
      {"A items are not tested against A + C", "|T|t|\n" + Items('C', 19) + Items('A', 1),
       RunStop::kCompleted, 0, 0},
      {"but they count for the next C", "|T|t|\n" + Items('C', 19) + Items('A', 1) + Items('C', 1),
       RunStop::kAcLimit, 0, 0},
      {"400 S items fill CsaList", Items('S', 400), RunStop::kCompleted, 0, 0},
      {"an S item finds CsaList full", Items('S', 400) + Items('S', 1) + after, RunStop::kCsaFull,
       0, 0},
      {"a C item finds CsaList full", Items('S', 400) + Items('C', 1), RunStop::kCsaFull, 0, 0},
      {"an A item finds CsaList full", Items('S', 400) + Items('A', 1), RunStop::kCsaFull, 0, 0},
      {"the T + A test comes first at an A item", Items('T', 6) + Items('S', 400) + Items('A', 1),
       RunStop::kTopLimitAtA, 1, 6},
  };
  for (const Case& c : cases) {
    files = MemoryFiles();
    storage = std::make_unique<RunStorage>();
    const RunOutcome outcome = Run(c.text);
    EXPECT_EQ(outcome.stop, c.stop) << c.what;
    if (c.stop == RunStop::kCompleted) continue;
    EXPECT_EQ(outcome.aCount, c.aCount) << c.what;
    EXPECT_EQ(outcome.tCount, c.tCount) << c.what;
    EXPECT_FALSE(Appended()) << c.what;
    EXPECT_EQ(files.files[kCatalogName], "") << c.what;
    EXPECT_EQ(files.calls.back(), "close-text") << c.what;
  }
}

// Five groups of 398 records in all: 4 x (T + 89 M) and T + 37 M.
std::string FiveFullGroups() {
  std::string text;
  for (int g = 0; g < 4; ++g) text += "|T|g" + std::to_string(g) + "|\n" + Items('M', 89);
  return text + "|T|g4|\n" + Items('M', 37);
}

TEST_F(CatalogRunTest, MenuLimitAtGroupClose) {
  // A sixth T item alone makes 399 records untested, and the run completes.
  ASSERT_EQ(Run(FiveFullGroups() + "|T|last|\n").stop, RunStop::kCompleted);
  EXPECT_EQ(storage->lists.MenuList.count, 399);
  EXPECT_STREQ(storage->lists.MenuList.records[398].name, "LAST");

  // With one M item behind it, the end of the text closes the group and that M makes 400.
  files = MemoryFiles();
  storage = std::make_unique<RunStorage>();
  RunOutcome outcome = Run(FiveFullGroups() + "|T|last|\n|M|over|\n");
  EXPECT_EQ(outcome.stop, RunStop::kMenuLimit);
  EXPECT_STREQ(outcome.menuName, "OVER");
  EXPECT_FALSE(Appended());

  // Broken inside a group, at the next T: the M record that makes 399 in name order.
  storage = std::make_unique<RunStorage>();
  std::string text;
  for (int g = 0; g < 4; ++g) text += "|T|g" + std::to_string(g) + "|\n" + Items('M', 89);
  outcome = Run(text + "|T|g4|\n" + Items('M', 50, "n") + "|T|g5|\n");
  EXPECT_EQ(outcome.stop, RunStop::kMenuLimit);
  EXPECT_STREQ(outcome.menuName, "N37");
  EXPECT_EQ(storage->lists.TList.count, 5) << "the run stops before the sixth T is stored";
}

TEST_F(CatalogRunTest, OpenFailuresLeaveAnEmptyCatalog) {
  files.files[kCatalogName] = "old catalog";
  answer = false;
  RunOutcome outcome = Run(kWorkedExample);
  EXPECT_EQ(outcome.stop, RunStop::kCancelled);
  EXPECT_STREQ(outcome.catalogName, kCatalogName);
  EXPECT_EQ(files.calls, (std::vector<std::string>{"confirm Text.cat"}));
  EXPECT_EQ(files.files[kCatalogName], "old catalog");

  files = MemoryFiles();
  answer = true;
  files.failCreate = true;
  EXPECT_EQ(Run(kWorkedExample).stop, RunStop::kCantOpenOutput);
  EXPECT_EQ(files.calls, (std::vector<std::string>{"confirm Text.cat", "create Text.cat"}));

  files = MemoryFiles();
  files.files["missing.cat"] = "old catalog";
  AnswerGuard guard(files, true);
  outcome = RunCatalog("missing.txt", "missing", files, guard, *writer, *storage);
  EXPECT_EQ(outcome.stop, RunStop::kCantOpenText);
  EXPECT_EQ(files.files["missing.cat"], "");
  EXPECT_EQ(files.calls.back(), "open missing.txt");

  files = MemoryFiles();
  files.unopenable.insert(kTextName);
  EXPECT_EQ(Run(kWorkedExample).stop, RunStop::kCantOpenText);
  EXPECT_EQ(files.files[kCatalogName], "");
}

TEST_F(CatalogRunTest, AReadErrorStopsTheRunWithAnEmptyCatalog) {
  files.failReadAt[kTextName] = 60;
  EXPECT_EQ(Run(kWorkedExample, 16).stop, RunStop::kCantReadText);
  EXPECT_FALSE(Appended());
  EXPECT_EQ(files.files[kCatalogName], "");
  EXPECT_EQ(files.calls.back(), "close-text");

  // A limit broken before the failing byte is what the run reports.
  files = MemoryFiles();
  const std::string text = Items('T', 7);
  files.failReadAt[kTextName] = static_cast<int64_t>(text.size());
  const RunOutcome outcome = Run(text + "more");
  EXPECT_EQ(outcome.stop, RunStop::kTopLimitAtT);
}

TEST_F(CatalogRunTest, ATextChangedWhileReadIsAReadError) {
  files.changedWhileRead.insert(kTextName);
  EXPECT_EQ(Run(kWorkedExample).stop, RunStop::kCantReadText);
  EXPECT_FALSE(Appended());
  EXPECT_EQ(files.files[kCatalogName], "");
  EXPECT_EQ(files.calls.back(), "close-text");
}

// The threads of this process.
int ThreadCount() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

TEST_F(CatalogRunTest, ALimitBrokenEarlyInAHugeTextStopsTheScanAtOnce) {
  // 1 GiB of line feeds after the N items: read in ranges side by side where the machine has
  // the processors, and all of them stop at the limit. Reads past the first mebibyte are slow,
  // so that workers that were not stopped would read far more than the bound below, while
  // workers that are stopped stay far under it however busy the machine is.
  std::atomic<int64_t> read{0};
  files.bytesRead = &read;
  files.paddedTo[kTextName] = int64_t{1} << 30;
  files.slowReadsFrom = int64_t{1} << 20;
  EXPECT_EQ(Run(Items('N', 100)).stop, RunStop::kNLimit);
  EXPECT_LT(read.load(), int64_t{1} << 28) << "the rest of the text was not read";
  // Counted after a first run, which starts whatever threads a sanitizer adds of its own.
  const int threadsBefore = ThreadCount();
  EXPECT_EQ(RunAgain().stop, RunStop::kNLimit);
  EXPECT_EQ(ThreadCount(), threadsBefore) << "no worker is left behind";
}

TEST_F(CatalogRunTest, AFailedWriteLeavesAnEmptyCatalog) {
  files.failAppendAfter = 10;
  EXPECT_EQ(Run(kWorkedExample).stop, RunStop::kCantWriteOutput);
  EXPECT_EQ(files.files[kCatalogName], "");
  EXPECT_EQ(files.calls.back(), "discard");

  files = MemoryFiles();
  files.failFinish = true;
  EXPECT_EQ(Run(kWorkedExample).stop, RunStop::kCantWriteOutput);
  EXPECT_EQ(files.files[kCatalogName], "");
  EXPECT_EQ(files.calls.back(), "discard");

  // A catalog that could be neither emptied nor removed is a stop of its own, which says so.
  files = MemoryFiles();
  files.failFinish = true;
  files.failDiscard = true;
  EXPECT_EQ(Run(kWorkedExample).stop, RunStop::kCantEmptyOutput);
  EXPECT_EQ(files.calls.back(), "discard");
}

TEST_F(CatalogRunTest, PositionsBeyondThirtyTwoBitsAreRefused) {
  // The T line ends at offset 2147483647, the largest that can be stored; lines past it that
  // are no marker lines, or have no kind letter, do no harm.
  const std::string tail = "|T|x|\n";
  files.fillerCount[kTextName] = 2147483647 - static_cast<int64_t>(tail.size());
  ASSERT_EQ(Run(tail + "|X|y|\nplain\n|\n").stop, RunStop::kCompleted);
  EXPECT_EQ(storage->lists.TList.records[0].offset, 2147483647);

  files = MemoryFiles();
  storage = std::make_unique<RunStorage>();
  files.fillerCount[kTextName] = 2147483648 - static_cast<int64_t>(tail.size());
  EXPECT_EQ(Run(tail).stop, RunStop::kTextTooLarge);
  EXPECT_EQ(storage->lists.TList.count, 0);
  EXPECT_FALSE(Appended());
}

TEST(FormCatalogNameTest, AppendsTheExtensionToTheBaseName) {
  struct Case {
    const char* base;
    const char* name;
  };
  const Case cases[] = {
      {"REPORT", "REPORT.cat"},
      {"", ".cat"},
      {"abcdefghijkl", "abcdefghijkl.cat"},
      {"C:\\V1", "C:\\V1.cat"},
      {"abcdefghijklmno", "abcdefghijkl.cat"},
  };
  for (const Case& c : cases) {
    char name[kCatalogNameStorage];
    FormCatalogName(c.base, name);
    EXPECT_STREQ(name, c.name);
  }
}

}  // namespace
}  // namespace orvcat
