// The window model after scripted runs of the whole program: texts, rows, columns and
// attributes of every screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "catalog/catalog_writer.h"
#include "console/console.h"
#include "driver/program.h"
#include "driver/screens.h"
#include "files/posix_files.h"
#include "run/catalog_run.h"
#include "support/run_binary.h"
#include "support/scripted_backend.h"

namespace orvcat::testing {
namespace {

// A whole program run in a temporary directory, with keys scripted.
class ScriptedProgram : public ::testing::Test {
 protected:
  // Input files are written through dir_.File(), but the keys type bare names such as T.TXT, so
  // the working directory has to be dir_ before a run starts.
  void SetUp() override {
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    storage_ = std::make_unique<RunStorage>();
    writer_ = std::make_unique<CatalogWriter>();
  }
  // GoogleTest destroys the fixture's members after TearDown, so the process has already left the
  // directory when dir_ goes.
  void TearDown() override { ASSERT_EQ(chdir("/"), 0); }

  // Returns the program's exit status. The backend is kept in a member, not a local, so a test can
  // still read what was printed after the run.
  int Run(const std::string& keys) {
    backend_ = std::make_unique<ScriptedBackend>(keys);
    OpenConsole(console_, *backend_);
    PosixFiles files;
    return RunProgram(console_, files, *writer_, *storage_);
  }
  const Window& Screen() const { return console_.window; }
  std::string Text(int row, int col, int n) const { return CellText(Screen(), row, col, n); }
  // Expects the cells from (row, col) to read expected.
  void ExpectText(int row, int col, const std::string& expected) const {
    // The length comes from expected, so trailing blanks in it are compared too.
    EXPECT_EQ(Text(row, col, static_cast<int>(expected.size())), expected)
        << "at row " << row << ", column " << col;
  }
  uint8_t Attr(int row, int col) const { return Screen().cells[row][col].attr; }
  // True when cells [col, col + n) of row all hold a space.
  bool Blank(int row, int col, int n) const { return Text(row, col, n) == std::string(n, ' '); }

