// orvcat-lint over small texts: each kind of finding, exactly as printed, and the status.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog_reader.h"
#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/lint_runs.h"
#include "support/marker_lines.h"

namespace orvcat::testing {
namespace {

// Drives one parameterised test from a table of rows, each pairing an input text with the output
// and status it must give. Small builders compose the long texts and the repetitive notes while
// the table is initialised, so a row crosses a limit by a count instead of by hundreds of literal
// lines. The test then writes a row's text to disk, lints it in a run of its own and compares both
// output streams and the status. The line numbers in the expected output are literals that rest on
// how many lines the builders emit, so a builder that gains or loses a line breaks the rows that
// use it.
struct FindingCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only characters
  // that GoogleTest accepts there; letters and digits are enough.
  const char* name;
  // A std::string and not a C string, because some texts hold NUL bytes. Those rows pass an
  // explicit length: BinaryBytes begins with a NUL, and without its length of 18 the text would
  // end up empty.
  std::string text;
  std::string findings;  // standard output, with "T.TXT" as the text's name
  // 0 when nothing is found, 1 when there are warnings but no error, 2 as soon as there is an
  // error: GroupLimitBeforeAnyT has one of each and expects 2.
  int status;
};

std::string GroupOf(const std::string& t_name, int ms, const std::string& m_prefix) {
  return "|T|" + t_name + "|\r\n" + MarkerLines('M', m_prefix, ms);
}

std::string Groups(int count, int ms) {
  std::string text;
  // The number in the T name keeps the groups apart, since two T items of the same name would add
  // a duplicate warning. The M names may repeat from group to group, because duplicates are
  // reported only within one group. A count above 6 would also cross the T + A limit and add
  // findings of its own.
  for (int g = 1; g <= count; ++g) text += GroupOf("G" + std::to_string(g), ms, "m");
  return text;
}

// The notes that follow a T + A error, one for each item counted before the limit was passed.
// Every item is packed into four characters, its kind letter and then a name of exactly three:
// "TT01AA02" means T item "T01" and A item "A02". Names are given in upper case, as lint prints
// them. An empty string gives no notes.
std::string TopNotes(const std::string& items) {
  std::string notes;
  int line = 1;
  // The step is the packed width of an item, so the length must be a multiple of four; a short
  // last item would give a cut name instead of a failure.
  for (size_t i = 0; i < items.size(); i += 4) {
    notes += "T.TXT:" + std::to_string(line++) + ":1: note: counted in T + A: " + items[i] +
             " item \"" + items.substr(i + 1, 3) + "\"\n";
  }
  return notes;
}

const FindingCase kCases[] = {
    {"Clean",
     "|T|Welcome|\r\n|M|Setup|\r\ntext\r\n|N|Index|\r\n|C|Help|\r\n|S|See|\r\n|A|About|\r\n", "",
     0},
    {"GroupLimit", GroupOf("Big", 91, "m"),
     "T.TXT:91:1: error: orvcat stops here: Exceeded max. number (89) of items for one main menu. "
     "M item takes group \"BIG\" to 90, 1 past the limit of 89\n"
     "T.TXT:1:1: note: group \"BIG\" begins here and holds 91 M items, 2 past the limit of 89\n",
     2},
    {"TwoGroupsPastTheLimit", Groups(2, 90),
     "T.TXT:91:1: error: orvcat stops here: Exceeded max. number (89) of items for one main menu. "
     "M item takes group \"G1\" to 90, 1 past the limit of 89\n"
     "T.TXT:1:1: note: group \"G1\" begins here and holds 90 M items, 1 past the limit of 89\n"
     "T.TXT:182:1: error: M item takes group \"G2\" to 90, 1 past the limit of 89\n"
     "T.TXT:92:1: note: group \"G2\" begins here and holds 90 M items, 1 past the limit of 89\n",
     2},
    {"GroupLimitBeforeAnyT", MarkerLines('M', "m", 90) + "|T|t|\r\n",
     "T.TXT:1:1: warning: the 90 M items from here to the first T item, on line 91, never reach "
     "the catalog\n"
     "T.TXT:90:1: error: orvcat stops here: Exceeded max. number (89) of items for one main menu. "
     "M item takes the M items before the first T item to 90, 1 past the limit of 89\n"
     "T.TXT:1:1: note: the M items before the first T item begin here (the first is \"M01\"); they "
     "are 90 M items, 1 past the limit of 89\n",
     2},
    {"NLimit", "|T|t|\r\n" + MarkerLines('N', "n", 101),
     "T.TXT:101:1: error: orvcat stops here: Max. number (99) N type menu items exceeded. N item "
     "takes N to 100, 1 past the limit of 99\n"
     "T.TXT:102:1: error: N item takes N to 101, 2 past the limit of 99\n",
     2},
    {"TopLimitAtT", MarkerLines('T', "t", 7),
     "T.TXT:7:1: error: orvcat stops here: Too many top menu items (T + A > 6). 0, 7. T item takes "
     "T + A to 7 (A 0, T 7), 1 past the limit of 6\n" +
         TopNotes("TT01TT02TT03TT04TT05TT06"),
     2},
    {"TopLimitAtA", MarkerLines('T', "t", 4) + MarkerLines('A', "a", 3),
     "T.TXT:7:1: error: orvcat stops here: Too many top menu items (T + A > 6)2. 3, 4. A item "
     "takes T + A to 7 (A 3, T 4), 1 past the limit of 6\n" +
         TopNotes("TT01TT02TT03TT04AA01AA02"),
     2},
    {"AcLimit", MarkerLines('A', "a", 6) + MarkerLines('C', "c", 14),
     "T.TXT:20:1: error: orvcat stops here: Too many top menu items (A + C > 19). C item takes "
     "A + C to 20, 1 past the limit of 19\n",
     2},
    // The fifth group's 38th M record in name order is the 399th record of the menu; orvcat
    // stops where the group closes, at the sixth T item.
    {"MenuLimitAtGroupClose", Groups(4, 89) + GroupOf("Fifth", 40, "m") + "|T|Sixth|\r\n",
     "T.TXT:402:1: error: orvcat stops here: Max. number of main menu items exceeded (398). "
     "Closing group \"FIFTH\" takes the main menu to 401, 3 past the limit of 398\n"
     "T.TXT:361:1: note: group \"FIFTH\" begins here, with 40 M items; the menu held 360 records "
     "before it\n"
     "T.TXT:399:1: note: M record \"M38\" is record 399 of the main menu\n",
     2},
    {"CsaListFull", "|T|t|\r\n" + MarkerLines('S', "s", 401),
     "T.TXT:402:1: error: orvcat stops here: Max. number of C, S and A items exceeded (400). S "
     "item takes the C, S and A items to 401, 1 past the limit of 400\n",
     2},
    {"ThreeLimits",
     "|T|t|\r\n" + MarkerLines('N', "n", 100) + MarkerLines('T', "u", 6) +
         MarkerLines('C', "c", 20),
     "T.TXT:101:1: error: orvcat stops here: Max. number (99) N type menu items exceeded. N item "
     "takes N to 100, 1 past the limit of 99\n"
     "T.TXT:107:1: error: T item takes T + A to 7, 1 past the limit of 6\n"
     "T.TXT:1:1: note: counted in T + A: T item \"T\"\n"
     "T.TXT:102:1: note: counted in T + A: T item \"U01\"\n"
     "T.TXT:103:1: note: counted in T + A: T item \"U02\"\n"
     "T.TXT:104:1: note: counted in T + A: T item \"U03\"\n"
     "T.TXT:105:1: note: counted in T + A: T item \"U04\"\n"
     "T.TXT:106:1: note: counted in T + A: T item \"U05\"\n"
     "T.TXT:127:1: error: C item takes A + C to 20, 1 past the limit of 19\n",
     2},
    {"CutName", "|T|Getting started|\r\n|M|abcdefghijklmnopqrstuvwxyz0123456789|\r\n",
     "T.TXT:1:1: warning: the name of this T item is cut at 12 characters: \"GETTING STAR\" is "
     "kept, \"ted\" is lost\n"
     "T.TXT:2:1: warning: the name of this M item is cut at 12 characters: \"ABCDEFGHIJKL\" is "
     "kept, \"mnopqrstuvwx\"... is lost\n",
     1},
    {"UnclosedName", "|T|Safety\r\n|M|\r\n",
     "T.TXT:1:1: warning: no '|' closes the name of this T item, so its name \"SAFETY\\n\" ends in "
     "a line feed\n"
     "T.TXT:2:1: warning: no '|' closes the name of this M item, so its name \"\\n\" ends in a "
     "line feed\n",
     1},
    {"EmptyName", "|T\r\n|M||\r\n",
     "T.TXT:1:1: warning: T item without a name\nT.TXT:2:1: warning: M item without a name\n", 1},
    // Table rules and rows have no letter right after the '|'; "|X|x|" is a row of
    // single-letter cells, as a keyboard table has.
    {"PassedOver",
     "|T|t|\r\n|m|x|\r\n|X|Exit|\r\n  |M|x|\r\n\t|M\r\n|---|---|\r\n| a | b |\r\n|X|x|\r\n"
     "  |m|y|\r\n",
     "T.TXT:2:1: warning: 'm' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat "
     "passes over this line\n"
     "T.TXT:3:1: warning: 'X' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat "
     "passes over this line\n"
     "T.TXT:4:1: warning: '|M' behind leading blanks: a marker line begins in column 1, so orvcat "
     "passes over this line; take out what stands before the '|'\n"
     "T.TXT:5:1: warning: '|M' behind leading tabs: a marker line begins in column 1, so orvcat "
     "passes over this line; take out what stands before the '|'\n"
     "T.TXT:9:1: warning: '|m' behind leading blanks: a marker line begins in column 1, so orvcat "
     "passes over this line\n",
     1},
    // A lower-case kind letter on a line that goes on past its first read: what follows there
    // may be more cells, so it is said apart as a row, however long the name runs.
    {"LowerKindOnALongLine", "|T|Keys|\r\n|m|" + std::string(100, 'x') + "\r\n",
     "T.TXT:2:1: warning: 'm' is no kind letter (kinds are upper case), so orvcat passes over "
     "this line, as it should a table row; if an M item was meant, write 'M' and end the line "
     "after the name\n",
     1},
    // A keyboard table's rows of letters that are no kind letter are passed over as meant; a
    // lower-case kind letter before more cells may be either, and is said apart.
    {"KeyboardRows",
     "|T|Keys|\r\n|Q|W|E|R|\r\n|Z|X|C|V|\r\n|q|w|e|r\r\n  |Q|W|\r\n|a|s|d|f|\r\n|m|x|\r\n"
     "|A|S|D|F|\r\n",
     "T.TXT:6:1: warning: 'a' is no kind letter (kinds are upper case), so orvcat passes over "
     "this line, as it should a table row; if an A item was meant, write 'A' and end the line "
     "after the name\n"
     "T.TXT:7:1: warning: 'm' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat "
     "passes over this line\n"
     "T.TXT:8:1: warning: more cells follow the name on this line: orvcat files it as A item "
     "\"S\" and reads nothing after the name; for a table row, put a blank right after its first "
     "'|'\n",
     1},
    // Digits and punctuation fill a keyboard row's cells as letters do; one cell, or a cell
    // of two characters, makes no row.
    {"KeyboardRowsWithPunctuation",
     "|T|Keys|\r\n|Z|X|C|V|B|N|M|,|.|/|\r\n|Q|1|\r\n|X|;|'|\r\n|Z|\r\n|Z|xy|\r\n",
     "T.TXT:5:1: warning: 'Z' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat "
     "passes over this line\n"
     "T.TXT:6:1: warning: 'Z' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat "
     "passes over this line\n",
     1},
    // Rows of a table that begin with '|' and a capital are marker lines all the same; one
    // that begins with "| " is not.
    {"TableRows",
     "|T|Pay|\r\n|Number    | Kind |\r\n|Total | 12 |\r\n|A|S|D|F|\r\n| Number | ok |\r\n"
     "|M |Overtime|\r\n",
     "T.TXT:2:1: warning: the third character is 'u', not '|': orvcat files this line as N item "
     "\"MBER    \", whose name begins at the fourth character ('m'); for a table row, put a blank "
     "right after its first '|'\n"
     "T.TXT:3:1: warning: the third character is 'o', not '|': orvcat files this line as T item "
     "\"TAL \", whose name begins at the fourth character ('t'); for a table row, put a blank "
     "right after its first '|'\n"
     "T.TXT:4:1: warning: more cells follow the name on this line: orvcat files it as A item "
     "\"S\" and reads nothing after the name; for a table row, put a blank right after its first "
     "'|'\n"
     "T.TXT:6:1: warning: the third character is ' ', not '|': orvcat files this line as M item "
     "\"\", whose name begins at the fourth character ('|'); for the marker line, write the line "
     "as '|M|Overtime|'; for a table row, put a blank right after its first '|'\n",
     1},
    // A mistyped marker line is offered the marker line first; one whose first cell would
    // draw a warning of its own, only the table row's way.
    {"MistypedMarkers", "|T|t|\r\n|Mx|\r\n|C  Help|\r\n|N |a very long name|\r\n",
     "T.TXT:2:1: warning: the third character is 'x', not '|': orvcat files this line as M item "
     "\"\", whose name begins at the fourth character ('|'); for the marker line, write the line "
     "as '|M|x|'; for a table row, put a blank right after its first '|'\n"
     "T.TXT:3:1: warning: the third character is ' ', not '|': orvcat files this line as C item "
     "\" HELP\", whose name begins at the fourth character (' '); for the marker line, write the "
     "line as '|C|Help|'; for a table row, put a blank right after its first '|'\n"
     "T.TXT:4:1: warning: the third character is ' ', not '|': orvcat files this line as N item "
     "\"\", whose name begins at the fourth character ('|'); for a table row, put a blank right "
     "after its first '|'\n",
     1},
    {"DoubledBar", "|T|t|\r\n||M|Bonuses|\r\n||x|\r\n",
     "T.TXT:2:1: warning: '||M|' begins with two bars, so orvcat passes over this line and the "
     "item is lost; a marker line begins with one\n",
     1},
    // The LF of an unclosed name has its own warning.
    {"NamesReadWrongly", "|T|t|\r\n|M| Payslips|\r\n|M|Tax  |\r\n|M|  |\r\n|M|a\tb|\r\n|M|c\n",
     "T.TXT:2:1: warning: the name of this M item, stored as \" PAYSLIPS\", begins with a blank, "
     "so it sorts before every letter; decide whether it should sort first, and if not, take out "
     "the blank\n"
     "T.TXT:3:1: warning: the name of this M item, stored as \"TAX  \", ends in blanks, which a "
     "reader does not see\n"
     "T.TXT:4:1: warning: the name of this M item, stored as \"  \", is blanks only, which a "
     "reader sees as no name\n"
     "T.TXT:5:1: warning: the name of this M item, stored as \"A\\tB\", holds a tab (0x09), a "
     "control byte that a reader sees as blanks; write one blank in its place\n"
     "T.TXT:6:1: warning: no '|' closes the name of this M item, so its name \"C\\n\" ends in a "
     "line feed\n",
     1},
    // A DEL is the control byte it is; a CR without a LF ends the line to a reader, so the
    // cells after it are no table row's, and the marker behind it is lost.
    {"ControlsInNames",
     "|T|t|\r\n|M|a\x7F"
     "b|\r\n|N|Network\r|N|Search|\r\n|M|Tax   \n",
     "T.TXT:2:1: warning: the name of this M item, stored as \"A\\x7fB\", holds a DEL (0x7F), a "
     "control byte that a reader does not see; take it out\n"
     "T.TXT:3:1: warning: the name of this N item, stored as \"NETWORK\\r\", holds a CR (0x0D) "
     "without a LF, which a reader takes for a line end and orvcat for a character of the name; "
     "in its place, close the name with a '|' and end the line with CR LF\n"
     "T.TXT:3:12: warning: '|N' follows a CR without a LF, where orvcat sees no line start: the "
     "item is lost; end the line before it with CR LF or LF\n"
     "T.TXT:4:1: warning: the name of this M item, stored as \"TAX   \\n\", has blanks before its "
     "line feed, which a reader does not see\n"
     "T.TXT:4:1: warning: no '|' closes the name of this M item, so its name \"TAX   \\n\" ends "
     "in a line feed\n",
     1},
    // The name ends at a NUL; a NUL as the third character moves the name one on.
    {"NulInMarker", std::string("|T|t|\r\n|M|ab\0cd|\r\n|M\0|y|\r\n", 26),
     "T.TXT:2:1: warning: a NUL byte, which a reader does not see, stands at column 6 of this "
     "marker line: orvcat files it as M item \"AB\", its name ended by the NUL; remove the NUL\n"
     "T.TXT:3:1: warning: a NUL byte, which a reader does not see, stands at column 3 of this "
     "marker line: orvcat files it as M item \"\", its name begun after it; remove the NUL\n",
     1},
    // Unseen bytes before the '|': the line is passed over, and what the item's loss does to
    // the groups is said.
    {"ControlBeforeMarker",
     std::string("|T|One|\r\n\f|T|Two|\r\n|M|Page|\r\n\0|N|Index|\r\n \x01|M|x|\r\n"
                 "\x7F|C|c|\r\n\f|q|w|\r\n",
                 66),
     "T.TXT:2:1: warning: a form feed (0x0C) stands before '|T' at the start of this line, where "
     "a reader does not see it: orvcat passes over the line, so T item \"TWO\" is lost, and the M "
     "items after it join group \"ONE\"; delete that byte before the '|'\n"
     "T.TXT:4:1: warning: a NUL byte (0x00) stands before '|N' at the start of this line, where a "
     "reader does not see it: orvcat passes over the line, so N item \"INDEX\" is lost; delete "
     "that byte before the '|'\n"
     "T.TXT:5:1: warning: a control byte (0x01) stands before '|M' at the start of this line, "
     "where a reader does not see it: orvcat passes over the line, so M item \"X\" is lost from "
     "group \"ONE\"; delete what stands before the '|'\n"
     "T.TXT:6:1: warning: a DEL byte (0x7F) stands before '|C' at the start of this line, where a "
     "reader does not see it: orvcat passes over the line, so C item \"C\" is lost; delete that "
     "byte before the '|'\n",
     1},
    {"ByteOrderMark", "\xEF\xBB\xBF|T|Top|\r\n|M|a|\r\n|T|Next|\r\n",
     "T.TXT:1:1: warning: the text begins with a UTF-8 byte order mark (EF BB BF), which a reader "
     "does not see: orvcat takes it for the first characters of this line and passes over the "
     "line, so T item \"TOP\" is lost, and the M items after it belong to no T item; save the "
     "text without a byte order mark\n"
     "T.TXT:2:1: warning: this M item comes before the first T item, on line 3, and never "
     "reaches the catalog\n",
     1},
    // The mark and what else keeps the line from being a marker line: each is said, with both
    // fixes.
    {"ByteOrderMarkAndATab", "\xEF\xBB\xBF\t|T|Top|\r\n|T|Next|\r\n",
     "T.TXT:1:1: warning: the text begins with a UTF-8 byte order mark (EF BB BF), which a reader "
     "does not see, and a tab before '|T': orvcat passes over the line, so T item \"TOP\" is "
     "lost, and the M items after it belong to no T item; save the text without a byte order "
     "mark and take out what stands before the '|'\n",
     1},
    {"ByteOrderMarkAndASecondBar", "\xEF\xBB\xBF||T|Top|\r\n|T|Next|\r\n",
     "T.TXT:1:1: warning: the text begins with a UTF-8 byte order mark (EF BB BF), which a reader "
     "does not see, and a second '|' before '|T': orvcat passes over the line, so T item \"TOP\" "
     "is lost, and the M items after it belong to no T item; save the text without a byte order "
     "mark and take out one '|'\n",
     1},
    {"ByteOrderMarkAndLowerCase", "\xEF\xBB\xBF  |t|Top|\r\n|T|Next|\r\n",
     "T.TXT:1:1: warning: the text begins with a UTF-8 byte order mark (EF BB BF), which a reader "
     "does not see, and blanks before '|t': orvcat passes over the line, so T item \"TOP\" is "
     "lost, and the M items after it belong to no T item; save the text without a byte order "
     "mark, take out what stands before the '|' and write 'T'\n",
     1},
    // Before a line that is no marker line it loses nothing.
    {"ByteOrderMarkBeforeProse", "\xEF\xBB\xBFWelcome\r\n|T|Top|\r\n", "", 0},
    {"ByteOrderMarkBeforeATableRule", "\xEF\xBB\xBF |---|\r\n|T|Top|\r\n", "", 0},
    {"Utf16", std::string("\xFF\xFE|\0T\0|\0T\0o\0p\0|\0\r\0\n\0", 20),
     "T.TXT: warning: the text holds no marker line: orvcat builds a catalog of one T record "
     "without a name; it looks like UTF-16, a NUL by every character, and orvcat reads bytes: "
     "save it as 8-bit text\n",
     1},
    // They get the one warning that says so, and none about their names.
    {"MItemsBeforeTheFirstT", "|M| a|\r\n|M|bbbbbbbbbbbbbbbbbb\r\ntext\r\n|T|t|\r\n|M|c|\r\n",
     "T.TXT:1:1: warning: the 2 M items from here to the first T item, on line 4, never reach the "
     "catalog\n",
     1},
    // Without any T item they reach the catalog, under a T record without a name.
    {"MItemsWithoutAnyT", "|M|a|\r\n|M|b|\r\n", "", 0},
    // A line of exactly 80 characters is read without its line end, whose CR or LF the
    // offset then falls on, as it falls inside a longer one; 79 characters are read whole.
    {"LongMarkerLine",
     "|T|t|" + std::string(80, 'x') + "\r\n|S|y|" + std::string(75, 'y') + "\r\n|S|z|" +
         std::string(75, 'z') + "\n|M|Keys|" + std::string(71, ' ') + "\r\n|S|w|" +
         std::string(74, 'w') + "\n",
     "T.TXT:1:1: warning: marker line of 80 characters or more: orvcat reads 80 characters at a "
     "time, its line end counted, so the T item's offset 80 falls inside the line, at column 81; "
     "end the line after the name's '|'\n"
     "T.TXT:2:1: warning: marker line of 80 characters or more: orvcat reads 80 characters at a "
     "time, its line end counted, so the S item's offset 167 falls inside the line, at column 81; "
     "end the line after the name's '|'\n"
     "T.TXT:3:1: warning: marker line of 80 characters or more: orvcat reads 80 characters at a "
     "time, its line end counted, so the S item's offset 249 falls inside the line, at column 81; "
     "end the line after the name's '|'\n",
     1},
    // UTF-8 in a name: its bytes as the DOS screen shows them, and the plain forms of the
    // typographic characters that have one; a byte of the PC character set is no UTF-8, nor
    // is a sequence cut short.
    {"Utf8InNames",
     "|T|A|\r\n|M|What\xE2\x80\x99s new|\r\n|M|Caf\xC3\xA9|\r\n|M|\xE2\x80\x9C"
     "A\xE2\x80\x9D \xE2\x80\xA6|\r\n|M|caf\x82|\r\n|M|\xE2\x80|\r\n",
     "T.TXT:2:1: warning: the name of this M item, stored as \"WHAT\\xe2\\x80\\x99S NEW\", holds "
     "UTF-8 bytes: the DOS screen shows it as \"WHAT\u0393\u00c7\u00d6S NEW\", and orvcat cuts "
     "names at 12 bytes, not characters; write \"\u2019\" as \"'\"\n"
     "T.TXT:3:1: warning: the name of this M item, stored as \"CAF\\xc3\\xa9\", holds UTF-8 bytes: "
     "the DOS screen shows it as \"CAF\u251c\u2310\", and orvcat cuts names at 12 bytes, not "
     "characters; decide which characters of the PC character set to write in their place\n"
     "T.TXT:4:1: warning: the name of this M item, stored as "
     "\"\\xe2\\x80\\x9cA\\xe2\\x80\\x9d \\xe2\\x80\\xa6\", holds UTF-8 bytes: the DOS screen "
     "shows it as \"\u0393\u00c7\u00a3A\u0393\u00c7\u00a5 \u0393\u00c7\u00aa\", and orvcat cuts "
     "names at 12 bytes, not characters; write \"\u201c\" as '\"', \"\u201d\" as '\"' and "
     "\"\u2026\" as \"...\"\n",
     1},
    // What makes a marker line long decides the fix: lone CRs, which an editor shows as line
    // ends; cells of a wide table row, which no cut makes a marker line; a name without its
    // '|'.
    {"LongMarkerLineCauses",
     "|T|A|\r\n|M|Palette|\rChoose a palette of 16 colours from the 256.\r" + std::string(40, 'y') +
         "\r\n|North    |West  |91       |" + std::string(60, 'a') + "|\r\n|M|" +
         std::string(90, 'b') + "\r\n",
     "T.TXT:2:1: warning: marker line of 80 characters or more to orvcat, which reads on past the "
     "CRs without a LF at columns 12 and 57: the M item's offset 87 falls inside the line, at "
     "column 81; put a LF after each of those CRs\n"
     "T.TXT:3:1: warning: marker line of 80 characters or more: orvcat reads 80 characters at a "
     "time, its line end counted, so the N item's offset 186 falls inside the line, at column 81; "
     "it reads as a table row: decide whether it is one, as the warning that follows says, or a "
     "marker line, which then ends after its name's '|'\n"
     "T.TXT:3:1: warning: the third character is 'o', not '|': orvcat files this line as N item "
     "\"RTH    \", whose name begins at the fourth character ('r'); for a table row, put a blank "
     "right after its first '|'\n"
     "T.TXT:4:1: warning: marker line of 80 characters or more: orvcat reads 80 characters at a "
     "time, its line end counted, so the M item's offset 277 falls inside the line, at column 81; "
     "decide where the marker line ends: orvcat takes only its first 79 characters and its line "
     "end as one read\n"
     "T.TXT:4:1: warning: the name of this M item is cut at 12 characters: \"BBBBBBBBBBBB\" is "
     "kept, \"bbbbbbbbbbbb\"... is lost\n",
     1},
    // A lone CR before a table row's line, which orvcat passes over as its author means; a tab
    // at a name's edge and inside it; a NUL as the third character before the name.
    {"FixesAsMeant",
     std::string("|T|A|\r\nTotals follow.\r|Sum|\r\n|M|\tFunctions|\r\n|M|\ta\tb\t|\r\n"
                 "|N\0Keys|\r\n",
                 66),
     "T.TXT:3:1: warning: the name of this M item, stored as \"\\tFUNCTIONS\", holds a tab (0x09), "
     "a control byte that a reader sees as blanks; take out the tab\n"
     "T.TXT:4:1: warning: the name of this M item, stored as \"\\tA\\tB\\t\", holds a tab (0x09), "
     "a "
     "control byte that a reader sees as blanks; take out the tabs at its edges and write one "
     "blank in place of each other tab\n"
     "T.TXT:5:1: warning: a NUL byte, which a reader does not see, stands at column 3 of this "
     "marker line: orvcat files it as N item \"KEYS\", its name begun after it; put a '|' in place "
     "of the NUL\n",
     1},
    {"MidLineMarker", std::string(80, 'x') + "|M|inside|\r\n" + std::string(160, 'y') + "|m|no\r\n",
     "T.TXT:1:81: warning: '|M' begins a read here, in the middle of a long line that orvcat "
     "reads 80 characters at a time, and orvcat files it as M item \"INSIDE\"; decide whether "
     "the line should be shorter than 81 characters or its '|' at column 81 moved\n",
     1},
    {"EarlyEnd", "|T|t|\r\nx\x1A|M|a|\r\n|M|b|\r\n|N|c|\r\n",
     "T.TXT:2:2: warning: a 0x1A byte ends the text here; orvcat reads nothing after it, and 2 "
     "marker lines follow\n",
     1},
    // At a line start the marker right behind it looks like a marker line of its own.
    // A 0x1A inside a name cuts it; one right after a name, as a DOS text ends, cuts nothing.
    {"EarlyEndInAName",
     "|T|t|\r\n|M|Ab\x1A"
     "cd|\r\n|M|x|\r\n",
     "T.TXT:2:1: warning: a 0x1A byte, which a reader does not see, ends the text inside the "
     "name of this M item: orvcat files it as \"AB\" and reads nothing after it; remove the "
     "0x1A\n"
     "T.TXT:2:6: warning: a 0x1A byte ends the text here; orvcat reads nothing after it, and 1 "
     "marker line follows\n",
     1},
    {"EarlyEndAfterAName", "|T|t|\r\n|M|Ab\x1A\r\n", "", 0},
    {"EarlyEndMarker", "|T|t|\r\n\x1A|M|a|\r\n|M|b|\r\n",
     "T.TXT:2:1: warning: a 0x1A byte, which a reader does not see, ends the text right before "
     "'|M': orvcat reads nothing after it, so M item \"A\" is lost from group \"T\"; 1 more marker "
     "line follows; remove the 0x1A\n",
     1},
    {"EndMarkAtTheEnd", "|T|t|\r\n\x1A\r\n", "", 0},
    // Blanks and NULs after it lose nothing.
    {"EndMarkBeforeBlanks", std::string("|T|t|\r\n\x1A  \0\0\r\n", 13), "", 0},
    {"CrLineEnds", "|T|Start|\rFirst steps.\r|M|Install|\rMore.\r|M|Run|\r" + std::string(90, 'x'),
     "T.TXT:1:10: warning: the lines of this text end in CR alone, and no LF: orvcat, which reads "
     "up to a LF, reads the whole text as one line and files only the marker lines that begin a "
     "read of 80 characters\n",
     1},
    // One lone CR in a text of CR LF lines, before a marker, and one in a long line.
    {"LoneCr",
     "|T|Start|\r\nFirst steps.\r|M|Install|\r\nx\r\n" + std::string(100, 'a') +
         "\r|S|y|\r\n"
         "\r|m|no|\r\n",
     "T.TXT:2:14: warning: '|M' follows a CR without a LF, where orvcat sees no line start: the "
     "item is lost; end the line before it with CR LF or LF\n"
     "T.TXT:4:102: warning: '|S' follows a CR without a LF, where orvcat sees no line start: the "
     "item is lost; end the line before it with CR LF or LF\n"
     "T.TXT:5:2: warning: '|m' follows a CR without a LF, where orvcat sees no line start: the "
     "item is lost; end the line before it with CR LF or LF and write 'M'\n",
     1},
    // Hidden twice: behind a lone CR and what keeps a marker line from column 1 as well.
    {"LoneCrAndMore",
     "|T|A|\r\nx\r\t|M|X|\r\nx\r  |M|Y|\r\nx\r\x01|N|Z|\r\nx\r||S|W|\r\nx\r\t|c|V|\r\n"
     "x\r|q|w|\r\nx\r\r\nx\r |---|\r\n",
     "T.TXT:2:3: warning: '|M' follows a CR without a LF and a tab, where orvcat sees no line "
     "start: the item is lost; end the line before it with CR LF or LF and take out what stands "
     "before the '|'\n"
     "T.TXT:3:3: warning: '|M' follows a CR without a LF and blanks, where orvcat sees no line "
     "start: the item is lost; end the line before it with CR LF or LF and take out what stands "
     "before the '|'\n"
     "T.TXT:4:3: warning: '|N' follows a CR without a LF and a control byte (0x01), where orvcat "
     "sees no line start: the item is lost; end the line before it with CR LF or LF and take out "
     "what stands before the '|'\n"
     "T.TXT:5:3: warning: '|S' follows a CR without a LF and a second '|', where orvcat sees no "
     "line start: the item is lost; end the line before it with CR LF or LF and take out one "
     "'|'\n"
     "T.TXT:6:3: warning: '|c' follows a CR without a LF and a tab, where orvcat sees no line "
     "start: the item is lost; end the line before it with CR LF or LF, take out what stands "
     "before the '|' and write 'C'\n",
     1},
    // A lone CR after a marker line's name: an editor may end the line there, orvcat reads on
    // to the LF and files the offset after it.
    {"CrInMarkerLine",
     "|T|Colours|\r\n|M|Palette|\rChoose a palette.\r\n|M|Mixing|\r\nMix.\r\n|M|Two|\ra\rb\r\n"
     "|M|Last|\rend",
     "T.TXT:2:1: warning: a CR without a LF stands at column 12 of this marker line, where an "
     "editor may end the line: orvcat reads on to the LF and files M item \"PALETTE\" at offset "
     "44, the start of line 3, so its topic begins there; put a LF after that CR\n"
     "T.TXT:5:1: warning: a CR without a LF stands at column 8 of this marker line, and 1 more "
     "after it, where an editor may end the line: orvcat reads on to the LF and files M item "
     "\"TWO\" at offset 75, the start of line 6, so its topic begins there; put a LF after each "
     "of those CRs\n"
     "T.TXT:6:1: warning: a CR without a LF stands at column 9 of this marker line, where an "
     "editor may end the line: orvcat reads on to the end and files M item \"LAST\" at offset "
     "87, the end of the text, so its topic begins there; put a LF after that CR\n",
     1},
    // A CR right before the LF, a lone CR after a line that files nothing, and one inside a
    // line of CR alone, which has its own warning.
    {"CrInMarkerLineNearMisses", "|T|Colours|\r\r\n|M|Palette|\r\ntext\rmore\r\n", "", 0},
    // Names within one group, among the T, N and C items; S and A names and names in different
    // groups are never shown side by side.
    {"DuplicateNames",
     "|T|a|\r\n|M|x|\r\n|M|y|\r\n|M|x|\r\n|T|b|\r\n|M|x|\r\n|T|a|\r\n|N|n|\r\n|N|n|\r\n|C|c|\r\n"
     "|C|c|\r\n|S|s|\r\n|S|s|\r\n|A|a|\r\n",
     "T.TXT:4:1: warning: M item \"X\" has the same name as the M item of line 2 in the same "
     "group; a reader cannot tell them apart\n"
     "T.TXT:2:1: note: the first M item \"X\"\n"
     "T.TXT:7:1: warning: T item \"A\" has the same name as the T item of line 1; a reader cannot "
     "tell them apart\n"
     "T.TXT:1:1: note: the first T item \"A\"\n"
     "T.TXT:9:1: warning: N item \"N\" has the same name as the N item of line 8; a reader cannot "
     "tell them apart\n"
     "T.TXT:8:1: note: the first N item \"N\"\n"
     "T.TXT:11:1: warning: C item \"C\" has the same name as the C item of line 10; a reader "
     "cannot tell them apart\n"
     "T.TXT:10:1: note: the first C item \"C\"\n",
     1},
    // orvcat builds a catalog of them all the same.
    {"EmptyText", "",
     "T.TXT: warning: the text holds no marker line: orvcat builds a catalog of one T record "
     "without a name\n",
     1},
    {"NoMarkerLine", "text\r\n| a | b |\r\n",
     "T.TXT: warning: the text holds no marker line: orvcat builds a catalog of one T record "
     "without a name\n",
     1},
    // Five groups fill the main menu to 398; the sixth T item's group closes at the end of the
    // text, where a seventh M record would take it past the limit.
    {"MenuLimitAtTheEnd", Groups(4, 89) + GroupOf("Fifth", 37, "m") + "|T|Sixth|\r\n|M|x|\r\n",
     "T.TXT:400:1: error: orvcat stops here: Max. number of main menu items exceeded (398). "
     "Closing group \"SIXTH\" takes the main menu to 400, 2 past the limit of 398 at the end of "
     "the text\n"
     "T.TXT:399:1: note: group \"SIXTH\" begins here, with 1 M item; the menu held 398 records "
     "before it\n"
     "T.TXT:400:1: note: M record \"X\" is record 400 of the main menu\n",
     2},
    {"BinaryBytes", std::string("\0\x01\n|M\0|\xff\xfe\r\r\n|\x1b[m|\n", 18),
     "T.TXT:2:1: warning: a NUL byte, which a reader does not see, stands at column 3 of this "
     "marker line: orvcat files it as M item \"\", its name begun after it; remove the NUL\n",
     1},
};

class LintFindings : public ::testing::TestWithParam<FindingCase> {};

// The checks are EXPECT and not ASSERT, so a row that fails shows its output, its error stream and
// its status together.
TEST_P(LintFindings, PrintsExactlyThese) {
  const FindingCase& c = GetParam();
  TempDir dir;
  // The bytes must reach the disk unchanged, because the expected lines and columns depend on each
  // CR, LF, NUL and 0x1A in them.
  WriteFileBytes(dir.File("T.TXT"), c.text);
  // The name passed here is the one lint puts before each finding, so it has to stay "T.TXT" as in
  // the table's expected output.
  const BinaryRun run = RunLint(dir, {"T.TXT"});
  // Compares the whole output, so an extra, missing or reordered finding fails the row as much as
  // a changed word.
  EXPECT_EQ(run.out, c.findings);
  // Holds for rows with errors too: findings belong on standard output, and a text that breaks a
  // limit is still a successful read.
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, c.status);
}

