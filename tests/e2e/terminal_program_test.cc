// The real program on a pseudo-terminal: the screens a user sees, the keys, and the terminal
// handed back on every way out.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/case_name.h"
#include "support/pty_screen.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

const CellColours kCyan{6, 0};     // attribute 3
const CellColours kReverse{0, 7};  // attribute 0x70
const CellColours kGrey{7, 0};     // attribute 7

const char kBanner[] = "Orvane - CATALOG CONSTRUCTION MODULE.Nov. 1988";
const char kWorking[] = "Catalog of Text File Locations being created.";
const char kSmallText[] = "|T|start|\r\nSome text.\r\n|M|first|\r\n|N|index|\r\n";

const char kF1[] = "\x1bOP";
const char kCtrlC[] = "\x03";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class TerminalProgram : public ::testing::Test {
 protected:
  explicit TerminalProgram(int rows = 25, int cols = 80) : screen_(rows, cols) {}

  void StartProgram(const StartOptions& options = {}) {
    ASSERT_TRUE(screen_.Start(ORVCAT_BINARY, dir_.path(), options));
  }
  void StartAtPrompt(const StartOptions& options = {}) {
    StartProgram(options);
    ASSERT_TRUE(screen_.WaitForTextAt(2, 10, "ENTER TEXT FILE DOS NAME")) << screen_.Dump();
    ASSERT_TRUE(screen_.WaitUntil([&] {
      return screen_.Cursor() == ScreenPos{2, 38};
    })) << screen_.Dump();
  }
  // Types keys one at a time, each after the echo of the one before was seen: a lone Esc
  // must stand alone to be a character.
  void TypeEchoed(const std::string& keys, int from_col = 38) {
    for (size_t i = 0; i < keys.size(); ++i) {
      screen_.Type(std::string(1, keys[i]));
      const int col = from_col + static_cast<int>(i) + 1;
      ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.Cursor().col == col; }))
          << "key " << i << "\n"
          << screen_.Dump();
    }
  }
  int Finish() {
    const int status = screen_.WaitForExit();
    EXPECT_TRUE(SameMode(screen_.ModeNow(), screen_.ModeBefore()))
        << "the terminal's mode was not handed back";
    EXPECT_TRUE(screen_.CursorVisible());
    return status;
  }
  void ExpectColours(int row, int col, int n, CellColours colours) {
    for (int c = col; c < col + n; ++c) {
      EXPECT_EQ(screen_.ColoursAt(row, c), colours) << "row " << row << " col " << c;
    }
  }
  bool HasCatalogs() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      if (entry.path().extension() == ".cat") return true;
    }
    return false;
  }

  TempDir dir_;
  PtyScreen screen_;
};

TEST_F(TerminalProgram, PromptScreenAndFieldKeys) {
  StartAtPrompt();
  EXPECT_EQ(screen_.Text(0, 10, 46), kBanner);
  // The box covers the fifth dot.
  EXPECT_EQ(screen_.Text(2, 10, 29), "ENTER TEXT FILE DOS NAME.... ");
  ExpectColours(0, 0, 80, kCyan);
  ExpectColours(2, 10, 28, kCyan);
  ExpectColours(2, 38, 13, kReverse);
  ExpectColours(2, 51, 29, kCyan);
  ExpectColours(24, 0, 80, kCyan);
  EXPECT_EQ(screen_.Title(), "");

  TypeEchoed("ab");
  EXPECT_EQ(screen_.Text(2, 38, 2), "ab");
  ExpectColours(2, 38, 13, kReverse);
  screen_.Type("\x7f");  // Backspace
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.Cursor() == ScreenPos{2, 39}; }));
  EXPECT_EQ(screen_.Text(2, 38, 2), "a ");
  EXPECT_EQ(screen_.ColoursAt(2, 39), kReverse);
  TypeEchoed("bcdefghijkl", 39);
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{2, 50}));
  const int bells = screen_.Bells();
  screen_.Type("m");  // the 13th character
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.Bells() == bells + 1; }));
  EXPECT_EQ(screen_.Text(2, 38, 13), "abcdefghijkl ");
  EXPECT_EQ(screen_.ColoursAt(2, 50), kReverse);

  screen_.Type(kF1);  // ends the field with what was typed
  ASSERT_TRUE(screen_.WaitForTextAt(3, 2, kWorking)) << screen_.Dump();
  ExpectColours(3, 2, 45, kGrey);
  ASSERT_TRUE(screen_.WaitForTextAt(4, 0, "Cant open file 'abcdefghijkl'")) << screen_.Dump();
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{6, 0}));  // below the console cursor at (5, 0)
}

