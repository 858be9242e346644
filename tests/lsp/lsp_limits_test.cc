// The language server's bounds: what it publishes of a text with very many findings, the
// longest message it sends, and the open buffers it keeps; an edit or an open past them is
// refused whole and said.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/frame_reader.h"
#include "support/lint_runs.h"
#include "support/lsp_session.h"

namespace orvcat::testing {
namespace {

// Default document of Open, and the one that Change and the hover and fix requests name, so they
// all reach the same buffer.
constexpr char kUri[] = "file:///HELP.TXT";

std::string Repeated(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

// The errors and warnings orvcat-lint --json gives of text, in order.
std::vector<Json> LintFindings(const std::string& text) {
  TempDir dir;
  WriteFileBytes(dir.File("T.TXT"), text);
  // Only the output is used. The exit status is not looked at, since a text with findings is the
  // normal case here.
  const Json lint = Json::parse(RunLint(dir, {"--json", "T.TXT"}).out);
  std::vector<Json> findings;
  for (const Json& f : lint["findings"]) {
    // Notes are dropped so that index i here lines up with diagnostic i the server publishes.
    if (f["severity"] != "note") findings.push_back(f);
  }
  return findings;
}

struct Published {
  std::vector<Json> messages;
  size_t longest = 0;  // bytes of the longest body sent
};

// Hands the notification to the server directly and reads the raw bodies, because their size in
// bytes matters as well as their content. The size covers the body alone, not its Content-Length
// header.
Published Open(LspSession& session, const std::string& text, const std::string& uri = kUri) {
  Published published;
  // Drops what earlier calls sent, such as the answer to initialize, so that the caller counts
  // only the replies to this open.
  session.sent.bodies.clear();
  session.server.Handle(LspNotification("textDocument/didOpen", OpenParams(uri, text)).dump());
  for (const std::string& body : session.sent.bodies) {
    published.longest = std::max(published.longest, body.size());
    published.messages.push_back(Json::parse(body));
  }
  return published;
}

// Three findings a line: the reply once took 200 bytes a finding, without end.
const std::string kManyFindings = Repeated("|Tx\n", 2000);

TEST(LspLimits, PublishTheFirstFindingsAndCountTheRest) {
  const std::vector<Json> lint = LintFindings(kManyFindings);
  // There must be more findings than the 1000 shown plus one, or the summary entry would not be
  // put to the test.
  ASSERT_GT(lint.size(), 1001u);
  LspSession session;
  session.Start();
  const Published published = Open(session, kManyFindings);
  ASSERT_EQ(published.messages.size(), 1u);
  const Json& diagnostics = published.messages[0]["params"]["diagnostics"];
  // 1000 findings at indexes 0 to 999, and the summary at index 1000. If each of the 2000 lines
  // gives three findings, the summary counts 6000 - 1000 = 5000.
  ASSERT_EQ(diagnostics.size(), 1001u);
  EXPECT_EQ(diagnostics[999]["message"], lint[999]["message"]);
  const Json& more = diagnostics[1000];
  EXPECT_EQ(more["code"], "more-findings");
  EXPECT_EQ(more["message"], std::to_string(lint.size() - 1000) +
                                 " more findings from here on not shown; orvcat-lint lists "
                                 "them all");
  // It stands where the first finding left out does.
  EXPECT_EQ(more["range"]["start"]["line"], lint[1000]["line"].get<int64_t>() - 1);
}

// Past the diagnostics published, a hover and a quick fix still know what lint says there.
TEST(LspLimits, HoversAndFixesPastThePublishedFindings) {
  LspSession session;
  session.Start();
  Open(session, "|T|a|\n" + Repeated("|m|x|\n", 1500));
  const Json at = {{"textDocument", {{"uri", kUri}}},
                   {"position", {{"line", 1400}, {"character", 1}}}};
  const std::vector<Json> hover = session.Send(LspRequest(3, "textDocument/hover", at));
  ASSERT_EQ(hover.size(), 1u);
  EXPECT_EQ(hover[0]["result"]["contents"]["value"].get<std::string>().rfind(
                "not catalogued: 'm' is no kind letter", 0),
            0u)
      << hover[0].dump();
  const Json range = {{"start", {{"line", 1400}, {"character", 0}}},
                      {"end", {{"line", 1401}, {"character", 0}}}};
  // The context carries no diagnostics, so the server has to find the fixes from the text, not
  // from what the client hands back.
  const std::vector<Json> fixes =
      session.Send(LspRequest(4, "textDocument/codeAction",
                              {{"textDocument", {{"uri", kUri}}},
                               {"range", range},
                               {"context", {{"diagnostics", Json::array()}}}}));
  ASSERT_EQ(fixes.size(), 1u);
  ASSERT_EQ(fixes[0]["result"].size(), 2u) << fixes[0].dump();
  EXPECT_EQ(fixes[0]["result"][0]["title"], "Write the kind letter in upper case");
}

TEST(LspLimits, NoMessageIsLongerThanTheLimit) {
  lsp::ServerLimits limits;
  limits.messageBytes = 8192;
  LspSession session(limits);
  session.Start();
  const std::vector<Json> lint = LintFindings(kManyFindings);
  const Published published = Open(session, kManyFindings);
  ASSERT_EQ(published.messages.size(), 1u);
  // Here the limit in bytes cuts the list well before 1000 entries would, and the summary has to
  // fit within it too.
  EXPECT_LE(published.longest, 8192u);
  const Json& diagnostics = published.messages[0]["params"]["diagnostics"];
  // At least one real finding must stand beside the summary.
  ASSERT_GT(diagnostics.size(), 1u);
  const Json& more = diagnostics.back();
  EXPECT_EQ(more["code"], "more-findings");
  const size_t shown = diagnostics.size() - 1;
  // The message begins with its count, so the text before the first space is the number left out:
  // all findings less those shown.
  EXPECT_EQ(
      more["message"].get<std::string>().substr(0, more["message"].get<std::string>().find(' ')),
      std::to_string(lint.size() - shown));
  // An answer that would be too long is an error of the request; a notification, a log line.
  const std::string method(9000, 'm');
  session.sent.bodies.clear();
  // The method name alone is longer than the 8192 bytes allowed, so an error that quoted it could
  // not be sent. The answer still has to carry id 7, or the client would wait for it; -32603 is
  // the internal error of JSON-RPC.
  session.server.Handle(LspRequest(7, method.c_str()).dump());
  // The same long string serves as the URI of a document that was never opened. A notification has
  // no id to answer, so the outcome goes to the log instead.
  session.server.Handle(LspNotification("textDocument/didChange",
                                        {{"textDocument", {{"uri", method}, {"version", 2}}},
                                         {"contentChanges", Json::array()}})
                            .dump());
  ASSERT_EQ(session.sent.bodies.size(), 2u);
  for (const std::string& body : session.sent.bodies) EXPECT_LE(body.size(), 8192u);
  EXPECT_TRUE(
      JsonMatches(Json::parse(session.sent.bodies[0]), {{"id", 7}, {"error", {{"code", -32603}}}}));
  EXPECT_TRUE(JsonMatches(Json::parse(session.sent.bodies[1]), {{"method", "window/logMessage"}}));
}

// Compared as a whole with what was sent, so the wording and type 1, an error in the protocol,
// must match exactly.
Json ShowMessage(const std::string& message) {
  return {{"jsonrpc", "2.0"},
          {"method", "window/showMessage"},
          {"params", {{"type", 1}, {"message", message}}}};
}

// Start and end are equal, so the range is empty and the text goes in before the line without
// replacing anything.
Json Insert(int64_t line, const std::string& text) {
  return {{"range",
           {{"start", {{"line", line}, {"character", 0}}},
            {"end", {{"line", line}, {"character", 0}}}}},
          {"text", text}};
}

// The changes of one notification apply in turn, each one's position counted in the text the
// previous one left.
std::vector<Json> Change(LspSession& session, int version, Json changes) {
  return session.Send(LspNotification("textDocument/didChange",
                                      {{"textDocument", {{"uri", kUri}, {"version", version}}},
                                       {"contentChanges", std::move(changes)}}));
}

TEST(LspLimits, AChangePastTheLimitLeavesTheBufferAsItWas) {
  lsp::ServerLimits limits;
  limits.openBytes = 64;
  LspSession session(limits);
  session.Start();
  const std::string text = "|T|a|\n|M|b|\n";
  Open(session, text);
  // The first two changes fit; the third would take the buffer past 64 bytes.
  const std::vector<Json> refused = Change(
      session, 2,
      Json::array({Insert(1, "|N|n|\n"), Insert(0, "\r\n"), Insert(2, std::string(60, 'x'))}));
  EXPECT_EQ(refused, std::vector<Json>{ShowMessage(
                         "didChange refused: the open documents would pass 64 bytes together; "
                         "the document is left at version 1, as it was before this change")});
  EXPECT_EQ(session.server.store().Find(kUri)->bytes, text);
  EXPECT_EQ(session.server.store().Find(kUri)->version, 1);
  // Changes at places that alternate, each set spliced in one pass, all taken back.
  Change(session, 2,
         Json::array({Insert(1, "|N|n|\n"), Insert(0, "|S|s|\n"), Insert(3, "|A|a|\n"),
                      Insert(0, "\r\n"), Insert(2, "|C|d|\n"), Insert(1, std::string(60, 'x'))}));
  EXPECT_EQ(session.server.store().Find(kUri)->bytes, text);
  // The lines too are as they were: the next change lands where it would have before.
  const std::vector<Json> applied = Change(session, 3, Json::array({Insert(1, "|C|c|\n")}));
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0]["params"]["version"], 3);
  EXPECT_EQ(session.server.store().Find(kUri)->bytes, "|T|a|\n|C|c|\n|M|b|\n");

