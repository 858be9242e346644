// The catalog run over arbitrary text bytes, in memory.
//
// Input: a five-byte header, then the text.
//   byte 0: the block read size (0: the full block, else 1 to 255 bytes, so that block
//           boundaries fall everywhere in a short text)
//   byte 1: bit 0 counts lines; bit 1 fails the text's reading at byte `at`; bit 2 fails the
//           catalog's append after `at` bytes; bit 3 fails the catalog's flush; bit 4, with
//           reads of the full block, puts a filler of nearly a block in front of the text, so
//           that the block's end falls inside it; bit 5 also has the text cut into 2 to 32
//           ranges that threads read side by side (the count, the chunk pass and whether
//           they are cut evenly or at `at` and 80 bytes on, from `at`)
//   bytes 2, 3: `at`, little-endian, taken modulo the whole text's size + 1
//   byte 4: the filler: its low 7 bits less 64 move the block's end, its high bit picks line
//           feeds over a single long line
//
// Properties: the fast scanner stops at exactly the reads the reference reader delivers that
// begin with '|' and a kind letter (text, position, line); a completed run holds exactly the N, T
// and C/S/A items of those reads and its catalog reads back to exactly the lists written; a run
// that did not complete leaves the catalog empty, and no run completes over a failed read or write.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/catalog_reader.h"
#include "catalog/catalog_writer.h"
#include "fuzz_check.h"
#include "run/catalog_run.h"
#include "scan/chunk_classifier.h"
#include "scan/piece_scanner.h"
#include "support/memory_files.h"
#include "support/reference_reader.h"

