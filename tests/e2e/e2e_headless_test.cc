// Runs of the real program without a terminal: text bytes and keys in; standard output, exit
// status and the catalog out.

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/marker_lines.h"
#include "support/records.h"
#include "support/run_binary.h"
#include "support/worked_example.h"

namespace orvcat::testing {
namespace {

// Checks the built program from outside: a test fills a fresh temporary folder, runs the binary
// there with a string of keys as its input, then compares what it printed, its exit status and the
// files it left. The folder must be complete before RunBinary, because a T.cat already there makes
// the program ask before it goes on. Cases that differ only in data are rows of a small struct run
// through one parameterized body; cases that need links, permissions or another user are tests of
// their own. The message constants here are shared pieces of the expected output.
const std::string kTerminated = "\n Program terminated abnormally because of error";
const std::string kEmptyCatalog = "";

std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// n marker lines "|K|<prefix>NNN|" numbered from 1.
std::string Numbered(char kind, const std::string& prefix, int n) {
  // The last two arguments are the first number and the count of digits, so ("m", 90) runs from
  // m001 to m090. The zero padding makes name order equal number order, which the limit cases rely
  // on when a catalog section is sorted.
  return MarkerLines(kind, prefix, n, 1, 3);
}

const std::string& kWorkedText = kWorkedExampleText;
const std::string& kWorkedCatalog = kWorkedExampleCatalog;

struct RunCase {
  // Becomes the test's name through NameFrom, so within one suite it must be unique and hold only
  // letters, digits and underscores.
  const char* label;
  std::string text;  // bytes of T.TXT
  // Compared whole, so a stray byte fails the case. A run that succeeds without an overwrite
  // question prints nothing.
  std::string out;   // exact standard output
  int status;
  // Sections come in a fixed order: #MK| has T items each followed by their M items, #JJ| the N
  // items, #CZ| the C and S items, #AA| the T items again. The number in a record is the raw byte
  // offset where the read of its marker line ended. In "|M|b|\r\n|M|a|\r\n" each line is 7 bytes,
  // so B gets 7 and A gets 14, and A comes first because M names are sorted.
  std::string catalog;  // plain bytes of T.cat; empty for an empty file
};

// Serves two suites, limits and reading rules. The reading cases rest on reads of at most 80
// characters: "|C|" with 77 z's fills one read, so its record says 80, its name is cut to 12
// characters, and the CR LF is a read of its own ending at 82. The next 7-byte line then ends at
// 89.
class HeadlessRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(HeadlessRun, GivesOutputStatusAndCatalog) {
  const RunCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), c.text);
  // The typed name ends with Enter, and the catalog takes its base name with .cat. No catalog
  // exists yet in the new folder, so no answer key is needed.
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("T.cat"))), c.catalog);
}

// Each group is one T line plus items_each M lines whose numbers restart at 1. T items use up menu
// records too: with 89 M items, four groups take 4 * 90 = 360, the fifth T makes 361 and m037
// makes 398, so m038 is the first past the limit.
std::string MenuOf(int groups, int items_each) {
  std::string text;
  for (int g = 0; g < groups; ++g)
    text += "|T|t" + std::to_string(g) + "|\r\n" + Numbered('M', "m", items_each);
  return text;
}