TEST_F(TerminalProgram, EscAndTabShowAsSymbolsAndStayInTheName) {
  StartAtPrompt();
  TypeEchoed("\x1b\tA");
  EXPECT_EQ(screen_.Text(2, 38, 3), "←○A");
  ExpectColours(2, 38, 3, kReverse);
  screen_.Type("\r");
  ASSERT_TRUE(screen_.WaitForTextAt(4, 0, "Cant open file '←○A'")) << screen_.Dump();
  EXPECT_EQ(Finish(), 1);
}

TEST_F(TerminalProgram, CompletionScreenShowsTheUpperCasedCatalogName) {
  WriteFileBytes(dir_.File("notes.txt"), kSmallText);
  StartAtPrompt();
  screen_.Type("notes.txt\r");
  ASSERT_TRUE(screen_.WaitForTextAt(15, 10, "Processing Completed.")) << screen_.Dump();
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(screen_.Text(14, 10, 27), "Output file is :  NOTES.CAT");
  EXPECT_EQ(screen_.Text(0, 10, 46), kBanner);
  ExpectColours(0, 10, 46, kGrey);
  ExpectColours(14, 10, 27, kGrey);
  // The prompt, its box and the working line are blanked.
  EXPECT_EQ(screen_.Text(2, 10, 68), std::string(68, ' '));
  EXPECT_EQ(screen_.Text(3, 0, 55), std::string(55, ' '));
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{16, 0}));
  EXPECT_NE(ReadFileBytes(dir_.File("notes.cat")), "");
}

class OverwriteQuestion : public TerminalProgram {
 protected:
  void SetUp() override {
    WriteFileBytes(dir_.File("notes.cat"), "old");
    // The text is a pipe that gives its bytes only when the test is done looking at the
    // screen between the answer and the completion.
    ASSERT_EQ(mkfifo(dir_.File("notes.txt").c_str(), 0600), 0);
    StartAtPrompt();
    screen_.Type("notes.txt\r");
    ASSERT_TRUE(screen_.WaitForTextAt(7, 0, "Do you wish to continue? Y/N")) << screen_.Dump();
    // The box is drawn between two placements of the cursor in its cell.
    ASSERT_TRUE(screen_.WaitUntil([&] {
      return screen_.ColoursAt(7, 30) == kReverse && screen_.Cursor() == ScreenPos{7, 30};
    }));
  }
};

TEST_F(OverwriteQuestion, AskedInRowsFiveToSevenWithAOneCellBox) {
  EXPECT_EQ(screen_.Text(5, 0, 29), "File notes.cat already exists");
  EXPECT_EQ(screen_.Text(6, 0, 44), "Named file will be DESTROYED if you answer Y");
  ExpectColours(7, 29, 1, kCyan);
  ExpectColours(7, 30, 1, kReverse);
  ExpectColours(7, 31, 1, kCyan);
  screen_.Type(kCtrlC);  // the program is left without its answer
  EXPECT_EQ(Finish(), 128 + SIGINT);
  EXPECT_EQ(ReadFileBytes(dir_.File("notes.cat")), "old");
}

TEST_F(OverwriteQuestion, YLetsTheRunGoOn) {
  TypeEchoed("Y", 30);
  EXPECT_EQ(screen_.Text(7, 30, 1), "Y");
  EXPECT_EQ(screen_.ColoursAt(7, 30), kReverse);
  screen_.Type("\r");
  ASSERT_TRUE(screen_.WaitForTextAt(9, 3, "Processing continues.")) << screen_.Dump();
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(screen_.Text(row, 0, 44), std::string(44, ' '));
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{9, 44}));
  WriteFileBytes(dir_.File("notes.txt"), kSmallText);
  ASSERT_TRUE(screen_.WaitForTextAt(15, 10, "Processing Completed.")) << screen_.Dump();
  EXPECT_EQ(Finish(), 0);
  EXPECT_EQ(screen_.Text(9, 0, 29), std::string(29, ' '));
  EXPECT_NE(ReadFileBytes(dir_.File("notes.cat")), "old");
}

