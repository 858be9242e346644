// The language server's protocol, message by message: what a client sends, and every message
// the server sends back, in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/lsp_session.h"

namespace orvcat::testing {
namespace {

// Plays scripted JSON-RPC conversations against a language server session and checks what comes
// back. Each row of the case table holds raw message bodies and patterns for the replies, and one
// parameterised test runs every row on a session of its own. The strings and helpers ahead of the
// test build the messages and patterns that several rows share. Bodies go in one after another,
// their replies are gathered into one list, and that list is compared by length, then place by
// place; the server's exit state comes last. A body that should be ignored is therefore tested by
// the absence of a pattern for it.
constexpr char kInit[] =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
// It has no id, so it is a notification and gets no answer: the lifecycle case sends four messages
// and expects only two back.
constexpr char kInitialized[] = R"({"jsonrpc":"2.0","method":"initialized","params":{}})";
// Id 9 keeps this answer apart from that of initialize, which has id 1; patterns for the shutdown
// result must name the same 9.
constexpr char kShutdown[] = R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})";
// Nothing is sent back for exit. What it leaves behind is the status, which depends on what came
// before: 0 after a shutdown, 1 when kInit is followed directly by kExit.
constexpr char kExit[] = R"({"jsonrpc":"2.0","method":"exit"})";
// The answer to kInit, which offers no position encodings, so utf-16 is expected, the protocol's
// default. The value 2 for change means incremental sync, which is why cases may send didChange
// with a range instead of the whole text.
constexpr char kInitResult[] = R"({"jsonrpc":"2.0","id":1,"result":{"capabilities":{
  "positionEncoding":"utf-16",
  "textDocumentSync":{"openClose":true,"change":2,"save":{"includeText":false}},
  "documentSymbolProvider":true,"hoverProvider":true,
  "codeActionProvider":{"codeActionKinds":["quickfix"]}},
  "serverInfo":{"name":"orvcat-lint"}}})";
constexpr char kOpenA[] = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{
  "textDocument":{"uri":"file:///A.TXT","languageId":"orvcat","version":1,
  "text":"|T|a|\n|m|b|\n"}}})";
// The range runs from 0 to 5 because "|m|b|" is five characters long and the end of an LSP range
// is exclusive. Version 1 repeats the version of kOpenA. The same pattern also serves for the save
// in "open, save and close", since saving the unchanged text publishes the same diagnostics again.
constexpr char kDiagnosticsA[] = R"({"method":"textDocument/publishDiagnostics","params":{
  "uri":"file:///A.TXT","version":1,"diagnostics":[{
  "range":{"start":{"line":1,"character":0},"end":{"line":1,"character":5}},
  "severity":2,"code":"passed-over","source":"orvcat-lint",
  "message":"'m' is no kind letter (M, N, T, C, S or A, upper case only), so orvcat passes over this line"}]}})";

// Builds the pattern for an error reply. The id is pasted in as JSON text, so the caller chooses
// its type: "4" becomes a number, "\"x\"" a string and "null" a null, which is expected where no
// usable id could be read. ErrorFor("4", -32602) gives
// {"jsonrpc":"2.0","id":4,"error":{"code":-32602}}. The error's message is left out, so its
// wording can change without touching these cases.
std::string ErrorFor(const char* id, int code) {
  return std::string(R"({"jsonrpc":"2.0","id":)") + id + R"(,"error":{"code":)" +
         std::to_string(code) + "}}";
}

// Rows are filled by position, without member names, so reordering or inserting a member here
// changes the meaning of every row in kCases.
struct ProtocolCase {
  // Names the test through NameFrom. GoogleTest requires parameterised names to be unique within a
  // suite, so two rows must not share this text.
  const char* what;
  // Kept as plain strings, not as Json, because some bodies must not parse, such as
  // "{\"jsonrpc\":" and the bytes FF FE. A string made from a literal stops at the first NUL, so a
  // body containing one would need an explicit length.
  std::vector<std::string> in;   // message bodies, in order
  // One flat list for the whole conversation, with nothing to tie a pattern to the body that
  // caused it. A pattern may name only the members that matter: {} fills a place without checking
  // its content.
  std::vector<std::string> out;  // a pattern for each message sent back, in order
  // Every row that ends without an exit message uses -1, even one that has sent shutdown, because
  // shutdown alone does not end the server.
  int exitStatus;                // the status the server exits with; -1: it goes on
};

