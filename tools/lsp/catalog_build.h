// The build of the catalog beside a saved text from the editor, as orvcat builds it.
#pragma once

#include <sys/types.h>

#include <string>

#include "lsp/saved_file.h"

namespace orvcat::lsp {

// Whether an existing catalog may be replaced: only once the user has said so.
enum class ReplaceRule {
  kAsk,      // an existing catalog is not touched: the build says it must ask
  kReplace,  // the user answered Y, or turned the setting on
};

// The outcome of one build.
struct CatalogBuild {
  enum class Kind {
    kBuilt,    // the catalog is complete and matches the saved text
    kRefused,  // nothing was written where it should not be, or orvcat stopped: message says
    kMustAsk,  // a catalog is there: nothing is built until the user answers the question
  };
  Kind kind = Kind::kRefused;
  std::string message;  // what happened, as a client shows it
  std::string catalog;  // the catalog's file name, without its folder
  dev_t device = 0;     // kMustAsk: the catalog the question is about, by device and inode
  ino_t inode = 0;
};

// Builds the catalog orvcat makes of saved (read, and the same as the buffer) with orvcat's
// own run over the saved bytes, the catalog locked while it is written and left empty or
// complete. The catalog is opened in the text's folder without following a link at its name;
// a link, anything but a regular file, a file with other names, the saved text itself, and a
// file that is neither empty nor a whole catalog are refused, and an existing catalog is
// replaced only with kReplace, and then only while it is the file the question was about
// (asked_device and asked_inode, when asked is true).
CatalogBuild BuildDiskCatalog(const SavedFile& saved, ReplaceRule rule, bool asked = false,
                              dev_t asked_device = 0, ino_t asked_inode = 0);

// The question orvcat asks before it destroys catalog, line by line.
std::string ReplaceQuestion(const std::string& catalog);

}  // namespace orvcat::lsp
