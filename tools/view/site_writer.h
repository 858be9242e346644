// The one writer of a web site's files: only its own pages, only inside its folder, all or none.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvcat::view {

// The name of the file in a site's folder that lists the pages orvcat-view wrote there.
inline constexpr char kSiteMarkName[] = ".orvcat-view-site";

// True for the names a site's pages have: index.html, words.js and topic-DIGITS.html.
bool IsSitePageName(std::string_view name);

// A file no page may replace (the text, the catalog): its path and what it is, as a message
// names it ("the text 'HELP.TXT'").
struct SiteKeptFile {
  std::string path;
  std::string what;
};

// One page on its way into the site, written to a temporary name until the commit.
struct SitePage {
  std::string name;       // the page's name in the folder
  std::string temporary;  // where its bytes go until the commit
  int fd = -1;
  std::string error;  // the first failure, in one line naming the page; empty while written
};

// Writes a site into one folder: every file is created under the folder's descriptor without
// following a link, at a temporary name, and renamed over its name only when every page is
// written, so a link planted in the folder is replaced, never written through, and a failed
// export leaves the earlier site whole. Every error is one line naming the file.
class SiteWriter {
 public:
  SiteWriter() = default;
  SiteWriter(const SiteWriter&) = delete;
  SiteWriter& operator=(const SiteWriter&) = delete;
  // Removes every temporary not yet renamed.
  ~SiteWriter();

  // Makes dir when it is not there (dir itself is followed: the user named it) and opens it.
  // An existing folder must be empty or hold only the pages its mark lists (and temporaries
  // of an earlier export, which go). Empty when the folder is taken; else why not.
  std::string Open(const std::string& dir, const std::vector<SiteKeptFile>& kept);
  // Starts the page name (a site page name); a failure is kept in the page, for End.
  SitePage Begin(std::string_view name);
  // Adds bytes to the page. False once the page failed; its error says why.
  bool Append(SitePage& page, std::string_view bytes);
  // Closes the page, ready for the commit. Empty when every byte was written; else why not.
  std::string End(SitePage& page);
  // Puts every ended page in place, last_name last, writes the mark and removes the pages of
  // the earlier site that this one has not. Empty when done; else why not, and before any
  // rename the earlier site is whole.
  std::string Commit(std::string_view last_name);

 private:
  std::string PathOf(std::string_view name) const;
  std::string FailureOf(std::string_view name, int error) const;
  std::string WriteMark(const std::vector<std::string>& names);
  std::string Renamed(const std::string& temporary, const std::string& name);

  struct FileId {
    dev_t dev;
    ino_t ino;
    std::string what;
  };

  std::string dir_;
  int dirFd_ = -1;
  std::vector<FileId> kept_;
  std::vector<std::string> earlier_;  // the pages the earlier site's mark lists
  std::vector<std::string> ended_;    // the pages ended, in order
  std::vector<std::string> temporaries_;
};

}  // namespace orvcat::view