TEST_F(OverwriteQuestion, NCancelsTheProgram) {
  TypeEchoed("n", 30);
  screen_.Type("\r");
  ASSERT_TRUE(screen_.WaitForTextAt(8, 0, "Program cancelled")) << screen_.Dump();
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(screen_.Text(7, 30, 1), "n");  // the question and the answer stay
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{9, 0}));
  EXPECT_EQ(ReadFileBytes(dir_.File("notes.cat")), "old");
}

struct SmallScreen {
  const char* size;  // COLSxROWS
  int rows;
  int cols;
};

class TerminalTooSmall : public ::testing::TestWithParam<SmallScreen> {};

TEST_P(TerminalTooSmall, EndsWithFiveAndDrawsNothing) {
  TempDir dir;
  WriteFileBytes(dir.File("notes.txt"), kSmallText);
  PtyScreen screen(GetParam().rows, GetParam().cols);
  ASSERT_TRUE(screen.Start(ORVCAT_BINARY, dir.path()));
  EXPECT_EQ(screen.WaitForExit(), 5);
  EXPECT_EQ(screen.Output(), "");
  EXPECT_TRUE(SameMode(screen.ModeNow(), screen.ModeBefore()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, TerminalTooSmall,
                         ::testing::Values(SmallScreen{"40x25", 25, 40},
                                           SmallScreen{"80x24", 24, 80}),
                         NameFrom<&SmallScreen::size>());

TEST_F(TerminalProgram, ATerminalThatReportsNoSizeGetsTheScreen) {
  PtyScreen unsized(0, 0);
  ASSERT_TRUE(unsized.Start(ORVCAT_BINARY, dir_.path()));
  ASSERT_TRUE(unsized.WaitForTextAt(2, 10, "ENTER TEXT FILE DOS NAME")) << unsized.Dump();
  unsized.Type(kCtrlC);
  EXPECT_EQ(unsized.WaitForExit(), 128 + SIGINT);
}

struct StopCase {
  const char* label;
  const char* keys;  // typed, or empty to send the signal
  int sig;
};

class StoppedAtThePrompt : public TerminalProgram,
                           public ::testing::WithParamInterface<StopCase> {};

TEST_P(StoppedAtThePrompt, EndsWith128PlusTheSignalAndHandsTheTerminalBack) {
  StartAtPrompt();
  TypeEchoed("ab");
  if (GetParam().keys[0] != '\0') {
    screen_.Type(GetParam().keys);
  } else {
    screen_.Signal(GetParam().sig);
  }
  EXPECT_EQ(Finish(), 128 + GetParam().sig);
  EXPECT_FALSE(HasCatalogs());
  // The last screen stays; the shell's prompt comes below the console cursor.
  EXPECT_EQ(screen_.Text(2, 10, 24), "ENTER TEXT FILE DOS NAME");
  EXPECT_EQ(screen_.Text(2, 38, 2), "ab");
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{3, 0}));
}

// Every signal whose default action would end the program with the terminal raw.
INSTANTIATE_TEST_SUITE_P(
    Signals, StoppedAtThePrompt,
    ::testing::Values(StopCase{"CtrlC", kCtrlC, SIGINT}, StopCase{"Term", "", SIGTERM},
                      StopCase{"Hangup", "", SIGHUP}, StopCase{"Quit", "", SIGQUIT},
                      StopCase{"Pipe", "", SIGPIPE}, StopCase{"User1", "", SIGUSR1},
                      StopCase{"User2", "", SIGUSR2}, StopCase{"Alarm", "", SIGALRM},
                      StopCase{"VirtualAlarm", "", SIGVTALRM}, StopCase{"Profile", "", SIGPROF},
                      StopCase{"CpuLimit", "", SIGXCPU}, StopCase{"Io", "", SIGIO},
                      StopCase{"Power", "", SIGPWR}, StopCase{"RealTime", "", SIGRTMIN}),
    NameFrom<&StopCase::label>());

struct FaultCase {
  const char* label;
  int sig;
};

