// Prints lint findings in the GNU text form, as JSON or as a summary.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "lint/finding.h"
#include "lint/finding_bytes.h"
#include "lint/lint_run.h"

namespace orvcat::lint {

// Prints findings as the GNU form editors read: "TEXT:LINE:COLUMN: error: message", or
// "TEXT: error: message" for the text as a whole. TEXT is escaped as dump escapes names, so a
// file name can neither command a terminal nor start a line of its own. Made in buffer, of size
// bytes (see FindingBytes); Flush before anything else writes to out.
class TextOutput : public LintSink {
 public:
  TextOutput(std::FILE* out, char* buffer, size_t size) : bytes_(out, buffer, size) {}
  void StartText(const char* path);
  void Report(const Finding& finding) override;
  void Flush() { bytes_.Flush(); }

 private:
  FindingBytes bytes_;
  std::string path_;
};

// "TEXT: largest group "NAME" 3/89, N 0/99, T + A 2/6, A + C 1/19, main menu 5/398,
// C/S/A 1/400", TEXT and NAME escaped as in TextOutput; T records that the menu's limit test
// does not see are said apart when they would take it past the limit.
void WriteSummaryLine(std::FILE* out, const char* path, const LintSummary& summary);

// Prints one JSON document, finding by finding as they come, made in buffer as TextOutput's:
// {"findings": [{"text", "line", "column", "severity", "kind", "message"}...],
//  "summaries": [...] (with Finish's summaries only), "errors": n, "warnings": n}.
class JsonOutput : public LintSink {
 public:
  JsonOutput(std::FILE* out, char* buffer, size_t size);
  void StartText(const char* path);
  void Report(const Finding& finding) override;
  // Ends the document; paths and summaries (count of each) are left out when count is 0.
  void Finish(const char* const* paths, const LintSummary* summaries, int count, int errors,
              int warnings);

 private:
  FindingBytes bytes_;
  std::string path_;  // the text's path as a JSON string
  int written_ = 0;
};

}  // namespace orvcat::lint
