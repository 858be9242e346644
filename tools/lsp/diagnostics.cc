#include "lsp/diagnostics.h"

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

Json NotificationOf(const std::string& uri, Json diagnostics) {
  return {{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", std::move(diagnostics)}}}};
}

}  // namespace

Range FindingRange(const DocumentStore& store, const Document& document,
                   const LintFinding& finding) {
  if (finding.line == 0) return {{0, 0}, {0, 0}};
  const int64_t start = OffsetOfPlace(document, finding.line, finding.column);
  ByteSpan span = ReadSpan(document.bytes, start);
  // The range begins where orvcat-lint's column does; for a name it ends with the name.
  if (IsAboutName(finding.kind)) {
    const ByteSpan name = NameSpan(document.bytes, start);
    if (name.end > name.begin) span.end = name.end;
  }
  return RangeOf(store, document, span);
}

Json DiagnosticOf(const DocumentStore& store, const Document& document,
                  const LintFinding& finding) {
  return {{"range", RangeJson(FindingRange(store, document, finding))},
          {"severity", SeverityOf(finding.severity)},
          {"code", KindName(finding.kind)},
          {"source", kDiagnosticSource},
          {"message", finding.message}};
}

Json PublishDiagnostics(const DocumentStore& store, const Document& document) {
  Json diagnostics = Json::array();
  for (const LintFinding& finding : document.check.findings) {
    // A note belongs to the error or warning before it.
    if (finding.severity == lint::Severity::kNote && !diagnostics.empty()) {
      Json& owner = diagnostics.back();
      Json location = {{"uri", document.uri},
                       {"range", RangeJson(FindingRange(store, document, finding))}};
      owner["relatedInformation"].push_back(
          {{"location", std::move(location)}, {"message", finding.message}});
      continue;
    }
    diagnostics.push_back(DiagnosticOf(store, document, finding));
  }
  for (Json& own : OwnDiagnostics(store, document)) diagnostics.push_back(std::move(own));
  Json notification = NotificationOf(document.uri, std::move(diagnostics));
  notification["params"]["version"] = document.version;
  return notification;
}

Json ClearDiagnostics(const std::string& uri) {
  return NotificationOf(uri, Json::array());
}

}  // namespace orvcat::lsp
