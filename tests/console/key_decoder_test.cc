#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvcat {
namespace {

constexpr int kExt = -1;  // an extended key in the tables

std::vector<int> Codes(const std::vector<Key>& keys) {
  std::vector<int> codes;
  for (const Key& key : keys) {
    const bool extended = key.scan == kScanExtended;
    EXPECT_TRUE(extended ? key.code == 0 : key.scan == kScanNone);
    codes.push_back(extended ? kExt : key.code);
  }
  return codes;
}

// Decodes bytes and flushes at the end. take_each: as an interactive reader does, any waiting
// key is taken before the next byte is fed; otherwise waiting keys must come out of later
// feeds and the flush in the same order.
std::vector<Key> Decode(const std::string& bytes, bool take_each, bool alt = false) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder, alt);
  std::vector<Key> keys;
  Key key;
  for (unsigned char byte : bytes) {
    if (FeedKeyByte(decoder, byte, &key)) keys.push_back(key);
    while (take_each && TakePendingKey(decoder, &key)) keys.push_back(key);
  }
  while (FlushKeyDecoder(decoder, &key)) keys.push_back(key);
  EXPECT_FALSE(KeyDecoderWaiting(decoder));
  return keys;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::vector<int> codes;
};

const DecodeCase kCases[] = {
    {"plain bytes", "a1 ~", {'a', '1', ' ', '~'}},
    {"field enders", "\r\n", {13, 10}},
    {"backspace and delete", "\b\x7f", {8, 8}},
    {"ctrl g and tab", "\x07\t", {7, 9}},
    {"high bytes and 8-bit csi", "\x80\x9b\xff", {0x80, 0x9b, 0xff}},
    {"nul byte is code 0 like Ctrl+@", std::string("\0", 1), {0}},
    {"cursor up", "\x1b[A", {kExt}},
    {"f1 csi", "\x1b[11~", {kExt}},
    {"f1 ss3", "\x1bOP", {kExt}},
    {"modified cursor", "\x1b[1;5A", {kExt}},
    {"modified ss3", "\x1bO1;2P", {kExt}},
    {"intermediate byte", "\x1b[1 q", {kExt}},
    {"long sequence", "\x1b[" + std::string(300, '1') + "~", {kExt}},
    {"two sequences", "\x1b[A\x1b[6~", {kExt, kExt}},
    {"sequence then char", "\x1b[Dx", {kExt, 'x'}},
    {"lone esc at end", "\x1b", {27}},
    {"esc then char", "\x1bx", {27, 'x'}},
    {"esc then enter", "\x1b\r", {27, 13}},
    {"esc then delete", "\x1b\x7f", {27, 8}},
    {"esc esc", "\x1b\x1b", {27, 27}},
    {"esc then sequence", "\x1b\x1b[A", {27, kExt}},
    {"cut after bracket", "\x1b[", {kExt}},
    {"cut inside parameters", "\x1b[1;", {kExt}},
    {"cut after O", "\x1bO", {kExt}},
    {"control byte cuts", "\x1b[1\ry", {kExt, 13, 'y'}},
    {"esc cuts", "\x1b[1\x1bOQ", {kExt, kExt}},
    {"high byte cuts ss3", "\x1bO\xe9", {kExt, 0xe9}},
    {"waiting keys in a row",
     "\x1b"
     "a\x1b"
     "b",
     {27, 'a', 27, 'b'}},
};

TEST(KeyDecoder, DecodesTable) {
  for (const DecodeCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(Decode(c.bytes, true)), c.codes);
    EXPECT_EQ(Codes(Decode(c.bytes, false)), c.codes);
  }
}

// A terminal's rules: Esc with a byte that begins no sequence is an Alt combination, one
// extended key; everything else decodes as above.
const DecodeCase kAltCases[] = {
    {"alt x", "\x1bx", {kExt}},
    {"alt enter", "\x1b\r", {kExt}},
    {"alt backspace", "\x1b\x7f", {kExt}},
    {"alt high byte", "\x1b\xe9", {kExt}},
    {"alt then char",
     "\x1b"
     "ab",
     {kExt, 'b'}},
    {"two alt keys",
     "\x1b"
     "a\x1b"
     "b",
     {kExt, kExt}},
    {"lone esc at end", "\x1b", {27}},
    {"esc esc", "\x1b\x1b", {27, 27}},
    {"esc then sequence", "\x1b\x1b[A", {27, kExt}},
    {"cursor up", "\x1b[A", {kExt}},
    {"f1 ss3", "\x1bOP", {kExt}},
    {"sequence then char", "\x1b[Dx", {kExt, 'x'}},
    {"cut sequence", "\x1b[1\ry", {kExt, 13, 'y'}},
};

