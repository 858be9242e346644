// orvcat-lint against orvcat itself: over random texts it reads the same marker lines as the
// plain reference reader, reports an error exactly when orvcat stops, quotes orvcat's message
// first, and on a text orvcat completes files exactly the records of orvcat's catalog.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "catalog/catalog_reader.h"
#include "scan/piece_scanner.h"
#include "support/lint_capture.h"
#include "support/reference_reader.h"
#include "support/run_binary.h"
#include "support/scan_records.h"

namespace orvcat::testing {
namespace {

using lint::FiledMarker;

// The marker lines of text as lint's reads hand them out, in order or, with cuts, in ranges
// that begin there.
std::vector<ScanRecord> LintRecords(const std::string& path, const std::vector<int64_t>& cuts) {
  auto file = std::make_unique<FileText>();
  auto reads = std::make_unique<PieceScanner<LintReads>>();
  EXPECT_TRUE(file->Open(path.c_str()));
  FilterWorkerReads(*reads, nullptr, nullptr, true);
  StartScanAtCuts(*reads, *file, BestChunkPass(), cuts.data(), static_cast<int>(cuts.size()));
  std::vector<ScanRecord> records;
  TextRead read{};
  while (NextMarkerRead(*reads, &read) == PieceStep::kMarker) {
    if (read.length < 2 || read.text[0] != '|' ||
        std::string_view("MNTCSA").find(read.text[1]) == std::string_view::npos) {
      continue;
    }
    records.push_back(MakeScanRecord(read.text, read.length, read.position, read.line));
  }
  StopPieceScanner(*reads);
  return records;
}

// Random texts of the bytes that matter to a read, some behind a filler that puts the end of
// lint's buffer inside them.
TEST(LintDifferential, ReadsTheMarkerLinesOfTheReferenceReader) {
  std::mt19937 rng(11);
  TempDir dir;
  const std::string path = dir.File("R.TXT");
  for (int i = 0; i < 3000; ++i) {
    std::string text = RandomScanText(rng);
    if (i % 10 == 0) {
      const size_t pad = kBlockCapacity - 100 + rng() % 200;
      text = std::string(pad, i % 20 == 0 ? '\n' : 'x') + text;
    }
    WriteFileBytes(path, text);
    // Cuts anywhere, inside a line and inside a CR LF among them.
    std::vector<int64_t> cuts;
    if (i % 2 == 1 && text.size() > 2) {
      cuts = {static_cast<int64_t>(rng() % text.size()), static_cast<int64_t>(rng() % text.size())};
      std::sort(cuts.begin(), cuts.end());
    }
    ASSERT_EQ(LintRecords(path, cuts), ReferenceRecords(text, true))
        << "text " << i << ", cuts " << (cuts.empty() ? -1 : cuts[0]);
  }
}

std::string RandomName(std::mt19937& rng) {
  static const char* const kNames[] = {"a", "b", "Ab", "", "long name of items", "x\xC4", "B"};
  std::string name = kNames[rng() % 7];
  // Now and then no '|' closes it.
  return rng() % 20 == 0 ? name : name + "|";
}

// A number from low to high, both included.
int Between(std::mt19937& rng, int low, int high) {
  return low + static_cast<int>(rng() % static_cast<unsigned>(high - low + 1));
}

// A text whose marker lines come near one limit, on either side of it, or near all of them,
// with lines orvcat passes over, long lines and now and then a 0x1A between them.
std::string RandomMarkerText(std::mt19937& rng) {
  enum Focus { kNone, kGroup, kMenu, kN, kTop, kAc, kCsa, kAll, kFoci };
  const auto focus = static_cast<Focus>(rng() % kFoci);
  const bool all = focus == kAll;
  int groups = Between(rng, 1, 3);
  int mLow = 0;
  int mHigh = 5;
  if (focus == kGroup || all) std::tie(groups, mLow, mHigh) = std::make_tuple(2, 85, 93);
  if (focus == kMenu) std::tie(groups, mLow, mHigh) = std::make_tuple(Between(rng, 5, 6), 75, 89);
  if (focus == kTop) groups = Between(rng, 1, 6);
  std::vector<std::string> items;
  for (int g = 0; g < groups; ++g) {
    // The first group may have no T item: its M items then come before any T item.
    if (g > 0 || rng() % 4 != 0) items.push_back("|T|" + RandomName(rng));
    for (int m = Between(rng, mLow, mHigh); m > 0; --m) items.push_back("|M|" + RandomName(rng));
  }
  const auto add = [&](const char* kind, int count) {
    for (int k = 0; k < count; ++k) {
      items.insert(items.begin() + static_cast<long>(rng() % (items.size() + 1)),
                   std::string(kind) + RandomName(rng));
    }
  };
  add("|N|", focus == kN || all ? Between(rng, 95, 104) : Between(rng, 0, 5));
  add("|A|", focus == kTop || focus == kAc || all ? Between(rng, 0, 3) : 0);
  add("|C|", focus == kAc || all ? Between(rng, 14, 21) : Between(rng, 0, 3));
  add("|S|", focus == kCsa || all ? Between(rng, 385, 410) : Between(rng, 0, 3));
  std::string text;
  const std::string lineEnd = rng() % 2 == 0 ? "\r\n" : "\n";
  // Now and then one stretch of random bytes, full of short marker lines of its own; without
  // its 0x1A bytes, which would end most texts early.
  const size_t randomAt = rng() % 4 == 0 ? rng() % (items.size() + 1) : items.size() + 1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i == randomAt) {
      std::string bytes = RandomScanText(rng);
      std::replace(bytes.begin(), bytes.end(), '\x1A', 'z');
      text += bytes + lineEnd;
    }
    const std::string& item = items[i];
    switch (rng() % 40) {
      case 1:
        text += std::string(80 + rng() % 100, '-');  // the marker falls inside a long line
        break;
      case 2:
        text += "|m|passed over|" + lineEnd + "  |T|x|" + lineEnd;
        break;
      default:
        break;
    }
    text += item + lineEnd;
  }
  if (rng() % 10 == 0) text.insert(rng() % (text.size() + 1), "\x1A");
  return text;
}

