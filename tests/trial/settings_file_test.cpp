// The settings file on disk, in temporary config folders: what a file says, what makes it
// damaged, and that a change keeps every other line (names this game does not know too).
#include "trial/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace quarn::trial {
namespace {

namespace fs = std::filesystem;

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_settings_XXXXXX";
        folder = mkdtemp(pattern);
        file = folder + "/quarn/settings";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string folder;
    std::string file;
};

TEST(SettingsParseTest, ReadsWhatTheLinesSayAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        const char* quality;  // nullptr: not there; "DAMAGED": the file is refused
        const char* why;      // for a damaged file
    };
    const Case cases[] = {
        {"", nullptr, ""},
        {"quality = low\n", "low", ""},
        {"quality=medium", "medium", ""},                        // no spaces, no last newline
        {"  quality \t=  high  \r\n", "high", ""},               // blanks and a CRLF dropped
        {"# mine\n\nquality = low\nquality = high\n", "high", ""},  // the last line counts
        {"fov = 70\nquality = \n", "", ""},                      // an empty value is a value
        {"quality low\n", "DAMAGED", "line 1: no '=' in \"quality low\""},
        {"quality = low\n= high\n", "DAMAGED", "line 2: no setting's name in \"= high\""},
        {"my quality = low\n", "DAMAGED", "line 1: no setting's name in \"my quality = low\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string why;
        const std::optional<Settings> settings = parseSettings(c.text, &why);
        if (c.quality != nullptr && std::string(c.quality) == "DAMAGED") {
            EXPECT_FALSE(settings);
            EXPECT_EQ(why, c.why);
            continue;
        }
        ASSERT_TRUE(settings);
        const std::optional<std::string> quality = settings->value("quality");
        EXPECT_EQ(quality.has_value(), c.quality != nullptr);
        if (quality && c.quality != nullptr) {
            EXPECT_EQ(*quality, c.quality);
        }
    }
    std::string why;
    EXPECT_FALSE(parseSettings(std::string("quality = low\n\0", 15), &why));
    EXPECT_EQ(why, "not a text file");
}

TEST(SettingsParseTest, AChangeReplacesItsOwnLinesAndKeepsTheRest) {
    struct Case {
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"", "quality = low\n"},
        {"quality = high\n", "quality = low\n"},
        {"# mine\nfov = 70\n", "# mine\nfov = 70\nquality = low\n"},
        {"fov = 70\nquality=high\nvolume = 3", "fov = 70\nquality = low\nvolume = 3\n"},
        {"quality = high\nfov = 70\nquality = medium\n", "quality = low\nfov = 70\n"},
        {"# quality = high\n", "# quality = high\nquality = low\n"},  // a comment is no setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(withSetting(c.before, "quality", "low"), c.after);
    }
}

TEST_F(SettingsFileTest, TheConfigFolderComesFromTheEnvironment) {
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    const std::string config = savedConfig != nullptr ? savedConfig : "";
    const std::string home = savedHome != nullptr ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(settingsPath(), "/cfg/quarn/settings");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the rule says
    EXPECT_EQ(settingsPath(), "/home/u/.config/quarn/settings");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsPath(), "/home/u/.config/quarn/settings");
    unsetenv("HOME");
    EXPECT_EQ(settingsPath(), "");
    savedConfig != nullptr ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome != nullptr ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

TEST_F(SettingsFileTest, AMissingFileIsTheDefaultsAndTheFirstChangeMakesIt) {
    bool damaged = true;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadSettings(file, &damaged).entries.empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(damaged);

    EXPECT_TRUE(saveSetting(file, "quality", "medium"));
    EXPECT_EQ(readAll(file), "quality = medium\n");
    EXPECT_EQ(loadSettings(file).value("quality"), "medium");
}

