// File names as the tools show them: UTF-8 that a terminal only prints stays as it is, so an
// editor can open the file; every byte that could command a terminal, or is no part of a
// well-formed character, is escaped.

#include "common/name_escape.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/case_name.h"

namespace orvcat::tools {
namespace {

// One row of the table: the raw bytes of a name and the exact text EscapeFileName must return for
// them. A name that needs no escaping gives the same literal twice.
struct FileNameCase {
  // NameFrom builds the test's name from this member, and gtest refuses duplicate names within a
  // suite, so two rows must not share a label.
  const char* label;
  // This need not be valid UTF-8. It reaches EscapeFileName through c_str(), so a zero byte would
  // end the name there and no row can test one.
  std::string bytes;
  // An escaped byte becomes a backslash, x and two lower-case hex digits, so a refused three-byte
  // character grows to twelve characters. A line feed becomes \n and a backslash is doubled, which
  // keeps a real backslash distinct from one that begins an escape.
  std::string shown;
};

class EscapedFileNames : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(EscapedFileNames, KeepPrintableUtf8AndEscapeTheRest) {
  EXPECT_EQ(EscapeFileName(GetParam().bytes.c_str()), GetParam().shown);
}

// Many rows sit on a boundary: c2 a0 is U+00A0, just after the last C1 control; ed a0 80 would be
// U+D800, the first surrogate; f4 90 80 80 would be 0x110000, one past the last code point; c0 af
// would decode to 0x2F, a slash, in two bytes instead of one. U+10FFFF is well formed but a
// noncharacter, so it is escaped too. Some literals are split because a hex escape takes in every
// hex digit after it: unsplit, \x9b followed by 2J would read as \x9b2.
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
        FileNameCase{"Backslash", "a\\b", "a\\\\b"},
        // What reorders, splits or hides the text around it is escaped as a C1 control is.
        FileNameCase{"LineSeparator", "a\xe2\x80\xa8z", "a\\xe2\\x80\\xa8z"},
        FileNameCase{"ParagraphSeparator", "a\xe2\x80\xa9z", "a\\xe2\\x80\\xa9z"},
        FileNameCase{"ArabicLetterMark", "a\xd8\x9cz", "a\\xd8\\x9cz"},
        FileNameCase{"LeftToRightMark", "a\xe2\x80\x8ez", "a\\xe2\\x80\\x8ez"},
        FileNameCase{"RightToLeftMark", "a\xe2\x80\x8fz", "a\\xe2\\x80\\x8fz"},
        FileNameCase{"FirstEmbedding", "a\xe2\x80\xaaz", "a\\xe2\\x80\\xaaz"},
        FileNameCase{"RightToLeftOverride", "a\xe2\x80\xaez", "a\\xe2\\x80\\xaez"},
        FileNameCase{"FirstIsolate", "a\xe2\x81\xa6z", "a\\xe2\\x81\\xa6z"},
        FileNameCase{"PopIsolate", "a\xe2\x81\xa9z", "a\\xe2\\x81\\xa9z"},
        FileNameCase{"ByteOrderMark",
                     "\xef\xbb\xbf"
                     "a",
                     "\\xef\\xbb\\xbf"
                     "a"},
        FileNameCase{"FirstNoncharacterBlock", "\xef\xb7\x90", "\\xef\\xb7\\x90"},
        FileNameCase{"LastNoncharacterBlock", "\xef\xb7\xaf", "\\xef\\xb7\\xaf"},
        FileNameCase{"NoncharacterFffe", "\xef\xbf\xbe", "\\xef\\xbf\\xbe"},
        FileNameCase{"NoncharacterOfPlane1", "\xf0\x9f\xbf\xbf", "\\xf0\\x9f\\xbf\\xbf"},
        FileNameCase{"LastCodePoint", "\xf4\x8f\xbf\xbf", "\\xf4\\x8f\\xbf\\xbf"},
        // Their neighbours, and what scripts and emoji are made of, stay.
        FileNameCase{"ZeroWidthJoinerAndNonJoiner",
                     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8c",
                     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8c"},
        FileNameCase{"CombiningAccent", "e\xcc\x81", "e\xcc\x81"},
        FileNameCase{"Cjk", "\xe6\x96\x87\xe6\x9b\xb8", "\xe6\x96\x87\xe6\x9b\xb8"},
        FileNameCase{"VariationSelector", "\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4\xef\xb8\x8f"},
        FileNameCase{"TagSequenceOfAFlag",
                     "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xbf",
                     "\xf0\x9f\x8f\xb4\xf3\xa0\x81\xa7\xf3\xa0\x81\xa2\xf3\xa0\x81\xbf"},
        FileNameCase{"BesideTheSeparators", "\xe2\x80\xa7\xe2\x80\xaf", "\xe2\x80\xa7\xe2\x80\xaf"},
        FileNameCase{"BesideTheNoncharacters", "\xef\xb7\x8f\xef\xb7\xb0\xef\xbf\xbd",
                     "\xef\xb7\x8f\xef\xb7\xb0\xef\xbf\xbd"}),
    orvcat::testing::NameFrom<&FileNameCase::label>());

// The three ways a JSON string is made (written to a stream, appended to a string, put in a
// caller's room) give the same escapes, a long string included: the stream's is made in
// pieces of 256 bytes, and the escape of a byte at a piece's edge must not be split.
struct JsonStringCase {
  const char* label;
  std::string bytes;
  std::string json;
};

class JsonStrings : public ::testing::TestWithParam<JsonStringCase> {};

TEST_P(JsonStrings, EveryFormEscapesTheSame) {
  const JsonStringCase& c = GetParam();
  char* made = nullptr;
  size_t made_size = 0;
  std::FILE* stream = open_memstream(&made, &made_size);
  ASSERT_NE(stream, nullptr);
  WriteJsonString(stream, c.bytes.c_str());
  std::fclose(stream);
  const std::string written(made, made_size);
  std::free(made);
  EXPECT_EQ(written, c.json);

  std::string appended = "x";
  AppendJsonString(appended, c.bytes.c_str());
  EXPECT_EQ(appended, "x" + c.json);

  std::string room(JsonStringRoom(c.bytes.size()) + 1, '#');
  char* end = PutJsonString(room.data(), c.bytes.data(), c.bytes.size());
  EXPECT_EQ(std::string(room.data(), end), c.json);
  EXPECT_LE(static_cast<size_t>(end - room.data()), JsonStringRoom(c.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, JsonStrings,
    ::testing::Values(
        JsonStringCase{"Empty", "", "\"\""},
        JsonStringCase{"Plain", "HELP.TXT: line 2", "\"HELP.TXT: line 2\""},
        JsonStringCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonStringCase{"ShortEscapes", "\n\r\t", "\"\\n\\r\\t\""},
        JsonStringCase{"ControlAndDelete", "\x01\x1f\x7f", "\"\\u0001\\u001f\\u007f\""},
        JsonStringCase{"HighBytesAreCodePoints", "\xc4\xff", "\"\\u00c4\\u00ff\""},
        // Blocks of bytes are tested at once: each escape amid plain bytes, and the plain bytes
        // at the edges (a blank, '~') in a block of their own.
        JsonStringCase{
            "EscapesAmidPlainBytes",
            "abcdefgh"
            "ij\x7fk\"l\\m"
            "\x80nopqrst"
            "uvwxyz0\x1f"
            " ~ ~ ~ ~"
            "\x20\x21\x7e\x7d#[]/",
            "\"abcdefghij\\u007fk\\\"l\\\\m\\u0080nopqrstuvwxyz0\\u001f ~ ~ ~ ~ !~}#[]/\""},
        JsonStringCase{"EveryByteEscaped", std::string(300, '\x1a'),
                       "\"" +
                           [] {
                             std::string e;
                             for (int i = 0; i < 300; ++i) e += "\\u001a";
                             return e;
                           }() +
                           "\""},
        JsonStringCase{"EscapeAtAPiecesEdge", std::string(255, 'a') + "\"\n" + std::string(40, 'b'),
                       "\"" + std::string(255, 'a') + "\\\"\\n" + std::string(40, 'b') + "\""}),
    orvcat::testing::NameFrom<&JsonStringCase::label>());

// Every byte, at every place of the blocks tested at once and of the bytes after the last
// block, is given back by a JSON reader that takes each code point as a byte, and the string
// holds printable ASCII alone.
TEST(JsonStrings, EveryByteAtEveryPlaceReadsBack) {
  for (int b = 1; b < 256; ++b) {
    for (size_t place = 0; place < 40; ++place) {
      std::string bytes(40, 'a');
      bytes[place] = static_cast<char>(b);
      std::string json;
      AppendJsonString(json, bytes.c_str());
      std::string read;
      bool printable = json.size() >= 2 && json.front() == '"' && json.back() == '"';
      for (size_t i = 1; i + 1 < json.size(); ++i) {
        const char c = json[i];
        printable = printable && c >= 0x20 && c < 0x7F && c != '"';
        if (c != '\\') {
          read += c;
        } else if (json[i + 1] == 'u') {
          read += static_cast<char>(std::stoi(json.substr(i + 2, 4), nullptr, 16));
          i += 5;
        } else {
          const char e = json[++i];
          read += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
        }
      }
      EXPECT_TRUE(printable) << json;
      EXPECT_EQ(read, bytes) << "byte " << b << " at " << place;
    }
  }
}

}  // namespace
}  // namespace orvcat::tools
