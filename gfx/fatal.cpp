/*
 * Prints the message to standard error, waits for Enter only when standard input is a terminal,
 * then exits with status 1.
 */
#include "gfx/fatal.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quarn {

void waitForKeyIfInteractive() {
    if (isatty(STDIN_FILENO) == 0) {
        return;
    }
    std::fputs("Press Enter to continue . . .\n", stdout);
    std::fflush(stdout);
    std::getchar();
}

void fatalExit(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    waitForKeyIfInteractive();
    std::exit(1);
}

}  // namespace quarn
