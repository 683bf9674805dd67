/*
 * Turns the settings file's entries into the player's settings and writes changed ones back.
 * playerSettingsFrom walks the entries in file order and checks each against its family's rule; a
 * bad value is reported through Reader and that setting keeps its default. Keys and buttons taken
 * from lines are noted with their line numbers so that Reader::settle can afterwards undo clashes,
 * with the later line losing. loadPlayerSettings reads the file's entries and its raw text for
 * those numbers, and keepPlayerSettings compares two settings' lines() entry by entry and saves
 * only the ones that differ.
 */
#include "app/player_settings.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "trial/record_file.h"

namespace quarn {

// The run's single copy: start-up fills it and the settings card changes it.
PlayerSettings playerSettings;

namespace {

constexpr const char* kKeyPrefix = "key.";
constexpr const char* kPadPrefix = "pad.";
// Read and written as a pad value for an unbound button; keys have no such word.
constexpr const char* kNoButton = "NONE";
// A window larger than any screen is the render targets' problem, said at start-up; this
// only keeps a typing slip (an extra digit) out of the file.
constexpr uint32_t kLargestWindowSide = 16384;  // pixels

const char* onOff(bool on) {
    return on ? "on" : "off";
}

// Only the exact lower-case words count: "On" or "yes" gives nullopt, which callers report as
// damaged.
std::optional<bool> onOffValue(const std::string& value) {
    if (value == "on") {
        return true;
    }
    if (value == "off") {
        return false;
    }
    return std::nullopt;
}

std::optional<long> wholeNumber(const std::string& value) {
    // Digits only, so no sign and no spaces. Nine digits at most keep the number under 10^9,
    // inside any long, so strtol cannot overflow. For example, "100" gives 100, while "-5" and ""
    // give nullopt.
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::strtol(value.c_str(), nullptr, 10);
}

bool startsWith(const std::string& text, const char* prefix) {
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    return text.rfind(prefix, 0) == 0;
}

// The number of the file's line that each entry of its settings came from, in order: the
// reader gives one entry for every line that is not blank or a comment.
std::vector<size_t> entryLineNumbers(const std::string& text) {
    std::vector<size_t> numbers;
    size_t start = 0;
    size_t number = 1;
    // Each line is parsed on its own. Numbers count from 1, and a last line without a newline
    // still counts.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::optional<trial::Settings> line = trial::parseSettings(text.substr(start, end - start));
        // A line that parses to no entry gets no number, which keeps the list in step with the
        // reader's entries.
        if (line && !line->entries.empty()) {
            numbers.push_back(number);
        }
        start = end + 1;
        ++number;
    }
    return numbers;
}

// A key or button taken from a line, and which line.
struct FromLine {
    // settle never treats kUnbound as a clash, so any number of actions may be unbound.
    int code = kUnbound;
    size_t line = 0;  // 0: not from the file
    std::string text; // the line's "name = value"
};

// Carries the file's path into every damage message.
class Reader {
public:
    explicit Reader(const std::string& path) : file(path) {}

    void damaged(size_t line, const std::string& entry, const std::string& why, const std::string& fallback) {
        std::fprintf(stderr, "Settings: %s line %zu: %s: %s; %s\n", file.c_str(), line, entry.c_str(), why.c_str(),
                     fallback.c_str());
        // Flushed so that each message shows at once.
        std::fflush(stderr);
    }

    // Lines that gave two actions one key (or button): the later line takes its default, until
    // no two share one.
    template <typename NameOf>
    void settle(std::array<int, kBindingCount>* codes, std::array<FromLine, kBindingCount>* taken,
                const std::array<int, kBindingCount>& defaults, NameOf nameOf) {
        for (;;) {
            std::optional<size_t> later;
            std::optional<size_t> holder;
            for (size_t a = 0; a < codes->size(); ++a) {
                for (size_t b = 0; b < codes->size(); ++b) {
                    if (a == b || (*codes)[a] == kUnbound || (*codes)[a] != (*codes)[b] || (*taken)[a].line == 0) {
                        continue;
                    }
                    if ((*taken)[b].line < (*taken)[a].line && (!later || (*taken)[*later].line < (*taken)[a].line)) {
                        later = a;
                        holder = b;
                    }
                }
            }
            if (!later) {
                return;
            }
            const Binding other = static_cast<Binding>(*holder);
            damaged((*taken)[*later].line, (*taken)[*later].text,
                    nameOf((*codes)[*later]) + " is taken by " + bindingTitle(other),
                    "the default (" + nameOf(defaults[*later]) + ") is used");
            (*codes)[*later] = defaults[*later];
            (*taken)[*later] = FromLine();
        }
    }