  // Line ends made again past the limit: refused, and the buffer stays.
  LspSession lines(limits);
  lines.Start();
  const std::string empty_lines(40, '\n');
  Open(lines, empty_lines);
  const std::vector<Json> ends = lines.Send(
      LspRequest(9, "workspace/executeCommand",
                 {{"command", "orvcat.setLineEnds"},
                  {"arguments", Json::array({Json{{"uri", kUri}, {"lineEnds", "crlf"}}})}}));
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends.back()["error"]["message"],
            "lineEnds refused: the open documents would pass 64 bytes together; nothing changed");
  EXPECT_EQ(lines.server.store().Find(kUri)->bytes, empty_lines);
}

// A saved file whose line ends would take the open documents past their limit: the buffer
// keeps the client's line ends, and the saved file's are said not to be taken.
TEST(LspLimits, SavedLineEndsPastTheLimitAreNotTaken) {
  TempDir dir;
  std::string lf_text;
  std::string crlf_text;
  for (int i = 0; i < 10; ++i) {
    lf_text += "|T|a|\n";
    crlf_text += "|T|a|\r\n";
  }
  WriteFileBytes(dir.File("H.TXT"), crlf_text);
  lsp::ServerLimits limits;
  limits.openBytes = 64;
  LspSession session(limits);
  session.Start();
  const std::string uri = "file://" + dir.File("H.TXT");
  const Published opened = Open(session, lf_text, uri);
  EXPECT_EQ(session.server.store().Find(uri)->bytes, lf_text);
  ASSERT_FALSE(opened.messages.empty());
  EXPECT_NE(opened.messages.back().dump().find(
                "the saved file's line ends are not taken: the open documents would pass 64 "
                "bytes together"),
            std::string::npos)
      << opened.messages.back().dump();
}

