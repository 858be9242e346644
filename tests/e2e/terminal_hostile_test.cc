// The real program and a terminal, in the ways a hostile user or a hostile setting can meet:
// a name that would command the terminal printed on it while nothing is drawn, or on another
// terminal, or on the drawn one through /dev/tty, a catalog
// write that stalls, a fault in a worker thread, and a terminal closed in the middle of the
// scan.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

#include "support/case_name.h"
#include "support/process_watch.h"
#include "support/pty_screen.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

const char kWorking[] = "Catalog of Text File Locations being created.";
const char kSmallText[] = "|T|start|\r\nSome text.\r\n|M|first|\r\n|N|index|\r\n";
// Long enough for a stalled run never to pass for a slow one.
constexpr int kHangMs = 10000;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class HostileTerminal : public ::testing::Test {
 protected:
  void StartAtPrompt(const StartOptions& options = {}) {
    ASSERT_TRUE(screen_.Start(ORVCAT_BINARY, dir_.path(), options));
    ASSERT_TRUE(screen_.WaitForTextAt(2, 10, "ENTER TEXT FILE DOS NAME")) << screen_.Dump();
    ASSERT_TRUE(screen_.WaitUntil([&] {
      return screen_.Cursor() == ScreenPos{2, 38};
    })) << screen_.Dump();
  }
  // Waits for the end, within kHangMs, and checks that the terminal was handed back.
  int Finish() {
    const int status = screen_.WaitForExit(kHangMs);
    EXPECT_TRUE(SameMode(screen_.ModeNow(), screen_.ModeBefore()))
        << "the terminal's mode was not handed back";
    EXPECT_TRUE(screen_.CursorVisible());
    return status;
  }

  TempDir dir_;
  PtyScreen screen_{25, 80};
};

// The menu limit's message ends with the breaking M item's name, which here retitles the
// terminal (OSC) and clears it (CSI) when printed raw.
const std::string kCommandingName = "\x1b]2;PW\x07\x1b[2J";

std::string TextBreakingTheMenuLimit() {
  std::string text;
  for (int t = 0; t < 5; ++t) {
    text += "|T|top" + std::to_string(t) + "|\r\n" + Repeat("|M|" + kCommandingName + "|\r\n", 89);
  }
  return text;
}

TEST_F(HostileTerminal, ANamePrintedOnATerminalWithoutDrawingShowsAsSymbols) {
  // Keys from a pipe, so nothing is drawn, and standard output the terminal.
  WriteFileBytes(dir_.File("MANY.TXT"), TextBreakingTheMenuLimit());
  WriteFileBytes(dir_.File("run.sh"),
                 "#!/bin/sh\nprintf 'BEFORE THE RUN\\n'\nprintf 'MANY.TXT\\r' | exec '" +
                     std::string(ORVCAT_BINARY) + "'\n");
  ASSERT_EQ(chmod(dir_.File("run.sh").c_str(), 0700), 0);
  ASSERT_TRUE(screen_.Start(dir_.File("run.sh"), dir_.path()));
  EXPECT_EQ(screen_.WaitForExit(), 1);
  EXPECT_EQ(screen_.Title(), "");
  EXPECT_NE(screen_.Dump().find("BEFORE THE RUN"), std::string::npos) << screen_.Dump();
  EXPECT_NE(screen_.Dump().find(" Program terminated abnormally because of error←]2;PW•←[2J"),
            std::string::npos)
      << screen_.Dump();
}

// Runs the program on the test's terminal with its standard output sent to out_name.
void StartWithOutputTo(PtyScreen& screen, const TempDir& dir, const std::string& out_name) {
  WriteFileBytes(dir.File("run.sh"),
                 "#!/bin/sh\nexec '" + std::string(ORVCAT_BINARY) + "' > '" + out_name + "'\n");
  ASSERT_EQ(chmod(dir.File("run.sh").c_str(), 0700), 0);
  ASSERT_TRUE(screen.Start(dir.File("run.sh"), dir.path()));
  ASSERT_TRUE(screen.WaitForTextAt(2, 10, "ENTER TEXT FILE DOS NAME")) << screen.Dump();
  screen.Type("MANY.TXT\r");
}

TEST_F(HostileTerminal, ANamePrintedOnAnotherTerminalShowsAsSymbols) {
  // The keys and the window on one terminal, standard output a second one (another pane).
  WriteFileBytes(dir_.File("MANY.TXT"), TextBreakingTheMenuLimit());
  PtyScreen other(25, 80);
  char other_name[256];
  ASSERT_EQ(ttyname_r(other.TerminalFd(), other_name, sizeof other_name), 0);
  StartWithOutputTo(screen_, dir_, other_name);
  EXPECT_EQ(Finish(), 1);
  EXPECT_TRUE(other.WaitForText("←]2;PW•←[2J")) << other.Dump();
  EXPECT_EQ(other.Title(), "");
  EXPECT_EQ(screen_.Title(), "");
}

