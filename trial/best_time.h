// The best winning time, kept across launches in one small file in the user's data
// folder, whole and the fastest whatever number of copies of the game write it. Held by the
// Scene; a record that cannot be read or written never stops the game.
//
// The file holds one decimal number of seconds with three places and a newline ("24.250\n");
// it is written through replaceRecord (trial/record_file.h). Anything else in it, or a time
// below one step of the game, is a damaged record.
#pragma once

#include <string>

namespace quarn::trial {

class BestTime {
public:
    // No file: the best is kept for this launch only.
    BestTime() = default;
    // Reads the record at path. A missing record means no best yet, silently; an unreadable
    // or damaged one the same, with one line on standard error; an empty path keeps the best
    // in memory only.
    explicit BestTime(std::string path);

    // A winning time in seconds. True when it beats the best so far, the record on disk
    // included (another copy may have written a faster one meanwhile, which then becomes the
    // best); the record file is then replaced (a file that cannot be written is reported and
    // the best kept in memory).
    bool record(float seconds);

    bool hasBest() const { return known; }
    float best() const { return seconds; }  // seconds; meaningful only with hasBest()
    const std::string& path() const { return file; }

private:
    void load();

    std::string file;
    bool known = false;
    float seconds = 0.0f;
};

// Where the record lives: $XDG_DATA_HOME/quarn/best_time, or ~/.local/share/quarn/best_time
// when XDG_DATA_HOME is unset or not an absolute path; empty when HOME is unset too.
std::string bestTimePath();
// The record of one track: track 1's is the file above (the one record of the days of one
// track), another's has the track's number after it ("best_time_track2").
std::string bestTimePath(int track);

}  // namespace quarn::trial
