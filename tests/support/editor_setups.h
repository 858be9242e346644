// The editor setups of docs/editors.md as an author pastes them, for the tests that run them.
#pragma once

#include <string>

namespace orvcat::testing {

// The first count blocks fenced as language (```lua, ```elisp) under the section of
// docs/editors.md whose "## " heading begins with heading, one after another; "" when the
// section or any of those blocks is missing.
std::string EditorSetup(const std::string& heading, const std::string& language, int count = 1);

// Writes the Neovim setups into folder as current.lua (0.8 or later) and older.lua (0.7), for
// a client to run with kRunNeovimSetup; false when the page lacks either block.
bool WriteNeovimSetups(const std::string& folder);

// The Lua line that runs the setup the installed Neovim's author pastes, from the folder
// Neovim was started in.
inline constexpr char kRunNeovimSetup[] =
    "dofile(vim.lsp.start and 'current.lua' or 'older.lua')\n";

}  // namespace orvcat::testing
