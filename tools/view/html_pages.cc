/*
 * Composes the HTML of the index page and of the topic pages as strings, leaving the files to the
 * caller. Titles come escaped from TitleOf and are pasted into the markup as they are; plain file
 * names and notices go through Escaped first. In TopicPage a piece of text from the walk is turned
 * into escaped HTML, fed to the word index, then passed to BoxRuns, which may hold lines back
 * before they reach out. That is why HtmlText must be finished before BoxRuns, and both before the
 * pre element is closed.
 */
#include "view/html_pages.h"

#include <algorithm>

#include "view/help_files.h"
#include "view/html_export.h"
#include "view/html_style.h"
#include "view/html_text.h"
#include "view/written_name.h"

namespace orvcat::view {
namespace {

using dump::ListId;

// Tested after a piece has been added, so out can pass this size by that piece and by the box
// lines released with it.
constexpr size_t kSpillBytes = 1 << 20;

std::string Escaped(const std::string& plain) {
  HtmlText text(TextEncoding::kUtf8);
  std::string out;
  text.Append(plain.data(), plain.size(), out);
  text.Finish(out);
  return out;
}

std::string FileNameOf(const std::string& path) {
  // Without a '/', rfind gives npos and npos + 1 wraps to 0, so the whole path is returned.
  return path.substr(path.rfind('/') + 1);
}

// Where a list stands on the index page, and what a reader calls it.
const char* AnchorOf(ListId list) {
  // Indexed by the value of ListId, so the entries must stand in that enum's order, as must the
  // names in ListNameOf. Links elsewhere spell out index.html#menu, #index and #csa, so these
  // words cannot change alone.
  constexpr const char* kAnchors[dump::kListCount] = {"menu", "index", "csa", "tlist"};
  return kAnchors[static_cast<int>(list)];
}

const char* ListNameOf(ListId list) {
  constexpr const char* kNames[dump::kListCount] = {"main menu", "index", "C/S/A list", "T list"};
  return kNames[static_cast<int>(list)];
}

// title and the link titles must be escaped already, since they go into elements and quoted
// attributes unchanged. A null neighbours is the index page, which gets no link elements.
void Head(std::string& out, const std::string& title, const TopicNeighbours* neighbours) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += title;
  out += "</title>\n";
  if (neighbours != nullptr) {
    for (const auto& [rel, link] :
         {std::pair<const char*, const PageLink*>{"next", &neighbours->next},
          {"prev", &neighbours->previous},
          {"up", &neighbours->up}}) {
      if (link->href.empty()) continue;
      out += std::string("<link rel=\"") + rel + "\" href=\"" + link->href + "\" title=\"" +
             link->title + "\">\n";
    }
    out += "<link rel=\"index\" href=\"index.html#index\" title=\"Index\">\n";
  }
  out += "<style>";
  out += kPageStyle;
  out += "</style>\n</head>\n<body>\n";
}

// The first line of a topic page, as a manual's pages have it: Next, Previous, Up, then the
// contents, the index and the search.
void LinksLine(std::string& out, const TopicNeighbours& n) {
  out += "<nav class=\"links\" aria-label=\"Topics\">";
  bool first = true;
  for (const auto& [label, key, rel, link] :
       {std::tuple<const char*, char, const char*, const PageLink*>{"Next", 'n', "next", &n.next},
        {"Previous", 'p', "prev", &n.previous},
        {"Up", 'u', "up", &n.up}}) {
    if (link->href.empty()) continue;
    // first stays true until a link is written, so a missing Next leaves no stray comma before
    // Previous.
    out += first ? "" : ", ";
    first = false;
    out += std::string(label) + ": <a href=\"" + link->href + "\" accesskey=\"" + key +
           "\" rel=\"" + rel + "\">" + link->title + "</a>";
  }
  out += first ? "" : " ";
  out +=
      "[<a href=\"index.html#menu\" rel=\"contents\">Contents</a>]"
      "[<a href=\"index.html#index\" rel=\"index\">Index</a>]"
      "[<a href=\"index.html#search\">Search</a>]</nav>\n";
}

// Holds back the lines of a topic's escaped text that draw boxes, so that a run of them goes
// into one block that keeps its lines whole, sized by its widest line.
class BoxRuns {
 public:
  // html may end in the middle of a line. The unfinished part waits in line_ for its newline,
  // since whether a line draws a box can only be told from the whole of it.
  void Append(const std::string& html, std::string& out) {
    for (size_t from = 0; from < html.size();) {
      const size_t feed = html.find('\n', from);
      const size_t end = feed == std::string::npos ? html.size() : feed + 1;
      if (streaming_) {
        out.append(html, from, end - from);
        streaming_ = feed == std::string::npos;
      } else {
        line_.append(html, from, end - from);
        if (feed != std::string::npos) {
          EndLine(out);
        } else if (line_.size() >= kLineHeld) {
          // A line this long is no box: it goes out as it comes, and no run waits on it.
          FlushRun(out);
          out += line_;
          line_.clear();
          streaming_ = true;
        }
      }
      from = end;
    }
  }
  void Finish(std::string& out) {
    // A last line without a newline has not been judged yet, so it goes through EndLine before the
    // run is closed.
    if (!line_.empty()) EndLine(out);
    FlushRun(out);
  }

