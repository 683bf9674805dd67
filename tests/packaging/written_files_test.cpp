// The manual page names every file the game writes in the player's folders: the records of
// two tracks (best time, splits, ghost, segments), their folder's lock, the copies set aside
// for another version of a track, and the settings with their lock. Each is made here by the
// game's own writers, in folders of the test's own, and matched against the entries under
// FILES in the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "trial/best_time.h"
#include "trial/ghost_file.h"
#include "trial/run_recording.h"
#include "trial/segment_bests.h"
#include "trial/settings_file.h"

namespace fs = std::filesystem;
namespace trial = quarn::trial;

namespace {

// The arguments of one roff request line (".IR $XDG_DATA_HOME/quarn/ghost_track N"): words,
// or strings in double quotes; groff's escaped minus as a plain one, font changes dropped.
std::vector<std::string> requestArguments(const std::string& line) {
    std::vector<std::string> arguments;
    std::string text = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    size_t at = text.find(' ');
    while (at != std::string::npos && at < text.size()) {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        if (at >= text.size()) {
            break;
        }
        const bool quoted = text[at] == '"';
        const size_t end = quoted ? text.find('"', at + 1) : text.find(' ', at);
        const size_t start = quoted ? at + 1 : at;
        arguments.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        at = end == std::string::npos ? end : end + (quoted ? 1 : 0);
    }
    return arguments;
}

// A path of the page as a pattern: kNumber and kAnyName for what they stand for, the rest as
// it is written.
constexpr char kNumber = '\x01';
constexpr char kAnyName = '\x02';
std::regex pathPattern(const std::string& path) {
    std::string pattern;
    for (const char c : path) {
        if (c == kNumber) {
            pattern += "[0-9]+";
        } else if (c == kAnyName) {
            pattern += "[^/]*";
        } else {
            pattern += std::string(std::strchr(".^$|()[]{}*+?\\", c) != nullptr ? "\\" : "") + c;
        }
    }
    return std::regex(pattern);
}

// The entries under FILES, as patterns of whole paths: the tag line after each .TP. Its
// argument "N" stands for a number and "*" for any name; ", " parts alternatives, and an
// alternative without a folder is in the folder of the entry's first.
std::vector<std::regex> manualFilePatterns(const std::string& page) {
    std::ifstream in(page);
    std::vector<std::regex> patterns;
    std::string line;
    std::string previous;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            inside = line == ".SH FILES";
        } else if (inside && previous == ".TP" && line.rfind(".", 0) == 0) {
            std::vector<std::string> alternatives(1);
            for (const std::string& argument : requestArguments(line)) {
                if (argument.find(',') != std::string::npos) {
                    alternatives.emplace_back();
                } else {
                    alternatives.back() += argument == "N" ? std::string(1, kNumber)
                                           : argument == "*" ? std::string(1, kAnyName)
                                                             : argument;
                }
            }
            const std::string folder = alternatives.front().substr(0, alternatives.front().rfind('/') + 1);
            for (const std::string& alternative : alternatives) {
                patterns.push_back(pathPattern(alternative.find('/') == std::string::npos ? folder + alternative : alternative));
            }
        }
        previous = line;
    }
    return patterns;
}

// A won run of a second, its clock running from the first step.
trial::RunRecord wonRun() {
    trial::RunRecording recording;
    recording.start(trial::HeroPose());
    constexpr int kSteps = 60;
    for (int step = 1; step <= kSteps; ++step) {
        recording.recordStep(0, trial::HeroPose(), step == kSteps, true);
    }
    return recording.run();
}

TEST(ManualPage, NamesEveryFileTheGameWritesInThePlayersFolders) {
    const std::vector<std::regex> patterns = manualFilePatterns(QUARN_MANUAL_PAGE);
    ASSERT_FALSE(patterns.empty()) << "no entries under FILES in " << QUARN_MANUAL_PAGE;

    const fs::path root = fs::temp_directory_path() / ("quarn_written_files_" + std::to_string(::getpid()));
    fs::remove_all(root);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    constexpr uint64_t kTrack = 0x1234;
    const trial::RunRecord run = wonRun();
    testing::internal::CaptureStderr();
    for (int track : {1, 2}) {
        const std::string file = trial::bestTimePath(track);
        trial::BestTime best(file, kTrack, trial::ghostPath(file, track), true);
        EXPECT_TRUE(best.record(run.keptSteps(), &run, {30})) << file;
        EXPECT_TRUE(fs::exists(trial::ghostPath(file, track)));
        trial::SegmentBests segments(trial::segmentsPath(file), kTrack, 2, true);
        EXPECT_TRUE(segments.offer(0, 30)) << trial::segmentsPath(file);
    }
    // Track 1 changes twice: its records of the versions before are set aside, one after
    // the other.
    const std::string first = trial::bestTimePath(1);
    for (uint64_t version : {kTrack + 1, kTrack + 2}) {
        trial::BestTime best(first, version, trial::ghostPath(first, 1), true);
        EXPECT_TRUE(best.record(run.keptSteps(), &run, {30}));
        trial::SegmentBests segments(trial::segmentsPath(first), version, 2, true);
        EXPECT_TRUE(segments.offer(0, 30));
    }
    EXPECT_TRUE(trial::saveSetting(trial::settingsPath(), "quality", "low"));
    testing::internal::GetCapturedStderr();

    std::vector<std::string> written;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            continue;
        }
        const std::string path = entry.path().string();
        const std::string folder = (root / "data").string();
        written.push_back(path.rfind(folder, 0) == 0 ? "$XDG_DATA_HOME" + path.substr(folder.size())
                                                     : "$XDG_CONFIG_HOME" + path.substr((root / "config").string().size()));
    }
    // What the writers were asked for is there; the test must not pass on an empty folder.
    for (const char* expected : {"$XDG_DATA_HOME/quarn/best_time.set-aside.2", "$XDG_DATA_HOME/quarn/.lock",
                                 "$XDG_CONFIG_HOME/quarn/settings"}) {
        EXPECT_NE(std::find(written.begin(), written.end(), expected), written.end()) << expected;
    }
    for (const std::string& path : written) {
        bool named = false;
        for (const std::regex& pattern : patterns) {
            named = named || std::regex_match(path, pattern);
        }
        EXPECT_TRUE(named) << path << " is written by the game but has no entry under FILES in the manual page";
    }
    fs::remove_all(root);
}

}  // namespace
