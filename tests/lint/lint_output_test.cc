// The findings' text and JSON forms as they are made in a caller's buffer and written from it
// in large writes: the same bytes as when each finding is written at once, whatever the
// findings and paths, and nothing written before Flush but on a terminal.

#include "lint/lint_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orvcat::lint {
namespace {

// A stream in memory and what it holds.
class MemoryStream {
 public:
  MemoryStream() : file_(open_memstream(&bytes_, &size_)) {}
  ~MemoryStream() {
    if (file_ != nullptr) std::fclose(file_);
    std::free(bytes_);
  }
  std::FILE* file() { return file_; }
  std::string Held() {
    std::fflush(file_);
    return std::string(bytes_, size_);
  }

 private:
  char* bytes_ = nullptr;
  size_t size_ = 0;
  std::FILE* file_;
};

Finding Made(int64_t line, int64_t column, Severity severity, const std::string& message,
             char record_kind, const char* record_name) {
  Finding f{};
  f.line = line;
  f.column = column;
  f.severity = severity;
  f.kind = line == 0 ? FindingKind::kNoMarkerLines : FindingKind::kPassedOver;
  std::snprintf(f.message, sizeof f.message, "%s", message.c_str());
  f.length = static_cast<int>(std::strlen(f.message));
  f.recordKind = record_kind;
  std::snprintf(f.recordName, sizeof f.recordName, "%s", record_name);
  return f;
}

// Findings of every shape: of the text as a whole, long and escaped messages, of a record.
std::vector<Finding> ManyFindings() {
  std::vector<Finding> findings;
  findings.push_back(Made(0, 0, Severity::kWarning, "no marker line", '\0', ""));
  for (int i = 1; i <= 3000; ++i) {
    const std::string message = i % 7 == 0
                                    ? std::string(static_cast<size_t>(kMessageStorage - 1), 'm')
                                    : "'Z' is \"no\" kind letter\t\x01" + std::to_string(i * 977);
    findings.push_back(Made(i * 1013, i % 90 + 1,
                            i % 11 == 0 ? Severity::kNote : Severity::kWarning, message,
                            i % 5 == 0 ? 'M' : '\0', i % 5 == 0 ? "NAME\xC4\"" : ""));
  }
  return findings;
}

// What the text form, or the JSON one, makes of findings from a text at path, with a buffer
// of buffer_size bytes or none (0).
std::string Output(bool json, const std::string& path, const std::vector<Finding>& findings,
                   size_t buffer_size) {
  MemoryStream out;
  std::vector<char> buffer(buffer_size);
  char* room = buffer_size > 0 ? buffer.data() : nullptr;
  if (json) {
    JsonOutput output(out.file(), room, buffer_size);
    output.StartText(path.c_str());
    for (const Finding& f : findings) output.Report(f);
    const char* paths[] = {path.c_str()};
    output.Finish(paths, nullptr, 0, 0, static_cast<int>(findings.size()));
  } else {
    TextOutput output(out.file(), room, buffer_size);
    output.StartText(path.c_str());
    for (const Finding& f : findings) output.Report(f);
    output.Flush();
  }
  return out.Held();
}

TEST(LintOutput, ABufferWritesTheBytesOfEachFindingAtOnce) {
  const std::vector<Finding> findings = ManyFindings();
  const std::string long_path = std::string(kFindingBytesMin + 5, 'p') + ".TXT";
  for (const bool json : {false, true}) {
    for (const std::string& path : {std::string("HELP.TXT"), long_path}) {
      SCOPED_TRACE(std::string(json ? "json, " : "text, ") + path.substr(0, 12));
      const std::string each = Output(json, path, findings, 0);
      EXPECT_EQ(Output(json, path, findings, kFindingBytesMin), each);
      EXPECT_EQ(Output(json, path, findings, 1 << 20), each);
      // A buffer too small to be used is left alone.
      EXPECT_EQ(Output(json, path, findings, kFindingBytesMin - 1), each);
    }
  }
  EXPECT_EQ(Output(false, "HELP.TXT", {findings[0], findings[5]}, kFindingBytesMin),
            "HELP.TXT: warning: no marker line\n"
            "HELP.TXT:5065:6: warning: 'Z' is \"no\" kind letter\t\x01"
            "4885\n");
  EXPECT_EQ(
      Output(true, "HELP.TXT", {findings[5]}, kFindingBytesMin),
      "{\n  \"findings\": [\n    {\"text\": \"HELP.TXT\", \"line\": 5065, \"column\": 6, "
      "\"severity\": \"warning\", \"kind\": \"passed-over\", \"message\": \"'Z' is \\\"no\\\" "
      "kind letter\\t\\u00014885\", \"record_kind\": \"M\", \"record_name\": "
      "\"NAME\\u00c4\\\"\"}\n  ],\n  \"errors\": 0,\n  \"warnings\": 1\n}\n");
}

// Lines and columns of every length of digits, and the JSON form's 0 for the text as a whole.
TEST(LintOutput, NumbersOfEveryLength) {
  const struct {
    int64_t line;
    int64_t column;
    const char* text;
  } cases[] = {
      {1, 1, "A:1:1: warning: m\n"},
      {9, 10, "A:9:10: warning: m\n"},
      {99, 100, "A:99:100: warning: m\n"},
      {1000, 12345, "A:1000:12345: warning: m\n"},
      {1000001, 990, "A:1000001:990: warning: m\n"},
      {INT64_MAX, 10203, "A:9223372036854775807:10203: warning: m\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Output(false, "A", {Made(c.line, c.column, Severity::kWarning, "m", '\0', "")},
                     kFindingBytesMin),
              c.text);
  }
  const std::string json =
      Output(true, "A", {Made(0, 0, Severity::kError, "m", '\0', "")}, kFindingBytesMin);
  EXPECT_NE(json.find("\"line\": 0, \"column\": 0, \"severity\": \"error\""), std::string::npos)
      << json;
}

// Into a file or a pipe the findings wait in the buffer; a terminal, given none, gets each
// finding as it is made.
TEST(LintOutput, OnlyATerminalGetsEachFindingBeforeFlush) {
  const Finding f = Made(2, 1, Severity::kWarning, "late", '\0', "");
  for (const bool buffered : {true, false}) {
    MemoryStream out;
    std::vector<char> buffer(kFindingBytesMin);
    TextOutput output(out.file(), buffered ? buffer.data() : nullptr, buffer.size());
    output.StartText("A.TXT");
    output.Report(f);
    EXPECT_EQ(out.Held(), buffered ? "" : "A.TXT:2:1: warning: late\n");
    output.Flush();
    EXPECT_EQ(out.Held(), "A.TXT:2:1: warning: late\n");
  }
}

}  // namespace
}  // namespace orvcat::lint
