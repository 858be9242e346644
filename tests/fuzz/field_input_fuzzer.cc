// The key decoder and ReadField over arbitrary key bytes.
//
// Input: byte 0 picks the field size (below 128: 1 to 16; from 128: up to 2033, more than the
// window holds), bytes 1 and 2 the row and column where the field starts, the rest are the
// key bytes as a pipe delivers them.
//
// Properties: the decoder gives exactly the keys of a plain reading of the key grammar, under
// a pipe's rules and a terminal's (with Alt combinations), in the same order however it is
// fed; ReadField never stores more than size - 1 characters (the buffer is a heap block of
// exactly size bytes), the cursor never leaves the window, the stored characters stand in
// the cells from the field's start in reverse video, and no cell outside the field's reach
// changes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_decoder.h"
#include "fuzz_check.h"
#include "support/scripted_backend.h"

namespace orvcat::fuzz {
namespace {

constexpr size_t kHeaderBytes = 3;
constexpr unsigned char kEsc = 27;
constexpr int kCells = kWindowRows * kWindowCols;

bool SameKey(const Key& a, const Key& b) {
  return a.code == b.code && a.scan == b.scan;
}

// The key grammar read one byte at a time with no state machine: Esc '[' or Esc 'O', any
// bytes 0x20-0x3F, then one byte 0x40-0x7E is one extended key; a sequence cut by any other
// byte, or by the end, is an extended key and the byte is read afresh; Esc not followed by
// '[' or 'O' is the character 27; 127 is Backspace; every other byte is itself. With alt (a
// terminal's rules), Esc and a following byte other than '[', 'O' and Esc are one extended key.
std::vector<Key> GrammarKeys(const std::string& bytes, bool alt) {
  std::vector<Key> keys;
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i++]);
    if (b != kEsc) {
      keys.push_back(Key{b == 127 ? 8 : b, kScanNone});
      continue;
    }
    const bool more = i < bytes.size();
    if (alt && more && bytes[i] != '[' && bytes[i] != 'O' && bytes[i] != static_cast<char>(kEsc)) {
      ++i;
      keys.push_back(Key{0, kScanExtended});
      continue;
    }
    if (!more || (bytes[i] != '[' && bytes[i] != 'O')) {
      keys.push_back(Key{kEsc, kScanNone});
      continue;
    }
    ++i;
    while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F) ++i;
    if (i < bytes.size() && bytes[i] >= 0x40 && bytes[i] <= 0x7E) ++i;
    keys.push_back(Key{0, kScanExtended});
  }
  return keys;
}

// Feeds every byte, taking a waiting key out before the next byte when take_pending is set
// (as a backend does) or leaving it for FeedKeyByte to hand out.
std::vector<Key> DecodedKeys(const std::string& bytes, bool take_pending, bool alt) {
  KeyDecoder decoder;
  ResetKeyDecoder(decoder, alt);
  std::vector<Key> keys;
  Key key{};
  for (char c : bytes) {
    if (take_pending && TakePendingKey(decoder, &key)) keys.push_back(key);
    if (FeedKeyByte(decoder, static_cast<unsigned char>(c), &key)) keys.push_back(key);
  }
  for (int drained = 0; FlushKeyDecoder(decoder, &key); ++drained) {
    Require(drained < 2, "flushing the decoder comes to an end");
    keys.push_back(key);
  }
  Require(!KeyDecoderWaiting(decoder), "a flushed decoder waits for nothing");
  return keys;
}

void CheckDecoder(const std::string& bytes, bool alt) {
  const std::vector<Key> expected = GrammarKeys(bytes, alt);
  for (bool take_pending : {true, false}) {
    const std::vector<Key> got = DecodedKeys(bytes, take_pending, alt);
    Require(got.size() == expected.size(), "the decoder gives as many keys as the grammar");
    for (size_t i = 0; i < got.size(); ++i) {
      Require(SameKey(got[i], expected[i]), "the decoder gives the grammar's keys in order");
    }
  }
}

