#include "dump/text_view.h"

#include "common/name_escape.h"
#include "dump/catalog_lists.h"

namespace orvcat::dump {
namespace {

// Where the offsets start, so that they line up under each other for names of up to
// kNameMax plain characters at the deepest indent.
constexpr int kOffsetColumn = 24;
constexpr int kGroupIndent = 2;
constexpr int kItemIndent = 4;

const char* Plural(int n) {
  return n == 1 ? "" : "s";
}

void WriteRecordLine(std::FILE* out, int indent, ListId list, const ItemRecord& record) {
  char name[tools::kEscapedNameStorage];
  tools::EscapeName(record.name, name);
  int width = std::fprintf(out, "%*s%c \"%s\"", indent, "", record.kind, name);
  // A long escaped name still gets one blank before its offset.
  std::fprintf(out, "%*s", width < kOffsetColumn ? kOffsetColumn - width : 1, "");
  if (CarriesOffset(list, record)) {
    std::fprintf(out, "%d", static_cast<int>(record.offset));
  } else {
    std::fputc('-', out);
  }
  if (list == ListId::kMenu && IsHeadlessT(record)) std::fputs("  (text without T items)", out);
  std::fputc('\n', out);
}

void WriteMenu(std::FILE* out, const ListView& menu) {
  int groups = 0;
  for (int i = 0; i < menu.count; ++i) groups += menu.records[i].kind == 'T' ? 1 : 0;
  std::fprintf(out, "Menu: %d group%s, %d record%s\n", groups, Plural(groups), menu.count,
               Plural(menu.count));
  for (int i = 0; i < menu.count; ++i) {
    const ItemRecord& record = menu.records[i];
    WriteRecordLine(out, record.kind == 'T' ? kGroupIndent : kItemIndent, ListId::kMenu, record);
  }
}

void WriteFlatList(std::FILE* out, const ListView& list) {
  // The flat lists' labels ("N list", "C/S/A list", "T list") already read as headings.
  std::fprintf(out, "\n%s: %d record%s\n", ListLabel(list.id), list.count, Plural(list.count));
  for (int i = 0; i < list.count; ++i) WriteRecordLine(out, kGroupIndent, list.id, list.records[i]);
}

}  // namespace

void WriteTextView(std::FILE* out, const char* path, size_t size, const CatalogContents& contents) {
  std::fprintf(out, "Catalog %s, %zu bytes\n\n", tools::EscapeFileName(path).c_str(), size);
  WriteMenu(out, ViewList(contents, ListId::kMenu));
  WriteFlatList(out, ViewList(contents, ListId::kN));
  WriteFlatList(out, ViewList(contents, ListId::kCsa));
  WriteFlatList(out, ViewList(contents, ListId::kT));
}

}  // namespace orvcat::dump
