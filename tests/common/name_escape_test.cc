// File names as the tools show them: UTF-8 that a terminal only prints stays as it is, so an
// editor can open the file; every byte that could command a terminal, or is no part of a
// well-formed character, is escaped.

#include "common/name_escape.h"

#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"

namespace orvcat::tools {
namespace {

struct FileNameCase {
  const char* label;
  std::string bytes;
  std::string shown;
};

class EscapedFileNames : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(EscapedFileNames, KeepPrintableUtf8AndEscapeTheRest) {
  EXPECT_EQ(EscapeFileName(GetParam().bytes.c_str()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, EscapedFileNames,
    ::testing::Values(
        FileNameCase{"Ascii", "notes/HELP.TXT", "notes/HELP.TXT"},
        FileNameCase{"TwoByteLetter", "caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
        FileNameCase{"ThreeByteSymbol", "\xe2\x82\xac.txt", "\xe2\x82\xac.txt"},
        FileNameCase{"FourByteSymbol", "\xf0\x9f\x93\x84.txt", "\xf0\x9f\x93\x84.txt"},
        FileNameCase{"NoBreakSpaceIsTheFirstKept", "a\xc2\xa0z", "a\xc2\xa0z"},
        FileNameCase{"C1ControlInUtf8",
                     "\xc2\x9b"
                     "2J",
                     "\\xc2\\x9b2J"},
        FileNameCase{"EscAndBel", "\x1b]0;T\x07", "\\x1b]0;T\\x07"},
        FileNameCase{"LineFeed", "a\nb.c", "a\\nb.c"},
        FileNameCase{"LoneHighByte", "\xff.txt", "\\xff.txt"},
        FileNameCase{"CutSequence", "\xe2\x82", "\\xe2\\x82"},
        FileNameCase{"Overlong", "\xc0\xaf", "\\xc0\\xaf"},
        FileNameCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        FileNameCase{"PastTheLastCodePoint", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        FileNameCase{"Backslash", "a\\b", "a\\\\b"}),
    orvcat::testing::NameFrom<&FileNameCase::label>());

}  // namespace
}  // namespace orvcat::tools
