// orvcat-lint over arbitrary text bytes.
//
// Input: a header byte, then the text. Bit 0 of the header puts a filler of nearly a block of the
// scanner in front of the text, so that the block's end falls inside it; bit 1 makes the
// filler line feeds instead of one long line; the high 7 bits move the block's end.
//
// Properties: no crash and no sanitizer report; lint files exactly the marker reads of the
// reference reader (kind, name, position, line) up to its first error; it reports an error
// exactly when the catalog run stops, and its first error quotes that stop; its errors and
// warnings come in text order, those about the text as a whole apart.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "catalog/catalog_writer.h"
#include "fuzz_check.h"
#include "lint/lint_run.h"
#include "run/catalog_run.h"
#include "run/marker_name.h"
#include "run/stop_texts.h"
#include "support/lint_capture.h"
#include "support/memory_files.h"
#include "support/reference_reader.h"

namespace orvcat::fuzz {
namespace {

using testing::LintCapture;

constexpr char kTextName[] = "T.TXT";

class YesGuard : public OverwriteGuard {
 public:
  Overwrite ConfirmOverwrite(const char*) override { return Overwrite::kReplace; }
};

std::string ParseText(const uint8_t* data, size_t size) {
  std::string text;
  if ((data[0] & 1) != 0) {
    const size_t pad = kBlockCapacity - 64 + (data[0] >> 1);
    text.assign(pad, (data[0] & 2) != 0 ? '\n' : 'x');
  }
  text.append(reinterpret_cast<const char*>(data) + 1, size - 1);
  return text;
}

// Lints text from a memory file, by a path as any text is named.
lint::LintSummary LintBytes(const std::string& text, LintCapture& capture) {
  static lint::LintStorage storage;
  const int fd = memfd_create("text", 0);
  Require(fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()),
          "the memory file holds the text");
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const lint::LintSummary summary = lint::LintText(path, storage, capture);
  close(fd);
  return summary;
}

RunOutcome RunOver(const std::string& text) {
  static RunStorage storage;
  static CatalogWriter writer;
  std::memset(&storage, 0, sizeof storage);
  testing::MemoryFiles files;
  files.files[kTextName] = text;
  YesGuard guard;
  return RunCatalog(kTextName, "T", files, guard, writer, storage);
}

// The reference reader's reads that begin with '|' and a kind letter.
std::vector<testing::ReferenceRead> MarkerReads(const std::string& text) {
  std::vector<testing::ReferenceRead> reads;
  for (const testing::ReferenceRead& read : testing::ReadMarkerReads(text).reads) {
    if (read.text.size() >= 2 && read.text[1] != '\0' && std::strchr("MNTCSA", read.text[1])) {
      reads.push_back(read);
    }
  }
  return reads;
}

void CheckFiled(const LintCapture& capture, const std::string& text, bool stopped) {
  const std::vector<testing::ReferenceRead> expected = MarkerReads(text);
  Require(capture.filed.size() <= expected.size(), "lint files no marker read of its own");
  Require(stopped || capture.filed.size() == expected.size(),
          "lint files every marker read of a text orvcat completes");
  for (size_t i = 0; i < capture.filed.size(); ++i) {
    const lint::FiledMarker& m = capture.filed[i];
    const testing::ReferenceRead& want = expected[i];
    char name[kNameStorage];
    ReadMarkerName(want.text.data(), static_cast<int>(want.text.size()), name);
    Require(m.kind == want.text[1] && std::strcmp(name, m.name) == 0,
            "lint files the reference's marker read");
    Require(m.position == want.position && m.line == want.line,
            "lint's marker read has the reference's position and line");
  }
}

void CheckOrder(const LintCapture& capture) {
  int64_t line = 0;
  int64_t column = 0;
  for (const lint::Finding& f : capture.findings) {
    Require(f.message[0] != '\0', "every finding says something");
    // Notes point back; a finding about the text as a whole has no place in it.
    if (f.severity == lint::Severity::kNote || f.line == 0) continue;
    Require(f.line > line || (f.line == line && f.column >= column),
            "errors and warnings come in text order");
    line = f.line;
    column = f.column;
  }
}

}  // namespace
}  // namespace orvcat::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvcat;
  if (size < 1) return 0;
  const std::string text = fuzz::ParseText(data, size);
  testing::LintCapture capture;
  const lint::LintSummary summary = fuzz::LintBytes(text, capture);
  fuzz::Require(summary.readable, "a memory file is read to its end");
  const RunOutcome outcome = fuzz::RunOver(text);
  const bool stopped = outcome.stop != RunStop::kCompleted;
  const lint::Finding* first = capture.FirstError();
  fuzz::Require((first != nullptr) == stopped, "lint reports an error exactly when orvcat stops");
  if (stopped) {
    char stop[kStopTextStorage];
    FormFirstStopLine(outcome.stop, {"", outcome.aCount, outcome.tCount, ""}, stop);
    const std::string quoted = std::string("orvcat stops here: ") + stop;
    fuzz::Require(std::string(first->message).rfind(quoted, 0) == 0,
                  "lint's first error quotes orvcat's stop");
  }
  fuzz::CheckFiled(capture, text, stopped);
  fuzz::CheckOrder(capture);
  return 0;
}
