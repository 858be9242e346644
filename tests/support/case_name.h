// Names of parameterised test cases made from each case's own description.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvcat::testing {

// A test name made of a case's own description: letters and digits kept, every run of other
// characters one underscore ("no T item" gives "no_T_item"), so ctest names stay the same
// from build to build.
inline std::string CaseName(std::string_view what) {
  std::string name;
  bool gap = false;
  for (const char c : what) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) {
      gap = !name.empty();
      continue;
    }
    if (gap) name.push_back('_');
    gap = false;
    name.push_back(c);
  }
  return name;
}

// The name generator of a parameterised suite whose cases describe themselves in Member.
template <auto Member>
struct NameFrom {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseName(info.param.*Member);
  }
};

}  // namespace orvcat::testing
