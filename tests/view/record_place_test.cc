// Where each record of a catalog leads, told once for all records, against the plain reader
// reading the whole text from its start: a record stands exactly when the read that ends at its
// offset is its own marker line.

#include "view/record_place.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <string>

#include "run/marker_name.h"
#include "support/records.h"
#include "support/reference_reader.h"
#include "support/run_binary.h"
#include "support/text_shapes.h"

namespace orvcat::view {
namespace {

using testing::ReferenceRead;

// The records of one in keep_one_in of text's marker reads, each list filled as far as it
// holds, with some offsets moved and some records pointed at another's marker line.
std::unique_ptr<CatalogContents> CatalogOf(const std::string& text, unsigned keep_one_in,
                                           std::mt19937& random) {
  auto contents = std::make_unique<CatalogContents>();
  const std::vector<ReferenceRead> reads = testing::ReadMarkerReads(text).reads;
  for (const ReferenceRead& read : reads) {
    if (random() % keep_one_in != 0) continue;
    char name[kNameStorage];
    ReadMarkerName(read.text.c_str(), static_cast<int>(read.text.size()), name);
    int64_t offset = read.position;
    switch (random() % 6) {
      case 0:
        offset += static_cast<int64_t>(random() % 200) - 100;
        break;
      case 1:
        offset = reads[random() % reads.size()].position;
        break;
      default:
        break;
    }
    const ItemRecord record = testing::Item(read.text[1], name, static_cast<int32_t>(offset));
    switch (read.text[1]) {
      case 'M':
      case 'T':
        if (contents->MenuList.count < kMenuSectionMax) testing::Append(contents->MenuList, record);
        break;
      case 'N':
        if (contents->NList.count < kNSectionMax) testing::Append(contents->NList, record);
        break;
      case 'C':
        if (contents->CsaList.count < kCsaSectionMax) testing::Append(contents->CsaList, record);
        break;
      default:
        break;
    }
  }
  return contents;
}

// What the plain reader says of a record: the read from the text's start that ends at its
// offset, if any, must be a marker read of its kind and name.
RecordPlace ReferencePlace(const std::map<int64_t, std::string>& reads_by_end, int64_t size,
                           const ItemRecord& record) {
  if (record.offset < 0 || record.offset > size) return RecordPlace::kImpossible;
  const auto read = reads_by_end.find(record.offset);
  if (read == reads_by_end.end() || read->second.size() < 2 || read->second[1] != record.kind)
    return RecordPlace::kElsewhere;
  char name[kNameStorage];
  ReadMarkerName(read->second.c_str(), static_cast<int>(read->second.size()), name);
  return std::strncmp(name, record.name, kNameStorage) == 0 ? RecordPlace::kStands
                                                            : RecordPlace::kElsewhere;
}

TEST(RecordPlace, EveryRecordAsThePlainReaderFromTheStartTellsIt) {
  std::mt19937 random(34);
  testing::TempDir dir;
  const std::string path = dir.File("T.TXT");
  int stands = 0;
  int elsewhere = 0;
  for (const testing::TextShape shape : {testing::TextShape::kProse, testing::TextShape::kTables,
                                         testing::TextShape::kLong, testing::TextShape::kOneLine}) {
    // Dense records on a small text, and records far apart on a larger one, whose lines are
    // scanned on from one record to the next or looked back on from each.
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(shape) << " seed " << seed);
      const bool sparse = seed == 4;
      std::string text = testing::MakeText(shape, sparse ? 6'000'000 : 150'000, seed);
      const std::unique_ptr<CatalogContents> contents = CatalogOf(text, sparse ? 20 : 1, random);
      // An edit after the catalog was built moves what follows it.
      if (seed > 1) text.insert(random() % text.size(), std::string(random() % 90 + 1, 'x'));
      testing::WriteFileBytes(path, text);
      std::map<int64_t, std::string> reads_by_end;
      testing::ReferenceReader reader(text);
      ReferenceRead read;
      while (reader.Next(read) == testing::ReferenceStep::kRead) {
        reads_by_end[read.position] = read.text;
      }
      FileText file;
      ASSERT_EQ(file.OpenRegular(path.c_str()), 0);
      auto places = std::make_unique<RecordPlace[][kSectionRecordsMax]>(dump::kListCount);
      PlaceAll(file, *contents, places.get());
      for (const dump::ListId list : {dump::ListId::kMenu, dump::ListId::kN, dump::ListId::kCsa}) {
        const dump::ListView view = dump::ViewList(*contents, list);
        for (int i = 0; i < view.count; ++i) {
          const RecordPlace want =
              ReferencePlace(reads_by_end, static_cast<int64_t>(text.size()), view.records[i]);
          EXPECT_EQ(places[static_cast<int>(list)][i], want)
              << view.records[i].kind << " " << view.records[i].name << " at "
              << view.records[i].offset;
          stands += want == RecordPlace::kStands ? 1 : 0;
          elsewhere += want == RecordPlace::kElsewhere ? 1 : 0;
        }
      }
    }
  }
  // Both answers are asked for often enough to matter.
  EXPECT_GT(stands, 500);
  EXPECT_GT(elsewhere, 500);
}

}  // namespace
}  // namespace orvcat::view
