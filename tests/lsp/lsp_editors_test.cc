// Two real clients, headless: Neovim and Emacs with eglot (each through its setup of
// docs/editors.md) open a CR LF, an LF, a lone-CR, a CR CR LF and a CP437 text, edit it (a line
// put above a marker line, a marker line deleted, one typed, the last edit undone, the text
// saved under a new name and edited) and save it after each step. What they show must be what
// orvcat-lint, orvcat and orvcat-dump say of the file as saved; in Emacs, completion after a
// '|' offers the kind letters, the setup's key builds the first catalog of the text, and C-h .
// shows the hover as eldoc has it.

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

#include "support/case_name.h"
#include "support/editor_setups.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

using Json = nlohmann::json;

// Both clients: after each step, STEP.json holds {"diagnostics": orvcat-lint's as the client
// has them, "outline": the documentSymbol result, "hover": the hover on |M|Berths|}, and
// STEP.TXT the file as saved. A failure quits with status 3 and says why.
// Neovim runs the page's setup (kRunNeovimSetup first), which starts the server as a text of
// the pattern is read; the client only edits, saves and asks.
constexpr char kNeovimClient[] = R"LUA(
local dir, enc = os.getenv('LSP_DIR'), os.getenv('LSP_READ')
local function copy(from, to)
  local f = assert(io.open(from, 'rb'))
  local bytes = f:read('*a')
  f:close()
  f = assert(io.open(to, 'wb'))
  f:write(bytes)
  f:close()
end
local function line_of(buf, start)
  for i, l in ipairs(vim.api.nvim_buf_get_lines(buf, 0, -1, true)) do
    if l:find(start, 1, true) == 1 then return i - 1 end
  end
  error('no line ' .. start)
end
-- What the server last published for each document, and how often.
local published = {}
local publish = vim.lsp.handlers['textDocument/publishDiagnostics']
vim.lsp.handlers['textDocument/publishDiagnostics'] = function(e, result, ctx, config)
  publish(e, result, ctx, config)
  local seen = published[result.uri] or {version = -1, count = 0}
  published[result.uri] = {version = result.version or seen.version, count = seen.count + 1,
                           diagnostics = result.diagnostics}
end
local function seen(buf) return published[vim.uri_from_bufnr(buf)] or {version = -1, count = 0} end
-- The server the setup attached to buf.
local function client_of(buf)
  local client
  assert(vim.wait(10000, function()
    client = select(2, next(vim.lsp.buf_get_clients(buf)))
    return client ~= nil
  end, 5), 'the setup attached no server to ' .. vim.api.nvim_buf_get_name(buf))
  return client
end
local function lint_shown(buf)
  local shown = {}
  for _, d in ipairs(seen(buf).diagnostics or {}) do
    if d.source == 'orvcat-lint' then
      table.insert(shown, {line = d.range.start.line, column = d.range.start.character,
                           severity = d.severity, code = d.code})
    end
  end
  return shown
end
-- Saves buf once the server has answered its last change, and waits for its answer to the save.
local function saved(buf, name)
  assert(vim.wait(10000, function() return seen(buf).version == vim.lsp.util.buf_versions[buf] end, 5),
         'no diagnostics after ' .. name)
  local before = seen(buf).count
  vim.cmd('silent write')
  assert(vim.wait(10000, function() return seen(buf).count > before end, 5),
         'none after saving ' .. name)
