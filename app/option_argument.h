// Takes one "--name VALUE" option out of the command line, wherever it stands, so that what
// is left is the width, height and full-screen arguments, which the game reads by their places.
#pragma once

#include <vector>

namespace quarn {

struct OptionArgument {
    bool given = false;
    bool twice = false;              // the option stood more than once
    const char* value = nullptr;     // its value; null when the option ended the line
    std::vector<const char*> rest;   // argv without the option and its value, program name first
};

// "flag VALUE" or "flag=VALUE" (flag with its dashes, "--track"); argv[0] is never taken.
OptionArgument takeOption(int argc, const char* const* argv, const char* flag);

}  // namespace quarn
