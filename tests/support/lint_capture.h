// The lint engine run in a test, keeping every finding and filed marker line.
#pragma once

// The lint engine run over text bytes in a test: every finding and every filed marker line,
// kept. Header-only, as only the lint tests and the lint fuzzer link the engine.

#include <string>
#include <vector>

#include "lint/finding.h"
#include "lint/lint_run.h"

namespace orvcat::testing {

class LintCapture : public lint::LintSink {
 public:
  std::vector<lint::Finding> findings;
  std::vector<lint::FiledMarker> filed;

  void Report(const lint::Finding& finding) override { findings.push_back(finding); }
  void Filed(const lint::FiledMarker& marker) override { filed.push_back(marker); }

  // The first error in text order, or nullptr.
  const lint::Finding* FirstError() const {
    for (const lint::Finding& f : findings) {
      if (f.severity == lint::Severity::kError) return &f;
    }
    return nullptr;
  }
};

// orvcat's first message text from what it printed: without the line feed and the blank that
// begin it, up to the line feed that begins the second text.
inline std::string FirstPrintedText(const std::string& printed) {
  std::string text = printed.substr(printed.empty() || printed[0] != '\n' ? 0 : 1);
  text = text.substr(0, text.find('\n'));
  return text.substr(
      text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
}

}  // namespace orvcat::testing
