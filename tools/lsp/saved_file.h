// The file a document's URI names, as it stands on the disk: what orvcat will read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvcat::lsp {

enum class SavedStatus {
  kRead,
  kNoPath,      // the URI names no local file (no file: URI, or a malformed one)
  kMissing,     // nothing stands at the path
  kNotRegular,  // a FIFO, a device or a directory: never read, since it may block or never end
  kTooLarge,    // larger than the server keeps
  kCantRead,    // the file could not be opened or read; error holds errno
};

struct SavedFile {
  SavedStatus status = SavedStatus::kNoPath;
  std::string path;   // the local path, when the URI names one
  std::string bytes;  // kRead: the file's bytes
  int error = 0;
  dev_t device = 0;  // kRead: the file read, by device and inode
  ino_t inode = 0;
};

// The local path of a file: URI, its %XX escapes decoded; nullopt for any other URI, and for
// one whose path would hold a NUL byte.
std::optional<std::string> PathOfUri(std::string_view uri);

// Reads the file uri names: only a regular file of at most max_bytes, opened without blocking
// so that a FIFO put in its place cannot hang the server.
SavedFile ReadSavedFile(std::string_view uri, size_t max_bytes);

// Why the saved file was not read, as a diagnostic says it; "" for kRead and kNoPath.
std::string SavedProblem(const SavedFile& saved);

}  // namespace orvcat::lsp
