// The real program without a terminal, in surroundings made to hurt it: a catalog that is a
// FIFO whose reader never reads, and a closed standard output with no /dev/null to fill it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/process_watch.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

constexpr char kText[] = "|T|start|\r\nSome text.\r\n|M|first|\r\n|N|index|\r\n";
// Long enough for a stalled run never to pass for a slow one.
constexpr int kHangMs = 10000;

// Opens path, a FIFO, as a reader that never reads, and fills it, so that the next write to
// it blocks. Returns the descriptor, -1 when that failed.
int StalledFifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) return -1;
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) return -1;
  const std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  return errno == EAGAIN ? fd : -1;
}

TEST(StalledCatalog, AnEndingSignalEndsAWriteToAFifoWhoseReaderStalls) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), kText);
  const int fifo = StalledFifo(dir.File("T.cat"));
  ASSERT_GE(fifo, 0);
  StartedRun run = StartBinary(ORVCAT_BINARY, dir.path(), "T.TXT\ry\r", RunSetup{});
  ASSERT_TRUE(WaitUntilWritingTo(run.pid, "/T.cat", kHangMs))
      << "the run never reached the catalog's write";
  kill(run.pid, SIGTERM);
  EXPECT_EQ(WaitForEndWithin(run.pid, kHangMs), 128 + SIGTERM);
  close(run.outFd);
  close(run.errFd);
  close(fifo);
}

// Runs script under sh in a mount namespace of its own where /dev/null is a plain file on a
// read-only mount, so that not even root can open it for writing. Returns the run, or status 77
// when no such namespace can be made here (not root, no unshare, mounts refused).
BinaryRun InNamespaceWithoutDevNull(const TempDir& dir, const std::string& script) {
  const std::string unshare = "/usr/bin/unshare";
  const std::string blocker = dir.File("not-a-device");
  WriteFileBytes(blocker, "");
  const std::string whole = "mount --bind '" + blocker +
                            "' /dev/null && mount -o remount,bind,ro /dev/null || exit 77\n" +
                            script;
  const std::vector<std::string> args = {"--mount", "--propagation", "private", "/bin/sh", "-c",
                                         whole};
  if (access(unshare.c_str(), X_OK) != 0) return BinaryRun{77, "", "no " + unshare};
  BinaryRun run = RunBinary(unshare, dir.path(), "", args);
  // unshare itself fails, with status 1, where the namespace is refused.
  if (run.status == 1 && run.err.find("unshare:") == 0) run.status = 77;
  return run;
}

TEST(ClosedStandardOutput, WithoutADevNullTheRunEndsBeforeItCreatesTheCatalog) {
  TempDir dir;
  const BinaryRun run = InNamespaceWithoutDevNull(
      dir, "printf 'NOPE.TXT\\r' | '" + std::string(ORVCAT_BINARY) + "' >&-");
  if (run.status == 77) {
    GTEST_SKIP() << "no mount namespace with a /dev/null that cannot be opened can be made "
                    "here (needs root and unshare): "
                 << run.err;
  }
  EXPECT_EQ(run.status, 1) << run.err;
  // The catalog would have taken descriptor 1 and received "\nCant open file 'NOPE.TXT'\n".
  EXPECT_FALSE(std::filesystem::exists(dir.File("NOPE.cat")))
      << "NOPE.cat holds: " << ReadFileBytes(dir.File("NOPE.cat"));
  EXPECT_EQ(run.err, "orvcat: a standard descriptor is closed and /dev/null cannot be opened\n");
}

}  // namespace
}  // namespace orvcat::testing
