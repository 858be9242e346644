// A real client: Neovim, headless, runs orvcat-lint --lsp on a help text, edits it, and asks
// for the outline and a hover. What it shows must equal what orvcat-lint, orvcat and
// orvcat-dump say of the same bytes once saved.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "support/editor_setups.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

using Json = nlohmann::json;

// The client: opens the text, and after each step saves what Neovim shows and the buffer as
// it stands, as STEP.json and STEP.TXT. Any failure quits with status 3 and says why.
constexpr char kClient[] = R"LUA(
local lint, dir, text = os.getenv('LSP_LINT'), os.getenv('LSP_DIR'), os.getenv('LSP_TEXT')
local function save(name, value)
  local f = assert(io.open(dir .. '/' .. name, 'w'))
  f:write(vim.fn.json_encode(value))
  f:close()
end
local function line_of(buf, pattern)
  for i, l in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, true)) do
    if l:find(pattern, 1, true) == 1 then return i - 1 end
  end
  error('no line ' .. pattern)
end
local ok, err = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/' .. text))
  local buf = vim.api.nvim_get_current_buf()
  local published = -1
  local publish = vim.lsp.handlers['textDocument/publishDiagnostics']
  vim.lsp.handlers['textDocument/publishDiagnostics'] = function(e, result, ctx, config)
    publish(e, result, ctx, config)
    published = result.version or published
  end
  local id = vim.lsp.start_client({cmd = {lint, '--lsp'}, name = 'orvcat', root_dir = dir,
                                   flags = {debounce_text_changes = 0}})
  assert(id, 'the server did not start')
  vim.lsp.buf_attach_client(buf, id)
  local function settle(step)
    local ready = vim.wait(10000, function()
      return published == vim.lsp.util.buf_versions[buf]
    end, 10)
    assert(ready, 'no diagnostics after ' .. step)
    local shown = {}
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      if d.source == 'orvcat-lint' then
        table.insert(shown, {line = d.lnum, column = d.col, severity = d.severity, code = d.code})
      end
    end
    save(step .. '.json', shown)
    vim.cmd('silent write! ' .. vim.fn.fnameescape(dir .. '/' .. step .. '.TXT'))
  end
  settle('open')
  vim.api.nvim_buf_set_lines(buf, 2, 2, true, {'A line above a marker line.'})
  settle('insert')
  local second = line_of(buf, '|M|Moorings|') + 1
  assert(vim.api.nvim_buf_get_lines(buf, second, second + 1, true)[1] == '|M|Moorings|')
  vim.api.nvim_buf_set_lines(buf, second, second + 1, true, {})
  settle('delete')
  local fees = line_of(buf, '|T|Harbour fees and dues|')
  vim.api.nvim_buf_set_text(buf, fees, 15, fees, 24, {})
  settle('rename')
  local dues = line_of(buf, '|m|dues|')
  local params = {textDocument = {uri = vim.uri_from_bufnr(buf)},
                  range = {start = {line = dues, character = 0}, ['end'] = {line = dues, character = 0}},
                  context = {diagnostics = {}}}
  -- The text has no catalog yet: beside the fix, its build is offered on every line.
  local function fixes()
    local found = {}
    for _, a in ipairs(vim.lsp.buf_request_sync(buf, 'textDocument/codeAction', params, 5000)[id].result) do
      if a.edit then table.insert(found, a) end
    end
    return found
  end
  local actions = fixes()
  assert(#actions == 1, 'one fix for |m|')
  vim.lsp.util.apply_workspace_edit(actions[1].edit, 'utf-16')
  settle('fix')
  local row = line_of(buf, '|Number | Kind |')
  params.range = {start = {line = row, character = 0}, ['end'] = {line = row, character = 0}}
  actions = fixes()
  assert(#actions == 1, 'one fix for the table row')
  vim.lsp.util.apply_workspace_edit(actions[1].edit, 'utf-16')
  settle('row')
  vim.cmd('silent write')
  local doc = {textDocument = {uri = vim.uri_from_bufnr(buf)}}
  save('outline.json', vim.lsp.buf_request_sync(buf, 'textDocument/documentSymbol', doc, 5000)[id].result)
  local hovered = line_of(buf, '|M|dues|')
  doc.position = {line = hovered, character = 1}
  local hover = vim.lsp.buf_request_sync(buf, 'textDocument/hover', doc, 5000)[id].result
  save('hover.json', {line = hovered, value = hover.contents.value})
  vim.lsp.stop_client(id)
  assert(vim.wait(5000, function() return vim.lsp.client_is_stopped(id) end, 10), 'the server did not stop')
end)
if not ok then
  io.stderr:write(tostring(err) .. '\n')
  vim.cmd('cquit 3')
end
vim.cmd('qall!')
)LUA";

