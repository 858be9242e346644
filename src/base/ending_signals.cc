/*
 * Builds the set afresh on each call from a fixed list and the real-time range.
 */
#include "base/ending_signals.h"

namespace orvcat {

sigset_t EndingSignals() {
  static constexpr int kNamed[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE,
                                   SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                   SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kNamed) sigaddset(&set, sig);
  // SIGRTMIN and SIGRTMAX may be run-time values, so they cannot join the constexpr list.
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

}  // namespace orvcat
