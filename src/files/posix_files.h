// The run's text and catalog files on the real file system.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <string>

#include "files/catalog_calls.h"
#include "run/catalog_files.h"
#include "scan/file_text.h"

namespace orvcat {

// The run's files on the real file system, through POSIX descriptors. The catalog is locked
// for the run (an exclusive flock) from before it is cut until it is known to be good:
// CreateCatalog fails, leaving the file alone, while another run holds it. The catalog's
// descriptor is never 0, 1 or 2, so no message can land in it. The catalog is finished and
// emptied through calls.
class PosixFiles : public CatalogFiles {
 public:
  explicit PosixFiles(const CatalogCalls& calls = SystemCatalogCalls()) : calls_(calls) {}
  // The folder mode: every catalog name is taken in the folder folder_fd (held open by the
  // caller) and no link at the name is followed. Exists sees the name itself; CreateCatalog
  // refuses a link, anything but a regular file, and a file with another name (a hard link),
  // and replaces only the file Exists saw; the name is removed only while it is that file's.
  PosixFiles(int folder_fd, const CatalogCalls& calls)
      : calls_(calls), folderFd_(folder_fd), followLinks_(false) {}
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  int64_t Size() override { return text_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return text_.ReadAt(buffer, capacity, offset);
  }
  // Also notes what the overwrite question sees there: the file behind the name (links
  // followed) by device and inode, or a link that leads to nothing.
  bool Exists(const char* path) override;
  // With replace, opens the file without cutting it and cuts it only when it is the one that
  // Exists saw; a link that led to nothing leads to a file created only if none is there.
  bool CreateCatalog(const char* path, bool replace) override;
  bool OpenText(const char* path) override;
  void CloseText() override;
  bool TextChanged() override { return text_.ChangedSinceOpen(); }
  // On a regular file the ending signals are held for the write; on anything else (a FIFO,
  // a device) the write may block without end, and they stay live.
  bool AppendCatalog(const unsigned char* bytes, size_t n) override;
  // Syncs a regular file before the close, so a late write error is seen while the file is
  // still held; after a failure a descriptor and the lock are kept for DiscardCatalog (a spare
  // one, made when the catalog was created, when the close itself failed).
  bool FinishCatalog() override;
  // Cuts only through a descriptor still held; where the cut fails, removes the name, but only
  // while it still names the catalog's device and inode and the lock is held. A catalog
  // already given up is another run's to write and is never opened or removed again.
  void DiscardCatalog() override;
  bool DiscardFailed() override { return discardFailed_; }
  // The last CreateCatalog failed because another run holds the catalog's lock.
  bool HeldByAnotherRun() const { return heldByAnother_; }

 private:
  // What the overwrite question saw at a path; kRefused: what the folder mode never replaces.
  enum class Seen { kNothing, kFile, kLinkToNothing, kRefused };

  // Empties the catalog held: cut, or else its name removed; true once it is empty or gone,
  // or is no regular file (a device or a FIFO keeps nothing of ours).
  bool EmptyCatalog();
  // The catalog's descriptor, opened and locked, ready to be cut once it is known to be the
  // file asked about; -1 when it cannot be.
  int OpenAskedCatalog(const char* path, bool replace);
  // Opens path for writing and takes it for this run alone, cutting nothing; -1 when it cannot
  // be opened, another run holds it, or (create holding O_EXCL) it exists.
  int OpenLocked(const char* path, int create);
  void CloseCatalog();

  const CatalogCalls& calls_;
  int folderFd_ = AT_FDCWD;
  bool followLinks_ = true;
  bool heldByAnother_ = false;
  FileText text_;

  std::string seenPath_;
  Seen seen_ = Seen::kNothing;
  dev_t seenDevice_ = 0;
  ino_t seenInode_ = 0;

  int catalogFd_ = -1;
  int spareFd_ = -1;  // the same open file, for a clean-up after a failed close
  bool catalogRegular_ = false;
  std::string catalogFile_;  // the catalog's own name, links resolved, to remove it by
  dev_t catalogDevice_ = 0;
  ino_t catalogInode_ = 0;
  bool emptied_ = false;
  bool givenUp_ = false;  // the close failed with no descriptor left: it may look whole
  bool discardFailed_ = false;
};

}  // namespace orvcat