// A group with two topics, then a group of one line.
constexpr char kOpenTopics[] = R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{
  "textDocument":{"uri":"file:///B.TXT","languageId":"orvcat","version":1,
  "text":"|T|a|\nx\n|M|b|\ny\n|N|c|\n|T|d|\n|\n"}}})";

// Asks about B.TXT, so kOpenTopics has to be sent first. The text in more lands inside params,
// after the closed textDocument object, and must be empty or start with a comma:
// R"(,"position":{"line":6,"character":1})" adds a position beside textDocument. The final "}}"
// closes params and then the message.
std::string AskB(int id, const char* method, const char* more = "") {
  return std::string(R"({"jsonrpc":"2.0","id":)") + std::to_string(id) + R"(,"method":")" + method +
         R"(","params":{"textDocument":{"uri":"file:///B.TXT"})" + more + "}}";
}

const ProtocolCase kCases[] = {
    // U+2019 is 3 units in UTF-8 and no CP437 character: the buffer holds a '?' for it, and
    // the place after it is still the client's.
    {"a character the encoding cannot hold keeps its width before a marker line",
     {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":
       {"positionEncodings":["utf-8"]}},"initializationOptions":{"encoding":"cp437"}}})",
      R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{
        "uri":"file:///Q.TXT","languageId":"orvcat","version":1,"text":"|T|a|\n\u2019xy\n"}}})",
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{
        "textDocument":{"uri":"file:///Q.TXT","version":2},"contentChanges":[{
        "range":{"start":{"line":1,"character":4},"end":{"line":1,"character":4}},
        "text":"\n|M|c|\n"}]}})",
      R"({"jsonrpc":"2.0","id":2,"method":"textDocument/documentSymbol","params":{
        "textDocument":{"uri":"file:///Q.TXT"}}})"},
     {R"({"id":1})",
      R"J({"method":"textDocument/publishDiagnostics","params":{"diagnostics":[{
        "code":"unsaveable-character","source":"orvcat-lsp","severity":2,
        "range":{"start":{"line":1,"character":0},"end":{"line":1,"character":3}},
        "message":"U+2019 cannot be saved in cp437: the editor will not write it as it stands (Neovim refuses with E513, Emacs asks for another coding system); replace it (counted here as one byte, '?')"}]}})J",
      R"({"method":"textDocument/publishDiagnostics","params":{"version":2,"diagnostics":[{
        "code":"unsaveable-character",
        "range":{"start":{"line":1,"character":0},"end":{"line":1,"character":3}}}]}})",
      R"({"id":2,"result":[{"name":"Main menu","children":[{"name":"A","children":[
        {"name":"C","detail":"M, offset 15"}]}]},{},{}]})"},
     -1},
    // A text without a saved file: its line ends are what the author says they will be.
    {"the line ends of one document set by a command",
     {kInit, R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{
        "uri":"file:///nowhere/C.TXT","languageId":"orvcat","version":1,"text":"|T|a|\n|M|b|\n"}}})",
      R"({"jsonrpc":"2.0","id":2,"method":"workspace/executeCommand","params":{
        "command":"orvcat.setLineEnds","arguments":[{"uri":"file:///nowhere/C.TXT","lineEnds":"crlf"}]}})",
      R"({"jsonrpc":"2.0","id":3,"method":"textDocument/documentSymbol","params":{
        "textDocument":{"uri":"file:///nowhere/C.TXT"}}})",
      R"({"jsonrpc":"2.0","id":4,"method":"workspace/executeCommand","params":{
        "command":"orvcat.setLineEnds","arguments":[{"uri":"file:///nowhere/C.TXT","lineEnds":"cr"}]}})"},
     {kInitResult, R"({"method":"textDocument/publishDiagnostics"})",
      R"({"method":"textDocument/publishDiagnostics"})", R"({"id":2,"result":null})",
      R"({"id":3,"result":[{"children":[{"detail":"T, offset 7","children":[
        {"detail":"M, offset 14"}]}]},{},{}]})",
      ErrorFor("4", -32602)},
     -1},
    {"params null for shutdown and exit, as eglot sends them",
     {kInit, R"({"jsonrpc":"2.0","id":9,"method":"shutdown","params":null})",
      R"({"jsonrpc":"2.0","method":"exit","params":null})"},
     {kInitResult, R"({"jsonrpc":"2.0","id":9,"result":null})"},
     0},
    {"a fold for each group and each topic of more than one line",
     {kInit, kOpenTopics, AskB(2, "textDocument/foldingRange")},
     {kInitResult, R"({"method":"textDocument/publishDiagnostics"})",
      R"({"id":2,"result":[{"startLine":0,"endLine":4,"kind":"region"},
        {"startLine":2,"endLine":3,"kind":"region"},{"startLine":5,"endLine":6,"kind":"region"}]})"},
     -1},
    {"outline symbols span their topics and select their marker lines",
     {kInit, kOpenTopics, AskB(2, "textDocument/documentSymbol")},
     {kInitResult, R"({"method":"textDocument/publishDiagnostics"})",
      R"({"id":2,"result":[{"name":"Main menu","children":[
        {"name":"A","range":{"start":{"line":0,"character":0},"end":{"line":5,"character":0}},
         "selectionRange":{"start":{"line":0,"character":0},"end":{"line":0,"character":5}},
         "children":[{"name":"B",
           "range":{"start":{"line":2,"character":0},"end":{"line":4,"character":0}},
           "selectionRange":{"start":{"line":2,"character":0},"end":{"line":2,"character":5}}}]},
        {"name":"D","range":{"start":{"line":5,"character":0},"end":{"line":7,"character":0}},
         "children":[]}]},
        {"name":"N list","children":[{"name":"C",
          "range":{"start":{"line":4,"character":0},"end":{"line":5,"character":0}}}]},
        {"name":"C/S/A list","children":[]}]})"},
     -1},
    {"the kind letters after a bar in column 1, each with the room its limit leaves",
     {kInit, kOpenTopics,
      AskB(2, "textDocument/completion", R"(,"position":{"line":6,"character":1})"),
      AskB(3, "textDocument/completion", R"(,"position":{"line":2,"character":1})"),
      AskB(4, "textDocument/completion", R"(,"position":{"line":1,"character":1})")},
     {kInitResult, R"({"method":"textDocument/publishDiagnostics"})",
      R"({"id":2,"result":{"isIncomplete":false,"items":[
        {"label":"T","detail":"T + A 2 of 6","textEdit":{"newText":"T|",
          "range":{"start":{"line":6,"character":1},"end":{"line":6,"character":1}}}},
        {"label":"M","detail":"group D 0 of 89"},
        {"label":"N","detail":"N 1 of 99"},
        {"label":"C","detail":"A + C 0 of 19"},
        {"label":"S","detail":"S: no limit"},
        {"label":"A","detail":"T + A 2 of 6, A + C 0 of 19"}]}})",
      R"({"id":3,"result":{"items":[{"label":"T"},{"label":"M","detail":"group A 1 of 89"},
        {},{},{},{}]}})",
      R"({"id":4,"result":{"items":[]}})"},
     -1},
    {"lifecycle, capabilities and a clean exit",
     {kInit, kInitialized, kShutdown, kExit},
     {kInitResult, R"({"jsonrpc":"2.0","id":9,"result":null})"},
     0},
    {"exit without shutdown", {kInit, kExit}, {kInitResult}, 1},
    {"utf-8 positions when the client offers them",
     {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":
       {"positionEncodings":["utf-16","utf-8"]}}}})"},
     {R"({"id":1,"result":{"capabilities":{"positionEncoding":"utf-8"}}})"},
     -1},
    {"utf-16 when utf-8 is not offered",
     {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{"general":
       {"positionEncodings":["utf-32"]}}}})"},
     {R"({"id":1,"result":{"capabilities":{"positionEncoding":"utf-16"}}})"},
     -1},
    {"a request before initialize",
     {R"({"jsonrpc":"2.0","id":"x","method":"textDocument/hover","params":{}})", kOpenA},
     {ErrorFor("\"x\"", -32002)},
     -1},
    {"an unknown encoding of the buffer",
     {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{},
       "initializationOptions":{"encoding":"ebcdic"}}})",
      R"({"jsonrpc":"2.0","id":2,"method":"shutdown"})"},
     {ErrorFor("1", -32602), ErrorFor("2", -32002)},
     -1},
    {"initialize twice", {kInit, kInit}, {kInitResult, ErrorFor("1", -32600)}, -1},
    {"unknown request, unknown notification, cancel",
     {kInit, R"({"jsonrpc":"2.0","id":3,"method":"workspace/symbol","params":{}})",
      R"({"jsonrpc":"2.0","method":"workspace/didChangeWatchedFiles","params":{}})",
      R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":3}})"},
     {kInitResult, ErrorFor("3", -32601)},
     -1},
    {"a request after shutdown",
     {kInit, kShutdown, R"({"jsonrpc":"2.0","id":4,"method":"textDocument/documentSymbol",
       "params":{"textDocument":{"uri":"file:///A.TXT"}}})"},
     {kInitResult, R"({"id":9,"result":null})", ErrorFor("4", -32600)},
     -1},
    {"invalid JSON",
     {"{\"jsonrpc\":", "\xff\xfe"},
     {ErrorFor("null", -32700), ErrorFor("null", -32700)},
     -1},
    {"no JSON-RPC message",
     {"[1,2]", R"({"id":5,"method":"initialize"})", R"({"jsonrpc":"2.0","id":6})",
      R"({"jsonrpc":"2.0","id":[1],"method":"initialize"})", "42"},
     {ErrorFor("null", -32600), ErrorFor("5", -32600), ErrorFor("6", -32600),
      ErrorFor("null", -32600), ErrorFor("null", -32600)},
     -1},
    {"an answer from the client is passed over",
     {kInit, R"({"jsonrpc":"2.0","id":77,"result":null})"},
     {kInitResult},
     -1},
    {"nesting past the limit",
     {std::string(R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":)") +
      std::string(100, '[') + std::string(100, ']') + "}"},
     {ErrorFor("null", -32600)},
     -1},
    {"wrong types in params",
     {kInit, kOpenA,
      R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{
        "textDocument":{"uri":"file:///A.TXT"},"position":{"line":"1","character":0}}})",
      R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":{
        "textDocument":{"uri":"file:///A.TXT"},"position":{"line":-1,"character":0}}})",
      R"({"jsonrpc":"2.0","id":4,"method":"textDocument/codeAction","params":{
        "textDocument":{"uri":7},"range":{}}})",
      R"({"jsonrpc":"2.0","id":5,"method":"textDocument/documentSymbol","params":[1]})",
      R"({"jsonrpc":"2.0","id":6,"method":"textDocument/documentSymbol","params":"x"})",
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{
        "textDocument":{"uri":"file:///A.TXT","version":"2"},"contentChanges":[{"text":""}]}})"},
     {kInitResult, kDiagnosticsA, ErrorFor("2", -32602), ErrorFor("3", -32602),
      ErrorFor("4", -32602), ErrorFor("5", -32602), ErrorFor("6", -32602),
      R"({"method":"window/logMessage","params":{"type":1}})"},
     -1},
    {"a document that is not open",
     {kInit, R"({"jsonrpc":"2.0","id":2,"method":"textDocument/documentSymbol","params":{
       "textDocument":{"uri":"file:///NONE.TXT"}}})",
      R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{
        "textDocument":{"uri":"file:///NONE.TXT","version":2},"contentChanges":[{"text":""}]}})"},
     {kInitResult, ErrorFor("2", -32602), R"({"method":"window/logMessage"})"},
     -1},
    {"open, save and close",
     {kInit, kOpenA,
      R"({"jsonrpc":"2.0","method":"textDocument/didSave","params":{"textDocument":{"uri":"file:///A.TXT"}}})",
      R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":{"uri":"file:///A.TXT"}}})",
      R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{
        "textDocument":{"uri":"file:///A.TXT"},"position":{"line":0,"character":0}}})"},
     {kInitResult, kDiagnosticsA, kDiagnosticsA,
      R"({"method":"textDocument/publishDiagnostics","params":{"uri":"file:///A.TXT","diagnostics":[]}})",
      ErrorFor("2", -32602)},
     -1},
    {"notifications before initialize are dropped",
     {kOpenA, kInit, R"({"jsonrpc":"2.0","id":2,"method":"textDocument/documentSymbol","params":{
       "textDocument":{"uri":"file:///A.TXT"}}})"},
     {kInitResult, ErrorFor("2", -32602)},
     -1},
    {"a change and its diagnostics",
     {kInit, kOpenA, R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{
       "textDocument":{"uri":"file:///A.TXT","version":2},"contentChanges":[{
       "range":{"start":{"line":1,"character":1},"end":{"line":1,"character":2}},"text":"M"}]}})"},
     {kInitResult, kDiagnosticsA,
      R"({"method":"textDocument/publishDiagnostics","params":{"uri":"file:///A.TXT","version":2,"diagnostics":[]}})"},
     -1},
};

