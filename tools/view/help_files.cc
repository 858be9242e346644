/*
 * Settles the catalog path and the text path from the names a user gave, and turns a failure into
 * a message ready to print. FindHelpFiles first puts the unlabelled name into the catalog or the
 * text slot by its ending, then fills whichever slot is still empty. From a text, the catalog's
 * path is computed and checked for existence; from a catalog, the folder is scanned, because
 * several texts can share one base. Callers must test error first, as the paths can be filled in
 * even when it is set.
 */
#include "view/help_files.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "base/regular_file.h"
#include "common/name_escape.h"
#include "files/text_catalog.h"

namespace orvcat::view {
namespace {

// The folder part of path with its final '/', or empty.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // The '/' is kept so that a folder and a name can simply be joined: "help/A.TXT" gives "help/",
  // and a bare "A.TXT" gives an empty folder, which joins just as well.
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string Shown(const std::string& path) {
  std::string shown(1, '\'');
  shown += tools::EscapeFileName(path.c_str());
  shown += '\'';
  return shown;
}

// The files of folder whose base is base and that are no catalog, by name.
std::vector<std::string> TextsOfBase(const std::string& folder, const std::string& base) {
  std::vector<std::string> found;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  // A folder that cannot be opened gives an empty list, which the caller reports as no text found.
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (BaseOfName(name) != base || IsCatalogName(name) || name == "." || name == "..") continue;
    // orvcat could not have been given it, so it is no catalog's text.
    if (RefusalOfTypedName(name) != NameRefusal::kNone) continue;
    if (IsRegularFile(folder + name)) found.push_back(folder + name);
  }
  ::closedir(dir);
  // readdir gives names in no set order; sorting keeps the two names quoted in the ambiguity
  // message the same from run to run.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::string BaseOfName(const std::string& path) {
  const std::string name = path.substr(FolderOf(path).size());
  // Without a '.', find gives npos and substr keeps the whole name; "docs/HELP.EN.TXT" gives
  // "HELP", not "HELP.EN".
  return name.substr(0, name.find('.'));
}

bool IsCatalogName(const std::string& path) {
  if (path.size() < 4) return false;
  std::string end = path.substr(path.size() - 4);
  std::transform(end.begin(), end.end(), end.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return end == ".cat";
}

HelpFiles FindHelpFiles(const std::string& file, const std::string& text,
                        const std::string& catalog) {
  HelpFiles files{catalog, text, ""};
  if (!file.empty()) {
    // slot refers into files itself, so its address tells the message below which of the two was
    // named twice.
    std::string& slot = IsCatalogName(file) ? files.catalog : files.text;
    if (!slot.empty()) {
      files.error = "both " + Shown(file) + " and " + Shown(slot) + " name the " +
                    (&slot == &files.catalog ? "catalog" : "text");
      return files;
    }
    slot = file;
  }
  if (files.catalog.empty() && files.text.empty()) {
    files.error = "no catalog or text named";
    return files;
  }
  if (files.catalog.empty()) {
    const TextCatalog of_text = CatalogOfText(files.text);
    if (of_text.refusal != NameRefusal::kNone) {
      // Any catalog beside it is another text's: none is looked for.
      files.error = CantCatalogText(of_text, tools::EscapeFileName(of_text.name.c_str()));
      return files;
    }
    files.catalog = of_text.path;
    if (!IsRegularFile(files.catalog)) {
      files.error = "no catalog of " + Shown(files.text) + ": looked for " + Shown(files.catalog) +
                    " (build it with orvcat, or name it with --catalog)";
    }
    return files;
  }
  if (files.text.empty()) {
    const std::string folder = FolderOf(files.catalog);
    const std::string base = BaseOfName(files.catalog);
    const std::vector<std::string> texts = TextsOfBase(folder, base);
    const std::string looked = Shown(folder + base) + " or " + Shown(folder + base + ".*");
    if (texts.empty()) {
      files.error = "no text of " + Shown(files.catalog) + ": looked for " + looked +
                    " (name it with --text)";
    } else if (texts.size() > 1) {
      files.error = std::to_string(texts.size()) + " texts could be that of " +
                    Shown(files.catalog) + ": " + Shown(texts[0]) + " and " + Shown(texts[1]) +
                    (texts.size() > 2 ? " and more" : "") + " (name one with --text)";
    } else {
      files.text = texts[0];
    }
  }
  return files;
}

}  // namespace orvcat::view
