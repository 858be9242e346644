// The catalog on the real file system while a second run of the program comes and goes: the
// whole program runs in-process on the real files, and the second run (the real binary) is
// started at the moment the test chooses, through the run's file seam.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "catalog/catalog_writer.h"
#include "console/console.h"
#include "driver/program.h"
#include "files/posix_files.h"
#include "run/catalog_run.h"
#include "support/run_binary.h"
#include "support/scripted_backend.h"

namespace orvcat::testing {
namespace {

constexpr char kText[] = "|T|start|\r\nSome text.\r\n|M|first|\r\n|N|index|\r\n";

// The real files, with a hook after the overwrite question's look at the catalog and after
// the close of the catalog; the close may be made to report a failure.
class RacedFiles : public CatalogFiles {
 public:
  std::function<void()> afterExists = [] {};
  std::function<void()> afterFinish = [] {};
  bool finishFails = false;

  int64_t Size() override { return real_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return real_.ReadAt(buffer, capacity, offset);
  }
  bool Exists(const char* path) override {
    const bool exists = real_.Exists(path);
    afterExists();
    return exists;
  }
  bool CreateCatalog(const char* path, bool replace) override {
    return real_.CreateCatalog(path, replace);
  }
  bool OpenText(const char* path) override { return real_.OpenText(path); }
  void CloseText() override { real_.CloseText(); }
  bool TextChanged() override { return real_.TextChanged(); }
  bool AppendCatalog(const unsigned char* bytes, size_t n) override {
    return real_.AppendCatalog(bytes, n);
  }
  bool FinishCatalog() override {
    const bool finished = real_.FinishCatalog();
    afterFinish();
    return finished && !finishFails;
  }
  void DiscardCatalog() override { real_.DiscardCatalog(); }
  bool DiscardFailed() override { return real_.DiscardFailed(); }

 private:
  PosixFiles real_;
};

class CatalogRaces : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_.File("T.TXT"), kText);
    // The catalog a run of the text completes, to tell a whole catalog from a cut one.
    ASSERT_EQ(RunBinary(ORVCAT_BINARY, dir_.path(), "T.TXT\r").status, 0);
    complete_ = ReadFileBytes(dir_.File("T.cat"));
    ASSERT_FALSE(complete_.empty());
    ASSERT_EQ(unlink(dir_.File("T.cat").c_str()), 0);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

  // Runs the whole program in-process on files with the keys typed.
  int RunProgramOn(CatalogFiles& files, const std::string& keys) {
    backend_ = std::make_unique<ScriptedBackend>(keys);
    OpenConsole(console_, *backend_);
    auto storage = std::make_unique<RunStorage>();
    auto writer = std::make_unique<CatalogWriter>();
    return RunProgram(console_, files, *writer, *storage);
  }
  // A second run of the real program, which completes the catalog (answering Y if asked).
  void SecondRunCompletes() {
    const BinaryRun second = RunBinary(ORVCAT_BINARY, dir_.path(), "T.TXT\ry\r");
    EXPECT_EQ(second.status, 0) << second.out;
  }

  TempDir dir_;
  std::string complete_;
  std::unique_ptr<ScriptedBackend> backend_;
  Console console_{};
};

TEST_F(CatalogRaces, ACatalogThatAppearsAfterTheLookIsNotCutUnasked) {
  // Nothing was there to ask about, so this run may only create a new catalog; the one the
  // second run made in between is someone else's.
  RacedFiles files;
  files.afterExists = [&] { SecondRunCompletes(); };
  EXPECT_EQ(RunProgramOn(files, "T.TXT\r"), 1);
  EXPECT_EQ(backend_->printed, "\nCan't open output file.");
  EXPECT_EQ(ReadFileBytes(dir_.File("T.cat")), complete_);
}

TEST_F(CatalogRaces, TheCleanUpAfterAFailedCloseLeavesALaterRunsCatalogAlone) {
  // The close gave the catalog up; a second run then asked its own question, got a Y and
  // completed. The first run's clean-up must not reach that catalog.
  RacedFiles files;
  files.finishFails = true;
  files.afterFinish = [&] { SecondRunCompletes(); };
  EXPECT_EQ(RunProgramOn(files, "T.TXT\r"), 1);
  EXPECT_EQ(backend_->printed, "\nCan't write output file.");
  EXPECT_EQ(ReadFileBytes(dir_.File("T.cat")), complete_);
}

// The name the overwrite question looked at, put in place of T.cat between the question and
// the Y: each is another file, or nothing, and is left exactly as it is.
struct SwappedPath {
  const char* label;
  const char* before;  // what T.cat is when asked about: "file", or a link to NEW.cat
  const char* swap;    // a shell command that the second process runs in the directory
  const char* kept;    // the file that must stay as it was (or stay absent)
  const char* keptBytes;
};

class SwappedAfterTheQuestion : public CatalogRaces,
                                public ::testing::WithParamInterface<SwappedPath> {};

