// The reader's keys: each key, the screens it works on, what it does and how the keys screen
// and the hint rows name it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "console/key.h"

namespace orvcat::view {

enum class Screen { kMenu, kIndex, kTList, kCsaList, kTopic, kKeys, kCheck };

enum class Action {
  kNone,
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kPageOn,  // Space: a page on, the list's top left where it is
  kHome,
  kEnd,
  kOpen,
  kMenu,
  kIndex,
  kTList,
  kCsaList,
  kIndexSearch,
  kIndexNext,
  kFind,  // '/': the index narrowed to names, or a search in the topic or the check
  kTopicNext,
  kBack,
  kCheck,
  kKeys,
  kQuit,
};

// The screens a key works on, one bit each by Screen.
using ScreenSet = unsigned;
constexpr ScreenSet ScreenBit(Screen screen) {
  return 1u << static_cast<unsigned>(screen);
}
inline constexpr ScreenSet kListScreens = ScreenBit(Screen::kMenu) | ScreenBit(Screen::kIndex) |
                                          ScreenBit(Screen::kTList) | ScreenBit(Screen::kCsaList);
inline constexpr ScreenSet kTextScreens = ScreenBit(Screen::kTopic) | ScreenBit(Screen::kCheck);
inline constexpr ScreenSet kReadScreens = kListScreens | kTextScreens;

// One key of the reader. A key line of the keys screen stands with the first key of the keys
// it names; the keys it also names have none. A key named twice (one label for some screens,
// another for others) does the same action on each.
struct KeyBinding {
  int code;      // the key's character; 0 for an extended key
  KeyName name;  // the extended key, when code is 0
  Action action;
  ScreenSet screens;  // where the hint row names it with label
  const char* help;   // its text on the keys screen, "\n" ending each line; "" for none
  const char* label;  // its label on the hint row of those screens; nullptr for none
};

// Every key of the reader, in the order the keys screen and the hint rows name them.
std::span<const KeyBinding> KeyTable();

// What key does; kNone for a key the reader does not take.
Action ActionOf(const Key& key);

// The rows of the keys screen, its title first.
std::vector<std::string> KeysScreenRows();

// The hint row of screen at most cols wide: the labels of its keys two blanks apart, whole
// labels dropped from the right (never "? keys" and "q quit") until it fits.
std::string PromptRow(Screen screen, int cols);

}  // namespace orvcat::view
