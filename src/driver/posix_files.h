// The run's text and catalog files on the real file system.
#pragma once

#include "run/catalog_files.h"
#include "scan/file_text.h"

namespace orvcat {

// The run's files on the real file system, through POSIX descriptors. The catalog is locked
// for the run (an exclusive flock) from before it is cut until it is known to be good:
// CreateCatalog fails, leaving the file alone, while another run holds it. The catalog's
// descriptor is never 0, 1 or 2, so no message can land in it.
class PosixFiles : public CatalogFiles {
 public:
  ~PosixFiles() override;
  int64_t Size() override { return text_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return text_.ReadAt(buffer, capacity, offset);
  }
  bool Exists(const char* path) override;
  bool CreateCatalog(const char* path, bool replace) override;
  bool OpenText(const char* path) override;
  void CloseText() override;
  bool TextChanged() override { return text_.ChangedSinceOpen(); }
  // On a regular file the ending signals are held for the write; on anything else (a FIFO,
  // a device) the write may block without end, and they stay live.
  bool AppendCatalog(const unsigned char* bytes, size_t n) override;
  // Syncs a regular file before the close, so a late write error is seen while the file is
  // still held; after a failure the descriptor and lock are kept for DiscardCatalog.
  bool FinishCatalog() override;
  // Cuts only through the descriptor still held; a catalog already given up is another
  // run's to write and is never opened again.
  void DiscardCatalog() override;

 private:
  FileText text_;
  int catalogFd_ = -1;
  bool catalogRegular_ = false;
};

}  // namespace orvcat