// Makes one test of each row, labelled through its name field, so that a failure points to the row
// and a single row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Texts, LintFindings, ::testing::ValuesIn(kCases),
                         NameFrom<&FindingCase::name>());

// A wide table row whose cell at column 81 reads as a T item, the M items after it, and the
// M items of its group in the catalog the built orvcat makes of the text.
struct RegroupCase {
  const char* name;
  std::string text;
  std::string findings;
  std::vector<std::string> taken;  // by name, in the menu's order
};

std::string WideRow(const std::string& at81) {
  return "|" + std::string(79, '-') + at81 + "\r\n";
}

const std::string kWideT = WideRow("|T|Wide   |");
const std::string kWideWarning =
    ": warning: '|T' begins a read here, in the middle of a long line that orvcat reads 80 "
    "characters at a time, and orvcat files it as T item \"WIDE   \"; decide whether the line "
    "should be shorter than 81 characters or its '|' at column 81 moved\n";

const RegroupCase kRegroupCases[] = {
    {"TakesTheMsUpToTheNextT",
     "|T|Colours|\r\n|M|Red|\r\n" + kWideT +
         "|M|Green|\r\n|M|Blue|\r\ntext\r\n|M|Pink|\r\n|T|Next|\r\n|M|Last|\r\n",
     "T.TXT:3:81" + kWideWarning +
         "T.TXT:3:81: note: T item \"WIDE   \" takes the 3 M items of lines 4 to 7 out of the "
         "group of T item \"COLOURS\" (line 1) into its own\n",
     {"BLUE", "GREEN", "PINK"}},
    // A cell at column 161 of the same row reads as an M item, which goes into its group.
    {"TakesAnMOfItsOwnLine",
     "|T|Colours|\r\n" + kWideT.substr(0, 91) + std::string(69, '-') + "|M|Row|  |\r\n",
     "T.TXT:2:81" + kWideWarning +
         "T.TXT:2:81: note: T item \"WIDE   \" takes the M item of line 2 out of the group of T "
         "item \"COLOURS\" (line 1) into its own\n"
         "T.TXT:2:161: warning: '|M' begins a read here, in the middle of a long line that "
         "orvcat reads 80 characters at a time, and orvcat files it as M item \"ROW\"; decide "
         "whether the line should be shorter than 161 characters or its '|' at column 161 "
         "moved\n",
     {"ROW"}},
    {"TakesNoneBeforeARealT",
     "|T|Colours|\r\n|M|Red|\r\n" + kWideT + "|T|Next|\r\n|M|Last|\r\n",
     "T.TXT:3:81" + kWideWarning +
         "T.TXT:3:81: note: T item \"WIDE   \" takes no M item and opens an empty group\n",
     {}},
    {"TakesNoneAtTheEnd",
     "|T|Colours|\r\n|M|Red|\r\n" + kWideT,
     "T.TXT:3:81" + kWideWarning +
         "T.TXT:3:81: note: T item \"WIDE   \" takes no M item and opens an empty group\n",
     {}},
    // A row before it, whose scan ahead stopped at the real T item, counted on from there.
    {"AfterAnotherRowAndARealT",
     "|T|Colours|\r\n" + WideRow("|T|Other  |") + "|M|Red|\r\n|T|Real|\r\n|M|Sky|\r\n" + kWideT +
         "|M|Green|\r\n\r\n|M|Blue|\r\n",
     "T.TXT:2:81: warning: '|T' begins a read here, in the middle of a long line that orvcat "
     "reads 80 characters at a time, and orvcat files it as T item \"OTHER  \"; decide whether "
     "the line should be shorter than 81 characters or its '|' at column 81 moved\n"
     "T.TXT:2:81: note: T item \"OTHER  \" takes the M item of line 3 out of the group of T "
     "item \"COLOURS\" (line 1) into its own\n"
     "T.TXT:6:81" +
         kWideWarning +
         "T.TXT:6:81: note: T item \"WIDE   \" takes the 2 M items of lines 7 to 9 out of the "
         "group of T item \"REAL\" (line 4) into its own\n",
     {"BLUE", "GREEN"}},
    // Without a T item before it, it heads the first group, and the M items before it are lost.
    {"OpensTheFirstGroup",
     "|M|Red|\r\n" + kWideT + "|M|Green|\r\n|M|Blue|\r\n",
     "T.TXT:1:1: warning: this M item comes before the first T item, on line 2, and never "
     "reaches the catalog\n"
     "T.TXT:2:81" +
         kWideWarning +
         "T.TXT:2:81: note: T item \"WIDE   \" takes the 2 M items of lines 3 to 4 into its "
         "group, the first of the text\n",
     {"BLUE", "GREEN"}},
};