  // Members are destroyed in reverse order: console_ goes before the backend it was opened on, and
  // dir_ goes last.
  TempDir dir_;
  std::unique_ptr<RunStorage> storage_;
  std::unique_ptr<CatalogWriter> writer_;
  std::unique_ptr<ScriptedBackend> backend_;
  Console console_{};
};

// Calls the screen steps one by one instead of Run(), because a completed run blanks the prompt
// row and changes the title's attribute.
TEST_F(ScriptedProgram, PromptScreenBeforeAndDuringInput) {
  backend_ = std::make_unique<ScriptedBackend>("ab\r");
  OpenConsole(console_, *backend_);
  ASSERT_EQ(SetUpScreen(console_), 0);
  char typed[13];
  AskTextFileName(console_, typed);
  EXPECT_STREQ(typed, "ab");

  ExpectText(0, 10, "Orvane - CATALOG CONSTRUCTION MODULE.Nov. 1988");
  EXPECT_EQ(Attr(0, 10), 0x03);
  // The box covers the prompt's fifth dot; four stay visible in front of it.
  ExpectText(2, 10, "ENTER TEXT FILE DOS NAME....");
  // The prompt's 28 visible characters fill columns 10 to 37, so this is its last dot. With column
  // 51 below, it pins both edges of the 13-cell input box, 38 to 50.
  EXPECT_EQ(Attr(2, 37), 0x03);
  ExpectText(2, 38, "ab           ");
  for (int col = 38; col <= 50; ++col) EXPECT_EQ(Attr(2, col), 0x70) << col;
  EXPECT_EQ(Attr(2, 51), 0x03);
  EXPECT_TRUE(Blank(3, 0, 29));
  EXPECT_EQ(Screen().cursorRow, 2);
  // Two characters typed from column 38 leave the cursor at 40.
  EXPECT_EQ(Screen().cursorCol, 40);
  EXPECT_EQ(Screen().textAttr, 0x07);

  ShowWorkingLine(console_);
  ExpectText(3, 2, "Catalog of Text File Locations being created.");
  EXPECT_EQ(Attr(3, 2), 0x07);
  // The cursor stands at the start of the working line, not after its text. The row matters to
  // later output, as a message that begins with a line feed then lands in row 4.
  EXPECT_EQ(Screen().cursorRow, 3);
  EXPECT_EQ(Screen().cursorCol, 2);
}

TEST_F(ScriptedProgram, CompletionScreen) {
  WriteFileBytes(dir_.File("report.txt"), "|T|a|\r\n");
  ASSERT_EQ(Run("report.txt\r"), 0);
  ExpectText(0, 10, "Orvane - CATALOG CONSTRUCTION MODULE.Nov. 1988");
  EXPECT_EQ(Attr(0, 10), 0x07);
  EXPECT_TRUE(Blank(2, 0, 80));
  // Blank cells can still carry the input box's 0x70, so the attribute is checked apart from the
  // text.
  EXPECT_EQ(Attr(2, 38), 0x07);
  for (int row = 3; row <= 5; ++row) EXPECT_TRUE(Blank(row, 0, 55)) << row;
  for (int row = 6; row <= 13; ++row) EXPECT_TRUE(Blank(row, 0, 29)) << row;
  ExpectText(14, 10, "Output file is :  REPORT.CAT ");
  // "Output file is :" and two blanks take 18 cells from column 10, so the name starts at 28.
  EXPECT_EQ(Attr(14, 28), 0x07);
  ExpectText(15, 10, "Processing Completed.");
  EXPECT_EQ(Screen().cursorRow, 15);
  EXPECT_EQ(Screen().cursorCol, 10);
  // A completed run shows its result in the window alone; a stopped run also prints its message
  // through the backend.
  EXPECT_EQ(backend_->printed, "");
}

TEST_F(ScriptedProgram, ShownNameKeepsCaseFromTheFourteenthCharacter) {
  WriteFileBytes(dir_.File("abcdefghij.t"), "");
  ASSERT_EQ(Run("abcdefghij.t\r"), 0);
  // The ten-letter stem makes the catalog name 14 characters long: the first 13 are shown in
  // capitals and the final t stays as it was.
  ExpectText(14, 28, "ABCDEFGHIJ.CAt");
}

TEST_F(ScriptedProgram, OverwriteQuestionAndRefusal) {
  WriteFileBytes(dir_.File("T.TXT"), "");
  WriteFileBytes(dir_.File("T.cat"), "old");
  ASSERT_EQ(Run("T.TXT\rn\r"), 1);
  ExpectText(5, 0, "File T.cat already exists");
  ExpectText(6, 0, "Named file will be DESTROYED if you answer Y");
  ExpectText(7, 0, "Do you wish to continue? Y/N");
  // The question ends at column 27; the answer is echoed at column 30 in the input attribute.
  ExpectText(7, 30, "n");
  EXPECT_EQ(Attr(7, 30), 0x70);
  ExpectText(8, 0, "Program cancelled");
  // The prompt and the working line stay; no completion text.
  ExpectText(3, 2, "Catalog");
  EXPECT_TRUE(Blank(14, 10, 20));
}

TEST_F(ScriptedProgram, OverwriteAcceptedBlanksTheQuestion) {
  WriteFileBytes(dir_.File("T.TXT"), "|N|x|\r\n");
  WriteFileBytes(dir_.File("T.cat"), "old");
  ASSERT_EQ(Run("T.TXT\ry\r"), 0);
  ExpectText(14, 10, "Output file is :");
  // 44 columns is the length of the longest question line, the one about DESTROYED.
  for (int row = 5; row <= 8; ++row) EXPECT_TRUE(Blank(row, 0, 44)) << row;
  EXPECT_TRUE(Blank(9, 0, 29));  // ClearWorkRows blanked "Processing continues." too
}

TEST_F(ScriptedProgram, ProcessingContinuesStandsInRowNine) {
  std::string text = "|T|t|\r\n";
  // One more M item than the 89 a main menu may hold. The run stops with an error, so the final
  // clearing is not reached and row 9 keeps its text.
  for (int i = 0; i < 90; ++i) text += "|M|m|\r\n";
  WriteFileBytes(dir_.File("T.TXT"), text);
  WriteFileBytes(dir_.File("T.cat"), "old");
  ASSERT_EQ(Run("T.TXT\rY\r"), 1);
  for (int row = 5; row <= 8; ++row) EXPECT_TRUE(Blank(row, 0, 44)) << row;
  ExpectText(9, 0, "   Processing continues.");
  ExpectText(10, 0, " Exceeded max. number (89) of items for one main menu");
  ExpectText(11, 0, " Program terminated abnormally because of error");
}

TEST_F(ScriptedProgram, LimitMessageBeginsBelowTheWorkingLine) {
  WriteFileBytes(dir_.File("T.TXT"), "|T|1|\n|T|2|\n|T|3|\n|T|4|\n|T|5|\n|T|6|\n|T|7|\n");
  ASSERT_EQ(Run("T.TXT\r"), 1);
  ExpectText(3, 2, "Catalog of Text File Locations being created.");
  // The A count comes first, then T: no A lines and seven T lines make 7, over the limit of 6.
  ExpectText(4, 0, " Too many top menu items (T + A > 6). 0, 7");
  ExpectText(5, 0, " Program terminated abnormally because of error");
  EXPECT_EQ(backend_->printed,
            "\n Too many top menu items (T + A > 6). 0, 7"
            "\n Program terminated abnormally because of error");
}

TEST_F(ScriptedProgram, ScreenTooSmallEndsWithFiveAndShowsNothing) {
  // Run() always takes the backend's default size, so this test builds its own.
  backend_ = std::make_unique<ScriptedBackend>("T.TXT\r", 25, 40);
  OpenConsole(console_, *backend_);
  PosixFiles files;
  EXPECT_EQ(RunProgram(console_, files, *writer_, *storage_), 5);
  EXPECT_EQ(backend_->shows, 0);
  EXPECT_EQ(backend_->printed, "");
  // The size is checked before the prompt, so the scripted name stays unread.
  EXPECT_EQ(backend_->keysRead, 0);
}

}  // namespace
}  // namespace orvcat::testing
