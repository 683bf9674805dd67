// The player's settings kept from one start to the next, in one small text file that every
// setting shares; start-up reads it once and a change writes it. The one reader and writer.
//
// Format: UTF-8 text, one setting a line, "name = value" (spaces round the "=" and at the
// ends are optional and dropped). A name is letters, digits, "_", "-" or "."; the value is
// the rest of the line, which may be empty. Blank lines and lines starting with "#" are
// comments. A name given twice counts by its last line.
//   # written by QUARN
//   quality = low
// A UTF-8 byte order mark at the start is allowed (and dropped). Any other line, a NUL byte,
// a file over kMaxSettingsBytes or one that cannot be read makes the file damaged: the game
// says so in one line (control bytes of the file shown as \xNN) and runs on the defaults,
// and leaves the file as it is until the player changes a setting, which writes it anew. A
// change that would make the file larger than kMaxSettingsBytes is refused with one line.
//
// A change rewrites the file through the record files' atomic writer: the file is read again
// under the lock, the changed setting's line is replaced (or added), and every other line,
// names the game does not know included, stays as it was. A settings file that is a symbolic
// link is written through to the file it points to, whose permissions stay as they were.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarn::trial {

constexpr std::size_t kMaxSettingsBytes = 64 * 1024;  // far beyond a hand-edited file

// What a settings file says, in the order of its lines.
struct Settings {
    std::vector<std::pair<std::string, std::string>> entries;

    // The last value given for name; nullopt when it is not there.
    std::optional<std::string> value(const std::string& name) const;
};

// The settings in text; nullopt when it is damaged, with the first bad line in *why
// ("line 3: no '=' in \"quality low\"").
std::optional<Settings> parseSettings(const std::string& text, std::string* why = nullptr);

// text with name set to value: its lines for name replaced by one "name = value" line where
// the first stood, or the line added at the end; every other line kept as it is.
std::string withSetting(const std::string& text, const std::string& name, const std::string& value);

// Text from a file as a line on the console shows it: each control byte as \xNN, so that it
// can neither split the line nor reach the terminal as a command.
std::string shownText(const std::string& text);

// $XDG_CONFIG_HOME/quarn/settings, else ~/.config/quarn/settings; empty when neither
// variable gives an absolute folder.
std::string settingsPath();

// Reads the settings at path. A missing file (or an empty path) is the defaults without a
// word; a damaged one is the defaults and one line on standard error naming the file.
// *damaged, when given, says which it was.
Settings loadSettings(const std::string& path, bool* damaged = nullptr);

// Writes name = value into the file at path (made with its folder when missing), keeping
// every other line; a damaged file is replaced by this one setting. False with one line on
// standard error naming the file when it could not be written or would grow too large.
bool saveSetting(const std::string& path, const std::string& name, const std::string& value);

}  // namespace quarn::trial
