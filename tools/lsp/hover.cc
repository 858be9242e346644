/*
 * Builds the plain-text hover for one line of a buffer. HoverAt turns the position into a byte
 * offset and then a line number, and gathers the filed marker lines of that number. Each of these
 * is described by its kind, name and offset, then looked up by offset in the catalog's lists, and
 * a failed lookup is answered with a reason instead. A line with nothing filed goes to
 * UnfiledText, which works from the lint findings and the raw bytes. Between these helpers an
 * empty string means "nothing to say here", and if it reaches HoverAt the result is null.
 */
#include "lsp/hover.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lint/unseen_name.h"
#include "lsp/marker_lines.h"
#include "lsp/read_spans.h"
#include "scan/read_rules.h"

namespace orvcat::lsp {
namespace {

// Holds references only, so it must not outlive the HoverAt call that fills it.
struct Hoverer {
  BufferEngines& engines;
  Document& document;
  const CatalogView& catalog;
};

std::string Quoted(const Hoverer& h, const char* name) {
  std::string shown;
  AppendShown(shown, name, h.document.positions.buffer());
  return '"' + shown + '"';
}

std::string ItemText(const Hoverer& h, const FiledLine& line) {
  std::string text(1, line.kind);
  text += " item " + Quoted(h, line.name.c_str());
  // The position is left out of the text only; ListPlace still finds S and A records by it.
  if (line.kind == 'S' || line.kind == 'A') return text + " (its record stores no offset)";
  return text + ", offset " + std::to_string(line.position);
}

// Index of the record of kind stored with offset in records, or -1.
int FindRecord(const std::vector<ItemRecord>& records, char kind, int64_t offset) {
  // Kind 0 matches a record of whatever kind. The first match wins when several records share the
  // offset.
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].offset == offset && (kind == 0 || records[i].kind == kind)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string OfMenu(size_t index, size_t count) {
  return "record " + std::to_string(index + 1) + " of " + std::to_string(count) +
         " of the main menu";
}

// Where a T or M record stands in the main menu, or "" when it is not there.
std::string MenuPlace(const Hoverer& h, const FiledLine& line) {
  const std::vector<ItemRecord>& menu = h.catalog.menu;
  const int at = FindRecord(menu, line.kind, line.position);
  if (at < 0) return "";
  const auto index = static_cast<size_t>(at);
  // The group is found by walking out from the record: back to the nearest T, then on to the next
  // T or the end. In a menu T M M T, index 2 gives head 0, end 3 and 2 items, so the record is the
  // "2nd of 2". For a T record the backward walk stops at once.
  size_t head = index;
  while (head > 0 && menu[head].kind != 'T') --head;
  size_t end = head + 1;
  while (end < menu.size() && menu[end].kind != 'T') ++end;
  const size_t items = end - head - 1;
  if (line.kind == 'T') {
    return OfMenu(index, menu.size()) + ", heading its group of " + std::to_string(items) +
           (items == 1 ? " M item" : " M items");
  }
  return OfMenu(index, menu.size()) + ", in the group of T " + Quoted(h, menu[head].name) + ", " +
         Ordinal(index - head) + " of " + std::to_string(items) + " in name order";
}

std::string ListPlace(const std::vector<ItemRecord>& records, char kind, int64_t offset,
                      const char* list, const char* order) {
  // The order argument is only wording for the answer; nothing here sorts by it or checks it.
  const int at = FindRecord(records, kind, offset);
  if (at < 0) return "";
  return "record " + std::to_string(at + 1) + " of " + std::to_string(records.size()) + " of the " +
         list + " (" + order + ")";
}

// Where the record of a filed marker line stands in the catalog, or "" when it has none.
std::string CatalogPlace(const Hoverer& h, const FiledLine& line) {
  switch (line.kind) {
    case 'M':
      return MenuPlace(h, line);
    case 'T': {
      const std::string menu = MenuPlace(h, line);
      if (menu.empty()) return "";
      return menu + "; " + ListPlace(h.catalog.t, 0, line.position, "T list", "by name");
    }
    case 'N':
      return ListPlace(h.catalog.n, 0, line.position, "N list", "by name");
    default:
      return ListPlace(h.catalog.csa, line.kind, line.position, "C/S/A list", "text order");
  }
}

std::string StopText(const LintFinding& stop) {
  constexpr std::string_view kStopsHere = "orvcat stops here: ";
  std::string_view message = stop.message;
  // The prefix goes because the sentence below already says that orvcat stops. A message shorter
  // than the prefix compares unequal and is kept whole.
  if (message.substr(0, kStopsHere.size()) == kStopsHere) message.remove_prefix(kStopsHere.size());
  return "orvcat stops at line " + std::to_string(stop.line) + " (" + std::string(message) + ")";
}

// Why a filed marker line has no record in the catalog.
std::string Uncatalogued(const Hoverer& h, const FiledLine& line) {
  // A stop on this very line is the closest reason, so it is tried before the general one for M
  // items.
  const LintFinding* stop = StopFinding(h.document.check);
  if (stop != nullptr && stop->line == line.line) return "not catalogued: " + stop->message;
  if (line.kind == 'M') {
    return "not catalogued: it comes before the first T item, so its group is never closed "
           "into the main menu";
  }
  return "not catalogued";
}

std::string FiledText(const Hoverer& h, const FiledLine& line) {
  std::string place = CatalogPlace(h, line);
  if (place.empty()) place = Uncatalogued(h, line);
  return ItemText(h, line) + ": " + place;
}

// How the byte after a line's first '|' is named where it is no kind letter.
std::string NotAKind(char c) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and the comparison
  // below fail.
  const auto u = static_cast<unsigned char>(c);
  if (c == ' ') return "a blank";
  if (c == '\t') return "a tab";
  if (IsUnseenByte(c)) return lint::UnseenName(c).text;
  if (u >= 0x80) {
    char text[16];
    std::snprintf(text, sizeof text, "the byte 0x%02X", static_cast<unsigned>(u));
    return text;
  }
  return std::string("'") + c + "'";
}

// Why a line that orvcat never files is not catalogued, or "" when it is no marker line.
std::string UnfiledText(const Hoverer& h, int64_t line, int64_t begin) {
  // The reasons are tried in order and the first that fits is given: a lint finding, the end of
  // the text, an earlier stop, then the shape of the line itself.
  for (const LintFinding& finding : h.engines.FindingsOn(h.document, line, line)) {
    if (finding.line == line && (finding.kind == lint::FindingKind::kPassedOver ||
                                 finding.kind == lint::FindingKind::kAmbiguousRow)) {
      return "not catalogued: " + finding.message;
    }
  }
  const std::string& bytes = h.document.bytes;
  const auto at = static_cast<size_t>(begin);
  // The empty line after a final line feed begins at the buffer's size; leaving here keeps rest
  // non-empty for the front() calls below.
  if (at >= bytes.size()) return "";
  const std::string_view rest = std::string_view(bytes).substr(at);
  const size_t sub = bytes.find(kEndOfText);
  // A last line without a line feed ends at the buffer's size.
  const size_t end = std::min(bytes.find('\n', at), bytes.size());
  if (sub != std::string::npos && sub >= at && sub < end) {
    // Columns count bytes from 1: a line at 100 with the byte at 104 gives column 5.
    return "the text ends at the 0x1A byte in column " + std::to_string(sub - at + 1) +
           ": orvcat reads nothing from there on";
  }
  if (sub != std::string::npos && sub < at &&
      (rest.front() == kMarkerBar || rest.front() == kEndOfText)) {
    // PositionAt counts lines from 0, the message from 1.
    const Position text_end = h.document.PositionAt(static_cast<int64_t>(sub));
    return "not catalogued: the 0x1A byte on line " + std::to_string(text_end.line + 1) +
           " ends the text, and orvcat reads nothing after it";
  }
  if (IsMarkerRead(rest)) {
    if (const LintFinding* stop = StopFinding(h.document.check);
        stop != nullptr && stop->line > 0 && stop->line < line) {
      return "not catalogued: " + StopText(*stop) + ", before this line";
    }
    return "";
  }
  if (rest.front() != kMarkerBar) return "";
  // A table's row, "|Q|W|E|R|" or "| a | b |": orvcat reads a marker line only where a kind
  // letter follows the bar.
  if (rest.size() == 1 || rest[1] == '\n' || (rest[1] == '\r' && end == at + 2)) {
    return "not catalogued: no kind letter follows the '|', so orvcat passes over this line";
  }
  // A bar that is the buffer's last byte has returned above, so rest[1] exists.
  if (IsKindLetter(rest[1])) return "";
  return "not catalogued: " + NotAKind(rest[1]) +
         " is no kind letter (M, N, T, C, S or A), so orvcat passes over this line";
}

}  // namespace

