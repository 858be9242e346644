// The texts the language server's benchmarks are measured on.
#pragma once

#include <cstddef>
#include <string>

#include "support/text_shapes.h"

namespace orvcat::bench {

inline constexpr size_t kLspTextBytes = 1 << 20;
inline constexpr int kLspTextLines = 10000;

// The 1 MiB prose text the language server is measured on, and its first 10,000 lines.
inline std::string LspText(bool ten_thousand_lines) {
  std::string text = testing::MakeText(testing::TextShape::kProse, kLspTextBytes);
  if (!ten_thousand_lines) return text;
  size_t at = 0;
  for (int line = 0; line < kLspTextLines && at != std::string::npos; ++line) {
    at = text.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  return text.substr(0, at);
}

}  // namespace orvcat::bench
