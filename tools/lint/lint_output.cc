#include "lint/lint_output.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/name_escape.h"

namespace orvcat::lint {

namespace {

// Bytes of an escaped path that share a finding's one write.
constexpr size_t kPathRoom = 1024;

// Appends text of length n at *at.
void Append(char** at, const char* text, size_t n) {
  std::memcpy(*at, text, n);
  *at += n;
}

// Appends the decimal digits of value, which is not negative.
void AppendNumber(char** at, int64_t value) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n > 0) *(*at)++ = digits[--n];
}

}  // namespace

void TextOutput::StartText(const char* path) {
  path_ = tools::EscapeFileName(path);
}

// Built by hand and written at once: a text may hold a finding on every line, and printf's
// formats cost more than the reading of such a text. One fwrite a finding, not two, took a
// fifth off the instructions that write the findings of a text with one on every line.
void TextOutput::Report(const Finding& f) {
  const char* severity = SeverityName(f.severity);
  const size_t severity_length = std::strlen(severity);
  // "PATH:LINE:COLUMN: SEVERITY: MESSAGE\n"; a path too long for its room, which has no bound,
  // is written on its own before the rest.
  char line[kPathRoom + 2 * 22 + 2 * 2 + 8 + kMessageStorage + 1];
  char* at = line;
  if (path_.size() <= kPathRoom) {
    Append(&at, path_.data(), path_.size());
  } else {
    std::fwrite(path_.data(), 1, path_.size(), out_);
  }
  if (f.line != 0) {
    *at++ = ':';
    AppendNumber(&at, f.line);
    *at++ = ':';
    AppendNumber(&at, f.column);
  }
  Append(&at, ": ", 2);
  Append(&at, severity, severity_length);
  Append(&at, ": ", 2);
  Append(&at, f.message, static_cast<size_t>(f.length));
  *at++ = '\n';
  // stdout is written by this one thread only.
  fwrite_unlocked(line, 1, static_cast<size_t>(at - line), out_);
}

namespace {

// How the largest group is named in a summary: "\"NAME\" ", or what stands for it.
struct LargestGroupName {
  char text[tools::kEscapedNameStorage + 32];
  explicit LargestGroupName(const LintSummary& s) {
    text[0] = '\0';
    if (s.largestGroup == 0) return;
    switch (s.largestHead) {
      case GroupHead::kTItem: {
        char escaped[tools::kEscapedNameStorage];
        tools::EscapeName(s.largestName, escaped);
        std::snprintf(text, sizeof text, "\"%s\" ", escaped);
        return;
      }
      case GroupHead::kBeforeFirstT:
        std::snprintf(text, sizeof text, "(before the first T item) ");
        return;
      case GroupHead::kWithoutTItems:
        std::snprintf(text, sizeof text, "(of a text without T items) ");
        return;
    }
  }
};

}  // namespace

void WriteSummaryLine(std::FILE* out, const char* path, const LintSummary& s) {
  const std::string shown = tools::EscapeFileName(path);
  if (!s.readable) {
    std::fprintf(out, "%s: not read to its end\n", shown.c_str());
    return;
  }
  char untested[64] = "";
  if (s.menuUntested > 0) {
    std::snprintf(untested, sizeof untested, " + %lld T record%s not tested",
                  static_cast<long long>(s.menuUntested), s.menuUntested == 1 ? "" : "s");
  }
  char ac_untested[64] = "";
  if (s.acUntested > 0) {
    std::snprintf(ac_untested, sizeof ac_untested, " + %lld A item%s not tested",
                  static_cast<long long>(s.acUntested), s.acUntested == 1 ? "" : "s");
  }
  std::fprintf(out,
               "%s: largest group %s%lld/%d, N %lld/%d, T + A %lld/%d, A + C %lld/%d%s, main menu "
               "%lld/%d%s, C/S/A %lld/%d\n",
               shown.c_str(), LargestGroupName(s).text, static_cast<long long>(s.largestGroup),
               kGroupItemsMax, static_cast<long long>(s.nItems), kNItemsMax,
               static_cast<long long>(s.topItems), kTopItemsMax, static_cast<long long>(s.acItems),
               kAcItemsMax, ac_untested, static_cast<long long>(s.menuRecords), kMenuRecordsMax,
               untested, static_cast<long long>(s.csaItems), kCsaCapacity);
}

