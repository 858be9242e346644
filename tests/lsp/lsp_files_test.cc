// The server and the files on the disk: the saved text its offsets are counted in, and the
// catalog beside it, checked and built. Each case writes real files in a temporary folder.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/dump_runs.h"
#include "support/lsp_session.h"
#include "support/run_binary.h"
#include "support/worked_example.h"

namespace orvcat::testing {
namespace {

// A session over one text of a temporary folder.
struct FileSession {
  TempDir dir;
  std::string uri = "file://" + dir.File("HELP.TXT");
  LspSession session;

  explicit FileSession(Json options = Json::object()) {
    session.Start({{"capabilities", Json::object()}, {"initializationOptions", options}});
  }
  std::vector<Json> Open(const std::string& text) {
    return session.Send(LspNotification("textDocument/didOpen", OpenParams(uri, text)));
  }
  std::vector<Json> Save() {
    return session.Send(LspNotification("textDocument/didSave", DocumentId(uri)));
  }
  Json Ask(const char* method, Json params = Json::object()) {
    params["textDocument"] = {{"uri", uri}};
    const std::vector<Json> replies = session.Send(LspRequest(7, method, std::move(params)));
    return replies.empty() ? Json() : replies.back().value("result", Json());
  }
};

Json Position(int64_t line, int64_t character) {
  return {{"position", {{"line", line}, {"character", character}}}};
}

// The diagnostics of the one notification in sent, as {code, line, message} patterns compare.
Json Diagnostics(const std::vector<Json>& sent) {
  for (const Json& m : sent) {
    if (m.value("method", "") == "textDocument/publishDiagnostics") {
      return m["params"]["diagnostics"];
    }
  }
  return nullptr;
}

std::string HoverText(FileSession& s, int64_t line) {
  const Json hover = s.Ask("textDocument/hover", Position(line, 1));
  return hover.is_null() ? "" : hover["contents"]["value"].get<std::string>();
}

// Emacs holds a CR LF file with LF line ends and sends that: the offsets are the saved ones.
TEST(LspSavedFile, CountsTheSavedLineEndsWhereTheEditorChangedThem) {
  FileSession s;
  WriteFileBytes(s.dir.File("HELP.TXT"), kWorkedExampleText);
  std::string lf = kWorkedExampleText;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  EXPECT_EQ(Diagnostics(s.Open(lf)), Json::array());
  EXPECT_EQ(HoverText(s, 3),
            "M item \"BASICS\", offset 54: record 2 of 5 of the main menu, in the group of T "
            "\"WELCOME\", 1st of 2 in name order\n(offsets as saved, with CR LF line ends)");
  // An edit the client sends with LF is kept with CR LF, as the editor will save it.
  Json change = {
      {"textDocument", {{"uri", s.uri}, {"version", 2}}},
      {"contentChanges",
       {{{"range",
          {{"start", {{"line", 1}, {"character", 0}}}, {"end", {{"line", 1}, {"character", 0}}}}},
         {"text", "more\n"}}}}};
  s.session.Send(LspNotification("textDocument/didChange", change));
  EXPECT_EQ(s.session.server.store().Find(s.uri)->bytes.substr(0, 35),
            "|T|welcome|\r\nmore\r\nPlain text line.");
  EXPECT_NE(HoverText(s, 4).find("offset 60:"), std::string::npos) << HoverText(s, 4);
}

struct SavedCase {
  const char* what;
  std::string saved;  // the file's bytes
  std::string text;   // what the client sends
  Json options;       // initializationOptions
  Json diagnostics;   // a pattern of the diagnostics at open
};

const SavedCase kSavedCases[] = {
    {"the same bytes say nothing", "|T|a|\r\n", "|T|a|\r\n", Json::object(), Json::array()},
    {"the buffer with CR LF and the file with LF", "|T|a|\n", "|T|a|\r\n", Json::object(),
     Json::array()},
    // Neovim reads a CP437 text that is no UTF-8 as latin1, and sends its bytes as latin1's
    // characters: the server, set to cp437, would count other bytes.
    {"a CP437 text the editor read as latin1",
     "|T|a|\r\n\x82t\xe9\r\n|M|b|\r\n",
     "|T|a|\r\n\xc2\x82t\xc3\xa9\r\n|M|b|\r\n",
     {{"encoding", "cp437"}},
     // U+0082 is no CP437 character either: said where it stands.
     Json::parse(R"([{"code":"unsaveable-character",
       "range":{"start":{"line":1,"character":0},"end":{"line":1,"character":1}}},
       {"code":"saved-differs","source":"orvcat-lsp","severity":2,
       "range":{"start":{"line":0,"character":0},"end":{"line":0,"character":5}},
       "message":"the saved file differs from the buffer from line 2, offset 7 (the file holds 0x82, the buffer read as \"cp437\" gives 0x3F): the `encoding` setting \"latin1\" fits how the editor read this file; with \"cp437\" the offsets shown are not those orvcat writes"}])")},
    {"a CP437 text the editor read as latin1, the server set to utf-8", "|T|a|\n\x82\n",
     "|T|a|\n\xc2\x82\n", Json::object(),
     Json::parse(
         R"([{"code":"saved-differs","message":"the saved file differs from the buffer from line 2, offset 6 (the file holds 0x82, the buffer read as \"utf-8\" gives 0xC2): the `encoding` setting \"latin1\" fits how the editor read this file; with \"utf-8\" the offsets shown are not those orvcat writes"}])")},
    {"a buffer that was never saved to its file", "|T|a|\n", "|T|b|\n", Json::object(),
     Json::parse(
         R"([{"code":"saved-differs","severity":3,"message":"the buffer differs from its saved file from line 1, offset 3 (the file holds 0x61, the buffer read as \"utf-8\" gives 0x62): the offsets shown are the buffer's, and orvcat reads the file; save the buffer to its file"}])")},
};

class SavedFiles : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedFiles, AreComparedWithTheBuffer) {
  const SavedCase& c = GetParam();
  FileSession s(c.options);
  WriteFileBytes(s.dir.File("HELP.TXT"), c.saved);
  EXPECT_TRUE(JsonMatches(Diagnostics(s.Open(c.text)), c.diagnostics))
      << Diagnostics(s.Open(c.text)).dump();
}

