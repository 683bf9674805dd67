/*
 * Reads the track option out of the command line. takeTrackArgument gets the option from
 * takeOption and checks that its value is a plain decimal number with parseTrackNumber. It then
 * checks that a track of that number exists. Each refusal comes back through failure as one error
 * line that lists the tracks.
 */
#include "app/track_argument.h"

#include <cerrno>
#include <cstdlib>

#include "app/option_argument.h"
#include "trial/tracks.h"

namespace quarn {

namespace {

// Whole decimal digits only: "2x", "", "-1" and numbers past int's range are not a track.
bool parseTrackNumber(const char* text, int& out) {
    // A leading digit is required because strtol would otherwise accept leading spaces and a sign,
    // so " 2", "+2" and "-1" are turned away here.
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 1000000) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// A failed result keeps its default empty rest and track 1, so only ok results carry usable
// arguments.
TrackArgument failure(const std::string& text) {
    TrackArgument result;
    result.ok = false;
    result.error = text;
    return result;
}

}  // namespace

TrackArgument takeTrackArgument(int argc, const char* const* argv) {
    const OptionArgument option = takeOption(argc, argv, "--track");
    if (option.twice) {
        return failure("ERROR: --track is given twice");
    }
    TrackArgument result;
    result.rest = option.rest;
    if (!option.given) {
        return result;
    }
    const char* number = option.value;
    int track = 0;
    const std::string tracks = "the tracks are " + trial::trackListText();
    if (!parseTrackNumber(number, track)) {
        return failure("ERROR: --track needs a track number: " + tracks);
    }
    if (trial::findTrack(track) == nullptr) {
        return failure("ERROR: there is no track " + std::to_string(track) + ": " + tracks);
    }
    result.track = track;
    return result;
}

}  // namespace quarn
