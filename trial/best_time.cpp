#include "trial/best_time.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "trial/record_file.h"
#include "trial/run_clock.h"

namespace quarn::trial {

namespace {

// The record is one short number; anything longer is not ours.
constexpr size_t kMaxRecordBytes = 64;

// No run can be won in less than one step of the game: a smaller record is damaged, and
// would otherwise stand for ever.
constexpr double kShortestRun = kStepTime;  // seconds
// Above eleven days: not a run of this game, whatever the file says.
constexpr double kLongestRun = 1.0e6;  // seconds

void report(const std::string& line) {
    std::fprintf(stderr, "Best time: %s\n", line.c_str());
    std::fflush(stderr);
}

// A number of seconds that a run can take, with nothing but white space around it.
bool parseSeconds(const std::string& text, float* seconds) {
    if (text.find('\0') != std::string::npos) {
        return false;
    }
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(start, &end);
    if (end == start || errno != 0 || !std::isfinite(value) || value < kShortestRun || value > kLongestRun) {
        return false;
    }
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    *seconds = static_cast<float>(value);
    return true;
}

// Milliseconds: finer than the overlay shows, so a close race is still decided.
std::string formatSeconds(float seconds) {
    char text[32] = {};
    std::snprintf(text, sizeof(text), "%.3f\n", static_cast<double>(seconds));
    return text;
}

}  // namespace

BestTime::BestTime(std::string path) : file(std::move(path)) {
    load();
}

void BestTime::load() {
    if (file.empty()) {
        report("no data folder (neither XDG_DATA_HOME nor HOME is set); the best time is not kept");
        return;
    }
    std::string why;
    const std::optional<std::string> text = readRecord(file, kMaxRecordBytes, &why);
    if (!text) {
        // A first start has no record and nothing to say about it.
        if (errno != ENOENT) {
            report("cannot read " + file + " (" + why + "); starting without a best");
        }
        return;
    }
    float value = 0.0f;
    if (!parseSeconds(*text, &value)) {
        report(file + " holds no valid time; starting without a best");
        return;
    }
    known = true;
    seconds = value;
}

bool BestTime::record(float time) {
    if (!(time >= kShortestRun) || (known && time >= seconds)) {
        return false;
    }
    if (file.empty()) {
        known = true;
        seconds = time;
        return true;
    }
    // Another copy of the game may have written a faster time since this one started: the
    // faster of the two stays, and only a time faster than both is a new best.
    const std::string text = formatSeconds(time);
    float written = 0.0f;
    parseSeconds(text, &written);
    float onDisk = 0.0f;
    bool beaten = false;
    const bool replaced = replaceRecord(file, [&](const std::optional<std::string>& current) -> std::optional<std::string> {
        beaten = current && parseSeconds(*current, &onDisk) && onDisk <= written;
        return beaten ? std::nullopt : std::optional<std::string>(text);
    });
    if (beaten) {
        known = true;
        seconds = onDisk;
        return false;
    }
    if (!replaced) {
        const int reason = errno;
        report("cannot write " + file + " (" + std::strerror(reason) + "); the best time is kept until the game ends");
    }
    known = true;
    seconds = time;
    return true;
}

std::string bestTimePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/quarn/best_time";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/quarn/best_time";
    }
    return std::string();
}

std::string bestTimePath(int track) {
    const std::string first = bestTimePath();
    if (track == 1 || first.empty()) {
        return first;
    }
    return first + "_track" + std::to_string(track);
}

}  // namespace quarn::trial
