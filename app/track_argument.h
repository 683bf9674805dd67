// Takes "--track N" out of the command line, wherever it stands, so that what is left is the
// width, height and full-screen arguments, which the game reads by their places (first,
// second, third).
#pragma once

#include <string>
#include <vector>

namespace quarn {

struct TrackArgument {
    bool ok = true;
    std::string error;                      // one line for standard error when !ok
    int track = 1;                          // the track to play; 1 when none was asked for
    std::vector<const char*> rest;          // argv without "--track N", program name first
};

// "--track N" or "--track=N" with N the number of a track there is; given at most once.
TrackArgument takeTrackArgument(int argc, const char* const* argv);

}  // namespace quarn
