#include "lint/early_end.h"

#include <cstdio>
#include <cstring>

namespace orvcat::lint {

EarlyEndTexts DescribeEarlyEnd(const TextTail& tail) {
  EarlyEndTexts texts{};
  // Text without marker lines after the 0x1A is lost to no reader of the catalog.
  texts.warned = tail.markerLines > 0 || tail.failed;
  if (!texts.warned) return texts;
  const bool one = tail.markerLines == 1;
  // After a failed read the lines counted are those of the bytes read; more may follow.
  std::snprintf(texts.warning, sizeof texts.warning,
                "a 0x1A byte ends the text here; orvcat reads nothing after it, and %s%lld marker "
                "line%s follow%s",
                tail.failed ? "at least " : "", static_cast<long long>(tail.markerLines),
                one ? "" : "s", one ? "s" : "");
  texts.noted = tail.failed;
  if (texts.noted) {
    std::snprintf(texts.note, sizeof texts.note,
                  "what follows the 0x1A could not be read to its end (%s); the count is of the "
                  "%lld byte%s read",
                  std::strerror(tail.error), static_cast<long long>(tail.bytesRead),
                  tail.bytesRead == 1 ? "" : "s");
  }
  return texts;
}

}  // namespace orvcat::lint
