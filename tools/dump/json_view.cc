/*
 * Streams the catalog to out piece by piece, so the order of the calls is the order of the
 * document. WriteJsonView writes the outer braces and hands each list to a helper, which also
 * writes the comma that follows its array. Records pass through WriteRecordFields, which leaves
 * the object open for WriteJsonRecord or a menu group to close.
 */
#include "dump/json_view.h"

#include "common/name_escape.h"

namespace orvcat::dump {
namespace {

// The fields of a record without the closing brace, so a group can add its items.
void WriteRecordFields(std::FILE* out, ListId list, const ItemRecord& record) {
  const char kind[2] = {record.kind, '\0'};
  std::fputs("{\"kind\": ", out);
  tools::WriteJsonString(out, kind);
  std::fputs(", \"name\": ", out);
  tools::WriteJsonString(out, record.name);
  // The key is written either way, so each record object has the same three leading keys.
  if (CarriesOffset(list, record)) {
    std::fprintf(out, ", \"offset\": %d", static_cast<int>(record.offset));
  } else {
    std::fputs(", \"offset\": null", out);
  }
}

void WriteMenu(std::FILE* out, const ListView& menu) {
  std::fputs("  \"menu\": [", out);
  int i = 0;
  // Both loops advance the same i, so each record is written once. Kinds M, T, M, M, T give three
  // elements: a lone M, a T with two items, and a T whose items array is empty.
  while (i < menu.count) {
    std::fputs(i == 0 ? "\n    " : ",\n    ", out);
    const ItemRecord& head = menu.records[i++];
    if (head.kind != 'T') {
      // An M record that no T record heads: not what orvcat writes, but shown as it stands.
      WriteJsonRecord(out, ListId::kMenu, head);
      continue;
    }
    WriteRecordFields(out, ListId::kMenu, head);
    std::fputs(", \"items\": [", out);
    int items = 0;
    for (; i < menu.count && menu.records[i].kind != 'T'; ++i, ++items) {
      std::fputs(items == 0 ? "\n      " : ",\n      ", out);
      WriteJsonRecord(out, ListId::kMenu, menu.records[i]);
    }
    std::fputs(items > 0 ? "\n    ]}" : "]}", out);
  }
  std::fputs(menu.count > 0 ? "\n  ],\n" : "],\n", out);
}

// last must be true for just the final member of the document, since JSON allows no comma before
// the closing brace.
void WriteFlatList(std::FILE* out, const ListView& list, bool last) {
  std::fprintf(out, "  \"%s\": [", ListJsonKey(list.id));
  for (int i = 0; i < list.count; ++i) {
    std::fputs(i == 0 ? "\n    " : ",\n    ", out);
    WriteJsonRecord(out, list.id, list.records[i]);
  }
  std::fputs(list.count > 0 ? "\n  ]" : "]", out);
  std::fputs(last ? "\n" : ",\n", out);
}

}  // namespace

void WriteJsonRecord(std::FILE* out, ListId list, const ItemRecord& record) {
  WriteRecordFields(out, list, record);
  std::fputc('}', out);
}

void WriteJsonView(std::FILE* out, const char* path, size_t size, const CatalogContents& contents) {
  std::fputs("{\n  \"catalog\": ", out);
  tools::WriteJsonString(out, path);
  std::fprintf(out, ",\n  \"size\": %zu,\n", size);
  WriteMenu(out, ViewList(contents, ListId::kMenu));
  WriteFlatList(out, ViewList(contents, ListId::kN), false);
  WriteFlatList(out, ViewList(contents, ListId::kCsa), false);
  WriteFlatList(out, ViewList(contents, ListId::kT), true);
  std::fputs("}\n", out);
}

}  // namespace orvcat::dump
