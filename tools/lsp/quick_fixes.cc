#include "lsp/quick_fixes.h"

#include <cstring>
#include <string>

#include "lsp/diagnostics.h"
#include "lsp/read_spans.h"
#include "scan/read_rules.h"

namespace orvcat::lsp {
namespace {

char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

struct Fix {
  const char* title;
  ByteSpan replaced;
  std::string text;
  // Safe to apply unseen (a fix-all on save does): it makes a marker line of what was meant
  // as one, and removes or changes no catalogued item.
  bool preferred;
};

// The sure fix of a passed-over line that begins at begin; false when there is none.
bool PassedOverFixOf(const std::string& bytes, int64_t begin, Fix* fix) {
  auto at = static_cast<size_t>(begin);
  while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t')) ++at;
  if (at + 1 >= bytes.size() || bytes[at] != kMarkerBar) return false;
  const char letter = bytes[at + 1];
  const auto bar = static_cast<int64_t>(at);
  if (bar > begin) {
    // Only a letter that makes the line a marker line once it stands in column 1; a lower-case
    // one is written in upper case in the same edit, as the message asks.
    if (!IsKindLetter(UpperCase(letter))) return false;
    if (letter != UpperCase(letter)) {
      *fix = {"Move the marker line to column 1 and write its kind letter in upper case",
              {begin, bar + 2},
              std::string(1, kMarkerBar) + UpperCase(letter),
              true};
      return true;
    }
    *fix = {"Move the marker line to column 1", {begin, bar}, "", true};
    return true;
  }
  if (letter == UpperCase(letter) || !IsKindLetter(UpperCase(letter))) return false;
  *fix = {"Write the kind letter in upper case",
          {bar + 1, bar + 2},
          std::string(1, UpperCase(letter)),
          true};
  return true;
}

bool IsLead(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == ' ' || (u < 0x20 && c != '\n' && c != '\r') || u == 0x7F;
}

// The fix of a marker behind a CR without a LF, whose read would begin at begin, right after
// the CR: a LF there, and what else the warning asks for, the lead bytes or a second bar
// taken out and the kind letter in upper case. False when none is to be made there.
bool LoneCrFixOf(const std::string& bytes, int64_t begin, Fix* fix) {
  auto bar = static_cast<size_t>(begin);
  if (bar == 0 || bytes[bar - 1] != '\r') return false;
  while (bar < bytes.size() && IsLead(bytes[bar])) ++bar;
  if (bar + 1 >= bytes.size() || bytes[bar] != kMarkerBar) return false;
  const bool doubled = bar == static_cast<size_t>(begin) && bytes[bar + 1] == kMarkerBar;
  const size_t letter = bar + (doubled ? 2 : 1);
  if (letter >= bytes.size() || !IsKindLetter(UpperCase(bytes[letter]))) return false;
  // A LF, and from the bar on what stays, the letter written in upper case.
  std::string text = "\n";
  text += kMarkerBar;
  text += UpperCase(bytes[letter]);
  *fix = {"End the line before the marker line with a LF, so orvcat files it",
          {begin, static_cast<int64_t>(letter + 1)},
          text,
          false};
  return true;
}

// The fix of a marker line whose line begins at begin and holds CRs without a LF after its
// name: a LF after each of them, as one edit from the first to the last.
bool CrInMarkerLineFixOf(const std::string& bytes, int64_t begin, Fix* fix) {
  const auto start = static_cast<size_t>(begin);
  size_t end = bytes.find('\n', start);
  if (end == std::string::npos) end = bytes.size();
  const size_t close = bytes.find(kMarkerBar, start + kNameStart);
  if (close == std::string::npos || close >= end) return false;
  // CRs with nothing but the line end after them move nothing.
  size_t content_end = end;
  while (content_end > close && (bytes[content_end - 1] == '\r')) --content_end;
  size_t first = std::string::npos;
  size_t last = 0;
  for (size_t i = close + 1; i < content_end; ++i) {
    if (bytes[i] != '\r') continue;
    if (first == std::string::npos) first = i;
    last = i;
  }
  if (first == std::string::npos) return false;
  std::string text;
  for (size_t i = first; i <= last; ++i) {
    text += bytes[i];
    if (bytes[i] == '\r') text += '\n';
  }
  *fix = {"Put a LF after each CR of the marker line, so its topic begins after the line",
          {static_cast<int64_t>(first), static_cast<int64_t>(last + 1)},
          text,
          false};
  return true;
}

// The sure fix of finding, whose line begins at begin; false when there is none.
bool FixOf(const std::string& bytes, const LintFinding& finding, int64_t begin, Fix* fix) {
  if (finding.tableRow) {
    // Not a blank in front of the '|': " |A|S|" would read as a marker line behind a blank.
    // Never preferred: the row is a catalogued item now, and the fix takes it out.
    *fix = {"Put a blank after the first '|', so orvcat passes over the table row",
            {begin + 1, begin + 1},
            " ",
            false};
    return true;
  }
  if (finding.kind == lint::FindingKind::kLoneCr) return LoneCrFixOf(bytes, begin, fix);
  if (finding.kind == lint::FindingKind::kCrInMarkerLine) {
    return CrInMarkerLineFixOf(bytes, begin, fix);
  }
  return finding.kind == lint::FindingKind::kPassedOver && PassedOverFixOf(bytes, begin, fix);
}

}  // namespace

Json QuickFixes(BufferEngines& engines, const Document& document, Range range) {
  Json actions = Json::array();
  // Orvcat's lines that hold the client's lines of range.
  const PositionMap& positions = document.positions;
  const int64_t first = positions.LintLineAt(document.OffsetAt({range.start.line, 0}));
  const int64_t last = positions.LintLineAt(document.OffsetAt({range.end.line, INT64_MAX}));
  for (const LintFinding& finding : engines.FindingsOn(document, first, last)) {
    if (finding.line == 0) continue;
    const int64_t begin = OffsetOfPlace(document, finding.line, finding.column);
    const Position at = document.PositionAt(begin);
    if (at.line < range.start.line || at.line > range.end.line) continue;
    Fix fix;
    if (!FixOf(document.bytes, finding, begin, &fix)) continue;
    Json edit = {{"range", RangeJson(RangeOf(document, fix.replaced))}, {"newText", fix.text}};
    Json changes = Json::object();
    changes[document.uri] = Json::array({std::move(edit)});
    actions.push_back({{"title", fix.title},
                       {"kind", "quickfix"},
                       {"isPreferred", fix.preferred},
                       {"diagnostics", Json::array({DiagnosticOf(document, finding)})},
                       {"edit", {{"changes", std::move(changes)}}}});
  }
  return actions;
}

}  // namespace orvcat::lsp
