// orvcat-lint against orvcat itself: over random texts it reads the same marker lines as the
// plain reference reader, reports an error exactly when orvcat stops, quotes orvcat's message
// first, and on a text orvcat completes files exactly the records of orvcat's catalog.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "catalog/catalog_reader.h"
#include "support/lint_capture.h"
#include "support/run_binary.h"
#include "support/scan_records.h"

namespace orvcat::testing {
namespace {

using lint::FiledMarker;

// The marker lines of text as lint's reader hands them out.
std::vector<ScanRecord> LintRecords(const std::string& path) {
  auto file = std::make_unique<FileText>();
  auto reads = std::make_unique<lint::TextReads>();
  EXPECT_TRUE(file->Open(path.c_str()));
  lint::StartReads(*reads, *file, 0, 1, 0, true);
  std::vector<ScanRecord> records;
  lint::TextRead read{};
  while (lint::NextRead(*reads, &read) == lint::ReadStep::kRead) {
    if (read.length < 2 || read.text[0] != '|' ||
        std::string_view("MNTCSA").find(read.text[1]) == std::string_view::npos) {
      continue;
    }
    records.push_back(MakeScanRecord(read.text, read.length, read.position, read.line));
  }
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
      const size_t pad = lint::kReadBufferBytes - 100 + rng() % 200;
      text = std::string(pad, i % 20 == 0 ? '\n' : 'x') + text;
    }
    WriteFileBytes(path, text);
    ASSERT_EQ(LintRecords(path), ReferenceRecords(text, true)) << "text " << i;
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
