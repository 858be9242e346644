// The help as a static web site: an index page with the menus, and a page per topic.
#pragma once

#include <string>

#include "view/help_book.h"
#include "view/view_options.h"

namespace orvcat::view {

struct HtmlOutcome {
  std::string error;  // empty when every page was written; else one line naming the file
  int pages;          // topic pages written
  bool textFault;     // the error is the text's, which could not be read, not the site's
};

// Writes dir/index.html (the main menu, the index, the C/S/A list and the T list as
// navigation, and the search), one dir/topic-OFFSET.html per offset that a record leads to,
// with the text in encoding turned into UTF-8 and next, previous and up links in reading
// order, and dir/words.js, the words of every page for the search; all through one
// SiteWriter: dir is new, empty or an earlier site, and on failure the earlier site is left
// whole. Links are relative, so the pages (and the search) work from file:// and from any
// server; a record that leads elsewhere is exported as it leads, and its page says so.
HtmlOutcome ExportHtml(HelpBook& book, const std::string& dir, TextEncoding encoding);

// The file name of the page of the topic at offset: "topic-OFFSET.html".
std::string TopicPageName(int64_t offset);

}  // namespace orvcat::view
