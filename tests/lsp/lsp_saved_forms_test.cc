// The server and the forms in which editors hold a saved text: line ends the editor shows
// otherwise than it saves, line by line, and the rules that carry an edit's line ends to the
// file. Each session case writes real files in a temporary folder and holds the server's
// offsets to those of the catalog orvcat builds of the saved bytes.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "lsp/line_ends.h"
#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/lsp_session.h"
#include "support/run_binary.h"
#include "support/worked_example.h"

namespace orvcat::testing {
namespace {

using lsp::LineEnds;

// A session over HELP.TXT of a temporary folder, set up as Neovim's and Emacs' setups are:
// a lone CR is a character of its line.
struct FileSession {
  TempDir dir;
  std::string uri = "file://" + dir.File("HELP.TXT");
  LspSession session;
  int version = 1;

  explicit FileSession(Json options = {{"loneCr", "character"}}) {
    session.Start({{"capabilities", Json::object()}, {"initializationOptions", options}});
  }
  std::vector<Json> Open(const std::string& text) {
    return session.Send(LspNotification("textDocument/didOpen", OpenParams(uri, text)));
  }
  std::vector<Json> Save() {
    return session.Send(LspNotification("textDocument/didSave", DocumentId(uri)));
  }
  // Replaces the client's text from (line, from) to (to_line, to) with text.
  std::vector<Json> Type(int64_t line, int64_t from, int64_t to_line, int64_t to,
                         const std::string& text) {
    const Json change = {{"textDocument", {{"uri", uri}, {"version", ++version}}},
                         {"contentChanges",
                          {{{"range",
                             {{"start", {{"line", line}, {"character", from}}},
                              {"end", {{"line", to_line}, {"character", to}}}}},
                            {"text", text}}}}};
    return session.Send(LspNotification("textDocument/didChange", change));
  }
  Json Ask(const char* method, Json params = Json::object()) {
    params["textDocument"] = {{"uri", uri}};
    const std::vector<Json> replies = session.Send(LspRequest(7, method, std::move(params)));
    return replies.empty() ? Json() : replies.back().value("result", Json());
  }
  Json Command(const std::string& command, Json argument) {
    const std::vector<Json> replies = session.Send(
        LspRequest(8, "workspace/executeCommand",
                   {{"command", command}, {"arguments", Json::array({std::move(argument)})}}));
    return replies.empty() ? Json() : replies.back().value("result", Json());
  }
  const std::string& Bytes() const { return session.server.store().Find(uri)->bytes; }
};

// The diagnostics of the last notification in sent.
Json Diagnostics(const std::vector<Json>& sent) {
  Json found;
  for (const Json& m : sent) {
    if (m.value("method", "") == "textDocument/publishDiagnostics") {
      found = m["params"]["diagnostics"];
    }
  }
  return found;
}

std::set<std::string> Codes(const Json& diagnostics) {
  std::set<std::string> codes;
  for (const Json& d : diagnostics) codes.insert(d.value("code", ""));
  return codes;
}

// Every offset the outline shows, from the "K, offset N" of each item.
void CollectOffsets(const Json& symbols, std::set<std::string>* offsets) {
  for (const Json& s : symbols) {
    const std::string detail = s.value("detail", "");
    const size_t at = detail.find("offset ");
    if (at != std::string::npos) offsets->insert(detail.substr(at + 7));
    if (s.contains("children")) CollectOffsets(s["children"], offsets);
  }
}

// Every offset orvcat's catalog of bytes holds, as orvcat-dump --json shows it.
std::set<std::string> CatalogOffsets(const std::string& bytes) {
  TempDir dir;
  BuildCatalog(dir, "HELP.TXT", bytes);
  std::set<std::string> offsets;
  for (const std::string& record : RecordsOfJsonView(RunDump(dir, {"--json", "HELP.cat"}).out)) {
    const std::string offset = record.substr(record.rfind(' ') + 1);
    if (offset != "-") offsets.insert(offset);
  }
  return offsets;
}

std::set<std::string> OutlineOffsets(FileSession& s) {
  std::set<std::string> offsets;
  CollectOffsets(s.Ask("textDocument/documentSymbol"), &offsets);
  return offsets;
}

std::string HoverText(FileSession& s, int64_t line) {
  const Json hover =
      s.Ask("textDocument/hover", {{"position", {{"line", line}, {"character", 1}}}});
  return hover.is_null() ? "" : hover["contents"]["value"].get<std::string>();
}

// The text as Emacs holds a file it reads with a dos coding: one CR fewer before each LF.
std::string AsDos(std::string text) {
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
  return text;
}

TEST(LspLineEnds, RulesGoBackAndForthLineByLine) {
  struct RuleCase {
    LineEnds ends;
    int saved[3];  // for 0, 1 and 2 CRs the client sends before a LF
  };
  for (const RuleCase& c :
       {RuleCase{LineEnds::kAsBuffer, {0, 1, 2}}, RuleCase{LineEnds::kCrlf, {1, 2, 3}},
        RuleCase{LineEnds::kLf, {0, 0, 1}}}) {
    for (int crs = 0; crs < 3; ++crs) {
      const std::string client = "a" + std::string(crs, '\r') + "\nb\rc";
      const std::string saved = "a" + std::string(c.saved[crs], '\r') + "\nb\rc";
      EXPECT_EQ(lsp::SavedForm(client, c.ends, lsp::BufferEncoding::kUtf8), saved)
          << static_cast<int>(c.ends) << " " << crs;
      EXPECT_EQ(lsp::SavedCrs(c.ends, crs), c.saved[crs]);
      // Made again under asBuffer, the bytes give the client's line back, where the rule keeps
      // one (lf cannot tell 0 CRs from 1: it takes the client to send CR LF).
      if (c.ends != LineEnds::kLf || crs > 0) {
        EXPECT_EQ(lsp::RemakeLineEnds(saved, c.ends, LineEnds::kAsBuffer), client);
      }
    }
  }
  // asBuffer gives the client's bytes exactly, encoded as before.
  EXPECT_EQ(lsp::SavedForm("\xC3\xA4\r\r\n\r", LineEnds::kAsBuffer, lsp::BufferEncoding::kCp437),
            "\x84\r\r\n\r");
}

struct FormCase {
  const char* what;
  std::string saved;  // the file's bytes
  std::string text;   // what the client sends
  const char* note;   // what the hover of line 1 ends with, or "" for no note
};

const std::string kDoubleCrTop = "|T|one|\r\r\nText.\r\n|M|two|\r\n|M|three|\r\n";
const std::string kDoubleCrMiddle = "|T|one|\r\nText.\r\r\n|M|two|\r\n|M|three|\r\n";
const std::string kDoubleCrLast = "|T|one|\r\nText.\r\n|M|two|\r\n|M|three|\r\r\nEnd.";
const std::string kMixed = "|T|one|\r\nText.\n|M|two|\r\n|M|three|\r\n";
const std::string kLoneCr = "|T|one|\nText.\rMore.\n|M|two|\n";

const FormCase kFormCases[] = {
    {"a CR LF file as Emacs sends it", kWorkedExampleText, AsDos(kWorkedExampleText),
     "(offsets as saved, with CR LF line ends)"},
    {"a CR CR LF line at the top", kDoubleCrTop, AsDos(kDoubleCrTop),
     "(offsets as saved, with CR LF line ends)"},
    {"a CR CR LF line in the middle", kDoubleCrMiddle, AsDos(kDoubleCrMiddle),
     "(offsets as saved, with CR LF line ends)"},
    {"a CR CR LF line before a last line without LF", kDoubleCrLast, AsDos(kDoubleCrLast),
     "(offsets as saved, with CR LF line ends)"},
    {"a LF file with a lone CR in a line", kLoneCr, kLoneCr, ""},
    {"a CR LF file with a CR CR LF line as Neovim sends it", kDoubleCrMiddle, kDoubleCrMiddle, ""},
    {"a LF file an editor was told to read as dos", "|T|one|\nText.\n|M|two|\n",
     "|T|one|\r\nText.\r\n|M|two|\r\n", "(offsets as saved, with LF line ends)"},
    // Neovim's ":edit ++ff=dos" and Emacs' utf-8-dos of a text with some LF lines send CR LF
    // everywhere, and Emacs' undecided-unix sends it as it stands but for its CR LF lines.
    {"a mixed file sent all CR LF", kMixed, "|T|one|\r\nText.\r\n|M|two|\r\n|M|three|\r\n",
     "(offsets as saved, with 1 line ended as the saved file ends them)"},
    {"a mixed file sent all LF", kMixed, "|T|one|\nText.\n|M|two|\n|M|three|\n",
     "(offsets as saved, with CR LF line ends, and 1 line ended as the saved file ends them)"},
};

class SavedForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(SavedForms, CountTheSavedBytes) {
  const FormCase& c = GetParam();
  FileSession s;
  WriteFileBytes(s.dir.File("HELP.TXT"), c.saved);
  const Json diagnostics = Diagnostics(s.Open(c.text));
  EXPECT_EQ(Codes(diagnostics).count("saved-differs"), 0u) << diagnostics.dump();
  EXPECT_EQ(s.Bytes(), c.saved);
  EXPECT_EQ(OutlineOffsets(s), CatalogOffsets(c.saved));
  const std::string hover = HoverText(s, 0);
  if (*c.note == '\0') {
    EXPECT_EQ(hover.find("(offsets as saved"), std::string::npos) << hover;
  } else {
    EXPECT_NE(hover.find(c.note), std::string::npos) << hover;
  }
  const Json built = s.Command("orvcat.buildCatalog", s.uri);
  EXPECT_EQ(built.value("built", false), true) << built.dump();
}

INSTANTIATE_TEST_SUITE_P(Lsp, SavedForms, ::testing::ValuesIn(kFormCases),
                         NameFrom<&FormCase::what>());

// Edits after the open keep each line's end as the editor will save it: the CR CR LF line
// stays one, a new line gets CR LF, and a save of the same bytes says nothing.
TEST(LspLineEnds, EditsKeepEachLineAsTheEditorSavesIt) {
  FileSession s;
  WriteFileBytes(s.dir.File("HELP.TXT"), kDoubleCrMiddle);
  s.Open(AsDos(kDoubleCrMiddle));
  std::string expected = kDoubleCrMiddle;
  struct Step {
    int64_t line, from, toLine, to;
    const char* text;
    size_t at, removed;  // where the saved bytes change
    const char* saved;
  };
  const Step steps[] = {
      {1, 0, 1, 0, "Above.\n", 9, 0, "Above.\r\n"},  // a line put above the CR CR LF line
      {1, 0, 2, 0, "", 9, 8, ""},                    // and taken out again
      {2, 0, 2, 0, "|M|x|\n", 17, 0, "|M|x|\r\n"},   // a marker line typed below it
      {1, 5, 1, 5, "\r", 14, 0, "\r"},               // one more CR typed at its end
  };
  for (const Step& step : steps) {
    const Json diagnostics =
        Diagnostics(s.Type(step.line, step.from, step.toLine, step.to, step.text));
    expected.replace(step.at, step.removed, step.saved);
    EXPECT_EQ(s.Bytes(), expected) << step.text;
    EXPECT_EQ(OutlineOffsets(s), CatalogOffsets(expected)) << step.text;
    WriteFileBytes(s.dir.File("HELP.TXT"), expected);
    EXPECT_EQ(Codes(Diagnostics(s.Save())).count("saved-differs"), 0u) << step.text;
  }
}

// In a mixed file sent all CR LF, the LF line keeps its end through an edit of its text, and a
// line put in follows the rule of the others.
TEST(LspLineEnds, EditsKeepTheEndsTheRuleDoesNotGive) {
  FileSession s;
  WriteFileBytes(s.dir.File("HELP.TXT"), kMixed);
  s.Open("|T|one|\r\nText.\r\n|M|two|\r\n|M|three|\r\n");
  s.Type(1, 4, 1, 4, "s");
  s.Type(2, 0, 2, 0, "|M|new|\r\n");
  const std::string expected = "|T|one|\r\nTexts.\n|M|new|\r\n|M|two|\r\n|M|three|\r\n";
  EXPECT_EQ(s.Bytes(), expected);
  EXPECT_EQ(OutlineOffsets(s), CatalogOffsets(expected));
}

// A buffer whose file was written elsewhere says so, and the note clears at the first save
// whose bytes agree with it again.
TEST(LspLineEnds, SavedDiffersClearsWhenTheFileAgreesAgain) {
  FileSession s;
  WriteFileBytes(s.dir.File("HELP.TXT"), "|T|old|\r\r\nText.\r\n");
  EXPECT_EQ(Codes(Diagnostics(s.Open(AsDos(kDoubleCrTop)))).count("saved-differs"), 1u);
  WriteFileBytes(s.dir.File("HELP.TXT"), kDoubleCrTop);
  EXPECT_EQ(Codes(Diagnostics(s.Save())).count("saved-differs"), 0u);
  EXPECT_EQ(s.Bytes(), kDoubleCrTop);
  EXPECT_EQ(OutlineOffsets(s), CatalogOffsets(kDoubleCrTop));
}

// The line-ends command goes back and forth and leaves the buffer as it began; the build
// counts a buffer whose lines differ from the file only in their ends as saved.
TEST(LspLineEnds, SetLineEndsLeavesTheBufferAsItBegan) {
  FileSession s;
  WriteFileBytes(s.dir.File("HELP.TXT"), kWorkedExampleText);
  s.Open(kWorkedExampleText);
  for (const char* ends : {"lf", "asBuffer", "crlf", "asBuffer"}) {
    s.Command("orvcat.setLineEnds", {{"uri", s.uri}, {"lineEnds", ends}});
    if (std::string(ends) == "asBuffer") {
      EXPECT_EQ(s.Bytes(), kWorkedExampleText);
    } else if (std::string(ends) == "lf") {
      EXPECT_EQ(s.Bytes(), AsDos(kWorkedExampleText));
    }
    const Json built = s.Command("orvcat.buildCatalog", s.uri);
    EXPECT_EQ(built.value("built", false), true) << ends << " " << built.dump();
  }
}

// The messages of sent with method, in order.
std::vector<Json> WithMethod(const std::vector<Json>& sent, const char* method) {
  std::vector<Json> found;
  for (const Json& m : sent) {
    if (m.value("method", "") == method) found.push_back(m);
  }
  return found;
}

Json DidSave(const std::string& uri, const std::string* text = nullptr) {
  Json params = DocumentId(uri);
  if (text != nullptr) params["text"] = *text;
  return LspNotification("textDocument/didSave", params);
}

// Neovim's ":saveas" and Emacs' "C-x C-w" send only the didSave of the new name: the server
// takes the buffer over under it, and its old name is no longer shown.
TEST(LspSaveAs, TakesTheBufferOverUnderItsNewName) {
  FileSession s;
  WriteFileBytes(s.dir.File("HELP.TXT"), kWorkedExampleText);
  s.Open(AsDos(kWorkedExampleText));
  s.Type(1, 0, 1, 0, "A new line.\n");
  const std::string hover = HoverText(s, 4);
  ASSERT_NE(hover.find("offset 67:"), std::string::npos) << hover;
  const std::string old_uri = s.uri;
  WriteFileBytes(s.dir.File("COPY.TXT"), s.Bytes());
  s.uri = "file://" + s.dir.File("COPY.TXT");
  const std::vector<Json> sent = s.session.Send(DidSave(s.uri));
  const std::vector<Json> published = WithMethod(sent, "textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), 2u) << Json(sent).dump();
  EXPECT_EQ(published[0]["params"], Json({{"uri", old_uri}, {"diagnostics", Json::array()}}));
  EXPECT_EQ(published[1]["params"]["uri"], s.uri);
  EXPECT_EQ(Codes(published[1]["params"]["diagnostics"]).count("saved-differs"), 0u);
  EXPECT_EQ(HoverText(s, 4), hover);
  // The old name is closed; the next change of the new one is published with its version.
  const std::vector<Json> asked = s.session.Send(LspRequest(
      9, "textDocument/hover",
      {{"textDocument", {{"uri", old_uri}}}, {"position", {{"line", 0}, {"character", 0}}}}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0]["error"]["message"], "the document is not open: " + old_uri);
  s.version = 8;
  const std::vector<Json> changed = s.Type(0, 0, 0, 0, "x");
  ASSERT_EQ(WithMethod(changed, "textDocument/publishDiagnostics").size(), 1u);
  EXPECT_EQ(WithMethod(changed, "textDocument/publishDiagnostics")[0]["params"]["version"], 9);
}

// eglot sends the saved text with every didSave: where two open buffers hold the same bytes
// the saved file cannot say which was saved, and it is opened from that text; a save of a
// file that is not there, without text, is said.
TEST(LspSaveAs, OpensWhatItCannotTellApartAndSaysWhatItCannotRead) {
  FileSession s;
  const std::string text = "|T|one|\r\nText.\r\n";
  for (const char* name : {"A.TXT", "B.TXT"}) {
    WriteFileBytes(s.dir.File(name), text);
    s.session.Send(
        LspNotification("textDocument/didOpen", OpenParams("file://" + s.dir.File(name), text)));
  }
  WriteFileBytes(s.dir.File("C.TXT"), text);
  const std::string c_uri = "file://" + s.dir.File("C.TXT");
  const std::vector<Json> sent = s.session.Send(DidSave(c_uri, &text));
  const std::vector<Json> published = WithMethod(sent, "textDocument/publishDiagnostics");
  ASSERT_EQ(published.size(), 1u) << Json(sent).dump();
  EXPECT_EQ(published[0]["params"]["uri"], c_uri);
  for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
    EXPECT_NE(s.session.server.store().Find("file://" + s.dir.File(name)), nullptr) << name;
  }
  EXPECT_EQ(s.session.server.store().Find(c_uri)->bytes, text);

  const std::string gone = "file://" + s.dir.File("GONE.TXT");
  const std::vector<Json> logged = s.session.Send(DidSave(gone));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_TRUE(JsonMatches(
      logged[0], {{"method", "window/logMessage"},
                  {"params",
                   {{"message", "didSave of a document the server does not hold: " + gone +
                                    "; it is not taken over: nothing stands at its path"}}}}))
      << logged[0].dump();
  EXPECT_EQ(s.session.server.store().Find(gone), nullptr);
}

// The titles of the actions offered on line.
std::vector<std::string> ActionsAt(FileSession& s, int64_t line) {
  const Json actions =
      s.Ask("textDocument/codeAction", {{"range",
                                         {{"start", {{"line", line}, {"character", 0}}},
                                          {"end", {{"line", line}, {"character", 0}}}}},
                                        {"context", {{"diagnostics", Json::array()}}}});
  std::vector<std::string> titles;
  for (const Json& a : actions) titles.push_back(a.value("title", ""));
  return titles;
}

const std::string kTwoGroups = "|T|tides|\r\nPlain.\r\n|M|high|\r\n|T|moorings|\r\n|M|fees|\r\n";

struct OfferCase {
  const char* what;
  std::string text;     // the buffer's and, when saved, the file's
  bool saved;           // the text stands in its file
  const char* catalog;  // "none", "current", "stale" or "empty"
  bool offered;
};

const OfferCase kOfferCases[] = {
    {"a saved text without a catalog", kTwoGroups, true, "none", true},
    {"a current catalog", kTwoGroups, true, "current", false},
    {"a stale catalog", kTwoGroups, true, "stale", true},
    {"an empty catalog", kTwoGroups, true, "empty", true},
    {"a text without marker lines", "Plain.\r\nMore.\r\nEnd.\r\n", true, "none", false},
    {"a text not saved yet", kTwoGroups, false, "none", false},
};

class BuildOffers : public ::testing::TestWithParam<OfferCase> {};

TEST_P(BuildOffers, StandOnEveryLineOrNone) {
  const OfferCase& c = GetParam();
  FileSession s;
  const std::string catalog = s.dir.File("HELP.cat");
  if (std::string(c.catalog) == "current") BuildCatalog(s.dir, "HELP.TXT", c.text);
  if (std::string(c.catalog) == "stale") BuildCatalog(s.dir, "HELP.TXT", "Above.\r\n" + c.text);
  if (std::string(c.catalog) == "empty") WriteFileBytes(catalog, "");
  if (c.saved) WriteFileBytes(s.dir.File("HELP.TXT"), c.text);
  s.Open(c.text);
  const std::vector<std::string> offer =
      c.offered ? std::vector<std::string>{"Build HELP.cat from the saved text"}
                : std::vector<std::string>{};
  for (const int64_t line : {0, 1, 4}) EXPECT_EQ(ActionsAt(s, line), offer) << line;
}

INSTANTIATE_TEST_SUITE_P(Lsp, BuildOffers, ::testing::ValuesIn(kOfferCases),
                         NameFrom<&OfferCase::what>());

// A stale T record is checked in the main menu and in the T list: its line says so once. The
// first catalog of a text is built from the offer, and then none is offered.
TEST(LspBuildOffer, SaysEachLineOnceAndBuildsTheFirstCatalog) {
  FileSession s;
  BuildCatalog(s.dir, "HELP.TXT", "Above.\r\n" + kTwoGroups);
  WriteFileBytes(s.dir.File("HELP.TXT"), kTwoGroups);
  const Json diagnostics = Diagnostics(s.Open(kTwoGroups));
  std::map<int64_t, int> stale_at;
  for (const Json& d : diagnostics) {
    if (d["code"] == "stale-catalog") ++stale_at[d["range"]["start"]["line"].get<int64_t>()];
  }
  EXPECT_EQ(stale_at, (std::map<int64_t, int>{{0, 1}, {2, 1}, {3, 1}, {4, 1}}))
      << diagnostics.dump();
  for (const Json& d : diagnostics) {
    if (d["code"] == "stale-catalog" && d["range"]["start"]["line"] == 3) {
      EXPECT_EQ(d["message"],
                "the catalog sends T \"MOORINGS\" to offset 51; this line's text begins at 43");
    }
  }

  FileSession first;
  WriteFileBytes(first.dir.File("HELP.TXT"), kTwoGroups);
  first.Open(kTwoGroups);
  ASSERT_EQ(ActionsAt(first, 1).size(), 1u);
  const Json built = first.Command("orvcat.buildCatalog", first.uri);
  EXPECT_EQ(built.value("built", false), true) << built.dump();
  EXPECT_EQ(RunDump(first.dir, {"HELP.cat", "HELP.TXT"}).status, 0);
  EXPECT_EQ(ActionsAt(first, 1), std::vector<std::string>{});
}

}  // namespace
}  // namespace orvcat::testing
