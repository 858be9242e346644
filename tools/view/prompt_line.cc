/*
 * Edits one answer key by key: Feed changes the text, counts refused keys and reports whether the
 * prompt goes on; drawing and ringing are left to the caller.
 */
#include "view/prompt_line.h"

namespace orvcat::view {
namespace {

constexpr int kCtrlG = 7;
constexpr int kTab = 9;
constexpr int kLineFeed = '\n';
constexpr int kEnter = '\r';
constexpr int kEscape = 27;
constexpr int kDelete = 0x7F;

}  // namespace

PromptResult PromptLine::Feed(const Key& key) {
  // A resize carries no character: the caller draws the prompt again.
  if (key.scan == kScanResize) return PromptResult::kEditing;
  if (key.scan == kScanEndOfInput) return PromptResult::kCancelled;
  switch (key.code) {
    case kEnter:
    case kLineFeed:
      return text_.empty() ? PromptResult::kCancelled : PromptResult::kTaken;
    case kEscape:
    case kCtrlG:
      return PromptResult::kCancelled;
    case kBackspace:
    case kDelete:
      if (text_.empty()) {
        ++bells_;
      } else {
        text_.pop_back();
      }
      return PromptResult::kEditing;
    case kTab:
      if (completion_ == nullptr) {
        ++bells_;
      } else {
        completion_(text_);
        // A completion may lengthen the text past the capacity that typing keeps to, so it is cut
        // back here.
        if (text_.size() > capacity_) text_.resize(capacity_);
      }
      return PromptResult::kEditing;
    default:
      break;
  }
  // An extended key has code 0, so it is refused here along with the control keys.
  if (key.code < ' ' || text_.size() >= capacity_) {
    ++bells_;
    return PromptResult::kEditing;
  }
  text_.push_back(static_cast<char>(key.code));
  return PromptResult::kEditing;
}

}  // namespace orvcat::view
