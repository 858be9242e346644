// The editor setups of docs/editors.md as an author pastes them, for the tests that run them.
#include "support/editor_setups.h"

#include "support/run_binary.h"

namespace orvcat::testing {

std::string EditorSetup(const std::string& heading, const std::string& language, int count) {
  const std::string page = ReadFileBytes(std::string(ORVCAT_SOURCE_DIR) + "/docs/editors.md");
  const std::string fence = "```" + language + "\n";
  size_t at = page.find("\n## " + heading);
  if (at == std::string::npos) return "";
  // The blocks of this section only, not those of the sections after it.
  const size_t section_end = page.find("\n## ", at + 4);
  std::string setup;
  for (int i = 0; i < count; ++i) {
    const size_t begin = page.find(fence, at);
    if (begin == std::string::npos || begin > section_end) return "";
    const size_t end = page.find("```\n", begin + fence.size());
    if (end == std::string::npos) return "";
    setup += page.substr(begin + fence.size(), end - begin - fence.size());
    at = end + 4;
  }
  return setup;
}

bool WriteNeovimSetups(const std::string& folder) {
  const std::string current = EditorSetup("Neovim 0.8 or later", "lua");
  const std::string older = EditorSetup("Neovim 0.7", "lua");
  if (current.empty() || older.empty()) return false;
  WriteFileBytes(folder + "/current.lua", current);
  WriteFileBytes(folder + "/older.lua", older);
  return true;
}

}  // namespace orvcat::testing
