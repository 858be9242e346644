/*
 * Builds a catalog on disk from text bytes already in memory, and refuses when what stands under
 * the catalog's name may not be replaced. BuildDiskCatalog derives the name, looks at the entry in
 * the text's folder, looks again through an open descriptor, and then either returns a question or
 * lets RunCatalog write. Asking takes two calls: the first returns the device and inode of the
 * file found, and the second hands them back, so that the answer counts for that file alone.
 * SavedTextFiles gives the run its text, and ReplaceGuard answers its overwrite question.
 */
#include "lsp/catalog_build.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "base/fd_io.h"
#include "catalog/catalog_buffer.h"
#include "catalog/catalog_reader.h"
#include "catalog/catalog_writer.h"
#include "files/base_name.h"
#include "files/posix_files.h"
#include "files/text_catalog.h"
#include "run/catalog_run.h"
#include "run/stop_texts.h"
#include "scan/memory_text.h"

namespace orvcat::lsp {
namespace {

// A descriptor closed when it goes out of scope.
class HeldFd {
 public:
  // Takes over fd, which may be negative after a failed open; callers test get() for that.
  explicit HeldFd(int fd) : fd_(fd) {}
  ~HeldFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same number twice, and by then it might belong to another file.
  HeldFd(const HeldFd&) = delete;
  HeldFd& operator=(const HeldFd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The run's files in the text's folder, opened under its descriptor without following links;
// the text is the saved bytes already read and compared with the buffer, never opened again.
class SavedTextFiles : public PosixFiles {
 public:
  SavedTextFiles(int folder_fd, const std::string& bytes)
      : PosixFiles(folder_fd, SystemCatalogCalls()), text_(bytes.data(), bytes.size()) {}
  int64_t Size() override { return text_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return text_.ReadAt(buffer, capacity, offset);
  }
  // Succeeds for any name, as there is nothing to open: Size and ReadAt answer from text_.
  bool OpenText(const char*) override { return true; }
  void CloseText() override {}
  bool TextChanged() override { return false; }

 private:
  MemoryText text_;
};

// The user asked for the build and, where a catalog stands, answered the question.
class ReplaceGuard : public OverwriteGuard {
 public:
  explicit ReplaceGuard(CatalogFiles& files) : files_(files) {}
  Overwrite ConfirmOverwrite(const char* catalog_name) override {
    return files_.Exists(catalog_name) ? Overwrite::kReplace : Overwrite::kNothingThere;
  }

 private:
  CatalogFiles& files_;
};

struct SplitPath {
  std::string folder;  // "." for the current folder
  std::string name;
};

// "/a/b.txt" gives "/a" and "b.txt", and "b.txt" gives "." and "b.txt".
SplitPath Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  // For "/b.txt" the part before the slash is empty, which cannot be opened as a folder, so the
  // root is named outright.
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Whether the file at fd holds a whole catalog or nothing; read without blocking, since it
// may have become a FIFO since it was looked at.
bool IsEmptyOrWholeCatalog(int fd) {
  // The one byte over the capacity tells a file that just fits from one that is too large: reading
  // it ends the loop and fails the test below.
  auto bytes = std::make_unique<unsigned char[]>(kCatalogCapacity + 1);  // large
  size_t total = 0;
  while (total <= kCatalogCapacity) {
    const ssize_t n = ReadRetrying(fd, bytes.get() + total, kCatalogCapacity + 1 - total);
    // Any read error, including one for data not ready yet, counts as no catalog, so the file is
    // kept.
    if (n < 0) return false;
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  // An empty file has nothing to lose, and a build that stops can leave one, which the next build
  // must be able to replace.
  if (total == 0) return true;
  if (total > kCatalogCapacity) return false;
  auto contents = std::make_unique<CatalogContents>();
  return ReadCatalog(bytes.get(), total, *contents).ok;
}

CatalogBuild Refused(const std::string& catalog, const std::string& why) {
  return {CatalogBuild::Kind::kRefused, "nothing built: " + catalog + " " + why, catalog};
}

}  // namespace

std::string ReplaceQuestion(const std::string& catalog) {
  return "File " + catalog +
         " already exists\nNamed file will be DESTROYED if you answer Y\nDo you wish to "
         "continue? Y/N";
}

// With kAsk nothing is written while a catalog stands; where none does, the build goes ahead under
// either rule. asked_device and asked_inode are looked at only when asked is true.
CatalogBuild BuildDiskCatalog(const SavedFile& saved, ReplaceRule rule, bool asked,
                              dev_t asked_device, ino_t asked_inode) {
  const TextCatalog of_text = CatalogOfText(saved.path);
  if (of_text.refusal != NameRefusal::kNone) {
    return {CatalogBuild::Kind::kRefused, CantCatalogText(of_text, of_text.name), ""};
  }
  const SplitPath split = Split(saved.path);
  char base[kBaseNameStorage];
  DeriveBaseName(split.name.c_str(), base);
  char catalog_name[kCatalogNameStorage];
  FormCatalogName(base, catalog_name);
  const std::string catalog = catalog_name;
  // The folder is opened once and every name taken under it, so that no link on the way
  // changes where the catalog lands between the look and the write.
  const HeldFd folder(::open(split.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) {
    return Refused(catalog, std::string("cannot be made: the text's folder cannot be opened (") +
                                std::strerror(errno) + ")");
  }
  // Looks at the entry itself, so a symbolic link shows as a link, even one that points nowhere.
  struct stat entry {};
  const bool present = ::fstatat(folder.get(), catalog_name, &entry, AT_SYMLINK_NOFOLLOW) == 0;
  // Only ENOENT proves the name free; after any other failure a file may well stand there.
  if (!present && errno != ENOENT) {
    return Refused(catalog, std::string("cannot be looked at (") + std::strerror(errno) + ")");
  }
  if (present) {
    if (S_ISLNK(entry.st_mode)) {
      return Refused(catalog,
                     "is a symbolic link; the build from the editor writes through no link");
    }
    // Device and inode identify a file whatever its name, so this also catches a catalog name that
    // is a hard link to the text. It comes before the link count so that the message gives the
    // closer reason.
    if (entry.st_dev == saved.device && entry.st_ino == saved.inode) {
      return Refused(catalog, "is the saved text itself, which orvcat would destroy");
    }
    if (!S_ISREG(entry.st_mode)) {
      return Refused(catalog, "is no regular file (a FIFO, a device or a folder)");
    }
    if (entry.st_nlink > 1) {
      return Refused(catalog, "has " + std::to_string(entry.st_nlink) +
                                  " names (hard links); the build from the editor writes no file "
                                  "that other names share");
    }
    // The entry may have been swapped since fstatat. O_NOFOLLOW makes the open fail on a link, and
    // O_NONBLOCK keeps it from waiting for a writer on a FIFO.
    const HeldFd read_fd(::openat(folder.get(), catalog_name,
                                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat opened {};
    // Ties the descriptor to the entry examined above; only then do the checks made on entry hold
    // for the contents read next.
    if (read_fd.get() < 0 || ::fstat(read_fd.get(), &opened) != 0 ||
        opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino ||
        !S_ISREG(opened.st_mode)) {
      return Refused(catalog, "changed while it was looked at; build again");
    }
    if (!IsEmptyOrWholeCatalog(read_fd.get())) {
      return Refused(catalog, "is no catalog orvcat writes, so the build does not replace it");
    }
    // Stands after the refusals, so that the user is not asked about a file the build would refuse
    // anyway.
    if (rule == ReplaceRule::kAsk) {
      return {CatalogBuild::Kind::kMustAsk, catalog + " exists: answer the question to replace it",
              catalog, entry.st_dev, entry.st_ino};
    }
    // The name may have come to stand for another file while the question was open, and the answer
    // does not cover that one.
    if (asked && (entry.st_dev != asked_device || entry.st_ino != asked_inode)) {
      return Refused(catalog, "is another file than the one the question was about; build again");
    }
  }
  // folder is declared earlier, so its descriptor is closed only after files is destroyed.
  SavedTextFiles files(folder.get(), saved.bytes);
  ReplaceGuard guard(files);
  auto writer = std::make_unique<CatalogWriter>();  // large
  auto storage = std::make_unique<RunStorage>();    // zeroed, as a run needs
  // Takes the text's name without its folder, since files works under the folder's descriptor.
  const RunOutcome outcome = RunCatalog(split.name.c_str(), base, files, guard, *writer, *storage);
  if (outcome.stop == RunStop::kCompleted) {
    return {CatalogBuild::Kind::kBuilt, catalog + " built from the saved text", catalog};
  }
  // The output can fail to open for other reasons too; only a catalog held by another run gets the
  // advice to wait.
  if (outcome.stop == RunStop::kCantOpenOutput && files.HeldByAnotherRun()) {
    return {CatalogBuild::Kind::kRefused,
            "nothing built: another run of orvcat is writing " + catalog +
                "; build again when it has ended",
            catalog};
  }
  char line[kStopTextStorage];
  const StopValues values{split.name.c_str(), outcome.aCount, static_cast<int>(outcome.tCount),
                          outcome.menuName};
  FormFirstStopLine(outcome.stop, values, line);
  return {CatalogBuild::Kind::kRefused,
          "orvcat stopped: " + std::string(line) + "; " + catalog +
              (outcome.stop == RunStop::kCantOpenOutput ? " is left as it was" : " is left empty"),
          catalog};
}

}  // namespace orvcat::lsp
