// The track list's best times: read from each track's record, and a record that cannot be
// used said once on standard error however often the list opens, until its file changes.
#include "app/track_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "trial/best_time.h"

namespace quarn {
namespace {

int linesHolding(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

// Replaced whole, as the game writes a record: a new file under the old name.
void writeRecord(const std::string& path, const std::string& text) {
    std::ofstream(path + ".new") << text;
    std::rename((path + ".new").c_str(), path.c_str());
}

TEST(TrackMenuTest, EachUnusableRecordIsSaidOncePerChangeOfItsFile) {
    char pattern[] = "/tmp/quarn_menu_XXXXXX";
    const std::string dataHome = mkdtemp(pattern);
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::filesystem::create_directories(dataHome + "/quarn");
    const std::string first = trial::bestTimePath(1);
    const std::string second = trial::bestTimePath(2);
    writeRecord(first, "not a time\n");
    writeRecord(second, "also not a time\n");

    testing::internal::CaptureStderr();
    for (int opening = 0; opening < 4; ++opening) {
        openTrackMenu(1);
        closeTrackMenu();
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesHolding(said, first + " holds no valid time"), 1) << said;
    EXPECT_EQ(linesHolding(said, second + " holds no valid time"), 1) << said;
    EXPECT_EQ(linesHolding(said, "\n"), 2) << said;

    // A new best on track 2 shows at the next opening, without a word.
    writeRecord(second, "12.500\n");
    testing::internal::CaptureStderr();
    openTrackMenu(1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    ASSERT_GE(trackMenu.lines.size(), 2u);
    EXPECT_NE(trackMenu.lines[1].find("best: 12.5 s"), std::string::npos) << trackMenu.lines[1];
    // With the medal it earns: under track 2's ace.
    EXPECT_NE(trackMenu.lines[1].find("best: 12.5 s  Ace"), std::string::npos) << trackMenu.lines[1];
    EXPECT_NE(trackMenu.lines[0].find("best: -"), std::string::npos) << trackMenu.lines[0];

    // Damaged again, it is said again, once.
    writeRecord(second, "damaged again\n");
    testing::internal::CaptureStderr();
    openTrackMenu(1);
    openTrackMenu(1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesHolding(said, second + " holds no valid time"), 1) << said;
    EXPECT_EQ(linesHolding(said, "\n"), 1) << said;
    closeTrackMenu();

    // No data folder at all: start-up said so; the list adds nothing.
    unsetenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    unsetenv("HOME");
    testing::internal::CaptureStderr();
    openTrackMenu(1);
    openTrackMenu(1);
    said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "");
    EXPECT_NE(trackMenu.lines[1].find("best: -"), std::string::npos) << trackMenu.lines[1];
    closeTrackMenu();
    if (!savedHome.empty()) {
        setenv("HOME", savedHome.c_str(), 1);
    }
    std::filesystem::remove_all(dataHome);
}

}  // namespace
}  // namespace quarn