std::vector<std::tuple<char, std::string, int32_t>> Sorted(
    std::vector<std::tuple<char, std::string, int32_t>> records) {
  std::sort(records.begin(), records.end());
  return records;
}

// The records of the catalog, and the same records as lint filed them, in one shape.
struct RecordSets {
  std::vector<std::tuple<char, std::string, int32_t>> menu, n, csa, t;
};

RecordSets CatalogRecords(const CatalogContents& c) {
  RecordSets sets;
  for (int i = 0; i < c.MenuList.count; ++i) {
    const ItemRecord& r = c.MenuList.records[i];
    // The T record of a text without T items stands for no marker line.
    if (r.kind == 'T' && r.name[0] == '\0' && r.offset == 0 && c.TList.count == 0) continue;
    sets.menu.emplace_back(r.kind, r.name, r.offset);
  }
  for (int i = 0; i < c.NList.count; ++i) {
    sets.n.emplace_back('N', c.NList.records[i].name, c.NList.records[i].offset);
  }
  for (int i = 0; i < c.CsaList.count; ++i) {
    const ItemRecord& r = c.CsaList.records[i];
    sets.csa.emplace_back(r.kind, r.name, r.offset);
  }
  for (int i = 0; i < c.TList.count; ++i) {
    sets.t.emplace_back('T', c.TList.records[i].name, c.TList.records[i].offset);
  }
  sets.menu = Sorted(sets.menu);
  sets.n = Sorted(sets.n);
  sets.t = Sorted(sets.t);
  return sets;
}

RecordSets FiledRecords(const std::vector<FiledMarker>& filed) {
  RecordSets sets;
  const bool anyT =
      std::any_of(filed.begin(), filed.end(), [](const FiledMarker& m) { return m.kind == 'T'; });
  bool seenT = false;
  for (const FiledMarker& m : filed) {
    const auto offset = static_cast<int32_t>(m.position);
    switch (m.kind) {
      case 'T':
        seenT = true;
        sets.menu.emplace_back('T', m.name, offset);
        sets.t.emplace_back('T', m.name, offset);
        break;
      case 'M':
        // M items before the first T item never reach the catalog.
        if (seenT || !anyT) sets.menu.emplace_back('M', m.name, offset);
        break;
      case 'N':
        sets.n.emplace_back('N', m.name, offset);
        break;
      default:
        sets.csa.emplace_back(m.kind, m.name, m.kind == 'C' ? offset : 0);
        break;
    }
  }
  sets.menu = Sorted(sets.menu);
  sets.n = Sorted(sets.n);
  sets.t = Sorted(sets.t);
  return sets;
}

