#pragma once

#include "console/console.h"
#include "console/key_reader.h"

namespace orvcat {

// The console without a terminal: nothing is drawn, keys are bytes read from in_fd (its end
// ends a field, as the end of the keys), prints go to out_fd unchanged, and the bell is silent.
class HeadlessBackend : public ConsoleBackend {
 public:
  HeadlessBackend(int in_fd, int out_fd);
  DisplayInfo Query() override;
  bool Fits(int rows, int cols) override;
  void Show(const Window& window) override;
  Key ReadKey() override;
  void Bell() override;
  void PrintOut(const char* bytes, size_t n) override;
  void Restore() override;

 private:
  int outFd_;
  KeyReader keys_;
};

}  // namespace orvcat
