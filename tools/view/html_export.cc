#include "view/html_export.h"

#include <map>
#include <vector>

#include "common/name_escape.h"
#include "view/help_files.h"
#include "view/html_text.h"
#include "view/site_writer.h"
#include "view/topic_walk.h"

namespace orvcat::view {
namespace {

using dump::ListId;

constexpr char kStyle[] =
    "body{font-family:sans-serif;margin:1em auto;max-width:60em;padding:0 1em;"
    "background:#fff;color:#000}"
    "header{background:#000;color:#0aa;padding:.3em .8em}"
    "header h1{font-size:1.3em;margin:.2em 0}"
    "pre{font-family:\"DejaVu Sans Mono\",monospace;background:#000;color:#aaa;"
    "padding:.8em;overflow-x:auto;line-height:1.2}"
    "a{color:#00a}a:focus{outline:3px solid #fa0}"
    "nav ul{list-style:none;padding-left:1.2em}"
    ".stale{background:#fee;border:1px solid #a00;padding:.3em .6em}"
    ".noplace{color:#555;font-style:italic}"
    ".end{color:#555}"
    "@media print{header{background:none;color:#000}pre{background:none;color:#000;"
    "white-space:pre-wrap}input,label[for=search],.skip{display:none}a{color:#000}}";

// Narrows the index to the entries that hold what is typed; without script every entry stays.
constexpr char kSearchScript[] =
    "(function(){var box=document.getElementById('search');var items="
    "document.querySelectorAll('#index li');box.hidden=false;"
    "document.querySelector('label[for=search]').hidden=false;"
    "box.addEventListener('input',function(){var q=box.value.toUpperCase();"
    "items.forEach(function(li){li.hidden=li.textContent.toUpperCase().indexOf(q)<0;});});})();";

std::string Escaped(const std::string& plain) {
  HtmlText text(TextEncoding::kUtf8);
  std::string out;
  text.Append(plain.data(), plain.size(), out);
  text.Finish(out);
  return out;
}

std::string Quoted(const std::string& path) {
  return "'" + tools::EscapeFileName(path.c_str()) + "'";
}

std::string FileNameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::string ShownName(const ItemRecord& record, TextEncoding encoding) {
  if (record.name[0] == '\0') return "(no name)";
  return HtmlOfName(record.name, encoding);
}

void Head(std::string& out, const std::string& title) {
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += title;
  out += "</title>\n<style>";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
}

class PageLink {
 public:
  PageLink(const HelpBook& book, TextEncoding encoding) : book_(book), encoding_(encoding) {}
  // One list item: a link to the record's topic, or its name and that it has no place.
  std::string Item(ListId list, int index) const {
    const ItemRecord& record = RecordOf(book_, {list, index});
    const RecordPlace place = PlaceOfRecord(book_, {list, index});
    std::string out = "<li>";
    if (place == RecordPlace::kNone) {
      out += ShownName(record, encoding_);
      out += std::string(" <span class=\"noplace\">(") + record.kind +
             ": no place in the catalog)</span>";
    } else {
      out += "<a href=\"" + TopicPageName(record.offset) + "\">" + ShownName(record, encoding_) +
             "</a>";
      if (place == RecordPlace::kElsewhere)
        out += " <span class=\"noplace\">(leads elsewhere)</span>";
    }
    return out;
  }

