/*
 * Maps the enumerators of a finding to fixed lower-case words for output, through switches that
 * keep no state and allocate nothing.
 */
#include "lint/finding.h"

namespace orvcat::lint {

// A name is its enumerator without the k, in lower case, with a hyphen before each capital after
// the first: kNLimit gives n-limit. The names differ from one another, so a kind can be told from
// its name alone. The returned literal lasts as long as the program and is not to be freed.
const char* FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kCantOpen:
      return "cant-open";
    case FindingKind::kCantRead:
      return "cant-read";
    case FindingKind::kGroupLimit:
      return "group-limit";
    case FindingKind::kNLimit:
      return "n-limit";
    case FindingKind::kTopLimit:
      return "top-limit";
    case FindingKind::kAcLimit:
      return "ac-limit";
    case FindingKind::kMenuLimit:
      return "menu-limit";
    case FindingKind::kCsaLimit:
      return "csa-limit";
    case FindingKind::kOffsetLimit:
      return "offset-limit";
    case FindingKind::kCutName:
      return "cut-name";
    case FindingKind::kUnclosedName:
      return "unclosed-name";
    case FindingKind::kEmptyName:
      return "empty-name";
    case FindingKind::kPassedOver:
      return "passed-over";
    case FindingKind::kLostItems:
      return "lost-items";
    case FindingKind::kLongMarkerLine:
      return "long-marker-line";
    case FindingKind::kMidLineMarker:
      return "mid-line-marker";
    case FindingKind::kEarlyEnd:
      return "early-end";
    case FindingKind::kDuplicateName:
      return "duplicate-name";
    case FindingKind::kKindWithoutBar:
      return "kind-without-bar";
    case FindingKind::kExtraCells:
      return "extra-cells";
    case FindingKind::kDoubledBar:
      return "doubled-bar";
    case FindingKind::kBlankName:
      return "blank-name";
    case FindingKind::kControlInName:
      return "control-in-name";
    case FindingKind::kLoneCr:
      return "lone-cr";
    case FindingKind::kCrLineEnds:
      return "cr-line-ends";
    case FindingKind::kNoMarkerLines:
      return "no-marker-lines";
    case FindingKind::kControlBeforeMarker:
      return "control-before-marker";
    case FindingKind::kNulInMarker:
      return "nul-in-marker";
    case FindingKind::kByteOrderMark:
      return "byte-order-mark";
    case FindingKind::kEarlyEndMarker:
      return "early-end-marker";
    case FindingKind::kAmbiguousRow:
      return "ambiguous-row";
    case FindingKind::kCrInMarkerLine:
      return "cr-in-marker-line";
    case FindingKind::kUtf8InName:
      return "utf8-in-name";
  }
  // Reached only by a value that is no enumerator, as from a cast. The switch has no default, so a
  // compiler that checks enum switches can point out a kind added without a case.
  return "?";
}

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  // Keeps the result printable, never null, for a value outside the enum.
  return "?";
}

}  // namespace orvcat::lint