namespace orvcat::fuzz {
namespace {

using testing::MemoryFiles;
using testing::ReferenceRead;
using testing::ReferenceResult;

constexpr size_t kHeaderBytes = 5;
constexpr unsigned kCountLines = 1u << 0;
constexpr unsigned kFailRead = 1u << 1;
constexpr unsigned kFailAppend = 1u << 2;
constexpr unsigned kFailFinish = 1u << 3;
constexpr unsigned kPadToBlockEnd = 1u << 4;
constexpr unsigned kRanges = 1u << 5;
constexpr char kTextName[] = "T.TXT";

struct Setup {
  size_t readSize;
  unsigned flags;
  int64_t at;
  std::string text;
};

Setup ParseInput(const uint8_t* data, size_t size) {
  Setup s{};
  s.readSize = data[0] == 0 ? kBlockCapacity : data[0];
  s.flags = data[1];
  // Only reads of the full block fill one; smaller reads meet their ends in any short text.
  if ((s.flags & kPadToBlockEnd) != 0 && s.readSize == kBlockCapacity) {
    const size_t pad = kBlockCapacity - 64 + (data[4] & 0x7F);
    s.text.assign(pad, (data[4] & 0x80) != 0 ? '\n' : 'x');
  }
  s.text.append(reinterpret_cast<const char*>(data) + kHeaderBytes, size - kHeaderBytes);
  s.at = (data[2] | (data[3] << 8)) % static_cast<int64_t>(s.text.size() + 1);
  return s;
}

class YesGuard : public OverwriteGuard {
 public:
  Overwrite ConfirmOverwrite(const char*) override { return Overwrite::kReplace; }
};

bool IsKindLetter(char c) {
  return c != '\0' && std::strchr("MNTCSA", c) != nullptr;
}

// A read that begins with '|' and a kind letter: the only reads the catalog takes anything
// from. Reads of a '|' and any other byte may or may not be delivered by the scanner.
bool IsMarkerRead(std::string_view text) {
  return text.size() >= 2 && text[0] == '|' && IsKindLetter(text[1]);
}

// The started scanner must deliver the marker reads of reference, and end as it does.
template <typename Policy>
void CompareWithReference(PieceScanner<Policy>& scanner, size_t text_size,
                          const ReferenceResult& reference) {
  constexpr bool count_lines = Policy::kCountsLines;
  std::vector<ReferenceRead> expected;
  for (const ReferenceRead& read : reference.reads) {
    if (IsMarkerRead(read.text)) expected.push_back(read);
  }
  size_t matched = 0;
  MarkerRead piece{};
  // Every delivered read consumes at least one byte, so more steps than bytes means a hang.
  for (size_t steps = 0;; ++steps) {
    Require(steps <= text_size + 1, "the scanner comes to an end");
    const PieceStep step = NextMarkerRead(scanner, &piece);
    if (step != PieceStep::kMarker) {
      Require(matched == expected.size(), "the scanner finds every marker read");
      Require((step == PieceStep::kReadError) == reference.readError,
              "the scanner reports a failed read exactly when the reference does");
      return;
    }
    Require(piece.length >= 1 && piece.length <= kReadLength, "a read holds 1 to 80 characters");
    Require(piece.text[0] == '|', "the scanner stops only at reads that begin with '|'");
    const std::string_view text(piece.text, static_cast<size_t>(piece.length));
    Require(piece.text[piece.length] == '\0', "the read is NUL-terminated");
    if (!IsMarkerRead(text)) continue;
    Require(matched < expected.size(), "the scanner finds no extra marker read");
    const ReferenceRead& want = expected[matched++];
    Require(text == want.text, "the scanner's read has the reference's characters");
    Require(piece.position == want.position, "the scanner's read has the reference's position");
    Require(!count_lines || piece.line == want.line, "the scanner's read has the reference's line");
  }
}

// The scanner and the reference reader must deliver the same marker reads.
template <typename Policy>
void CheckScannerAgainstReference(const Setup& s, const ReferenceResult& reference) {
  static PieceScanner<Policy> scanner;
  const int64_t failAt = (s.flags & kFailRead) != 0 ? s.at : -1;
  MemoryFiles files;
  files.files[kTextName] = s.text;
  if (failAt >= 0) files.failReadAt[kTextName] = failAt;
  files.longestRead = s.readSize;
  files.OpenText(kTextName);
  StartPieceScanner(scanner, files);
  CompareWithReference(scanner, s.text.size(), reference);
}

// The text cut into ranges read side by side (2 to 32, from the byte `at`), with the
// reads of the read size, a failed read and lines counted where the flags say, finds the same
// marker reads.
template <typename Policy>
void CheckRangesAgainstReference(const Setup& s, const ReferenceResult& reference) {
  static PieceScanner<Policy> scanner;
  MemoryFiles files;
  files.files[kTextName] = s.text;
  if ((s.flags & kFailRead) != 0) files.failReadAt[kTextName] = s.at;
  files.longestRead = s.readSize;
  files.OpenText(kTextName);
  const int ranges = 2 + static_cast<int>(s.at % 31);
  const ChunkPass pass = (s.at & 1) == 0 ? BestChunkPass() : ChunkPass::kNarrow;
  if ((s.at & 2) == 0) {
    StartPlannedScan(scanner, files, {ranges, pass});
  } else {
    // A cut at `at` itself and one 80 bytes on, wherever they fall in a line.
    const int64_t cuts[] = {s.at, std::min<int64_t>(s.at + 80, s.text.size())};
    StartScanAtCuts(scanner, files, pass, cuts, 2);
  }
  CompareWithReference(scanner, s.text.size(), reference);
}

// The name as the marker line rules read it, written out plainly.
std::string ExpectedName(const std::string& read) {
  std::string name;
  for (size_t i = 3; i < read.size() && name.size() < 12; ++i) {
    const char c = read[i];
    if (c == '|' || c == '\0') break;
    name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return name;
}

// The items of kinds that a completed run keeps in text order, against the reference reads.
template <typename List>
void CheckTextOrderList(const List& list, const ReferenceResult& reads, const char* kinds,
                        const char* what) {
  int16_t next = 0;
  for (const ReferenceRead& read : reads.reads) {
    if (read.text.size() < 2 || read.text[1] == '\0' ||
        std::strchr(kinds, read.text[1]) == nullptr) {
      continue;
    }
    Require(next < list.count, what);
    const ItemRecord& record = list.records[next++];
    Require(record.offset == read.position, what);
    Require(ExpectedName(read.text) == record.name, what);
    Require(kinds[1] == '\0' || record.kind == read.text[1], what);
  }
  Require(next == list.count, what);
}

bool SameRecord(const ItemRecord& written, const ItemRecord& read, char kind, bool numbered) {
  return read.kind == kind && std::strcmp(read.name, written.name) == 0 &&
         read.offset == (numbered ? written.offset : 0);
}

// A completed catalog must read back to exactly the lists it was written from.
void CheckCatalogReadsBack(ItemLists& lists, const std::string& catalog) {
  static CatalogContents back;
  const CatalogReadResult result =
      ReadCatalog(reinterpret_cast<const unsigned char*>(catalog.data()), catalog.size(), back);
  Require(result.ok, "a completed catalog reads back without a fault");

  Require(back.MenuList.count == lists.MenuList.count, "MenuList reads back whole");
  for (int i = 0; i < lists.MenuList.count; ++i) {
    const ItemRecord& w = lists.MenuList.records[i];
    Require(SameRecord(w, back.MenuList.records[i], w.kind, true), "MenuList reads back");
  }
  Require(back.CsaList.count == lists.CsaList.count, "CsaList reads back whole");
  for (int i = 0; i < lists.CsaList.count; ++i) {
    const ItemRecord& w = lists.CsaList.records[i];
    Require(SameRecord(w, back.CsaList.records[i], w.kind, w.kind == 'C'), "CsaList reads back");
  }

  const ItemRecord* order[kSortIndexCapacity];
  Require(back.NList.count == lists.NList.count, "NList reads back whole");
  for (int i = 0; i < lists.NList.count; ++i) order[i] = &lists.NList.records[i];
  SortByName(order, lists.NList.count);
  for (int i = 0; i < lists.NList.count; ++i) {
    Require(SameRecord(*order[i], back.NList.records[i], 'N', true), "NList reads back sorted");
  }
  Require(back.TList.count == lists.TList.count, "TList reads back whole");
  for (int i = 0; i < lists.TList.count; ++i) order[i] = &lists.TList.records[i];
  SortByName(order, static_cast<int16_t>(lists.TList.count));
  for (int i = 0; i < lists.TList.count; ++i) {
    Require(SameRecord(*order[i], back.TList.records[i], 'T', true), "TList reads back sorted");
  }
}

void CheckRun(const Setup& s, const ReferenceResult& reads) {
  static RunStorage storage;
  static CatalogWriter writer;
  std::memset(&storage, 0, sizeof storage);
  MemoryFiles files;
  files.files[kTextName] = s.text;
  const int64_t failAt = (s.flags & kFailRead) != 0 ? s.at : -1;
  if (failAt >= 0) files.failReadAt[kTextName] = failAt;
  if ((s.flags & kFailAppend) != 0) files.failAppendAfter = s.at;
  files.failFinish = (s.flags & kFailFinish) != 0;
  YesGuard guard;

  files.longestRead = s.readSize;
  const RunOutcome outcome = RunCatalog(kTextName, "T", files, guard, writer, storage);
  Require(std::strcmp(outcome.catalogName, "T.cat") == 0, "the catalog is named T.cat");
  Require(!files.textOpen, "the text is closed after every run that opened it");
  const std::string& catalog = files.Catalog();
  if (outcome.stop != RunStop::kCompleted) {
    Require(catalog.empty(), "a run that did not complete leaves the catalog empty");
    return;
  }

  Require(!reads.readError, "no run completes over a failed read");
  Require(!files.failFinish, "no run completes over a failed flush");
  Require(
      files.failAppendAfter < 0 || files.failAppendAfter >= static_cast<int64_t>(catalog.size()),
      "no run completes over a failed append");
  CheckTextOrderList(storage.lists.NList, reads, "N", "NList holds the N reads in text order");
  CheckTextOrderList(storage.lists.TList, reads, "T", "TList holds the T reads in text order");
  CheckTextOrderList(storage.lists.CsaList, reads, "CSA",
                     "CsaList holds the C, S and A reads in text order");
  CheckCatalogReadsBack(storage.lists, catalog);
}

// The scans of Policy in order, and in ranges where the flags say, against the reference.
template <typename Policy>
void CheckScans(const Setup& s, const ReferenceResult& reference) {
  CheckScannerAgainstReference<Policy>(s, reference);
  if ((s.flags & kRanges) != 0) CheckRangesAgainstReference<Policy>(s, reference);
}

}  // namespace
}  // namespace orvcat::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < orvcat::fuzz::kHeaderBytes) return 0;
  const orvcat::fuzz::Setup setup = orvcat::fuzz::ParseInput(data, size);
  const int64_t failAt = (setup.flags & orvcat::fuzz::kFailRead) != 0 ? setup.at : -1;
  const orvcat::testing::ReferenceResult reference =
      orvcat::testing::ReadMarkerReads(setup.text, failAt);
  if ((setup.flags & orvcat::fuzz::kCountLines) != 0) {
    orvcat::fuzz::CheckScans<orvcat::CountedReads>(setup, reference);
  } else {
    orvcat::fuzz::CheckScans<orvcat::CatalogReads>(setup, reference);
  }
  orvcat::fuzz::CheckRun(setup, reference);
  return 0;
}
