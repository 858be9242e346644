/*
 * Makes texts for a scan and the records expected from them. ReferenceRecords passes a text
 * through the plain reader, keeps the marker reads with a known kind letter and turns each into a
 * ScanRecord with MakeScanRecord. RandomScanText produces varied input from the caller's
 * generator, and FileSource holds a text in an open temporary file for as long as the object
 * lives.
 */
#include "support/scan_records.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string_view>

#include "run/marker_name.h"
#include "support/reference_reader.h"

namespace orvcat::testing {

std::ostream& operator<<(std::ostream& out, const ScanRecord& r) {
  return out << r.kind << " [" << r.name << "] @" << r.position << " line " << r.line;
}

// The kind is text[1], so the caller must pass at least two characters.
ScanRecord MakeScanRecord(const char* text, int length, int64_t position, int64_t line) {
  char name[kNameStorage];
  ReadMarkerName(text, length, name);
  return ScanRecord{text[1], name, position, line};
}

std::vector<ScanRecord> ReferenceRecords(const std::string& text, bool count_lines, int64_t fail_at,
                                         bool* read_error) {
  std::vector<ScanRecord> records;
  const ReferenceResult result = ReadMarkerReads(text, fail_at);
  if (read_error != nullptr) *read_error = result.readError;
  for (const ReferenceRead& read : result.reads) {
    // The size is tested first because a '|' at the very end of the text is a read of one
    // character; "|" and an LF passes that test but fails on the kind.
    if (read.text.size() < 2 ||
        std::string_view("MNTCSA").find(read.text[1]) == std::string_view::npos) {
      continue;
    }
    records.push_back(MakeScanRecord(read.text.c_str(), static_cast<int>(read.text.size()),
                                     read.position, count_lines ? read.line : 0));
  }
  return records;
}

std::string RandomScanText(std::mt19937& rng) {
  static const char kBytes[] = "||||MNTCSAa -\r\r\n\n\x1A";
  // The 2 takes off the terminating zero and turns a count into a last index: 19 bytes give 0 to
  // 17, and 17 is the 0x1A.
  std::uniform_int_distribution<size_t> pick(0, sizeof kBytes - 2);
  std::uniform_int_distribution<int> percent(0, 99);
  const int length = std::uniform_int_distribution<int>(0, 700)(rng);
  // Texts with few line ends give long lines, with many short ones; 0x1A is rare in both.
  const int lineEndPercent = percent(rng) < 40 ? 2 : 100;
  std::string text;
  for (int i = 0; i < length; ++i) {
    char c = kBytes[pick(rng)];
    // At 100 nothing is replaced, as percent gives at most 99; at 2 about 98 of 100 line feeds
    // become 'x'. CRs are never thinned out.
    if ((c == '\n' || c == 0x1A) && percent(rng) >= lineEndPercent) c = 'x';
    if (c == 0x1A && percent(rng) < 90) c = 'y';
    text.push_back(c);
  }
  return text;
}

FileSource::FileSource(const std::string& text)
    : path_(::testing::TempDir() + "scanner_textXXXXXX") {
  // Each test runs in a process of its own, side by side with the others.
  const int out = ::mkstemp(path_.data());
  EXPECT_EQ(::write(out, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(out);
  EXPECT_TRUE(file_.Open(path_.c_str()));
}

// The file is closed before its name is removed.
FileSource::~FileSource() {
  file_.Close();
  ::unlink(path_.c_str());
}

}  // namespace orvcat::testing
