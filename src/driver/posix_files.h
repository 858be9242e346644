#pragma once

#include "scan/catalog_files.h"
#include "scan/file_text.h"

namespace orvcat {

// The run's files on the real file system, through POSIX descriptors. The catalog is locked
// for the run (an exclusive flock) from before it is cut until it is closed: CreateCatalog
// fails, leaving the file alone, while another run holds it.
class PosixFiles : public CatalogFiles {
 public:
  ~PosixFiles() override;
  int64_t Size() override { return text_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return text_.ReadAt(buffer, capacity, offset);
  }
  bool Exists(const char* path) override;
  bool CreateCatalog(const char* path) override;
  bool OpenText(const char* path) override;
  void CloseText() override;
  bool TextChanged() override { return text_.ChangedSinceOpen(); }
  bool AppendCatalog(const unsigned char* bytes, size_t n) override;
  bool FinishCatalog() override;
  void DiscardCatalog() override;

 private:
  FileText text_;
  int catalogFd_ = -1;
  char catalogPath_[4096] = {};
};

}  // namespace orvcat
