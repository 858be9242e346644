// The real program replacing a catalog while strace makes the system calls of its clean-up
// fail: the sync with EIO, then the cut with EPERM, then the removal with EPERM. The catalog
// ends empty or removed, or the run says that it is neither.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

constexpr char kStrace[] = "/usr/bin/strace";
constexpr char kText[] = "|T|start|\r\nSome text.\r\n|M|first|\r\n";

struct Injection {
  const char* label;
  std::vector<std::string> faults;  // strace's -e inject= rules
  std::string said;                 // the end of what the run prints
  std::string left;                 // "whole", "" or "<absent>"
};

class InjectedCleanUp : public ::testing::TestWithParam<Injection> {};

TEST_P(InjectedCleanUp, EndsEmptyRemovedOrSaid) {
  const Injection& c = GetParam();
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "no " << kStrace;
  TempDir dir;
  if (RunCommand(dir, {kStrace, "-o", "/dev/null", "/bin/true"}).status != 0) {
    GTEST_SKIP() << "strace cannot trace here (ptrace is refused)";
  }
  WriteFileBytes(dir.File("T.TXT"), kText);
  ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r").status, 0);
  const std::string complete = ReadFileBytes(dir.File("T.cat"));
  std::vector<std::string> args = {"-f", "-o", "/dev/null", "-e",
                                   "trace=fdatasync,ftruncate,unlink"};
  // The leak checker cannot run under ptrace; the rest of a sanitizer's checks can.
  if (const char* asan = std::getenv("ASAN_OPTIONS"); asan != nullptr) {
    args.push_back("-E");
    args.push_back(std::string("ASAN_OPTIONS=") + asan + ":detect_leaks=0");
  }
  for (const std::string& fault : c.faults) {
    args.push_back("-e");
    args.push_back("inject=" + fault);
  }
  args.push_back(ORVCAT_BINARY);
  const BinaryRun run = RunBinary(kStrace, dir.path(), "T.TXT\ry\r", args);
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.ends_with("Processing continues.                    " + c.said)) << run.out;
  EXPECT_EQ(ReadFileBytes(dir.File("T.cat")), c.left == "whole" ? complete : c.left);
}

// The first ftruncate is the cut when the catalog is created; the clean-up's is the second.
INSTANTIATE_TEST_SUITE_P(
    Faults, InjectedCleanUp,
    ::testing::Values(
        Injection{"SyncFails", {"fdatasync:error=EIO"}, "\nCan't write output file.", ""},
        Injection{"SyncAndCutFail",
                  {"fdatasync:error=EIO", "ftruncate:error=EPERM:when=2+"},
                  "\nCan't write output file.",
                  "<absent>"},
        Injection{"SyncCutAndRemovalFail",
                  {"fdatasync:error=EIO", "ftruncate:error=EPERM:when=2+", "unlink:error=EPERM"},
                  "\nCan't write output file.\nthe catalog could not be emptied: remove T.cat",
                  "whole"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

}  // namespace
}  // namespace orvcat::testing