TEST_F(SettingsFileTest, UnknownNamesAndCommentsSurviveAChange) {
    fs::create_directories(folder + "/quarn");
    writeAll(file, "# my settings\nvolume = 7\nquality = high\ncolour-blind = yes\n");
    EXPECT_TRUE(saveSetting(file, "quality", "low"));
    EXPECT_EQ(readAll(file), "# my settings\nvolume = 7\nquality = low\ncolour-blind = yes\n");
}

// A damaged file: one line naming it, the defaults, and the file left alone; the player's
// next change writes a good file in its place.
TEST_F(SettingsFileTest, ADamagedFileIsOneLineAndTheDefaultsUntilAChange) {
    fs::create_directories(folder + "/quarn");
    const std::string text = "quality = low\nthis is not a setting\n";
    writeAll(file, text);
    bool damaged = false;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(loadSettings(file, &damaged).entries.empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Settings: " + file +
                  " is damaged (line 2: no '=' in \"this is not a setting\"); the defaults are used and the file "
                  "is left as it is\n");
    EXPECT_TRUE(damaged);
    EXPECT_EQ(readAll(file), text);

    EXPECT_TRUE(saveSetting(file, "quality", "high"));
    EXPECT_EQ(readAll(file), "quality = high\n");

    // Not a file at all, and too large to be one: damaged too.
    fs::remove(file);
    fs::create_directories(file);
    testing::internal::CaptureStderr();
    loadSettings(file, &damaged);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(file + " is damaged ("), std::string::npos);
    EXPECT_TRUE(damaged);
    fs::remove_all(file);
    writeAll(file, std::string(kMaxSettingsBytes + 1, '#'));
    testing::internal::CaptureStderr();
    loadSettings(file, &damaged);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(damaged);
}

// What an editor or a player's own set-up leaves: a byte order mark is read past; a damaged
// line is shown with its control bytes escaped; a settings file that is a link to one kept
// elsewhere is written through, its permissions kept; a change that would make the file too
// large for the next start to read is refused in one line.
TEST_F(SettingsFileTest, FilesAsPlayersKeepThemAreReadAndWrittenAsTheyAre) {
    fs::create_directories(folder + "/quarn");
    writeAll(file, "\xEF\xBB\xBFquality = low\n");
    bool damaged = true;
    EXPECT_EQ(loadSettings(file, &damaged).value("quality"), std::optional<std::string>("low"));
    EXPECT_FALSE(damaged);

    writeAll(file, "quality = low\nbad\x1b]0;title\x07line\n");
    testing::internal::CaptureStderr();
    loadSettings(file, &damaged);
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find("no '=' in \"bad\\x1b]0;title\\x07line\""), std::string::npos) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos);

    const std::string kept = folder + "/dotfiles/quarn_settings";
    fs::create_directories(folder + "/dotfiles");
    writeAll(kept, "# mine\nquality = low\n");
    fs::permissions(kept, fs::perms(0640));
    fs::remove(file);
    fs::create_symlink(kept, file);
    EXPECT_TRUE(saveSetting(file, "quality", "high"));
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(readAll(kept), "# mine\nquality = high\n");
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms(0640));

    const std::string large = "# " + std::string(kMaxSettingsBytes - 10, 'x') + "\nquality = low\n";
    writeAll(kept, large);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveSetting(file, "quality", "medium"));
    const std::string refused = testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused, "Settings: " + kept + " would be larger than 64 KiB; quality is not kept\n");
    EXPECT_TRUE(readAll(kept) == large) << "the file was changed";
}

// A folder where the file should be: the rename cannot replace it, whoever runs the game.
TEST_F(SettingsFileTest, AFileThatCannotBeWrittenIsNamedInOneLine) {
    fs::create_directories(file + "/inside");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(saveSetting(file, "quality", "low"));
    const std::string line = testing::internal::GetCapturedStderr();
    EXPECT_EQ(line.rfind("Settings: " + file, 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_TRUE(fs::is_directory(file + "/inside"));
}

}  // namespace
}  // namespace quarn::trial