TEST(LspLimits, OpenBuffersAreBoundedInCountAndBytes) {
  lsp::ServerLimits limits;
  limits.documents = 2;
  limits.openBytes = 100;
  limits.uriBytes = 40;
  LspSession session(limits);
  session.Start();
  const std::string text = "|T|a|\n";
  EXPECT_EQ(Open(session, text, "file:///A").messages.size(), 1u);
  EXPECT_EQ(Open(session, text, "file:///B").messages.size(), 1u);
  EXPECT_EQ(Open(session, text, "file:///C").messages,
            std::vector<Json>{ShowMessage("didOpen refused: 2 documents are open, the most the "
                                          "server keeps; close one first")});
  // Opening one again is no new one.
  EXPECT_EQ(Open(session, std::string(90, 'x'), "file:///A").messages.size(), 1u);
  // 95 and 6 make 101, one past the limit.
  EXPECT_EQ(Open(session, std::string(95, 'x'), "file:///A").messages,
            std::vector<Json>{ShowMessage(
                "didOpen refused: the open documents would pass 100 bytes together; close one "
                "first")});
  // Closing B frees both its place and its 6 bytes, so C, refused before, now fits at 90 + 6 = 96.
  session.Send(LspNotification("textDocument/didClose", DocumentId("file:///B")));
  EXPECT_EQ(Open(session, text, "file:///C").messages.size(), 1u);
  // The URI is 8 + 40 = 48 bytes. Two documents are open at this point, so the count would refuse
  // it too; the message expected shows that the URI is checked first.
  EXPECT_EQ(Open(session, text, "file:///" + std::string(40, 'u')).messages,
            std::vector<Json>{
                ShowMessage("didOpen refused: the document's URI is longer than 40 bytes")});
  // The refused open of 95 bytes left the 90 accepted before it.
  EXPECT_EQ(session.server.store().Find("file:///A")->bytes, std::string(90, 'x'));
}

}  // namespace
}  // namespace orvcat::testing
