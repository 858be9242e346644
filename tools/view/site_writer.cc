/*
 * Exports a web site into a folder in two stages: pages are written under temporary names, then
 * renamed into place together. Open must succeed first; it opens the folder descriptor the page
 * calls work through and reads the mark, the list of pages an earlier export wrote. Each page then
 * goes through Begin, Append and End, and Commit puts the ended ones in place. A failure on the
 * way stays in the page, so a caller may check at End alone.
 */
#include "view/site_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/fd_io.h"
#include "common/name_escape.h"

namespace orvcat::view {
namespace {

constexpr char kMarkFirstLine[] = "orvcat-view site";
constexpr char kTemporaryTag[] = ".tmp-";
// A mark lists a few thousand names at most; anything larger is no mark of ours.
constexpr size_t kMarkBytesMax = 1 << 20;

bool AllDigits(std::string_view digits) {
  return !digits.empty() &&
         std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// A temporary is hidden, so that a browser's listing of the folder never shows a half page.
std::string TemporaryOf(std::string_view name) {
  // The result depends only on the page name and the process id, so Commit can work it out again.
  // For process 123, index.html becomes .index.html.tmp-123; the mark's name already starts with a
  // dot and gets no second one. The name must not be empty.
  std::string temporary;
  if (name.front() != '.') temporary += '.';
  temporary += name;
  temporary += kTemporaryTag;
  temporary += std::to_string(::getpid());
  return temporary;
}

// A temporary that an export, this one or an earlier one that was killed, leaves behind.
bool IsTemporary(std::string_view name) {
  const size_t tag = name.rfind(kTemporaryTag);
  if (tag == std::string_view::npos || !AllDigits(name.substr(tag + std::strlen(kTemporaryTag))))
    return false;
  // What stands before the tag must be the mark's name, or a dot and a page name:
  // .index.html.tmp-123 passes, while .notes.tmp-123 does not and counts as a foreign file.
  const std::string_view of = name.substr(0, tag);
  return of == kSiteMarkName || (of.size() > 1 && of[0] == '.' && IsSitePageName(of.substr(1)));
}

// The names the mark in dir_fd lists; false, names left empty, when there is a mark that
// orvcat-view did not write. No mark is an empty list.
bool ReadMark(int dir_fd, std::vector<std::string>& names) {
  // O_NOFOLLOW makes a link under the mark's name fail, and O_NONBLOCK keeps a FIFO there from
  // blocking the open before fstat can turn it down. Only a missing file counts as no mark.
  const int fd = ::openat(dir_fd, kSiteMarkName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat info {};
  std::string bytes;
  bool taken = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
               static_cast<size_t>(info.st_size) <= kMarkBytesMax;
  if (taken) {
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t have = 0;
    while (have < bytes.size()) {
      const ssize_t n = ReadRetrying(fd, bytes.data() + have, bytes.size() - have);
      if (n <= 0) break;
      have += static_cast<size_t>(n);
    }
    taken = have == bytes.size();
  }
  ::close(fd);
  const std::string first = std::string(kMarkFirstLine) + "\n";
  if (!taken || bytes.compare(0, first.size(), first) != 0) return false;
  std::vector<std::string> listed;
  for (size_t at = first.size(); at < bytes.size();) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string::npos) return false;
    std::string name = bytes.substr(at, end - at);
    // Commit deletes listed names that the new site lacks, so a mark naming anything but a site
    // page is rejected whole.
    if (!IsSitePageName(name)) return false;
    listed.push_back(std::move(name));
    at = end + 1;
  }
  names = std::move(listed);
  return true;
}

bool Listed(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool IsSitePageName(std::string_view name) {
  if (name == "index.html" || name == "words.js") return true;
  const std::string_view head = "topic-";
  const std::string_view tail = ".html";
  // The size test keeps the last substr length from wrapping below zero and demands a digit:
  // topic-7.html has 12 characters against 11 for head and tail, while topic-.html has just 11.
  return name.size() > head.size() + tail.size() && name.substr(0, head.size()) == head &&
         name.substr(name.size() - tail.size()) == tail &&
         AllDigits(name.substr(head.size(), name.size() - head.size() - tail.size()));
}

SiteWriter::~SiteWriter() {
  for (const std::string& temporary : temporaries_) ::unlinkat(dirFd_, temporary.c_str(), 0);
  if (dirFd_ >= 0) ::close(dirFd_);
}

std::string SiteWriter::PathOf(std::string_view name) const {
  const bool joined = dir_.empty() || dir_.back() == '/';
  const std::string path = joined ? dir_ + std::string(name) : dir_ + "/" + std::string(name);
  return tools::QuotedFileName(path.c_str());
}

std::string SiteWriter::FailureOf(std::string_view name, int error) const {
  return PathOf(name) + ": " + std::strerror(error) + "; " + tools::QuotedFileName(dir_.c_str()) +
         " is left as it was";
}

std::string SiteWriter::Open(const std::string& dir, const std::vector<SiteKeptFile>& kept) {
  dir_ = dir;
  // Kept files are known by device and inode, so a page name that is a hard link to one is
  // recognised whatever its path.
  for (const SiteKeptFile& file : kept) {
    struct stat info {};
    if (::stat(file.path.c_str(), &info) == 0)
      kept_.push_back({info.st_dev, info.st_ino, file.what});
  }
  if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST)
    return tools::QuotedFileName(dir.c_str()) + ": " + std::strerror(errno);
  dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) return tools::QuotedFileName(dir.c_str()) + ": " + std::strerror(errno);
  const bool marked = ReadMark(dirFd_, earlier_);
  // closedir also closes the descriptor it was given, so the listing gets a duplicate and dirFd_
  // stays open for the pages.
  const int list_fd = ::dup(dirFd_);
  DIR* listing = list_fd < 0 ? nullptr : ::fdopendir(list_fd);
  if (listing == nullptr) {
    if (list_fd >= 0) ::close(list_fd);
    return tools::QuotedFileName(dir.c_str()) + ": " + std::strerror(errno);
  }
  ::rewinddir(listing);
  std::string refusal;
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (IsSitePageName(name) && ::fstatat(dirFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      for (const FileId& id : kept_) {
        if (id.dev == info.st_dev && id.ino == info.st_ino) {
          refusal = PathOf(name) + " is " + id.what + ": no page is written over it";
        }
      }
    }
    if (!refusal.empty()) break;
    if (IsTemporary(name)) {
      leftovers.push_back(name);
    } else if (!(marked && (name == kSiteMarkName || Listed(earlier_, name)))) {
      refusal = tools::QuotedFileName(dir.c_str()) + " holds " +
                tools::QuotedFileName(name.c_str()) +
                ", which orvcat-view did not write: give a new or empty folder";
      break;
    }
  }
  ::closedir(listing);
  if (!refusal.empty()) return refusal;
  // Leftovers go only once the whole folder is accepted; a refusal deletes nothing.
  for (const std::string& name : leftovers) ::unlinkat(dirFd_, name.c_str(), 0);
  return "";
}

SitePage SiteWriter::Begin(std::string_view name) {
  SitePage page;
  page.name = name;
  if (dirFd_ < 0) {
    page.error = FailureOf(name, EBADF);
    return page;
  }
  page.temporary = TemporaryOf(name);
  // O_EXCL fails when the name is taken, even by a link, so no existing file is opened for
  // writing. Only names created here enter temporaries_, which the destructor deletes.
  page.fd = ::openat(dirFd_, page.temporary.c_str(),
                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (page.fd < 0) {
    page.error = FailureOf(name, errno);
  } else {
    temporaries_.push_back(page.temporary);
  }
  return page;
}

bool SiteWriter::Append(SitePage& page, std::string_view bytes) {
  if (!page.error.empty()) return false;
  if (!WriteAll(page.fd, bytes.data(), bytes.size())) page.error = FailureOf(page.name, errno);
  return page.error.empty();
}

std::string SiteWriter::End(SitePage& page) {
  // close can report a write error late, so a page counts as ended only after it. A failed page
  // leaves its temporary to the destructor.
  if (page.fd >= 0 && ::close(page.fd) != 0 && page.error.empty())
    page.error = FailureOf(page.name, errno);
  page.fd = -1;
  if (page.error.empty()) ended_.push_back(page.name);
  return page.error;
}

std::string SiteWriter::WriteMark(const std::vector<std::string>& names) {
  SitePage mark = Begin(kSiteMarkName);
  Append(mark, std::string(kMarkFirstLine) + "\n");
  for (const std::string& name : names) Append(mark, name + "\n");
  // Closed here and not through End, which would add the mark to ended_ and so to the pages.
  if (mark.fd >= 0 && ::close(mark.fd) != 0 && mark.error.empty())
    mark.error = FailureOf(mark.name, errno);
  if (!mark.error.empty()) return mark.error;
  return Renamed(mark.temporary, mark.name);
}

// The temporary must still be in temporaries_, since erase needs a valid position. The message
// does not say the folder is unchanged, as earlier renames may have gone through.
std::string SiteWriter::Renamed(const std::string& temporary, const std::string& name) {
  if (::renameat(dirFd_, temporary.c_str(), dirFd_, name.c_str()) != 0) {
    return PathOf(name) + ": " + std::strerror(errno);
  }
  temporaries_.erase(std::find(temporaries_.begin(), temporaries_.end(), temporary));
  return "";
}

// With earlier pages index.html, topic-1.html and topic-2.html and new pages topic-1.html and
// index.html, the first mark lists three names; topic-1.html and then index.html, given as
// last_name, are renamed, topic-2.html is deleted, and the final mark lists two.
std::string SiteWriter::Commit(std::string_view last_name) {
  // Every name is looked at before any rename, so that a refusal leaves the earlier site whole.
  for (const std::string& name : ended_) {
    struct stat info {};
    if (::fstatat(dirFd_, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    for (const FileId& id : kept_) {
      if (id.dev == info.st_dev && id.ino == info.st_ino)
        return PathOf(name) + " is " + id.what + ": no page is written over it";
    }
    if (S_ISDIR(info.st_mode)) return FailureOf(name, EISDIR);
  }
  // The mark lists the earlier pages beside the new ones until the earlier ones are gone, so
  // that whatever stops the commit, the folder holds only pages its mark lists.
  std::vector<std::string> both = earlier_;
  for (const std::string& name : ended_) {
    if (!Listed(both, name)) both.push_back(name);
  }
  if (std::string error = WriteMark(both); !error.empty()) return error;
  std::vector<std::string> order;
  for (const std::string& name : ended_) {
    if (name != last_name) order.push_back(name);
  }
  if (Listed(ended_, last_name)) order.emplace_back(last_name);
  for (const std::string& name : order) {
    if (std::string error = Renamed(TemporaryOf(name), name); !error.empty()) return error;
  }
  for (const std::string& name : earlier_) {
    if (!Listed(ended_, name)) ::unlinkat(dirFd_, name.c_str(), 0);
  }
  // The first mark's rename freed its temporary name, so the same name can be created again here
  // despite O_EXCL.
  return WriteMark(ended_);
}

}  // namespace orvcat::view
