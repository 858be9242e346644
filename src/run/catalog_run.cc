#include "run/catalog_run.h"

#include <cstring>

#include "run/item_limits.h"
#include "run/marker_name.h"
#include "scan/read_rules.h"

namespace orvcat {

namespace {

constexpr char kCatalogExtension[] = ".cat";

// What the run counts as it files marker lines: the counts its limits are tested on.
struct ScanCounts {
  LimitCounts limits;
  bool groupOpen;
};

// Stores the record of read at the end of list; the limits were tested before.
template <typename List>
void AppendRecord(List& list, int32_t offset, const MarkerRead& read, char kind) {
  ItemRecord& record = list.records[list.count];
  record.offset = offset;
  ReadMarkerName(read.text, read.length, record.name);
  record.kind = kind;
  ++list.count;
}

void CopyMenuName(const ItemLists& lists, RunOutcome& outcome) {
  const ItemRecord& last = lists.MenuList.records[lists.MenuList.count - 1];
  std::memcpy(outcome.menuName, last.name, sizeof outcome.menuName);
}

// Files the marker line of one marker read; kCompleted: the run goes on.
RunStop FileMarker(ItemLists& lists, ScanCounts& counts, const MarkerRead& read,
                   RunOutcome& outcome) {
  const char kind = read.text[1];
  // The offset field holds 32 bits; refusing here keeps every stored offset true.
  if (read.position > kOffsetMax) return RunStop::kTextTooLarge;
  const auto offset = static_cast<int32_t>(read.position);

  if (kind == 'T' && counts.groupOpen && !CloseGroup(lists)) {
    CopyMenuName(lists, outcome);
    return RunStop::kMenuLimit;
  }
  const ItemBreaks broken = BrokenLimits(kind, counts.limits);
  CountItem(kind, counts.limits);
  if (broken.count > 0) {
    const RunStop stop = broken.stops[0];
    if (stop == RunStop::kTopLimitAtT || stop == RunStop::kTopLimitAtA) {
      // The T + A texts count the item that broke the limit.
      outcome.aCount = static_cast<int16_t>(counts.limits.a);
      outcome.tCount = static_cast<int32_t>(counts.limits.t);
    }
    return stop;
  }
  switch (kind) {
    case 'M':
      AppendRecord(lists.GroupList, offset, read, 'M');
      break;
    case 'N':
      AppendRecord(lists.NList, offset, read, 'N');
      break;
    case 'T':
      counts.groupOpen = true;
      lists.GroupList.count = 0;
      AppendRecord(lists.TList, offset, read, 'T');
      break;
    case 'C':
      AppendRecord(lists.CsaList, offset, read, 'C');
      break;
    case 'S':
      AppendRecord(lists.CsaList, offset, read, 'S');
      break;
    case 'A':
      AppendRecord(lists.CsaList, offset, read, 'A');
      break;
    default:
      break;
  }
  return RunStop::kCompleted;
}

// Files the marker lines up to the text's end or to the first stop; kCompleted: the text
// ended within every limit.
RunStop FileMarkers(RunStorage& storage, RunOutcome& outcome) {
  ItemLists& lists = storage.lists;
  ScanCounts counts{};
  MarkerRead read{};
  for (;;) {
    switch (NextMarkerRead(storage.scanner, &read)) {
      case PieceStep::kEnd:
        return RunStop::kCompleted;
      case PieceStep::kReadError:
        return RunStop::kCantReadText;
      case PieceStep::kMarker:
        break;
    }
    const RunStop stop = FileMarker(lists, counts, read, outcome);
    if (stop != RunStop::kCompleted) return stop;
  }
}

// Reads the text to its end or to the first stop; kCompleted: it ended within every limit.
RunStop ScanText(RunStorage& storage, CatalogFiles& files, RunOutcome& outcome) {
  StartPieceScanner(storage.scanner, files);
  const RunStop stop = FileMarkers(storage, outcome);
  // A stop leaves the rest of the text unread; nothing may go on reading it.
  StopPieceScanner(storage.scanner);
  // A text cut short or grown while it was read gives records that match neither form of it.
  if (stop == RunStop::kCompleted && files.TextChanged()) return RunStop::kCantReadText;
  return stop;
}

// Hands the finished catalog to its file in one append, so a failure can cut it back to empty.
RunStop StoreCatalog(const EncodedCatalog& catalog, CatalogFiles& files) {
  const bool written = catalog.complete && files.AppendCatalog(catalog.bytes, catalog.length) &&
                       files.FinishCatalog();
  if (written) return RunStop::kCompleted;
  files.DiscardCatalog();
  return files.DiscardFailed() ? RunStop::kCantEmptyOutput : RunStop::kCantWriteOutput;
}

}  // namespace

void FormCatalogName(const char* base_name, char catalog_name[kCatalogNameStorage]) {
  constexpr int kBaseMax = kCatalogNameStorage - static_cast<int>(sizeof kCatalogExtension);
  int n = 0;
  while (n < kBaseMax && base_name[n] != '\0') {
    catalog_name[n] = base_name[n];
    ++n;
  }
  std::memcpy(catalog_name + n, kCatalogExtension, sizeof kCatalogExtension);
}

RunOutcome RunCatalog(const char* typed_name, const char* base_name, CatalogFiles& files,
                      OverwriteGuard& guard, CatalogEncoder& encoder, RunStorage& storage) {
  RunOutcome outcome{};
  ItemLists& lists = storage.lists;
  ClearLists(lists);
  FormCatalogName(base_name, outcome.catalogName);

  const Overwrite answer = guard.ConfirmOverwrite(outcome.catalogName);
  if (answer == Overwrite::kKeep) {
    outcome.stop = RunStop::kCancelled;
    return outcome;
  }
  // Unasked, the catalog may only be new: one that appeared since the question was skipped
  // belongs to someone else.
  if (!files.CreateCatalog(outcome.catalogName, answer == Overwrite::kReplace)) {
    outcome.stop = RunStop::kCantOpenOutput;
    return outcome;
  }
  if (!files.OpenText(typed_name)) {
    outcome.stop = RunStop::kCantOpenText;
    return outcome;
  }

  outcome.stop = ScanText(storage, files, outcome);
  if (outcome.stop == RunStop::kCompleted && !CloseGroup(lists)) {
    CopyMenuName(lists, outcome);
    outcome.stop = RunStop::kMenuLimit;
  }
  if (outcome.stop != RunStop::kCompleted) {
    files.CloseText();
    return outcome;
  }
  const EncodedCatalog catalog = encoder.Encode(lists);
  files.CloseText();
  outcome.stop = StoreCatalog(catalog, files);
  return outcome;
}

}  // namespace orvcat