// Limit cases pass the limit by one and expect status 1. M items ahead of the first T still count
// toward the 89 of a group, although they are dropped once a T follows; with no T at all they
// stay, under a T with an empty name. The two numbers in the T + A message are the A count and the
// T count, and its wording depends on which kind came last. Equal N names come out with the later
// one first: offsets 16, then 6.
INSTANTIATE_TEST_SUITE_P(
    Texts, HeadlessRun,
    ::testing::Values(
        RunCase{"worked_example", kWorkedText, "", 0, kWorkedCatalog},
        RunCase{"empty_text", "", "", 0, "#MK|" + Rec('T', "", 0) + "#JJ|#CZ|#AA|"},
        RunCase{"no_t_items_one_group", "|M|b|\r\n|M|a|\r\n", "", 0,
                "#MK|" + Rec('T', "", 0) + Rec('M', "A", 14) + Rec('M', "B", 7) + "#JJ|#CZ|#AA|"},
        RunCase{"m_before_first_t_dropped", "|M|x|\r\n|T|t|\r\n", "", 0,
                "#MK|" + Rec('T', "T", 14) + "#JJ|#CZ|#AA|" + Rec('T', "T", 14)},
        RunCase{"equal_names_sort", "|N|B|\n|N|B|xxxx\n|N|A|\n", "", 0,
                "#MK|" + Rec('T', "", 0) + "#JJ|" + Rec('N', "A", 22) + Rec('N', "B", 16) +
                    Rec('N', "B", 6) + "#CZ|#AA|"},
        RunCase{"group_limit_90th_m", "|T|t|\r\n" + Numbered('M', "m", 90),
                "\n Exceeded max. number (89) of items for one main menu" + kTerminated, 1,
                kEmptyCatalog},
        RunCase{"group_limit_before_first_t", Numbered('M', "m", 90),
                "\n Exceeded max. number (89) of items for one main menu" + kTerminated, 1,
                kEmptyCatalog},
        RunCase{"n_limit_100th", Numbered('N', "n", 100),
                "\n Max. number (99) N type menu items exceeded" + kTerminated, 1, kEmptyCatalog},
        RunCase{"seventh_t", Numbered('T', "t", 7),
                "\n Too many top menu items (T + A > 6). 0, 7" + kTerminated, 1, kEmptyCatalog},
        RunCase{"third_a_after_four_t", Numbered('T', "t", 4) + Numbered('A', "a", 3),
                "\n Too many top menu items (T + A > 6)2. 3, 4" + kTerminated + ".", 1,
                kEmptyCatalog},
        RunCase{"fourth_t_after_three_a", Numbered('A', "a", 3) + Numbered('T', "t", 4),
                "\n Too many top menu items (T + A > 6). 3, 4" + kTerminated, 1, kEmptyCatalog},
        RunCase{"twentieth_c", Numbered('C', "c", 20),
                "\n Too many top menu items (A + C > 19)." + kTerminated, 1, kEmptyCatalog},
        RunCase{"six_a_then_fourteenth_c", Numbered('A', "a", 6) + Numbered('C', "c", 14),
                "\n Too many top menu items (A + C > 19)." + kTerminated, 1, kEmptyCatalog},
        RunCase{"c_after_untested_a", "|T|t|\r\n" + Numbered('C', "c", 19) + "|A|a|\r\n|C|x|\r\n",
                "\n Too many top menu items (A + C > 19)." + kTerminated, 1, kEmptyCatalog},
        // Five groups of 89 reach 398 records with the 38th M item of the fifth group's 89
        // (sorted: m038) making 399.
        RunCase{"menu_limit", MenuOf(5, 89),
                "\n Max. number of main menu items exceeded (398)." + kTerminated + "M038", 1,
                kEmptyCatalog},
        RunCase{"csa_list_full", Numbered('S', "s", 401),
                "\n Max. number of C, S and A items exceeded (400)." + kTerminated, 1,
                kEmptyCatalog}),
    NameFrom<&RunCase::label>());

// Several limits are sums over kinds, and one text meets them together: T 1 + 4 with one A is 6,
// one A with 18 C is 19, and 381 S with 18 C and one A is 400. Adding an item of one kind here can
// therefore break the limit of another.
TEST(HeadlessRunLimits, CountsJustWithinEveryLimitComplete) {
  // One below each limit: 89 M items in a group, 99 N, six T, 19 C with an A, 400 S.
  std::string text = "|T|t|\r\n" + Numbered('M', "m", 89) + Numbered('N', "n", 99) +
                     Numbered('T', "u", 4) + "|A|a|\r\n" + Numbered('C', "c", 18) +
                     Numbered('S', "s", 381);
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), text);
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.status, 0);
  std::string plain = PlainCatalog(ReadFileBytes(dir.File("T.cat")));
  // Only the outline is checked: the catalog starts with its first section and reaches its last
  // one, so the run was not cut short.
  EXPECT_EQ(plain.substr(0, 4), "#MK|");
  EXPECT_NE(plain.find("#AA|"), std::string::npos);
}

