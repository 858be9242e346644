// The lint engine as the program drives it: a text that another program changes while lint
// reads it is reported as unreadable, as orvcat fails its run over such a text.

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

}  // namespace
}  // namespace orvcat::testing
