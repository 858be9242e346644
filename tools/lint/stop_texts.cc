#include "lint/stop_texts.h"

#include <cstring>
#include <string_view>

#include "console/console.h"
#include "driver/stop_messages.h"

namespace orvcat::lint {
namespace {

// Keeps what orvcat prints instead of showing it, so that lint quotes the program's own texts.
class CapturedPrints : public ConsoleBackend {
 public:
  DisplayInfo Query() override { return {}; }
  bool Fits(int, int) override { return false; }
  void Show(const Window&) override {}
  Key ReadKey() override { return {}; }
  void Bell() override {}
  void PrintOut(const char* bytes, size_t n) override {
    const size_t room = sizeof printed_ - 1 - length_;
    const size_t kept = n < room ? n : room;
    std::memcpy(printed_ + length_, bytes, kept);
    length_ += kept;
    printed_[length_] = '\0';
  }
  void Restore() override {}
  std::string_view printed() const { return {printed_, length_}; }

 private:
  char printed_[256] = {};
  size_t length_ = 0;
};

}  // namespace

void FirstStopText(RunStop stop, int16_t a_count, int32_t t_count, char out[kStopTextStorage]) {
  CapturedPrints prints;
  Console console{};
  OpenConsole(console, prints);
  RunOutcome outcome{};
  outcome.stop = stop;
  outcome.aCount = a_count;
  outcome.tCount = t_count;
  PrintStopMessage(console, outcome, "");
  // Every text begins with a line feed; the first ends where the second begins.
  std::string_view text = prints.printed();
  if (!text.empty() && text[0] == '\n') text.remove_prefix(1);
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  const size_t n = text.size() < kStopTextStorage - 1 ? text.size() : kStopTextStorage - 1;
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace orvcat::lint
