#pragma once

#include <signal.h>

namespace orvcat {

// The signals whose default action ends the program and that come from outside it (a key, a
// hang-up, kill, a timer, a CPU limit), SIGPIPE and the real-time signals included. The
// catalog is never written or cut back while one of them can arrive, and on a terminal each
// hands the terminal back and ends the program with 128 + the signal.
sigset_t EndingSignals();

// The signals of a fault in the program itself: on a terminal, the terminal is handed back
// and the program then dies of the same signal.
inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

}  // namespace orvcat
