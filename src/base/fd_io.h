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

// The error OpenRegularToRead gives for a path that names a FIFO, a device or a socket.
inline constexpr int kNotRegularFile = -1;

// Opens path to read when it names a regular file (a link to one included), without blocking
// on anything else: the open is non-blocking and the kind is told by fstat on the descriptor,
// so a FIFO swapped in after any earlier look is never waited on. Returns the descriptor
// (blocking again, close-on-exec), or -1 with *error set: an errno (EISDIR for a folder) or
// kNotRegularFile.
int OpenRegularToRead(const char* path, int* error);

// What an error of OpenRegularToRead or of a read after it says: "not a regular file" for
// kNotRegularFile, else strerror's text.
const char* OpenErrorText(int error);

}  // namespace orvcat
