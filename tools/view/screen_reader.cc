#include "view/screen_reader.h"

#include <cstdio>
#include <memory>
#include <string>

#include "console/terminal_session.h"
#include "view/reader_screen.h"

namespace orvcat::view {

int RunReader(Console& console, ReaderState& state) {
  for (;;) {
    DrawReader(console, state);
    const Key key = console.backend->ReadKey();
    if (key.scan == kScanEndOfInput) return 0;
    if (key.scan == kScanResize) continue;
    bool quit = false;
    const Question question = state.Act(key, BodyRows(*console.current), quit);
    if (quit) return 0;
    std::string answer;
    if (question != Question::kNone && AskOnPrompt(console, state, question, answer)) {
      state.Answer(question, answer);
    }
  }
}

int RunScreenReader(HelpBook& book) {
  // The shell's screen comes back as it was, as a pager leaves it.
  ConsoleBackend* backend = OpenTerminalConsole({"orvcat-view", true});
  if (backend == nullptr) return 2;
  // The window's cells are large for the stack.
  const auto console = std::make_unique<Console>();
  OpenConsole(*console, *backend);
  int rows = 0;
  int cols = 0;
  ReaderWindowSize(*backend, rows, cols);
  Window* window = MakeWindow(*console, rows, cols, kAttrGrey);
  if (window == nullptr) return 2;
  // Without it the window keeps its size until the next key.
  FollowTerminalResizes();
  if (DisplayWindow(*console, window, {QueryDisplay(*console), 0, 0}) == nullptr) {
    std::fprintf(stderr, "orvcat-view: the terminal shows fewer than %d rows or %d columns\n",
                 kWindowRows, kWindowCols);
    return 2;
  }
  ReaderState state(book);
  return RunReader(*console, state);
}

}  // namespace orvcat::view
