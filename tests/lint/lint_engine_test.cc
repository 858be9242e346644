// The lint engine as the program drives it: a text that another program changes while lint
// reads it is reported as unreadable, as orvcat fails its run over such a text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lint/memory_text.h"
#include "support/lint_capture.h"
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
  lint::MemoryText buffer(text.data(), text.size());
  const lint::LintSummary fromMemory = lint::LintSource(buffer, *storage, inMemory);
  ASSERT_GE(onDisk.findings.size(), 5u);
  EXPECT_EQ(Findings(inMemory), Findings(onDisk));
  EXPECT_TRUE(fromMemory.readable);
  EXPECT_EQ(fromMemory.errors, fromDisk.errors);
  EXPECT_EQ(fromMemory.warnings, fromDisk.warnings);
  EXPECT_EQ(fromMemory.largestGroup, fromDisk.largestGroup);
  EXPECT_EQ(fromMemory.menuRecords, fromDisk.menuRecords);
}

}  // namespace
}  // namespace orvcat::testing
