// Marker reads in a form both scanners share, and random texts to compare them on.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "scan/file_text.h"
#include "scan/text_source.h"

namespace orvcat::testing {

// A marker line as a scan reports it, in terms both scanners share.
struct ScanRecord {
  char kind;
  std::string name;
  int64_t position;
  int64_t line;  // 0 when lines are not counted
  bool operator==(const ScanRecord&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ScanRecord& r);

// The record of a delivered read of length characters.
ScanRecord MakeScanRecord(const char* text, int length, int64_t position, int64_t line);

// The marker lines of text as the plain reference reader finds them; with fail_at, the read of
// that byte fails, and *read_error says whether the reader met the failure.
std::vector<ScanRecord> ReferenceRecords(const std::string& text, bool count_lines,
                                         int64_t fail_at = -1, bool* read_error = nullptr);

// A random text of the bytes that matter to the scan, up to 700 bytes, lines of all lengths
// among them.
std::string RandomScanText(std::mt19937& rng);

// A text in a real file in the test's temporary folder, which the scanner's workers may read.
class FileSource : public TextSource {
 public:
  explicit FileSource(const std::string& text);
  ~FileSource() override;
  int64_t Size() override { return file_.Size(); }
  long ReadAt(char* buffer, size_t capacity, int64_t offset) override {
    return file_.ReadAt(buffer, capacity, offset);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FileText file_;
};

}  // namespace orvcat::testing
