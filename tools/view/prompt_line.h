// The reader's prompt: a line of text edited key by key, taken with Enter, left with Esc.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "console/key.h"

namespace orvcat::view {

// Where a prompt stands after a key.
enum class PromptResult {
  kEditing,    // the answer goes on
  kTaken,      // Enter took a non-empty answer
  kCancelled,  // Esc, Ctrl+G, or Enter on an empty answer: nothing is asked
};

// One answer being typed, at most capacity bytes. Printable characters (and every byte from
// 0x80) are typed in; Backspace takes the last back; Tab hands the text to the completion,
// when there is one, which may change it; extended keys and other control keys ring.
class PromptLine {
 public:
  using Completion = std::function<void(std::string& text)>;

  explicit PromptLine(size_t capacity, Completion completion = nullptr)
      : capacity_(capacity), completion_(std::move(completion)) {}

  // Takes key and says where the prompt stands after it.
  PromptResult Feed(const Key& key);

  const std::string& text() const { return text_; }
  // How many keys were refused since the prompt was opened: a full line, an unknown key.
  int bells() const { return bells_; }

 private:
  size_t capacity_;
  Completion completion_;
  std::string text_;
  int bells_ = 0;
};

}  // namespace orvcat::view
