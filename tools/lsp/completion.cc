#include "lsp/completion.h"

#include <algorithm>
#include <string>

#include "lsp/marker_lines.h"
#include "run/item_limits.h"
#include "scan/read_rules.h"

namespace orvcat::lsp {
namespace {

constexpr int kCompletionText = 1;  // CompletionItemKind.Text

// What the text's marker lines use of the limits, counted as orvcat counts them up to its
// stop, and the group the cursor's line stands in.
struct Headroom {
  int m = 0;  // M items of the cursor's group
  int n = 0;
  int t = 0;
  int a = 0;
  int c = 0;
  std::string group;  // the cursor's group, "" before the first T item
  bool inGroup = false;
};

// line: the cursor's line, 1-based, counted by line feeds.
Headroom HeadroomAt(const Document& document, int64_t line) {
  Headroom h;
  bool cursor_group = true;  // the M items seen now are of the cursor's group
  for (const FiledLine& filed : document.check.filed) {
    switch (filed.kind) {
      case 'M':
        if (cursor_group) ++h.m;
        break;
      case 'N':
        ++h.n;
        break;
      case 'T':
        ++h.t;
        cursor_group = filed.line <= line;
        if (cursor_group) {
          h.group = filed.name;
          h.inGroup = true;
          h.m = 0;
        }
        break;
      case 'A':
        ++h.a;
        break;
      case 'C':
        ++h.c;
        break;
      default:
        break;
    }
  }
  return h;
}

std::string Of(int used, int limit) {
  return std::to_string(used) + " of " + std::to_string(limit);
}

std::string DetailOf(char kind, const Headroom& h, BufferEncoding encoding) {
  switch (kind) {
    case 'M':
      if (!h.inGroup) return "before the first T item: no group, " + Of(h.m, kGroupItemsMax);
      return "group " + ShownName(h.group.c_str(), encoding) + " " + Of(h.m, kGroupItemsMax);
    case 'N':
      return "N " + Of(h.n, kNItemsMax);
    case 'T':
      return "T + A " + Of(h.t + h.a, kTopItemsMax);
    case 'A':
      return "T + A " + Of(h.t + h.a, kTopItemsMax) + ", A + C " + Of(h.a + h.c, kAcItemsMax);
    case 'C':
      return "A + C " + Of(h.a + h.c, kAcItemsMax);
    default:
      return "S: no limit";
  }
}

}  // namespace

Json CompletionAt(const Document& document, Position position) {
  Json items = Json::array();
  const int64_t offset = document.OffsetAt(position);
  const int64_t begin = document.OffsetAt({position.line, 0});
  const auto at = static_cast<size_t>(begin);
  if (offset != begin + 1 || at >= document.bytes.size() || document.bytes[at] != kMarkerBar) {
    return {{"isIncomplete", false}, {"items", std::move(items)}};
  }
  const int64_t line =
      1 + std::count(document.bytes.begin(),
                     document.bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n');
  const Headroom h = HeadroomAt(document, line);
  const Range after{position, position};
  for (const char kind : {'T', 'M', 'N', 'C', 'S', 'A'}) {
    const std::string letter(1, kind);
    items.push_back({{"label", letter},
                     {"kind", kCompletionText},
                     {"detail", DetailOf(kind, h, document.positions.buffer())},
                     {"textEdit", {{"range", RangeJson(after)}, {"newText", letter + "|"}}}});
  }
  return {{"isIncomplete", false}, {"items", std::move(items)}};
}

}  // namespace orvcat::lsp
