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
  // Creates the catalog. With replace, the file that the last Exists of path saw is cut to
  // length zero, and only that file: one put in its place since (a link to another file
  // among them) is left as it is; without, the catalog must not exist yet. False: it cannot
  // be opened, it is no longer the file that was seen, or it exists and replace is false.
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
  // Cuts the catalog back to length zero after a failed write, so it is never left partial;
  // where it cannot be cut, removes it.
  virtual void DiscardCatalog() = 0;
  // After DiscardCatalog: true when the catalog could be neither emptied nor removed, so it
  // may look whole.
  virtual bool DiscardFailed() { return false; }
};

}  // namespace orvcat
