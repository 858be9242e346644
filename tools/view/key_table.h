// The reader's keys: each key, what it does and how the keys screen and the prompt rows name it.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "console/key.h"

namespace orvcat::view {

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
  kTopicSearch,
  kTopicNext,
  kBack,
  kCheck,
  kKeys,
  kQuit,
};

// One key of the reader. A key line of the keys screen, or a label of a prompt row, stands
// with the first key of the keys it names; the keys it also names have none.
struct KeyBinding {
  int code;      // the key's character; 0 for an extended key
  KeyName name;  // the extended key, when code is 0
  Action action;
  const char* help;        // its text on the keys screen, "\n" ending each line; "" for none
  const char* listLabel;   // its label on the prompt row of a list; nullptr for none
  const char* topicLabel;  // its label on the prompt row of a topic or the check
};

// Every key of the reader, in the order the keys screen and the prompt rows name them.
std::span<const KeyBinding> KeyTable();

// What key does; kNone for a key the reader does not take.
Action ActionOf(const Key& key);

// The rows of the keys screen, its title first.
std::vector<std::string> KeysScreenRows();

// The prompt row of a list (the menu, the index, the T and C/S/A lists) or, with topic, of a
// topic or the check.
std::string PromptRow(bool topic);

}  // namespace orvcat::view
