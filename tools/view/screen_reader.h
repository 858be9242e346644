// The interactive reader on a terminal.
#pragma once

#include "console/console.h"
#include "view/help_book.h"
#include "view/reader_state.h"

namespace orvcat::view {

// Shows book on the terminal on standard input and output until the reader quits; the
// terminal is handed back as it was; vi_keys: a vi user's keys; chop: long lines cut at the
// width. Returns the exit status.
int RunScreenReader(HelpBook& book, bool vi_keys = false, bool chop = false);

// Draws state on console, whose window is shown, and acts on each key read there until the
// reader quits or the keys run out (state then stands where the last key left it). Returns
// the exit status.
int RunReader(Console& console, ReaderState& state);

}  // namespace orvcat::view
