#include "lint/lint_output.h"

#include "dump/name_escape.h"

namespace orvcat::lint {

void TextOutput::Report(const Finding& f) {
  if (f.line == 0) {
    std::fprintf(out_, "%s: %s: %s\n", path_, SeverityName(f.severity), f.message);
    return;
  }
  std::fprintf(out_, "%s:%lld:%lld: %s: %s\n", path_, static_cast<long long>(f.line),
               static_cast<long long>(f.column), SeverityName(f.severity), f.message);
}

void WriteSummaryLine(std::FILE* out, const char* path, const LintSummary& s) {
  if (!s.readable) {
    std::fprintf(out, "%s: not read to its end\n", path);
    return;
  }
  std::fprintf(out,
               "%s: largest group %lld/%d, N %lld/%d, T + A %lld/%d, A + C %lld/%d, main menu "
               "%lld/%d, C/S/A %lld/%d\n",
               path, static_cast<long long>(s.largestGroup), kGroupItemsMax,
               static_cast<long long>(s.nItems), kNItemsMax, static_cast<long long>(s.topItems),
               kTopItemsMax, static_cast<long long>(s.acItems), kAcItemsMax,
               static_cast<long long>(s.menuRecords), kMenuRecordsMax,
               static_cast<long long>(s.csaItems), kCsaCapacity);
}

JsonOutput::JsonOutput(std::FILE* out) : out_(out) {
  std::fputs("{\n  \"findings\": [", out_);
}

void JsonOutput::Report(const Finding& f) {
  std::fputs(written_ == 0 ? "\n    {\"text\": " : ",\n    {\"text\": ", out_);
  dump::WriteJsonString(out_, path_);
  std::fprintf(out_,
               ", \"line\": %lld, \"column\": %lld, \"severity\": \"%s\", \"kind\": \"%s\", "
               "\"message\": ",
               static_cast<long long>(f.line), static_cast<long long>(f.column),
               SeverityName(f.severity), FindingKindName(f.kind));
  dump::WriteJsonString(out_, f.message);
  std::fputc('}', out_);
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
      dump::WriteJsonString(out_, paths[i]);
      std::fprintf(out_,
                   ", \"read\": %s, \"largest_group\": %lld, \"n\": %lld, \"t_plus_a\": %lld, "
                   "\"a_plus_c\": %lld, \"main_menu\": %lld, \"csa\": %lld}",
                   s.readable ? "true" : "false", static_cast<long long>(s.largestGroup),
                   static_cast<long long>(s.nItems), static_cast<long long>(s.topItems),
                   static_cast<long long>(s.acItems), static_cast<long long>(s.menuRecords),
                   static_cast<long long>(s.csaItems));
    }
    std::fputs("\n  ],\n", out_);
  }
  std::fprintf(out_, "  \"errors\": %d,\n  \"warnings\": %d\n}\n", errors, warnings);
}

}  // namespace orvcat::lint
