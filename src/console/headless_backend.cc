#include "console/headless_backend.h"

#include <unistd.h>

#include "base/fd_io.h"
#include "console/symbol_output.h"

namespace orvcat {

HeadlessBackend::HeadlessBackend(int in_fd, int out_fd)
    : outFd_(out_fd), outIsTerminal_(isatty(out_fd) == 1) {
  // A pipe's bytes come when they come: an Esc waits for the next one however long it takes.
  OpenKeyReader(keys_, in_fd, kNoEscapeWait, false);
}

DisplayInfo HeadlessBackend::Query() {
  return DisplayInfo{1, 0};
}

bool HeadlessBackend::Fits(int, int) {
  return true;
}

bool HeadlessBackend::ScreenSize(int*, int*) {
  return false;
}

void HeadlessBackend::Show(const Window&) {}

Key HeadlessBackend::ReadKey() {
  return ReadNextKey(keys_);
}

void HeadlessBackend::Bell() {}

void HeadlessBackend::PrintOut(const char* bytes, size_t n) {
  // Nothing can be told about a standard output that refuses bytes; the print is dropped.
  if (outIsTerminal_) {
    WriteScreenSymbols(outFd_, bytes, n);
  } else {
    WriteAll(outFd_, bytes, n);
  }
}

void HeadlessBackend::Restore() {}

}  // namespace orvcat