TEST_F(HostileTerminal, ANamePrintedThroughDevTtyShowsInTheWindowAsOnItsOwnTerminal) {
  // /dev/tty is the terminal that shows the window, under a device number of its own: the
  // messages stand in the window as when standard output is that terminal itself.
  WriteFileBytes(dir_.File("MANY.TXT"), TextBreakingTheMenuLimit());
  PtyScreen same(25, 80);
  WriteFileBytes(dir_.File("same.sh"), "#!/bin/sh\nexec '" + std::string(ORVCAT_BINARY) + "'\n");
  ASSERT_EQ(chmod(dir_.File("same.sh").c_str(), 0700), 0);
  ASSERT_TRUE(same.Start(dir_.File("same.sh"), dir_.path()));
  ASSERT_TRUE(same.WaitForTextAt(2, 10, "ENTER TEXT FILE DOS NAME")) << same.Dump();
  same.Type("MANY.TXT\r");
  ASSERT_EQ(same.WaitForExit(kHangMs), 1);
  ASSERT_NE(same.Dump().find("←]2;PW•←[2J"), std::string::npos) << same.Dump();
  ASSERT_EQ(unlink(dir_.File("MANY.cat").c_str()), 0);

  StartWithOutputTo(screen_, dir_, "/dev/tty");
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(screen_.Title(), "");
  EXPECT_EQ(screen_.Dump(), same.Dump());
}

TEST_F(HostileTerminal, ANamePrintedIntoAPipeStaysAsItIs) {
  // Scripts read the bytes themselves.
  WriteFileBytes(dir_.File("MANY.TXT"), TextBreakingTheMenuLimit());
  const BinaryRun run = RunBinary(ORVCAT_BINARY, dir_.path(), "MANY.TXT\r");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "\n Max. number of main menu items exceeded (398).\n Program terminated abnormally "
            "because of error" +
                kCommandingName);
}

TEST_F(HostileTerminal, AnEndingSignalEndsAStalledCatalogWriteAndHandsTheTerminalBack) {
  WriteFileBytes(dir_.File("T.TXT"), kSmallText);
  // A reader that never reads, and a FIFO already full: the catalog's write blocks.
  ASSERT_EQ(mkfifo(dir_.File("T.cat").c_str(), 0600), 0);
  const int fifo = open(dir_.File("T.cat").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fifo, 0);
  const std::string block(4096, 'x');
  while (write(fifo, block.data(), block.size()) > 0) {
  }
  StartAtPrompt();
  screen_.Type("T.TXT\r");
  ASSERT_TRUE(screen_.WaitForText("Do you wish to continue? Y/N")) << screen_.Dump();
  screen_.Type("y\r");
  ASSERT_TRUE(WaitUntilWritingTo(screen_.Pid(), "/T.cat", kHangMs)) << screen_.Dump();
  screen_.Signal(SIGTERM);
  EXPECT_EQ(Finish(), 128 + SIGTERM);
  close(fifo);
}

TEST_F(HostileTerminal, AFaultInAWorkerHandsTheTerminalBackThenDiesOfTheSignal) {
  // A sparse text so large that its workers are still reading when the fault comes.
  const std::string path = dir_.File("big.txt");
  const int text = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(text, 0);
  ASSERT_EQ(ftruncate(text, off_t{64} << 30), 0);
  close(text);
  StartAtPrompt();
  screen_.Type("big.txt\r");
  ASSERT_TRUE(screen_.WaitForTextAt(3, 2, kWorking)) << screen_.Dump();
  // The fault is raised at a worker's thread, as a fault in its own code would be.
  bool raised = false;
  for (int attempt = 0; attempt < 1000 && !raised; ++attempt) {
    for (pid_t tid : OtherThreads(screen_.Pid())) {
      if (syscall(SYS_tgkill, screen_.Pid(), tid, SIGSEGV) == 0) {
        raised = true;
        break;
      }
    }
    if (!raised) usleep(1000);
  }
  ASSERT_TRUE(raised) << "no worker thread was found";
  EXPECT_EQ(Finish(), 128 + SIGSEGV);
  EXPECT_EQ(screen_.EndSignal(), SIGSEGV);
}

struct ClosedDuringTheScan {
  const char* label;
  bool ignoreHangUp;
  int status;
  bool catalogWhole;
};

class TerminalClosedDuringTheScan : public HostileTerminal,
                                    public ::testing::WithParamInterface<ClosedDuringTheScan> {};

TEST_P(TerminalClosedDuringTheScan, EndsAsAHangUpUnlessTheHangUpIsIgnored) {
  // The text is a pipe, so the run is still scanning when the terminal goes; under nohup the
  // keys are all read by then, and nothing tells the run that the terminal went.
  const ClosedDuringTheScan& c = GetParam();
  ASSERT_EQ(mkfifo(dir_.File("long.txt").c_str(), 0600), 0);
  StartAtPrompt({.ignoreHangUp = c.ignoreHangUp});
  screen_.Type("long.txt\r");
  const int text = open(dir_.File("long.txt").c_str(), O_WRONLY);
  ASSERT_GE(text, 0);
  ASSERT_TRUE(screen_.WaitForTextAt(3, 2, kWorking)) << screen_.Dump();
  screen_.HangUp();
  // A run that has ended has no reader left: the write fails instead of ending the test.
  signal(SIGPIPE, SIG_IGN);
  const std::string rest(kSmallText);
  if (write(text, rest.data(), rest.size()) < 0) {
    // The run has ended already.
  }
  close(text);
  EXPECT_EQ(screen_.WaitForExit(kHangMs), c.status);
  const std::string catalog = ReadFileBytes(dir_.File("long.cat"));
  EXPECT_EQ(!catalog.empty(), c.catalogWhole) << catalog.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(HangUps, TerminalClosedDuringTheScan,
                         ::testing::Values(ClosedDuringTheScan{"SighupHandled", false, 128 + SIGHUP,
                                                               false},
                                           ClosedDuringTheScan{"SighupIgnored", true, 0, true}),
                         NameFrom<&ClosedDuringTheScan::label>());

}  // namespace
}  // namespace orvcat::testing
