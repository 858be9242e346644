// The seam to the files of one catalog run: the text read and the catalog written.
#pragma once

#include <cstddef>

#include "scan/text_source.h"

namespace orvcat {

// The files of one catalog run: the text it reads (through TextSource, once OpenText has
// opened it) and the catalog it writes.
class CatalogFiles : public TextSource {
 public:
  // True when path names any directory entry, a dangling link included.
  virtual bool Exists(const char* path) = 0;
  // Creates the catalog. With replace, an existing one is cut to length zero; without, the
  // catalog must not exist yet. False: it cannot be opened, or it exists and replace is false.
  virtual bool CreateCatalog(const char* path, bool replace) = 0;
  // Opens the text for reading from its start. False: it cannot be opened (a directory
  // cannot).
  virtual bool OpenText(const char* path) = 0;
  virtual void CloseText() = 0;
  // True when another program changed the text while it was read: the catalog would not
  // match it.
  virtual bool TextChanged() = 0;
  // Appends all n bytes to the catalog. False: they could not all be written.
  virtual bool AppendCatalog(const unsigned char* bytes, size_t n) = 0;
  // Flushes and closes the catalog. False: that failed, and the file may be incomplete.
  virtual bool FinishCatalog() = 0;
  // Cuts the catalog back to length zero after a failed write, so it is never left partial.
  virtual void DiscardCatalog() = 0;
};

}  // namespace orvcat