 private:
  static constexpr size_t kLineHeld = 64 * 1024;
  static constexpr int kRunLinesMax = 256;

  // Decides whether the held line joins the run, and counts its width in characters: UTF-8
  // continuation bytes add nothing, a tab counts as 8 and an entity as 1. "&lt;ab" is 3 wide: the
  // '&' adds one, then the bytes up to the ';' are skipped.
  void EndLine(std::string& out) {
    bool box = false;
    int width = 0;
    bool entity = false;
    for (size_t i = 0; i < line_.size(); ++i) {
      const auto c = static_cast<unsigned char>(line_[i]);
      // U+2500 to U+259F: E2 94 80 to E2 96 9F.
      if (c == 0xE2 && i + 2 < line_.size()) {
        const auto b = static_cast<unsigned char>(line_[i + 1]);
        const auto d = static_cast<unsigned char>(line_[i + 2]);
        // A second byte of 94 or 95 covers U+2500 to U+257F whatever the third is; 96 reaches on
        // to U+25BF, so only there is the third byte limited.
        box = box || b == 0x94 || b == 0x95 || (b == 0x96 && d <= 0x9F);
      }
      if (entity) {
        entity = c != ';';
      } else if (c == '\t') {
        width += 8;
      } else if (c != '\n' && (c & 0xC0) != 0x80) {
        ++width;
        entity = c == '&';
      }
    }
    if (box) {
      run_ += line_;
      runWidth_ = std::max(runWidth_, width);
      // A run is cut at 256 lines, which bounds what is held back; a longer drawing becomes
      // several blocks, each sized by its own widest line.
      if (++runLines_ >= kRunLinesMax) FlushRun(out);
    } else {
      // The pending run comes earlier in the text, so it must go out before this line.
      FlushRun(out);
      out += line_;
    }
    line_.clear();
  }
  void FlushRun(std::string& out) {
    if (runLines_ == 0) return;
    // The style sheet divides by --w, so it must not be 0.
    out += "<span class=\"box\" style=\"--w:" + std::to_string(std::max(runWidth_, 1)) + "\">";
    out += run_;
    out += "</span>";
    run_.clear();
    runWidth_ = runLines_ = 0;
  }