TEST(LintDifferential, ErrsExactlyWhereOrvcatStops) {
  std::mt19937 rng(1011);
  auto storage = std::make_unique<lint::LintStorage>();
  auto contents = std::make_unique<CatalogContents>();
  std::map<std::string, int> stops;  // by orvcat's first text, its numbers left out
  int completed = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string text = RandomMarkerText(rng);
    TempDir dir;
    WriteFileBytes(dir.File("T.TXT"), text);
    const BinaryRun orvcat = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
    LintCapture capture;
    const lint::LintSummary summary = lint::LintText(dir.File("T.TXT").c_str(), *storage, capture);
    ASSERT_TRUE(summary.readable) << (capture.findings.empty() ? "" : capture.findings[0].message);
    const lint::Finding* first = capture.FirstError();
    if (orvcat.status != 0) {
      const std::string printed = FirstPrintedText(orvcat.out);
      ++stops[printed.substr(0, printed.find_last_of(')') + 2)];
      ASSERT_NE(first, nullptr) << "text " << i << ": orvcat stopped with" << orvcat.out;
      // orvcat's own text, then lint's sentence about it.
      const std::string quoted = "orvcat stops here: " + FirstPrintedText(orvcat.out);
      const std::string message = first->message;
      EXPECT_EQ(message.substr(0, quoted.size()), quoted) << "text " << i;
      EXPECT_NE(message.find(" past the limit of ", quoted.size()), std::string::npos)
          << "text " << i << ": " << message;
      continue;
    }
    ++completed;
    ASSERT_EQ(first, nullptr) << "text " << i << ": " << first->message;
    const std::string stored = ReadFileBytes(dir.File("T.cat"));
    ASSERT_TRUE(
        ReadCatalog(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), *contents)
            .ok);
    const RecordSets fromCatalog = CatalogRecords(*contents);
    const RecordSets fromLint = FiledRecords(capture.filed);
    EXPECT_EQ(fromLint.menu, fromCatalog.menu) << "text " << i;
    EXPECT_EQ(fromLint.n, fromCatalog.n) << "text " << i;
    EXPECT_EQ(fromLint.csa, fromCatalog.csa) << "text " << i;
    EXPECT_EQ(fromLint.t, fromCatalog.t) << "text " << i;
  }
  // The texts reach every stop and the end often, or the property says little.
  for (const auto& [text, count] : stops) std::printf("%5d  %s\n", count, text.c_str());
  EXPECT_EQ(stops.size(), 7u);
  for (const auto& [text, count] : stops) EXPECT_GE(count, 5) << text;
  EXPECT_GT(completed, 100);
}

}  // namespace
}  // namespace orvcat::testing

