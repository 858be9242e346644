// Every quick fix the language server offers, over random texts of every kind of marker line
// it fixes, applied as the client applies it: the built orvcat then files the line as its
// author meant, and lint leaves no warning on it.

#include "support/lint_fixes.h"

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

// A marker line that lint warns about and says how to fix, where the server offers no fix:
// the author makes it by the message's words.
Written WordedLine(std::mt19937& rng, int index) {
  const std::string n = std::to_string(index);
  const char kind = "MNCS"[rng() % 4];
  switch (rng() % 11) {
    case 0:
      return {"|M|Unfi" + std::string(1, '\0') + "xed " + n + "|", 'M', "UNFIXED " + n, false};
    case 1:
      return {"|M|Unfixed\t" + n + "|", 'M', "UNFIXED " + n, false};
    case 2:
      return {"|M|\tUnfixed " + n + "|", 'M', "UNFIXED " + n, false};
    case 3:
      return {"|N" + std::string(1, '\0') + "Keys " + n + "|", 'N', "KEYS " + n, false};
    case 4:
      return {"|C|What\xE2\x80\x99s " + n + "|", 'C', "WHAT'S " + n, false};
    case 5:
      return {std::string("|") + kind + " |Over " + n + "|", kind, "OVER " + n, false};
    case 6:
      return {std::string("|") + kind + "Help " + n + "|", kind, "HELP " + n, false};
    case 7:
      return {"\x01|M|Ctl " + n + "|", 'M', "CTL " + n, false};
    case 8:
      return {"|M|Ab " + n + "\rcd|", 'M', "AB " + n, false};
    case 9:
      return {"|C|Del\x7F " + n + "|", 'C', "DEL " + n, false};
    default:
      return {"|M|Wide " + n + "|" + std::string(75, ' '), 'M', "WIDE " + n, false};
  }
}

// A text of a few such lines among lines of prose, each ended by CR LF or LF; the last may
// hold a 0x1A in its name, after which orvcat reads nothing. Or a text whose first line
// holds a byte order mark.
struct RandomText {
  std::string bytes;
  std::vector<Written> lines;
  std::vector<size_t> begins;  // where each of lines begins in bytes
  std::vector<bool> served;    // whether the server has a fix for each of lines
};

