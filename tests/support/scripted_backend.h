// A console backend for in-process tests: scripted keys, everything recorded.
#pragma once

#include <string>

#include "console/console.h"
#include "console/key_decoder.h"

namespace orvcat {

// A console backend for in-process tests. Keys come from the bytes of `keys` through the
// KeyDecoder, as a pipe would deliver them (so "\x1b[11~" is one extended key and the end of
// the string is the end of input); everything the console does to it is recorded in the
// public fields. Fits and ScreenSize answer from `rows` and `cols`, the screen's size.
class ScriptedBackend : public ConsoleBackend {
 public:
  explicit ScriptedBackend(std::string key_bytes = "", int screen_rows = kWindowRows,
                           int screen_cols = kWindowCols);

  DisplayInfo Query() override { return display; }
  bool Fits(int want_rows, int want_cols) override;
  bool ScreenSize(int* screen_rows, int* screen_cols) override;
  void Show(const Window& window) override;
  Key ReadKey() override;
  void Bell() override { ++bells; }
  void PrintOut(const char* bytes, size_t n) override { printed.append(bytes, n); }
  void Restore() override { ++restores; }

  std::string keys;  // the key bytes still to be read, from `next` on
  size_t next = 0;
  int rows;
  int cols;
  DisplayInfo display{1, 0};
  int bells = 0;
  int shows = 0;        // Show calls
  Window shown{};       // the window as the last Show saw it (valid when shows > 0)
  std::string printed;  // every PrintOut, concatenated
  int restores = 0;
  int keysRead = 0;  // ReadKey calls, the end-of-input answers included

 private:
  KeyDecoder decoder_;
};

// The characters of n cells from (row, col), without wrapping to the next row.
std::string CellText(const Window& window, int row, int col, int n);

}  // namespace orvcat
