#include "dump/duplicate_names.h"

#include "common/duplicate_names.h"

namespace orvcat::dump {
namespace {

// Warns of each record of list[begin..end) that a reader cannot tell from an earlier one there.
void ReportInScope(const ListView& list, const int64_t* lines, int begin, int end,
                   Findings& findings) {
  for (int j = begin; j < end; ++j) {
    if (lines[j] == 0) continue;
    for (int i = begin; i < j; ++i) {
      const ItemRecord& earlier = list.records[i];
      const ItemRecord& later = list.records[j];
      if (lines[i] == 0 || !IsDuplicateName(earlier.kind, earlier.name, later.kind, later.name)) {
        continue;
      }
      CheckFinding f{};
      f.code = FindingCode::kDuplicateName;
      f.list = list.id;
      f.record = &list.records[j];
      f.line = lines[j];
      f.otherLine = lines[i];
      AddFinding(findings, f);
      break;
    }
  }
}

void ReportInMenuGroups(const ListView& menu, const int64_t* lines, Findings& findings) {
  int i = 0;
  while (i < menu.count) {
    // A group's M records follow its T record; the T records are judged in the T list.
    if (menu.records[i].kind == 'T') ++i;
    const int begin = i;
    while (i < menu.count && menu.records[i].kind != 'T') ++i;
    ReportInScope(menu, lines, begin, i, findings);
  }
}

}  // namespace

void ReportDuplicateNames(const CatalogContents& contents, const RecordLines& lines,
                          Findings& findings) {
  ReportInMenuGroups(ViewList(contents, ListId::kMenu), lines.menu, findings);
  const ListView n = ViewList(contents, ListId::kN);
  ReportInScope(n, lines.n, 0, n.count, findings);
  const ListView csa = ViewList(contents, ListId::kCsa);
  ReportInScope(csa, lines.csa, 0, csa.count, findings);
  const ListView t = ViewList(contents, ListId::kT);
  ReportInScope(t, lines.t, 0, t.count, findings);
}

}  // namespace orvcat::dump
