#include "scan/catalog_run.h"

#include <cstring>

#include "scan/item_limits.h"
#include "scan/marker_name.h"

namespace orvcat {

namespace {

constexpr char kCatalogExtension[] = ".cat";
constexpr int64_t kOffsetMax = 2147483647;

// The run's own counters beside the lists' counts.
struct ScanCounts {
  int16_t aCount;
  int16_t acCount;
  bool groupOpen;
};

// Stores the record of piece at the end of list; the limits were tested before.
template <typename List>
void AppendRecord(List& list, int32_t offset, const MarkerPiece& piece, char kind) {
  ItemRecord& record = list.records[list.count];
  record.offset = offset;
  ReadMarkerName(piece.text, piece.length, record.name);
  record.kind = kind;
  ++list.count;
}

void CopyMenuName(const ItemLists& lists, RunOutcome& outcome) {
  const ItemRecord& last = lists.MenuList.records[lists.MenuList.count - 1];
  std::memcpy(outcome.menuName, last.name, sizeof outcome.menuName);
}

// The counts the limits are tested on: the lists' own and the run's counters.
LimitCounts CountsOf(const ItemLists& lists, const ScanCounts& counts) {
  return {lists.GroupList.count, lists.NList.count, lists.TList.count,
          counts.aCount,         counts.acCount,    lists.CsaList.count};
}

// Files the marker line of one piece; kCompleted: the run goes on.
RunStop FileMarker(ItemLists& lists, ScanCounts& counts, const MarkerPiece& piece,
                   RunOutcome& outcome) {
  const char kind = piece.text[1];
  // The offset field holds 32 bits; refusing here keeps every stored offset true.
  if (piece.position > kOffsetMax) return RunStop::kTextTooLarge;
  const auto offset = static_cast<int32_t>(piece.position);

  if (kind == 'T' && counts.groupOpen && !CloseGroup(lists)) {
    CopyMenuName(lists, outcome);
    return RunStop::kMenuLimit;
  }
  const ItemBreaks broken = BrokenLimits(kind, CountsOf(lists, counts));
  if (broken.count > 0) {
    const RunStop stop = broken.stops[0];
    if (stop == RunStop::kTopLimitAtT || stop == RunStop::kTopLimitAtA) {
      // The T + A texts count the item that broke the limit.
      outcome.aCount = static_cast<int16_t>(counts.aCount + (kind == 'A' ? 1 : 0));
      outcome.tCount = lists.TList.count + (kind == 'T' ? 1 : 0);
    }
    return stop;
  }
  switch (kind) {
    case 'M':
      AppendRecord(lists.GroupList, offset, piece, 'M');
      break;
    case 'N':
      AppendRecord(lists.NList, offset, piece, 'N');
      break;
    case 'T':
      counts.groupOpen = true;
      lists.GroupList.count = 0;
      AppendRecord(lists.TList, offset, piece, 'T');
      break;
    case 'C':
      AppendRecord(lists.CsaList, offset, piece, 'C');
      ++counts.acCount;
      break;
    case 'S':
      AppendRecord(lists.CsaList, offset, piece, 'S');
      break;
    case 'A':
      ++counts.aCount;
      ++counts.acCount;
      AppendRecord(lists.CsaList, offset, piece, 'A');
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
  MarkerPiece piece{};
  for (;;) {
    switch (NextMarkerPiece(storage.scanner, &piece)) {
      case PieceStep::kEnd:
        return RunStop::kCompleted;
      case PieceStep::kReadError:
        return RunStop::kCantReadText;
      case PieceStep::kMarker:
        break;
    }
    const RunStop stop = FileMarker(lists, counts, piece, outcome);
    if (stop != RunStop::kCompleted) return stop;
  }
}

// Reads the text to its end or to the first stop; kCompleted: it ended within every limit.
RunStop ScanText(RunStorage& storage, CatalogFiles& files, RunOutcome& outcome) {
  StartPieceScanner(storage.scanner, files, false);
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
  return RunStop::kCantWriteOutput;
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
  lists.NList.count = 0;
  lists.TList.count = 0;
  lists.GroupList.count = 0;
  FormCatalogName(base_name, outcome.catalogName);

  if (!guard.ConfirmOverwrite(outcome.catalogName)) {
    outcome.stop = RunStop::kCancelled;
    return outcome;
  }
  if (!files.CreateCatalog(outcome.catalogName)) {
    outcome.stop = RunStop::kCantOpenOutput;
    return outcome;
  }
  if (!files.OpenText(typed_name)) {
    outcome.stop = RunStop::kCantOpenText;
    return outcome;
  }
  lists.MenuList.count = 0;
  lists.CsaList.count = 0;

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
