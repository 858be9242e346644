// Prints the fixed messages of a run that stopped.
#pragma once

#include "console/console.h"
#include "run/catalog_run.h"

namespace orvcat {

// Prints the fixed message texts of a run that stopped; prints nothing for a completed or
// cancelled run. typed_name fills the texts that name the text file.
void PrintStopMessage(Console& console, const RunOutcome& outcome, const char* typed_name);

}  // namespace orvcat
