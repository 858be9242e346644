// Opens the console on the terminal and hands the terminal back on every way out.
#pragma once

#include "console/console.h"
#include "console/terminal_backend.h"

namespace orvcat {

// Opens the console on the terminal of standard input (drawing there, standard output on
// fd 1) and makes every way out hand the terminal back: a normal exit, the ending signals
// (these end the program at once with 128 + the signal number, files left as they are), a
// keyboard that goes away (as SIGHUP), the fault signals (the program then dies of the
// signal), SIGTSTP (restored while stopped, redrawn on SIGCONT) and SIGWINCH (redrawn).
// Returns nullptr, with nothing changed, when standard input is not a terminal.
// options say how the program uses the terminal. Call it once; the backend lives until the
// program ends.
ConsoleBackend* OpenTerminalConsole(const TerminalOptions& options = {});

// After OpenTerminalConsole: each SIGWINCH also makes the backend's ReadKey return
// kResizeKey, for a program that draws its window at the terminal's size. False when the
// keys cannot be woken so.
bool FollowTerminalResizes();

}  // namespace orvcat
