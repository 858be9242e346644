// The reader on the terminal: the menus, the index and the topics.
#pragma once

#include "view/help_book.h"

namespace orvcat::view {

// Shows book on the terminal until the reader quits; without a terminal, prints the menus and
// lists on standard output instead. Returns the exit status.
int ReadBook(HelpBook& book);

}  // namespace orvcat::view
