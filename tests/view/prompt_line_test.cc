// The reader's prompt fed key by key: what Enter, Esc, Ctrl+G, Backspace and Tab leave, and the
// keys it refuses.

#include "view/prompt_line.h"

#include <gtest/gtest.h>

#include <string>

namespace orvcat::view {
namespace {

using namespace std::string_literals;

// One row of the table below: its keys go one by one into a fresh prompt, and the result, text and
// bells are compared after the last key, so a row states the end and not each step.
struct PromptCase {
  const char* what;
  // Held as std::string because a C string would stop at the NUL: "a\0b"s feeds three keys, not
  // one.
  std::string keys;  // one key a byte; a NUL byte is an extended key (an arrow)
  PromptResult result;
  const char* text;
  // The total over all the keys: "abcdef" on a line of four rings twice, for e and for f.
  int bells;
};

TEST(PromptLine, KeysLeaveTheAnswerAndSayWhereItStands) {
  const PromptCase cases[] = {
      {"typed and taken", "glo\r", PromptResult::kTaken, "glo", 0},
      {"line feed takes too", "ab\n", PromptResult::kTaken, "ab", 0},
      {"an empty Enter asks nothing", "\r", PromptResult::kCancelled, "", 0},
      {"emptied, then Enter", "a\b\r", PromptResult::kCancelled, "", 0},
      {"Esc is no character", "gl\x1b", PromptResult::kCancelled, "gl", 0},
      {"Ctrl+G cancels", "gl\x07", PromptResult::kCancelled, "gl", 0},
      {"Backspace and Delete",
       "abc\b\x7f"
       "d",
       PromptResult::kEditing, "ad", 0},
      {"Backspace on nothing rings", "\b", PromptResult::kEditing, "", 1},
      {"an extended key rings and types nothing", "a\0b"s, PromptResult::kEditing, "ab", 1},
      {"other control keys ring", "\x01x\x0b", PromptResult::kEditing, "x", 2},
      {"Tab without completion rings", "a\t", PromptResult::kEditing, "a", 1},
      {"bytes from 0x80 are characters", "\x82\xe9", PromptResult::kEditing, "\x82\xe9", 0},
      {"the line holds four", "abcdef", PromptResult::kEditing, "abcd", 2},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.what);
    PromptLine line(4);
    PromptResult result = PromptResult::kEditing;
    for (const char ch : c.keys) {
      // Only a row's last key may end the prompt; a key after that stops the whole test, later
      // rows included.
      ASSERT_EQ(result, PromptResult::kEditing) << "keys after the prompt ended";
      // Without the cast, 0x82 would come out negative where char is signed, instead of 130.
      const int code = static_cast<unsigned char>(ch);
      result = line.Feed(code == 0 ? Key{0, kScanExtended, KeyName::kUp} : Key{code, kScanNone});
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(line.text(), c.text);
    EXPECT_EQ(line.bells(), c.bells);
  }
}

TEST(PromptLine, TabHandsTheTextToTheCompletionWithinTheLine) {
  int calls = 0;
  // The completion edits the text in place and may overfill it: ten characters come back for "hi",
  // and the line of six keeps "HIGH W".
  PromptLine line(6, [&](std::string& text) {
    ++calls;
    if (text == "hi") text = "HIGH WATER";
  });
  for (const char ch : std::string("hi\t")) line.Feed({ch, kScanNone});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(line.text(), "HIGH W");
  EXPECT_EQ(line.Feed({'\r', kScanNone}), PromptResult::kTaken);
  // The end of the keys leaves the prompt as Esc does.
  PromptLine ended(6);
  EXPECT_EQ(ended.Feed({0, kScanEndOfInput}), PromptResult::kCancelled);
}

}  // namespace
}  // namespace orvcat::view
