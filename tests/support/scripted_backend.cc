/*
 * Feeds scripted bytes through the key decoder one key per call, and keeps counts and the last
 * window for the test to inspect.
 */
#include "support/scripted_backend.h"

#include <utility>

namespace orvcat {

ScriptedBackend::ScriptedBackend(std::string key_bytes, int screen_rows, int screen_cols)
    : keys(std::move(key_bytes)), rows(screen_rows), cols(screen_cols) {
  ResetKeyDecoder(decoder_);
}

bool ScriptedBackend::Fits(int want_rows, int want_cols) {
  return want_rows <= rows && want_cols <= cols;
}

bool ScriptedBackend::ScreenSize(int* screen_rows, int* screen_cols) {
  *screen_rows = rows;
  *screen_cols = cols;
  return true;
}

void ScriptedBackend::Show(const Window& window) {
  ++shows;
  shown = window;
}

Key ScriptedBackend::ReadKey() {
  ++keysRead;
  Key key;
  // Keys the decoder already holds go out before another byte is taken, which keeps them in script
  // order.
  if (TakePendingKey(decoder_, &key)) return key;
  while (next < keys.size()) {
    if (FeedKeyByte(decoder_, static_cast<unsigned char>(keys[next++]), &key)) return key;
  }
  if (FlushKeyDecoder(decoder_, &key)) return key;
  return Key{0, kScanEndOfInput};
}

std::string CellText(const Window& window, int row, int col, int n) {
  std::string text;
  // Stops at the window's right edge: with 80 columns, col 78 and n 5 give two characters. The row
  // is not checked.
  for (int c = col; c < col + n && c < window.cols; ++c) {
    text.push_back(static_cast<char>(window.cells[row][c].ch));
  }
  return text;
}

}  // namespace orvcat
