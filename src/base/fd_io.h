// Reads and writes on a descriptor that survive signals and short transfers.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace orvcat {

// Reads up to capacity bytes from fd, retrying when a signal interrupts the read. Returns
// what read(2) returns: the count, 0 at the end, -1 on an error.
ssize_t ReadRetrying(int fd, void* buffer, size_t capacity);

// Writes all n bytes to fd, retrying interrupted and short writes and waiting while a
// non-blocking fd is full. False: fd refused them, and an unknown part may have been written.
// Safe to call from a signal handler.
bool WriteAll(int fd, const void* bytes, size_t n);

}  // namespace orvcat