  std::string line_;
  bool streaming_ = false;
  std::string run_;
  int runWidth_ = 0;
  int runLines_ = 0;
};

// What the author needs and a reader does not: which records lead here, the offset, the line.
void AuthorDetails(std::string& out, HelpBook& book, const TopicPageParts& parts,
                   TextEncoding encoding) {
  out += "<details class=\"author\"><summary>For the author</summary><p>";
  // Records of one kind and name become one entry that lists where they stand: an M record SAVE in
  // the main menu and again in the T list reads "M SAVE in the main menu and the T list". told
  // marks those already covered, so the outer loop skips them.
  std::vector<bool> told(parts.refs.size(), false);
  for (size_t i = 0; i < parts.refs.size(); ++i) {
    if (told[i]) continue;
    const ItemRecord& r = RecordOf(book, parts.refs[i]);
    out += i == 0 ? "" : "; ";
    out += std::string(1, r.kind) + " " + HtmlOfName(r.name, encoding) + " in the ";
    for (size_t j = i, lists = 0; j < parts.refs.size(); ++j) {
      const ItemRecord& other = RecordOf(book, parts.refs[j]);
      if (other.kind != r.kind || std::string(other.name) != r.name) continue;
      told[j] = true;
      out += std::string(lists++ == 0 ? "" : " and the ") + ListNameOf(parts.refs[j].list);
    }
  }
  out += "; offset " + std::to_string(parts.offset) + " of " + Escaped(FileNameOf(book.textPath)) +
         ", line " + std::to_string(parts.line) + "</p></details>\n";
}

class IndexItems {
 public:
  IndexItems(HelpBook& book, TextEncoding encoding) : book_(book), encoding_(encoding) {}
  // One list item: a link to the record's topic by its written name.
  std::string Item(ListId list, int index) const {
    // The li element is left open so that the main menu can nest a list inside it; the caller has
    // to close it.
    const ItemRecord& record = RecordOf(book_, {list, index});
    if (PlaceOfRecord(book_, {list, index}) == RecordPlace::kImpossible) {
      // No page to lead to: named where it stands, with what is wrong, beside the alert.
      return "<li>" + TitleOf(book_, {list, index}, encoding_) +
             " <span class=\"noplace\">(offset " + std::to_string(record.offset) +
             ": no place in " + Escaped(FileNameOf(book_.textPath)) + ")</span>";
    }
    std::string out = "<li><a href=\"" + TopicPageName(record.offset) + "\">" +
                      TitleOf(book_, {list, index}, encoding_) + "</a>";
    if (PlaceOfRecord(book_, {list, index}) == RecordPlace::kElsewhere)
      out += " <span class=\"stale-item\">(leads elsewhere)</span>";
    return out;
  }

 private:
  HelpBook& book_;
  TextEncoding encoding_;
};

}  // namespace

std::string TitleOf(HelpBook& book, RecordRef ref, TextEncoding encoding) {
  const std::string name = WrittenName(book.text, RecordOf(book, ref), PlaceOfRecord(book, ref));
  if (name.empty()) return "(no name)";
  return HtmlOfName(name.c_str(), encoding);
}

std::string IndexPage(HelpBook& book, TextEncoding encoding, bool words_full) {
  const IndexItems items(book, encoding);
  const CatalogContents& c = book.catalog.contents;
  std::string out;
  const std::string title = Escaped(BaseOfName(book.textPath)) + " help";
  Head(out, title, nullptr);
  // File names without their folders: a site is published away from where it was made.
  out += "<header><h1>" + title + "</h1></header>\n";
  if (book.elsewhere > 0) {
    out += "<p class=\"stale\" role=\"alert\">" + Escaped(ElsewhereNotice(book)) + "</p>\n";
  }
  out +=
      "<form id=\"search\" action=\"index.html\" role=\"search\" hidden><label>Search the "
      "help <input name=\"q\" type=\"search\"></label></form>\n"
      "<p id=\"found\" role=\"status\"></p><ol id=\"hits\"></ol>\n";
  if (words_full) {
    out += "<p>The search knows the first " + std::to_string(WordIndex::kWordsMax / 1000) +
           ",000 words.</p>\n";
  }
  out +=
      "<nav id=\"menu\" aria-labelledby=\"menu-heading\">\n<h2 id=\"menu-heading\">Main "
      "menu</h2>\n<ul>\n";
  bool group_open = false;  // a T record's list of M records is open
  for (int i = 0; i < c.MenuList.count; ++i) {
    // For kinds T, M, M, T the first T opens an inner list, the two M items close themselves, and
    // the second T first closes that list and its parent item. A T followed by another T, or by
    // nothing, is closed at once, so no empty inner list is written.
    const bool head = c.MenuList.records[i].kind == 'T';
    if (head && group_open) out += "</ul></li>\n";
    if (head) group_open = false;
    out += items.Item(ListId::kMenu, i);
    const bool items_follow = i + 1 < c.MenuList.count && c.MenuList.records[i + 1].kind != 'T';
    if (head && items_follow) {
      out += "\n<ul>\n";
      group_open = true;
    } else {
      out += "</li>\n";
    }
  }
  // An inner list is otherwise closed by the next T, which the last group does not have.
  if (group_open) out += "</ul></li>\n";
  out += "</ul>\n</nav>\n";
  std::string no_place;  // the S and A records, named for the author only
  for (const ListId list : {ListId::kN, ListId::kCsa, ListId::kT}) {
    const dump::ListView view = dump::ViewList(c, list);
    const std::string anchor = AnchorOf(list);
    std::string heading = ListNameOf(list);
    // Capitalises the first letter: the 'i' of "index" is not below 'a' and loses 32, giving 'I',
    // while the 'C' and 'T' of the other names lose 0.
    heading[0] = static_cast<char>(heading[0] - ('a' - 'A') * (heading[0] >= 'a'));
    std::string entries;
    for (int i = 0; i < view.count; ++i) {
      if (PlaceOfRecord(book, {list, i}) == RecordPlace::kNone) {
        no_place += (no_place.empty() ? "" : ", ") + std::string(1, view.records[i].kind) + " " +
                    HtmlOfName(view.records[i].name, encoding);
        continue;
      }
      entries += items.Item(list, i) + "</li>\n";
    }
    // A list with nothing to follow is left out, as a manual leaves out an empty chapter.
    if (entries.empty()) continue;
    out += "<nav id=\"" + anchor + "\" aria-labelledby=\"" + anchor + "-heading\">\n<h2 id=\"" +
           anchor + "-heading\">" + heading + "</h2>\n<ul>\n" + entries + "</ul>\n</nav>\n";
  }
  if (!no_place.empty()) {
    out += "<details class=\"author\"><summary>For the author</summary><p>" + no_place +
           ": S and A records keep no offset</p></details>\n";
  }
  out += "<p class=\"author\">Catalog " + Escaped(FileNameOf(book.catalogPath)) + " of " +
         Escaped(FileNameOf(book.textPath)) + "</p>\n<script>";
  // This script defines window.orvcatWords and stands before words.js, so that the function is
  // there when that file loads.
  out += kSearchScript;
  out += "</script>\n<script src=\"words.js\"></script>\n</body>\n</html>\n";
  return out;
}