// Texts whose reading follows the DOS text-mode rules.
INSTANTIATE_TEST_SUITE_P(
    Reading, HeadlessRun,
    ::testing::Values(
        RunCase{"eof_byte_ends_text", "|T|a|\r\n\x1a|T|b|\r\n", "", 0,
                "#MK|" + Rec('T', "A", 7) + "#JJ|#CZ|#AA|" + Rec('T', "A", 7)},
        RunCase{"lone_cr_is_a_character", "|T|a\rb|\r\n", "", 0,
                "#MK|" + Rec('T', "A\rB", 9) + "#JJ|#CZ|#AA|" + Rec('T', "A\rB", 9)},
        RunCase{"last_line_without_line_end", "x\r\n|S|end|", "", 0,
                "#MK|" + Rec('T', "", 0) + "#JJ|#CZ|" + Bare('S', "END") + "#AA|"},
        RunCase{"eighty_character_marker_line", "|C|" + std::string(77, 'z') + "\r\n|C|c|\r\n", "",
                0,
                "#MK|" + Rec('T', "", 0) + "#JJ|#CZ|" + Rec('C', "ZZZZZZZZZZZZ", 80) +
                    Rec('C', "C", 89) + "#AA|"},
        RunCase{"marker_at_read_80_of_a_long_line",
                std::string(80, '-') + "|N|in|" + std::string(10, '-') + "\n", "", 0,
                "#MK|" + Rec('T', "", 0) + "#JJ|" + Rec('N', "IN", 97) + "#CZ|#AA|"},
        RunCase{"names",
                "|MxAbcdefghijklmnop|\r\n|M|fire drill|\r\n|M\r\n|M|\r\n|M|\x81\xc4z|\r\n"
                "|m|no|\r\n|X|no|\r\n",
                "", 0,
                "#MK|" + Rec('T', "", 0) + Rec('M', "", 42) + Rec('M', "\n", 47) +
                    Rec('M', "ABCDEFGHIJKL", 22) + Rec('M', "FIRE DRILL", 38) +
                    Rec('M', "\x81\xc4Z", 56) + "#JJ|#CZ|#AA|"},
        RunCase{"name_ends_with_line_feed", "|T|Safety\r\n", "", 0,
                "#MK|" + Rec('T', "SAFETY\n", 11) + "#JJ|#CZ|#AA|" + Rec('T', "SAFETY\n", 11)}),
    NameFrom<&RunCase::label>());

const std::string kQuestion =
    "\nFile T.cat already exists\nNamed file will be DESTROYED if you answer Y"
    "\nDo you wish to continue? Y/N";
// The runs of blanks are part of the exact output: four lines of 44 spaces, then 20 spaces after
// the text.
const std::string kContinues = "\n " + Repeat("\n" + std::string(44, ' '), 4) +
                               "\n   Processing continues." + std::string(20, ' ');

struct AnswerCase {
  const char* label;
  // An empty string means the input ends right after the name, with no answer given.
  std::string keys;  // after the typed name
  bool goes_on;
};

class OverwriteAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(OverwriteAnswer, DecidesWhetherTheCatalogIsReplaced) {
  const AnswerCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), kWorkedText);
  // The existing file brings up the question, and its text is a marker that shows later whether
  // the file was touched.
  WriteFileBytes(dir.File("T.cat"), "old catalog");
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r" + c.keys);
  if (c.goes_on) {
    EXPECT_EQ(run.out, kQuestion + kContinues);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("T.cat"))), kWorkedCatalog);
  } else {
    EXPECT_EQ(run.out, kQuestion + "\nProgram cancelled");
    EXPECT_EQ(run.status, 1);
    // Refusing must leave the old bytes as they were, so the catalog may not be opened for writing
    // before the answer is in.
    EXPECT_EQ(ReadFileBytes(dir.File("T.cat")), "old catalog");
  }
}

