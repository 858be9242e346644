#include "lsp/disk_catalog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/fd_io.h"
#include "dump/catalog_file.h"
#include "dump/check_run.h"
#include "dump/findings.h"
#include "files/text_catalog.h"
#include "scan/memory_text.h"

namespace orvcat::lsp {
namespace {

std::string CatalogName(const std::string& text_path) {
  const size_t slash = CatalogPathBeside(text_path).rfind('/');
  const std::string path = CatalogPathBeside(text_path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Quoted(const char* name) {
  return std::string("\"") + name + "\"";
}

// The message at a marker line the catalog misleads about. A record that points past its own
// marker line says where it sends the reader and where this line's text begins.
std::string FindingMessage(const dump::CheckFinding& f) {
  // Both pointers are read below, so a finding that lacks its record or its marker takes the
  // general wording instead.
  if (f.code == dump::FindingCode::kWrongOffset && f.record != nullptr && f.marker != nullptr) {
    return std::string("the catalog sends ") + f.record->kind + " " + Quoted(f.record->name) +
           " to offset " + std::to_string(f.record->offset) + "; this line's text begins at " +
           std::to_string(f.marker->position);
  }
  char message[dump::kCheckMessageStorage];
  dump::FormatFindingMessage(f, message);
  return message;
}

}  // namespace

std::string CatalogPathBeside(const std::string& text_path) {
  return CatalogOfText(text_path).path;
}

std::vector<OwnFinding> CheckDiskCatalog(const SavedFile& saved) {
  std::vector<OwnFinding> out;
  if (saved.path.empty()) return out;
  const TextCatalog of_text = CatalogOfText(saved.path);
  if (of_text.refusal != NameRefusal::kNone) {
    // Any catalog beside it is another text's: none is looked at.
    out.push_back({1, kOwnWarning, "stale-catalog", CantCatalogText(of_text, of_text.name)});
    return out;
  }
  const std::string& catalog_path = of_text.path;
  const std::string name = CatalogName(saved.path);
  struct stat info {};
  if (stat(catalog_path.c_str(), &info) != 0) return out;  // none built yet: nothing to mislead
  if (saved.status == SavedStatus::kTooLarge) {
    // The check reads only the bytes the server holds of the saved file, never the file again.
    out.push_back({1, kOwnWarning, "stale-catalog",
                   name + " is not checked: " + of_text.name +
                       " is larger than the 64 MiB the editor's check reads; check it with "
                       "orvcat-dump " +
                       name + " " + of_text.name});
    return out;
  }
  const std::string not_regular = name + " is no regular file, so it is not checked";
  if (!S_ISREG(info.st_mode) || saved.status == SavedStatus::kNotRegular) {
    out.push_back({1, kOwnWarning, "stale-catalog", not_regular});
    return out;
  }
  if (saved.status != SavedStatus::kRead) return out;  // the saved file's own finding says why
  // Large, and read afresh by every check; opened without blocking, so a FIFO put in its
  // place since the look above is refused.
  auto catalog = std::make_unique<dump::LoadedCatalog>();
  const dump::LoadOutcome load = dump::LoadCatalogFile(catalog_path.c_str(), *catalog);
  if (load.status == dump::LoadStatus::kCantRead && load.systemError == kNotRegularFile) {
    out.push_back({1, kOwnWarning, "stale-catalog", not_regular});
    return out;
  }
  if (load.status != dump::LoadStatus::kLoaded) {
    std::string why = load.status == dump::LoadStatus::kCantRead
                          ? std::string("cannot be read (") + std::strerror(load.systemError) + ")"
                      : catalog->size == 0
                          ? "is empty: the run that wrote it stopped before the end"
                          : "";
    // A file that is no catalog is not the build's to replace: it may be anything of the user's.
    out.push_back({1, kOwnError, "stale-catalog",
                   why.empty()
                       ? name + " is no catalog orvcat writes; the build does not replace it"
                       : name + " " + why + "; build the catalog again"});
    return out;
  }
  auto check = std::make_unique<dump::CatalogCheck>();
  MemoryText text(saved.bytes.data(), saved.bytes.size());
  if (dump::CheckCatalogSource(catalog->contents, text, *check) ==
      dump::CheckOutcome::kTextUnreadable) {
    return out;
  }
  const dump::Findings* findings = &check->findings;
  if (findings->errors == 0) return out;
  out.push_back({1, kOwnError, "stale-catalog",
                 name + " does not match the saved text (" + std::to_string(findings->errors) +
                     (findings->errors == 1 ? " mismatch" : " mismatches") +
                     "): readers are sent to the wrong places; build the catalog again"});
  for (int i = 0; i < findings->count; ++i) {
    const dump::CheckFinding& f = findings->items[i];
    if (dump::IsWarning(f.code) || f.line < 1) continue;
    out.push_back({f.line, kOwnError, "stale-catalog", FindingMessage(f)});
  }
  return out;
}

}  // namespace orvcat::lsp
