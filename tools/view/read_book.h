// The reader on the terminal: the menus, the index and the topics.
#pragma once

#include "view/help_book.h"

namespace orvcat::view {

// Shows book on the terminal until the reader quits; without a terminal, prints the menus and
// lists on standard output instead; vi_keys: the screens take a vi user's keys; chop: long
// lines cut at the width rather than wrapped. Returns the exit status.
int ReadBook(HelpBook& book, bool vi_keys = false, bool chop = false);

}  // namespace orvcat::view
