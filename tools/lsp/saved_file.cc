/*
 * Finds the local file a document URI names and reads its bytes, up to a limit set by the caller.
 * ReadSavedFile gets the path from PathOfUri, opens it, checks the open descriptor and lets
 * ReadAll collect the content. The outcome is a status, with an errno value where a system call
 * failed, and SavedProblem words it for the user.
 */
#include "lsp/saved_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace orvcat::lsp {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads all of fd, a regular file, up to max_bytes + 1 bytes, so that a file that grew since
// its fstat is still seen as too large.
SavedStatus ReadAll(int fd, size_t max_bytes, std::string* bytes, int* error) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    // A signal that interrupts the read before any data came is no failure; the read is tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = errno;
      return SavedStatus::kCantRead;
    }
    if (got == 0) return SavedStatus::kRead;
    bytes->append(chunk, static_cast<size_t>(got));
    // A file of exactly max_bytes passes; one byte more ends the read.
    if (bytes->size() > max_bytes) return SavedStatus::kTooLarge;
  }
}

}  // namespace

std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  // Only a local file: "file:///path" or "file://localhost/path".
  if (rest.substr(0, 9) == "localhost") rest.remove_prefix(9);
  if (rest.empty() || rest[0] != '/') return std::nullopt;
  std::string path;
  for (size_t at = 0; at < rest.size(); ++at) {
    char c = rest[at];
    // Tested before decoding, so a bare '?' or '#' ends the path while "%3F" puts a '?' into it.
    if (c == '?' || c == '#') break;
    if (c == '%') {
      // Both digits must be there: in "/a%20" the '%' is at 2 and the size is 5, so 4 < 5 passes
      // and 2 * 16 + 0 gives a blank; "/a%2" fails.
      if (at + 2 >= rest.size()) return std::nullopt;
      const int high = HexValue(rest[at + 1]);
      const int low = HexValue(rest[at + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      at += 2;
    }
    // Catches "%00" as well, since open would take the path to end there.
    if (c == '\0') return std::nullopt;
    path += c;
  }
  return path;
}

SavedFile ReadSavedFile(std::string_view uri, size_t max_bytes) {
  SavedFile saved;
  const std::optional<std::string> path = PathOfUri(uri);
  if (!path) return saved;
  saved.path = *path;
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  const int fd = open(saved.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    saved.error = errno;
    saved.status = errno == ENOENT ? SavedStatus::kMissing : SavedStatus::kCantRead;
    return saved;
  }
  struct stat info {};
  // Asks about the open descriptor, not the path, so the checks and the read concern the same file
  // even if the path is replaced meanwhile.
  if (fstat(fd, &info) != 0) {
    saved.error = errno;
    saved.status = SavedStatus::kCantRead;
  } else if (!S_ISREG(info.st_mode)) {
    saved.status = SavedStatus::kNotRegular;
  } else if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    saved.status = SavedStatus::kTooLarge;
  } else {
    saved.device = info.st_dev;
    saved.inode = info.st_ino;
    saved.status = ReadAll(fd, max_bytes, &saved.bytes, &saved.error);
  }
  close(fd);
  // Drops what was read before an error or the limit, so bytes holds content only with kRead.
  if (saved.status != SavedStatus::kRead) saved.bytes.clear();
  return saved;
}

std::string SavedProblem(const SavedFile& saved) {
  switch (saved.status) {
    case SavedStatus::kRead:
    case SavedStatus::kNoPath:
      return "";
    case SavedStatus::kMissing:
      return "the file is not saved yet, so offsets are counted in the buffer's bytes";
    case SavedStatus::kNotRegular:
      return "the saved file is no regular file (a FIFO, a device or a directory), so it is "
             "not read and offsets are counted in the buffer's bytes";
    case SavedStatus::kTooLarge:
      return "the saved file is larger than 64 MiB, so it is not read and offsets are counted "
             "in the buffer's bytes";
    case SavedStatus::kCantRead:
      break;
  }
  // Reached for kCantRead alone, whose error was set from errno by the failed open, fstat or read.
  return std::string("the saved file cannot be read (") + std::strerror(saved.error) +
         "), so offsets are counted in the buffer's bytes";
}

}  // namespace orvcat::lsp
