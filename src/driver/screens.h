// The screens of orvcat: banner, file-name prompt, working line, completion.
#pragma once

#include "console/console.h"

namespace orvcat {

inline constexpr char kBanner[] = "Orvane - CATALOG CONSTRUCTION MODULE.Nov. 1988";

// Creates and shows the screen window. Returns 0, or the library error number when the
// window cannot be displayed (the program then ends with it, printing nothing).
int SetUpScreen(Console& console);

// Draws the banner and the file-name prompt, and reads the typed name into typed_name
// (kTypedNameStorage bytes).
void AskTextFileName(Console& console, char* typed_name);

// Writes the working line; standard output of the run begins at its start.
void ShowWorkingLine(Console& console);

// Rewrites the banner and blanks the prompt, the working line and the run's messages.
void ClearWorkRows(Console& console);

// Shows "Output file is :" with the upper-cased catalog name and "Processing Completed.".
void ShowCompletion(Console& console, const char* catalog_name);

}  // namespace orvcat
