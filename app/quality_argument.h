// Takes "--quality LEVEL" out of the command line, wherever it stands, so that what is left
// is the width, height and full-screen arguments, which the game reads by their places.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/quality.h"

namespace quarn {

struct QualityArgument {
    bool ok = true;
    std::string error;               // one line for standard error when !ok
    std::optional<Quality> quality;  // the level asked for; nullopt when none was
    std::vector<const char*> rest;   // argv without "--quality LEVEL", program name first
};

// "--quality LEVEL" or "--quality=LEVEL" with LEVEL auto, low, medium or high; given at most once.
QualityArgument takeQualityArgument(int argc, const char* const* argv);

}  // namespace quarn
