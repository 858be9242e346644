/*
 * Turns the catalog's records into the nested symbols an editor shows as its outline.
 * DocumentSymbols fetches the catalog and the buffer's topics, then has one section built for each
 * of the three lists. Every record passes through ItemSymbol, which traces it back to its marker
 * line through the document's check to find its range. The same stop note goes to all three
 * sections, so each shows that its list may be cut short.
 */
#include "lsp/outline.h"

#include <string>
#include <vector>

#include "lsp/marker_lines.h"
#include "lsp/read_spans.h"
#include "lsp/topic_ranges.h"

namespace orvcat::lsp {
namespace {

// LSP's SymbolKind, one for each kind of record and one for the sections.
constexpr int kSymbolNamespace = 3;
constexpr int kSymbolClass = 5;
constexpr int kSymbolMethod = 6;
constexpr int kSymbolField = 8;
constexpr int kSymbolConstant = 14;
constexpr int kSymbolString = 15;
constexpr int kSymbolEvent = 24;

int SymbolKindOf(char kind) {
  switch (kind) {
    case 'T':
      return kSymbolClass;
    case 'M':
      return kSymbolMethod;
    case 'N':
      return kSymbolField;
    case 'C':
      return kSymbolConstant;
    case 'S':
      return kSymbolString;
    default:
      return kSymbolEvent;
  }
}

struct Outliner {
  Document& document;
  std::vector<Topic> topics;
};

// "T, offset 13"; S and A records store no offset.
std::string DetailOf(char kind, const ItemRecord& record) {
  std::string detail(1, kind);
  if (kind != 'S' && kind != 'A') detail += ", offset " + std::to_string(record.offset);
  return detail;
}

// A record without a filed line keeps both ranges empty at the start of the buffer, so it is still
// listed and still has the two ranges LSP requires.
Json ItemSymbol(const Outliner& o, char kind, const ItemRecord& record) {
  Range range{{0, 0}, {0, 0}};
  Range name = range;
  if (const FiledLine* line = FiledAtPosition(o.document.check, record.offset)) {
    const int64_t start = OffsetOfPlace(o.document, line->line, line->column);
    // The symbol spans its topic, so the editor knows which topic the cursor is in; the
    // marker line is what it selects.
    const ByteSpan read = ReadSpan(o.document.bytes, start);
    // Both ranges begin at start, because LSP wants the selection range inside the full one; where
    // no topic is found, the two are the same.
    const Topic* topic = TopicAt(o.topics, start);
    range = RangeOf(o.document, {start, topic != nullptr ? topic->end : read.end});
    name = RangeOf(o.document, read);
  }
  return {{"name", ShownName(record.name, o.document.positions.buffer())},
          {"detail", DetailOf(kind, record)},
          {"kind", SymbolKindOf(kind)},
          {"range", RangeJson(range)},
          {"selectionRange", RangeJson(name)}};
}

// Spans the whole buffer, so that the ranges of its children fall inside it, and selects nothing
// but the buffer's start.
Json Section(const Outliner& o, const char* name, std::string detail, Json children) {
  const Position end = o.document.PositionAt(static_cast<int64_t>(o.document.bytes.size()));
  return {{"name", name},
          {"detail", std::move(detail)},
          {"kind", kSymbolNamespace},
          {"range", RangeJson({{0, 0}, end})},
          {"selectionRange", RangeJson({{0, 0}, {0, 0}})},
          {"children", std::move(children)}};
}

std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Opens a group at each T record and files the records after it as its children: T, M, M, T gives
// "2 groups, 4 records". A first record that is no T opens a group too, under its own kind, and is
// also that group's first child, so groups.back() exists whenever a child is added.
Json MainMenu(const Outliner& o, const std::vector<ItemRecord>& menu, std::string stop) {
  Json groups = Json::array();
  for (const ItemRecord& record : menu) {
    if (record.kind == 'T' || groups.empty()) {
      Json group = ItemSymbol(o, record.kind, record);
      group["children"] = Json::array();
      groups.push_back(std::move(group));
      if (record.kind == 'T') continue;
    }
    groups.back()["children"].push_back(ItemSymbol(o, 'M', record));
  }
  const std::string detail =
      Count(groups.size(), "group", "groups") + ", " + Count(menu.size(), "record", "records");
  return Section(o, "Main menu", detail + stop, std::move(groups));
}

// A fixed_kind of 0 lets each record show its own kind, as the mixed C/S/A list needs; any other
// value overrides it.
Json FlatList(const Outliner& o, const char* name, char fixed_kind,
              const std::vector<ItemRecord>& records, const std::string& stop) {
  Json items = Json::array();
  for (const ItemRecord& record : records) {
    items.push_back(ItemSymbol(o, fixed_kind != 0 ? fixed_kind : record.kind, record));
  }
  return Section(o, name, Count(records.size(), "record", "records") + stop, std::move(items));
}

}  // namespace

Json DocumentSymbols(BufferEngines& engines, Document& document) {
  const CatalogView& catalog = engines.Catalog(document);
  const Outliner o{document, TopicsOf(document)};
  std::string stop;
  if (const LintFinding* at = StopFinding(document.check); at != nullptr && at->line > 0) {
    stop = "; orvcat stops at line " + std::to_string(at->line);
  }
  Json symbols = Json::array();
  symbols.push_back(MainMenu(o, catalog.menu, stop));
  symbols.push_back(FlatList(o, "N list", 'N', catalog.n, stop));
  symbols.push_back(FlatList(o, "C/S/A list", 0, catalog.csa, stop));
  return symbols;
}

}  // namespace orvcat::lsp