    std::string file;
};

// An unbound button is written as NONE, the word the reader turns back into kUnbound.
std::string buttonText(int button) {
    return button == kUnbound ? std::string(kNoButton) : buttonFileName(button);
}

}  // namespace

// Every action's key first, then every action's button, then the other settings.
// keepPlayerSettings pairs two lists by index, so this order must be the same for any two
// settings.
std::vector<std::pair<std::string, std::string>> PlayerSettings::lines() const {
    std::vector<std::pair<std::string, std::string>> all;
    for (int i = 0; i < kBindingCount; ++i) {
        all.emplace_back(kKeyPrefix + std::string(bindingName(static_cast<Binding>(i))),
                         keyFileName(bindings.keys[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < kBindingCount; ++i) {
        all.emplace_back(kPadPrefix + std::string(bindingName(static_cast<Binding>(i))),
                         buttonText(bindings.buttons[static_cast<size_t>(i)]));
    }
    all.emplace_back("volume.all", std::to_string(volumeAll));
    all.emplace_back("volume.effects", std::to_string(volumeEffects));
    all.emplace_back("volume.wind", std::to_string(volumeWind));
    all.emplace_back("ghost", onOff(ghostShown));
    all.emplace_back("frame_rate_line", onOff(frameRateLine));
    all.emplace_back("window.width", std::to_string(windowWidth));
    all.emplace_back("window.height", std::to_string(windowHeight));
    all.emplace_back("window.full_screen", onOff(fullScreen));
    return all;
}

PlayerSettings playerSettingsFrom(const trial::Settings& settings, const std::string& path, const std::string& text) {
    // Gives each fallback. result starts equal to it, so settings missing from the file keep their
    // defaults.
    const PlayerSettings defaults;
    PlayerSettings result;
    Reader reader(path);
    const std::vector<size_t> numbers = entryLineNumbers(text);
    std::array<FromLine, kBindingCount> keyLines{};
    std::array<FromLine, kBindingCount> padLines{};

    // Entries are taken in file order. A later line for the same name overrides an earlier one,
    // including its record in keyLines or padLines.
    for (size_t i = 0; i < settings.entries.size(); ++i) {
        const std::string& name = settings.entries[i].first;
        const std::string& value = settings.entries[i].second;
        // With no text, or with fewer numbered lines than entries, the line reported is 0.
        const size_t line = i < numbers.size() ? numbers[i] : 0;
        const std::string entry = name + " = " + value;
        const auto bad = [&](const std::string& why, const std::string& fallback) {
            reader.damaged(line, entry, why, "the default (" + fallback + ") is used");
        };
        const auto volume = [&](int* into, int fallback) {
            const std::optional<long> number = wholeNumber(value);
            // wholeNumber already rules out negatives. For example, 50 passes, while 55 and 110
            // fall back.
            if (!number || *number > 100 || *number % kVolumeStep != 0) {
                bad("a volume is 0 to 100 in steps of 10", std::to_string(fallback));
                *into = fallback;
                return;
            }
            *into = static_cast<int>(*number);
        };
        const auto flag = [&](bool* into, bool fallback) {
            const std::optional<bool> on = onOffValue(value);
            if (!on) {
                bad("the value is on or off", onOff(fallback));
                *into = fallback;
                return;
            }
            *into = *on;
        };
        const auto side = [&](uint32_t* into, uint32_t fallback) {
            const std::optional<long> number = wholeNumber(value);
            if (!number || *number < 1 || *number > static_cast<long>(kLargestWindowSide)) {
                bad("a window side is 1 to " + std::to_string(kLargestWindowSide) + " pixels", std::to_string(fallback));
                *into = fallback;
                return;
            }
            *into = static_cast<uint32_t>(*number);
        };

        // A name outside the key., pad., volume. and window. families, other than the few known
        // ones, is passed over without a message, so lines such as quality stay for other readers.
        if (startsWith(name, kKeyPrefix) || startsWith(name, kPadPrefix)) {
            const bool pad = startsWith(name, kPadPrefix);
            // Both prefixes are four characters long, so the key prefix's length cuts off either
            // one.
            const std::optional<Binding> binding = bindingNamed(name.substr(std::string(kKeyPrefix).size()));
            if (!binding) {
                reader.damaged(line, entry, "the game has no such action", "the line is left as it is");
                continue;
            }
            const size_t slot = static_cast<size_t>(*binding);
            if (pad) {
                const std::optional<int> button =
                    value == kNoButton ? std::optional<int>(kUnbound) : buttonFromFileName(value);
                const std::string fallback = buttonText(defaults.bindings.buttons[slot]);
                if (!button) {
                    bad("\"" + value + "\" is no gamepad button", fallback);
                } else if (reservedButton(*button)) {
                    bad("BACK shows the help", fallback);
                } else {
                    result.bindings.buttons[slot] = *button;
                    padLines[slot] = {*button, line, entry};
                    continue;
                }
                // Reached only on a bad value. The default is restored and the line record
                // cleared, so an earlier good line for this action is undone too, and settle
                // treats the slot as a default.
                result.bindings.buttons[slot] = defaults.bindings.buttons[slot];
                padLines[slot] = FromLine();
            } else {
                const std::optional<int> key = keyFromFileName(value);
                const std::string fallback = keyFileName(defaults.bindings.keys[slot]);
                if (!key) {
                    bad("\"" + value + "\" is no key", fallback);
                } else if (reservedKey(*key)) {
                    bad(value + " is one of the game's own switches (F1-F11, ESC, L)", fallback);
                } else if (*key == kSettingsCardKey) {
                    bad(value + " opens the settings card", fallback);
                } else if (watchKey(*key)) {
                    bad(value + " watches a kept run", fallback);
                } else {
                    result.bindings.keys[slot] = *key;
                    keyLines[slot] = {*key, line, entry};
                    continue;
                }
                result.bindings.keys[slot] = defaults.bindings.keys[slot];
                keyLines[slot] = FromLine();
            }
        } else if (name == "volume.all") {
            volume(&result.volumeAll, defaults.volumeAll);
        } else if (name == "volume.effects") {
            volume(&result.volumeEffects, defaults.volumeEffects);
        } else if (name == "volume.wind") {
            volume(&result.volumeWind, defaults.volumeWind);
        } else if (name == "ghost") {
            flag(&result.ghostShown, defaults.ghostShown);
        } else if (name == "frame_rate_line") {
            flag(&result.frameRateLine, defaults.frameRateLine);
        } else if (name == "window.width") {
            side(&result.windowWidth, defaults.windowWidth);
        } else if (name == "window.height") {
            side(&result.windowHeight, defaults.windowHeight);
        } else if (name == "window.full_screen") {
            flag(&result.fullScreen, defaults.fullScreen);
        } else if (startsWith(name, "volume.") || startsWith(name, "window.")) {
            reader.damaged(line, entry, "the game has no such setting", "the line is left as it is");
        }
    }
    // Keys and buttons are settled apart, so a key never clashes with a button.
    reader.settle(&result.bindings.keys, &keyLines, defaults.bindings.keys, [](int key) { return keyFileName(key); });
    reader.settle(&result.bindings.buttons, &padLines, defaults.bindings.buttons, buttonText);
    return result;
}

PlayerSettings loadPlayerSettings(const std::string& path, trial::Settings* all) {
    bool damaged = false;
    // *all is filled even when the file is damaged or empty, so the quality can still be read from
    // it.
    const trial::Settings settings = trial::loadSettings(path, &damaged);
    if (all != nullptr) {
        *all = settings;
    }
    if (damaged || settings.entries.empty()) {
        return PlayerSettings();
    }
    const std::optional<std::string> text = trial::readRecord(path, trial::kMaxSettingsBytes);
    return playerSettingsFrom(settings, path, text.value_or(std::string()));
}

bool keepPlayerSettings(const std::string& path, const PlayerSettings& before, const PlayerSettings& now) {
    const std::vector<std::pair<std::string, std::string>> old = before.lines();
    const std::vector<std::pair<std::string, std::string>> changed = now.lines();
    bool written = true;
    for (size_t i = 0; i < changed.size(); ++i) {
        if (i >= old.size() || old[i] != changed[i]) {
            // The save comes before "&& written", so every differing line is tried even after one
            // fails; the result is false if any save failed.
            written = trial::saveSetting(path, changed[i].first, changed[i].second) && written;
        }
    }
    return written;
}

}  // namespace quarn
