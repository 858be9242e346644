// Runs of the real program on large sparse texts: one that another program changes while it is
// read, and one that breaks a limit in its first lines.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

constexpr int64_t kGiB = int64_t{1} << 30;

// A text of size bytes: head, then a hole that reads as zero bytes.
void WriteSparseText(const std::string& path, const std::string& head, int64_t size) {
  WriteFileBytes(path, head);
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
}

// Another program that changes a file over and over until it is stopped.
class Meddler {
 public:
  Meddler(const std::string& path, bool cut_short) {
    pid_ = fork();
    if (pid_ != 0) return;
    for (int64_t round = 1;; ++round) {
      if (cut_short) {
        if (truncate(path.c_str(), static_cast<off_t>(kGiB - round * 4096)) != 0) _exit(1);
      } else {
        const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || write(fd, "x", 1) != 1) _exit(1);
        close(fd);
      }
      usleep(200);
    }
  }
  ~Meddler() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

 private:
  pid_t pid_;
};

TEST(ChangedTextTest, ATextCutShortOrGrownWhileReadIsAReadError) {
  struct Case {
    const char* what;
    bool cutShort;
  };
  for (const Case c : {Case{"cut short", true}, Case{"grown", false}}) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteSparseText(dir.File("T.TXT"), "|T|top|\r\n|M|a|\r\n", kGiB));
    BinaryRun run;
    {
      // The scan of the gibibyte takes far longer than the time between two changes.
      Meddler meddler(dir.File("T.TXT"), c.cutShort);
      run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
    }
    EXPECT_EQ(run.out, "\nCan't read file 'T.TXT'\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadFileBytes(dir.File("T.cat")), "");
  }
}

TEST(ChangedTextTest, AnUnchangedSparseTextCompletes) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteSparseText(dir.File("T.TXT"), "|T|top|\r\n|M|a|\r\n", kGiB));
  const BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("T.cat"))),
            "#MK|TTOP|9      MA|16     #JJ|#CZ|#AA|TTOP|9      ");
}

TEST(ChangedTextTest, ALimitInTheFirstLinesOfAHugeTextStopsTheRun) {
  TempDir dir;
  std::string head;
  for (int i = 0; i < 100; ++i) head += "|N|n" + std::to_string(i) + "|\r\n";
  ASSERT_NO_FATAL_FAILURE(WriteSparseText(dir.File("T.TXT"), head, 4 * kGiB));
  const BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
  EXPECT_EQ(run.out,
            "\n Max. number (99) N type menu items exceeded"
            "\n Program terminated abnormally because of error");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFileBytes(dir.File("T.cat")), "");
}

}  // namespace
}  // namespace orvcat::testing