class FaultAtThePrompt : public TerminalProgram, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultAtThePrompt, HandsTheTerminalBackThenDiesOfTheSignal) {
  StartAtPrompt();
  TypeEchoed("ab");
  screen_.Signal(GetParam().sig);
  EXPECT_EQ(Finish(), 128 + GetParam().sig);
  EXPECT_EQ(screen_.EndSignal(), GetParam().sig);
  EXPECT_FALSE(HasCatalogs());
  EXPECT_EQ(screen_.Text(2, 38, 2), "ab");
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultAtThePrompt,
                         ::testing::Values(FaultCase{"Segv", SIGSEGV}, FaultCase{"Bus", SIGBUS},
                                           FaultCase{"Abort", SIGABRT}, FaultCase{"Fpe", SIGFPE},
                                           FaultCase{"Ill", SIGILL}, FaultCase{"Sys", SIGSYS},
                                           FaultCase{"Trap", SIGTRAP}),
                         NameFrom<&FaultCase::label>());

TEST_F(TerminalProgram, CtrlZSuspendsWithTheTerminalRestoredAndRedrawsOnResumption) {
  WriteFileBytes(dir_.File("notes.txt"), kSmallText);
  StartAtPrompt({.jobControl = true});
  TypeEchoed("not");
  screen_.Type("\x1a");
  ASSERT_TRUE(screen_.WaitForText(kStoppedMark)) << screen_.Dump();
  EXPECT_TRUE(SameMode(screen_.ModeNow(), screen_.ModeBefore()));
  EXPECT_EQ(screen_.Text(3, 0, 9), kStoppedMark);  // the shell writes below the prompt row
  screen_.Type("fg\n");
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.Text(3, 0, 9) != kStoppedMark; }))
      << screen_.Dump();
  ASSERT_TRUE(screen_.WaitForTextAt(2, 38, "not")) << screen_.Dump();
  ASSERT_TRUE(screen_.WaitUntil([&] { return screen_.Cursor() == ScreenPos{2, 41}; }));
  EXPECT_FALSE(SameMode(screen_.ModeNow(), screen_.ModeBefore()));
  ExpectColours(2, 38, 13, kReverse);
  screen_.Type("es.txt\r");
  ASSERT_TRUE(screen_.WaitForTextAt(15, 10, "Processing Completed.")) << screen_.Dump();
  EXPECT_EQ(Finish(), 0);
}

// Ctrl+Z under a shell without job control (`bash -c 'orvcat; true'`, `make run`): the shell
// above the wrapper may take the terminal back before the program's stop handler has restored
// it. Either way the mode is handed back while stopped, and `fg` redraws the screen once.
struct WrapperStopCase {
  const char* label;
  bool shellFirst;  // the shell takes the terminal before the handler runs, else Ctrl+Z races
};

class CtrlZUnderAWrapperShell : public TerminalProgram,
                                public ::testing::WithParamInterface<WrapperStopCase> {};

