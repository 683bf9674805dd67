// The five fastest record-run wins on one track, each with its date and medal, kept beside the
// best time and decided with it, under its lock. Held by the best time (trial/best_time.h),
// which offers it every record-run win; the track list reads it to show the table.
//
// The file ("best_five_track<N>") is text: the track's identity, then one line per win,
// fastest first, of its time in game steps, its date and its medal ("-" for none):
//   track 0123456789abcdef
//   1846 2026-12-18 Gold
//   1903 2026-12-17 Silver
// At most five lines of wins, rising (a tie keeps the older first). Anything else is a damaged
// table: one line says so and the table starts afresh. A track's first table is simply missing:
// files from before the table are all still valid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "trial/medal.h"

namespace quarn::trial {

constexpr size_t kBestFiveSize = 5;

struct FiveEntry {
    uint32_t steps = 0;  // the win's time, game steps
    std::string date;    // "2026-12-18", the day it was won
    std::string medal;   // "Gold"; "-" for none
    bool operator==(const FiveEntry& other) const {
        return steps == other.steps && date == other.date && medal == other.medal;
    }
};

class BestFive {
public:
    // No file: the table is kept for this launch only.
    BestFive() = default;
    // Reads the table at path for the track of that identity; medals give each win's medal.
    // A missing table is an empty one, silently; a damaged one, or one of another track, is an
    // empty one with one line on standard error when report is set.
    BestFive(std::string path, uint64_t track, MedalTimes medals, bool report);

    // The decision's part for a win of `steps` on `date`: the table's bytes on disk now (none
    // when there is none), and the bytes with the win in it, or none when it is not among the
    // five fastest (nothing is written). The table in memory follows the decision; place()
    // says where the win came (1..5, 0 when it is not in).
    std::optional<std::string> decide(const std::optional<std::string>& onDisk, uint32_t steps,
                                      const std::string& date);

    const std::vector<FiveEntry>& entries() const { return table; }
    uint32_t place() const { return lastPlace; }
    const std::string& path() const { return file; }

private:
    std::string file;
    uint64_t track = 0;
    MedalTimes medals;
    std::vector<FiveEntry> table;
    uint32_t lastPlace = 0;
};

// Where the table of a track lives: beside its best time, "best_five_track<N>".
std::string bestFivePath(const std::string& bestTimeFile, int track);
// "1st of your best five", "3rd of your best five"; empty for 0.
std::string placeText(uint32_t place);
// Today's date where the player is, "2026-12-18".
std::string todayText();

}  // namespace quarn::trial
