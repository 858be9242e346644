// How a text is read: the one definition of each rule scan, lint and dump share.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvcat {

// How a catalog run reads a text: the one definition of each rule that the scanner, lint and
// dump share.

// The most characters one read of the text delivers; within a line, reads begin this many
// bytes apart.
inline constexpr int kReadLength = 80;
// The raw bytes one read can need: 80 characters, and the LF after a CR that ends them.
inline constexpr size_t kReadBytesMax = kReadLength + 1;

// A DOS text ends at its first 0x1A byte; nothing after it is part of the text.
inline constexpr char kEndOfText = 0x1A;

// The byte that begins a marker line, in front of its kind letter.
inline constexpr char kMarkerBar = '|';
// Where a marker line's name begins: the fourth character; the third is never read.
inline constexpr int kNameStart = 3;
// The kind letters of the marker lines a catalog holds, upper case only.
inline constexpr std::string_view kKindLetters = "MNTCSA";

// Indexed by a byte: whether it is one of kKindLetters. A table, as lint asks it at every read
// that begins with '|'.
inline constexpr std::array<bool, 256> kIsKindLetter = [] {
  std::array<bool, 256> table{};
  for (const char c : kKindLetters) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// Whether c is one of kKindLetters.
constexpr bool IsKindLetter(char c) {
  return kIsKindLetter[static_cast<unsigned char>(c)];
}

// Whether read (one read of a text, from a line start or a read start of it) is a marker
// read: the marker bar, then a kind letter. False for a read of fewer than two characters.
constexpr bool IsMarkerRead(std::string_view read) {
  return read.size() >= 2 && read[0] == kMarkerBar && IsKindLetter(read[1]);
}

// A byte that may stand before the '|' of a line that looks like a marker line, and that a
// reader sees as nothing or as a blank: a blank, a tab, or a control byte (DEL among them)
// other than the LF and the CR, which end lines.
constexpr bool IsLeadByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return c == ' ' || (u < 0x20 && c != '\n' && c != '\r') || u == 0x7F;
}

// A lead byte other than the blank and the tab: one that a reader does not see.
constexpr bool IsUnseenByte(char c) {
  return IsLeadByte(c) && c != ' ' && c != '\t';
}

// The largest offset a catalog record holds: its field has 32 bits, signed.
inline constexpr int64_t kOffsetMax = 2147483647;

// The first offset at or after at where a read begins, on a line one of whose reads begins at
// line_start (the line's start, or any read start of it; one after at is itself the answer):
// a read begins at the line start and every kReadLength bytes after it, up to the line's LF.
// Offset: a raw offset of the text, or an index into a buffer of it.
template <typename Offset>
constexpr Offset ReadStartAtOrAfter(Offset line_start, Offset at) {
  constexpr auto kLength = static_cast<Offset>(kReadLength);
  if (at <= line_start) return line_start;
  return line_start + (at - line_start + kLength - 1) / kLength * kLength;
}

}  // namespace orvcat