JsonOutput::JsonOutput(std::FILE* out) : out_(out) {
  std::fputs("{\n  \"findings\": [", out_);
  tools::AppendJsonString(path_, "");
}

void JsonOutput::StartText(const char* path) {
  path_.clear();
  tools::AppendJsonString(path_, path);
}

// Made in one string and written at once, as TextOutput does: printf's formats and a write a
// byte took more time than the reading of a text with a finding on every line.
void JsonOutput::Report(const Finding& f) {
  line_.assign(written_ == 0 ? "\n    {\"text\": " : ",\n    {\"text\": ");
  line_ += path_;
  line_ += ", \"line\": ";
  line_ += std::to_string(f.line);
  line_ += ", \"column\": ";
  line_ += std::to_string(f.column);
  line_ += ", \"severity\": \"";
  line_ += SeverityName(f.severity);
  line_ += "\", \"kind\": \"";
  line_ += FindingKindName(f.kind);
  line_ += "\", \"message\": ";
  tools::AppendJsonString(line_, f.message);
  // The record the finding is about, in fields of their own, escaped as orvcat-dump's JSON
  // escapes names; null for a finding about no record.
  if (f.recordKind != '\0') {
    line_ += ", \"record_kind\": \"";
    line_ += f.recordKind;
    line_ += "\", \"record_name\": ";
    tools::AppendJsonString(line_, f.recordName);
  } else {
    line_ += ", \"record_kind\": null, \"record_name\": null";
  }
  line_ += '}';
  fwrite_unlocked(line_.data(), 1, line_.size(), out_);
  ++written_;
}

void JsonOutput::Finish(const char* const* paths, const LintSummary* summaries, int count,
                        int errors, int warnings) {
  std::fputs(written_ > 0 ? "\n  ],\n" : "],\n", out_);
  if (count > 0) {
    std::fputs("  \"summaries\": [", out_);
    for (int i = 0; i < count; ++i) {
      const LintSummary& s = summaries[i];
      std::fputs(i == 0 ? "\n    {\"text\": " : ",\n    {\"text\": ", out_);
      tools::WriteJsonString(out_, paths[i]);
      std::fprintf(out_, ", \"read\": %s, \"largest_group\": %lld, \"largest_group_t\": ",
                   s.readable ? "true" : "false", static_cast<long long>(s.largestGroup));
      // The T item's name, or null when no T item heads the group.
      if (s.largestGroup > 0 && s.largestHead == GroupHead::kTItem) {
        tools::WriteJsonString(out_, s.largestName);
      } else {
        std::fputs("null", out_);
      }
      std::fprintf(out_,
                   ", \"n\": %lld, \"t_plus_a\": %lld, \"a_plus_c\": %lld, \"main_menu\": %lld, "
                   "\"main_menu_untested_t\": %lld, \"csa\": %lld, \"a_plus_c_untested_a\": %lld}",
                   static_cast<long long>(s.nItems), static_cast<long long>(s.topItems),
                   static_cast<long long>(s.acItems), static_cast<long long>(s.menuRecords),
                   static_cast<long long>(s.menuUntested), static_cast<long long>(s.csaItems),
                   static_cast<long long>(s.acUntested));
    }
    std::fputs("\n  ],\n", out_);
  }
  std::fprintf(out_, "  \"errors\": %d,\n  \"warnings\": %d\n}\n", errors, warnings);
}

}  // namespace orvcat::lint
