/*
 * Turns a run's stop into its fixed texts, each filled from the outcome and printed in order.
 */
#include "driver/stop_messages.h"

#include "run/stop_texts.h"

namespace orvcat {

void PrintStopMessage(Console& console, const RunOutcome& outcome, const char* typed_name) {
  const StopTexts texts = StopTextsOf(outcome.stop);
  const StopValues values{typed_name, outcome.aCount, outcome.tCount, outcome.menuName,
                          outcome.catalogName};
  // A cancelled run has no texts here, since the overwrite guard has already printed the refusal.
  for (int i = 0; i < texts.count; ++i) {
    char text[kStopTextStorage];
    FormStopText(texts.texts[i], values, text);
    PrintText(console, text);
  }
}

}  // namespace orvcat