TEST_P(CtrlZUnderAWrapperShell, HandsTheTerminalBackAndRedrawsAfterFg) {
  WriteFileBytes(dir_.File("notes.txt"), kSmallText);
  StartAtPrompt({.jobControl = true, .wrapperShell = true});
  TypeEchoed("not");
  if (GetParam().shellFirst) {
    screen_.ShellStopsTheJob();
  } else {
    screen_.Type("\x1a");
  }
  ASSERT_TRUE(screen_.WaitForText(kStoppedMark)) << screen_.Dump();
  EXPECT_TRUE(screen_.WaitUntil([&] { return SameMode(screen_.ModeNow(), screen_.ModeBefore()); }))
      << "the terminal was left raw while the program is stopped";
  screen_.Type("fg\n");
  ASSERT_TRUE(screen_.WaitUntil([&] {
    return screen_.Text(2, 38, 3) == "not" && screen_.Cursor() == ScreenPos{2, 41} &&
           screen_.Text(3, 0, 9) != kStoppedMark;
  })) << screen_.Dump();
  EXPECT_FALSE(SameMode(screen_.ModeNow(), screen_.ModeBefore()));
  screen_.Type("es.txt\r");
  ASSERT_TRUE(screen_.WaitForTextAt(15, 10, "Processing Completed.")) << screen_.Dump();
  EXPECT_EQ(Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, CtrlZUnderAWrapperShell,
                         ::testing::Values(WrapperStopCase{"ShellTakesTheTerminalFirst", true},
                                           WrapperStopCase{"TypedCtrlZ", false}),
                         NameFrom<&WrapperStopCase::label>());

// A terminal window closed while a name is half typed, with SIGHUP ignored or not: the keyboard
// is gone, and that ends the program as a hang-up, never as the end of the name.
struct HangUpCase {
  const char* label;
  bool ignoreHangUp;
};

class TerminalGoneAway : public TerminalProgram,
                         public ::testing::WithParamInterface<HangUpCase> {};

TEST_P(TerminalGoneAway, EndsAsAHangUpAndCreatesNothing) {
  WriteFileBytes(dir_.File("HELP.TXT"), kSmallText);
  StartAtPrompt({.ignoreHangUp = GetParam().ignoreHangUp});
  TypeEchoed("HELP.TXT");
  screen_.HangUp();
  EXPECT_EQ(screen_.WaitForExit(), 128 + SIGHUP);
  EXPECT_FALSE(HasCatalogs());
}

INSTANTIATE_TEST_SUITE_P(HangUps, TerminalGoneAway,
                         ::testing::Values(HangUpCase{"SighupIgnored", true},
                                           HangUpCase{"SighupHandled", false}),
                         NameFrom<&HangUpCase::label>());

TEST_F(TerminalProgram, AClosedStandardOutputNeverLetsAMessageCommandTheTerminal) {
  // With descriptor 1 closed, the terminal opened again for drawing would take its place and
  // receive the messages raw; this name would then retitle the terminal.
  StartAtPrompt({.closeStdout = true});
  TypeEchoed("\x1b]0;PWNED\x1b\\");
  screen_.Type("\r");
  ASSERT_TRUE(screen_.WaitForTextAt(4, 0, "Cant open file '←]0;PWNED←\\'")) << screen_.Dump();
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(screen_.Title(), "");
  EXPECT_EQ(screen_.Output().find("\x1b]0;"), std::string::npos);
}

TEST_F(TerminalProgram, ANonBlockingTerminalWaitsForTheKeys) {
  WriteFileBytes(dir_.File("notes.txt"), kSmallText);
  StartAtPrompt({.nonBlocking = true});
  screen_.Drain(200);  // the program has long reached its first read
  screen_.Type("notes.txt\r");
  ASSERT_TRUE(screen_.WaitForTextAt(15, 10, "Processing Completed.")) << screen_.Dump();
  EXPECT_EQ(Finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.File(".cat")));
}

TEST_F(TerminalProgram, AnAltCombinationEndsTheFieldAndStoresNeitherByte) {
  StartAtPrompt();
  TypeEchoed("ab");
  screen_.Type("\x1bx");  // Alt+x: both bytes at once
  ASSERT_TRUE(screen_.WaitForTextAt(4, 0, "Cant open file 'ab'")) << screen_.Dump();
  EXPECT_EQ(Finish(), 1);
}

TEST_F(TerminalProgram, ShrinkingBelowTheWindowShowsTheSizeNeededThenRedrawsWhenItFits) {
  WriteFileBytes(dir_.File("notes.txt"), kSmallText);
  StartAtPrompt();
  TypeEchoed("no");
  const std::string needs =
      "orvcat needs at least 80 columns and 25 rows; now 70 columns, 24 rows.";
  screen_.Resize(24, 70);
  ASSERT_TRUE(screen_.WaitForTextAt(0, 0, needs.substr(0, 70))) << screen_.Dump();
  EXPECT_EQ(screen_.ColoursAt(0, 0), (CellColours{-1, -1}));
  EXPECT_EQ(screen_.Text(2, 0, 70), std::string(70, ' '));
  // Keys still go to the field while nothing of it shows.
  screen_.Type("t");
  screen_.Drain(200);
  EXPECT_EQ(screen_.Text(2, 0, 70), std::string(70, ' '));
  screen_.Resize(25, 80);
  ASSERT_TRUE(screen_.WaitUntil([&] {
    return screen_.Text(2, 10, 24) == "ENTER TEXT FILE DOS NAME" &&
           screen_.Text(2, 38, 3) == "not" && screen_.Cursor() == ScreenPos{2, 41};
  })) << screen_.Dump();
  ExpectColours(0, 0, 80, kCyan);
  ExpectColours(2, 38, 13, kReverse);
  screen_.Type("es.txt\r");
  ASSERT_TRUE(screen_.WaitForTextAt(15, 10, "Processing Completed.")) << screen_.Dump();
  EXPECT_EQ(Finish(), 0);
}

