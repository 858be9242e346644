// The screen reader's screens drawn on the console from its state, and its questions asked there.
#pragma once

#include <string>

#include "console/console.h"
#include "view/reader_state.h"

namespace orvcat::view {

// The reader's window for backend's screen: 80 x 25, or the screen's size where it is larger in
// either way, within the window's cell storage.
void ReaderWindowSize(ConsoleBackend& backend, int& rows, int& cols);

// The rows of the body of window: all but the title, the notice, the prompt and the status.
int BodyRows(const Window& window);

// Makes the current window of console the size ReaderWindowSize says, settles state to it and
// draws state's screen there, shown once whole. Nothing without a current window.
void DrawReader(Console& console, ReaderState& state);

// Puts question on the prompt row of the screen drawn (state's) and reads the answer there, key
// by key. False when the reader left the prompt (Esc, Ctrl+G, an empty Enter, the keys' end).
bool AskOnPrompt(Console& console, ReaderState& state, Question question, std::string& answer);

}  // namespace orvcat::view