// Only Y or y goes on; anything else, an empty answer or the end of input cancels. The answer
// field holds one character, so in "yn" the n is refused and y stands, while 0x7f rubs out the n
// in "n\x7fy". A function key sequence ends the entry as Enter does: after Y it accepts, and alone
// it leaves the answer empty and cancels.
INSTANTIATE_TEST_SUITE_P(Answers, OverwriteAnswer,
                         ::testing::Values(AnswerCase{"upper_y", "Y\r", true},
                                           AnswerCase{"lower_y", "y\r", true},
                                           AnswerCase{"y_then_f1", "Y\x1b[11~", true},
                                           AnswerCase{"second_character_rung_away", "yn\r", true},
                                           AnswerCase{"backspace_then_y", "n\x7fy\r", true},
                                           AnswerCase{"upper_n", "N\r", false},
                                           AnswerCase{"lower_n", "n\r", false},
                                           AnswerCase{"other_character", "j\r", false},
                                           AnswerCase{"enter_alone", "\r", false},
                                           AnswerCase{"extended_key_alone", "\x1bOP", false},
                                           AnswerCase{"end_of_input", "", false}),
                         NameFrom<&AnswerCase::label>());

// A text or a catalog that cannot be opened: the one message, status 1, and a catalog left
// empty where it could be created.
struct OpenFailure {
  const char* label;
  // Covers a text path that exists but is a directory. Linux lets a directory be opened for
  // reading and fails only at the read, so this takes another path than a missing file yet must
  // give the same message.
  const char* directory;  // made in the folder first, or nullptr
  const char* typed;
  const char* out;
  const char* catalog;  // left empty, or nullptr when it cannot be created
};

class HeadlessOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(HeadlessOpenFailure, SaysWhatCannotBeOpenedAndLeavesNothingBehind) {
  const OpenFailure& c = GetParam();
  TempDir dir;
  if (c.directory != nullptr) {
    // Stops the test on failure, since without the directory the run would only repeat the
    // missing-file case.
    ASSERT_EQ(mkdir(dir.File(c.directory).c_str(), 0755), 0);
  }
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), std::string(c.typed) + "\r");
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.status, 1);
  if (c.catalog != nullptr) {
    // An empty result means the file was created and holds nothing; a missing file would read as
    // "<absent>".
    EXPECT_EQ(ReadFileBytes(dir.File(c.catalog)), "");
  }
}

// In "none/T.TXT" neither the text nor the catalog can be opened, and the message names the output
// file, so the catalog is opened before the text. That order is also why a text that fails to open
// leaves an empty catalog behind.
INSTANTIATE_TEST_SUITE_P(
    HeadlessFiles, HeadlessOpenFailure,
    ::testing::Values(OpenFailure{"TextThatCannotBeOpenedLeavesAnEmptyCatalog", nullptr, "nope.txt",
                                  "\nCant open file 'nope.txt'\n", "nope.cat"},
                      OpenFailure{"TextThatIsADirectoryCannotBeOpened", "D.TXT", "D.TXT",
                                  "\nCant open file 'D.TXT'\n", "D.cat"},
                      OpenFailure{"CatalogInAMissingFolderCannotBeOpened", nullptr, "none/T.TXT",
                                  "\nCan't open output file.", nullptr}),
    NameFrom<&OpenFailure::label>());

TEST(HeadlessFiles, FullDiskIsAWriteErrorAndNoSuccess) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), kWorkedText);
  // /dev/full opens normally and fails each write with "no space left", so the error shows only
  // once output is written. The link makes T.cat exist, hence the y among the keys.
  ASSERT_EQ(symlink("/dev/full", dir.File("T.cat").c_str()), 0);
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\ry\r");
  EXPECT_EQ(run.out, kQuestion + kContinues + "\nCan't write output file.");
  EXPECT_EQ(run.status, 1);
}

