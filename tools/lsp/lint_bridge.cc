// The one place the server meets the lint engine.

#include "lsp/lint_bridge.h"

#include "scan/memory_text.h"

namespace orvcat::lsp {
namespace {

// Notes kept for one error or warning: lint gives at most one for each T and A item, of which
// a catalog holds 6.
constexpr int kNotesKeptMax = 16;

LintFinding Kept(const lint::Finding& f) {
  return {f.line,
          f.column,
          f.severity,
          f.kind,
          std::string(f.message, static_cast<size_t>(f.length)),
          f.tableRow};
}

class CheckSink : public lint::LintSink {
 public:
  CheckSink(TextCheck& check, int64_t kept_max) : check_(check), keptMax_(kept_max) {}
  void Report(const lint::Finding& f) override {
    if (f.severity == lint::Severity::kError && !check_.stop) check_.stop = Kept(f);
    if (f.severity == lint::Severity::kNote) {
      if (keepingNotes_ && ++notes_ <= kNotesKeptMax) check_.findings.push_back(Kept(f));
      return;
    }
    notes_ = 0;
    keepingNotes_ = kept_ < keptMax_;
    if (keepingNotes_) {
      ++kept_;
      check_.findings.push_back(Kept(f));
      return;
    }
    if (check_.beyondCount++ == 0) check_.beyond = Kept(f);
  }
  void Filed(const lint::FiledMarker& m) override {
    check_.filed.push_back({m.kind, m.name, m.position, m.line, m.column});
  }

 private:
  TextCheck& check_;
  int64_t keptMax_;
  int64_t kept_ = 0;
  int notes_ = 0;
  // A note that comes before any error or warning is kept as one of its own.
  bool keepingNotes_ = true;
};

}  // namespace

TextCheck CheckText(std::string_view bytes, lint::LintStorage& storage, int64_t kept_max) {
  TextCheck check;
  CheckSink sink(check, kept_max);
  MemoryText text(bytes.data(), bytes.size());
  lint::LintSource(text, storage, sink);
  return check;
}

std::vector<LintFinding> FindingsOnLines(std::string_view bytes, lint::LintStorage& storage,
                                         int64_t first, int64_t last, size_t count_max) {
  class LineSink : public lint::LintSink {
   public:
    LineSink(int64_t first, int64_t last, size_t count_max)
        : first_(first), last_(last), countMax_(count_max) {}
    void Report(const lint::Finding& f) override {
      if (f.line >= first_ && f.line <= last_ && found.size() < countMax_) {
        found.push_back(Kept(f));
      }
    }
    std::vector<LintFinding> found;

   private:
    int64_t first_;
    int64_t last_;
    size_t countMax_;
  };
  LineSink sink(first, last, count_max);
  MemoryText text(bytes.data(), bytes.size());
  lint::LintSource(text, storage, sink);
  return std::move(sink.found);
}

const char* KindName(lint::FindingKind kind) {
  return lint::FindingKindName(kind);
}

}  // namespace orvcat::lsp
