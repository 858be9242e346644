// Whether a path names a regular file, the one test of it every tool shares.
#pragma once

#include <string>

namespace orvcat {

// True when path names a regular file, following symbolic links; false for anything else, and
// when it cannot be looked at.
bool IsRegularFile(const std::string& path);

}  // namespace orvcat
