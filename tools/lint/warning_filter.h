// The warning kinds -W turns off, and the sink that leaves them out.
#pragma once

#include "lint/finding.h"

namespace orvcat::lint {

// The kinds of finding that -W can turn off: those that are warnings (and their notes).
inline constexpr int kFindingKinds = static_cast<int>(FindingKind::kUtf8InName) + 1;

// The finding kind named name ("cut-name"), when it is a warning's; false for any other name.
bool WarningKindNamed(const char* name, FindingKind* kind);

// Passes the findings of the kinds left on to another sink and counts the warnings it passes;
// a warning turned off takes its notes with it.
class WarningFilter : public LintSink {
 public:
  explicit WarningFilter(const bool* off) : off_(off) {}
  void Pass(LintSink* to) { to_ = to; }
  void Report(const Finding& finding) override;
  void Filed(const FiledMarker& marker) override { to_->Filed(marker); }
  // Warnings passed on since the filter was made.
  int warnings() const { return warnings_; }

 private:
  const bool* off_;  // indexed by FindingKind
  LintSink* to_ = nullptr;
  int warnings_ = 0;
};

}  // namespace orvcat::lint
