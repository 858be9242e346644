// Every quick fix the language server offers, over random texts of every kind of marker line
// it fixes, applied as the client applies it: the built orvcat then files the line as its
// author meant, and lint leaves no warning on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "catalog/catalog_reader.h"
#include "scan/memory_text.h"
#include "support/dump_runs.h"
#include "support/lint_capture.h"
#include "support/lsp_session.h"

namespace orvcat::testing {
namespace {

// One marker line as an author wrote it, and what they meant by it: the kind letter and the
// name orvcat stores, or kind NUL for a table row that orvcat should pass over.
struct Written {
  std::string bytes;  // the line without its line end
  char kind;
  std::string name;
  bool loneCr;  // the marker stands behind a CR without a LF, which the fix ends the line at
};

char Lower(char c) {
  return static_cast<char>(c - 'A' + 'a');
}

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// A marker line of one of the shapes the server has a fix for; index keeps its name apart
// from every other of its text.
Written RandomLine(std::mt19937& rng, int index) {
  const char* const kWords[] = {"Keys", "Palette", "Mixing", "Help", "Setup", "Colours"};
  const char* const kLeads[] = {" ", "  ", "\t", "\t ", " \t"};
  const char* const kCrLeads[] = {"", "\t", "  ", "|", "\x01", " \x01", "\x7F"};
  const char* const kRows[] = {"Count", "Number", "Mean"};
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::string name = std::string(kWords[pick(6)]) + " " + std::to_string(index);
  const char kind = "MNCS"[pick(4)];
  const char letter = pick(2) == 0 ? kind : Lower(kind);
  const std::string item = std::string("|") + letter + "|" + name + "|";
  switch (pick(6)) {
    case 0:
      return {std::string("|") + Lower(kind) + "|" + name + "|", kind, Upper(name), false};
    case 1:
      return {kLeads[pick(5)] + item, kind, Upper(name), false};
    case 2: {
      // A second '|' before a lower-case kind letter is no marker even after the CR ends.
      const char* lead = kCrLeads[pick(7)];
      const std::string marker = lead[0] == '|' ? std::string("|") + kind + "|" + name + "|" : item;
      return {"Some text.\r" + std::string(lead) + marker, kind, Upper(name), true};
    }
    case 3: {
      std::string line = std::string("|") + kind + "|" + name + "|";
      for (int i = pick(3); i >= 0; --i) line += "\rmore text " + std::to_string(i);
      return {line, kind, Upper(name), false};
    }
    case 4:
      return {std::string("|") + kind + "|" + name + "|" + std::to_string(pick(99)) + "|" +
                  std::to_string(pick(99)) + "|",
              '\0', "", false};
    default:
      return {"|" + std::string(kRows[pick(3)]) + " of " + name + " | " + std::to_string(pick(99)) +
                  " |",
              '\0', "", false};
  }
}

// A marker line that lint warns about but whose fix the author must make: the server offers
// none.
std::string UnfixedLine(std::mt19937& rng, int index) {
  const std::string name = "Unfixed " + std::to_string(index);
  switch (rng() % 3) {
    case 0:
      return "|M|" + name.substr(0, 4) + std::string(1, '\0') + name.substr(4) + "|";
    case 1:
      return "|M|" + name.substr(0, 4) + "\t" + name.substr(5) + "|";
    default:
      return "|M|\t" + name + "|";
  }
}

// A text of a few such lines among lines of prose and lines without a fix, each ended by
// CR LF or LF.
struct RandomText {
  std::string bytes;
  std::vector<Written> lines;
  std::vector<size_t> begins;  // where each of lines begins in bytes
};

RandomText MakeText(std::mt19937& rng) {
  RandomText text;
  const auto end = [&] { return rng() % 2 == 0 ? "\r\n" : "\n"; };
  text.bytes = std::string("|T|Top|") + end();
  const int count = 2 + static_cast<int>(rng() % 5);
  for (int i = 0; i < count; ++i) {
    if (rng() % 2 == 0) text.bytes += std::string("Text of the topic.") + end();
    if (rng() % 4 == 0) text.bytes += UnfixedLine(rng, i) + end();
    text.begins.push_back(text.bytes.size());
    text.lines.push_back(RandomLine(rng, i));
    text.bytes += text.lines.back().bytes + end();
  }
  return text;
}

// The server's buffer of one text, and its fixes as the client applies them.
struct Buffer {
  static constexpr char kUri[] = "file:///HELP.TXT";
  LspSession session;
  std::string original;

