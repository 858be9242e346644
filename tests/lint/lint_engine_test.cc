// The lint engine as the program drives it: a text that another program changes while lint
// reads it is reported as unreadable, as orvcat fails its run over such a text.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scan/memory_text.h"
#include "support/lint_capture.h"
#include "support/lint_fixes.h"
#include "support/run_binary.h"

namespace orvcat::testing {
namespace {

// Grows the text on disk at the first finding, while lint is still reading it.
class GrowingText : public LintCapture {
 public:
  explicit GrowingText(std::string path) : path_(std::move(path)) {}
  void Report(const lint::Finding& finding) override {
    if (findings.empty()) WriteFileBytes(path_, ReadFileBytes(path_) + "more\r\n");
    LintCapture::Report(finding);
  }

 private:
  std::string path_;
};

TEST(LintEngine, ATextChangedWhileReadIsUnreadable) {
  TempDir dir;
  const std::string path = dir.File("T.TXT");
  WriteFileBytes(path, "|T|t|\r\n|m|x|\r\n|M|y|\r\n");
  auto storage = std::make_unique<lint::LintStorage>();
  GrowingText sink(path);
  const lint::LintSummary summary = lint::LintText(path.c_str(), *storage, sink);
  EXPECT_FALSE(summary.readable);
  ASSERT_EQ(sink.findings.size(), 2u);
  EXPECT_EQ(sink.findings[0].kind, lint::FindingKind::kPassedOver);
  EXPECT_EQ(sink.findings[1].kind, lint::FindingKind::kCantRead);
  EXPECT_STREQ(sink.findings[1].message,
               "cannot read the text: another program changed it while it was read");

  // Read again, unchanged, the same text is whole.
  LintCapture again;
  EXPECT_TRUE(lint::LintText(path.c_str(), *storage, again).readable);
  EXPECT_EQ(again.findings.size(), 1u);
}

std::string Findings(const LintCapture& capture) {
  std::string all;
  for (const lint::Finding& f : capture.findings) {
    all += std::to_string(f.line) + ":" + std::to_string(f.column) + " " + f.message + "\n";
  }
  for (const lint::FiledMarker& m : capture.filed) {
    all += std::string(1, m.kind) + m.name + "@" + std::to_string(m.position) + "\n";
  }
  return all;
}

// The language server lints editor buffers: a text in memory reads as the same text on disk,
// and its findings that look ahead (the M items of a group still to come, what follows a
// 0x1A) read the buffer too.
TEST(LintEngine, ATextInMemoryReadsAsTheSameTextOnDisk) {
  std::string text = "|M|stray|\r\n|T|top|\r\n";
  for (int i = 0; i < 91; ++i) text += "|M|item" + std::to_string(i % 50) + "|\r\n";
  text += std::string(100, 'x') + "|Mmid|\r\n  |T|indented|\r\n\x1A|T|after|\r\n";
  TempDir dir;
  const std::string path = dir.File("T.TXT");
  WriteFileBytes(path, text);
  auto storage = std::make_unique<lint::LintStorage>();
  LintCapture onDisk;
  const lint::LintSummary fromDisk = lint::LintText(path.c_str(), *storage, onDisk);
  LintCapture inMemory;
  MemoryText buffer(text.data(), text.size());
  const lint::LintSummary fromMemory = lint::LintSource(buffer, *storage, inMemory);
  ASSERT_GE(onDisk.findings.size(), 5u);
  EXPECT_EQ(Findings(inMemory), Findings(onDisk));
  EXPECT_TRUE(fromMemory.readable);
  EXPECT_EQ(fromMemory.errors, fromDisk.errors);
  EXPECT_EQ(fromMemory.warnings, fromDisk.warnings);
  EXPECT_EQ(fromMemory.largestGroup, fromDisk.largestGroup);
  EXPECT_EQ(fromMemory.menuRecords, fromDisk.menuRecords);
}

// The findings of text in memory.
std::vector<lint::Finding> LintBytes(const std::string& text, lint::LintStorage& storage) {
  LintCapture capture;
  MemoryText buffer(text.data(), text.size());
  lint::LintSource(buffer, storage, capture);
  return capture.findings;
}

// Every fix a warning suggests works as written: made to the text literally, it leaves no
// finding on the line it was made to.
TEST(LintEngine, EveryFixWorksAsWritten) {
  const std::string kTexts[] = {
      "|T|t|\r\n|A|S|D|F|\r\n",
      "|T|t|\r\n|M |Overtime|\r\n",
      "|T|t|\r\n|Mx|\r\n",
      "|T|t|\r\n|C  Help|\r\n",
      "|T|t|\r\n|Number | Kind |\r\n",
      "|T|t|\r\n  |M|x|\r\n",
      "|T|t|\r\n\t |M|x|\r\n",
      "|T|One|\r\n\f|T|Two|\r\n|M|Page|\r\n",
      std::string("|T|t|\r\n\0\0|M|x|\r\n", 16),
      "\xEF\xBB\xBF|T|Top|\r\n|M|a|\r\n",
      std::string("|T|t|\r\n|M|ab\0cd|\r\n", 18),
      std::string("|T|t|\r\n|M\0|y|\r\n", 15),
      "|T|Top|\r\n\x1A|S|After|\n",
      "|T|t|\r\n|M|Keys|" + std::string(72, ' ') + "\r\n",
      "|T|t|\r\n|M|Keys|" + std::string(90, '-') + "\r\n",
      "|T|t|\r\n|M|ab\rcd|\r\n",
      "|T|t|\r\nFirst steps.\r|M|Install|\r\n",
      "|T|t|\r\n|M|a\x7F"
      "b|\r\n",
      "|T|t|\r\n|M|a\tb|\r\n",
      "|T|t|\r\n|a|s|d|f|\r\n",
      "|T|t|\r\n|M|Palette|\rChoose.\r\n|M|Two|\ra\rb\r\n",
      "|T|t|\r\n|M|Palette|\rChoose a palette of 16 colours from the 256.\r" +
          std::string(40, 'y') + "\r\n",
      std::string("|T|t|\r\n|N\0Keys|\r\n", 17),
      "|T|t|\r\n|M|\tFunctions|\r\n|M|\ta\tb\t|\r\n",
      "|T|t|\r\nx\r\t|M|a|\r\nx\r||M|b|\r\nx\r|m|c|\r\nx\r \x01|c|d|\r\n",
      "\xEF\xBB\xBF\t|T|Top|\r\n|M|a|\r\n",
      "\xEF\xBB\xBF||T|Top|\r\n|M|a|\r\n",
      "\xEF\xBB\xBF |t|Top|\r\n|M|a|\r\n",
  };
  auto storage = std::make_unique<lint::LintStorage>();
  int fixes = 0;
  for (const std::string& text : kTexts) {
    const std::vector<lint::Finding> before = LintBytes(text, *storage);
    ASSERT_FALSE(before.empty()) << text;
    for (const lint::Finding& f : before) {
      if (f.severity != lint::Severity::kWarning || f.line == 0) continue;
      const std::vector<std::string> fixed = FixesOf(text, f.line, f.column, f.message);
      EXPECT_FALSE(fixed.empty()) << "no fix to make in: " << f.message;
      for (const std::string& after : fixed) {
        ++fixes;
        // A fix that ends a line leaves a line more, which must be as clean.
        const int64_t added = std::count(after.begin(), after.end(), '\n') -
                              std::count(text.begin(), text.end(), '\n');
        const int64_t last = f.line + std::max<int64_t>(added, 0);
        LintCapture capture;
        MemoryText buffer(after.data(), after.size());
        lint::LintSource(buffer, *storage, capture);
        for (const lint::Finding& g : capture.findings) {
          EXPECT_FALSE(g.line >= f.line && g.line <= last)
              << "fixed as \"" << f.message << "\" says, line " << g.line << " has: " << g.message;
        }
        // Every fix but the table row's makes a marker line that orvcat files.
        if (std::string_view(f.message).find("for a table row") != std::string_view::npos) continue;
        EXPECT_TRUE(std::any_of(
            capture.filed.begin(), capture.filed.end(),
            [&](const lint::FiledMarker& m) { return m.line >= f.line && m.line <= last; }))
            << "fixed as \"" << f.message << "\" says, no marker line is filed on line " << f.line;
      }
    }
  }
  EXPECT_GE(fixes, 20);
}

}  // namespace
}  // namespace orvcat::testing
