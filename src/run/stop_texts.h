// The fixed texts a run prints as it stops, one per way of stopping.
#pragma once

#include <cstddef>

#include "run/run_stop.h"

namespace orvcat {

// What a stop text takes from the run that stopped, between its two fixed parts.
enum class StopFill {
  kNothing,
  kTypedName,    // the name of the text as it was typed
  kTopCounts,    // the A and T counts, the breaking item included: "0, 7"
  kMenuName,     // the name of the M record that took the main menu past its limit
  kCatalogName,  // the catalog's name as it was formed
};

// One text a run prints as it stops: before, what fill names, then after.
struct StopText {
  const char* before;
  StopFill fill;
  const char* after;
};

// The most texts one stop prints.
inline constexpr int kStopTextsMax = 3;

// The texts a run that ended with one stop prints, in order.
struct StopTexts {
  StopText texts[kStopTextsMax];
  int count;
};

// What fills the texts of a stop.
struct StopValues {
  const char* typedName;
  int aCount;
  int tCount;
  const char* menuName;
  const char* catalogName = "";
};

// Room for one formed stop text.
inline constexpr size_t kStopTextStorage = 128;

// The texts printed when a run ends with stop: none for a completed or cancelled run; for a
// limit, its message and then the line that says the program ended abnormally.
StopTexts StopTextsOf(RunStop stop);

// The first text of stop, filled from values, as one line for a quote: without the line feed
// and blanks it begins with, and up to the line feed after them, if any.
void FormFirstStopLine(RunStop stop, const StopValues& values, char out[kStopTextStorage]);

// Forms text, filled from values, into out; a longer text is cut to kStopTextStorage - 1 bytes.
void FormStopText(const StopText& text, const StopValues& values, char out[kStopTextStorage]);

}  // namespace orvcat