  explicit Buffer(const std::string& text) : original(text) {
    session.Start({{"capabilities", {{"general", {{"positionEncodings", {"utf-16"}}}}}}});
    session.Send(LspNotification("textDocument/didOpen", OpenParams(kUri, text)));
  }
  Json Actions() {
    Json params = {{"textDocument", {{"uri", kUri}}},
                   {"range",
                    {{"start", {{"line", 0}, {"character", 0}}},
                     {"end", {{"line", 100000}, {"character", 0}}}}},
                   {"context", {{"diagnostics", Json::array()}}}};
    const std::vector<Json> replies =
        session.Send(LspRequest(5, "textDocument/codeAction", std::move(params)));
    return replies.empty() ? Json::array() : replies[0].value("result", Json::array());
  }
  // The text with the one edit of action made, after which the buffer is as it was.
  std::string Applied(const Json& action) {
    const Json& edits = action["edit"]["changes"][kUri];
    EXPECT_EQ(edits.size(), 1u) << action.dump();
    Change({{{"range", edits[0]["range"]}, {"text", edits[0]["newText"]}}});
    std::string fixed = session.server.store().Find(kUri)->bytes;
    Change({{{"text", original}}});
    return fixed;
  }
  void Change(Json changes) {
    Json params = {{"textDocument", {{"uri", kUri}, {"version", ++version}}},
                   {"contentChanges", std::move(changes)}};
    session.Send(LspNotification("textDocument/didChange", std::move(params)));
  }
  int version = 1;
};

// Where a record orvcat filed from a marker line.
struct Filed {
  char kind;
  std::string name;
  int64_t offset;  // 0 for an S record, which holds none
};

std::vector<Filed> FiledRecords(const std::string& stored) {
  auto contents = std::make_unique<CatalogContents>();
  const CatalogReadResult read =
      ReadCatalog(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), *contents);
  EXPECT_TRUE(read.ok) << (read.ok ? "" : read.fault);
  std::vector<Filed> filed;
  const auto add = [&](const auto& list, char forced) {
    for (int i = 0; i < list.count; ++i) {
      const ItemRecord& r = list.records[i];
      filed.push_back({forced != '\0' ? forced : r.kind, r.name, r.offset});
    }
  };
  add(contents->MenuList, '\0');
  add(contents->NList, 'N');
  add(contents->CsaList, '\0');
  return filed;
}

int64_t LineOf(const std::string& text, size_t at) {
  return 1 + std::count(text.begin(), text.begin() + static_cast<int64_t>(at), '\n');
}

TEST(LintFixes, EveryQuickFixMakesTheLineWhatWasMeant) {
  std::mt19937 rng(3208);
  auto storage = std::make_unique<lint::LintStorage>();
  TempDir dir;
  int fixes = 0;
  for (int t = 0; t < 300; ++t) {
    const RandomText text = MakeText(rng);
    Buffer buffer(text.bytes);
    const Json actions = buffer.Actions();
    // Every written line gets one fix, and no other line any.
    ASSERT_EQ(actions.size(), text.lines.size()) << actions.dump() << "\n" << text.bytes;
    for (const Json& action : actions) {
      const std::string fixed = buffer.Applied(action);
      const auto differs = static_cast<size_t>(
          std::mismatch(fixed.begin(), fixed.end(), text.bytes.begin(), text.bytes.end()).first -
          fixed.begin());
      size_t which = 0;
      while (which + 1 < text.begins.size() && text.begins[which + 1] <= differs) ++which;
      const Written& w = text.lines[which];
      const std::string what =
          action.value("title", "") + " on \"" + w.bytes + "\" in:\n" + text.bytes;
      // The marker line as the fix leaves it: after the CR the fix ends a line at, or where
      // the written line begins.
      size_t begin = text.begins[which];
      if (w.loneCr) begin = fixed.find('\n', begin) + 1;
      const size_t lineEnd = fixed.find('\n', begin);
      const int64_t offset = lineEnd == std::string::npos ? static_cast<int64_t>(fixed.size())
                                                          : static_cast<int64_t>(lineEnd + 1);
      ++fixes;
      const std::vector<Filed> filed = FiledRecords(BuildCatalog(dir, "HELP.TXT", fixed));
      const auto at = std::find_if(filed.begin(), filed.end(),
                                   [&](const Filed& f) { return f.offset == offset; });
      if (w.kind == '\0') {
        EXPECT_TRUE(at == filed.end())
            << "the row is filed as " << at->kind << " \"" << at->name << "\" after " << what;
      } else {
        const auto meant = std::find_if(filed.begin(), filed.end(), [&](const Filed& f) {
          return f.kind == w.kind && f.name == w.name && (f.kind == 'S' || f.offset == offset);
        });
        EXPECT_TRUE(meant != filed.end())
            << "no " << w.kind << " \"" << w.name << "\" at " << offset << " after " << what;
      }
      // Nothing is left to warn about on the fixed lines.
      LintCapture capture;
      MemoryText memory(fixed.data(), fixed.size());
      lint::LintSource(memory, *storage, capture);
      const int64_t first = LineOf(fixed, text.begins[which]);
      const int64_t last = LineOf(fixed, lineEnd == std::string::npos ? fixed.size() : lineEnd);
      for (const lint::Finding& f : capture.findings) {
        EXPECT_FALSE(f.severity == lint::Severity::kWarning && f.line >= first && f.line <= last)
            << "line " << f.line << ": " << f.message << "\nafter " << what;
      }
    }
  }
  EXPECT_GE(fixes, 600);
}

}  // namespace
}  // namespace orvcat::testing
