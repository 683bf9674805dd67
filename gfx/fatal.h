// The one way a start-up failure ends the game: message on standard error, a wait
// for a key when a person is at the console, exit status 1.
#pragma once

#include <string>

namespace quarn {

[[noreturn]] void fatalExit(const std::string& message);

// Waits for Enter, but only when standard input is a terminal: under CI or a
// test harness nobody can press a key, so it returns at once.
void waitForKeyIfInteractive();

}  // namespace quarn
