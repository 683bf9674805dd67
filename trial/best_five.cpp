/*
 * Keeps one track's table of its five fastest wins. The constructor reads and parses the file
 * once. decide() merges a win into the table and returns the text to write. formatTable writes
 * exactly the shape parseTable accepts: a track line, then one "steps date medal" line per entry.
 * decide() first replaces the table in memory with the bytes it is given from disk, so a win is
 * always placed against the newest table it was handed.
 */
#include "trial/best_five.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <utility>

#include "trial/ghost_file.h"
#include "trial/record_file.h"

namespace quarn::trial {

namespace {

// The track line and five short lines: anything longer is not a table of ours.
constexpr size_t kMaxTableBytes = 512;
// No run of this game is longer than the longest one recorded.
constexpr uint32_t kLongestWin = kMaxRecordedSteps;

// Checks only the shape: ten characters, dashes at positions 4 and 7, and digits everywhere else.
bool isDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) {
            return false;
        }
    }
    return true;
}

// Accepts "-" for no medal, or any of the four medal names.
bool isMedal(const std::string& text) {
    if (text == "-") {
        return true;
    }
    for (const Medal medal : {Medal::Bronze, Medal::Silver, Medal::Gold, Medal::Ace}) {
        if (text == medalName(medal)) {
            return true;
        }
    }
    return false;
}

// The entries of a table of that track; none when it is damaged or of another track.
std::optional<std::vector<FiveEntry>> parseTable(const std::string& text, uint64_t track) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != "track " + identityText(track)) {
        return std::nullopt;
    }
    std::vector<FiveEntry> entries;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        FiveEntry entry;
        std::string steps;
        std::string rest;
        // Rejects a line with other than three fields, a sixth win, or a steps field holding a
        // non-digit or more than six digits, so stoul below cannot overflow.
        if (!(fields >> steps >> entry.date >> entry.medal) || (fields >> rest) || entries.size() == kBestFiveSize ||
            steps.find_first_not_of("0123456789") != std::string::npos || steps.size() > 6) {
            return std::nullopt;
        }
        entry.steps = static_cast<uint32_t>(std::stoul(steps));
        // Wins must not fall: 1846 then 1903 passes, but 1903 then 1846 fails. A tie passes.
        if (entry.steps == 0 || entry.steps > kLongestWin || !isDate(entry.date) || !isMedal(entry.medal) ||
            (!entries.empty() && entry.steps < entries.back().steps)) {
            return std::nullopt;
        }
        entries.push_back(entry);
    }
    return entries;
}

std::string formatTable(const std::vector<FiveEntry>& entries, uint64_t track) {
    std::string out = "track " + identityText(track) + "\n";
    for (const FiveEntry& entry : entries) {
        out += std::to_string(entry.steps) + " " + entry.date + " " + entry.medal + "\n";
    }
    return out;
}

}  // namespace

BestFive::BestFive(std::string path, uint64_t identity, MedalTimes times, bool report)
    : file(std::move(path)), track(identity), medals(times) {
    if (file.empty()) {
        return;
    }
    std::string why;
    const std::optional<std::string> text = readRecord(file, kMaxTableBytes, &why);
    if (!text) {
        // A missing file sets ENOENT and is the quiet empty table of a track's first win.
        if (errno != ENOENT && report) {
            std::fprintf(stderr, "Best five: cannot read %s (%s); starting a fresh table\n", file.c_str(), why.c_str());
            std::fflush(stderr);
        }
        return;
    }
    const std::optional<std::vector<FiveEntry>> entries = parseTable(*text, track);
    if (!entries) {
        if (report) {
            std::fprintf(stderr, "Best five: %s is damaged or of another track; starting a fresh table\n",
                         file.c_str());
            std::fflush(stderr);
        }
        return;
    }
    table = *entries;
}

std::optional<std::string> BestFive::decide(const std::optional<std::string>& onDisk, uint32_t steps,
                                            const std::string& date) {
    lastPlace = 0;
    // Another copy of the game may have added wins since this one read the table: they stay.
    // A table on disk that cannot be used is started afresh, as at a start.
    if (onDisk) {
        // A damaged table on disk, or one of another track, becomes an empty table rather than
        // stopping the win.
        table = parseTable(*onDisk, track).value_or(std::vector<FiveEntry>());
    }
    if (steps == 0 || steps > kLongestWin) {
        return std::nullopt;
    }
    size_t at = 0;
    // Equal times are skipped, so a tie goes after the older win: with 1846 and 1903 in the table,
    // a win of 1903 gets at 2 and place 3.
    while (at < table.size() && table[at].steps <= steps) {
        ++at;
    }
    // Five wins all at or below this time leave it out of the table.
    if (at >= kBestFiveSize) {
        return std::nullopt;
    }
    const char* medal = medalName(medalFor(medals, steps));
    // An empty medal name is written as "-", so the line still has three fields.
    table.insert(table.begin() + static_cast<std::ptrdiff_t>(at), FiveEntry{steps, date, *medal ? medal : "-"});
    if (table.size() > kBestFiveSize) {
        // After an insert into a full table, the slowest of six is dropped.
        table.resize(kBestFiveSize);
    }
    lastPlace = static_cast<uint32_t>(at + 1);
    return formatTable(table, track);
}

std::string bestFivePath(const std::string& bestTimeFile, int track) {
    if (bestTimeFile.empty()) {
        return std::string();
    }
    // "<folder>/best_time" with track 2 gives "<folder>/best_five_track2".
    return (std::filesystem::path(bestTimeFile).parent_path() / ("best_five_track" + std::to_string(track))).string();
}

std::string placeText(uint32_t place) {
    static const char* const kOrdinals[] = {"1st", "2nd", "3rd", "4th", "5th"};
    // Only places 1 to 5 index the ordinals. Anything else yields an empty string.
    if (place == 0 || place > kBestFiveSize) {
        return std::string();
    }
    return std::string(kOrdinals[place - 1]) + " of your best five";
}

std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The date is the local calendar day. The 16-byte buffer holds the ten characters and the
    // terminator.
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d", &local);
    return text;
}

}  // namespace quarn::trial
