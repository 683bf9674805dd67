/*
 * Turns the --quality option into a level, or into a one-line error, and passes the other
 * arguments on in their order.
 */
#include "app/quality_argument.h"

#include "app/option_argument.h"

namespace quarn {

namespace {

QualityArgument failure(const std::string& text) {
    QualityArgument result;
    result.ok = false;
    result.error = text;
    return result;
}

}  // namespace

QualityArgument takeQualityArgument(int argc, const char* const* argv) {
    const OptionArgument option = takeOption(argc, argv, "--quality");
    // A second --quality fails before anything else, so an error result carries no rest.
    if (option.twice) {
        return failure("ERROR: --quality is given twice");
    }
    QualityArgument result;
    result.rest = option.rest;
    if (!option.given) {
        return result;
    }
    const char* name = option.value;
    // A value missing because the flag ended the line fails like an unknown name, and its message
    // then names no value.
    result.quality = name != nullptr ? qualityNamed(name) : std::nullopt;
    if (!result.quality) {
        const std::string asked = name != nullptr ? std::string(" ") + name : std::string();
        return failure("ERROR: --quality" + asked + ": the levels are auto, low, medium and high");
    }
    return result;
}

}  // namespace quarn
