// The one place the server meets the lint engine.

#include "lsp/lint_bridge.h"

#include "lint/memory_text.h"

namespace orvcat::lsp {
namespace {

class CheckSink : public lint::LintSink {
 public:
  explicit CheckSink(TextCheck& check) : check_(check) {}
  void Report(const lint::Finding& f) override {
    check_.findings.push_back({f.line, f.column, f.severity, f.kind,
                               std::string(f.message, static_cast<size_t>(f.length)), f.tableRow});
  }
  void Filed(const lint::FiledMarker& m) override {
    check_.filed.push_back({m.kind, m.name, m.position, m.line, m.column});
  }

 private:
  TextCheck& check_;
};

}  // namespace

TextCheck CheckText(std::string_view bytes, lint::LintStorage& storage) {
  TextCheck check;
  CheckSink sink(check);
  lint::MemoryText text(bytes.data(), bytes.size());
  lint::LintSource(text, storage, sink);
  return check;
}

const char* KindName(lint::FindingKind kind) {
  return lint::FindingKindName(kind);
}

}  // namespace orvcat::lsp