INSTANTIATE_TEST_SUITE_P(Lsp, SavedFiles, ::testing::ValuesIn(kSavedCases),
                         NameFrom<&SavedCase::what>());

// A FIFO where the text should be: not opened for a read that would wait for a writer.
TEST(LspSavedFile, ReadsNoFifo) {
  FileSession s;
  ASSERT_EQ(mkfifo(s.dir.File("HELP.TXT").c_str(), 0600), 0);
  const Json diagnostics = Diagnostics(s.Open("|T|a|\n"));
  EXPECT_TRUE(JsonMatches(diagnostics, Json::parse(R"([{"code":"saved-unread","severity":3,
    "message":"the saved file is no regular file (a FIFO, a device or a directory), so it is not read and offsets are counted in the buffer's bytes"}])")))
      << diagnostics.dump();
}

// The catalog built before a line was put in: stale from there on, said on line 1 and at each
// marker line it misleads about, and one action builds it again with orvcat's run.
TEST(LspDiskCatalog, SaysWhereAStaleCatalogMisleadsAndBuildsItAgain) {
  FileSession s(Json{{"replaceCatalog", true}});  // the user lets a build replace a catalog
  BuildCatalog(s.dir, "HELP.TXT", kWorkedExampleText);
  const std::string edited =
      "|T|welcome|\r\nPlain text line.\r\n|M|setup|\r\nA new line.\r\n"
      "|M|basics|\r\n|N|index|\r\n";
  WriteFileBytes(s.dir.File("HELP.TXT"), edited);
  const Json stale = Diagnostics(s.Open(edited));
  ASSERT_TRUE(stale.is_array() && stale.size() >= 3) << stale.dump();
  EXPECT_TRUE(JsonMatches(stale[0], Json::parse(R"({"code":"stale-catalog","source":"orvcat-lsp",
    "severity":1,"range":{"start":{"line":0,"character":0}}})")))
      << stale.dump();
  EXPECT_EQ(
      stale[0]["message"].get<std::string>().rfind("HELP.cat does not match the saved text", 0),
      0u);
  bool basics = false;
  for (const Json& d : stale) {
    basics = basics || d["message"] ==
                           "the catalog sends M \"BASICS\" to offset 54; this line's "
                           "text begins at 67";
    if (d["message"].get<std::string>().find("BASICS\" to") != std::string::npos) {
      EXPECT_EQ(d["range"]["start"]["line"], 4) << d.dump();
    }
  }
  EXPECT_TRUE(basics) << stale.dump();

  const Json actions = s.Ask(
      "textDocument/codeAction",
      {{"range",
        {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}}},
       {"context", {{"diagnostics", Json::array()}}}});
  ASSERT_EQ(actions.size(), 1u) << actions.dump();
  EXPECT_EQ(actions[0]["title"], "Build HELP.cat from the saved text");
  const Json& command = actions[0]["command"];
  const std::vector<Json> sent = s.session.Send(
      LspRequest(8, "workspace/executeCommand",
                 {{"command", command["command"]}, {"arguments", command["arguments"]}}));
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0]["params"]["diagnostics"], Json::array());
  EXPECT_TRUE(JsonMatches(sent[1], Json::parse(R"({"method":"window/showMessage",
    "params":{"type":3,"message":"HELP.cat built from the saved text"}})")));
  EXPECT_TRUE(JsonMatches(sent[2], Json::parse(R"({"id":8,"result":{"built":true}})")));
  // The catalog is the one orvcat itself builds of the saved text.
  TempDir other;
  EXPECT_EQ(ReadFileBytes(s.dir.File("HELP.cat")), BuildCatalog(other, "HELP.TXT", edited));
}

