#include "lsp/disk_catalog.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "base/regular_file.h"
#include "catalog/catalog_writer.h"
#include "dump/catalog_file.h"
#include "dump/check_run.h"
#include "dump/findings.h"
#include "files/base_name.h"
#include "files/posix_files.h"
#include "files/text_catalog.h"
#include "run/catalog_run.h"
#include "run/stop_texts.h"

namespace orvcat::lsp {
namespace {

struct SplitPath {
  std::string folder;  // with its trailing '/', or "" for the current folder
  std::string name;
};

SplitPath Split(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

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
  if (f.code == dump::FindingCode::kWrongOffset && f.record != nullptr && f.marker != nullptr) {
    return std::string("the catalog sends ") + f.record->kind + " " + Quoted(f.record->name) +
           " to offset " + std::to_string(f.record->offset) + "; this line's text begins at " +
           std::to_string(f.marker->position);
  }
  char message[dump::kCheckMessageStorage];
  dump::FormatFindingMessage(f, message);
  return message;
}

// The run's files in the text's folder: orvcat takes the file name as typed there.
class FolderFiles : public PosixFiles {
 public:
  explicit FolderFiles(std::string folder) : folder_(std::move(folder)) {}
  bool Exists(const char* path) override { return PosixFiles::Exists(In(path).c_str()); }
  bool CreateCatalog(const char* path, bool replace) override {
    return PosixFiles::CreateCatalog(In(path).c_str(), replace);
  }
  bool OpenText(const char* path) override { return PosixFiles::OpenText(In(path).c_str()); }

 private:
  std::string In(const char* name) const { return folder_ + name; }
  std::string folder_;
};

// The author asked for the build: an old catalog is replaced without a question.
class ReplaceGuard : public OverwriteGuard {
 public:
  explicit ReplaceGuard(CatalogFiles& files) : files_(files) {}
  Overwrite ConfirmOverwrite(const char* catalog_name) override {
    return files_.Exists(catalog_name) ? Overwrite::kReplace : Overwrite::kNothingThere;
  }

 private:
  CatalogFiles& files_;
};

}  // namespace

std::string CatalogPathBeside(const std::string& text_path) {
  return CatalogOfText(text_path).path;
}

std::vector<OwnFinding> CheckDiskCatalog(const std::string& text_path) {
  std::vector<OwnFinding> out;
  const TextCatalog of_text = CatalogOfText(text_path);
  if (of_text.refusal != NameRefusal::kNone) {
    // Any catalog beside it is another text's: none is looked at.
    out.push_back({1, kOwnWarning, "stale-catalog", CantCatalogText(of_text, of_text.name)});
    return out;
  }
  const std::string& catalog_path = of_text.path;
  const std::string name = CatalogName(text_path);
  struct stat info {};
  if (stat(catalog_path.c_str(), &info) != 0) return out;  // none built yet: nothing to mislead
  if (!S_ISREG(info.st_mode) || !IsRegularFile(text_path)) {
    out.push_back(
        {1, kOwnWarning, "stale-catalog", name + " is no regular file, so it is not checked"});
    return out;
  }
  // Large, and read afresh by every check.
  auto catalog = std::make_unique<dump::LoadedCatalog>();
  const dump::LoadOutcome load = dump::LoadCatalogFile(catalog_path.c_str(), *catalog);
  if (load.status != dump::LoadStatus::kLoaded) {
    std::string why = load.status == dump::LoadStatus::kCantRead
                          ? std::string("cannot be read (") + std::strerror(load.systemError) + ")"
                      : catalog->size == 0
                          ? "is empty: the run that wrote it stopped before the end"
                          : "is no catalog orvcat writes";
    out.push_back({1, kOwnError, "stale-catalog", name + " " + why + "; build the catalog again"});
    return out;
  }
  auto check = std::make_unique<dump::CatalogCheck>();
  if (dump::CheckCatalogText(catalog->contents, text_path.c_str(), *check) ==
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

CatalogBuild BuildDiskCatalog(const std::string& text_path) {
  const SplitPath split = Split(text_path);
  if (const TextCatalog of_text = CatalogOfText(text_path); of_text.refusal != NameRefusal::kNone) {
    return {false, CantCatalogText(of_text, of_text.name)};
  }
  if (!IsRegularFile(text_path)) {
    return {false, "the saved text is no regular file, so orvcat does not read it"};
  }
  char base[kBaseNameStorage];
  DeriveBaseName(split.name.c_str(), base);
  FolderFiles files(split.folder);
  ReplaceGuard guard(files);
  auto writer = std::make_unique<CatalogWriter>();  // large
  auto storage = std::make_unique<RunStorage>();    // zeroed, as a run needs
  const RunOutcome outcome = RunCatalog(split.name.c_str(), base, files, guard, *writer, *storage);
  const std::string catalog = outcome.catalogName;
  if (outcome.stop == RunStop::kCompleted) {
    return {true, catalog + " built from the saved text"};
  }
  char line[kStopTextStorage];
  const StopValues values{split.name.c_str(), outcome.aCount, static_cast<int>(outcome.tCount),
                          outcome.menuName};
  FormFirstStopLine(outcome.stop, values, line);
  return {false,
          "orvcat stopped: " + std::string(line) + "; " + catalog +
              (outcome.stop == RunStop::kCantOpenOutput ? " is left as it was" : " is left empty")};
}

}  // namespace orvcat::lsp