 private:
  const HelpBook& book_;
  TextEncoding encoding_;
};

std::string IndexPage(const HelpBook& book, TextEncoding encoding) {
  const PageLink link(book, encoding);
  const CatalogContents& c = book.catalog.contents;
  std::string out;
  const std::string title = Escaped(BaseOfName(book.textPath)) + " help";
  Head(out, title);
  // File names without their folders: a site is published away from where it was made.
  out += "<header><h1>" + title + "</h1><p>Catalog " + Escaped(FileNameOf(book.catalogPath)) +
         " of " + Escaped(FileNameOf(book.textPath)) + "</p></header>\n";
  if (book.elsewhere > 0) {
    out += "<p class=\"stale\" role=\"alert\">" + Escaped(ElsewhereNotice(book)) + "</p>\n";
  }
  out += "<nav aria-labelledby=\"menu-heading\">\n<h2 id=\"menu-heading\">Main menu</h2>\n<ul>\n";
  bool group_open = false;  // a T record's list of M records is open
  for (int i = 0; i < c.MenuList.count; ++i) {
    const bool head = c.MenuList.records[i].kind == 'T';
    if (head && group_open) out += "</ul></li>\n";
    if (head) group_open = false;
    out += link.Item(ListId::kMenu, i);
    const bool items_follow = i + 1 < c.MenuList.count && c.MenuList.records[i + 1].kind != 'T';
    if (head && items_follow) {
      out += "\n<ul>\n";
      group_open = true;
    } else {
      out += "</li>\n";
    }
  }
  if (group_open) out += "</ul></li>\n";
  out += "</ul>\n</nav>\n";
  out +=
      "<nav aria-labelledby=\"index-heading\">\n<h2 id=\"index-heading\">Index</h2>\n"
      "<label for=\"search\" hidden>Search the index</label> "
      "<input id=\"search\" type=\"search\" autocomplete=\"off\" hidden>\n<ul id=\"index\">\n";
  for (int i = 0; i < c.NList.count; ++i) out += link.Item(ListId::kN, i) + "</li>\n";
  out += "</ul>\n</nav>\n";
  out += "<nav aria-labelledby=\"csa-heading\">\n<h2 id=\"csa-heading\">C/S/A list</h2>\n<ul>\n";
  for (int i = 0; i < c.CsaList.count; ++i) out += link.Item(ListId::kCsa, i) + "</li>\n";
  out += "</ul>\n</nav>\n";
  out += "<nav aria-labelledby=\"t-heading\">\n<h2 id=\"t-heading\">T list</h2>\n<ul>\n";
  for (int i = 0; i < c.TList.count; ++i) out += link.Item(ListId::kT, i) + "</li>\n";
  out += "</ul>\n</nav>\n<script>";
  out += kSearchScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

// The records that lead to one offset, in list order.
using Topics = std::map<int64_t, std::vector<RecordRef>>;

Topics TopicsOf(const HelpBook& book) {
  Topics topics;
  for (const ListId list : {ListId::kMenu, ListId::kN, ListId::kCsa, ListId::kT}) {
    const dump::ListView view = dump::ViewList(book.catalog.contents, list);
    for (int i = 0; i < view.count; ++i) {
      if (PlaceOfRecord(book, {list, i}) == RecordPlace::kNone) continue;
      topics[view.records[i].offset].push_back({list, i});
    }
  }
  return topics;
}

// out: the page's bytes on their way to the file, kept from page to page so that its room is
// taken once and not for every page again.
std::string TopicPage(HelpBook& book, int64_t offset, const std::vector<RecordRef>& refs,
                      TextEncoding encoding, SiteWriter& site, std::string& out, bool& text_fault) {
  SitePage page = site.Begin(TopicPageName(offset));
  const ItemRecord& first = RecordOf(book, refs[0]);
  out.clear();
  Head(out, ShownName(first, encoding));
  out +=
      "<nav aria-label=\"Help\"><a href=\"index.html\">Main menu and index</a></nav>\n"
      "<main>\n<h1>" +
      ShownName(first, encoding) + "</h1>\n<p>";
  for (size_t i = 0; i < refs.size(); ++i) {
    const ItemRecord& r = RecordOf(book, refs[i]);
    out += (i == 0 ? "" : "; ") + std::string(1, r.kind) + " " + ShownName(r, encoding) + " (" +
           dump::ListLabel(refs[i].list) + ")";
  }
  out += ", offset " + std::to_string(offset) + "</p>\n";
  for (const RecordRef ref : refs) {
    if (PlaceOfRecord(book, ref) != RecordPlace::kElsewhere) continue;
    out += "<p class=\"stale\" role=\"alert\">This record leads elsewhere: offset " +
           std::to_string(offset) +
           " no longer follows its marker line. Build the catalog again with orvcat.</p>\n";
    break;
  }
  out += "<pre>";
  HtmlText text(encoding);
  const TopicEnd end = WalkTopic(book.text, offset, [&](const ReadWalk& reads) {
    text.Append(reads.text(), static_cast<size_t>(reads.length()), out);
    if (out.size() < 1 << 20) return true;
    const bool written = site.Append(page, out);
    out.clear();
    return written;
  });
  text.Finish(out);
  out += "</pre>\n<p class=\"end\">End of the topic.</p>\n</main>\n</body>\n</html>\n";
  site.Append(page, out);
  const std::string error = site.End(page);
  text_fault = end == TopicEnd::kReadError && error.empty();
  if (text_fault) return tools::EscapeFileName(book.textPath.c_str()) + ": read error";
  return error;
}

}  // namespace

std::string TopicPageName(int64_t offset) {
  return "topic-" + std::to_string(offset) + ".html";
}

HtmlOutcome ExportHtml(HelpBook& book, const std::string& dir, TextEncoding encoding) {
  HtmlOutcome outcome{"", 0, false};
  SiteWriter site;
  outcome.error = site.Open(dir, {{book.textPath, "the text " + Quoted(book.textPath)},
                                  {book.catalogPath, "the catalog " + Quoted(book.catalogPath)}});
  if (!outcome.error.empty()) return outcome;
  std::string out;
  out.reserve(2 << 20);
  // The topic pages first and the index last, so that the index links only pages written.
  for (const auto& [offset, refs] : TopicsOf(book)) {
    outcome.error = TopicPage(book, offset, refs, encoding, site, out, outcome.textFault);
    if (!outcome.error.empty()) return outcome;
    ++outcome.pages;
  }
  SitePage index = site.Begin("index.html");
  site.Append(index, IndexPage(book, encoding));
  outcome.error = site.End(index);
  if (outcome.error.empty()) outcome.error = site.Commit("index.html");
  return outcome;
}

}  // namespace orvcat::view