TopicEnd TopicPage(HelpBook& book, const TopicPageParts& parts, TextEncoding encoding,
                   WordIndex& words, std::string& out,
                   const std::function<bool(std::string&)>& spill) {
  const std::string title = TitleOf(book, parts.refs[0], encoding);
  words.BeginPage(TopicPageName(parts.offset), title);
  words.Feed(title.data(), title.size());
  words.EndPage();  // the title's last word does not run on into the text
  Head(out, title, &parts.neighbours);
  LinksLine(out, parts.neighbours);
  out += "<main>\n<h1>" + title + "</h1>\n";
  for (const RecordRef ref : parts.refs) {
    if (PlaceOfRecord(book, ref) != RecordPlace::kElsewhere) continue;
    out += "<p class=\"stale\" role=\"alert\">This record leads elsewhere: offset " +
           std::to_string(parts.offset) +
           " no longer follows its marker line. Build the catalog again with orvcat.</p>\n";
    break;
  }
  out += "<pre>";
  HtmlText text(encoding);
  BoxRuns boxes;
  std::string piece;
  bool going = true;
  const TopicEnd end = WalkTopic(book.text, parts.offset, [&](const ReadWalk& reads) {
    piece.clear();
    text.Append(reads.text(), static_cast<size_t>(reads.length()), piece);
    // The index gets the escaped bytes, as it did for the title, and gets them before BoxRuns can
    // hold any back.
    words.Feed(piece.data(), piece.size());
    boxes.Append(piece, out);
    // A false from spill ends the walk, yet the code below still closes the page, as it does after
    // a read error; the caller has to judge whether the page counts.
    if (out.size() >= kSpillBytes) going = spill(out);
    return going;
  });
  piece.clear();
  text.Finish(piece);
  words.Feed(piece.data(), piece.size());
  words.EndPage();
  boxes.Append(piece, out);
  boxes.Finish(out);
  out += "</pre>\n<p class=\"end\">End of the topic.</p>\n";
  const TopicNeighbours& n = parts.neighbours;
  if (!n.group.empty()) {
    out += "<nav aria-label=\"In this group\"><h2>Also in " + n.groupTitle + "</h2><ul>\n";
    for (const PageLink& link : n.group) {
      out += link.href.empty() ? "<li>" + link.title + "</li>\n"
                               : "<li><a href=\"" + link.href + "\">" + link.title + "</a></li>\n";
    }
    out += "</ul></nav>\n";
  }
  out += "</main>\n";
  AuthorDetails(out, book, parts, encoding);
  out += "</body>\n</html>\n";
  return end;
}

}  // namespace orvcat::view