// A text whose 399th menu record is named with bytes that a terminal would take as commands:
// retitle, cursor home, bell.
std::string MenuLimitText(const std::string& name) {
  std::string text;
  for (int group = 0; group < 5; ++group) {
    text += "|T|group" + std::to_string(group) + "|\r\n";
    text += Repeat("|M|" + name + "|\r\n", 79);
  }
  return text;
}

TEST_F(TerminalProgram, ANameWithEscapeSequencesIsShownAsSymbolsOnly) {
  const std::string name = "\x1b]0;PWN\x07\x1b[H";
  WriteFileBytes(dir_.File("evil.txt"), MenuLimitText(name));
  StartAtPrompt();
  screen_.Type("evil.txt\r");
  const std::string second = " Program terminated abnormally because of error";
  ASSERT_TRUE(screen_.WaitForTextAt(5, 0, second + "←]0;PWN•←[H")) << screen_.Dump();
  const std::string first = " Max. number of main menu items exceeded (398).";
  EXPECT_EQ(screen_.Text(4, 0, static_cast<int>(first.size())), first);
  EXPECT_EQ(Finish(), 1);
  EXPECT_EQ(screen_.Title(), "");
  EXPECT_EQ(screen_.Bells(), 0);
  ExpectColours(5, 0, static_cast<int>(second.size()) + 11, kCyan);
  EXPECT_EQ(screen_.Cursor(), (ScreenPos{6, 0}));
  EXPECT_EQ(screen_.Output().find("\x1b]0;"), std::string::npos);
}

TEST_F(TerminalProgram, ATypedNameWithAColourSequenceChangesNoColour) {
  StartAtPrompt();
  TypeEchoed("\x1b[41m");
  screen_.Type("\r");
  ASSERT_TRUE(screen_.WaitForTextAt(4, 0, "Cant open file '←[41m'")) << screen_.Dump();
  EXPECT_EQ(Finish(), 1);
  ExpectColours(4, 0, 80, kCyan);
  ExpectColours(5, 0, 80, kCyan);
}

}  // namespace
}  // namespace orvcat::testing

namespace orvcat::testing {
namespace {

TEST_F(TerminalProgram, SigtermDuringTheScanLeavesAnEmptyCatalogAndTheTerminalRestored) {
  // The text is a pipe that is never closed, so the run is still scanning when the signal
  // comes.
  ASSERT_EQ(mkfifo(dir_.File("long.txt").c_str(), 0600), 0);
  StartAtPrompt();
  screen_.Type("long.txt\r");
  const int text = open(dir_.File("long.txt").c_str(), O_WRONLY);
  ASSERT_GE(text, 0);
  const std::string part = "|T|first|\r\n|M|item|\r\nSome text";
  ASSERT_EQ(write(text, part.data(), part.size()), static_cast<ssize_t>(part.size()));
  ASSERT_TRUE(screen_.WaitForTextAt(3, 2, kWorking)) << screen_.Dump();
  screen_.Signal(SIGTERM);
  EXPECT_EQ(Finish(), 128 + SIGTERM);
  close(text);
  EXPECT_EQ(ReadFileBytes(dir_.File("long.cat")), "");
  EXPECT_EQ(screen_.Text(3, 2, 45), kWorking);  // the last screen stays
}

TEST_F(TerminalProgram, SigtermWhileWorkersReadALargeTextRestoresTheTerminal) {
  // A sparse text so large that the workers reading it side by side are still at it when the
  // signal comes: the terminal is handed back and the catalog left empty all the same.
  const std::string path = dir_.File("big.txt");
  const int text = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(text, 0);
  const std::string first = "|T|first|\r\n";
  ASSERT_EQ(write(text, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  ASSERT_EQ(ftruncate(text, off_t{64} << 30), 0);
  close(text);
  StartAtPrompt();
  screen_.Type("big.txt\r");
  ASSERT_TRUE(screen_.WaitForTextAt(3, 2, kWorking)) << screen_.Dump();
  // The catalog is created just before the scan begins; the scan takes seconds.
  for (int i = 0; i < 500 && !std::filesystem::exists(dir_.File("big.cat")); ++i) usleep(10000);
  usleep(50000);
  screen_.Signal(SIGTERM);
  EXPECT_EQ(Finish(), 128 + SIGTERM);
  EXPECT_EQ(ReadFileBytes(dir_.File("big.cat")), "");
}

}  // namespace
}  // namespace orvcat::testing
