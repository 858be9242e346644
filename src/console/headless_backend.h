#pragma once

#include "console/console.h"
#include "console/key_decoder.h"

namespace orvcat {

// The console without a terminal: nothing is drawn, keys are bytes read from in_fd, prints go
// to out_fd unchanged, and the bell is silent.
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
  bool FillInput();
  int in_fd_;
  int out_fd_;
  KeyDecoder decoder_;
  unsigned char input_[256];
  int input_begin_ = 0;
  int input_end_ = 0;
  bool input_ended_ = false;
};

}  // namespace orvcat
