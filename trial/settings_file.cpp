/*
 * Reads and rewrites a settings file of "name = value" lines. parseSettings() splits the text into
 * lines, skips blank and '#' lines, and keeps each entry in file order; one bad line refuses the
 * whole file. Settings::value() returns the last entry with a given name. loadSettings() falls
 * back to empty settings for a missing or refused file. saveSetting() rebuilds the file with
 * withSetting() inside replaceRecord(), on top of whatever valid file is on disk at that moment.
 */
#include "trial/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "trial/record_file.h"

namespace quarn::trial {

namespace {

void report(const std::string& line) {
    std::fprintf(stderr, "Settings: %s\n", line.c_str());
    std::fflush(stderr);
}

// Carriage return counts as blank, so lines with CRLF ends trim the same as plain ones.
constexpr const char* kBlank = " \t\r";
// The UTF-8 byte order mark some editors put at the start of a text file.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Only one mark, at the very start, is removed.
std::string withoutByteOrderMark(const std::string& text) {
    return text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? text.substr(kByteOrderMark.size()) : text;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlank);
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(kBlank);
    return text.substr(first, last - first + 1);
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

bool isName(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    for (const char c : text) {
        if (!isNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

// A '#' counts only as the first non-blank character; after a value it is part of the value.
bool isComment(const std::string& line) {
    const std::string bare = trimmed(line);
    return bare.empty() || bare[0] == '#';
}

// The file's lines without their newlines; a last line without one counts too.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\nb" gives two lines, "a\n" gives one because nothing follows the last newline, and an
    // empty text gives none.
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The name of a setting's line; nullopt for a line that is no setting.
std::optional<std::pair<std::string, std::string>> entryOf(const std::string& line) {
    // The first '=' splits the line, so "k = a=b" gives the name k and the value a=b.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return std::nullopt;
    }
    const std::string name = trimmed(line.substr(0, equals));
    if (!isName(name)) {
        return std::nullopt;
    }
    return std::make_pair(name, trimmed(line.substr(equals + 1)));
}

}  // namespace

std::optional<std::string> Settings::value(const std::string& name) const {
    std::optional<std::string> found;
    // Later lines win: with a = 1 and then a = 2, the value is 2.
    for (const auto& entry : entries) {
        if (entry.first == name) {
            found = entry.second;
        }
    }
    return found;
}

std::string shownText(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        const unsigned byte = static_cast<unsigned char>(c);
        // Control bytes, DEL and the backslash itself become \xNN, so a reported line shows no raw
        // control characters and a literal backslash cannot pass for an escape; the buffer holds
        // the four characters and the terminator.
        if (byte < 0x20 || byte == 0x7f || c == '\\') {
            char escaped[5] = {};
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

std::optional<Settings> parseSettings(const std::string& file, std::string* why) {
    const std::string text = withoutByteOrderMark(file);
    if (text.find('\0') != std::string::npos) {
        if (why != nullptr) {
            *why = "not a text file";
        }
        return std::nullopt;
    }
    Settings settings;
    const std::vector<std::string> lines = linesOf(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Line numbers count from 1 and include comment lines, so they match the file as an editor
        // shows it.
        if (isComment(lines[i])) {
            continue;
        }
        const auto entry = entryOf(lines[i]);
        if (!entry) {
            if (why != nullptr) {
                const bool hasEquals = lines[i].find('=') != std::string::npos;
                *why = "line " + std::to_string(i + 1) + ": " + (hasEquals ? "no setting's name in \"" : "no '=' in \"") +
                       shownText(trimmed(lines[i])) + "\"";
            }
            return std::nullopt;
        }
        settings.entries.push_back(*entry);
    }
    return settings;
}

std::string withSetting(const std::string& text, const std::string& name, const std::string& value) {
    const std::string line = name + " = " + value;
    std::string result;
    bool placed = false;
    // The first line setting the name is replaced in place and any later ones are dropped. Every
    // other line, comments and unparsable ones included, is kept as it was and ends in \n, and a
    // leading byte order mark is dropped. Setting a to 5 in "a = 1\nb = 2\na = 3" gives "a = 5\nb
    // = 2\n".
    for (const std::string& old : linesOf(withoutByteOrderMark(text))) {
        const std::optional<std::pair<std::string, std::string>> entry =
            isComment(old) ? std::nullopt : entryOf(old);
        if (entry && entry->first == name) {
            if (!placed) {
                result += line + "\n";
                placed = true;
            }
            continue;
        }
        result += old + "\n";
    }
    if (!placed) {
        result += line + "\n";
    }
    return result;
}

std::string settingsPath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // Only absolute folders count; a relative XDG_CONFIG_HOME falls through to HOME.
    if (configHome != nullptr && configHome[0] == '/') {
        return std::string(configHome) + "/quarn/settings";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.config/quarn/settings";
    }
    // An empty path means no settings file: loadSettings() returns defaults, and saveSetting()
    // reports and keeps nothing.
    return std::string();
}

Settings loadSettings(const std::string& path, bool* damaged) {
    if (damaged != nullptr) {
        *damaged = false;
    }
    if (path.empty()) {
        return Settings();
    }
    std::string why;
    const std::optional<std::string> text = readRecord(path, kMaxSettingsBytes, &why);
    // When errno reads ENOENT after a failed read, the file is absent and the defaults come
    // without a word.
    if (!text && errno == ENOENT) {
        return Settings();
    }
    std::optional<Settings> settings;
    if (text) {
        settings = parseSettings(*text, &why);
    }
    // A read that failed for another reason also reaches here, with the reason readRecord gave.
    if (!settings) {
        report(path + " is damaged (" + why + "); the defaults are used and the file is left as it is");
        if (damaged != nullptr) {
            *damaged = true;
        }
        return Settings();
    }
    return *settings;
}

bool saveSetting(const std::string& given, const std::string& name, const std::string& value) {
    if (given.empty()) {
        report("no settings folder (neither XDG_CONFIG_HOME nor HOME is set to an absolute folder); " + name +
               " is not kept");
        return false;
    }
    // A link the player made (to a file kept elsewhere) stays a link: its file is replaced.
    std::string path = given;
    std::error_code failed;
    // symlink_status looks at the link itself; weakly_canonical resolves it to its target, and if
    // that fails the given path is used as is.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(given, failed))) {
        const std::filesystem::path target = std::filesystem::weakly_canonical(given, failed);
        if (!failed) {
            path = target.string();
        }
    }
    std::string why;
    bool tooLarge = false;
    // A file on disk that parseSettings() refuses is not carried over, so the new file then holds
    // only this setting.
    const bool written = replaceRecord(
        path,
        [&](const std::optional<std::string>& current) -> std::optional<std::string> {
            // Another copy of the game may have written since start-up: its lines stay.
            const bool usable = current && parseSettings(*current);
            std::string text = withSetting(usable ? *current : std::string(), name, value);
            // A file the next start would refuse to read keeps nothing.
            tooLarge = text.size() > kMaxSettingsBytes;
            // Returning none hands no text to replaceRecord, and the flag lets the message below
            // say why.
            return tooLarge ? std::nullopt : std::optional<std::string>(std::move(text));
        },
        &why);
    // The size message takes the place of replaceRecord's reason.
    if (tooLarge) {
        report(path + " would be larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB; " + name +
               " is not kept");
    } else if (!written) {
        report(why.empty() ? path + ": cannot be written" : why);
    }
    return written;
}

}  // namespace quarn::trial
