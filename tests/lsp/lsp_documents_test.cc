// The language server's view of a buffer: edits, encodings and positions, and the outline,
// hovers and quick fixes it gives of the catalog orvcat builds from it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "lsp/hover.h"
#include "lsp/position_map.h"
#include "support/case_name.h"
#include "support/lint_runs.h"
#include "support/lsp_session.h"
#include "support/marker_lines.h"
#include "support/worked_example.h"

namespace orvcat::testing {
namespace {

constexpr char kUri[] = "file:///HELP.TXT";

Json Initialize(const char* encoding, const char* units) {
  Json params = {{"capabilities", {{"general", {{"positionEncodings", {units}}}}}}};
  if (encoding != nullptr) params["initializationOptions"] = {{"encoding", encoding}};
  return params;
}

// A session with one open buffer.
struct Buffer {
  LspSession session;
  std::vector<Json> opened;

  explicit Buffer(const std::string& text, const char* encoding = nullptr,
                  const char* units = "utf-16") {
    session.Start(Initialize(encoding, units));
    opened = session.Send(LspNotification("textDocument/didOpen", OpenParams(kUri, text)));
  }
  const std::string& Bytes() const { return session.server.store().Find(kUri)->bytes; }
  std::vector<Json> Change(Json changes) {
    Json params = {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                   {"contentChanges", std::move(changes)}};
    return session.Send(LspNotification("textDocument/didChange", std::move(params)));
  }
  Json Ask(const char* method, Json params) {
    params["textDocument"] = {{"uri", kUri}};
    const std::vector<Json> replies = session.Send(LspRequest(5, method, std::move(params)));
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Json() : replies[0].value("result", Json());
  }
};

Json Change(int64_t line0, int64_t char0, int64_t line1, int64_t char1, const char* text) {
  return {{"range",
           {{"start", {{"line", line0}, {"character", char0}}},
            {"end", {{"line", line1}, {"character", char1}}}}},
          {"text", text}};
}

// --- Edits: where each lands in the buffer's bytes ---

struct EditCase {
  const char* what;
  const char* encoding;
  const char* units;
  std::string text;
  Json changes;
  std::string bytes;  // the buffer after the changes
};

const EditCase kEdits[] = {
    {"typed after a CR that the LF after it joins", nullptr, "utf-16", "|T|a|\r\nab\n",
     Json::array({Change(1, 2, 1, 2, "\r"), Change(1, 3, 1, 3, "x")}), "|T|a|\r\nabx\r\n"},
    {"start of a line", nullptr, "utf-16", "|T|abc|\r\nline two\r\n",
     Json::array({Change(1, 0, 1, 0, "X")}), "|T|abc|\r\nXline two\r\n"},
    {"middle of a line", nullptr, "utf-16", "|T|abc|\r\nline two\r\n",
     Json::array({Change(0, 3, 0, 6, "xyz")}), "|T|xyz|\r\nline two\r\n"},
    {"end of a line, before its CR LF", nullptr, "utf-16", "|T|abc|\r\nline two\r\n",
     Json::array({Change(0, 7, 0, 7, "!")}), "|T|abc|!\r\nline two\r\n"},
    {"across lines", nullptr, "utf-16", "|T|abc|\r\nline two\r\n",
     Json::array({Change(0, 5, 1, 4, "Q")}), "|T|abQ two\r\n"},
    {"a character past the line end stands for the end", nullptr, "utf-16", "ab\ncd\n",
     Json::array({Change(0, 99, 0, 99, "!")}), "ab!\ncd\n"},
    {"a line past the last stands for the end", nullptr, "utf-16", "ab\n",
     Json::array({Change(7, 0, 9, 3, "|N|n|\n")}), "ab\n|N|n|\n"},
    {"an end before the start", nullptr, "utf-16", "abcdef\n",
     Json::array({Change(0, 4, 0, 1, "")}), "aef\n"},
    {"the whole buffer, then a range in it", nullptr, "utf-16", "old\n",
     Json::array({{{"text", "new\nlines\n"}}, Change(1, 0, 1, 5, "L")}), "new\nL\n"},
    {"a lone CR ends a line of the client's", nullptr, "utf-16", "a\rb\n",
     Json::array({Change(1, 0, 1, 0, ">")}), "a\r>b\n"},
    {"utf-16 counts a character past U+FFFF as two", nullptr, "utf-16", "\xF0\x9D\x84\x9E|x\n",
     Json::array({Change(0, 2, 0, 3, "y")}), "\xF0\x9D\x84\x9Eyx\n"},
    {"utf-8 counts its bytes", nullptr, "utf-8", "\xF0\x9D\x84\x9E|x\n",
     Json::array({Change(0, 4, 0, 5, "y")}), "\xF0\x9D\x84\x9Eyx\n"},
    {"a position inside a character goes to its end", nullptr, "utf-8", "\xC3\xA4x\n",
     Json::array({Change(0, 1, 0, 1, "!")}), "\xC3\xA4!x\n"},
    {"a CP437 byte", "cp437", "utf-16", "|T|\xC3\x9C|\n",  // U+00DC, the symbol of 0x9A
     Json::array({Change(0, 4, 0, 4, "\xC3\xA9")}), "|T|\x9A\x82|\n"},
    {"CP437 in utf-8 units", "cp437", "utf-8", "\xE2\x95\x94=\n",  // U+2554, the symbol of 0xC9
     Json::array({Change(0, 3, 0, 4, "-")}), "\xC9-\n"},
    {"latin1, and a character it cannot hold", "latin1", "utf-16", "|T|\xC3\xA9|\n",
     Json::array({Change(0, 5, 0, 5, "\xE2\x82\xAC")}), "|T|\xE9|?\n"},
};

class Edits : public ::testing::TestWithParam<EditCase> {};

TEST_P(Edits, LandWhereTheClientPutThem) {
  const EditCase& c = GetParam();
  Buffer buffer(c.text, c.encoding, c.units);
  const std::vector<Json> replies = buffer.Change(c.changes);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0]["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(replies[0]["params"]["version"], 2);
  EXPECT_EQ(buffer.Bytes(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Lsp, Edits, ::testing::ValuesIn(kEdits), NameFrom<&EditCase::what>());

// --- Diagnostics: orvcat-lint --json of the same bytes ---

struct LintTextCase {
  const char* what;
  std::string text;
  bool clean = false;  // orvcat-lint finds nothing
};

const LintTextCase kLintTexts[] = {
    {"the worked example", kWorkedExampleText, true},
    {"T + A broken, with its notes", MarkerLines('T', "t", 5) + MarkerLines('A', "a", 3)},
    {"a group past 89", "|T|g|\r\n" + MarkerLines('M', "m", 91)},
    {"N items past 99", "|T|g|\r\n" + MarkerLines('N', "n", 101)},
    {"A + C past 19", "|T|g|\r\n" + MarkerLines('C', "c", 21)},
    {"the main menu past 398", MarkerLines('T', "g", 1) + MarkerLines('M', "a", 89) +
                                   MarkerLines('T', "h", 1) + MarkerLines('M', "b", 89) +
                                   MarkerLines('T', "i", 1) + MarkerLines('M', "c", 89) +
                                   MarkerLines('T', "j", 1) + MarkerLines('M', "d", 89) +
                                   MarkerLines('T', "k", 1) + MarkerLines('M', "e", 50)},
    {"names cut, unclosed, empty and twice",
     "|T|a very long name indeed|\r\n|M|open\r\n|M\r\n|M|x|\r\n|M|x|\r\n|N|n|\r\n|N|n|\r\n"},
    {"M items before the first T item", "|M|lost|\n|M|also|\n|T|t|\n"},
    {"passed over", "|T|t|\n|m|x|\n\t|M|y|\n|X|\n|---|\n| a | b |\n"},
    {"long lines", std::string(70, '=') + "|T|long marker line|" + std::string(30, '-') + "\n" +
                       std::string(80, ' ') + "|M|inside|\n|T|" + std::string(90, 'n') + "\n"},
    {"an early end", "|T|t|\r\n\x1A|T|u|\r\n|N|n|\r\n"},
    {"a 0x1A at the end of a DOS text", "|T|t|\r\n\x1A", true},
    {"no line end at the end", "|T|t|\n|m|last|"},
};

class LintTexts : public ::testing::TestWithParam<LintTextCase> {};

// Each error and warning of --json, with the notes that follow it, against each diagnostic.
TEST_P(LintTexts, DiagnosticsAreWhatLintSaysOfTheFile) {
  const LintTextCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), c.text);
  const Json lint = Json::parse(RunLint(dir, {"--json", "T.TXT"}).out);
  Json expected = Json::array();
  for (const Json& f : lint["findings"]) {
    const Json start = {{"line", f["line"].get<int64_t>() - 1},
                        {"character", f["column"].get<int64_t>() - 1}};
    if (f["severity"] == "note") {
      ASSERT_FALSE(expected.empty());
      expected.back()["relatedInformation"].push_back(
          {{"location", {{"range", {{"start", start}}}}}, {"message", f["message"]}});
      continue;
    }
    expected.push_back({{"range", {{"start", start}}},
                        {"severity", f["severity"] == "error" ? 1 : 2},
                        {"code", f["kind"]},
                        {"source", "orvcat-lint"},
                        {"message", f["message"]}});
  }
  Buffer buffer(c.text, "latin1");
  ASSERT_EQ(buffer.opened.size(), 1u);
  EXPECT_EQ(expected.empty(), c.clean);
  EXPECT_TRUE(JsonMatches(buffer.opened[0]["params"]["diagnostics"], expected));
}

INSTANTIATE_TEST_SUITE_P(Lsp, LintTexts, ::testing::ValuesIn(kLintTexts),
                         NameFrom<&LintTextCase::what>());

// --- Positions of findings, in the units agreed on ---

struct RangeCase {
  const char* what;
  const char* encoding;
  const char* units;
  std::string text;
  Json diagnostics;  // a pattern of the diagnostics published on open
};

Json At(int64_t line, int64_t from, int64_t to) {
  return {{"start", {{"line", line}, {"character", from}}},
          {"end", {{"line", line}, {"character", to}}}};
}

const RangeCase kRanges[] = {
    {"CR LF line ends", nullptr, "utf-16", "|T|a|\r\n|m|b|\r\n",
     Json::array({{{"range", At(1, 0, 5)}, {"code", "passed-over"}}})},
    {"LF line ends", nullptr, "utf-16", "|T|a|\n|m|b|\n",
     Json::array({{{"range", At(1, 0, 5)}, {"code", "passed-over"}}})},
    {"a cut name in utf-16 units", nullptr, "utf-16",
     "|T|\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4|\n",
     Json::array({{{"range", At(0, 0, 12)}, {"code", "utf8-in-name"}},
                  {{"range", At(0, 0, 11)}, {"code", "cut-name"}, {"severity", 2}}})},
    {"a cut name in utf-8 units", nullptr, "utf-8",
     "|T|\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4|\n",
     Json::array({{{"range", At(0, 0, 20)}, {"code", "utf8-in-name"}},
                  {{"range", At(0, 0, 19)}, {"code", "cut-name"}}})},
    {"the same name in CP437 is not cut", "cp437", "utf-16",
     "|T|\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4|\n", Json::array()},
    {"notes as related information", nullptr, "utf-16", "|T|a|\n|T|a|\n",
     Json::array({{{"range", At(1, 0, 4)},
                   {"code", "duplicate-name"},
                   {"source", "orvcat-lint"},
                   {"relatedInformation",
                    Json::array({{{"location", {{"uri", kUri}, {"range", At(0, 0, 4)}}},
                                  {"message", "the first T item \"A\""}}})}}})},
    {"a long line's second read", nullptr, "utf-16", std::string(80, 'x') + "|T|a|\n",
     Json::array({{{"range", At(0, 80, 85)}, {"code", "mid-line-marker"}}})},
};

class Ranges : public ::testing::TestWithParam<RangeCase> {};

TEST_P(Ranges, CountTheAgreedUnits) {
  const RangeCase& c = GetParam();
  Buffer buffer(c.text, c.encoding, c.units);
  ASSERT_EQ(buffer.opened.size(), 1u);
  EXPECT_TRUE(JsonMatches(buffer.opened[0]["params"]["diagnostics"], c.diagnostics));
}

INSTANTIATE_TEST_SUITE_P(Lsp, Ranges, ::testing::ValuesIn(kRanges), NameFrom<&RangeCase::what>());

// A byte offset and the position a client names it by.
struct Place {
  int64_t offset;
  lsp::Position position;
};

lsp::PositionMap MapOf(const std::string& bytes, bool lone_cr_ends_line = true,
                       lsp::BufferEncoding buffer = lsp::BufferEncoding::kUtf8,
                       lsp::PositionEncoding units = lsp::PositionEncoding::kUtf16,
                       std::vector<lsp::Unsaveable> unsaveable = {}) {
  lsp::PositionMap map;
  map.Reset(bytes, std::move(unsaveable), buffer, units, lone_cr_ends_line);
  return map;
}

// Each place's offset maps to its position and back, asked of one map in the order given.
void ExpectMappedBothWays(const lsp::PositionMap& map, const std::string& bytes,
                          std::span<const Place> places) {
  for (const Place& p : places) {
    const lsp::Position got = map.PositionAt(bytes, p.offset);
    EXPECT_EQ(got.line, p.position.line) << p.offset;
    EXPECT_EQ(got.character, p.position.character) << p.offset;
    EXPECT_EQ(map.OffsetAt(bytes, p.position), p.offset) << p.offset;
  }
}

TEST(LspPositions, MapBothWaysOverEveryLineEnd) {
  const std::string bytes = "ab\r\ncd\re\nf";
  const lsp::PositionMap map = MapOf(bytes);
  const Place places[] = {{0, {0, 0}}, {2, {0, 2}}, {4, {1, 0}},
                          {7, {2, 0}}, {9, {3, 0}}, {10, {3, 1}}};
  ExpectMappedBothWays(map, bytes, places);
  // orvcat counts lines by line feeds only: its line 2 holds the lone CR.
  EXPECT_EQ(map.OffsetOfLintPlace(bytes, 2, 3), 6);
  EXPECT_EQ(map.OffsetOfLintPlace(bytes, 3, 1), 9);
  EXPECT_EQ(map.LintLineAt(6), 2);
  EXPECT_EQ(map.LintLineAt(9), 3);
}

// A client that keeps a lone CR inside its line (Neovim, Emacs) counts it as a character.
TEST(LspPositions, CountALoneCrAsACharacterWhereTheClientDoes) {
  const std::string bytes = "ab\r\ncd\re\nf";
  const lsp::PositionMap map = MapOf(bytes, false);
  const Place places[] = {{2, {0, 2}}, {4, {1, 0}}, {6, {1, 2}},
                          {7, {1, 3}}, {8, {1, 4}}, {9, {2, 0}}};
  ExpectMappedBothWays(map, bytes, places);
}

std::string Repeated(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

struct MapCase {
  const char* what;
  lsp::BufferEncoding buffer;
  lsp::PositionEncoding units;
  std::string bytes;
  std::vector<lsp::Unsaveable> unsaveable;  // the '?'s of bytes and what each stands for
  std::vector<Place> places;
};

using lsp::BufferEncoding;
using lsp::PositionEncoding;

const MapCase kMaps[] = {
    {"utf-16 counts a character past U+FFFF as two",
     BufferEncoding::kUtf8,
     PositionEncoding::kUtf16,
     "a\xF0\x9D\x84\x9E"
     "b\n",
     {},
     {{1, {0, 1}}, {5, {0, 3}}, {6, {0, 4}}, {7, {1, 0}}}},
    {"utf-8 units count the bytes",
     BufferEncoding::kUtf8,
     PositionEncoding::kUtf8,
     "a\xF0\x9D\x84\x9E"
     "b\n",
     {},
     {{1, {0, 1}}, {5, {0, 5}}, {6, {0, 6}}, {7, {1, 0}}}},
    {"a CP437 byte counts its symbol's utf-8 units",
     BufferEncoding::kCp437,
     PositionEncoding::kUtf8,
     "\xC9\x9A|x\r\nz",
     {},
     {{1, {0, 3}}, {2, {0, 5}}, {4, {0, 7}}, {6, {1, 0}}, {7, {1, 1}}}},
    {"a CP437 byte is one utf-16 unit",
     BufferEncoding::kCp437,
     PositionEncoding::kUtf16,
     "\xC9\x9A|x\r\nz",
     {},
     {{1, {0, 1}}, {2, {0, 2}}, {4, {0, 4}}, {6, {1, 0}}}},
    {"a latin1 byte counts its utf-8 units",
     BufferEncoding::kLatin1,
     PositionEncoding::kUtf8,
     "\xE9x\n",
     {},
     {{1, {0, 2}}, {2, {0, 3}}, {3, {1, 0}}}},
    {"an unsaveable character counts its utf-8 units",
     BufferEncoding::kCp437,
     PositionEncoding::kUtf8,
     "a?b\n?",
     {{1, 0x2019}, {4, 0x1D11E}},
     {{1, {0, 1}}, {2, {0, 4}}, {3, {0, 5}}, {4, {1, 0}}, {5, {1, 4}}}},
    {"an unsaveable character counts its utf-16 units",
     BufferEncoding::kCp437,
     PositionEncoding::kUtf16,
     "a?b\n?",
     {{1, 0x2019}, {4, 0x1D11E}},
     {{2, {0, 2}}, {3, {0, 3}}, {4, {1, 0}}, {5, {1, 2}}}},
    // Far along one line, forwards, back, and on past where the cache stands.
    {"a long line",
     BufferEncoding::kUtf8,
     PositionEncoding::kUtf16,
     Repeated("\xF0\x9D\x84\x9E", 3000) + "|T|x|\n",
     {},
     {{4000, {0, 2000}},
      {12000, {0, 6000}},
      {8, {0, 4}},
      {12005, {0, 6005}},
      {11996, {0, 5998}},
      {12006, {1, 0}}}},
};

class Maps : public ::testing::TestWithParam<MapCase> {};

TEST_P(Maps, CountTheClientsUnits) {
  const MapCase& c = GetParam();
  const lsp::PositionMap map = MapOf(c.bytes, true, c.buffer, c.units, c.unsaveable);
  ExpectMappedBothWays(map, c.bytes, c.places);
}

INSTANTIATE_TEST_SUITE_P(Lsp, Maps, ::testing::ValuesIn(kMaps), NameFrom<&MapCase::what>());

// A place past its line, inside a character or past the buffer stands for the end of it,
// never for a place inside a line end.
TEST(LspPositions, PlacesPastAnEndStandForIt) {
  const std::string bytes =
      "ab\r\n\xF0\x9D\x84\x9E"
      "c";
  const lsp::PositionMap map = MapOf(bytes);
  EXPECT_EQ(map.OffsetAt(bytes, {0, 9}), 2);  // before the CR LF
  EXPECT_EQ(map.OffsetAt(bytes, {1, 1}), 8);  // the end of U+1D11E
  EXPECT_EQ(map.OffsetAt(bytes, {1, 99}), 9);
  EXPECT_EQ(map.OffsetAt(bytes, {7, 0}), 9);
  EXPECT_EQ(map.OffsetAt(bytes, {-1, 5}), 0);
  const lsp::Position end = map.PositionAt(bytes, 99);
  EXPECT_EQ(end.line, 1);
  EXPECT_EQ(end.character, 3);
  EXPECT_EQ(map.PositionAt(bytes, -4).character, 0);
  EXPECT_EQ(map.OffsetOfLintPlace(bytes, 9, 1), 9);
  EXPECT_EQ(map.OffsetOfLintPlace(bytes, 1, 99), 9);
  EXPECT_EQ(map.OffsetOfLintPlace(bytes, 0, 1), 0);
  // Inside an unsaveable character's three utf-8 units is its end, past them the next.
  const std::string saved = "?x";
  const lsp::PositionMap wide =
      MapOf(saved, true, BufferEncoding::kCp437, PositionEncoding::kUtf8, {{0, 0x2019}});
  const int64_t expected[] = {0, 1, 1, 1, 2, 2};
  for (int64_t character = 0; character < 6; ++character) {
    EXPECT_EQ(wide.OffsetAt(saved, {0, character}), expected[character]) << character;
  }
}

// Every splice of every piece at every place of a text of every line end: the index brought up
// to date around the change is the index made anew.
TEST(LspPositions, LineIndexFollowsEachChange) {
  // The second holds no lone CR, so its two kinds of lines are one array until a change
  // makes one.
  for (const std::string text : {"a\r\nb\rc\n\r\rd\n", "a\r\nb\nc\r\n\nd\n"}) {
    const char* const pieces[] = {"", "x", "\n", "\r", "\r\n", "\n\r", "y\r"};
    for (size_t start = 0; start <= text.size(); ++start) {
      for (size_t removed = 0; start + removed <= text.size() && removed <= 3; ++removed) {
        for (const char* piece : pieces) {
          for (const bool crEnds : {true, false}) {
            lsp::LineIndex index = lsp::IndexLines(text, crEnds);
            std::string bytes = text;
            bytes.replace(start, removed, piece);
            lsp::UpdateLines(index, bytes,
                             {{static_cast<int64_t>(start), static_cast<int64_t>(removed),
                               static_cast<int64_t>(std::string(piece).size())}});
            const lsp::LineIndex fresh = lsp::IndexLines(bytes, crEnds);
            EXPECT_EQ(index.starts, fresh.starts) << start << " " << removed << " " << piece;
            EXPECT_EQ(index.LfStarts(), fresh.LfStarts())
                << start << " " << removed << " " << piece;
          }
        }
      }
    }
  }
}

// The map counts each place from one it was asked for before: in any order of asking, every
// place is the one counted from the line's start.
TEST(LspPositions, CountedOnFromEarlierPlacesAsFromTheLineStart) {
  const std::string text =
      "|T|\xC3\xA9t\xC3\xA9|\r\n\xF0\x9D\x84\x9E"
      "x\rab\xE2\x82\xAC"
      "c\n\nlast";
  Buffer buffer(text, nullptr, "utf-16");
  const lsp::Document& document = *buffer.session.server.store().Find(kUri);
  const lsp::PositionMap& map = document.positions;
  std::vector<int64_t> offsets;
  for (int64_t i = 0; i <= static_cast<int64_t>(text.size()); ++i) offsets.push_back(i);
  for (const bool backwards : {false, true}) {
    for (size_t k = 0; k < offsets.size(); ++k) {
      // Forwards, backwards, and each place after one far ahead of it.
      const int64_t offset = backwards ? offsets[offsets.size() - 1 - k] : offsets[k];
      document.PositionAt(static_cast<int64_t>(text.size()) - offset);
      const lsp::Position got = document.PositionAt(offset);
      const lsp::Position fresh =
          lsp::PositionOf(map.lines(), document.bytes, offset, map.buffer(), map.units());
      EXPECT_EQ(got.line, fresh.line) << offset;
      EXPECT_EQ(got.character, fresh.character) << offset;
      EXPECT_EQ(document.OffsetAt(fresh),
                lsp::OffsetOf(map.lines(), document.bytes, fresh, map.buffer(), map.units()))
          << offset;
    }
  }
}

// Many changes in one didChange, from the end of the buffer to its start or from its start to
// its end (spliced in one pass), in any order, or each in or beside the text the one before put
// in (made one edit): the buffer and its lines are those of each change applied in turn to the
// text as it then was, every index made anew.
TEST(LspPositions, ManyChangesInOneMessageLandAsOneByOne) {
  std::mt19937 random(26);
  const char* const pieces[] = {"", "x", "\n", "\r", "\r\n", "|M|m|\n", "\xC3\xA9"};
  for (int trial = 0; trial < 400; ++trial) {
    std::string text =
        "|T|a|\r\nb\rc\xC3\xA9"
        "d\n\n|M|e|\r\nlast";
    Buffer buffer(text);
    Json changes = Json::array();
    const int count = 1 + static_cast<int>(random() % 8);
    // From the end to the start, from the start to the end, or in any order.
    const int order = trial % 4;
    int64_t line = order == 0 ? 6 : 0;
    int64_t put_from = 9;  // the text the last change put in, by offset
    int64_t put_to = 9;
    for (int i = 0; i < count; ++i) {
      const auto step = static_cast<int64_t>(random() % 3);
      line = order == 0   ? std::max<int64_t>(0, line - step)
             : order == 1 ? line + step
                          : static_cast<int64_t>(random() % 7);
      int64_t from = random() % 5;
      int64_t to = from + static_cast<int64_t>(random() % 3);
      const char* piece = pieces[random() % std::size(pieces)];
      // The model: the text as it then is, its lines made anew.
      const lsp::LineIndex index = lsp::IndexLines(text);
      lsp::Position first{line, from};
      lsp::Position second{line, to};
      if (order == 3) {
        // From a byte before the last piece to one after it, within it, or touching it.
        const auto near = [&](int64_t low, int64_t high) {
          const int64_t at = low + static_cast<int64_t>(random() % (high - low + 1));
          return lsp::PositionOf(index, text, at, lsp::BufferEncoding::kUtf8,
                                 lsp::PositionEncoding::kUtf16);
        };
        first = near(std::max<int64_t>(put_from - 1, 0), put_to + 1);
        second = near(put_from, put_to + 1);
        // Often typed on at its end, or one character past it.
        if (random() % 2 == 0) second = first = near(put_to, put_to + 1);
      }
      changes.push_back(Change(first.line, first.character, second.line, second.character, piece));
      const auto offset = [&](lsp::Position position) {
        return lsp::OffsetOf(index, text, position, lsp::BufferEncoding::kUtf8,
                             lsp::PositionEncoding::kUtf16);
      };
      int64_t start = offset(first);
      int64_t end = offset(second);
      if (end < start) std::swap(start, end);
      text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), piece);
      put_from = start;
      put_to = start + static_cast<int64_t>(std::strlen(piece));
    }
    buffer.Change(changes);
    const lsp::Document& document = *buffer.session.server.store().Find(kUri);
    ASSERT_EQ(document.bytes, text) << changes.dump();
    const lsp::LineIndex fresh = lsp::IndexLines(text);
    EXPECT_EQ(document.positions.lines().starts, fresh.starts) << changes.dump();
    EXPECT_EQ(document.positions.lines().LfStarts(), fresh.LfStarts()) << changes.dump();
  }
}

// U+2019 counts 3 UTF-8 units where its '?' counts 1: changes of one message, spliced in one
// pass, and a change that brings one in, all land where the client put them.
TEST(LspPositions, KeepTheWidthOfCharactersTheEncodingCannotHold) {
  Buffer buffer("|T|a|\n\u2019x\n\u2019y\n", "cp437", "utf-8");
  buffer.Change(Json::array({Change(1, 4, 1, 4, "A"), Change(2, 4, 2, 4, "B")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|\n?xA\n?yB\n");
  buffer.Change(Json::array({Change(0, 5, 0, 5, "\u2018\u2019"), Change(0, 11, 0, 11, "C")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|??C\n?xA\n?yB\n");
  // Deleted, the character takes its width with it.
  buffer.Change(Json::array({Change(1, 0, 1, 3, "")}));
  buffer.Change(Json::array({Change(1, 1, 1, 1, "D")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|??C\nxDA\n?yB\n");
  // Typed at one place, after and before one, and one taken out again: one edit.
  buffer.Change(
      Json::array({Change(2, 0, 2, 0, "\u2019"), Change(2, 3, 2, 3, "E"), Change(2, 0, 2, 0, "F"),
                   Change(2, 1, 2, 4, ""), Change(2, 2, 2, 2, "G")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|??C\nxDA\nFEG?yB\n");
  // A place inside the second of two typed stands for its end, not for the end of both.
  buffer.Change(Json::array({Change(2, 3, 2, 3, "\u2019"), Change(2, 6, 2, 6, "I"),
                             Change(2, 7, 2, 7, "\u2019\u2019"), Change(2, 9, 2, 9, "J")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|??C\nxDA\nFEG?I?J??yB\n");
  buffer.Change(Json::array({Change(2, 14, 2, 17, "H"), Change(2, 15, 2, 15, "K")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|??C\nxDA\nFEG?I?J?HKyB\n");
  // Taken back from after the typed text to before where it began: the character it keeps
  // keeps its width.
  buffer.Change(Json::array({Change(2, 16, 2, 16, "L\u2019"), Change(2, 14, 2, 17, "M")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|??C\nxDA\nFEG?I?J?M?yB\n");
  buffer.Change(Json::array({Change(2, 18, 2, 18, "N")}));
  EXPECT_EQ(buffer.Bytes(), "|T|a|??C\nxDA\nFEG?I?J?M?NyB\n");
}

// --- The outline: the catalog as orvcat writes it ---

// A symbol spans its topic, up to the start of line end_line; it selects its marker line,
// whose read ends at character to.
Json Item(const char* name, const char* detail, int64_t line, int64_t to, int64_t end_line) {
  return {{"name", name},
          {"detail", detail},
          {"range",
           {{"start", {{"line", line}, {"character", 0}}},
            {"end", {{"line", end_line}, {"character", 0}}}}},
          {"selectionRange", At(line, 0, to)}};
}

TEST(LspOutline, IsTheCatalogOfTheWorkedExample) {
  Buffer buffer(kWorkedExampleText);
  const Json symbols = buffer.Ask("textDocument/documentSymbol", Json::object());
  // A T record's topic is its group; any other's ends at the next catalogued marker line.
  Json welcome = Item("WELCOME", "T, offset 13", 0, 11, 6);
  welcome["children"] = {Item("BASICS", "M, offset 54", 3, 10, 4),
                         Item("SETUP", "M, offset 42", 2, 9, 3)};
  Json appendix = Item("APPENDIX", "T, offset 89", 6, 12, 11);
  appendix["children"] = {Item("PRINT", "M, offset 100", 7, 9, 8)};
  const Json expected = {
      {{"name", "Main menu"}, {"detail", "2 groups, 5 records"}, {"children", {welcome, appendix}}},
      {{"name", "N list"},
       {"detail", "2 records"},
       {"children",
        {Item("GLOSSARY", "N, offset 124", 9, 12, 10), Item("INDEX", "N, offset 65", 4, 9, 5)}}},
      {{"name", "C/S/A list"},
       {"detail", "3 records"},
       {"children",
        {Item("HELP", "C, offset 75", 5, 8, 6), Item("NOTE", "S", 8, 8, 9),
         Item("ABOUT", "A", 10, 9, 11)}}}};
  EXPECT_TRUE(JsonMatches(symbols, expected));
}

// The names of the main menu's groups and the names of their items, one string a group.
std::vector<std::string> MenuNames(const Json& symbols) {
  std::vector<std::string> groups;
  for (const Json& group : symbols[0]["children"]) {
    std::string names = group["name"].get<std::string>() + ":";
    for (const Json& item : group["children"]) names += " " + item["name"].get<std::string>();
    groups.push_back(names);
  }
  return groups;
}

TEST(LspOutline, StopsWhereOrvcatStops) {
  // The 7th T item breaks T + A after it closed the group before it, which stays once.
  Buffer tops("|T|a|\n|M|x|\n|T|b|\n|T|c|\n|T|d|\n|T|e|\n|T|f|\n|M|y|\n|T|g|\n|M|z|\n");
  const Json outline = tops.Ask("textDocument/documentSymbol", Json::object());
  EXPECT_EQ(MenuNames(outline), (std::vector<std::string>{"A: X", "B:", "C:", "D:", "E:", "F: Y"}));
  EXPECT_EQ(outline[0]["detail"], "6 groups, 8 records; orvcat stops at line 9");
  // The 100th N item stops the run with a group open: it shows as the end would close it.
  Buffer ns("|T|a|\n|M|z|\n|M|y|\n" + Repeated("|N|n|\n", 100));
  const Json open = ns.Ask("textDocument/documentSymbol", Json::object());
  EXPECT_EQ(MenuNames(open), (std::vector<std::string>{"A: Y Z"}));
  EXPECT_EQ(open[1]["children"].size(), 99u);
  // A text without T items: its M items under a T record without a name.
  Buffer noT("|M|b|\n|M|a|\n");
  EXPECT_EQ(MenuNames(noT.Ask("textDocument/documentSymbol", Json::object())),
            (std::vector<std::string>{"\"\": A B"}));
}

TEST(LspOutline, ShowsNamesAsTheEncodingAllows) {
  // A name cut inside a UTF-8 character, a CP437 symbol, and a name ending in a line feed.
  Buffer utf8("|T|x\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4|\n");
  EXPECT_EQ(MenuNames(utf8.Ask("textDocument/documentSymbol", Json::object()))[0],
            "X\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\\xc3:");
  Buffer cp437("|T|\xC3\xA4|\r\n", "cp437");
  EXPECT_EQ(MenuNames(cp437.Ask("textDocument/documentSymbol", Json::object()))[0], "\xC3\xA4:");
  Buffer unclosed("|T|safety\n");
  EXPECT_EQ(MenuNames(unclosed.Ask("textDocument/documentSymbol", Json::object()))[0],
            "SAFETY\\n:");
}

// --- Hovers: what the catalog holds for a line, or why it holds nothing ---

struct HoverCase {
  const char* what;
  std::string text;
  int64_t line;
  const char* value;  // null: no hover
};

const HoverCase kHovers[] = {
    {"an M item", kWorkedExampleText, 3,
     "M item \"BASICS\", offset 54: record 2 of 5 of the main menu, in the group of T "
     "\"WELCOME\", 1st of 2 in name order"},
    {"a T item", kWorkedExampleText, 0,
     "T item \"WELCOME\", offset 13: record 1 of 5 of the main menu, heading its group of 2 M "
     "items; record 2 of 2 of the T list (by name)"},
    {"an N item", kWorkedExampleText, 4,
     "N item \"INDEX\", offset 65: record 2 of 2 of the N list (by name)"},
    {"an S item", kWorkedExampleText, 8,
     "S item \"NOTE\" (its record stores no offset): record 2 of 3 of the C/S/A list (text "
     "order)"},
    {"a plain line", kWorkedExampleText, 1, nullptr},
    {"before the first T item", "|M|early|\n|T|a|\n", 0,
     "M item \"EARLY\", offset 10: not catalogued: it comes before the first T item, so its "
     "group is never closed into the main menu"},
    {"passed over", "|T|a|\n|m|x|\n", 1,
     "not catalogued: 'm' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat "
     "passes over this line"},
    {"after a 0x1A byte", "|T|a|\n\x1A\n|T|b|\n", 2,
     "not catalogued: the 0x1A byte on line 2 ends the text, and orvcat reads nothing after it"},
    {"a keyboard row", "|T|a|\n|Q|W|E|R|\n", 1,
     "not catalogued: 'Q' is no kind letter (M, N, T, C, S or A), so orvcat passes over this "
     "line"},
    {"a row of lower-case kind letters", "|T|a|\n|a|b|c|\n", 1,
     "not catalogued: 'a' is no kind letter (kinds are upper case), so orvcat passes over this "
     "line, as it should a table row; if an A item was meant, write 'A' and end the line after "
     "the name"},
    {"a row that begins with a blank", "|T|a|\r\n| a | b |\r\n", 1,
     "not catalogued: a blank is no kind letter (M, N, T, C, S or A), so orvcat passes over this "
     "line"},
    {"a bar alone", "|T|a|\r\n|\r\n", 1,
     "not catalogued: no kind letter follows the '|', so orvcat passes over this line"},
    {"a row orvcat files", "|T|a|\n|A|S|D|F|\n", 1,
     "A item \"S\" (its record stores no offset): record 1 of 1 of the C/S/A list (text "
     "order)"},
    {"the line of the 0x1A byte", "|T|a|\r\n|M|b|\r\n\x1A|M|After|\r\n\x1Aplain\r\n", 2,
     "the text ends at the 0x1A byte in column 1: orvcat reads nothing from there on"},
    {"a line after the 0x1A byte that begins with one", "|T|a|\r\nx\x1A\r\n\x1Aplain\r\n", 2,
     "not catalogued: the 0x1A byte on line 2 ends the text, and orvcat reads nothing after it"},
    {"the stop", Repeated("|T|t|\n", 7) + "|N|n|\n", 6,
     "T item \"T\", offset 42: not catalogued: orvcat stops here: Too many top menu items (T + "
     "A > 6). 0, 7. T item takes T + A to 7 (A 0, T 7), 1 past the limit of 6"},
    {"after the stop", Repeated("|T|t|\n", 7) + "|N|n|\n", 7,
     "not catalogued: orvcat stops at line 7 (Too many top menu items (T + A > 6). 0, 7. T item "
     "takes T + A to 7 (A 0, T 7), 1 past the limit of 6), before this line"},
};

class Hovers : public ::testing::TestWithParam<HoverCase> {};

TEST_P(Hovers, SayWhatTheCatalogHolds) {
  const HoverCase& c = GetParam();
  Buffer buffer(c.text);
  const Json hover =
      buffer.Ask("textDocument/hover", {{"position", {{"line", c.line}, {"character", 2}}}});
  if (c.value == nullptr) {
    EXPECT_TRUE(hover.is_null()) << hover.dump();
    return;
  }
  EXPECT_EQ(hover["contents"]["value"], c.value);
  EXPECT_EQ(hover["range"]["start"]["line"], c.line);
}

INSTANTIATE_TEST_SUITE_P(Lsp, Hovers, ::testing::ValuesIn(kHovers), NameFrom<&HoverCase::what>());

TEST(Ordinals, FollowEnglish) {
  EXPECT_EQ(lsp::Ordinal(1), "1st");
  EXPECT_EQ(lsp::Ordinal(2), "2nd");
  EXPECT_EQ(lsp::Ordinal(3), "3rd");
  EXPECT_EQ(lsp::Ordinal(4), "4th");
  EXPECT_EQ(lsp::Ordinal(11), "11th");
  EXPECT_EQ(lsp::Ordinal(12), "12th");
  EXPECT_EQ(lsp::Ordinal(22), "22nd");
  EXPECT_EQ(lsp::Ordinal(113), "113th");
}

// --- Quick fixes: only where the fix is sure ---

struct FixCase {
  const char* what;
  std::string text;
  Json actions;       // a pattern of the code actions for the whole buffer
  std::string fixed;  // the buffer once they are applied
  size_t filed;       // the marker lines orvcat files from it then
};

// A fix that takes a catalogued item out is never preferred, so no fix-all applies it unseen.
Json Fix(const char* title, const char* code, Json range, const char* text) {
  return {{"title", title},
          {"kind", "quickfix"},
          {"isPreferred", std::string(code) == "passed-over"},
          {"diagnostics", Json::array({{{"code", code}}})},
          {"edit", {{"changes", {{kUri, Json::array({{{"range", range}, {"newText", text}}})}}}}}};
}

constexpr char kUpperCase[] = "Write the kind letter in upper case";
constexpr char kToColumn1[] = "Move the marker line to column 1";
constexpr char kBoth[] = "Move the marker line to column 1 and write its kind letter in upper case";
constexpr char kLoneCrEnd[] = "End the line before the marker line with a LF, so orvcat files it";
constexpr char kCrLf[] =
    "Put a LF after each CR of the marker line, so its topic begins after the line";
constexpr char kRowBlank[] = "Put a blank after the first '|', so orvcat passes over the table row";

// 79 characters: a '|' after it begins the second read of the line.
const std::string kLongRow = "|A|S|D|" + std::string(72, 'x');

const FixCase kFixes[] = {
    {"a lower-case kind letter", "|T|a|\n|m|x|\n",
     Json::array({Fix(kUpperCase, "passed-over", At(1, 1, 2), "M")}), "|T|a|\n|M|x|\n", 2},
    {"a marker line behind blanks", "|T|a|\n \t |N|x|\n",
     Json::array({Fix(kToColumn1, "passed-over", At(1, 0, 3), "")}), "|T|a|\n|N|x|\n", 2},
    {"both fixes in one for a lower-case letter behind blanks", "|T|a|\n  |m|both|\n",
     Json::array({Fix(kBoth, "passed-over", At(1, 0, 4), "|M")}), "|T|a|\n|M|both|\n", 2},
    {"no sure fix for a letter that is no kind", "|T|a|\n|x|y|\n", Json::array(), "|T|a|\n|x|y|\n",
     1},
    // A blank in front of the row would leave " |A|S|", a marker line behind a blank.
    {"a table row of one-letter cells", "|T|a|\r\n|A|S|D|F|\r\n",
     Json::array({Fix(kRowBlank, "extra-cells", At(1, 1, 1), " ")}), "|T|a|\r\n| A|S|D|F|\r\n", 1},
    {"a table row whose third character is no bar", "|T|a|\n|Number    | Kind |\n",
     Json::array({Fix(kRowBlank, "kind-without-bar", At(1, 1, 1), " ")}),
     "|T|a|\n| Number    | Kind |\n", 1},
    {"a table row whose name is cut", "|T|a|\n|Total of the hours | 12 |\n",
     Json::array({Fix(kRowBlank, "kind-without-bar", At(1, 1, 1), " ")}),
     "|T|a|\n| Total of the hours | 12 |\n", 1},
    {"a table row of 80 characters", "|T|a|\n" + kLongRow + "|\n",
     Json::array({Fix(kRowBlank, "extra-cells", At(1, 1, 1), " ")}),
     "|T|a|\n| " + kLongRow.substr(1) + "|\n", 1},
    // The marker lines that lack their bar, or have one in the wrong place, are not rows.
    {"no sure fix for a marker line without its bar", "|T|a|\n|TxSafety|\n|MOvertime|\n",
     Json::array(), "|T|a|\n|TxSafety|\n|MOvertime|\n", 3},
    {"no sure fix for a blank before the bar", "|T|a|\n|M |Overtime|\n", Json::array(),
     "|T|a|\n|M |Overtime|\n", 2},
    // The blank would move the second read of the line onto "|M|ghost|".
    {"no sure fix for a row that orvcat reads in pieces", "|T|a|\n" + kLongRow + "|M|ghost|\n",
     Json::array(), "|T|a|\n" + kLongRow + "|M|ghost|\n", 2},
    {"no sure fix for cells behind a CR alone", "|T|a|\n|Total \r| 12 |\n", Json::array(),
     "|T|a|\n|Total \r| 12 |\n", 2},
    // A lone CR is a line end to the client: the marker after it stands at its line's start.
    {"a marker behind a CR alone", "|T|a|\ntext\r|M|x|\n",
     Json::array({Fix(kLoneCrEnd, "lone-cr", At(2, 0, 2), "\n|M")}), "|T|a|\ntext\r\n|M|x|\n", 2},
    {"a marker behind a CR alone and a tab, in lower case", "|T|a|\ntext\r\t|m|x|\n",
     Json::array({Fix(kLoneCrEnd, "lone-cr", At(2, 0, 3), "\n|M")}), "|T|a|\ntext\r\n|M|x|\n", 2},
    {"CRs alone after a marker line's name", "|T|a|\n|M|x|\rone\rtwo\n",
     Json::array({Fix(kCrLf, "cr-in-marker-line",
                      Json({{"start", {{"line", 1}, {"character", 5}}},
                            {"end", {{"line", 3}, {"character", 0}}}}),
                      "\r\none\r\n")}),
     "|T|a|\n|M|x|\r\none\r\ntwo\n", 2},
};

class Fixes : public ::testing::TestWithParam<FixCase> {};

// Each fix offered, applied as the client applies it: orvcat-lint then finds nothing on its
// line.
TEST_P(Fixes, AreOfferedOnlyWhenSure) {
  const FixCase& c = GetParam();
  Buffer buffer(c.text);
  const Json actions = buffer.Ask(
      "textDocument/codeAction",
      {{"range",
        {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 9}, {"character", 0}}}}},
       {"context", {{"diagnostics", Json::array()}}}});
  ASSERT_TRUE(JsonMatches(actions, c.actions));
  std::vector<int64_t> fixedLines;
  for (const Json& action : actions) {
    const Json& edit = action["edit"]["changes"][kUri][0];
    buffer.Change(Json::array({{{"range", edit["range"]}, {"text", edit["newText"]}}}));
    fixedLines.push_back(edit["range"]["start"]["line"].get<int64_t>() + 1);
  }
  EXPECT_EQ(buffer.Bytes(), c.fixed);
  EXPECT_EQ(buffer.session.server.store().Find(kUri)->check.filed.size(), c.filed);
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), buffer.Bytes());
  const Json lint = Json::parse(RunLint(dir, {"--json", "T.TXT"}).out);
  for (const Json& f : lint["findings"]) {
    for (const int64_t line : fixedLines) EXPECT_NE(f["line"], line) << f.dump();
  }
}

INSTANTIATE_TEST_SUITE_P(Lsp, Fixes, ::testing::ValuesIn(kFixes), NameFrom<&FixCase::what>());

TEST(LspFixes, ApplyToTheLinesAskedFor) {
  Buffer buffer("|m|a|\n|m|b|\n");
  const Json actions = buffer.Ask(
      "textDocument/codeAction",
      {{"range",
        {{"start", {{"line", 1}, {"character", 2}}}, {"end", {{"line", 1}, {"character", 2}}}}},
       {"context", {{"diagnostics", Json::array()}}}});
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0]["edit"]["changes"][kUri][0]["range"], At(1, 1, 2));
  // The fix applied, the warning is gone.
  const std::vector<Json> after = buffer.Change(Json::array({Change(1, 1, 1, 2, "M")}));
  EXPECT_EQ(after[0]["params"]["diagnostics"].size(), 1u);
}

}  // namespace
}  // namespace orvcat::testing
