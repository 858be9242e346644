#pragma once

#include <cstddef>
#include <cstdint>

namespace orvcat {

// Windows of a regular text file mapped into memory, so that the scan reads the page cache in
// place instead of copying it out. Every failure is reported, never raised as a signal.

// The size of the regular file open as fd when it can be mapped; -1 when it cannot (not a
// regular file, empty, or no mapping on this platform).
int64_t MappableSize(int fd);

// The granularity of mapped offsets: the page size.
size_t MapAlignment();

// Maps length bytes of fd from offset (a multiple of MapAlignment) and fills their page
// tables, so that reading them cannot fault. nullptr when that fails, for a read error too.
const char* MapText(int fd, int64_t offset, size_t length);

// Releases a window from MapText; nullptr is no window.
void UnmapText(const char* bytes, size_t length);

// Runs scan(context) with a fault on the mapped window (the file was cut short under the
// scan by another program) turned into a false result instead of SIGBUS. scan must own
// nothing that needs destroying, since a fault leaves it in the middle.
bool RunCatchingMapFaults(void (*scan)(void* context), void* context);

// Reads up to length bytes of fd from offset without moving its file position, going on after
// interrupted and partial reads: the count read, short only at the end of the file, or -1
// when a read failed. Safe to call from several threads at once.
long ReadTextAt(int fd, char* buffer, size_t length, int64_t offset);

// Moves fd's file position to offset, so that reading the text goes on from there.
bool SeekText(int fd, int64_t offset);

}  // namespace orvcat
