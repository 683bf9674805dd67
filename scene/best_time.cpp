/*
 * Keeps the fastest run time across sessions in one small text file: the constructor loads it, and
 * record accepts a strictly faster positive time and saves it. Every failure is reported on
 * stderr, and the value in memory is still used. A missing record or a bad one leaves no best
 * known. An empty path means the best lasts only until the game ends. bestTimePath picks the file
 * from XDG_DATA_HOME when it is absolute, else from HOME.
 */
#include "scene/best_time.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace quarn::scene {

namespace {

// The record is one short number; anything longer is not ours.
constexpr size_t kMaxRecordBytes = 64;

void report(const std::string& line) {
    std::fprintf(stderr, "Best time: %s\n", line.c_str());
    std::fflush(stderr);
}

// A positive, finite number of seconds with nothing but white space around it.
bool parseSeconds(const char* text, float* seconds) {
    char* end = nullptr;
    // errno is cleared so that a range error from strtod can be told apart from a stale value. end
    // == text means no number was found at all.
    errno = 0;
    const double value = std::strtod(text, &end);
    if (end == text || errno != 0 || !std::isfinite(value) || value <= 0.0 || value > 1.0e6) {
        return false;
    }
    // strtod already skips leading white space; here trailing white space, such as the newline
    // save writes, is allowed, and anything else after the number rejects the record.
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') {
        ++end;
    }
    if (*end != '\0') {
        return false;
    }
    *seconds = static_cast<float>(value);
    return true;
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
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        const int reason = errno;
        if (reason == ENOENT) {
            report("no record yet at " + file);
        } else {
            report("cannot read " + file + " (" + std::strerror(reason) + "); starting without a best");
        }
        return;
    }
    // One byte more than the limit is read, so an oversized file shows up as length 65 and is
    // rejected before parsing. The zeroed array keeps shorter text terminated for strtod.
    char text[kMaxRecordBytes + 1] = {};
    const size_t length = std::fread(text, 1, sizeof(text), in);
    const bool readOk = std::ferror(in) == 0;
    std::fclose(in);
    if (!readOk) {
        report("cannot read " + file + "; starting without a best");
        return;
    }
    float value = 0.0f;
    // An embedded zero byte would end the string early and hide trailing junk from parseSeconds,
    // so it is refused.
    if (length > kMaxRecordBytes || std::memchr(text, '\0', length) != nullptr || !parseSeconds(text, &value)) {
        report(file + " holds no valid time; starting without a best");
        return;
    }
    known = true;
    seconds = value;
}

bool BestTime::record(float time) {
    // The negated comparison refuses NaN as well as zero and negatives; a time equal to the best
    // is not a new best.
    if (!(time > 0.0f) || (known && time >= seconds)) {
        return false;
    }
    known = true;
    seconds = time;
    if (!file.empty()) {
        save();
    }
    return true;
}

// Written to a temporary file beside the record and renamed over it, so a crash
// leaves either the old record or the new one, never half of one.
void BestTime::save() const {
    const std::filesystem::path target(file);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
        report("cannot create " + target.parent_path().string() + " (" + error.message() +
               "); the best time is kept until the game ends");
        return;
    }
    const std::string temporary = file + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) {
        const int reason = errno;
        report("cannot write " + temporary + " (" + std::strerror(reason) +
               "); the best time is kept until the game ends");
        return;
    }
    // Milliseconds: finer than the overlay shows, so a close race is still decided.
    bool written = std::fprintf(out, "%.3f\n", static_cast<double>(seconds)) > 0;
    // Each step still runs after an earlier one failed, so the file is always closed. fsync puts
    // the bytes on disk before the rename makes them the record.
    written = std::fflush(out) == 0 && written;
    written = ::fsync(fileno(out)) == 0 && written;
    written = std::fclose(out) == 0 && written;
    // On any failure the temporary file is removed, and the old record stays as it was.
    if (!written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int reason = errno;
        report("cannot write " + file + " (" + std::strerror(reason) + "); the best time is kept until the game ends");
        std::remove(temporary.c_str());
    }
}

std::string bestTimePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require. With neither
    // variable usable, the empty path makes load report it and record skip saving.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::string(dataHome) + "/quarn/best_time";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/quarn/best_time";
    }
    return std::string();
}

}  // namespace quarn::scene
