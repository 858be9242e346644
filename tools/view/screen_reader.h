// The interactive reader on a terminal.
#pragma once

#include "view/help_book.h"

namespace orvcat::view {

// Shows book on the terminal on standard input and output until the reader quits; the
// terminal is handed back as it was. Returns the exit status.
int RunScreenReader(HelpBook& book);

}  // namespace orvcat::view