std::string Ordinal(size_t n) {
  // 11, 12 and 13 keep "th" in every hundred: 111 leaves 11 and gives "111th", while 121 leaves 21
  // and gives "121st".
  const size_t tens = n % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (n % 10 == 1) suffix = "st";
    if (n % 10 == 2) suffix = "nd";
    if (n % 10 == 3) suffix = "rd";
  }
  return std::to_string(n) + suffix;
}

Json HoverAt(BufferEngines& engines, Document& document, Position position) {
  const Hoverer h{engines, document, engines.Catalog(document)};
  const int64_t offset = document.OffsetAt(position);
  const LineStarts& starts = document.positions.lines().LfStarts();
  const auto index = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
  const int64_t line = index + 1;
  const int64_t begin = starts[static_cast<size_t>(index)];
  std::string text;
  const std::vector<FiledLine>& filed = document.check.filed;
  // The binary search relies on filed being ordered by line.
  auto at = std::lower_bound(filed.begin(), filed.end(), line,
                             [](const FiledLine& f, int64_t wanted) { return f.line < wanted; });
  // One line can have several filed entries; each gets its own row of text.
  for (; at != filed.end() && at->line == line; ++at) {
    if (!text.empty()) text += "\n";
    text += FiledText(h, *at);
  }
  if (text.empty()) text = UnfiledText(h, line, begin);
  if (text.empty()) return nullptr;
  // Added only once there is an answer, so the note alone never makes a hover.
  if (!document.savedNote.empty()) text += "\n(" + document.savedNote + ")";
  const Range range = RangeOf(document, ReadSpan(document.bytes, begin));
  return {{"contents", {{"kind", "plaintext"}, {"value", text}}}, {"range", RangeJson(range)}};
}

}  // namespace orvcat::lsp