// Has no members on purpose: the session lives in the test body, so no open document or lifecycle
// state can pass from one row to the next.
class Protocol : public ::testing::TestWithParam<ProtocolCase> {};

// Runs one row from its first message to the exit state. The server is examined only after the
// last body, so a row cannot check the state between two messages except through a reply.
TEST_P(Protocol, AnswersAsTheProtocolSays) {
  const ProtocolCase& c = GetParam();
  // The session starts without an initialize, which lets rows test messages that arrive too early.
  // Any row that needs a working server must send its own, usually kInit.
  LspSession session;
  // Collects over all bodies, so a reply that came too early or too late still shows up, as a
  // shift in the order.
  std::vector<Json> out;
  // The order matters because the server carries state along: the same kOpenA opens a document
  // after kInit and is dropped before it.
  for (const std::string& body : c.in) {
    // One body may bring no reply, one or several. The returned list is discarded after the loop,
    // so its elements can be moved out instead of copied.
    for (Json& reply : session.SendBody(body)) out.push_back(std::move(reply));
  }
  // This has to be an ASSERT: the loop below indexes c.out by positions of out, and with more
  // replies than patterns it would read past the end. It also catches an unexpected extra message,
  // and the dump shows everything that was received.
  ASSERT_EQ(out.size(), c.out.size()) << Json(out).dump();
  for (size_t i = 0; i < out.size(); ++i) {
    // The reply goes first and the pattern second; the two are not interchangeable, since the
    // pattern {"id":1} accepts a full initialize result. Being an EXPECT, it lets the later
    // messages be compared too. Each pattern must itself be valid JSON, even where the body sent
    // is not.
    EXPECT_TRUE(JsonMatches(out[i], Json::parse(c.out[i]))) << "message " << i;
  }
  // Checks both directions: with 0 or 1 the server must have exited, and with -1 it must still be
  // running, so an error reply that also ended the server would fail here.
  EXPECT_EQ(session.server.exited(), c.exitStatus >= 0);
  // With -1 there is no status to compare, as the server has not exited.
  if (c.exitStatus >= 0) {
    EXPECT_EQ(session.server.ExitStatus(), c.exitStatus);
  }
}

// ValuesIn takes the whole array, so a new row in kCases becomes a test without any change here.
INSTANTIATE_TEST_SUITE_P(Lsp, Protocol, ::testing::ValuesIn(kCases),
                         NameFrom<&ProtocolCase::what>());

}  // namespace
}  // namespace orvcat::testing