namespace orvcat::testing {
namespace {

// A letter that is no kind letter in either case, upper or lower case.
char NoKindLetter(std::mt19937& rng) {
  static const char kLetters[] = "BDEFGHIJKLOPQRUVWXYZbdefghijklopqruvwxyz";
  return kLetters[rng() % (sizeof kLetters - 1)];
}

// A line of a help text as authors write them: prose, table rows that begin with '|' and a
// capital, keyboard rows, marker lines with names a reader sees wrongly, now and then a
// doubled bar, and bytes a reader does not see before and inside marker lines.
std::string RandomAuthorLine(std::mt19937& rng) {
  static const char* const kNames[] = {"Setup", " Payslips", "Tax  ", "  ", "a\tb", "x", "Ab|c|d"};
  static const char kUnseen[] = {'\f', '\0', '\x01', '\x7F', '\x0B', '\x1B'};
  const auto capital = static_cast<char>('A' + rng() % 26);
  switch (rng() % 16) {
    case 9:
      return std::string("|") + NoKindLetter(rng) + "|" + NoKindLetter(rng) + "|" +
             NoKindLetter(rng) + (rng() % 2 == 0 ? "|" : "|R|");
    case 10:
      return std::string(1, kUnseen[rng() % 6]) + "|" + "MNTCS"[rng() % 5] + "|Lost|";
    case 11:
      return rng() % 2 == 0 ? std::string("|M|ab\0cd|", 9) : std::string("|N\0|y|", 6);
    case 12:
      return "|M|a\x7F"
             "b|";
    case 13:
      // Exactly 80 characters, or 79, which are read whole.
      return "|M|Keys|" + std::string(rng() % 2 == 0 ? 72 : 71, ' ');
    case 0:
      return std::string("|") + capital + "ord | x |";
    case 1:
      return std::string("|") + capital + "|S|D|F|";
    case 2:
      return "| Number | ok |";
    case 3:
    case 4:
      return std::string("|") + "MNSC"[rng() % 4] + "|" + kNames[rng() % 7] + "|";
    case 5:
      return "||M|Bonuses|";
    case 6:
      return std::string(60 + rng() % 60, 'w') + "|M|inside|";
    default:
      return "Some words of prose.";
  }
}

// A text of such lines, most ended by CR LF or LF, a few by a CR alone; now and then behind
// a UTF-8 byte order mark, and ended early by a 0x1A right before a marker.
std::string RandomAuthorText(std::mt19937& rng) {
  std::string text = "|T|Start|\r\n";
  // A second T item: the first one the mark hides leaves no M item before any T item.
  if (rng() % 10 == 0) text = "\xEF\xBB\xBF" + text + "|T|Second|\r\n";
  const bool crOnly = rng() % 10 == 0;
  for (int n = 2 + static_cast<int>(rng() % 14); n > 0; --n) {
    const unsigned end = rng() % 8;
    text += RandomAuthorLine(rng) + (crOnly || end == 0 ? "\r" : end < 4 ? "\n" : "\r\n");
  }
  if (!crOnly && rng() % 8 == 0) {
    text += "\n\x1A|S|After|\r\n";
    if (rng() % 2 == 0) text += "|M|Later|\r\n";
  }
  return text;
}

// A line of the text as its author sees it: from one LF to the next, without the bytes a
// reader does not see (the control bytes but the tab and the CR, DEL, 0x1A, and a byte order
// mark at the start of the text).
struct AuthorLine {
  std::string shown;
  int64_t line;
  int64_t after;  // the raw offset after its LF
};

std::vector<AuthorLine> AuthorLines(const std::string& text) {
  std::vector<AuthorLine> lines;
  size_t begin = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
  for (int64_t line = 1; begin < text.size(); ++line) {
    size_t end = text.find('\n', begin);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    std::string shown;
    for (size_t i = begin; i < next; ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) continue;
      shown += text[i];
    }
    // CR LF ends a line as LF does.
    if (shown.size() >= 2 && shown.compare(shown.size() - 2, 2, "\r\n") == 0) {
      shown.erase(shown.size() - 2, 1);
    }
    lines.push_back({shown, line, static_cast<int64_t>(next)});
    // Nothing after a 0x1A is read.
    if (text.find('\x1A', begin) < next) break;
    begin = next;
  }
  return lines;
}

// Where the reads of a text begin, as orvcat reads it, with their line and column.
struct ReadStart {
  std::string text;
  int64_t start;
  int64_t position;  // what a record filed from it stores
  int64_t line;
  int64_t column;
};

std::vector<ReadStart> ReadStarts(const std::string& text) {
  std::vector<ReadStart> starts;
  ReferenceReader reader(text);
  ReferenceRead read;
  int64_t at = 0;
  int64_t line = 0;
  int64_t lineStart = 0;
  while (reader.Next(read) == ReferenceStep::kRead) {
    if (read.line != line) std::tie(line, lineStart) = std::make_tuple(read.line, at);
    starts.push_back({read.text, at, read.position, read.line, at - lineStart + 1});
    at = read.position;
  }
  return starts;
}

// A control byte, DEL included, which a reader of the catalog does not see in a name.
bool IsControlByte(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == '\x7F';
}

bool IsKind(char c) {
  return std::string_view("MNTCSA").find(c) != std::string_view::npos && c != '\0';
}

// What a reader of the catalog would see wrongly in the record filed from read: a third
// character that is not '|', or a name with a blank edge or a control byte.
bool FiledWrongly(const ReadStart& read, std::string name) {
  const char third = read.text.size() > 2 ? read.text[2] : '\n';
  if (third != '|' && third != '\n' && third != '\0') return true;
  if (!name.empty() && name.back() == '\n') name.pop_back();
  if (name.empty()) return false;
  const bool control = std::any_of(name.begin(), name.end(), IsControlByte);
  return control || name.front() == ' ' || name.back() == ' ';
}

// The warnings that say how a marker line is filed or why it is lost: all but the names seen
// twice and the M items before the first T item, which may stand on such a line too.
bool SaysHowItIsFiledOrLost(lint::FindingKind kind) {
  return kind != lint::FindingKind::kDuplicateName && kind != lint::FindingKind::kLostItems;
}

bool AnyWarning(lint::FindingKind) {
  return true;
}

bool SaysHowItIsFiled(lint::FindingKind kind) {
  using lint::FindingKind;
  return kind == FindingKind::kKindWithoutBar || kind == FindingKind::kExtraCells ||
         kind == FindingKind::kBlankName || kind == FindingKind::kControlInName ||
         kind == FindingKind::kMidLineMarker;
}

int WarningsAt(const LintCapture& capture, int64_t line, int64_t column,
               bool (*counted)(lint::FindingKind)) {
  return static_cast<int>(
      std::count_if(capture.findings.begin(), capture.findings.end(), [&](const lint::Finding& f) {
        return f.severity == lint::Severity::kWarning && f.line == line && f.column == column &&
               counted(f.kind);
      }));
}

// Over texts like those authors write: every record of orvcat's catalog that a reader would
// see wrongly has exactly one warning that says how it is filed; every marker that a CR
// without a LF hides from orvcat has one warning of its own; every line that its author sees
// as a marker line, "|K|" at its start, and that the catalog lacks or holds with another name
// or offset than the line shows (unseen bytes, a byte order mark, a 0x1A, 80 characters) has
// exactly one warning at its start; and a keyboard row of letters that are no kind letters
// has none.
TEST(LintDifferential, WarnsOnceAboutEveryRecordFiledWrongly) {
  std::mt19937 rng(1016);
  auto storage = std::make_unique<lint::LintStorage>();
  auto contents = std::make_unique<CatalogContents>();
  int wrongly = 0;
  int hidden = 0;
  int unlike = 0;
  int keyboard = 0;
  for (int i = 0; i < 600; ++i) {
    const std::string text = RandomAuthorText(rng);
    TempDir dir;
    WriteFileBytes(dir.File("T.TXT"), text);
    const BinaryRun orvcat = RunBinary(ORVCAT_BINARY, dir.path(), "T.TXT\r");
    if (orvcat.status != 0) continue;
    LintCapture capture;
    lint::LintText(dir.File("T.TXT").c_str(), *storage, capture);
    const std::string stored = ReadFileBytes(dir.File("T.cat"));
    ASSERT_TRUE(
        ReadCatalog(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(), *contents)
            .ok);
    const std::vector<ReadStart> starts = ReadStarts(text);
    // The read each record was filed from: by its kind and offset, and the C, S and A
    // records, which keep text order, one after the other.
    std::map<std::pair<char, int64_t>, const ReadStart*> byOffset;
    std::vector<const ReadStart*> csaReads;
    for (const ReadStart& read : starts) {
      if (read.text.size() < 2 || read.text[0] != '|' || !IsKind(read.text[1])) continue;
      byOffset[{read.text[1], read.position}] = &read;
      if (std::string_view("CSA").find(read.text[1]) != std::string_view::npos) {
        csaReads.push_back(&read);
      }
    }
    const auto check = [&](const ReadStart* read, const char* name) {
      ASSERT_NE(read, nullptr) << "text " << i;
      if (!FiledWrongly(*read, name)) return;
      ++wrongly;
      EXPECT_EQ(WarningsAt(capture, read->line, read->column, SaysHowItIsFiled), 1)
          << "text " << i << ", line " << read->line << ", name \"" << name << "\"";
    };
    const auto readOf = [&](char kind, int32_t offset) -> const ReadStart* {
      const auto found = byOffset.find({kind, offset});
      return found == byOffset.end() ? nullptr : found->second;
    };
    for (int m = 0; m < contents->MenuList.count; ++m) {
      const ItemRecord& r = contents->MenuList.records[m];
      // The T record of a text without T items stands for no marker line.
      if (r.kind == 'T' && contents->TList.count == 0) continue;
      check(readOf(r.kind, r.offset), r.name);
    }
    ASSERT_EQ(static_cast<size_t>(contents->CsaList.count), csaReads.size()) << "text " << i;
    for (int c = 0; c < contents->CsaList.count; ++c) {
      check(csaReads[c], contents->CsaList.records[c].name);
    }
    for (int n = 0; n < contents->NList.count; ++n) {
      check(readOf('N', contents->NList.records[n].offset), contents->NList.records[n].name);
    }
    // Markers behind a CR without a LF, where no read begins; a text without any LF is said
    // once as a whole instead.
    const bool anyLf = text.find('\n') != std::string::npos;
    for (size_t at = text.find("\r|"); at != std::string::npos; at = text.find("\r|", at + 1)) {
      const size_t bar = at + 1;
      if (bar + 1 >= text.size() || !IsKind(text[bar + 1])) continue;
      // "\r|Sum|" is a table row's line, which orvcat passes over as its author means.
      if (bar + 2 < text.size() &&
          std::string_view("|\r\n").find(text[bar + 2]) == std::string_view::npos) {
        continue;
      }
      const bool readStart = std::any_of(starts.begin(), starts.end(), [&](const ReadStart& r) {
        return r.start == static_cast<int64_t>(bar);
      });
      if (readStart || !anyLf) continue;
      ++hidden;
      const int64_t line =
          1 + std::count(text.begin(), text.begin() + static_cast<long>(bar), '\n');
      const size_t lineStart = text.rfind('\n', bar);
      const int64_t column =
          static_cast<int64_t>(bar - (lineStart == std::string::npos ? 0 : lineStart + 1)) + 1;
      EXPECT_EQ(WarningsAt(capture, line, column,
                           [](lint::FindingKind k) { return k == lint::FindingKind::kLoneCr; }),
                1)
          << "text " << i << ", line " << line << ", column " << column;
    }
    // The records as the catalog holds them, each taken once: C items with their offsets,
    // S and A items without, as their records store none.
    std::multiset<std::tuple<char, std::string, int64_t>> held;
    for (int m = 0; m < contents->MenuList.count; ++m) {
      const ItemRecord& r = contents->MenuList.records[m];
      held.emplace(r.kind, r.name, r.offset);
    }
    for (int n = 0; n < contents->NList.count; ++n) {
      held.emplace('N', contents->NList.records[n].name, contents->NList.records[n].offset);
    }
    for (int c = 0; c < contents->CsaList.count; ++c) {
      const ItemRecord& r = contents->CsaList.records[c];
      held.emplace(r.kind, r.name, r.kind == 'C' ? r.offset : 0);
    }
    for (const AuthorLine& line : AuthorLines(text)) {
      const std::string& shown = line.shown;
      if (shown.size() >= 3 && shown[0] == '|' && shown[2] == '|' && !IsKind(shown[1]) &&
          !IsKind(static_cast<char>(shown[1] & ~0x20))) {
        if (std::string_view(shown).find_first_not_of("|\r\n") != std::string::npos &&
            shown.size() >= 5 && shown[4] == '|' && shown[3] != '|') {
          ++keyboard;
          EXPECT_EQ(WarningsAt(capture, line.line, 1, AnyWarning), 0)
              << "text " << i << ", keyboard row on line " << line.line;
        }
        continue;
      }
      if (shown.size() < 3 || shown[0] != '|' || !IsKind(shown[1]) || shown[2] != '|') continue;
      // A CR without a LF goes on with the line for orvcat and ends it for many a reader: the
      // markers behind it are told of above, and the lines it joins are no one line to see.
      if (shown.find('\r') != std::string::npos) continue;
      const ScanRecord promised =
          MakeScanRecord(shown.data(), static_cast<int>(shown.size()), line.after, line.line);
      const char kind = promised.kind;
      const auto found =
          held.find({kind, promised.name, kind == 'S' || kind == 'A' ? 0 : promised.position});
      if (found != held.end()) {
        held.erase(found);
        continue;
      }
      ++unlike;
      EXPECT_EQ(WarningsAt(capture, line.line, 1, SaysHowItIsFiledOrLost), 1)
          << "text " << i << ", line " << line.line << ": \"" << shown << "\"";
    }
  }
  // The texts hold many of each, or the property says little.
  EXPECT_GT(wrongly, 300);
  EXPECT_GT(hidden, 50);
  EXPECT_GT(unlike, 300);
  EXPECT_GT(keyboard, 100);
}

}  // namespace
}  // namespace orvcat::testing
