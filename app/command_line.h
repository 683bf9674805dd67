// Reads the optional width, height and full-screen arguments into the render settings.
#pragma once

#include <string>

namespace quarn {

struct CommandLineResult {
    bool ok = true;
    std::string error;  // the message for the fatal path when !ok
};

// Fills renderSettings from argv; prints "You are running" when two or more
// arguments are given. Does not exit: the caller takes the fatal path on failure.
CommandLineResult parseCommandLine(int argc, const char* const* argv);

}  // namespace quarn
