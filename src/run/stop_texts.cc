/*
 * Turns the reason a run stopped into the messages shown for it. StopTextsOf picks up to three
 * templates, each holding the words before and after a gap and a fill that names the run value for
 * the gap. FormStopText joins one template with the values into a caller's buffer, and
 * FormFirstStopLine goes through both to give one bare line. The limits are spelled as digits in
 * the texts and compared with the run's constants at compile time, so changing a limit stops the
 * build until its message agrees.
 */
#include "run/stop_texts.h"

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "run/item_lists.h"
#include "scan/read_rules.h"

namespace orvcat {
namespace {

// Whether the runs of digits in text are the numbers given, in order: a message may not
// state a limit other than the one the run tests.
constexpr bool StatesExactly(std::string_view text, std::initializer_list<long long> numbers) {
  const long long* expected = numbers.begin();
  for (size_t i = 0; i < text.size();) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    long long n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
    // A number beyond those given fails here, before expected is read past the list's end.
    if (expected == numbers.end() || *expected != n) return false;
    ++expected;
  }
  // Numbers left over mean that the text states too few, which fails as well.
  return expected == numbers.end();
}

constexpr char kCantWrite[] = "\nCan't write output file.";
constexpr char kTerminated[] = "\n Program terminated abnormally because of error";
// Differs from kTerminated only by its full stop, which is why kTopLimitAtA does not go through
// Limit.
constexpr char kTerminatedAtA[] = "\n Program terminated abnormally because of error.";

constexpr char kGroupLimit[] = "\n Exceeded max. number (89) of items for one main menu";
constexpr char kNLimit[] = "\n Max. number (99) N type menu items exceeded";
constexpr char kTopLimitAtT[] = "\n Too many top menu items (T + A > 6). ";
constexpr char kAcLimit[] = "\n Too many top menu items (A + C > 19).";
// The 2 marks the second of the two T + A tests, the one at an A item.
constexpr char kTopLimitAtA[] = "\n Too many top menu items (T + A > 6)2. ";
constexpr char kMenuLimit[] = "\n Max. number of main menu items exceeded (398).";
constexpr char kCsaFull[] = "\n Max. number of C, S and A items exceeded (400).";
constexpr char kTextTooLarge[] = "\n Text file too large for a catalog (over 2147483647 bytes).";

// An empty list demands a text without any digit.
static_assert(StatesExactly(kTerminated, {}) && StatesExactly(kTerminatedAtA, {}));
static_assert(StatesExactly(kGroupLimit, {kGroupItemsMax}));
static_assert(StatesExactly(kNLimit, {kNItemsMax}));
static_assert(StatesExactly(kTopLimitAtT, {kTopItemsMax}));
static_assert(StatesExactly(kAcLimit, {kAcItemsMax}));
// The text "6)2." holds two runs of digits, 6 and then 2, so the test mark has to be listed too.
static_assert(StatesExactly(kTopLimitAtA, {kTopItemsMax, 2}));
static_assert(StatesExactly(kMenuLimit, {kMenuRecordsMax}));
static_assert(StatesExactly(kCsaFull, {kCsaCapacity}));
static_assert(StatesExactly(kTextTooLarge, {kOffsetMax}));

constexpr StopText Plain(const char* text) {
  return {text, StopFill::kNothing, ""};
}

// A limit's message, then the line that ends every limit's texts.
constexpr StopTexts Limit(const StopText& message) {
  return {{message, Plain(kTerminated)}, 2};
}

}  // namespace

StopTexts StopTextsOf(RunStop stop) {
  switch (stop) {
    case RunStop::kCompleted:
    case RunStop::kCancelled:
      // A count of 0 means no message, which FormFirstStopLine turns into an empty string.
      return {{}, 0};
    case RunStop::kCantOpenOutput:
      return {{Plain("\nCan't open output file.")}, 1};
    case RunStop::kCantOpenText:
      return {{{"\nCant open file '", StopFill::kTypedName, "'\n"}}, 1};
    case RunStop::kCantReadText:
      return {{{"\nCan't read file '", StopFill::kTypedName, "'\n"}}, 1};
    case RunStop::kGroupLimit:
      return Limit(Plain(kGroupLimit));
    case RunStop::kNLimit:
      return Limit(Plain(kNLimit));
    case RunStop::kTopLimitAtT:
      return Limit({kTopLimitAtT, StopFill::kTopCounts, ""});
    case RunStop::kAcLimit:
      return Limit(Plain(kAcLimit));
    case RunStop::kTopLimitAtA:
      return {{{kTopLimitAtA, StopFill::kTopCounts, ""}, Plain(kTerminatedAtA)}, 2};
    case RunStop::kMenuLimit:
      // The third text is the menu name alone, with nothing around it.
      return {{Plain(kMenuLimit), Plain(kTerminated), {"", StopFill::kMenuName, ""}}, 3};
    case RunStop::kCsaFull:
      return Limit(Plain(kCsaFull));
    case RunStop::kTextTooLarge:
      return Limit(Plain(kTextTooLarge));
    case RunStop::kCantWriteOutput:
      return {{Plain(kCantWrite)}, 1};
    case RunStop::kCantEmptyOutput:
      // Said, so that a catalog that may look whole is not taken for one.
      return {{Plain(kCantWrite),
               {"\nthe catalog could not be emptied: remove ", StopFill::kCatalogName, ""}},
              2};
  }
  // Reached only by a value that is none of the enumerators; the switch has no default.
  return {{}, 0};
}

// snprintf cuts a long result to the buffer and still ends it with a NUL, so a long typed name
// costs the end of the message.
void FormStopText(const StopText& text, const StopValues& values, char out[kStopTextStorage]) {
  switch (text.fill) {
    case StopFill::kNothing:
      std::snprintf(out, kStopTextStorage, "%s%s", text.before, text.after);
      return;
    case StopFill::kTypedName:
      std::snprintf(out, kStopTextStorage, "%s%s%s", text.before, values.typedName, text.after);
      return;
    case StopFill::kTopCounts:
      // The A count comes first: 3 A items and 4 T items end the text with "3, 4".
      std::snprintf(out, kStopTextStorage, "%s%d, %d%s", text.before, values.aCount, values.tCount,
                    text.after);
      return;
    case StopFill::kMenuName:
      std::snprintf(out, kStopTextStorage, "%s%s%s", text.before, values.menuName, text.after);
      return;
    case StopFill::kCatalogName:
      std::snprintf(out, kStopTextStorage, "%s%s%s", text.before, values.catalogName, text.after);
      return;
  }
}

void FormFirstStopLine(RunStop stop, const StopValues& values, char out[kStopTextStorage]) {
  const StopTexts texts = StopTextsOf(stop);
  // Zeroed, so that a stop without texts yields an empty line.
  char formed[kStopTextStorage] = {};
  if (texts.count > 0) FormStopText(texts.texts[0], values, formed);
  std::string_view line = formed;
  // The leading newline has to go before the search for the next one, which would otherwise match
  // at 0 and leave nothing.
  if (line.starts_with('\n')) line.remove_prefix(1);
  // Without a further newline, find returns npos and substr keeps the whole rest.
  line = line.substr(0, line.find('\n'));
  while (line.starts_with(' ')) line.remove_prefix(1);
  // The view lies within formed and excludes its NUL, so it leaves room in out for the terminator,
  // which copy does not write.
  line.copy(out, line.size());
  out[line.size()] = '\0';
}

}  // namespace orvcat
