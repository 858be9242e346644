// Loads a catalog file from the disk with its records.
#pragma once

#include <cstddef>

#include "catalog/catalog_buffer.h"
#include "catalog/catalog_reader.h"

namespace orvcat::dump {

// A catalog file as read from the disk, with its records. Large: meant for static storage.
struct LoadedCatalog {
  unsigned char bytes[kCatalogCapacity];
  size_t size;
  CatalogContents contents;
};

enum class LoadStatus {
  kLoaded,
  kCantRead,   // the file could not be opened or read; systemError holds errno
  kTooLarge,   // longer than any catalog can be
  kMalformed,  // fault and faultPosition say where and what
};

struct LoadOutcome {
  LoadStatus status;
  int systemError;
  size_t faultPosition;
  const char* fault;
};

// Reads the file at path, a regular file opened without blocking on anything else, and parses
// its records into catalog. kCantRead's systemError is OpenRegularToRead's (OpenErrorText).
LoadOutcome LoadCatalogFile(const char* path, LoadedCatalog& catalog);

}  // namespace orvcat::dump
