// Watches a running process through /proc: its writes, threads and end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace orvcat::testing {

// True when process pid's main thread is blocked in a write to a descriptor whose path ends
// with path_end (read from /proc; false when that cannot be told).
bool WritingTo(pid_t pid, const std::string& path_end);

// Waits, up to timeout_ms, until WritingTo holds; returns whether it did.
bool WaitUntilWritingTo(pid_t pid, const std::string& path_end, int timeout_ms);

// Waits up to timeout_ms for pid to end and reaps it: its exit status, 128 + the signal that
// ended it, or -1 when it had not ended (it is killed and reaped then).
int WaitForEndWithin(pid_t pid, int timeout_ms);

// The thread ids of pid other than its main thread's, from /proc.
std::vector<pid_t> OtherThreads(pid_t pid);

}  // namespace orvcat::testing
