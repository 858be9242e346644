#pragma once

#include "scan/catalog_files.h"

namespace orvcat {

// The run's files on the real file system, through POSIX descriptors. The catalog is locked
// for the run (an exclusive flock) from before it is cut until it is closed: CreateCatalog
// fails, leaving the file alone, while another run holds it.
class PosixFiles : public CatalogFiles {
 public:
  ~PosixFiles() override;
  long Read(char* buffer, size_t capacity) override;
  int MapDescriptor() override { return text_fd_; }
  bool Exists(const char* path) override;
  bool CreateCatalog(const char* path) override;
  bool OpenText(const char* path) override;
  void CloseText() override;
  bool AppendCatalog(const unsigned char* bytes, size_t n) override;
  bool FinishCatalog() override;
  void DiscardCatalog() override;

 private:
  int text_fd_ = -1;
  int catalog_fd_ = -1;
  char catalog_path_[4096] = {};
};

}  // namespace orvcat
