#include "catalog/catalog_reader.h"

#include "catalog/scrambler.h"
#include "scan/read_rules.h"

namespace orvcat {
namespace {

constexpr int kPositionFieldWidth = 7;
constexpr int64_t kLargestNegatedOffset = -int64_t{INT32_MIN};

constexpr const char* kEmptyFile = "empty file";
constexpr const char* kUnexpectedKind = "unexpected kind letter";
constexpr const char* kNulInName = "NUL byte in a name";
constexpr const char* kNameTooLong = "name too long";
constexpr const char* kBadNumber = "bad number";
constexpr const char* kMissingPadding = "missing padding";
constexpr const char* kOffsetOutOfRange = "offset out of range";
constexpr const char* kTooManyRecords = "more records than a run writes";
constexpr const char* kEndsInRecord = "file ends inside a record";
constexpr const char* kAfterLastSection = "bytes after the last section";

// What a section may hold.
struct SectionGrammar {
  const char* tag;
  const char* missingTag;     // the fault when the tag is not where it is due
  const char* kinds;          // kind letters a record of the section may begin with
  const char* numberedKinds;  // kind letters whose records carry a position field
  int maxRecords;             // the most records a run writes in the section
};

constexpr SectionGrammar kMenuGrammar = {"#MK|", "missing section tag #MK|", "TM", "TM",
                                         kMenuSectionMax};
constexpr SectionGrammar kNGrammar = {"#JJ|", "missing section tag #JJ|", "N", "N", kNSectionMax};
constexpr SectionGrammar kCsaGrammar = {"#CZ|", "missing section tag #CZ|", "CSA", "C",
                                        kCsaSectionMax};
constexpr SectionGrammar kTGrammar = {"#AA|", "missing section tag #AA|", "T", "T", kTSectionMax};

static_assert(kMenuSectionMax <= MenuRecords::kCapacity && kNSectionMax <= NRecords::kCapacity &&
              kCsaSectionMax <= CsaRecords::kCapacity && kTSectionMax <= TRecords::kCapacity);

// Walks the file one plain byte at a time; every byte is unscrambled exactly once, in file
// order, because the key depends on nothing but the position.
struct PlainCursor {
  const unsigned char* bytes;
  size_t n;
  size_t pos;
  Scrambler scrambler;
  int plain;  // the plain byte at pos, or -1 at the end of the file
};

void Advance(PlainCursor& c) {
  ++c.pos;
  c.plain = c.pos < c.n ? UnscrambleByte(c.scrambler, c.bytes[c.pos]) : -1;
}

PlainCursor StartCursor(const unsigned char* bytes, size_t n) {
  PlainCursor c{bytes, n, 0, {}, -1};
  ScramblerReset(c.scrambler);
  if (n > 0) c.plain = UnscrambleByte(c.scrambler, bytes[0]);
  return c;
}

bool AtEnd(const PlainCursor& c) {
  return c.plain < 0;
}
bool IsDigit(int b) {
  return b >= '0' && b <= '9';
}

// A NUL byte is never one of the letters, though strchr would say so.
bool IsOneOf(int b, const char* letters) {
  for (const char* l = letters; *l != '\0'; ++l) {
    if (b == static_cast<unsigned char>(*l)) return true;
  }
  return false;
}

constexpr CatalogReadResult kGood = {true, 0, nullptr};

CatalogReadResult Fault(size_t position, const char* text) {
  return {false, position, text};
}
CatalogReadResult EndFault(const PlainCursor& c) {
  return Fault(c.n, kEndsInRecord);
}

CatalogReadResult ReadTag(PlainCursor& c, const SectionGrammar& grammar) {
  for (const char* t = grammar.tag; *t != '\0'; ++t) {
    if (c.plain != *t) return Fault(c.pos, grammar.missingTag);
    Advance(c);
  }
  return kGood;
}

CatalogReadResult ReadName(PlainCursor& c, ItemRecord& record) {
  int length = 0;
  for (; !AtEnd(c) && c.plain != '|'; Advance(c)) {
    if (c.plain == 0) return Fault(c.pos, kNulInName);
    if (length == kNameMax) return Fault(c.pos, kNameTooLong);
    record.name[length++] = static_cast<char>(c.plain);
  }
  if (AtEnd(c)) return EndFault(c);
  Advance(c);
  return kGood;
}

// The writer's decimal text has no leading zero and no "-0", so the first byte that breaks
// either rule is where the fault lies.
CatalogReadResult ReadPositionField(PlainCursor& c, int32_t& offset) {
  int length = 0;
  const bool negative = c.plain == '-';
  if (negative) {
    Advance(c);
    ++length;
  }
  if (AtEnd(c)) return EndFault(c);
  if (!IsDigit(c.plain) || (negative && c.plain == '0')) return Fault(c.pos, kBadNumber);
  const int64_t largest = negative ? kLargestNegatedOffset : kOffsetMax;
  const bool zero = c.plain == '0';
  int64_t value = 0;
  for (; IsDigit(c.plain); Advance(c), ++length) {
    if (zero && length > 0) return Fault(c.pos, kBadNumber);
    value = value * 10 + (c.plain - '0');
    if (value > largest) return Fault(c.pos, kOffsetOutOfRange);
  }
  for (; length < kPositionFieldWidth; Advance(c), ++length) {
    if (AtEnd(c)) return EndFault(c);
    if (c.plain != ' ') return Fault(c.pos, kMissingPadding);
  }
  offset = static_cast<int32_t>(negative ? -value : value);
  return kGood;
}

// Reads the tag and the records up to the next '#' (or, in the last section, the end of the
// file). A record is counted only once it is complete.
template <typename List>
CatalogReadResult ReadSection(PlainCursor& c, const SectionGrammar& grammar, bool last,
                              List& list) {
  list.count = 0;
  CatalogReadResult result = ReadTag(c, grammar);
  while (result.ok && !AtEnd(c) && (last || c.plain != '#')) {
    if (!IsOneOf(c.plain, grammar.kinds)) {
      return Fault(c.pos, last ? kAfterLastSection : kUnexpectedKind);
    }
    if (list.count >= grammar.maxRecords) return Fault(c.pos, kTooManyRecords);
    ItemRecord& record = list.records[list.count];
    record = ItemRecord{};
    record.kind = static_cast<char>(c.plain);
    Advance(c);
    result = ReadName(c, record);
    if (result.ok && IsOneOf(record.kind, grammar.numberedKinds)) {
      result = ReadPositionField(c, record.offset);
    }
    if (result.ok) ++list.count;
  }
  return result;
}

}  // namespace

CatalogReadResult ReadCatalog(const unsigned char* bytes, size_t n, CatalogContents& out) {
  out.MenuList.count = 0;
  out.NList.count = 0;
  out.CsaList.count = 0;
  out.TList.count = 0;
  if (n == 0) return Fault(0, kEmptyFile);
  PlainCursor c = StartCursor(bytes, n);
  CatalogReadResult result = ReadSection(c, kMenuGrammar, false, out.MenuList);
  if (result.ok) result = ReadSection(c, kNGrammar, false, out.NList);
  if (result.ok) result = ReadSection(c, kCsaGrammar, false, out.CsaList);
  if (result.ok) result = ReadSection(c, kTGrammar, true, out.TList);
  return result;
}

}  // namespace orvcat
