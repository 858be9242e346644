/*
 * Runs one check of a catalog against its text and turns the result into a report and an exit
 * status. A check first resets the caller's CatalogCheck and registers the record offsets, then
 * attaches the text by path or from memory; both ways share the same reading, comparing and
 * sorting. Everything found stays in that CatalogCheck, so the status and report functions only
 * read it and need a finished check. The report goes to streams or, through a memory stream, onto
 * a string.
 */
#include "dump/check_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/fd_io.h"
#include "common/name_escape.h"
#include "common/tool_exit.h"
#include "dump/catalog_check.h"

namespace orvcat::dump {

namespace {

// Clears check for a new run and notes the offsets whose lines are wanted.
void StartCheck(const CatalogContents& contents, CatalogCheck& check) {
  // The locator is reset in place: it is far too large to be built on the stack.
  check.locator.Reset();
  check.markers.count = 0;
  check.findings.count = check.findings.errors = check.findings.warnings = 0;
  check.systemError = 0;
  WantRecordOffsets(contents, check.locator);
}

// Reads the text the locator is open on and checks contents against it.
CheckOutcome FinishCheck(const CatalogContents& contents, CatalogCheck& check) {
  const TextReadStatus read = ReadTextMarkers(check.locator, check.scanner, check.markers);
  // Saved before Close, which may itself change errno.
  const int read_error = errno;
  check.locator.Close();
  if (read == TextReadStatus::kReadError) {
    check.systemError = read_error;
    return check.outcome = CheckOutcome::kTextUnreadable;
  }
  CheckCatalog(contents, check.markers, check.locator, check.recordLines, check.findings);
  SortFindings(check.findings);
  // Warnings alone don't make a catalog stale: 0 errors and 3 warnings give kMatches and so status
  // 0, while a single error gives kStale and status 1.
  return check.outcome = check.findings.errors > 0 ? CheckOutcome::kStale : CheckOutcome::kMatches;
}

}  // namespace

CheckOutcome CheckCatalogText(const CatalogContents& contents, const char* text_path,
                              CatalogCheck& check) {
  StartCheck(contents, check);
  // Open hands its error back as a value, so it is stored without consulting errno; the findings
  // stay empty from StartCheck.
  if (const int error = check.locator.Open(text_path); error != 0) {
    check.systemError = error;
    return check.outcome = CheckOutcome::kTextUnreadable;
  }
  return FinishCheck(contents, check);
}

CheckOutcome CheckCatalogSource(const CatalogContents& contents, TextSource& text,
                                CatalogCheck& check) {
  StartCheck(contents, check);
  check.locator.Use(text);
  return FinishCheck(contents, check);
}

int CheckStatus(const CatalogCheck& check) {
  switch (check.outcome) {
    case CheckOutcome::kMatches:
      return 0;
    case CheckOutcome::kStale:
      return 1;
    case CheckOutcome::kTextUnreadable:
      break;
  }
  return tools::kStatusTrouble;
}

void WriteCheckReport(std::FILE* out, std::FILE* err, const char* program, const char* catalog_path,
                      const char* text_path, bool json, const CatalogCheck& check) {
  if (check.outcome == CheckOutcome::kTextUnreadable) {
    std::fprintf(err, "%s: %s: %s\n", program, tools::EscapeFileName(text_path).c_str(),
                 OpenErrorText(check.systemError));
  } else if (json) {
    WriteFindingsJson(out, catalog_path, text_path, check.findings);
  } else {
    WriteFindingsText(out, text_path, check.findings);
  }
}

bool AppendCheckReport(std::string& report, const char* program, const char* catalog_path,
                       const char* text_path, bool json, const CatalogCheck& check) {
  // One writer for both forms: the report is written through a stream in memory.
  char* bytes = nullptr;
  size_t size = 0;
  std::FILE* memory = open_memstream(&bytes, &size);
  if (memory == nullptr) return false;
  WriteCheckReport(memory, memory, program, catalog_path, text_path, json, check);
  // Must be asked before fclose, after which the stream no longer exists.
  const bool failed = std::ferror(memory) != 0;
  bool appended = false;
  // bytes and size are dependable only once the stream is flushed or closed, so the append waits
  // for fclose. It stands first in the condition so that the stream is closed even after a failed
  // write.
  if (std::fclose(memory) == 0 && !failed) {
    try {
      report.append(bytes, size);
      appended = true;
    } catch (const std::bad_alloc&) {
    }
  }
  // The buffer of open_memstream belongs to the caller and outlives fclose, so it is released
  // whether or not the append succeeded.
  std::free(bytes);
  return appended;
}

int RunCatalogCheck(const char* program, const CatalogContents& contents, const char* catalog_path,
                    const char* text_path, bool json) {
  const std::unique_ptr<CatalogCheck> check(new (std::nothrow) CatalogCheck());
  if (check == nullptr) {
    std::fprintf(stderr, "%s: %s\n", program, std::strerror(ENOMEM));
    return tools::kStatusTrouble;
  }
  CheckCatalogText(contents, text_path, *check);
  WriteCheckReport(stdout, stderr, program, catalog_path, text_path, json, *check);
  return CheckStatus(*check);
}

}  // namespace orvcat::dump
