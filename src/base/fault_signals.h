// The signals of a fault in the program itself.
#pragma once

#include <signal.h>

namespace orvcat {

// The signals of a fault in the program itself, raised in whichever thread made it. No thread
// blocks them: a fault in a worker must reach the handler that hands the terminal back, and
// then end the program with the same signal.
inline constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

}  // namespace orvcat
