#include "view/key_table.h"

#include <array>

namespace orvcat::view {
namespace {

constexpr int kEnterCode = '\r';
constexpr int kLineFeedCode = '\n';

constexpr std::array<KeyBinding, 23> kKeys{{
    {0, KeyName::kUp, Action::kUp,
     "  Up, Down, PgUp, PgDn, Space,    move the bar, or scroll the topic\n  Home, End\n", nullptr,
     "arrows PgUp PgDn Space Home End"},
    {0, KeyName::kDown, Action::kDown, "", nullptr, nullptr},
    {0, KeyName::kPageUp, Action::kPageUp, "", nullptr, nullptr},
    {0, KeyName::kPageDown, Action::kPageDown, "", nullptr, nullptr},
    {' ', KeyName::kOther, Action::kPageOn, "", nullptr, nullptr},
    {0, KeyName::kHome, Action::kHome, "", nullptr, nullptr},
    {0, KeyName::kEnd, Action::kEnd, "", nullptr, nullptr},
    {kEnterCode, KeyName::kOther, Action::kOpen,
     "  Enter                           open the topic under the bar\n", "Enter open", nullptr},
    {kLineFeedCode, KeyName::kOther, Action::kOpen, "", nullptr, nullptr},
    {'m', KeyName::kOther, Action::kMenu, "  m   main menu     ", "m menu", nullptr},
    {'x', KeyName::kOther, Action::kIndex, "x   index     ", "x index", nullptr},
    {'t', KeyName::kOther, Action::kTList, "t   T list     ", "t T list", nullptr},
    {'c', KeyName::kOther, Action::kCsaList, "c   C/S/A list\n", "c C/S/A", nullptr},
    {'i', KeyName::kOther, Action::kIndexSearch,
     "  i   index search: the first entry whose name matches\n", "i search", nullptr},
    {',', KeyName::kOther, Action::kIndexNext,
     "  ,   the next entry that matches the last index search\n", nullptr, nullptr},
    {'/', KeyName::kOther, Action::kTopicSearch, "  /   search the topic forward; ", nullptr,
     "/ search"},
    {'n', KeyName::kOther, Action::kTopicNext, "n   the next match\n", nullptr, "n next"},
    {kBackspace, KeyName::kOther, Action::kBack,
     "  Backspace or l                  back to where you were\n", nullptr, nullptr},
    {'l', KeyName::kOther, Action::kBack, "", nullptr, "l back"},
    {'k', KeyName::kOther, Action::kCheck,
     "  k   check the catalog against the whole text (orvcat-dump's check)\n", nullptr, nullptr},
    {'?', KeyName::kOther, Action::kKeys, "  ?   these keys      ", "? keys", "? keys"},
    {'q', KeyName::kOther, Action::kQuit, "q   quit\n", "q quit", "q quit"},
    {'Q', KeyName::kOther, Action::kQuit, "", nullptr, nullptr},
}};

// Around the keys of the table: the title, and what letters do in the index.
constexpr const char* kKeysTitle = "Keys of orvcat-view";
constexpr const char* kKeysAfter[] = {
    "",
    "In the index, letters narrow the list to the names that begin with",
    "them; Backspace takes one back, Esc clears them.",
    "",
    "Any key goes back.",
};

// Labels on a prompt row stand two spaces apart.
constexpr const char* kLabelGap = "  ";

}  // namespace

std::span<const KeyBinding> KeyTable() {
  return kKeys;
}

Action ActionOf(const Key& key) {
  for (const KeyBinding& binding : kKeys) {
    const bool same =
        key.code == 0 ? binding.code == 0 && binding.name == key.name : binding.code == key.code;
    if (same) return binding.action;
  }
  return Action::kNone;
}

std::vector<std::string> KeysScreenRows() {
  std::vector<std::string> rows = {kKeysTitle, ""};
  std::string line;
  for (const KeyBinding& binding : kKeys) {
    for (const char* at = binding.help; *at != '\0'; ++at) {
      if (*at == '\n') {
        rows.push_back(line);
        line.clear();
      } else {
        line.push_back(*at);
      }
    }
  }
  for (const char* after : kKeysAfter) rows.emplace_back(after);
  return rows;
}

std::string PromptRow(bool topic) {
  std::string row;
  for (const KeyBinding& binding : kKeys) {
    const char* label = topic ? binding.topicLabel : binding.listLabel;
    if (label == nullptr) continue;
    if (!row.empty()) row += kLabelGap;
    row += label;
  }
  return row;
}

}  // namespace orvcat::view
