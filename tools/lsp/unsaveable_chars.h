// The characters of a buffer that its encoding cannot hold, kept beside its bytes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "lsp/buffer_encoding.h"

namespace orvcat::lsp {

// Brings list up to bytes in which removed bytes at start were replaced by inserted bytes
// holding marks (offsets within them): those removed go, those after move.
void SpliceUnsaveable(std::vector<Unsaveable>& list, int64_t start, int64_t removed,
                      const std::vector<Unsaveable>& marks, int64_t inserted);

// Moves the offsets of list from before to after, the same bytes with carriage returns put in
// or taken out before line feeds.
void RemapUnsaveable(std::vector<Unsaveable>& list, std::string_view before,
                     std::string_view after);

}  // namespace orvcat::lsp
