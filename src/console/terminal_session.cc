#include "console/terminal_session.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/ending_signals.h"
#include "console/terminal_backend.h"

namespace orvcat {
namespace {

TerminalBackend terminal;

void Install(int sig, void (*handler)(int), int flags = 0) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No handler of ours may interrupt another: each of them draws or restores.
  action.sa_mask = terminal.HeldSignals();
  action.sa_flags = SA_RESTART | flags;
  sigaction(sig, &action, nullptr);
}

// A signal that was ignored when the program started (nohup, a background job of a shell
// without job control) stays ignored.
bool IgnoredAtStart(int sig) {
  struct sigaction current {};
  return sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void EndOnSignal(int sig) {
  terminal.Restore();
  _exit(128 + sig);
}

// Installed with SA_RESETHAND: the signal raised here waits until the handler returns and then
// ends the program with its default action, a fault returned to faulting again.
void DieOnFault(int sig) {
  terminal.Restore();
  raise(sig);
}

// The keyboard has gone away, whether SIGHUP is ignored or not: the program ends as a hang-up
// ends it, before anything is created from a half-typed name.
void EndOnHangUp() {
  EndOnSignal(SIGHUP);
}

void SuspendOnSignal(int sig) {
  const int saved_errno = errno;
  terminal.Suspend();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  sigprocmask(SIG_BLOCK, &only, nullptr);
  Install(sig, SuspendOnSignal);
  // The SIGCONT that woke the program waits until this handler returns, and its handler
  // resumes. In an orphaned process group the stop is discarded and no SIGCONT comes.
  sigset_t pending;
  if (sigpending(&pending) != 0 || !sigismember(&pending, SIGCONT)) terminal.Resume();
  errno = saved_errno;
}

void ResumeOnSignal(int) {
  const int saved_errno = errno;
  terminal.Resume();
  errno = saved_errno;
}

void RedrawOnSignal(int) {
  const int saved_errno = errno;
  terminal.Resized();
  errno = saved_errno;
}

void RestoreAtExit() {
  terminal.Restore();
}

}  // namespace

bool FollowTerminalResizes() {
  return terminal.FollowResizes();
}

ConsoleBackend* OpenTerminalConsole(const TerminalOptions& options) {
  if (!terminal.Open(STDIN_FILENO, STDOUT_FILENO, EndOnHangUp, options)) return nullptr;
  const sigset_t ending = EndingSignals();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&ending, sig) == 1 && !IgnoredAtStart(sig)) Install(sig, EndOnSignal);
  }
  for (int sig : kFaultSignals) Install(sig, DieOnFault, SA_RESETHAND);
  if (!IgnoredAtStart(SIGTSTP)) Install(SIGTSTP, SuspendOnSignal);
  Install(SIGCONT, ResumeOnSignal);
  Install(SIGWINCH, RedrawOnSignal);
  std::atexit(RestoreAtExit);
  return &terminal;
}

}  // namespace orvcat