RandomText MakeText(std::mt19937& rng) {
  RandomText text;
  const auto end = [&] { return rng() % 2 == 0 ? "\r\n" : "\n"; };
  const auto add = [&](Written written, bool served) {
    text.begins.push_back(text.bytes.size());
    text.bytes += written.bytes + end();
    text.lines.push_back(std::move(written));
    text.served.push_back(served);
  };
  if (rng() % 6 == 0) {
    // A byte order mark, maybe with more before the '|', loses the first marker line; the
    // items after it stay plain, or they would be lost with it.
    const char* const kLeads[] = {"", "\t", " ", "|"};
    const std::string lead = kLeads[rng() % 4];
    const char letter = lead != "|" && rng() % 2 == 0 ? 't' : 'T';
    add({"\xEF\xBB\xBF" + lead + "|" + letter + "|Top|", 'T', "TOP", false}, false);
    for (int i = static_cast<int>(rng() % 4); i >= 0; --i) {
      text.bytes += "|M|Item " + std::to_string(i) + "|" + end() + "Text of the topic." + end();
    }
    return text;
  }
  text.bytes = std::string("|T|Top|") + end();
  const int count = 2 + static_cast<int>(rng() % 5);
  for (int i = 0; i < count; ++i) {
    if (rng() % 2 == 0) text.bytes += std::string("Text of the topic.") + end();
    if (rng() % 3 == 0) add(WordedLine(rng, 50 + i), false);
    add(RandomLine(rng, i), true);
  }
  if (rng() % 5 == 0) add({"|M|End\x1A 99|", 'M', "END 99", false}, false);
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

int64_t LineNumberAt(const std::string& text, size_t at) {
  return 1 + std::count(text.begin(), text.begin() + static_cast<int64_t>(at), '\n');
}

// Checks the text after one fix of the written line which: the built orvcat files it as was
// meant (or passes over a table row), and lint warns of nothing on it.
void ExpectMeant(const RandomText& text, size_t which, const std::string& fixed,
                 const std::string& fix, const TempDir& dir, lint::LintStorage& storage) {
  const Written& w = text.lines[which];
  // A fix for a table row, offered beside the one for a marker line, means a row.
  const bool row = w.kind == '\0' || fixed.compare(text.begins[which], 2, "| ") == 0;
  const std::string what = fix + " on \"" + w.bytes + "\" in:\n" + text.bytes;
  // The marker line as the fix leaves it: after the CR the fix ends a line at, or where the
  // written line begins.
  size_t begin = text.begins[which];
  if (w.loneCr) begin = fixed.find('\n', begin) + 1;
  const size_t lineEnd = fixed.find('\n', begin);
  const size_t next = lineEnd == std::string::npos ? fixed.size() : lineEnd + 1;
  const auto offset = static_cast<int64_t>(next);
  const std::vector<Filed> filed = FiledRecords(BuildCatalog(dir, "HELP.TXT", fixed));
  const auto at =
      std::find_if(filed.begin(), filed.end(), [&](const Filed& f) { return f.offset == offset; });
  if (row) {
    EXPECT_TRUE(at == filed.end())
        << "the row is filed as " << at->kind << " \"" << at->name << "\" after " << what;
  } else {
    const auto meant = std::find_if(filed.begin(), filed.end(), [&](const Filed& f) {
      return f.kind == w.kind && f.name == w.name && (f.kind == 'S' || f.offset == offset);
    });
    EXPECT_TRUE(meant != filed.end())
        << "no " << w.kind << " \"" << w.name << "\" at " << offset << " after " << what;
  }
  LintCapture capture;
  MemoryText memory(fixed.data(), fixed.size());
  lint::LintSource(memory, storage, capture);
  const int64_t first = LineNumberAt(fixed, text.begins[which]);
  const int64_t last = LineNumberAt(fixed, next - 1);
  for (const lint::Finding& f : capture.findings) {
    EXPECT_FALSE(f.severity == lint::Severity::kWarning && f.line >= first && f.line <= last)
        << "line " << f.line << ": " << f.message << "\nafter " << what;
  }
}

// The written line that begins the text's line, or lines.size().
size_t WrittenAt(const RandomText& text, int64_t line) {
  size_t which = 0;
  while (which < text.lines.size() && LineNumberAt(text.bytes, text.begins[which]) != line) {
    ++which;
  }
  return which;
}

TEST(LintFixes, EveryFixMakesTheLineWhatWasMeant) {
  std::mt19937 rng(3208);
  auto storage = std::make_unique<lint::LintStorage>();
  TempDir dir;
  int served = 0;
  int worded = 0;
  for (int t = 0; t < 300; ++t) {
    const RandomText text = MakeText(rng);
    // The quick fixes, as the client applies them: one for every line the server fixes.
    Buffer buffer(text.bytes);
    const Json actions = buffer.Actions();
    ASSERT_EQ(actions.size(),
              static_cast<size_t>(std::count(text.served.begin(), text.served.end(), true)))
        << actions.dump() << "\n"
        << text.bytes;
    for (const Json& action : actions) {
      const std::string fixed = buffer.Applied(action);
      const auto differs = static_cast<size_t>(
          std::mismatch(fixed.begin(), fixed.end(), text.bytes.begin(), text.bytes.end()).first -
          fixed.begin());
      size_t which = 0;
      while (which + 1 < text.begins.size() && text.begins[which + 1] <= differs) ++which;
      EXPECT_TRUE(text.served[which]) << action.dump() << "\n" << text.bytes;
      ExpectMeant(text, which, fixed, action.value("title", ""), dir, *storage);
      ++served;
    }
    // The fixes in the messages' words: every line the server leaves has one.
    LintCapture capture;
    MemoryText memory(text.bytes.data(), text.bytes.size());
    lint::LintSource(memory, *storage, capture);
    std::vector<bool> fixable = text.served;
    for (const lint::Finding& f : capture.findings) {
      if (f.severity != lint::Severity::kWarning) continue;
      const size_t which = WrittenAt(text, f.line);
      ASSERT_LT(which, text.lines.size()) << "line " << f.line << ": " << f.message << "\n"
                                          << text.bytes;
      for (const std::string& fixed : FixesOf(text.bytes, f.line, f.column, f.message)) {
        fixable[which] = true;
        ExpectMeant(text, which, fixed, f.message, dir, *storage);
        ++worded;
      }
    }
    for (size_t i = 0; i < fixable.size(); ++i) {
      EXPECT_TRUE(fixable[i]) << "no fix for \"" << text.lines[i].bytes << "\"";
    }
  }
  EXPECT_GE(served, 600);
  EXPECT_GE(worded, 600);
}

}  // namespace
}  // namespace orvcat::testing
