#include "lint/lint_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/name_escape.h"

namespace orvcat::lint {

namespace {

// The most bytes of a finding's text form after its path: two numbers, the severity, the
// message and the separators.
constexpr size_t kTextRest = 2 * 21 + 2 * 2 + 8 + kMessageStorage + 1;
// The same of its JSON record, after its path: the message and the record's name escaped.
constexpr size_t kJsonRest =
    160 + 2 * 20 + tools::JsonStringRoom(kMessageStorage) + tools::JsonStringRoom(kNameStorage);
static_assert(kTextRest <= kFindingBytesMin && kJsonRest <= kFindingBytesMin);

// Appends text of length n at *at.
void Append(char** at, const char* text, size_t n) {
  std::memcpy(*at, text, n);
  *at += n;
}

// Appends a string literal at *at, without its NUL.
template <size_t N>
void AppendLiteral(char** at, const char (&text)[N]) {
  Append(at, text, N - 1);
}

void AppendText(char** at, const char* text) {
  Append(at, text, std::strlen(text));
}

// "00" to "99", the two digits of each number below 100.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Appends the decimal digits of value, which is not negative, two digits a division: digit by
// digit, the numbers took most of the time of a finding's line.
void AppendNumber(char** at, int64_t value) {
  auto v = static_cast<uint64_t>(value);
  char digits[20];
  char* first = digits + sizeof digits;
  while (v >= 100) {
    first -= 2;
    std::memcpy(first, &kDigitPairs[2 * (v % 100)], 2);
    v /= 100;
  }
  if (v >= 10) {
    first -= 2;
    std::memcpy(first, &kDigitPairs[2 * v], 2);
  } else {
    *--first = static_cast<char>('0' + v);
  }
  Append(at, first, static_cast<size_t>(digits + sizeof digits - first));
}

}  // namespace

void TextOutput::StartText(const char* path) {
  path_ = tools::EscapeFileName(path);
}

// Built by hand in the caller's buffer, written in large writes: a text may hold a finding on
// every line, and printf's formats, a write a finding and a copy through stdio's buffer cost
// more than the reading of such a text.
void TextOutput::Report(const Finding& f) {
  // "PATH:LINE:COLUMN: SEVERITY: MESSAGE\n"
  bytes_.Put(path_.data(), path_.size());
  char* at = bytes_.Room(kTextRest);
  if (f.line != 0) {
    *at++ = ':';
    AppendNumber(&at, f.line);
    *at++ = ':';
    AppendNumber(&at, f.column);
  }
  AppendLiteral(&at, ": ");
  AppendText(&at, SeverityName(f.severity));
  AppendLiteral(&at, ": ");
  Append(&at, f.message, static_cast<size_t>(f.length));
  *at++ = '\n';
  bytes_.Took(at);
  bytes_.EndFinding();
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

JsonOutput::JsonOutput(std::FILE* out, char* buffer, size_t size) : bytes_(out, buffer, size) {
  std::fputs("{\n  \"findings\": [", out);
  tools::AppendJsonString(path_, "");
}

void JsonOutput::StartText(const char* path) {
  path_.clear();
  tools::AppendJsonString(path_, path);
}

// Made in the caller's buffer as TextOutput's findings are, for the same reason.
void JsonOutput::Report(const Finding& f) {
  char* at = bytes_.Room(kJsonRest);
  if (written_ == 0) {
    AppendLiteral(&at, "\n    {\"text\": ");
  } else {
    AppendLiteral(&at, ",\n    {\"text\": ");
  }
  bytes_.Took(at);
  bytes_.Put(path_.data(), path_.size());
  at = bytes_.Room(kJsonRest);
  // A finding's line and column are never negative.
  AppendLiteral(&at, ", \"line\": ");
  AppendNumber(&at, f.line);
  AppendLiteral(&at, ", \"column\": ");
  AppendNumber(&at, f.column);
  AppendLiteral(&at, ", \"severity\": \"");
  AppendText(&at, SeverityName(f.severity));
  AppendLiteral(&at, "\", \"kind\": \"");
  AppendText(&at, FindingKindName(f.kind));
  AppendLiteral(&at, "\", \"message\": ");
  at = tools::PutJsonString(at, f.message, static_cast<size_t>(f.length));
  // The record the finding is about, in fields of their own, escaped as orvcat-dump's JSON
  // escapes names; null for a finding about no record.
  if (f.recordKind != '\0') {
    AppendLiteral(&at, ", \"record_kind\": \"");
    *at++ = f.recordKind;
    AppendLiteral(&at, "\", \"record_name\": ");
    at = tools::PutJsonString(at, f.recordName, std::strlen(f.recordName));
  } else {
    AppendLiteral(&at, ", \"record_kind\": null, \"record_name\": null");
  }
  *at++ = '}';
  bytes_.Took(at);
  bytes_.EndFinding();
  ++written_;
}

void JsonOutput::Finish(const char* const* paths, const LintSummary* summaries, int count,
                        int errors, int warnings) {
  bytes_.Flush();
  std::FILE* out = bytes_.out();
  std::fputs(written_ > 0 ? "\n  ],\n" : "],\n", out);
  if (count > 0) {
    std::fputs("  \"summaries\": [", out);
    for (int i = 0; i < count; ++i) {
      const LintSummary& s = summaries[i];
      std::fputs(i == 0 ? "\n    {\"text\": " : ",\n    {\"text\": ", out);
      tools::WriteJsonString(out, paths[i]);
      std::fprintf(out, ", \"read\": %s, \"largest_group\": %lld, \"largest_group_t\": ",
                   s.readable ? "true" : "false", static_cast<long long>(s.largestGroup));
      // The T item's name, or null when no T item heads the group.
      if (s.largestGroup > 0 && s.largestHead == GroupHead::kTItem) {
        tools::WriteJsonString(out, s.largestName);
      } else {
        std::fputs("null", out);
      }
      std::fprintf(out,
                   ", \"n\": %lld, \"t_plus_a\": %lld, \"a_plus_c\": %lld, \"main_menu\": %lld, "
                   "\"main_menu_untested_t\": %lld, \"csa\": %lld, \"a_plus_c_untested_a\": %lld}",
                   static_cast<long long>(s.nItems), static_cast<long long>(s.topItems),
                   static_cast<long long>(s.acItems), static_cast<long long>(s.menuRecords),
                   static_cast<long long>(s.menuUntested), static_cast<long long>(s.csaItems),
                   static_cast<long long>(s.acUntested));
    }
    std::fputs("\n  ],\n", out);
  }
  std::fprintf(out, "  \"errors\": %d,\n  \"warnings\": %d\n}\n", errors, warnings);
}

}  // namespace orvcat::lint