// orvcat cannot be given a name of 14 characters before its extension: the catalog of the
// name cut at 12 is another text's, neither checked against this one nor built over.
TEST(LspDiskCatalog, SaysOrvcatCannotCatalogANameItCannotBeGiven) {
  FileSession s;
  const std::string other = BuildCatalog(s.dir, "ABCDEFGHIJKL", kWorkedExampleText);
  const std::string text = "|T|other|\r\nText.\r\n";
  WriteFileBytes(s.dir.File("ABCDEFGHIJKLMN.TXT"), text);
  s.uri = "file://" + s.dir.File("ABCDEFGHIJKLMN.TXT");
  const std::string refusal =
      "orvcat cannot catalog 'ABCDEFGHIJKLMN.TXT': its prompt takes a file name of at most 12 "
      "characters, and this one has 18";
  const Json diagnostics = Diagnostics(s.Open(text));
  ASSERT_TRUE(diagnostics.is_array()) << diagnostics.dump();
  Json catalog_findings = Json::array();
  for (const Json& d : diagnostics) {
    if (d["code"] == "stale-catalog") catalog_findings.push_back(d);
  }
  ASSERT_EQ(catalog_findings.size(), 1u) << diagnostics.dump();
  EXPECT_TRUE(
      JsonMatches(catalog_findings[0],
                  {{"severity", 2}, {"message", refusal}, {"range", {{"start", {{"line", 0}}}}}}))
      << diagnostics.dump();
  // Nothing to build is offered for it.
  const Json actions = s.Ask(
      "textDocument/codeAction",
      {{"range",
        {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 1}, {"character", 0}}}}},
       {"context", {{"diagnostics", Json::array()}}}});
  EXPECT_TRUE(actions.empty()) << actions.dump();

  const std::vector<Json> sent = s.session.Send(
      LspRequest(8, "workspace/executeCommand",
                 {{"command", "orvcat.buildCatalog"}, {"arguments", Json::array({s.uri})}}));
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()["result"], Json({{"built", false}, {"message", refusal}}));
  EXPECT_EQ(ReadFileBytes(s.dir.File("ABCDEFGHIJKL.cat")), other);
}

struct BuildCase {
  const char* what;
  std::string saved;   // the file's bytes
  std::string change;  // typed into the buffer after the open, if not ""
  bool catalogBefore;  // a catalog of another text stands there before the build
  bool built;
  const char* message;
  std::string catalogAfter;  // "<absent>" when no catalog may be there
};

const BuildCase kBuilds[] = {
    {"an unsaved buffer is said, not built", "|T|a|\n", "x", false, false,
     "the buffer holds changes that are not saved: save it, then build", "<absent>"},
    // orvcat's stop leaves the catalog empty, never a part and never the old one.
    {"a text past a limit leaves the catalog empty",
     "|T|a|\n|T|b|\n|T|c|\n|T|d|\n|T|e|\n|T|f|\n|T|g|\n", "", true, false, "orvcat stopped: ", ""},
};

class Builds : public ::testing::TestWithParam<BuildCase> {};

TEST_P(Builds, ClaimNoFalseSuccess) {
  const BuildCase& c = GetParam();
  FileSession s(Json{{"replaceCatalog", true}});
  if (c.catalogBefore) BuildCatalog(s.dir, "HELP.TXT", kWorkedExampleText);
  WriteFileBytes(s.dir.File("HELP.TXT"), c.saved);
  s.Open(c.saved);
  if (!c.change.empty()) {
    s.session.Send(LspNotification("textDocument/didChange",
                                   {{"textDocument", {{"uri", s.uri}, {"version", 2}}},
                                    {"contentChanges", {{{"text", c.saved + c.change}}}}}));
  }
  const std::vector<Json> sent = s.session.Send(
      LspRequest(8, "workspace/executeCommand",
                 {{"command", "orvcat.buildCatalog"}, {"arguments", Json::array({s.uri})}}));
  ASSERT_FALSE(sent.empty());
  const Json& result = sent.back()["result"];
  EXPECT_EQ(result["built"], c.built);
  EXPECT_EQ(result["message"].get<std::string>().rfind(c.message, 0), 0u) << result.dump();
  EXPECT_EQ(ReadFileBytes(s.dir.File("HELP.cat")), c.catalogAfter);
}

INSTANTIATE_TEST_SUITE_P(Lsp, Builds, ::testing::ValuesIn(kBuilds), NameFrom<&BuildCase::what>());

}  // namespace
}  // namespace orvcat::testing