class LintRegroups : public ::testing::TestWithParam<RegroupCase> {};

// The M records that follow the T record named t_name in the catalog's menu.
std::vector<std::string> GroupInCatalog(const std::string& stored, const std::string& t_name) {
  auto contents = std::make_unique<CatalogContents>();
  const CatalogReadResult read =
      ReadCatalog(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), *contents);
  EXPECT_TRUE(read.ok) << (read.ok ? "" : read.fault);
  std::vector<std::string> names;
  const MenuRecords& menu = contents->MenuList;
  int i = 0;
  while (i < menu.count && !(menu.records[i].kind == 'T' && menu.records[i].name == t_name)) ++i;
  EXPECT_LT(i, menu.count) << "no T record " << t_name;
  for (++i; i < menu.count && menu.records[i].kind == 'M'; ++i) {
    names.emplace_back(menu.records[i].name);
  }
  return names;
}

TEST_P(LintRegroups, NamesTheMsOrvcatPutsInTheGroup) {
  const RegroupCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), c.text);
  const BinaryRun run = RunLint(dir, {"T.TXT"});
  EXPECT_EQ(run.out, c.findings);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(GroupInCatalog(BuildCatalog(dir, "T.TXT", c.text), "WIDE   "), c.taken);
}

INSTANTIATE_TEST_SUITE_P(Texts, LintRegroups, ::testing::ValuesIn(kRegroupCases),
                         NameFrom<&RegroupCase::name>());

// Read from a pipe, the text cannot be read ahead, and the note names no lines.
TEST(LintRegroupsInAPipe, SaysWhichMsMoveWithoutTheirLines) {
  TempDir dir;
  const BinaryRun run = RunBinary(ORVCAT_LINT_BINARY, dir.path(), kRegroupCases[0].text, {"-"});
  EXPECT_EQ(run.out,
            "-:3:81" + kWideWarning +
                "-:3:81: note: T item \"WIDE   \" takes the M items after it, up to the next T "
                "item, out of the group of T item \"COLOURS\" (line 1) into its own\n");
}

}  // namespace
}  // namespace orvcat::testing