// Checks the cursor at every change the console shows.
class BoundsCheckingBackend : public ScriptedBackend {
 public:
  using ScriptedBackend::ScriptedBackend;
  void Show(const Window& window) override {
    Require(window.cursorRow >= 0 && window.cursorRow < window.rows && window.cursorCol >= 0 &&
                window.cursorCol < window.cols,
            "the cursor never leaves the window");
    ScriptedBackend::Show(window);
  }
};

int Linear(const Window& w) {
  return w.cursorRow * w.cols + w.cursorCol;
}

// The cell at a place counted row by row from the window's top left.
const Cell& CellAt(const Window& w, int k) {
  return w.cells[k / w.cols][k % w.cols];
}

bool SameCell(const Cell& a, const Cell& b) {
  return a.ch == b.ch && a.attr == b.attr;
}

void CheckOneField(Console& console, int size) {
  Window& w = console.window;
  const Window before = w;
  const int start = Linear(w);
  std::unique_ptr<char[]> buffer(new char[static_cast<size_t>(size)]);
  const Key ended = ReadField(console, buffer.get(), size);

  Require(ended.code == 13 || ended.code == 10 || ended.code == 0,
          "a field ends at Enter, Ctrl+Enter or an extended key");
  const void* nul = std::memchr(buffer.get(), '\0', static_cast<size_t>(size));
  Require(nul != nullptr, "the field is terminated within its size");
  const int length = static_cast<int>(static_cast<const char*>(nul) - buffer.get());
  Require(length <= size - 1, "the field holds at most size - 1 characters");
  Require(start + length <= kCells - 1, "no character is stored on the bottom-right cell");
  Require(Linear(w) == start + length, "the cursor stands right after the stored characters");

  // The cells a field can touch: one per character it can store.
  const int reach = start + (size - 1 < kCells - 1 - start ? size - 1 : kCells - 1 - start);
  bool untouched = true;
  for (int k = 0; k < kCells; ++k) {
    if (k < start || k >= reach) untouched = untouched && SameCell(CellAt(w, k), CellAt(before, k));
  }
  Require(untouched, "no cell outside the field's reach changes");
  for (int i = 0; i < length; ++i) {
    const Cell& cell = CellAt(w, start + i);
    Require(
        cell.ch == static_cast<uint8_t>(buffer[static_cast<size_t>(i)]) && cell.attr == w.textAttr,
        "each stored character stands in its cell in the field's attribute");
  }
}

void CheckFields(const std::string& keys, int size, int row, int col) {
  BoundsCheckingBackend backend(keys);
  static Console console;
  OpenConsole(console, backend);
  Window* window = MakeWindow(console, kWindowRows, kWindowCols, kAttrCyan);
  Require(window != nullptr, "the window is made");
  Require(DisplayWindow(console, window, WindowLocation{QueryDisplay(console), 0, 0}) != nullptr,
          "the window is shown");
  PlaceCursor(console, row, col);
  SetTextAttribute(console, window, kAttrReverse);
  // Every field but the last takes at least one key byte.
  for (size_t fields = 0; fields <= keys.size(); ++fields) {
    CheckOneField(console, size);
    if (backend.next >= keys.size()) break;
  }
  // The last field takes any key the decoder still holds; then the end of input ends it.
  CheckOneField(console, size);
}

}  // namespace
}  // namespace orvcat::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < orvcat::fuzz::kHeaderBytes) return 0;
  const int fieldSize = data[0] < 128 ? 1 + data[0] % 16 : 1 + (data[0] - 128) * 16;
  const int row = data[1] % orvcat::kWindowRows;
  const int col = data[2] % orvcat::kWindowCols;
  const std::string keys(reinterpret_cast<const char*>(data) + orvcat::fuzz::kHeaderBytes,
                         size - orvcat::fuzz::kHeaderBytes);
  orvcat::fuzz::CheckDecoder(keys, false);
  orvcat::fuzz::CheckDecoder(keys, true);
  orvcat::fuzz::CheckFields(keys, fieldSize, row, col);
  return 0;
}
