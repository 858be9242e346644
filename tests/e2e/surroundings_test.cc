// The real program without a terminal, in surroundings another program or a second run left:
// closed standard descriptors, a non-blocking standard input, a FIFO as the catalog, a catalog
// that another run is writing. Each case checks the exit status, the end of standard output
// and the catalog left on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/case_name.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

const char kTopText[] = "|T|top|\r\n";
// The plain catalog of kTopText.
const char kTopCatalog[] = "#MK|TTOP|9      #JJ|#CZ|#AA|TTOP|9      ";
const char kCantOpenOutput[] = "\nCan't open output file.";

void NoFiles(const TempDir&) {}
void TopText(const TempDir& dir) {
  WriteFileBytes(dir.File("TOP.TXT"), kTopText);
}
void FifoCatalog(const TempDir& dir) {
  TopText(dir);
  ASSERT_EQ(mkfifo(dir.File("TOP.cat").c_str(), 0600), 0);
}

void CloseStdout() {
  close(STDOUT_FILENO);
}
void CloseAllStandard() {
  for (int fd = 0; fd < 3; ++fd) close(fd);
}
void NonBlockingStdin() {
  fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
}

struct SurroundingsCase {
  const char* label;
  void (*arrange)(const TempDir& dir);
  void (*inChild)();
  int keysAfterMs;
  const char* keys;
  int status;
  std::string outEnd;   // standard output ends with this
  const char* catalog;  // the catalog's name
  const char* plain;    // its plain bytes, nullptr: it is still a FIFO
};

const SurroundingsCase kCases[] = {
    // The catalog would take descriptor 1 and receive the message.
    {"ClosedStdout", NoFiles, CloseStdout, -1, "NOPE.TXT\r", 1, "", "NOPE.cat", ""},
    {"ClosedStdoutCompletes", TopText, CloseStdout, -1, "TOP.TXT\r", 0, "", "TOP.cat", kTopCatalog},
    // Keys from a closed standard input are no keys: the empty name.
    {"AllStandardClosed", NoFiles, CloseAllStandard, -1, "", 1, "", ".cat", ""},
    // The first read finds no byte yet; that is no end of the keys.
    {"NonBlockingStdin", TopText, NonBlockingStdin, 300, "TOP.TXT\r", 0, "", "TOP.cat",
     kTopCatalog},
    // Opening a FIFO without a reader for writing would wait for ever.
    {"FifoCatalogWithoutAReader", FifoCatalog, nullptr, -1, "TOP.TXT\ry\r", 1, kCantOpenOutput,
     "TOP.cat", nullptr},
};

class Surroundings : public ::testing::TestWithParam<SurroundingsCase> {};

TEST_P(Surroundings, GiveStatusOutputAndCatalog) {
  const SurroundingsCase& c = GetParam();
  TempDir dir;
  c.arrange(dir);
  StartedRun started =
      StartBinary(ORVCAT_BINARY, dir.path(), c.keys, RunSetup{c.inChild, c.keysAfterMs});
  const BinaryRun run = FinishBinary(started);
  EXPECT_EQ(run.status, c.status);
  ASSERT_GE(run.out.size(), c.outEnd.size()) << run.out;
  EXPECT_EQ(run.out.substr(run.out.size() - c.outEnd.size()), c.outEnd) << run.out;
  if (c.plain == nullptr) {
    struct stat info {};
    ASSERT_EQ(lstat(dir.File(c.catalog).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
  } else {
    EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File(c.catalog))), c.plain);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Surroundings, ::testing::ValuesIn(kCases),
                         NameFrom<&SurroundingsCase::label>());

// True once somebody holds path locked, or after about two seconds.
void WaitUntilLocked(const std::string& path) {
  for (int waited = 0; waited < 2000; waited += 5) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) {
      const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
      close(fd);
      if (held) return;
    }
    usleep(5000);
  }
}

TEST(CatalogInUse, ASecondRunIsRefusedAndLeavesTheCatalogToTheFirst) {
  TempDir dir;
  // The first run's text is a FIFO that the test holds open, so the run is still reading it
  // with its catalog open when the second run, on the same catalog name, is answered Y.
  ASSERT_EQ(mkfifo(dir.File("SLOW.TXT").c_str(), 0600), 0);
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "|N|entry" + std::to_string(i) + "|\r\n";
  WriteFileBytes(dir.File("SLOW.LONG"), long_text);
  StartedRun first = StartBinary(ORVCAT_BINARY, dir.path(), "SLOW.TXT\r", RunSetup{});
  const int text = open(dir.File("SLOW.TXT").c_str(), O_WRONLY);
  ASSERT_GE(text, 0);
  WaitUntilLocked(dir.File("SLOW.cat"));

  const BinaryRun second = RunBinary(ORVCAT_BINARY, dir.path(), "SLOW.LONG\ry\r");
  EXPECT_EQ(second.status, 1);
  ASSERT_GE(second.out.size(), sizeof kCantOpenOutput - 1);
  EXPECT_EQ(second.out.substr(second.out.size() - (sizeof kCantOpenOutput - 1)), kCantOpenOutput);

  ASSERT_EQ(write(text, kTopText, sizeof kTopText - 1), static_cast<ssize_t>(sizeof kTopText - 1));
  close(text);
  const BinaryRun done = FinishBinary(first);
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("SLOW.cat"))), kTopCatalog);
}

}  // namespace
}  // namespace orvcat::testing