end
local ok, err = pcall(function()
  vim.cmd('edit ++enc=' .. enc .. ' ' .. vim.fn.fnameescape(dir .. '/help/HELP.TXT'))
  local buf = vim.api.nvim_get_current_buf()
  local client = client_of(buf)
  local function step(name)
    saved(buf, name)
    local doc = {textDocument = {uri = vim.uri_from_bufnr(buf)}}
    local outline = client.request_sync('textDocument/documentSymbol', doc, 5000, buf).result
    doc.position = {line = line_of(buf, '|M|Berths|'), character = 1}
    local hover = client.request_sync('textDocument/hover', doc, 5000, buf).result
    local f = assert(io.open(dir .. '/' .. name .. '.json', 'w'))
    f:write(vim.fn.json_encode({diagnostics = lint_shown(buf), outline = outline,
                                hover = hover.contents.value}))
    f:close()
    copy(vim.api.nvim_buf_get_name(buf), dir .. '/' .. name .. '.TXT')
  end
  step('open')
  local above = line_of(buf, '|M|Berths|')
  vim.api.nvim_buf_set_lines(buf, above, above, true, {'A line above a marker line.'})
  step('insert')
  local gone = line_of(buf, '|M|Arrivals|')
  vim.api.nvim_buf_set_lines(buf, gone, gone + 1, true, {})
  step('delete')
  local typed = line_of(buf, '|T|Tides|')
  vim.api.nvim_buf_set_lines(buf, typed, typed, true, {''})
  vim.api.nvim_buf_set_text(buf, typed, 0, typed, 0, {'|'})
  vim.api.nvim_buf_set_text(buf, typed, 1, typed, 1, {'M|Typed|'})
  step('type')
  vim.cmd('undo')
  step('undo')
  vim.cmd('silent saveas ' .. vim.fn.fnameescape(dir .. '/help/SAVED.TXT'))
  local moved = line_of(buf, '|M|Berths|')
  vim.api.nvim_buf_set_lines(buf, moved, moved, true, {'A line after saving under a new name.'})
  step('saveas')
  -- A new text of the pattern, typed and saved.
  vim.cmd('edit ' .. vim.fn.fnameescape(dir .. '/help/NEW.TXT'))
  local new = vim.api.nvim_get_current_buf()
  client_of(new)
  vim.api.nvim_buf_set_lines(new, 0, -1, true, {'|T|New|', '|m|x|'})
  saved(new, 'a new file')
  local shown = {}
  for _, d in ipairs(lint_shown(new)) do
    table.insert(shown, d.line .. ':' .. d.column .. ':' .. d.code)
  end
  table.sort(shown)
  local f = assert(io.open(dir .. '/new', 'w'))
  f:write(table.concat(shown, ' '))
  f:close()
  vim.lsp.stop_client(vim.lsp.get_active_clients())
  assert(vim.wait(5000, function() return #vim.lsp.get_active_clients() == 0 end, 10),
         'the servers did not stop')
end)
if not ok then
  io.stderr:write(tostring(err) .. '\n')
  vim.cmd('cquit 3')
end
vim.cmd('qall!')
)LUA";

// Waiting is done in two ways because a save does not change the buffer's version. orv-step first
// flushes the pending change and waits until the published version equals the buffer's own; after
// save-buffer it waits for orv-count to grow. accept-process-output lets the server's messages in
// meanwhile. No command loop runs here, so the script sets each undo-boundary itself; without the
// one before the typing, undo would take back the deletion too. last-command is cleared so that
// undo starts a new chain.
constexpr char kEmacsClient[] = R"EL(
(let ((default-directory "/usr/share/emacs/site-lisp/elpa/"))
  (normal-top-level-add-subdirs-to-load-path))
