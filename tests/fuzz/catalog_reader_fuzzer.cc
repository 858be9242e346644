// The catalog reader over arbitrary bytes.
//
// Input: byte 0 picks the mode, the rest is the file. With an even byte 0 the rest is taken as
// stored bytes; with an odd one it is taken as plain bytes and transformed first, so that the
// fuzzer's mutations of a valid catalog reach deep into the parser instead of failing at the
// first section tag.
//
// Properties: the reader never reads out of bounds (the file is a heap copy of exactly its
// size); a fault lies within the file; the records read before a fault, written out again, are
// a prefix of the plain bytes that ends before the fault; and a file read without a fault is,
// byte for byte, what the writer makes of the records read.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "catalog/catalog_reader.h"
#include "catalog/catalog_writer.h"
#include "catalog/scrambler.h"
#include "fuzz_check.h"

namespace orvcat::fuzz {
namespace {

constexpr int kPositionFieldWidth = 7;

void AppendRecord(std::string& out, const ItemRecord& record, bool numbered) {
  out.push_back(record.kind);
  out.append(record.name);
  out.push_back('|');
  if (!numbered) return;
  char digits[12];
  const int n = FormatOffset(record.offset, digits);
  out.append(digits, static_cast<size_t>(n));
  for (int i = n; i < kPositionFieldWidth; ++i) out.push_back(' ');
}

template <typename List>
void AppendSection(std::string& out, const char* tag, const List& list, const char* numbered) {
  out.append(tag);
  for (int i = 0; i < list.count; ++i) {
    const ItemRecord& record = list.records[i];
    Require(std::memchr(record.name, '\0', kNameStorage) != nullptr, "a name is terminated");
    Require(std::strlen(record.name) <= static_cast<size_t>(kNameMax), "a name has at most 12");
    AppendRecord(out, record, std::strchr(numbered, record.kind) != nullptr);
  }
}

// The plain bytes of the sections read, up to the last one that holds a record (all four when
// all is set): what the writer makes of them.
std::string WriteOut(const CatalogContents& c, bool all) {
  const int last = all                    ? 3
                   : c.TList.count > 0    ? 3
                   : c.CsaList.count > 0  ? 2
                   : c.NList.count > 0    ? 1
                   : c.MenuList.count > 0 ? 0
                                          : -1;
  std::string out;
  if (last >= 0) AppendSection(out, "#MK|", c.MenuList, "TM");
  if (last >= 1) AppendSection(out, "#JJ|", c.NList, "N");
  if (last >= 2) AppendSection(out, "#CZ|", c.CsaList, "C");
  if (last >= 3) AppendSection(out, "#AA|", c.TList, "T");
  return out;
}

std::string Plain(const unsigned char* stored, size_t n) {
  Scrambler state;
  ScramblerReset(state);
  std::string plain(n, '\0');
  for (size_t i = 0; i < n; ++i) plain[i] = static_cast<char>(UnscrambleByte(state, stored[i]));
  return plain;
}

}  // namespace
}  // namespace orvcat::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvcat;
  using orvcat::fuzz::Require;
  if (size < 1) return 0;
  const bool scrambleFirst = (data[0] & 1) != 0;
  const size_t n = size - 1;
  // Exactly n bytes on the heap, so a read past the end is a sanitizer report.
  std::unique_ptr<unsigned char[]> file(new unsigned char[n == 0 ? 1 : n]);
  std::memcpy(file.get(), data + 1, n);
  if (scrambleFirst) {
    Scrambler state;
    ScramblerReset(state);
    for (size_t i = 0; i < n; ++i) file[i] = ScrambleByte(state, file[i]);
  }

  static CatalogContents contents;
  const CatalogReadResult result = ReadCatalog(file.get(), n, contents);
  const std::string plain = fuzz::Plain(file.get(), n);
  if (result.ok) {
    Require(fuzz::WriteOut(contents, true) == plain,
            "a file read without a fault is what the writer makes of its records");
    return 0;
  }
  Require(result.fault != nullptr && result.fault[0] != '\0', "a fault is named");
  Require(result.faultPosition <= n, "a fault lies within the file or at its end");
  const std::string before = fuzz::WriteOut(contents, false);
  Require(before.size() <= result.faultPosition, "the records read before a fault end before it");
  Require(plain.compare(0, before.size(), before) == 0,
          "the records read before a fault are the file's first bytes");
  return 0;
}
