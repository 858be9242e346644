// A text file on the file system, read at any offset or in order.
#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>

#include "scan/text_source.h"

namespace orvcat {

// A text file on the file system: a regular file is read at any offset, anything else (a
// pipe, a device) in order.
class FileText : public TextSource {
 public:
  ~FileText() override;
  // Opens path for reading from its start. False, with errno set, when it cannot be opened;
  // a directory cannot (EISDIR).
  bool Open(const char* path);
  // Opens path, which must name a regular file, without blocking on anything else (a FIFO, a
  // device). Returns 0, or the error as OpenRegularToRead gives it (kNotRegularFile, an errno).
  int OpenRegular(const char* path);
  // Opens the text that fd is open on (standard input: a pipe, a socket, a terminal or a
  // file), through a descriptor of its own, so fd stays open. A regular file is read from its
  // start, anything else from where fd stands. False, with errno set, as Open.
  bool OpenDescriptor(int fd);
  // Closes the text; safe when none is open.
  void Close();
  int64_t Size() override;
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;
  // True when another program changed the open regular file since Open: its length or its
  // modification time differ, or they cannot be told.
  bool ChangedSinceOpen() const;

 private:
  // Takes fd_, just opened, as the text; false, with errno set and fd_ closed, when it cannot.
  bool Adopt();

  int fd_ = -1;
  int64_t size_ = -1;  // -1: the text is read in order
  timespec modified_{};
};

}  // namespace orvcat