(require 'eglot)
(require 'json)
(setq make-backup-files nil create-lockfiles nil auto-save-default nil)
(load (expand-file-name "setup.el" (getenv "LSP_DIR")))
(defvar orv-diagnostics nil)
(defvar orv-version -1)
(defvar orv-count 0)
(defvar orv-server nil)
(cl-defmethod eglot-handle-notification :before
  (_server (_method (eql textDocument/publishDiagnostics)) &key diagnostics version
           &allow-other-keys)
  (setq orv-diagnostics diagnostics orv-version (or version orv-version)
        orv-count (1+ orv-count)))
(defun orv-wait (what test)
  (with-timeout (10 (error "no %s" what))
    (while (not (funcall test)) (accept-process-output nil 0.01))))
(defun orv-line-of (start)
  (save-excursion
    (goto-char (point-min))
    (unless (re-search-forward (concat "^" (regexp-quote start)) nil t)
      (error "no line %s" start))
    (1- (line-number-at-pos))))
(defun orv-goto (start) (goto-char (point-min)) (forward-line (orv-line-of start)))
(defun orv-step (name)
  (let ((server (eglot-current-server)) (dir (getenv "LSP_DIR")))
    (eglot--signal-textDocument/didChange)
    (orv-wait (concat "diagnostics after " name)
              (lambda () (= orv-version (eglot--TextDocumentIdentifier-version))))
    ;; Emacs writes no file, and sends no didSave, for a buffer without changes.
    (when (buffer-modified-p)
     (let ((before orv-count))
      (save-buffer)
      (orv-wait (concat "diagnostics after saving " name) (lambda () (> orv-count before)))))
    (let* ((shown (cl-loop for d across orv-diagnostics
                           when (equal (plist-get d :source) "orvcat-lint")
                           collect (let ((start (plist-get (plist-get d :range) :start)))
                                     (list :line (plist-get start :line)
                                           :column (plist-get start :character)
                                           :severity (plist-get d :severity)
                                           :code (plist-get d :code)))))
           (doc (list :textDocument (eglot--TextDocumentIdentifier)))
           (outline (jsonrpc-request server :textDocument/documentSymbol doc))
           (hover (jsonrpc-request server :textDocument/hover
                                   (append doc (list :position
                                                     (list :line (orv-line-of "|M|Berths|")
                                                           :character 1))))))
      (with-temp-file (expand-file-name (concat name ".json") dir)
        (insert (json-encode (list :diagnostics (or (vconcat shown) [])
                                   :outline outline
                                   :hover (plist-get (plist-get hover :contents) :value)))))
      (copy-file buffer-file-name (expand-file-name (concat name ".TXT") dir) t))))
(defun orv-eldoc (start)
  "What C-h . shows on the line that begins with start, once eldoc has been there, and the
server's own hover at that place."
  (orv-goto start)
  (forward-char 1)
  (when (buffer-live-p eldoc--doc-buffer) (kill-buffer eldoc--doc-buffer))
  ;; As eldoc's idle timer does when point comes to rest.
  (eldoc-print-current-symbol-info)
  (let ((hover (jsonrpc-request (eglot-current-server) :textDocument/hover
                                (eglot--TextDocumentPositionParams))))
    (orv-wait (concat "eldoc on " start)
              (lambda () (and (buffer-live-p eldoc--doc-buffer)
                              (> (buffer-size eldoc--doc-buffer) 0))))
    ;; eldoc shows what came last a little after it came.
    (sleep-for 0.5)
    (accept-process-output nil 0.1)
    (let ((source (current-buffer)))
      (call-interactively (key-binding (kbd "C-h .")))
      (prog1 (list :eldoc (with-current-buffer eldoc--doc-buffer
                            (buffer-substring-no-properties (point-min) (point-max)))
                   :shown (if (get-buffer-window eldoc--doc-buffer) t :json-false)
                   :hover (plist-get (plist-get hover :contents) :value))
        (set-buffer source)))))
(defun eglot--TextDocumentIdentifier-version ()
  (plist-get (eglot--VersionedTextDocumentIdentifier) :version))
(defun orv-connect ()
  ;; The setup starts eglot after the command that opened the file, as an editing session does.
  (run-hooks 'post-command-hook)
  (orv-wait "server" (lambda () eglot--managed-mode)))
(condition-case err
    (let ((coding-system-for-read (unless (member (getenv "LSP_READ") '(nil ""))
                                    (intern (getenv "LSP_READ")))))
      (find-file (expand-file-name (getenv "LSP_TEXT") (getenv "LSP_DIR")))
      (orv-connect)
      (orv-wait "diagnostics" (lambda () (>= orv-version 0)))
      (orv-step "open")
      (orv-goto "|M|Berths|")
      (insert "A line above a marker line.\n")
      (undo-boundary)
      (orv-step "insert")
      (orv-goto "|M|Arrivals|")
      (delete-region (point) (progn (forward-line 1) (point)))
      (undo-boundary)
      (orv-step "delete")
      (orv-goto "|T|Tides|")
      (insert "\n")
      (forward-line -1)
      (insert "|")
      (insert "M|Typed|")
      (undo-boundary)
      (orv-step "type")
      (setq last-command nil)
      (undo)
      (orv-step "undo")
      (write-file (expand-file-name "help/SAVED.TXT" (getenv "LSP_DIR")))
      (orv-connect)
      (orv-goto "|M|Berths|")
      (insert "A line after saving under a new name.\n")
      (orv-step "saveas")
      (call-interactively (key-binding (kbd "C-c C-b")))
      (orv-wait "the catalog" (lambda () (file-exists-p (concat (file-name-sans-extension
                                                                 buffer-file-name) ".cat"))))
      ;; Completion as M-TAB asks for it, after a '|' typed at the start of a line.
      (goto-char (point-max))
      (insert "\n|")
      (let* ((capf (eglot-completion-at-point))
             (typed (buffer-substring-no-properties (nth 0 capf) (nth 1 capf)))
             (offered (sort (all-completions typed (nth 2 capf)) #'string<)))
        (with-temp-file (expand-file-name "complete" (getenv "LSP_DIR"))
          (insert (mapconcat #'identity offered " "))))
      ;; A new text of the pattern, typed and saved.
      (find-file (expand-file-name "help/NEW.TXT" (getenv "LSP_DIR")))
      (orv-connect)
      (insert "|T|New|\n|m|x|\n")
      (eglot--signal-textDocument/didChange)
      (let ((before orv-count))
        (save-buffer)
        (orv-wait "diagnostics of a new file" (lambda () (> orv-count before))))
      (let ((shown (cl-loop for d across orv-diagnostics
                            when (equal (plist-get d :source) "orvcat-lint")
                            collect (let ((start (plist-get (plist-get d :range) :start)))
                                      (format "%s:%s:%s" (plist-get start :line)
                                              (plist-get start :character) (plist-get d :code))))))
        (with-temp-file (expand-file-name "new" (getenv "LSP_DIR"))
          (insert (mapconcat #'identity (sort shown #'string<) " "))))
      ;; The hover as eldoc shows it, on a marker line, a table's row and a 0x1A line.
      (let ((coding-system-for-read (unless (member (getenv "LSP_READ") '(nil ""))
                                      (intern (getenv "LSP_READ"))))
            (before orv-count))
        (find-file (expand-file-name "help/ROWS.TXT" (getenv "LSP_DIR")))
        (orv-connect)
        (orv-wait "diagnostics of the rows" (lambda () (> orv-count before))))
      (let ((shown (mapcar #'orv-eldoc '("|M|Berths|" "|Q|W|E|R|" "\x1a"))))
        (with-temp-file (expand-file-name "eldoc.json" (getenv "LSP_DIR"))
          (insert (json-encode (vconcat shown)))))
      ;; A CP437 text outside the folder the setup reads as such.
      (setq orv-server (eglot-current-server))
      (let ((coding-system-for-read nil))
        (find-file (expand-file-name "examples/HELP.TXT" (getenv "LSP_DIR"))))
      (run-hooks 'post-command-hook)
      (let ((said (with-current-buffer "*Messages*"
                    (goto-char (point-max))
                    (re-search-backward "^orvcat: .*$")
                    (match-string 0))))
        (with-temp-file (expand-file-name "raw" (getenv "LSP_DIR"))
          (insert said (if eglot--managed-mode " (managed)" ""))))
      (eglot-shutdown orv-server))
  (error (message "failed: %S" err) (kill-emacs 3)))
(kill-emacs 0)
)EL";

// Debian's elpa-eglot, where the client loads it from.
bool HasEglot() {
  // With an error_code the iterator's constructor does not throw for a directory that is absent;
  // it yields the end iterator, the loop body never runs and the answer is false, so the test is
  // skipped instead of failing.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/emacs/site-lisp/elpa", error)) {
    // rfind from position 0 can match only at the start, so this is a prefix test: a name such as
    // eglot-1.0 counts, one such as my-eglot-1.0 does not.
    if (entry.path().filename().string().rfind("eglot-", 0) == 0) return true;
  }
  return false;
}

using Shown = std::tuple<int64_t, int64_t, int64_t, std::string>;  // line, column, severity, code

// The errors and warnings of orvcat-lint --json on name, as a client has them (0-based).
std::vector<Shown> LintSays(const TempDir& dir, const std::string& name) {
  // The file is linted as it lies on disk, by its path relative to the test's directory, so the
  // caller must pass a name whose content no longer changes.
  const BinaryRun run = RunBinary(ORVCAT_LINT_BINARY, dir.path(), "", {"--json", name});
  // Output that is not JSON makes parse throw, and gtest reports the exception as a failure of the
  // case.
  const Json lint = Json::parse(run.out);
  std::vector<Shown> shown;
  for (const Json& f : lint["findings"]) {
    // The client scripts filter by source alone and not by severity, so a note published under the
    // source orvcat-lint would break the comparison.
    if (f["severity"] == "note") continue;
    shown.emplace_back(f["line"].get<int64_t>() - 1, f["column"].get<int64_t>() - 1,
                       f["severity"] == "error" ? 1 : 2, f["kind"].get<std::string>());
  }
  // The tuples sort by line, column, severity and code. Both sides are sorted, so the order in
  // which the server publishes does not matter, while duplicates stay and must match in number.
  std::sort(shown.begin(), shown.end());
  return shown;
}

// Brings the diagnostics of a STEP.json into the form LintSays returns. The positions are the
// protocol's own and need no shift. An empty list gives an empty vector, equal to that of a lint
// run without errors or warnings; a field of the wrong type makes get throw.
std::vector<Shown> ClientShows(const Json& step) {
  std::vector<Shown> shown;
  for (const Json& d : step["diagnostics"]) {
    shown.emplace_back(d["line"].get<int64_t>(), d["column"].get<int64_t>(),
                       d["severity"].get<int64_t>(), d["code"].get<std::string>());
  }
  std::sort(shown.begin(), shown.end());
  return shown;
}

// The digits after "offset " in text, or "" without them.
std::string OffsetIn(const std::string& text) {
  // The first match counts. In "M, offset 1234 x" at is 3, the digits run from index 10 to 13, end
  // stops at 14 and the result is "1234".
  const size_t at = text.find("offset ");
  if (at == std::string::npos) return "";
  // 7 is the length of "offset " with its space; the two have to change together.
  size_t end = at + 7;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  // Without a digit right after the space, end is still at + 7 and the result is empty, the same
  // as for a text without the word.
  return text.substr(at + 7, end - at - 7);
}

// "KIND OFFSET" of each record of orvcat-dump --json, in the outline's order; the name of
// BERTHS's record beside it, to find its offset.
struct Catalog {
  // Records in pre-order: a menu group, then its items, then the next group, and after the menu
  // the two lists. Outlined must walk the outline in the same way, as the vectors are compared
  // element by element.
  std::vector<std::string> records;
  // The offset as text, "-" if the record has none, and empty as long as no record of that name
  // was seen. If several have the name, the last one wins.
  std::string berths;
};

// Builds a catalog of STEP.TXT with orvcat and reads it back with orvcat-dump. STEP.TXT must
// already lie at the top of dir. For the step insert the input is "insert.TXT", CR, "y", CR; for
// open it ends after the first CR.
Catalog Dumped(const TempDir& dir, const std::string& step) {
  // orvcat is given the file under its own name, so its catalog is STEP.cat.
  const BinaryRun run =
      RunBinary(ORVCAT_BINARY, dir.path(), step + ".TXT\r" + (step == "open" ? "" : "y\r"));
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot stand
  // in a function that returns one. After a failed run the code goes on.
  EXPECT_EQ(run.status, 0) << run.out;
  const BinaryRun dumped = RunBinary(ORVCAT_DUMP_BINARY, dir.path(), "", {"--json", step + ".cat"});
  EXPECT_EQ(dumped.status, 0) << dumped.err;
  const Json dump = Json::parse(dumped.out);
  Catalog catalog;
  const auto add = [&catalog](const Json& r) {
    // A null offset has to become the same "-" that Outlined writes for a detail without digits;
    // get<int64_t> on null would throw.
    const std::string offset =
        r["offset"].is_null() ? "-" : std::to_string(r["offset"].get<int64_t>());
    catalog.records.push_back(r["kind"].get<std::string>() + " " + offset);
    if (r["name"] == "BERTHS") catalog.berths = offset;
  };
  // The group goes in before its items, as the outline shows a parent before its children.
  for (const Json& group : dump["menu"]) {
    add(group);
    for (const Json& item : group["items"]) add(item);
  }
  // The order of the two names matters: n_list is compared with section 1 of the outline and
  // csa_list with section 2, the menu having been section 0.
  for (const char* list : {"n_list", "csa_list"}) {
    for (const Json& r : dump[list]) add(r);
  }
  return catalog;
}

// Turns the documentSymbol result into the strings Dumped makes. Sections are taken by position,
// so the outline must have at least three, and each needs its children array even when that is
// empty, since operator[] on a const Json adds no missing key.
std::vector<std::string> Outlined(const Json& outline) {
  std::vector<std::string> records;
  const auto add = [&records](const Json& s) {
    // The first character of detail serves as the record's kind and the digits after "offset " as
    // its offset: a detail that starts with M and holds "offset 1234" gives "M 1234", one without
    // an offset gives "M -".
    const std::string detail = s["detail"].get<std::string>();
    const std::string offset = OffsetIn(detail);
    records.push_back(detail.substr(0, 1) + " " + (offset.empty() ? "-" : offset));
  };
  // Only the menu section is walked two levels deep; the sections below hold flat lists.
  for (const Json& group : outline[0]["children"]) {
    add(group);
    for (const Json& item : group["children"]) add(item);
  }
  for (int section : {1, 2}) {
    for (const Json& r : outline[section]["children"]) add(r);
  }
  return records;
}

// Reads the example from the source tree on each call. The edits of both clients search for its
// lines |M|Berths|, |M|Arrivals| and |T|Tides|, so those must stay in it.
std::string Example() {
  return ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/examples/HELP.TXT");
}

// Replaces each occurrence from left to right and returns the text unchanged if there is none. The
// search goes on behind the inserted text, which matters because the callers insert a line above a
// marker and repeat the marker in to; searching from at again would find it forever. from must not
// be empty, as an empty string is found at every position.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// One text with the way each editor is told to read it. The strings are literals, so copies of the
// struct may keep the pointers.
struct EditorText {
  const char* what;
  std::string bytes;
  // Reaches the Neovim client through LSP_READ and is pasted into its :edit command, so it needs a
  // value for each text.
  const char* neovimRead;  // ++enc of :edit
  // An empty value leaves coding-system-for-read nil in the client, so that the choice falls to
  // Emacs and the loaded setup.
  const char* emacsRead;   // coding-system-for-read, or "" for the documented setup's
  // The test compares this with "cp437" to choose which of the page's Emacs setups it loads.
  const char* served;      // initializationOptions.encoding
};

// The variants put their odd lines above marker lines, so that an editor or server that counts
// lines or bytes differently shows it in the positions and offsets of what follows.
std::vector<EditorText> Texts() {
  // The lone-CR text is built on this one and not on the CR LF original, so that the CRs put in
  // are not mixed with CR LF line ends.
  const std::string lf = Replaced(Example(), "\r\n", "\n");
  // Lone CRs in plain lines above marker lines, as lint warns of them.
  std::string loneCr = Replaced(lf, "|M|Berths|\n", "Tide\rtable\n|M|Berths|\n");
  // Two CRs in one line, where the other insertion has one, so that a count which is off by one
  // per CR adds up differently here.
  loneCr = Replaced(loneCr, "|T|Tides|\n", "one\rtwo\rthree\n|T|Tides|\n");
  // These bytes are not valid UTF-8, so the text can only be read under an encoding that is named
  // to the editor.
  std::string cp437 = Replaced(Example(), "|M|Berths|\r\n",
                               "Caf\x82 \xc4\xc4 na\x8b"
                               "ve\r\n|M|Berths|\r\n");
  // This puts a high byte inside a marker line and another at the start of a plain line. The
  // literal is split after \x81 because a hex escape takes in all hex digits that follow, and the
  // b and e of "ber" are such digits.
  cp437 = Replaced(cp437, "|T|Tides|\r\n",
                   "|M|Caf\x82|\r\n\x81"
                   "ber\r\n|T|Tides|\r\n");
  // A CR LF text whose lone CRs include one right before a line's CR LF.
  std::string crCrLf = Replaced(Example(), "|M|Berths|\r\n", "Tide\rtable\r\r\n|M|Berths|\r\n");
  // utf-8-unix makes Emacs end lines at LF only and keep a CR as a character of the buffer. The CR
  // LF and CR CR LF texts name no coding system for Emacs, so there the setup has to cope with the
  // line ends.
  return {{"CR LF", Example(), "utf-8", "", "utf-8"},
          {"LF", lf, "utf-8", "utf-8-unix", "utf-8"},
          {"lone CR", loneCr, "utf-8", "utf-8-unix", "utf-8"},
          {"CR CR LF", crCrLf, "utf-8", "", "utf-8"},
          {"CP437", cp437, "cp437", "", "cp437"}};
}

struct EditorCase {
  std::string what;
  bool emacs;
  // Held by value, since the vector that Texts() returned is gone once Cases() has finished its
  // loop.
  EditorText text;
};

// Pairs each editor with each text, which makes ten cases with names such as "Neovim CR LF" and
// "Emacs CP437".
std::vector<EditorCase> Cases() {
  std::vector<EditorCase> cases;
  for (const bool emacs : {false, true}) {
    for (const EditorText& text : Texts()) {
      cases.push_back({std::string(emacs ? "Emacs " : "Neovim ") + text.what, emacs, text});
    }
  }
  return cases;
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of EditorCase.
// Without it a failure would print the struct as raw bytes.
void PrintTo(const EditorCase& c, std::ostream* os) {
  *os << c.what;
}

class Editors : public ::testing::TestWithParam<EditorCase> {};

// The client runs once, from the first step to the last, and leaves its results as files; only
// then are these compared with what the command-line tools say. The tools therefore work on the
// copies STEP.TXT, as the file being edited has long moved on.
TEST_P(Editors, ShowWhatLintOrvcatAndDumpSayOfTheSavedFile) {
  const EditorCase& c = GetParam();
  const std::string program = FindOnPath(c.emacs ? "emacs" : "nvim");
  if (program.empty()) {
    GTEST_SKIP() << (c.emacs ? "emacs is not installed (Debian packages emacs-nox, elpa-eglot)"
                             : "nvim is not installed (Debian package neovim)");
  }
  if (c.emacs && !HasEglot()) GTEST_SKIP() << "eglot is not installed (Debian package elpa-eglot)";
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("help").c_str(), 0755), 0);
  WriteFileBytes(dir.File("help/HELP.TXT"), c.text.bytes);
  // This second text lies outside help, and the Emacs client opens it last, with no coding system
  // given.
  ASSERT_EQ(mkdir(dir.File("examples").c_str(), 0755), 0);
  // The bytes must be such that Emacs guesses japanese-shift-jis-dos for them, as the message
  // expected below names that coding system.
  WriteFileBytes(dir.File("examples/HELP.TXT"),
                 "|T|Caf\x82|\r\n\x81"
                 "ber\r\n");
  // The lone-CR text has no CR LF and gets LF here; the CR CR LF text gets CR LF. The added rows
  // thus end the way the text's other lines do.
  const std::string eol = c.text.bytes.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  WriteFileBytes(dir.File("help/ROWS.TXT"), c.text.bytes + "|Q|W|E|R|" + eol + "\x1a" + eol);
  // The Neovim setup is put in front of the client so that it is active before the first :edit;
  // the Emacs client loads setup.el itself. The std::string on either side gives both branches one
  // type.
  WriteFileBytes(dir.File("client"), c.emacs ? std::string(kEmacsClient)
                                             : kRunNeovimSetup + std::string(kNeovimClient));
  ASSERT_TRUE(WriteNeovimSetups(dir.path()));
  // Emacs runs the page's setup, with its CP437 folder for the CP437 text.
  const std::string setup =
      EditorSetup("Emacs with eglot", "elisp", std::string(c.text.served) == "cp437" ? 2 : 1);
  ASSERT_FALSE(setup.empty());
  WriteFileBytes(dir.File("setup.el"), setup);
  // The directory of the built tools goes to the front of PATH, so that a program started by its
  // bare name is found there before an installed one.
  const std::string tools = std::filesystem::path(ORVCAT_LINT_BINARY).parent_path().string();
  setenv("PATH", (tools + ":" + std::getenv("PATH")).c_str(), 1);
  // setenv changes the test process itself, and the client inherits the values. They last into the
  // next case of the same process, so each case has to set all the LSP_ variables anew.
  setenv("LSP_DIR", dir.path().c_str(), 1);
  setenv("LSP_TEXT", "help/HELP.TXT", 1);
  setenv("LSP_READ", c.emacs ? c.text.emacsRead : c.text.neovimRead, 1);
  // The first argument of timeout is 60 seconds for the whole session. A client that hangs is
  // ended and timeout returns 124, which the status check below reports; the waits inside the
  // scripts are 10 seconds or less and normally fail first.
  std::vector<std::string> args = {"60", program};
  if (c.emacs) {
    // -Q keeps the user's init file and the site's start-up files out, which is why the client
    // adds the elpa directory to load-path itself.
    args.insert(args.end(), {"--batch", "-Q", "-l", "client"});
  } else {
    // -u NONE and -i NONE keep the user's configuration and saved state out, and -n does without a
    // swap file.
    args.insert(args.end(),
                {"--headless", "-u", "NONE", "-i", "NONE", "-n", "-c", "luafile client"});
  }
  const BinaryRun client = RunBinary(FindOnPath("timeout"), dir.path(), "", args);
  // Without a finished session the result files may be absent or belong to only some of the steps,
  // so nothing below is worth comparing.
  ASSERT_EQ(client.status, 0) << client.err << client.out;

  // Starts empty, so the first comparison also requires that the opened text is not empty. Each
  // step is compared only with the one before it: undo may well give the bytes of delete again,
  // but not those of type.
  std::string previous;
  // saveas: saved under a new name, then edited.
  for (const std::string step : {"open", "insert", "delete", "type", "undo", "saveas"}) {
    SCOPED_TRACE(step);
    const std::string saved = ReadFileBytes(dir.File(step + ".TXT"));
    EXPECT_NE(saved, previous);  // every step changed the file
    previous = saved;
    const Json shown = Json::parse(ReadFileBytes(dir.File(step + ".json")));
    EXPECT_EQ(ClientShows(shown), LintSays(dir, step + ".TXT"));
    // Each step gets a catalog of its own, named after it, so that no step reads the records of
    // another.
    const Catalog catalog = Dumped(dir, step);
    EXPECT_EQ(Outlined(shown["outline"]), catalog.records);
    EXPECT_EQ(OffsetIn(shown["hover"].get<std::string>()), catalog.berths)
        << shown["hover"].get<std::string>();
  }
  // The text's own line ends and bytes survive the editor: the last step undid the typing.
  EXPECT_EQ(ReadFileBytes(dir.File("undo.TXT")).find('\r') != std::string::npos,
            c.text.bytes.find('\r') != std::string::npos);
  // A new text of the pattern, saved: what orvcat-lint says of it.
  const std::vector<Shown> lintNew = LintSays(dir, "help/NEW.TXT");
  // An ASSERT, since lintNew[0] is read next. The text the clients type must give exactly one
  // error or warning.
  ASSERT_EQ(lintNew.size(), 1u);
  EXPECT_EQ(ReadFileBytes(dir.File("new")), std::to_string(std::get<0>(lintNew[0])) + ":" +
                                                std::to_string(std::get<1>(lintNew[0])) + ":" +
                                                std::get<3>(lintNew[0]));
  // The files read from here on are written by the Emacs client alone.
  if (!c.emacs) return;
  // Completion after a '|', and the first catalog of the text built from the setup's key.
  EXPECT_EQ(ReadFileBytes(dir.File("complete")), "A C M N S T");
  // The client adds " (managed)" to the message if eglot has taken over the buffer, so this
  // equality also checks that no server was attached to the misread text.
  EXPECT_EQ(ReadFileBytes(dir.File("raw")),
            "orvcat: HELP.TXT was read as japanese-shift-jis-dos, which orvcat-lint does not "
            "read; read it with C-x RET r cp437-dos RET, or add its folder to "
            "modify-coding-system-alist");
  // C-h . shows the server's hover, whole, on each line; what the hover says of the table's
  // row and the 0x1A line.
  const Json eldoc = Json::parse(ReadFileBytes(dir.File("eldoc.json")));
  // The three entries follow the order of the client's list: the Berths marker, the table's row,
  // the 0x1A line. The indexes below rely on it.
  ASSERT_EQ(eldoc.size(), 3u) << eldoc.dump();
  for (const Json& line : eldoc) {
    // Checked first, since a null hover has no text to compare or to search.
    ASSERT_TRUE(line["hover"].is_string()) << line.dump();
    EXPECT_EQ(line["eldoc"], line["hover"]);
    // True if a window displayed eldoc's buffer after the key was pressed; having the right text
    // in a hidden buffer is not enough.
    EXPECT_EQ(line["shown"], true) << line.dump();
  }
  // Dumped wants its text at the top of the directory under STEP.TXT, hence the copy under the
  // step name rows.
  WriteFileBytes(dir.File("rows.TXT"), ReadFileBytes(dir.File("help/ROWS.TXT")));
  EXPECT_EQ(OffsetIn(eldoc[0]["eldoc"].get<std::string>()), Dumped(dir, "rows").berths)
      << eldoc[0].dump();
  // The phrase must stand at the very start: rfind with position 0 returns 0 for that and npos
  // otherwise.
  EXPECT_EQ(eldoc[1]["eldoc"].get<std::string>().rfind("not catalogued: ", 0), 0u)
      << eldoc[1].dump();
  EXPECT_NE(eldoc[2]["eldoc"].get<std::string>().find("0x1A"), std::string::npos)
      << eldoc[2].dump();
  // SAVED.cat was built by the setup's key in Emacs and not by Dumped. The client later adds a '|'
  // to that buffer for the completion but never saves it, so SAVED.TXT on disk is still the text
  // the catalog was made from.
  const BinaryRun check =
      RunBinary(ORVCAT_DUMP_BINARY, dir.path(), "", {"help/SAVED.cat", "help/SAVED.TXT"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

// gtest calls Cases() when it registers the tests, so examples/HELP.TXT must be readable before
// the first test runs, even for a case that is then skipped.
INSTANTIATE_TEST_SUITE_P(Lsp, Editors, ::testing::ValuesIn(Cases()), NameFrom<&EditorCase::what>());

}  // namespace
}  // namespace orvcat::testing
