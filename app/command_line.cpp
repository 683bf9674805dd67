#include "app/command_line.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>

#include "app/render_settings.h"
#include "app/shell.h"

namespace quarn {

namespace {

// Stream extraction: leading white space skipped, trailing characters ignored
// ("1024px" reads 1024). A leading minus sign is refused: extraction into an
// unsigned type would otherwise wrap "-5" to a huge window size. So is a number
// beyond what an int holds: the window is made from int sizes, where it would turn
// negative.
bool parseUnsigned(const char* text, uint32_t& out) {
    std::istringstream stream(text);
    stream >> std::ws;
    if (stream.peek() == '-') {
        return false;
    }
    uint32_t value = 0;
    stream >> value;
    if (stream.fail() || value > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    out = value;
    return true;
}

// An integer that must be 0 or 1; trailing characters after the digit are ignored.
bool parseFlag(const char* text, bool& out) {
    std::istringstream stream(text);
    bool value = false;
    stream >> value;
    if (stream.fail()) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

CommandLineResult parseCommandLine(int argc, const char* const* argv) {
    const int given = argc - 1;
    // A single argument is ignored entirely, and so is any past the third: each is named in
    // one line, so a mistyped option ("--replay=/x") is not silently a normal start.
    const auto ignore = [](const char* argument, const char* why) {
        std::fprintf(stderr, "Command line: \"%s\" is ignored (%s)\n", argument, why);
        std::fflush(stderr);
    };
    for (int i = 4; i < argc; ++i) {
        ignore(argv[i], "the game takes a width, a height and a full-screen flag");
    }
    if (given == 1) {
        ignore(argv[1], "a window size needs a width and a height");
    }
    if (given < 2) {
        return {};
    }
    printLine("You are running");
    if (!parseUnsigned(argv[1], renderSettings.windowWidth)) {
        return {false, "ERROR: Could not parse first element, try again!"};
    }
    if (!parseUnsigned(argv[2], renderSettings.windowHeight)) {
        return {false, "ERROR: Could not parse second element, try again!"};
    }
    if (given >= 3 && !parseFlag(argv[3], renderSettings.fullscreen)) {
        return {false, "ERROR: Could not parse third command-line-arg, try again!"};
    }
    return {};
}

}  // namespace quarn
