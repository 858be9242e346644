// Stops a fuzzer on a broken property.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace orvcat::fuzz {

// Stops the fuzzer on a broken property; libFuzzer keeps the input that did it.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace orvcat::fuzz
