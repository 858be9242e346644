#include "lsp/own_diagnostics.h"

#include "lsp/read_spans.h"

namespace orvcat::lsp {
namespace {

void AppendAll(Json& out, const DocumentStore& store, const Document& document,
               const std::vector<OwnFinding>& findings) {
  for (const OwnFinding& finding : findings) {
    const int64_t start = OffsetOfPlace(document, finding.line, 1);
    Json diagnostic = {
        {"range", RangeJson(RangeOf(store, document, ReadSpan(document.bytes, start)))},
        {"severity", finding.severity},
        {"code", finding.code},
        {"source", kOwnSource},
        {"message", finding.message}};
    out.push_back(std::move(diagnostic));
  }
}

}  // namespace

Json OwnDiagnostics(const DocumentStore& store, const Document& document) {
  Json out = Json::array();
  AppendAll(out, store, document, document.savedFindings);
  AppendAll(out, store, document, document.catalogFindings);
  return out;
}

}  // namespace orvcat::lsp
