/*
 * Builds the site in one pass: groups the records by the offset they lead to, composes and writes
 * a page per offset, then writes words.js and index.html and commits. TopicsOf decides which pages
 * exist, and NeighboursOf passes over records that have none. One WordIndex is filled page after
 * page, so the word script and the index page can only be made once that loop is over. An error in
 * any page returns before Commit is reached.
 */
#include "view/html_export.h"

#include <map>
#include <vector>

#include "common/name_escape.h"
#include "view/html_pages.h"
#include "view/known_lines.h"
#include "view/site_writer.h"
#include "view/topic_links.h"
#include "view/word_index.h"

namespace orvcat::view {
namespace {

using dump::ListId;

// The records that lead to one offset, in list order.
using Topics = std::map<int64_t, std::vector<RecordRef>>;

// The map's key order makes the pages come out by rising offset, and records sharing an offset
// share a page. The main menu is scanned first, so its record, if there is one, stands at the
// front of refs, and that front record supplies the page's title and neighbours.
Topics TopicsOf(const HelpBook& book) {
  Topics topics;
  for (const ListId list : {ListId::kMenu, ListId::kN, ListId::kCsa, ListId::kT}) {
    const dump::ListView view = dump::ViewList(book.catalog.contents, list);
    for (int i = 0; i < view.count; ++i) {
      const RecordPlace place = PlaceOfRecord(book, {list, i});
      if (place == RecordPlace::kNone || place == RecordPlace::kImpossible) continue;
      topics[view.records[i].offset].push_back({list, i});
    }
  }
  return topics;
}

PageLink LinkTo(HelpBook& book, RecordRef ref, TextEncoding encoding) {
  return {TopicPageName(RecordOf(book, ref).offset), TitleOf(book, ref, encoding)};
}

TopicNeighbours NeighboursOf(HelpBook& book, RecordRef ref, TextEncoding encoding) {
  TopicNeighbours n;
  // A record whose offset no text holds has no page: the links pass over it.
  const auto paged = [&](RecordRef at) {
    return PlaceOfRecord(book, at) != RecordPlace::kImpossible;
  };
  RecordRef other = ref;
  // other is both the start and the result, so each round steps one record further until one with
  // a page turns up. If the records run out first, n.next keeps its empty href.
  while (NextTopic(book, other, other)) {
    if (!paged(other)) continue;
    n.next = LinkTo(book, other, encoding);
    break;
  }
  other = ref;
  while (PreviousTopic(book, other, other)) {
    if (!paged(other)) continue;
    n.previous = LinkTo(book, other, encoding);
    break;
  }
  const UpPlace up = UpOf(book, ref);
  switch (up.kind) {
    case UpPlace::Kind::kGroupHead:
      n.up = paged(up.head) ? LinkTo(book, up.head, encoding)
                            : PageLink{"index.html#menu", "Main menu"};
      break;
    case UpPlace::Kind::kMenu:
      n.up = {"index.html#menu", "Main menu"};
      break;
    case UpPlace::Kind::kIndex:
      n.up = {"index.html#index", "Index"};
      break;
    case UpPlace::Kind::kCsaList:
      n.up = {"index.html#csa", "C/S/A list"};
      break;
  }
  const std::vector<RecordRef> group = GroupOf(book, ref);
  if (group.size() > 1) {
    n.groupTitle = TitleOf(book, group[0], encoding);
    const int64_t own = RecordOf(book, ref).offset;
    for (const RecordRef member : group) {
      if (!paged(member)) continue;
      PageLink link = LinkTo(book, member, encoding);
      // Offsets are compared, not list positions: another record leading to the same offset has
      // this very page, so it loses its link too.
      if (RecordOf(book, member).offset == own) link.href.clear();
      n.group.push_back(link);
    }
  }
  return n;
}

}  // namespace

std::string TopicPageName(int64_t offset) {
  return "topic-" + std::to_string(offset) + ".html";
}

HtmlOutcome ExportHtml(HelpBook& book, const std::string& dir, TextEncoding encoding) {
  HtmlOutcome outcome{"", 0, false};
  SiteWriter site;
  outcome.error = site.Open(
      dir, {{book.textPath, "the text " + tools::QuotedFileName(book.textPath.c_str())},
            {book.catalogPath, "the catalog " + tools::QuotedFileName(book.catalogPath.c_str())}});
  if (!outcome.error.empty()) return outcome;
  WordIndex words;
  KnownLines lines;
  // Kept from page to page, so that its room is taken once and not for every page again.
  std::string out;
  out.reserve(2 << 20);
  // The topic pages first, then their words and the index last, so that the index and the
  // search link only pages written.
  for (const auto& [offset, refs] : TopicsOf(book)) {
    const TopicPageParts parts{offset, refs, lines.LineOf(book.text, offset),
                               NeighboursOf(book, refs[0], encoding)};
    SitePage page = site.Begin(TopicPageName(offset));
    out.clear();
    // The buffer is emptied even when the append fails; the false returned then makes TopicPage
    // stop the walk.
    const TopicEnd end = TopicPage(book, parts, encoding, words, out, [&](std::string& bytes) {
      const bool written = site.Append(page, bytes);
      bytes.clear();
      return written;
    });
    site.Append(page, out);
    outcome.error = site.End(page);
    // An error of the site comes first: textFault is set only when the walk hit a read error and
    // ending the page gave none.
    outcome.textFault = end == TopicEnd::kReadError && outcome.error.empty();
    if (outcome.textFault)
      outcome.error = tools::EscapeFileName(book.textPath.c_str()) + ": read error";
    if (!outcome.error.empty()) return outcome;
    ++outcome.pages;
  }
  for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"words.js", words.Script()},
                                    {"index.html", IndexPage(book, encoding, words.full())}}) {
    SitePage page = site.Begin(name);
    site.Append(page, bytes);
    outcome.error = site.End(page);
    if (!outcome.error.empty()) return outcome;
  }
  outcome.error = site.Commit("index.html");
  return outcome;
}

}  // namespace orvcat::view
