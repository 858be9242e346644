/*
 * Merges the stale-catalog findings that share a line and decides whether a catalog build is
 * offered for a document. The two functions don't call each other, but both pick out findings by
 * the same code string. The offer looks at the disk for the files themselves, yet takes staleness
 * from findings the document already holds.
 */
#include "lsp/catalog_offer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "base/regular_file.h"
#include "lsp/disk_catalog.h"
#include "lsp/saved_file.h"

namespace orvcat::lsp {
namespace {

bool IsStale(const OwnFinding& finding) {
  return std::strcmp(finding.code, "stale-catalog") == 0;
}

}  // namespace

void OneAtEachLine(std::vector<OwnFinding>& findings) {
  std::vector<OwnFinding> kept;
  // Room for all findings up front, and no push while same_line is held, keep that pointer valid.
  kept.reserve(findings.size());
  for (OwnFinding& finding : findings) {
    OwnFinding* same_line = nullptr;
    if (IsStale(finding)) {
      for (OwnFinding& k : kept) {
        if (IsStale(k) && k.line == finding.line) same_line = &k;
      }
    }
    if (same_line == nullptr) {
      kept.push_back(std::move(finding));
      continue;
    }
    // Each text once, however many records of the line said it.
    const std::string& said = same_line->message;
    bool known = said == finding.message;
    for (size_t at = said.find(finding.message); !known && at != std::string::npos;
         at = said.find(finding.message, at + 1)) {
      const size_t end = at + finding.message.size();
      known = (at == 0 || said.compare(at - 2, 2, "; ") == 0) &&
              (end == said.size() || said.compare(end, 2, "; ") == 0);
    }
    if (!known) same_line->message += "; " + finding.message;
    // LSP's lower number is the graver: 1 (error) joined with 2 (warning) stays 1.
    same_line->severity = std::min(same_line->severity, finding.severity);
  }
  // Kept findings were moved out, so the whole vector is replaced.
  findings = std::move(kept);
}

bool BuildOffered(const Document& document) {
  if (document.check.filed.empty()) return false;
  const std::optional<std::string> path = PathOfUri(document.uri);
  if (!path || !IsRegularFile(*path)) return false;
  const std::string catalog = CatalogPathBeside(*path);
  if (catalog.empty()) return false;
  struct stat info {};
  // lstat sees a dangling link as present; failures other than ENOENT give no offer.
  if (lstat(catalog.c_str(), &info) != 0) return errno == ENOENT;
  for (const OwnFinding& finding : document.catalogFindings) {
    // An error: the catalog is stale, empty or unreadable, and a build makes it anew.
    if (IsStale(finding) && finding.severity == kOwnError) return true;
  }
  return false;
}

}  // namespace orvcat::lsp
