#pragma once

#include <cstdint>

#include "scan/catalog_run.h"

namespace orvcat::lint {

inline constexpr int kStopTextStorage = 128;

// The first text orvcat prints when a run ends with stop (a_count and t_count fill the T + A
// texts), without its leading line feed and blank: "Too many top menu items (T + A > 6). 0, 7".
void FirstStopText(RunStop stop, int16_t a_count, int32_t t_count, char out[kStopTextStorage]);

}  // namespace orvcat::lint
