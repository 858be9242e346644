/*
 * Checks ReadCatalog from both sides: what it accepts and returns, and where and why it refuses.
 * ReadPlain lets a test spell out a catalog in readable bytes; it scrambles them and hands them to
 * the reader, and the fault positions expected are counted in the plain string. One test takes its
 * bytes from WriteCatalog instead, and the last passes plain bytes straight in, to show that the
 * reader does undo the transform. FullSections builds the largest accepted catalog, or one a
 * single record too long.
 */
#include "catalog/catalog_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "catalog/catalog_writer.h"
#include "support/records.h"
#include "support/run_binary.h"

namespace orvcat {
namespace {

using testing::Append;
using testing::Item;

using testing::ScrambledCatalog;

// Pads a position field, which is at least seven characters wide: the offset 0 takes Blanks(6). n
// must not be negative, since the cast would turn it into a huge length.
std::string Blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

// What one read gave. contents can hold records even when result.ok is false: those completed
// before the fault.
struct Read {
  CatalogReadResult result;
  std::unique_ptr<CatalogContents> contents;
};

Read ReadPlain(const std::string& plain) {
  // Kept in a local so that the bytes outlive the call, which gets only a pointer and a length.
  // The length comes from the string, so NUL bytes in it count like any other.
  const std::string stored = ScrambledCatalog(plain);
  Read r{{}, std::make_unique<CatalogContents>()};
  r.result = ReadCatalog(reinterpret_cast<const unsigned char*>(stored.data()), stored.size(),
                         *r.contents);
  return r;
}

// Both arguments share one List type, so a list that was read can only be compared with a written
// list of the same type.
template <typename List>
void ExpectSameRecords(const List& read, const List& written) {
  // With unequal counts the loop could index records that were not read, so the comparison stops
  // here. The assertion leaves this helper only; the calling test goes on to its next list.
  ASSERT_EQ(read.count, written.count);
  for (int i = 0; i < written.count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.records[i].kind, written.records[i].kind);
    // Compared as strings, so the characters up to the NUL count and not the addresses of the two
    // arrays.
    EXPECT_EQ(std::string(read.records[i].name), std::string(written.records[i].name));
    EXPECT_EQ(read.records[i].offset, written.records[i].offset);
  }
}

// Lists whose N and T items are already in name order and whose S and A items have offset 0,
// so that what is read back equals what was written.
TEST(ReadCatalog, ReadsBackWhatTheWriterWrote) {
  auto lists = std::make_unique<ItemLists>();
  Append(lists->MenuList, Item('T', "", 0));
  Append(lists->MenuList, Item('M', "ABCDEFGHIJKL", 2147483647));
  // Bytes above 0x7F must come back unchanged. The first escape ends before the T, which is no
  // hexadecimal digit.
  Append(lists->MenuList, Item('M', "\xE9T\xC9", 1234567));
  // With the bar that ends the name, this record is stored as TX#JJ|1 and so contains the whole
  // tag of the next section. A reader that searched for tags would end the menu here; one that
  // reads record by record does not. The name #AA below does the same to the last tag.
  Append(lists->MenuList, Item('T', "X#JJ", 1));
  Append(lists->NList, Item('N', "", 12345678));
  // The empty name, the leading blank and then the L are in ascending byte order, so the writer's
  // sort leaves this list as it is.
  Append(lists->NList, Item('N', " LEAD", 5));
  Append(lists->NList, Item('N', "LF\n", 1000000000));
  Append(lists->CsaList, Item('S', "", 0));
  Append(lists->CsaList, Item('C', "C", 0));
  Append(lists->CsaList, Item('A', "#AA", 0));
  Append(lists->CsaList, Item('C', "NEG", -42));
  Append(lists->TList, Item('T', "A", 99));
  Append(lists->TList, Item('T', "B", 100));
  Scrambler scrambler{};
  auto out = std::make_unique<CatalogBuffer>();
  WriteCatalog(*lists, scrambler, *out);

  auto read = std::make_unique<CatalogContents>();
  const CatalogReadResult result = ReadCatalog(out->bytes, out->length, *read);
  ASSERT_TRUE(result.ok) << result.fault << " at " << result.faultPosition;
  ExpectSameRecords(read->MenuList, lists->MenuList);
  ExpectSameRecords(read->NList, lists->NList);
  ExpectSameRecords(read->CsaList, lists->CsaList);
  ExpectSameRecords(read->TList, lists->TList);
}

// Gives an empty string when n is zero or less.
std::string Repeated(const std::string& record, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += record;
  return out;
}

// Every section holding as many records as a run writes there (10 bytes each, S records 3),
// and, for a section given by its tag, one record more.
std::string FullSections(const std::string& one_more_in = "") {
  // The tag is compared whole, bar included: "#MK|" adds a record to the menu, while the empty
  // default matches no tag and leaves every section at its maximum.
  const auto extra = [&](const char* tag) { return one_more_in == tag ? 1 : 0; };
  return "#MK|" + Repeated("MA|0" + Blanks(6), kMenuSectionMax + extra("#MK|")) + "#JJ|" +
         Repeated("NA|0" + Blanks(6), kNSectionMax + extra("#JJ|")) + "#CZ|" +
         Repeated("SA|", kCsaSectionMax + extra("#CZ|")) + "#AA|" +
         Repeated("TA|0" + Blanks(6), kTSectionMax + extra("#AA|"));
}

TEST(ReadCatalog, AcceptsTheMostRecordsARunWritesInEverySection) {
  // FullSections is built from these same constants, so a changed limit would still pass the
  // checks further down. The literal numbers are what pins them.
  EXPECT_EQ(kMenuSectionMax, 399);
  EXPECT_EQ(kNSectionMax, 99);
  EXPECT_EQ(kCsaSectionMax, 400);
  EXPECT_EQ(kTSectionMax, 6);
  const Read r = ReadPlain(FullSections());
  ASSERT_TRUE(r.result.ok) << r.result.fault << " at " << r.result.faultPosition;
  EXPECT_EQ(r.contents->MenuList.count, kMenuSectionMax);
  EXPECT_EQ(r.contents->NList.count, kNSectionMax);
  EXPECT_EQ(r.contents->CsaList.count, kCsaSectionMax);
  EXPECT_EQ(r.contents->TList.count, kTSectionMax);
}

// No run writes a catalog without the T record that heads its menu, but the grammar allows
// one, and a reader may take it.
TEST(ReadCatalog, AcceptsFourEmptySections) {
  const Read r = ReadPlain("#MK|#JJ|#CZ|#AA|");
  ASSERT_TRUE(r.result.ok) << r.result.fault << " at " << r.result.faultPosition;
  EXPECT_EQ(r.contents->MenuList.count, 0);
}

// Each plain file is scrambled as the writer would store it; the fault must be the first one,
// at the first byte no catalog could hold there (or the file's length when it ends too soon).
TEST(ReadCatalog, ReportsTheFirstFaultAndItsPosition) {
  const std::string empty4 = "#MK|#JJ|#CZ|#AA|";
  // Where the record beyond the most a run writes begins, section by section.
  const size_t menuEnd = 4 + 10 * kMenuSectionMax;
  // Each end adds a four-byte tag and the section's records to the end before it: the menu ends at
  // 4 + 10 * 399 = 3994, the N section at 3994 + 4 + 990 = 4988, the C, S and A section at 6192
  // and the T section at 6256. The sections before the overfull one are exactly full, so its
  // surplus record is the first fault.
  const size_t nEnd = menuEnd + 4 + 10 * kNSectionMax;
  const size_t csaEnd = nEnd + 4 + 3 * kCsaSectionMax;
  const size_t tEnd = csaEnd + 4 + 10 * kTSectionMax;
  struct Case {
    std::string plain;
    size_t position;
    const char* fault;
  };
  // Positions count from 0 in the plain bytes. In "#MK|TA|12    #JJ|" the number starts at 7 and
  // its field runs to 13, where '#' stands instead of a blank, so the fault is at 13. In
  // 2147483648 the tenth digit, at 16, is the one that leaves the range; the minus sign moves that
  // to 17. The name with a NUL needs its length of 28 given, or the string would end at the NUL.
  const Case cases[] = {
      {"", 0, "empty file"},
      {"#MK", 3, "missing section tag #MK|"},
      {"#MJ|#JJ|#CZ|#AA|", 2, "missing section tag #MK|"},
      {"TA|0      #JJ|#CZ|#AA|", 0, "missing section tag #MK|"},
      {"#MK|", 4, "missing section tag #JJ|"},
      {"#MK|#CZ|#AA|", 5, "missing section tag #JJ|"},
      {"#MK|#JJ|#AA|", 9, "missing section tag #CZ|"},
      {"#MK|#JJ|#CZ|", 12, "missing section tag #AA|"},
      {"#MK|#JJ|#CZ|#AB|", 14, "missing section tag #AA|"},
      {"#MK|XA|0      #JJ|#CZ|#AA|", 4, "unexpected kind letter"},
      {"#MK|NA|0      #JJ|#CZ|#AA|", 4, "unexpected kind letter"},
      {"#MK|#JJ|TA|0      #CZ|#AA|", 8, "unexpected kind letter"},
      {"#MK|#JJ|#CZ|NA|0      #AA|", 12, "unexpected kind letter"},
      {"#MK|TA|1234567 #JJ|#CZ|#AA|", 14, "unexpected kind letter"},
      {"#MK|#JJ|#CZ|SA|5#AA|", 15, "unexpected kind letter"},
      {"#MK|TABCDEFGHIJKLM|0      #JJ|#CZ|#AA|", 17, "name too long"},
      {std::string("#MK|TAB\0|0      #JJ|#CZ|#AA|", 28), 7, "NUL byte in a name"},
      {"#MK|TA| 0     #JJ|#CZ|#AA|", 7, "bad number"},
      {"#MK|TA|x      #JJ|#CZ|#AA|", 7, "bad number"},
      {"#MK|TA|05     #JJ|#CZ|#AA|", 8, "bad number"},
      {"#MK|TA|-0     #JJ|#CZ|#AA|", 8, "bad number"},
      {"#MK|TA|-      #JJ|#CZ|#AA|", 8, "bad number"},
      {"#MK|TA|12    #JJ|#CZ|#AA|", 13, "missing padding"},
      {"#MK|TA|1 2    #JJ|#CZ|#AA|", 9, "missing padding"},
      {"#MK|TA|2147483648#JJ|#CZ|#AA|", 16, "offset out of range"},
      {"#MK|TA|99999999999#JJ|#CZ|#AA|", 16, "offset out of range"},
      {"#MK|TA|-2147483649#JJ|#CZ|#AA|", 17, "offset out of range"},
      {"#MK|#JJ|#CZ|CA|2147483648#AA|", 24, "offset out of range"},
      {FullSections("#MK|"), menuEnd, "more records than a run writes"},
      {FullSections("#JJ|"), nEnd, "more records than a run writes"},
      {FullSections("#CZ|"), csaEnd, "more records than a run writes"},
      {FullSections("#AA|"), tEnd, "more records than a run writes"},
      {"#MK|TA", 6, "file ends inside a record"},
      {"#MK|T", 5, "file ends inside a record"},
      {"#MK|TA|", 7, "file ends inside a record"},
      {"#MK|TA|-", 8, "file ends inside a record"},
      {"#MK|TA|12   ", 12, "file ends inside a record"},
      {"#MK|#JJ|#CZ|#AA|TA|1", 20, "file ends inside a record"},
      {empty4 + "X", 16, "bytes after the last section"},
      {empty4 + "#AA|", 16, "bytes after the last section"},
      {"#MK|#JJ|#CZ|#AA|TA|9      M", 26, "bytes after the last section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    const Read r = ReadPlain(c.plain);
    // The position and fault are compared only for a refused file. A case that is accepted ends
    // the test, so the cases after it do not run.
    ASSERT_FALSE(r.result.ok);
    EXPECT_EQ(r.result.faultPosition, c.position);
    EXPECT_STREQ(r.result.fault, c.fault);
  }
}

TEST(ReadCatalog, BoundaryOffsetsAndNamesAreAccepted) {
  // A number of seven or more characters has no padding, so the M record follows the last digit of
  // 2147483647 directly. The final T record has an empty name, and its number is ended by the end
  // of the file.
  const Read r = ReadPlain("#MK|TABCDEFGHIJKL|2147483647MB\n|0      #JJ|#CZ|#AA|T|-2147483648");
  ASSERT_TRUE(r.result.ok) << r.result.fault << " at " << r.result.faultPosition;
  EXPECT_EQ(r.contents->MenuList.count, 2);
  EXPECT_EQ(r.contents->MenuList.records[0].offset, INT32_MAX);
  EXPECT_STREQ(r.contents->MenuList.records[1].name, "B\n");
  EXPECT_EQ(r.contents->TList.records[0].offset, INT32_MIN);
}

TEST(ReadCatalog, KeepsTheCompleteRecordsBeforeAFault) {
  // The third record breaks off inside its name, so it must not be counted: the menu stays at two
  // records, and the sections never reached stay empty.
  const Read r = ReadPlain("#MK|TONE|1      MTWO|2      MTH");
  ASSERT_FALSE(r.result.ok);
  EXPECT_EQ(r.contents->MenuList.count, 2);
  EXPECT_STREQ(r.contents->MenuList.records[1].name, "TWO");
  EXPECT_EQ(r.contents->NList.count, 0);
}

// The transform is undone from the first byte of the file: the same plain bytes stored without
// it are not a catalog.
TEST(ReadCatalog, PlainBytesAreNotACatalog) {
  const std::string plain = "#MK|#JJ|#CZ|#AA|";
  auto contents = std::make_unique<CatalogContents>();
  const CatalogReadResult result =
      ReadCatalog(reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), *contents);
  // Only the refusal is checked. Which fault comes first depends on what undoing the transform
  // makes of these bytes.
  EXPECT_FALSE(result.ok);
}

}  // namespace
}  // namespace orvcat
