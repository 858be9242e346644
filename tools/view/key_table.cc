#include "view/key_table.h"

#include <array>
#include <cstring>

namespace orvcat::view {
namespace {

constexpr int kEnterCode = '\r';
constexpr int kLineFeedCode = '\n';
constexpr int kEscapeCode = 27;

constexpr ScreenSet kIndexScreen = ScreenBit(Screen::kIndex);
constexpr ScreenSet kTopicScreens = kTextScreens;

constexpr std::array<KeyBinding, 25> kKeys{{
    {0, KeyName::kUp, Action::kUp, kTopicScreens,
     "  Up, Down, PgUp, PgDn, Space,    move the bar, or scroll the topic\n  Home, End\n",
     "arrows PgUp PgDn Space Home End"},
    {0, KeyName::kDown, Action::kDown, 0, "", nullptr},
    {0, KeyName::kPageUp, Action::kPageUp, 0, "", nullptr},
    {0, KeyName::kPageDown, Action::kPageDown, 0, "", nullptr},
    {' ', KeyName::kOther, Action::kPageOn, 0, "", nullptr},
    {0, KeyName::kHome, Action::kHome, 0, "", nullptr},
    {0, KeyName::kEnd, Action::kEnd, 0, "", nullptr},
    {kEnterCode, KeyName::kOther, Action::kOpen, kListScreens,
     "  Enter                           open the topic under the bar\n", "Enter open"},
    {kLineFeedCode, KeyName::kOther, Action::kOpen, 0, "", nullptr},
    {'/', KeyName::kOther, Action::kFind, kIndexScreen,
     "  /   in the index: the names that begin with what you type;\n"
     "      in a topic: search it forward; ",
     "/ names"},
    {'/', KeyName::kOther, Action::kFind, kTopicScreens, "", "/ search"},
    {'n', KeyName::kOther, Action::kTopicNext, kTopicScreens, "n   the next match\n", "n next"},
    {'m', KeyName::kOther, Action::kMenu, kListScreens, "  m   main menu     ", "m menu"},
    {'x', KeyName::kOther, Action::kIndex, kListScreens, "x   index     ", "x index"},
    {'t', KeyName::kOther, Action::kTList, kListScreens, "t   T list     ", "t T list"},
    {'c', KeyName::kOther, Action::kCsaList, kListScreens, "c   C/S/A list\n", "c C/S/A"},
    {'i', KeyName::kOther, Action::kIndexSearch, kListScreens,
     "  i   index search: the first entry whose name matches\n", "i search"},
    {',', KeyName::kOther, Action::kIndexNext, 0,
     "  ,   the next entry that matches the last index search\n", nullptr},
    {kBackspace, KeyName::kOther, Action::kBack, 0,
     "  Backspace, Esc or l             back to where you were\n", nullptr},
    {kEscapeCode, KeyName::kOther, Action::kBack, 0, "", nullptr},
    {'l', KeyName::kOther, Action::kBack, kTopicScreens, "", "l back"},
    {'k', KeyName::kOther, Action::kCheck, 0,
     "  k   check the catalog against the whole text (orvcat-dump's check)\n", nullptr},
    {'?', KeyName::kOther, Action::kKeys, kReadScreens, "  ?   these keys      ", "? keys"},
    {'q', KeyName::kOther, Action::kQuit, kReadScreens, "q   quit, from every screen\n", "q quit"},
    {'Q', KeyName::kOther, Action::kQuit, 0, "", nullptr},
}};

// Around the keys of the table: the title, and what the prompts take.
constexpr const char* kKeysTitle = "Keys of orvcat-view";
constexpr const char* kKeysAfter[] = {
    "",
    "In a prompt, Enter takes what you typed; Esc, Ctrl+G or an empty Enter",
    "leave it and nothing is searched. While the index is narrowed, Enter",
    "keeps the names shown and Esc shows them all again.",
    "",
    "q quits; any other key goes back.",
};

// Labels on a hint row stand two blanks apart.
constexpr const char* kLabelGap = "  ";
// The labels a hint row keeps whatever its width: no one is left without a way out.
constexpr Action kKeptActions[] = {Action::kKeys, Action::kQuit};

bool Kept(Action action) {
  for (const Action kept : kKeptActions) {
    if (action == kept) return true;
  }
  return false;
}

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

std::string PromptRow(Screen screen, int cols) {
  std::vector<const KeyBinding*> shown;
  size_t width = 0;
  for (const KeyBinding& binding : kKeys) {
    if (binding.label == nullptr || (binding.screens & ScreenBit(screen)) == 0) continue;
    shown.push_back(&binding);
    width += (width == 0 ? 0 : std::strlen(kLabelGap)) + std::strlen(binding.label);
  }
  // Whole labels go from the right, the ones that lead out last of all.
  for (size_t i = shown.size(); i-- > 0 && width > static_cast<size_t>(cols);) {
    if (Kept(shown[i]->action)) continue;
    width -= std::strlen(kLabelGap) + std::strlen(shown[i]->label);
    shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(i));
  }
  std::string row;
  for (const KeyBinding* binding : shown) {
    if (!row.empty()) row += kLabelGap;
    row += binding->label;
  }
  return row;
}

}  // namespace orvcat::view
