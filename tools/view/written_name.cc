#include "view/written_name.h"

#include <cstring>

#include "run/marker_name.h"
#include "scan/read_rules.h"
#include "scan/text_mode_read.h"

namespace orvcat::view {

std::string WrittenName(FileText& text, const ItemRecord& record, RecordPlace place) {
  const std::string stored = record.name;
  if (place != RecordPlace::kStands) return stored;
  // The marker read that ends at the offset lies in the kReadBytesMax bytes before it; one
  // byte more tells whether a CR at its end was the first half of a CR LF.
  const int64_t offset = record.offset;
  const int64_t from = offset > static_cast<int64_t>(kReadBytesMax)
                           ? offset - static_cast<int64_t>(kReadBytesMax)
                           : 0;
  char bytes[kReadBytesMax + 1];
  const long n = text.ReadAt(bytes, static_cast<size_t>(offset + 1 - from), from);
  if (n < offset - from) return stored;
  const bool text_ends = from + n <= offset;
  char read_text[kReadLength + 1];
  const auto end = static_cast<size_t>(offset - from);
  TextModeRead read{};
  for (long at = FindReadEndingAt(bytes, static_cast<size_t>(n), end, text_ends, record.kind, 0,
                                  read_text, &read);
       at >= 0; at = FindReadEndingAt(bytes, static_cast<size_t>(n), end, text_ends, record.kind,
                                      static_cast<size_t>(at) + 1, read_text, &read)) {
    char name[kNameStorage];
    ReadMarkerName(read_text, read.length, name);
    if (std::strncmp(name, record.name, kNameStorage) != 0) continue;
    // The characters the stored name was cut from, up to the closing bar, in their own case.
    std::string written;
    for (int i = kNameStart; i < read.length; ++i) {
      if (read_text[i] == kMarkerBar || read_text[i] == '\0') break;
      written.push_back(read_text[i]);
    }
    if (!written.empty() && written.back() == '\n') written.pop_back();
    return written;
  }
  return stored;
}

}  // namespace orvcat::view
