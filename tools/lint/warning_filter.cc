/*
 * Finds which kind a name stands for when turning warnings off, and drops findings of kinds turned
 * off before they reach the next sink. That sink must be set with Pass before the first Report.
 */
#include "lint/warning_filter.h"

#include <cstring>

namespace orvcat::lint {

namespace {

// Errors stay: the limits and the reading of the text decide whether orvcat builds at all.
bool IsErrorKind(FindingKind kind) {
  switch (kind) {
    case FindingKind::kCantOpen:
    case FindingKind::kCantRead:
    case FindingKind::kGroupLimit:
    case FindingKind::kNLimit:
    case FindingKind::kTopLimit:
    case FindingKind::kAcLimit:
    case FindingKind::kMenuLimit:
    case FindingKind::kCsaLimit:
    case FindingKind::kOffsetLimit:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool WarningKindNamed(const char* name, FindingKind* kind) {
  for (int k = 0; k < kFindingKinds; ++k) {
    const auto candidate = static_cast<FindingKind>(k);
    if (IsErrorKind(candidate) || std::strcmp(FindingKindName(candidate), name) != 0) continue;
    *kind = candidate;
    return true;
  }
  return false;
}

void WarningFilter::Report(const Finding& finding) {
  // The severity is tested first, so an error gets through whatever the table says, while warnings
  // and notes of a kind turned off both end here uncounted.
  if (finding.severity != Severity::kError && off_[static_cast<int>(finding.kind)]) return;
  if (finding.severity == Severity::kWarning) ++warnings_;
  to_->Report(finding);
}

}  // namespace orvcat::lint