TEST_P(SwappedAfterTheQuestion, EndsWithCantOpenAndLeavesTheOtherFileAlone) {
  const SwappedPath& c = GetParam();
  WriteFileBytes(dir_.File("OTHER.cat"), "another program's file");
  if (std::string(c.before) == "file") {
    WriteFileBytes(dir_.File("T.cat"), "old catalog");
  } else {
    ASSERT_EQ(symlink(c.before, dir_.File("T.cat").c_str()), 0);
  }
  RacedFiles files;
  files.afterExists = [&] {
    const BinaryRun swap = RunCommand(dir_, {"/bin/sh", "-c", c.swap});
    ASSERT_EQ(swap.status, 0) << swap.err;
  };
  EXPECT_EQ(RunProgramOn(files, "T.TXT\ry\r"), 1);
  const std::string& printed = backend_->printed;
  EXPECT_TRUE(
      printed.ends_with("Processing continues.                    \nCan't open output file."))
      << printed;
  EXPECT_EQ(ReadFileBytes(dir_.File(c.kept)), c.keptBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Swaps, SwappedAfterTheQuestion,
    ::testing::Values(
        SwappedPath{"ByALinkToAnotherFile", "file", "ln -s OTHER.cat T.new && mv -f T.new T.cat",
                    "OTHER.cat", "another program's file"},
        SwappedPath{"ByAnotherFile", "file", "cp OTHER.cat T.new && mv -f T.new T.cat", "T.cat",
                    "another program's file"},
        SwappedPath{"ByNothing", "file", "rm T.cat", "T.cat", "<absent>"},
        SwappedPath{"LinkRetargeted", "OTHER.cat", "ln -s NEW.cat T.new && mv -f T.new T.cat",
                    "OTHER.cat", "another program's file"},
        SwappedPath{"LinkToNothingFilled", "NEW.cat", "cp OTHER.cat NEW.cat", "NEW.cat",
                    "another program's file"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

TEST_F(CatalogRaces, ALinkIsFollowedToTheFileItLeadsTo) {
  // Unswapped, the catalog goes where the links lead, as it always has: into the file behind
  // them, or into a new file where they lead to nothing.
  ASSERT_EQ(mkdir(dir_.File("sub").c_str(), 0700), 0);
  WriteFileBytes(dir_.File("REAL.cat"), "old catalog");
  ASSERT_EQ(symlink("../NEW2.cat", dir_.File("sub/ON.cat").c_str()), 0);
  const std::pair<const char*, const char*> links[] = {
      {"REAL.cat", "REAL.cat"}, {"NEW.cat", "NEW.cat"}, {"sub/ON.cat", "NEW2.cat"}};
  for (const auto& [link, file] : links) {
    SCOPED_TRACE(link);
    ASSERT_EQ(symlink(link, dir_.File("T.cat").c_str()), 0);
    PosixFiles files;
    EXPECT_EQ(RunProgramOn(files, "T.TXT\ry\r"), 0) << backend_->printed;
    EXPECT_EQ(ReadFileBytes(dir_.File(file)), complete_);
    ASSERT_EQ(unlink(dir_.File("T.cat").c_str()), 0);
  }
}

TEST_F(CatalogRaces, TheCatalogNeverTakesAClosedStandardDescriptor) {
  // With descriptor 1 closed, a catalog opened there would receive every message.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(STDOUT_FILENO);
    PosixFiles files;
    if (!files.CreateCatalog("T.cat", false)) _exit(2);
    const char message[] = "\nCant open file 'NOPE.TXT'\n";
    const bool refused = write(STDOUT_FILENO, message, sizeof message - 1) < 0 && errno == EBADF;
    _exit(refused ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(dir_.File("T.cat")), "");
}

// The folder mode takes every name in its folder and follows no link: what is planted at the
// catalog's name after the look is refused, and nothing outside the folder is written or made.
TEST_F(CatalogRaces, TheFolderModeWritesThroughNoLinkPlantedAfterTheLook) {
  ASSERT_EQ(mkdir(dir_.File("in").c_str(), 0700), 0);
  WriteFileBytes(dir_.File("victim"), "the user's own file");
  const int folder = open(dir_.File("in").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  struct Planted {
    const char* what;
    bool seenFirst;     // a regular catalog stood there when Exists looked
    bool linkFirst;     // a link stood there when Exists looked
    const char* plant;  // a shell command run in the folder after the look
    bool created;
  };
  const Planted cases[] = {
      {"a catalog seen and kept", true, false, "true", true},
      {"a link put over the catalog seen", true, false, "ln -sf ../victim C.cat", false},
      {"a second name given to the catalog seen", true, false, "ln C.cat ../second", false},
      {"a link where none was seen", false, false, "ln -s ../made C.cat", false},
      {"a link seen", false, true, "true", false},
  };
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.seenFirst) {
      WriteFileBytes(dir_.File("in/C.cat"), "old catalog");
    } else if (c.linkFirst) {
      ASSERT_EQ(symlink("../made", dir_.File("in/C.cat").c_str()), 0);
    }
    PosixFiles files(folder, SystemCatalogCalls());
    const bool exists = files.Exists("C.cat");
    ASSERT_EQ(RunCommand(dir_, {"/bin/sh", "-c", std::string("cd in && ") + c.plant}).status, 0);
    EXPECT_EQ(files.CreateCatalog("C.cat", exists), c.created);
    if (c.created) {
      const unsigned char bytes[] = "new";
      EXPECT_TRUE(files.AppendCatalog(bytes, 3));
      EXPECT_TRUE(files.FinishCatalog());
      EXPECT_EQ(ReadFileBytes(dir_.File("in/C.cat")), "new");
    }
    EXPECT_EQ(ReadFileBytes(dir_.File("victim")), "the user's own file");
    EXPECT_EQ(ReadFileBytes(dir_.File("made")), "<absent>");
    unlink(dir_.File("in/C.cat").c_str());
    unlink(dir_.File("second").c_str());
  }
  close(folder);
}

}  // namespace
}  // namespace orvcat::testing
