#include "catalog/catalog_writer.h"

#include <charconv>
#include <cstring>

namespace orvcat {
namespace {

// The position field is padded to this width; longer decimal texts are written whole.
constexpr int kPositionFieldWidth = 7;
// Room for "-2147483648" and its terminator.
constexpr int kDigitStorage = 12;

// The sorted sections go through SortIndex; the item limits keep their lists within it.
static_assert(kNCapacity <= kSortIndexCapacity);
static_assert(kTopItemsMax + 1 <= kSortIndexCapacity);

// How one section writer differs from the others.
struct SectionSetting {
  const char* tag;
  char fixedKind;      // the letter written for every record, or 0 to take the record's kind
  bool sorted;         // records taken through SortIndex in name order
  bool onlyCNumbered;  // only C records carry a position field
};

constexpr SectionSetting kMenuSection = {"#MK|", 0, false, false};
constexpr SectionSetting kNSection = {"#JJ|", 'N', true, false};
constexpr SectionSetting kCsaSection = {"#CZ|", 0, false, true};
constexpr SectionSetting kTSection = {"#AA|", 'T', true, false};

struct SectionOutput {
  Scrambler& scrambler;
  CatalogBuffer& out;
};

void Put(SectionOutput& to, char c) {
  PutScrambled(to.scrambler, c, to.out);
}

void PutRecord(SectionOutput& to, const SectionSetting& setting, const ItemRecord& record) {
  const char kind = setting.fixedKind != 0 ? setting.fixedKind : record.kind;
  Put(to, kind);
  const size_t name_length = std::strlen(record.name);
  for (size_t i = 0; i < name_length; ++i) Put(to, record.name[i]);
  Put(to, '|');
  if (setting.onlyCNumbered && kind != 'C') return;
  char digits[kDigitStorage];
  const int length = FormatOffset(record.offset, digits);
  int i = 0;
  for (; i < length; ++i) Put(to, digits[i]);
  for (; i < kPositionFieldWidth; ++i) Put(to, ' ');
}

// count is 32 bits wide because TList counts in 32 bits; BuildSortIndex takes it as 16 bits,
// which the T + A limit keeps far from overflowing.
void WriteSection(ItemLists& lists, SectionOutput& to, const SectionSetting& setting,
                  const ItemRecord* records, int32_t count) {
  if (setting.sorted) BuildSortIndex(lists, records, static_cast<int16_t>(count));
  for (const char* c = setting.tag; *c != '\0'; ++c) Put(to, *c);
  for (int32_t j = 0; j < count; ++j) {
    PutRecord(to, setting, setting.sorted ? *lists.SortIndex[j] : records[j]);
  }
}

void WriteMenuSection(ItemLists& lists, SectionOutput& to) {
  WriteSection(lists, to, kMenuSection, lists.MenuList.records, lists.MenuList.count);
}

void WriteNSection(ItemLists& lists, SectionOutput& to) {
  WriteSection(lists, to, kNSection, lists.NList.records, lists.NList.count);
}

void WriteCsaSection(ItemLists& lists, SectionOutput& to) {
  WriteSection(lists, to, kCsaSection, lists.CsaList.records, lists.CsaList.count);
}

void WriteTSection(ItemLists& lists, SectionOutput& to) {
  WriteSection(lists, to, kTSection, lists.TList.records, lists.TList.count);
}

}  // namespace

void WriteCatalog(ItemLists& lists, Scrambler& scrambler, CatalogBuffer& out) {
  ScramblerReset(scrambler);
  SectionOutput to{scrambler, out};
  WriteMenuSection(lists, to);
  WriteNSection(lists, to);
  WriteCsaSection(lists, to);
  WriteTSection(lists, to);
}

EncodedCatalog CatalogWriter::Encode(ItemLists& lists) {
  buffer_.length = 0;
  buffer_.overflowed = false;
  WriteCatalog(lists, scrambler_, buffer_);
  return {buffer_.bytes, buffer_.length, !buffer_.overflowed};
}

int FormatOffset(int32_t offset, char* digits) {
  const std::to_chars_result result = std::to_chars(digits, digits + kDigitStorage - 1, offset);
  *result.ptr = '\0';
  return static_cast<int>(result.ptr - digits);
}

}  // namespace orvcat
