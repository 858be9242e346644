// The clean-up after a catalog write that failed, when the clean-up fails too: the sync, the
// cut, the close, the spare descriptor and the removal each made to fail as a disk or a file
// system makes them fail. The catalog ends empty or removed, or the run says it is neither.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "catalog/catalog_writer.h"
#include "console/console.h"
#include "driver/program.h"
#include "files/catalog_calls.h"
#include "files/posix_files.h"
#include "run/catalog_run.h"
#include "support/run_binary.h"
#include "support/scripted_backend.h"

namespace orvcat::testing {
namespace {

constexpr char kText[] = "|T|start|\r\nSome text.\r\n|M|first|\r\n|N|index|\r\n";

// When a spare descriptor cannot be made: never, from the end of the run on (too many files
// open by then), or ever.
enum class NoSpare { kNever, kAtTheEnd, kEver };

// Which calls fail, and with what errno (0: none).
struct Faults {
  int sync = 0;
  int truncate = 0;
  int close = 0;
  NoSpare spare = NoSpare::kNever;
  int unlink = 0;
};

// The calls are plain function pointers, so the faults they obey are the test's globals.
Faults faults;
bool synced = false;  // the end of the run has come

int Fail(int error) {
  errno = error;
  return -1;
}

int Sync(int fd) {
  synced = true;
  return faults.sync != 0 ? Fail(faults.sync) : ::fdatasync(fd);
}
int Truncate(int fd, off_t length) {
  return faults.truncate != 0 ? Fail(faults.truncate) : ::ftruncate(fd, length);
}
int Close(int fd) {
  // Linux frees the descriptor even when its close reports a failure.
  const int closed = ::close(fd);
  return faults.close != 0 ? Fail(faults.close) : closed;
}
int Duplicate(int fd, int lowest) {
  if (faults.spare == NoSpare::kEver) return Fail(EMFILE);
  if (faults.spare == NoSpare::kAtTheEnd && synced) return Fail(EMFILE);
  return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}
int Unlink(const char* path) {
  return faults.unlink != 0 ? Fail(faults.unlink) : ::unlink(path);
}

constexpr CatalogCalls kFaultyCalls{Sync, Truncate, Close, Duplicate, Unlink};

// How the catalog is left.
enum class Left { kEmpty, kRemoved, kWhole };

struct CleanUpCase {
  const char* label;
  Faults faults;
  Left left;
  bool said;  // the run says that the catalog could not be emptied
};

class FailedCleanUp : public ::testing::TestWithParam<CleanUpCase> {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_.File("T.TXT"), kText);
    ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir_.path(), "T.TXT\r").status, 0);
    complete_ = ReadFileBytes(dir_.File("T.cat"));
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    faults = {};
    synced = false;
    ASSERT_EQ(chdir("/"), 0);
  }

  TempDir dir_;
  std::string complete_;
};

TEST_P(FailedCleanUp, LeavesTheCatalogEmptyOrRemovedOrSaysSo) {
  const CleanUpCase& c = GetParam();
  faults = c.faults;
  // Replacing the catalog a first run completed: a catalog left alone would look whole.
  ScriptedBackend backend("T.TXT\ry\r");
  Console console{};
  OpenConsole(console, backend);
  auto storage = std::make_unique<RunStorage>();
  auto writer = std::make_unique<CatalogWriter>();
  PosixFiles files(kFaultyCalls);
  EXPECT_EQ(RunProgram(console, files, *writer, *storage), 1);
  const std::string said =
      c.said ? "\nCan't write output file.\nthe catalog could not be emptied: remove T.cat"
             : "\nCan't write output file.";
  EXPECT_TRUE(backend.printed.ends_with("continues.                    " + said))
      << backend.printed;
  const std::string left = ReadFileBytes(dir_.File("T.cat"));
  switch (c.left) {
    case Left::kEmpty:
      EXPECT_EQ(left, "");
      break;
    case Left::kRemoved:
      EXPECT_EQ(left, "<absent>");
      break;
    case Left::kWhole:
      EXPECT_EQ(left, complete_);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedCleanUp,
    ::testing::Values(CleanUpCase{"SyncFailsAndIsCut", {.sync = EIO}, Left::kEmpty, false},
                      CleanUpCase{"SyncAndCutFailAndItIsRemoved",
                                  {.sync = EIO, .truncate = EIO},
                                  Left::kRemoved,
                                  false},
                      CleanUpCase{"SyncCutAndRemovalFail",
                                  {.sync = EIO, .truncate = EPERM, .unlink = EPERM},
                                  Left::kWhole,
                                  true},
                      CleanUpCase{"CloseFailsAndTheSpareCuts", {.close = EIO}, Left::kEmpty, false},
                      CleanUpCase{"CloseFailsWithNoNewSpareAndTheFirstOneCuts",
                                  {.close = EIO, .spare = NoSpare::kAtTheEnd},
                                  Left::kEmpty,
                                  false},
                      CleanUpCase{"CloseAndCutFailAndItIsRemoved",
                                  {.truncate = EIO, .close = EIO},
                                  Left::kRemoved,
                                  false},
                      CleanUpCase{"CloseFailsWithNoSpareEver",
                                  {.close = EIO, .spare = NoSpare::kEver},
                                  Left::kWhole,
                                  true}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

}  // namespace
}  // namespace orvcat::testing