TEST(KeyDecoder, DecodesAltCombinationsOnATerminal) {
  for (const DecodeCase& c : kAltCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Codes(Decode(c.bytes, true, true)), c.codes);
    EXPECT_EQ(Codes(Decode(c.bytes, false, true)), c.codes);
  }
}

TEST(KeyDecoder, WaitsOnlyInsideEscape) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder);
  Key key;
  EXPECT_FALSE(FeedKeyByte(decoder, 0x1b, &key));
  EXPECT_TRUE(KeyDecoderWaiting(decoder));
  EXPECT_FALSE(FeedKeyByte(decoder, '[', &key));
  EXPECT_TRUE(KeyDecoderWaiting(decoder));
  EXPECT_TRUE(FeedKeyByte(decoder, 'B', &key));
  EXPECT_FALSE(KeyDecoderWaiting(decoder));
  EXPECT_FALSE(FlushKeyDecoder(decoder, &key));
  EXPECT_FALSE(TakePendingKey(decoder, &key));
}

// Every string of four bytes drawn from the bytes that matter decodes the same way whether
// waiting keys are taken at once or left to later feeds, and leaves the decoder idle, under
// both rules.
TEST(KeyDecoder, FeedingOrderNeverChangesTheKeys) {
  const std::string alphabet = std::string("\0\x07\b\n\r\x1b[O1;~ AP\x7f\x80\xff", 17);
  const size_t n = alphabet.size();
  for (bool alt : {false, true}) {
    for (size_t i = 0; i < n * n * n * n; ++i) {
      std::string bytes;
      for (size_t k = i; bytes.size() < 4; k /= n) bytes.push_back(alphabet[k % n]);
      const std::vector<Key> taken = Decode(bytes, true, alt);
      const std::vector<Key> fed = Decode(bytes, false, alt);
      ASSERT_EQ(Codes(taken), Codes(fed)) << "bytes index " << i << " alt " << alt;
      ASSERT_LE(taken.size(), bytes.size()) << "bytes index " << i << " alt " << alt;
    }
  }
}

// The cursor and paging keys are told apart, as xterm and the Linux console send them; other
// sequences stay extended keys with no name, and a cut sequence names nothing.
TEST(KeyDecoder, NamesTheCursorAndPagingKeys) {
  const struct {
    std::string bytes;
    KeyName name;
  } kNamed[] = {
      {"\x1B[A", KeyName::kUp},        {"\x1BOA", KeyName::kUp},
      {"\x1B[B", KeyName::kDown},      {"\x1B[5~", KeyName::kPageUp},
      {"\x1B[6~", KeyName::kPageDown}, {"\x1B[H", KeyName::kHome},
      {"\x1B[1~", KeyName::kHome},     {"\x1BOF", KeyName::kEnd},
      {"\x1B[4~", KeyName::kEnd},      {"\x1B[15~", KeyName::kOther},
      {"\x1B[1;5A", KeyName::kUp},     {"\x1B[5;2~", KeyName::kOther},
      {"\x1B[5", KeyName::kOther},     {"\x1B[D", KeyName::kLeft},
      {"\x1BOC", KeyName::kRight},     {"\x1B[Z", KeyName::kBackTab},
  };
  for (const auto& c : kNamed) {
    const std::vector<Key> keys = Decode(c.bytes, true);
    ASSERT_EQ(keys.size(), 1u) << c.bytes.substr(1);
    EXPECT_EQ(keys[0].scan, kScanExtended) << c.bytes.substr(1);
    EXPECT_EQ(keys[0].name, c.name) << c.bytes.substr(1);
  }
}

}  // namespace
}  // namespace orvcat
