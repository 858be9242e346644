// A CatalogFiles in memory that can fail at each step and logs its calls.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run/catalog_files.h"

namespace orvcat::testing {

// A CatalogFiles that keeps every file in memory: a map of path to bytes. It can be told to
// fail at each step, and it logs every call it gets, in order, in calls:
//   "exists PATH", "create PATH", "open PATH", "close-text", "append N", "finish", "discard".
// Reads are not logged; several threads may read the text at once, as from a regular file.
class MemoryFiles : public CatalogFiles {
 public:
  // The files that exist, by path. A catalog, once created, is held here too.
  std::map<std::string, std::string> files;

  // Files that exist but cannot be opened as the text.
  std::set<std::string> unopenable;
  // Text files whose reading fails at a byte: bytes before it are read, the read that would
  // deliver it (or tell the end of the file, when it equals the size) fails.
  std::map<std::string, int64_t> failReadAt;
  // Text files whose bytes follow a run of filler bytes that is never stored, so a test can
  // read a text of gigabytes: that many copies of fillerByte come before the stored bytes.
  std::map<std::string, int64_t> fillerCount;
  char fillerByte = '\n';
  // Text files whose stored bytes are followed by fillerByte up to this length.
  std::map<std::string, int64_t> paddedTo;
  // When set, counts every byte the text's reads deliver, from any thread.
  std::atomic<int64_t>* bytesRead = nullptr;

  // Text files read in order only, as a pipe is: their Size is -1.
  std::set<std::string> readInOrder;
  // Text files that another program changes while they are read.
  std::set<std::string> changedWhileRead;
  // The most bytes one read of the text delivers; 0: as many as asked for.
  size_t longestRead = 0;
  // Reads from this offset on take a millisecond each, as a slow disk would; -1: none do.
  int64_t slowReadsFrom = -1;

  bool failCreate = false;       // CreateCatalog fails
  int64_t failAppendAfter = -1;  // AppendCatalog stores this many bytes in all, then fails
  bool failFinish = false;       // FinishCatalog fails
  bool failDiscard = false;      // DiscardCatalog can neither empty nor remove the catalog

  std::vector<std::string> calls;
  bool textOpen = false;

  // The bytes of the catalog that was created last ("" when none was).
  const std::string& Catalog() const;

  int64_t Size() override;
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override;
  bool Exists(const char* path) override;
  bool CreateCatalog(const char* path, bool replace) override;
  bool OpenText(const char* path) override;
  void CloseText() override;
  bool TextChanged() override;
  bool AppendCatalog(const unsigned char* bytes, size_t n) override;
  bool FinishCatalog() override;
  void DiscardCatalog() override;
  bool DiscardFailed() override { return failDiscard; }

 private:
  std::string catalogPath_;
  // The text's length: filler, stored bytes and padding.
  int64_t TextLength() const;

  std::string textPath_;
  int64_t appended_ = 0;
};

}  // namespace orvcat::testing
