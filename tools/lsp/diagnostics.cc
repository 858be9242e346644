#include "lsp/diagnostics.h"

#include <algorithm>
#include <string>
#include <vector>

#include "lsp/own_diagnostics.h"
#include "lsp/read_spans.h"

namespace orvcat::lsp {
namespace {

// LSP's DiagnosticSeverity.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kSeverityInformation = 3;

bool IsAboutName(lint::FindingKind kind) {
  return kind == lint::FindingKind::kCutName || kind == lint::FindingKind::kUnclosedName ||
         kind == lint::FindingKind::kDuplicateName;
}

int SeverityOf(lint::Severity severity) {
  switch (severity) {
    case lint::Severity::kError:
      return kSeverityError;
    case lint::Severity::kWarning:
      return kSeverityWarning;
    case lint::Severity::kNote:
      break;
  }
  return kSeverityInformation;
}

void AppendString(std::string& out, const std::string& text) {
  out += Serialize(Json(text));
}

void AppendRange(std::string& out, Range range) {
  const auto position = [&out](Position p) {
    out += R"({"character":)" + std::to_string(p.character) + R"(,"line":)" +
           std::to_string(p.line) + "}";
  };
  out += R"({"end":)";
  position(range.end);
  out += R"(,"start":)";
  position(range.start);
  out += "}";
}

// Writes diagnostics as JSON text in the order of the keys a JSON object of them gives,
// without building one.
class DiagnosticWriter {
 public:
  DiagnosticWriter(const Document& document, std::string& out) : document_(document), out_(out) {}

  // Writes the diagnostic of findings[at] with the notes after it; returns the index after
  // them. A note without an error or warning before it is a diagnostic of its own.
  size_t Write(const std::vector<LintFinding>& findings, size_t at) {
    const LintFinding& finding = findings[at];
    if (out_.back() != '[') out_ += ',';
    out_ += R"({"code":)";
    AppendString(out_, KindName(finding.kind));
    out_ += R"(,"message":)";
    AppendString(out_, finding.message);
    out_ += R"(,"range":)";
    AppendRange(out_, FindingRange(document_, finding));
    size_t next = at + 1;
    if (next < findings.size() && findings[next].severity == lint::Severity::kNote) {
      out_ += R"(,"relatedInformation":[)";
      for (; next < findings.size() && findings[next].severity == lint::Severity::kNote; ++next) {
        if (next > at + 1) out_ += ',';
        out_ += R"({"location":{"range":)";
        AppendRange(out_, FindingRange(document_, findings[next]));
        out_ += R"(,"uri":)";
        AppendString(out_, document_.uri);
        out_ += R"(},"message":)";
        AppendString(out_, findings[next].message);
        out_ += "}";
      }
      out_ += "]";
    }
    Close(SeverityOf(finding.severity));
    return next;
  }

  // The diagnostic at first, the first finding left out, that says how many are.
  void WriteMore(int64_t count, const LintFinding& first, bool stop_left_out) {
    WriteMoreAt(count, FindingRange(document_, first), stop_left_out);
  }

  // The longest WriteMore can write.
  size_t LongestMore() {
    const size_t before = out_.size();
    constexpr Position kFar{INT64_MAX, INT64_MAX};
    out_ += '[';
    WriteMoreAt(INT64_MAX, {kFar, kFar}, true);
    const size_t longest = out_.size() - before;
    out_.resize(before);
    return longest;
  }

 private:
  void WriteMoreAt(int64_t count, Range range, bool stop_left_out) {
    if (out_.back() != '[') out_ += ',';
    out_ += R"({"code":"more-findings","message":)";
    AppendString(out_, std::to_string(count) + (count == 1 ? " more finding" : " more findings") +
                           " from here on not shown" +
                           (stop_left_out ? ", among them where orvcat stops" : "") +
                           "; orvcat-lint lists them all");
    out_ += R"(,"range":)";
    AppendRange(out_, range);
    // Where orvcat's stop is among them, the count is an error too, so that it is not missed.
    Close(stop_left_out ? kSeverityError : kSeverityWarning);
  }
  void Close(int severity) {
    out_ += R"(,"severity":)" + std::to_string(severity) + R"(,"source":)";
    AppendString(out_, kDiagnosticSource);
    out_ += "}";
  }

  const Document& document_;
  std::string& out_;
};

Json NotificationOf(const std::string& uri, Json diagnostics) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}}}};
}

}  // namespace

Range FindingRange(const Document& document, const LintFinding& finding) {
  if (finding.line == 0) return {{0, 0}, {0, 0}};
  const int64_t start = OffsetOfPlace(document, finding.line, finding.column);
  ByteSpan span = ReadSpan(document.bytes, start);
  // The range begins where orvcat-lint's column does; for a name it ends with the name.
  if (IsAboutName(finding.kind)) {
    const ByteSpan name = NameSpan(document.bytes, start);
    if (name.end > name.begin) span.end = name.end;
  }
  return RangeOf(document, span);
}

Json DiagnosticOf(const Document& document, const LintFinding& finding) {
  return {{"range", RangeJson(FindingRange(document, finding))},
          {"severity", SeverityOf(finding.severity)},
          {"code", KindName(finding.kind)},
          {"source", kDiagnosticSource},
          {"message", finding.message}};
}

bool WritePublishDiagnostics(const Document& document, int64_t bytes_max, std::string& body) {
  DiagnosticWriter writer(document, body);
  body.clear();
  body +=
      R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"diagnostics":[)";
  std::string tail = R"(],"uri":)";
  AppendString(tail, document.uri);
  tail += R"(,"version":)" + std::to_string(document.version) + "}}";
  // Room for the diagnostic that counts the rest, as long as it can be.
  const size_t reserve = tail.size() + writer.LongestMore();
  const auto limit = static_cast<size_t>(std::max<int64_t>(bytes_max, 0));
  const std::vector<LintFinding>& findings = document.check.findings;
  int64_t left = document.check.beyondCount;
  const LintFinding* first_left = document.check.beyond ? &*document.check.beyond : nullptr;
  bool stop_shown = false;
  bool stopped = false;  // by the limit of a message
  size_t at = 0;
  while (at < findings.size()) {
    const size_t before = body.size();
    const size_t next = writer.Write(findings, at);
    if (body.size() + reserve > limit) {
      body.resize(before);
      for (size_t i = at; i < findings.size(); ++i) {
        if (findings[i].severity != lint::Severity::kNote) ++left;
      }
      first_left = &findings[at];
      stopped = true;
      break;
    }
    stop_shown = stop_shown || findings[at].severity == lint::Severity::kError;
    at = next;
  }
  // The server's own, after lint's: a few, so only a limit far below the usual leaves any out.
  for (const Json& own : OwnDiagnostics(document)) {
    const std::string text = Serialize(own);
    if (stopped || body.size() + 1 + text.size() + reserve > limit) break;
    if (body.back() != '[') body += ',';
    body += text;
  }
  if (left > 0 && first_left != nullptr) {
    const bool stop_left = document.check.stop.has_value() && !stop_shown;
    writer.WriteMore(left, *first_left, stop_left);
  }
  body += tail;
  if (body.size() <= limit) return true;
  body.clear();
  return false;
}

Json ClearDiagnostics(const std::string& uri) {
  return NotificationOf(uri, Json::array());
}

}  // namespace orvcat::lsp
