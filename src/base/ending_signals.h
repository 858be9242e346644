// The signals from outside that end the program by default.
#pragma once

#include <signal.h>

#include "base/fault_signals.h"

namespace orvcat {

// The signals whose default action ends the program and that come from outside it (a key, a
// hang-up, kill, a timer, a CPU limit), SIGPIPE and the real-time signals included. A
// catalog that is a regular file is never written or cut back while one of them can arrive,
// and on a terminal each hands the terminal back and ends the program with 128 + the signal.
sigset_t EndingSignals();

}  // namespace orvcat