using Shown = std::tuple<int64_t, int64_t, int64_t, std::string>;  // line, column, severity, code

// Neovim and orvcat-lint need not list findings in the same order, so both lists pass through here
// before they are compared. The tuple sorts by line, then column, severity and code. Equal
// findings are kept, so a finding shown twice but reported once still makes the lists differ. The
// vector is taken by value, so the caller's own list stays as it is.
std::vector<Shown> Sorted(std::vector<Shown> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The errors and warnings of orvcat-lint --json on path, as Neovim shows them (0-based).
std::vector<Shown> LintSays(const TempDir& dir, const std::string& name) {
  const std::vector<std::string> args = {"--json", name};
  // The name is relative, and lint runs in the temporary folder where the client saved its copies.
  // The exit status is not looked at here: output that is no JSON makes the parse throw, which
  // gtest reports as a failure.
  const BinaryRun run = RunBinary(ORVCAT_LINT_BINARY, dir.path(), "", args);
  const Json lint = Json::parse(run.out);
  std::vector<Shown> shown;
  for (const Json& f : lint["findings"]) {
    // NeovimShows has no such filter, so a note that the server published as a diagnostic would
    // show up as a difference.
    if (f["severity"] == "note") continue;
    shown.emplace_back(f["line"].get<int64_t>() - 1, f["column"].get<int64_t>() - 1,
                       f["severity"] == "error" ? 1 : 2, f["kind"].get<std::string>());
  }
  return Sorted(shown);
}

std::vector<Shown> NeovimShows(const TempDir& dir, const std::string& step) {
  std::vector<Shown> shown;
  // The parsed array is the range of the loop itself, so it lives until the loop ends. A step with
  // no findings gives an empty vector, not an error.
  for (const Json& d : Json::parse(ReadFileBytes(dir.File(step + ".json")))) {
    // These numbers come straight from vim.diagnostic, already counted from 0, so nothing is
    // subtracted as it is in LintSays.
    shown.emplace_back(d["line"].get<int64_t>(), d["column"].get<int64_t>(),
                       d["severity"].get<int64_t>(), d["code"].get<std::string>());
  }
  return Sorted(shown);
}

std::vector<std::string> Codes(const std::vector<Shown>& shown) {
  std::vector<std::string> codes;
  // Positions and severities are dropped but repeats stay: two passed-over findings give the code
  // twice. The input is ordered by line, so the codes need a sort of their own before they can be
  // compared with a list written in alphabetical order.
  for (const Shown& s : shown) codes.push_back(std::get<3>(s));
  std::sort(codes.begin(), codes.end());
  return codes;
}

// "KIND NAME OFFSET" of a record of orvcat-dump --json, or of a symbol of the outline.
std::string DumpRecord(const Json& r) {
  // A kind T named WELCOME at offset 13 gives "T WELCOME 13"; a null offset gives "-" in its
  // place. SymbolRecord must build exactly the same form, since the two are compared as strings.
  return r["kind"].get<std::string>() + " " + r["name"].get<std::string>() + " " +
         (r["offset"].is_null() ? "-" : std::to_string(r["offset"].get<int64_t>()));
}

// The digits after "offset " in text, or "" without them.
std::string OffsetIn(const std::string& text) {
  const size_t at = text.find("offset ");
  if (at == std::string::npos) return "";
  // 7 is the length of "offset " with its space. In "T, offset 13" the word is found at 3, the
  // digits run from 10 up to 12, and "13" is returned. With no digit after the space the result is
  // empty too, so callers can't tell that from a missing word.
  const size_t from = at + 7;
  size_t end = from;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(from, end - from);
}

// A symbol's detail is "T, offset 13", or the kind alone for S and A items.
std::string SymbolRecord(const Json& s) {
  const std::string detail = s["detail"].get<std::string>();
  const std::string offset = OffsetIn(detail);
  // The kind is the first character of the detail: "T, offset 13" with the name WELCOME gives "T
  // WELCOME 13", and a detail of just "S" gives "S", the name and "-", as DumpRecord writes a null
  // offset.
  return detail.substr(0, 1) + " " + s["name"].get<std::string>() + " " +
         (offset.empty() ? "-" : offset);
}

TEST(LspNeovim, ShowsWhatLintOrvcatAndDumpSay) {
  const std::string nvim = FindOnPath("nvim");
  // A missing Neovim skips the test, while a missing timeout fails it: without that program
  // nothing here would end a client that hangs.
  if (nvim.empty()) GTEST_SKIP() << "nvim is not installed (Debian package neovim)";
  const std::string timeout = FindOnPath("timeout");
  ASSERT_FALSE(timeout.empty());
  TempDir dir;
  // The appended lines give the client something to mend: a name too long, a name given twice, a
  // kind letter in lower case and a table row that begins with a bar. The indented marker is never
  // edited, and one passed-over finding is still there after the last step. The client looks these
  // lines up by their text, so a change here needs one in kClient too.
  WriteFileBytes(dir.File("MORE.TXT"),
                 ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT") +
                     "|T|Harbour fees and dues|\r\n|M|Moorings|\r\n|M|Moorings|\r\n|m|dues|\r\n"
                     "   |M|indented|\r\n|Number | Kind |\r\n");
  WriteFileBytes(dir.File("client.lua"), kClient);
  // Set in this process, the variables reach Neovim through timeout, and the Lua script reads them
  // with os.getenv. They stay set for tests that run later in the same process.
  setenv("LSP_LINT", ORVCAT_LINT_BINARY, 1);
  setenv("LSP_DIR", dir.path().c_str(), 1);
  setenv("LSP_TEXT", "MORE.TXT", 1);
  // The first argument is the limit in seconds that timeout keeps. The options keep the user's own
  // setup out of the run: no init file or plugins, no shada file and no swap file. The script is
  // named relative to the temporary folder, where the client runs.
  const std::vector<std::string> args = {"60", nvim,   "--headless", "-u", "NONE",
                                         "-i", "NONE", "-n",         "-c", "luafile client.lua"};
  const BinaryRun client = RunBinary(timeout, dir.path(), "", args);
  // The checks below read files the client saves on its way, so there is no use going on after a
  // failure; the Lua error is in client.err.
  ASSERT_EQ(client.status, 0) << client.err << client.out;

  // Live diagnostics: after opening and after every edit, what orvcat-lint says of the bytes.
  for (const char* step : {"open", "insert", "delete", "rename", "fix", "row"}) {
    // The client saves the findings and the buffer together at the end of a step, so lint judges
    // the same bytes Neovim was showing. Two empty lists would be equal as well, which is why the
    // expected codes are spelled out below.
    EXPECT_EQ(NeovimShows(dir, step), LintSays(dir, std::string(step) + ".TXT")) << step;
  }
  using Codes_ = std::vector<std::string>;
  // The second argument stands in parentheses because the preprocessor would otherwise split the
  // macro's arguments at the commas inside the braces.
  EXPECT_EQ(
      Codes(NeovimShows(dir, "open")),
      (Codes_{"cut-name", "duplicate-name", "kind-without-bar", "passed-over", "passed-over"}));
  // The inserted line is plain prose: it adds no finding, but pushes those below it down by one.
  EXPECT_EQ(NeovimShows(dir, "insert").size(), 5u);
  EXPECT_NE(NeovimShows(dir, "insert"), NeovimShows(dir, "open"));  // the lines moved
  // Deleting the second Moorings marker removes the duplicate-name finding and leaves the other
  // four.
  EXPECT_EQ(Codes(NeovimShows(dir, "delete")),
            (Codes_{"cut-name", "kind-without-bar", "passed-over", "passed-over"}));
  // The client cuts 9 characters, columns 15 to 23, out of the topic line: " and dues" goes,
  // "Harbour fees" stays, and the name is no longer cut.
  EXPECT_EQ(Codes(NeovimShows(dir, "rename")),
            (Codes_{"kind-without-bar", "passed-over", "passed-over"}));
  // The quick fix turned |m|dues| into |M|dues|, so one of the two passed-over findings goes. The
  // hover later looks for the line in this new form.
  EXPECT_EQ(Codes(NeovimShows(dir, "fix")), (Codes_{"kind-without-bar", "passed-over"}));
  EXPECT_EQ(Codes(NeovimShows(dir, "row")), (Codes_{"passed-over"}));

  // The outline and a hover: the catalog orvcat builds from the saved buffer.
  const BinaryRun run = RunBinary(ORVCAT_BINARY, dir.path(), "MORE.TXT\r");
  // The client's last write went to MORE.TXT itself, not to a step's copy, so the catalog comes
  // from the text as it stood after the last fix.
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> dumpArgs = {"--json", "MORE.cat"};
  const BinaryRun dumped = RunBinary(ORVCAT_DUMP_BINARY, dir.path(), "", dumpArgs);
  ASSERT_EQ(dumped.status, 0) << dumped.err;
  const Json dump = Json::parse(dumped.out);
  const Json outline = Json::parse(ReadFileBytes(dir.File("outline.json")));
  std::vector<std::string> catalog;
  std::vector<std::string> shown;
  // The order here is part of the check, as neither list is sorted: a group, its items, the next
  // group, and after the menu the two flat lists. The outline is walked the same way below.
  for (const Json& group : dump["menu"]) {
    catalog.push_back(DumpRecord(group));
    for (const Json& item : group["items"]) catalog.push_back(DumpRecord(item));
  }
  for (const char* list : {"n_list", "csa_list"}) {
    for (const Json& r : dump[list]) catalog.push_back(DumpRecord(r));
  }
  for (const Json& group : outline[0]["children"]) {
    shown.push_back(SymbolRecord(group));
    for (const Json& item : group["children"]) shown.push_back(SymbolRecord(item));
  }
  // Sections 1 and 2 of the outline stand against n_list and csa_list, in that order; section 0 is
  // the menu.
  for (int section : {1, 2}) {
    for (const Json& r : outline[section]["children"]) shown.push_back(SymbolRecord(r));
  }
  EXPECT_EQ(shown, catalog);
  // Guards against two lists that agree because both lack the same records. The count takes in the
  // groups as well as their items, so a record added to the example text or to the appended lines
  // changes it.
  EXPECT_EQ(catalog.size(), 19u);

  const Json hover = Json::parse(ReadFileBytes(dir.File("hover.json")));
  const std::string value = hover["value"].get<std::string>();
  // Without this, a hover with no offset and a dump with no DUES item would both give an empty
  // string and pass as equal.
  ASSERT_FALSE(OffsetIn(value).empty()) << value;
  std::string dues;
  for (const Json& group : dump["menu"]) {
    for (const Json& item : group["items"]) {
      // The text says dues, but the catalog holds the name in upper case. If no item matches, the
      // string stays empty and the comparison below fails.
      if (item["name"] == "DUES") dues = std::to_string(item["offset"].get<int64_t>());
    }
  }
  EXPECT_EQ(OffsetIn(value), dues) << value;
}

// The setup as written, on three texts of one folder opened at once: one server for them all,
// :edit! keeps it, K hovers, the omnifunc completes after a '|', a new file of the pattern gets
// the server, and :OrvcatBuild builds the first catalog of a text.
TEST(LspNeovim, StartsFromTheSetupPage) {
  const std::string nvim = FindOnPath("nvim");
  if (nvim.empty()) GTEST_SKIP() << "nvim is not installed (Debian package neovim)";
  TempDir dir;
  // The setup files must be in the folder before Neovim starts, because init.lua begins with
  // kRunNeovimSetup and runs from there.
  ASSERT_TRUE(WriteNeovimSetups(dir.path()));
  // Each check writes a line of "shown"; a failed wait writes what it waited for.
  WriteFileBytes(dir.File("init.lua"), kRunNeovimSetup + std::string(R"LUA(
local shown = {}
local function say(line) table.insert(shown, line) end
local function wait(what, test)
  if not vim.wait(10000, test, 10) then say('no ' .. what) end
end
local function diagnostics()
  local lines = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    table.insert(lines, d.lnum .. ':' .. d.col .. ':' .. d.code)
  end
  table.sort(lines)
  return table.concat(lines, ' ')
end
local function floating()
  for _, w in ipairs(vim.api.nvim_list_wins()) do
    if vim.api.nvim_win_get_config(w).relative ~= '' then
      return table.concat(vim.api.nvim_buf_get_lines(vim.api.nvim_win_get_buf(w), 0, -1, true), ' ')
    end
  end
end
local function run()
  wait('diagnostics', function() return #vim.diagnostic.get(0) > 0 end)
  vim.cmd('edit!')
  wait('diagnostics after :edit!', function() return #vim.diagnostic.get(0) > 0 end)
  say(diagnostics())
  say(#vim.lsp.get_active_clients() .. ' server')
  local text = vim.api.nvim_get_current_win()
  vim.api.nvim_win_set_cursor(0, { 1, 1 })
  vim.cmd('normal K')
  local hover
  wait('hover', function() hover = floating() return hover ~= nil end)
  say('hover ' .. tostring(hover and hover:find('"WELCOME", offset 13', 1, true) ~= nil))
  vim.api.nvim_set_current_win(text)
  -- Typed keys run until insert mode ends: a timer reads the menu, then leaves it.
  local words, tries = {}, 0
  vim.fn.timer_start(10, function(timer)
    tries = tries + 1
    local items = vim.fn.complete_info({ 'items' }).items
    if #items == 0 and tries < 1000 then return end
    for _, item in ipairs(items) do table.insert(words, item.word) end
    vim.fn.timer_stop(timer)
    vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes('<Esc>', true, false, true), 'n', false)
  end, { ['repeat'] = -1 })
  vim.api.nvim_feedkeys('Go|' .. vim.api.nvim_replace_termcodes('<C-x><C-o>', true, false, true),
                        'ntx!', false)
  say('complete ' .. table.concat(words, ' '))
  vim.cmd('silent edit! | OrvcatBuild')
  wait('the catalog', function() return vim.loop.fs_stat('examples/HELP.cat') ~= nil end)
  vim.cmd('edit help/NEW.TXT')
  vim.api.nvim_buf_set_lines(0, 0, -1, true, { '|T|New|', '|m|x|' })
  vim.cmd('silent write')
  wait('diagnostics of a new file', function() return #vim.diagnostic.get(0) > 0 end)
  say('new ' .. diagnostics())
  say(#vim.lsp.get_active_clients() .. ' server')
end
-- nested, so that :edit! reads the file as typed :edit! does.
vim.api.nvim_create_autocmd('VimEnter', { nested = true, callback = function()
  local ok, err = pcall(run)
  if not ok then say(tostring(err)) end
  local f = assert(io.open('shown', 'w'))
  f:write(table.concat(shown, '\n') .. '\n')
  f:close()
  vim.cmd('qall!')
end })
)LUA"));
  ASSERT_EQ(mkdir(dir.File("examples").c_str(), 0755), 0);
  // This folder stays empty for now: the client writes NEW.TXT into it, and :write does not create
  // a missing folder.
  ASSERT_EQ(mkdir(dir.File("help").c_str(), 0755), 0);
  // The first line is 11 characters and a CRLF, 13 bytes, which is the offset the hover check
  // looks for; with a bare line feed it would be 12. The lower-case m on the second line gives the
  // finding at 1:0, counted from 0.
  WriteFileBytes(dir.File("examples/HELP.TXT"), "|T|Welcome|\r\n|m|berths|\r\n|M|Tides|\r\n");
  // These two texts are opened but not looked into: they are there so that the count of servers
  // means something.
  WriteFileBytes(dir.File("examples/B.TXT"), "|T|Second|\r\n");
  WriteFileBytes(dir.File("examples/C.TXT"), "|T|Third|\r\n");
  const std::string tools = std::filesystem::path(ORVCAT_LINT_BINARY).parent_path().string();
  // The build's own tools come first on the path, so a program started by its bare name is taken
  // from there before an installed one. The change lasts for the rest of this process.
  setenv("PATH", (tools + ":" + std::getenv("PATH")).c_str(), 1);
  // Neovim reads init.lua before it loads the files, so what the setup puts in place is there when
  // the three texts open. With -o each gets a window and the cursor starts in the first, HELP.TXT,
  // which the checks on the current buffer rely on.
  const std::vector<std::string> args = {"60",
                                         nvim,
                                         "--headless",
                                         "-u",
                                         "init.lua",
                                         "-i",
                                         "NONE",
                                         "-n",
                                         "-o",
                                         "examples/HELP.TXT",
                                         "examples/B.TXT",
                                         "examples/C.TXT"};
  const BinaryRun client = RunBinary(FindOnPath("timeout"), dir.path(), "", args);
  // Status 0 says little here: this client catches its Lua errors, writes them to "shown" and
  // still quits normally. Such an error, or a wait that ran out, appears as a different line in
  // the comparison below.
  ASSERT_EQ(client.status, 0) << client.err << client.out;
  // In order: the findings after :edit!, the servers for the three texts, the hover, the words of
  // the completion menu, the findings of the new file, and the servers again. The last count is 2
  // because the file in help brings a server beside the one the texts in examples share.
  EXPECT_EQ(ReadFileBytes(dir.File("shown")),
            "1:0:passed-over\n1 server\nhover true\ncomplete A| C| M| N| S| T|\n"
            "new 1:0:passed-over\n2 server\n");
  // The client's second :edit! dropped the bar typed for the completion before it built the
  // catalog, so the text on disk is still the one written above. The dump tool is given both files
  // and must end with status 0.
  const std::vector<std::string> check = {"examples/HELP.cat", "examples/HELP.TXT"};
  const BinaryRun dumped = RunBinary(ORVCAT_DUMP_BINARY, dir.path(), "", check);
  EXPECT_EQ(dumped.status, 0) << dumped.out << dumped.err;
}

}  // namespace
}  // namespace orvcat::testing
