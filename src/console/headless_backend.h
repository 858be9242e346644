// The console backend without a terminal: keys from a descriptor, prints passed on.
#pragma once

#include "console/console.h"
#include "console/key_reader.h"

namespace orvcat {

// The console without a terminal: nothing is drawn, keys are bytes read from in_fd (its end
// ends a field, as the end of the keys), and the bell is silent. Prints go to out_fd
// unchanged when it is a file or a pipe, and as the screen's symbols when it is a terminal,
// so that no byte of a name can command it.
class HeadlessBackend : public ConsoleBackend {
 public:
  HeadlessBackend(int in_fd, int out_fd);
  DisplayInfo Query() override;
  bool Fits(int rows, int cols) override;
  // No screen, so no size: false.
  bool ScreenSize(int* rows, int* cols) override;
  void Show(const Window& window) override;
  Key ReadKey() override;
  void Bell() override;
  void PrintOut(const char* bytes, size_t n) override;
  void Restore() override;

 private:
  int outFd_;
  bool outIsTerminal_;
  KeyReader keys_;
};

}  // namespace orvcat