TEST(HeadlessFiles, DanglingLinkIsAskedAbout) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), kWorkedText);
  // A check that follows links would find nothing here and skip the question, and opening the
  // catalog for writing would then create the target. The link itself has to count as an existing
  // file.
  ASSERT_EQ(symlink("missing-target", dir.File("T.cat").c_str()), 0);
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\rn\r");
  EXPECT_EQ(run.out, kQuestion + "\nProgram cancelled");
  EXPECT_EQ(run.status, 1);
  // The target is still missing, so nothing was opened through the link.
  EXPECT_EQ(ReadFileBytes(dir.File("missing-target")), "<absent>");
}

// Root reads every file, so as root the program runs as nobody, through setpriv (util-linux,
// on every Debian system), in a directory and over files that nobody owns.
TEST(HeadlessFiles, UnreadableCatalogIsAskedAboutNotDestroyed) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), kWorkedText);
  WriteFileBytes(dir.File("T.cat"), "keep");
  // Write-only: a test for existence that tries to read the file would fail, take it for absent
  // and let the later write destroy it.
  ASSERT_EQ(chmod(dir.File("T.cat").c_str(), 0200), 0);
  BinaryRun run;
  if (geteuid() != 0) {
    run = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\rn\r");
  } else {
    // The entry lives in storage owned by the C library: it is not freed here, and a later lookup
    // may overwrite it.
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "no user nobody to run as";
    // The folder needs the new owner as well as the files, because the program must enter it and
    // read the text there. Mode 0200 then binds nobody as the catalog's owner.
    for (const std::string& path : {dir.path(), dir.File("T.TXT"), dir.File("T.cat")}) {
      ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << path;
    }
    const std::string uid = "--reuid=" + std::to_string(nobody->pw_uid);
    const std::string gid = "--regid=" + std::to_string(nobody->pw_gid);
    // setpriv changes the ids and then executes the program in its place, so output and status are
    // the program's own. Clearing the groups drops root's supplementary groups, which could
    // otherwise still grant access.
    run = RunBinary("/usr/bin/setpriv", dir.path(), "T.TXT\rn\r",
                    {uid, gid, "--clear-groups", ORVCAT_BINARY});
  }
  EXPECT_EQ(run.out, kQuestion + "\nProgram cancelled");
  EXPECT_EQ(run.status, 1);
  // Read permission has to come back before the comparison, or a test run by an ordinary user
  // could not read its own file.
  ASSERT_EQ(chmod(dir.File("T.cat").c_str(), 0600), 0);
  EXPECT_EQ(ReadFileBytes(dir.File("T.cat")), "keep");
}

// The base name keeps its case, and the added extension is lower case whether the typed one was
// .TXT or .txt. The single line "|T|a|\n" is 6 bytes, hence the 6 in both T records.
TEST(HeadlessNames, LowerCaseNameFormsTheCatalogAsTyped) {
  TempDir dir;
  WriteFileBytes(dir.File("report.txt"), "|T|a|\n");
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "report.txt\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PlainCatalog(ReadFileBytes(dir.File("report.cat"))),
            "#MK|" + Rec('T', "A", 6) + "#JJ|#CZ|#AA|" + Rec('T', "A", 6));
}

TEST(HeadlessNames, ThirteenthCharacterIsRungAway) {
  TempDir dir;
  // Only the 12-character name exists, so if the 13th key were kept the program would look for a
  // missing text and end with status 1. The empty text is enough, as it still yields a catalog.
  WriteFileBytes(dir.File("abcdefghijkl"), "");
  // "m" is the 13th key and is dropped; the typed name has no dot, so it is the base name.
  BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "abcdefghijklm\r");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(ReadFileBytes(dir.File("abcdefghijkl.cat")), "<absent>");
}

}  // namespace
}  // namespace orvcat::testing
