/*
 * Answers three questions from one ordered table: what a key does, how the keys screen words it,
 * and which labels a hint row shows. ActionOf, KeysScreenRows and PromptRow each walk kKeys from
 * the front and pass over entries of the other key set. The table's order therefore settles which
 * entry wins, the order of the help rows and the order of the labels from left to right. Nothing
 * is kept between calls.
 */
#include "view/key_table.h"

#include <array>
#include <cstring>

namespace orvcat::view {
namespace {

constexpr int kEnterCode = '\r';
constexpr int kLineFeedCode = '\n';
constexpr int kEscapeCode = 27;
constexpr int kTabCode = 9;

constexpr ScreenSet kIndexScreen = ScreenBit(Screen::kIndex);
constexpr ScreenSet kTopicScreens = kTextScreens;

// Leaves out the check, so its hint row offers no next, previous or up topic and no search across
// topics.
constexpr ScreenSet kTopicScreen = ScreenBit(Screen::kTopic);

// The first fitting entry wins, so a key with two entries in one set, as / has, must have the same
// action in both; the later one only adds a help line or a label. Keys that differ by set are
// split by the last field: n is the next topic in the default set, the next match in the vi set.
// Keep the count in step: a larger one would leave entries with a null help, which KeysScreenRows
// reads.
constexpr std::array<KeyBinding, 49> kKeys{{
    {0, KeyName::kUp, Action::kUp, 0,
     "  Up, Down, PgUp, PgDn, Space,    move the bar, or scroll the topic\n  Home, End\n", nullptr},
    {0, KeyName::kDown, Action::kDown, 0, "", nullptr},
    {0, KeyName::kPageUp, Action::kPageUp, 0, "", nullptr},
    {0, KeyName::kPageDown, Action::kPageDown, 0, "", nullptr},
    {' ', KeyName::kOther, Action::kPageOn, 0, "", nullptr},
    {0, KeyName::kHome, Action::kHome, 0, "", nullptr},
    {0, KeyName::kEnd, Action::kEnd, 0, "", nullptr},
    {0, KeyName::kLeft, Action::kShiftLeft, 0,
     "  Left, Right                     sideways, with --chop-long-lines\n", nullptr},
    {0, KeyName::kRight, Action::kShiftRight, 0, "", nullptr},
    {kTabCode, KeyName::kOther, Action::kNextItem, 0,
     "  Tab, Shift+Tab                  the bar on the next, the previous record\n", nullptr},
    {0, KeyName::kBackTab, Action::kPreviousItem, 0, "", nullptr},
    {kEnterCode, KeyName::kOther, Action::kOpen, kListScreens,
     "  Enter                           open the topic under the bar\n", "Enter open"},
    {kLineFeedCode, KeyName::kOther, Action::kOpen, 0, "", nullptr},
    {'n', KeyName::kOther, Action::kNextTopic, kTopicScreen,
     "  n or ]   next topic   p or [   previous topic   u   up: its group or list\n", "n next",
     InSets::kDefault},
    {']', KeyName::kOther, Action::kNextTopic, 0, "", nullptr},
    {'p', KeyName::kOther, Action::kPreviousTopic, kTopicScreen, "", "p previous",
     InSets::kDefault},
    {'[', KeyName::kOther, Action::kPreviousTopic, 0, "", nullptr},
    {']', KeyName::kOther, Action::kNextTopic, kTopicScreen,
     "  ]   next topic   [   previous topic   u   up: its group or list\n", "] next", InSets::kVi},
    {'[', KeyName::kOther, Action::kPreviousTopic, kTopicScreen, "", "[ previous", InSets::kVi},
    {'j', KeyName::kOther, Action::kDown, 0,
     "  j and k   a line down and up   g and G   the top and the bottom\n", nullptr, InSets::kVi},
    {'k', KeyName::kOther, Action::kUp, 0, "", nullptr, InSets::kVi},
    {'g', KeyName::kOther, Action::kHome, 0, "", nullptr, InSets::kVi},
    {'G', KeyName::kOther, Action::kEnd, 0, "", nullptr, InSets::kVi},
    {'u', KeyName::kOther, Action::kUpTopic, kTopicScreen, "", "u up"},
    {kBackspace, KeyName::kOther, Action::kBack, 0,
     "  l, Backspace or Esc             back to where you were\n", nullptr},
    {kEscapeCode, KeyName::kOther, Action::kBack, 0, "", nullptr},
    {'l', KeyName::kOther, Action::kBack, kTopicScreens, "", "l back"},
    {'/', KeyName::kOther, Action::kFind, kIndexScreen,
     "  /   in the index: the names that begin with what you type;\n"
     "      in a topic: find in it forward\n",
     "/ names"},
    {'/', KeyName::kOther, Action::kFind, kTopicScreens, "", "/ find"},
    {'s', KeyName::kOther, Action::kTextSearch, kTopicScreen,
     "  s   search the whole text from here on, across topics\n", "s search"},
    {'}', KeyName::kOther, Action::kMatchNext, kTopicScreens,
     "  } and {                         the next and the previous match\n", "} next match"},
    {'{', KeyName::kOther, Action::kMatchPrevious, 0, "", nullptr},
    {'n', KeyName::kOther, Action::kMatchNext, 0,
     "  n and N                         the next and the previous match, as } and {\n", nullptr,
     InSets::kVi},
    {'N', KeyName::kOther, Action::kMatchPrevious, 0, "", nullptr, InSets::kVi},
    {'m', KeyName::kOther, Action::kMenu, kListScreens, "  m   main menu     ", "m menu"},
    {'x', KeyName::kOther, Action::kIndex, kListScreens, "x   index     ", "x index"},
    {'t', KeyName::kOther, Action::kTList, kListScreens, "t   T list     ", "t T list"},
    {'c', KeyName::kOther, Action::kCsaList, kListScreens, "c   C/S/A list\n", "c C/S/A"},
    {'i', KeyName::kOther, Action::kIndexSearch, kListScreens,
     "  i   index search: the first entry whose name matches;\n", "i search"},
    {',', KeyName::kOther, Action::kIndexNext, 0, "      , the next entry that matches\n", nullptr},
    // s on a list searches from the text's start: named after the index search there.
    {'s', KeyName::kOther, Action::kTextSearch, kListScreens, "", "s text"},
    {'g', KeyName::kOther, Action::kGoTo, kReadScreens,
     "  g   go to a topic by its name (Tab completes it)\n", "g go to", InSets::kDefault},
    {'k', KeyName::kOther, Action::kCheck, 0,
     "  k or K   check the catalog against the whole text (orvcat-dump's check)\n", nullptr,
     InSets::kDefault},
    {'K', KeyName::kOther, Action::kCheck, 0, "", nullptr},
    {'o', KeyName::kOther, Action::kGoTo, kReadScreens,
     "  o   go to a topic by its name (Tab completes it)\n", "o go to", InSets::kVi},
    {'K', KeyName::kOther, Action::kCheck, 0,
     "  K   check the catalog against the whole text (orvcat-dump's check)\n", nullptr,
     InSets::kVi},
    {'?', KeyName::kOther, Action::kKeys, kReadScreens, "  ?   these keys      ", "? keys"},
    {'q', KeyName::kOther, Action::kQuit, kReadScreens, "q or Q   quit, from every screen\n",
     "q quit"},
    {'Q', KeyName::kOther, Action::kQuit, 0, "", nullptr},
}};

// Around the keys of the table: the title, and what the prompts take.
constexpr const char* kKeysTitle = "Keys of orvcat-view";
// The empty first row sets these apart from the last key line.
constexpr const char* kKeysAfter[] = {
    "",
    "In a prompt Enter takes it; Esc, Ctrl+G or an empty Enter leave it.",
    "q quits; any other key goes back.",
};

// Labels on a hint row stand two blanks apart.
constexpr const char* kLabelGap = "  ";
// The labels a hint row keeps whatever its width: no one is left without a way out.
constexpr Action kKeptActions[] = {Action::kKeys, Action::kQuit};

bool InSet(const KeyBinding& binding, KeySet set) {
  // Unless the entry serves both sets, the two comparisons must agree: a vi entry against the
  // default set gives true and false and is passed over, a default entry gives false twice and
  // fits.
  return binding.sets == InSets::kBoth || (binding.sets == InSets::kVi) == (set == KeySet::kVi);
}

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

Action ActionOf(const Key& key, KeySet set) {
  for (const KeyBinding& binding : kKeys) {
    if (!InSet(binding, set)) continue;
    // A key with a character is matched by that alone; its name counts only when the code is 0.
    // The screen is not asked, so a key gives the same action on every screen.
    const bool same =
        key.code == 0 ? binding.code == 0 && binding.name == key.name : binding.code == key.code;
    if (same) return binding.action;
  }
  return Action::kNone;
}

std::vector<std::string> KeysScreenRows(KeySet set) {
  std::vector<std::string> rows = {kKeysTitle, ""};
  // Carried from entry to entry, for a row may be pieced together: m, x, t and c each add a part
  // and only c's help ends the row. Text after the last line end would never be pushed, so the
  // last help text of a set has to end its line, as q's does.
  std::string line;
  for (const KeyBinding& binding : kKeys) {
    if (!InSet(binding, set)) continue;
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

std::string PromptRow(Screen screen, int cols, KeySet set) {
  std::vector<const KeyBinding*> shown;
  size_t width = 0;
  for (const KeyBinding& binding : kKeys) {
    if (!InSet(binding, set)) continue;
    if (binding.label == nullptr || (binding.screens & ScreenBit(screen)) == 0) continue;
    shown.push_back(&binding);
    // No gap before the first label. The ten labels of a topic in the default set take 71 columns
    // and their nine gaps 18, so 89.
    width += (width == 0 ? 0 : std::strlen(kLabelGap)) + std::strlen(binding.label);
  }
  // Whole labels go from the right, the ones that lead out last of all.
  for (size_t i = shown.size(); i-- > 0 && width > static_cast<size_t>(cols);) {
    // Kept labels stay even when the row is still too long: "? keys  q quit" needs 14 columns and
    // is given whole at fewer.
    if (Kept(shown[i]->action)) continue;
    // Taking off a gap with each label is right while another label remains. The two kept ones see
    // to that, and so the unsigned width does not wrap below zero. At 80 columns the topic's 89
    // lose "g go to" and its gap, 9 in all, and the rest just fits.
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
