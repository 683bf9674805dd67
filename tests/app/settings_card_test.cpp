// The settings card's states under every event, what it refuses, and the settings file's
// lines for the player's keys, volumes and window: read back as written, and each damaged
// line named once with its file and number while the other settings stand.
#include "app/settings_card.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/player_settings.h"

namespace quarn {
namespace {

// The entries in the card's order.
constexpr size_t kJumpEntry = 4;
constexpr size_t kVolumeEntry = kBindingCount;  // the first entry after the actions
// Seven entries past the first volume: the LEFT/RIGHT test reaches the ghost switch at
// kVolumeEntry + 3 and Window at + 5, and DefaultsRestoresEveryBinding reaches this entry by
// pressing up from entry 0 round the top, so it is the card's last entry.
constexpr size_t kDefaultsEntry = kBindingCount + 7;

// Builds a card in the given state with the selection on entry. A Closed card is returned fresh
// and entry is ignored. Otherwise it opens on the defaults and presses down entry times, counting
// from entry 0. For Waiting it then presses Enter, which only leaves Choosing on an action entry,
// so entry must be below kBindingCount.
SettingsCard cardAt(CardState state, size_t entry = kJumpEntry) {
    SettingsCard card;
    if (state == CardState::Closed) {
        return card;
    }
    card.open(PlayerSettings());
    for (size_t i = 0; i < entry; ++i) {
        card.pressDown();
    }
    if (state == CardState::Waiting) {
        card.pressEnter();
    }
    return card;
}

// One row of the transition table: the state to start from, the entry cardAt selects to reach it
// (0 for Closed, where it is unused), the event, and the state expected after it.
struct CardEventCase {
    const char* name;
    CardState from;
    size_t entry;
    std::function<void(SettingsCard&)> event;
    CardState to;
};
// In Waiting, the navigation keys, Enter and a second open are all ignored. Only cancel, an
// accepted key or button, and close leave that state. SPACE counts as accepted because it is
// Jump's own default key.
const CardEventCase kCardEvents[] = {
    {"open", CardState::Closed, 0, [](SettingsCard& c) { c.open(PlayerSettings()); }, CardState::Choosing},
    {"up", CardState::Closed, 0, [](SettingsCard& c) { c.pressUp(); }, CardState::Closed},
    {"enter", CardState::Closed, 0, [](SettingsCard& c) { c.pressEnter(); }, CardState::Closed},
    {"a key", CardState::Closed, 0, [](SettingsCard& c) { c.pressKey(GLFW_KEY_J); }, CardState::Closed},
    {"down", CardState::Closed, 0, [](SettingsCard& c) { c.pressDown(); }, CardState::Closed},
    {"left", CardState::Closed, 0, [](SettingsCard& c) { c.pressLeft(); }, CardState::Closed},
    {"right", CardState::Closed, 0, [](SettingsCard& c) { c.pressRight(); }, CardState::Closed},
    {"cancel", CardState::Closed, 0, [](SettingsCard& c) { c.pressCancel(); }, CardState::Closed},
    {"a button", CardState::Closed, 0, [](SettingsCard& c) { c.pressButton(GLFW_GAMEPAD_BUTTON_X); },
     CardState::Closed},
    {"close", CardState::Closed, 0, [](SettingsCard& c) { c.close(); }, CardState::Closed},
    {"open again", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.open(PlayerSettings()); },
     CardState::Choosing},
    {"up", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressUp(); }, CardState::Choosing},
    {"down", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressDown(); }, CardState::Choosing},
    {"left", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressLeft(); }, CardState::Choosing},
    {"right", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressRight(); }, CardState::Choosing},
    {"enter on an action", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressEnter(); },
     CardState::Waiting},
    {"enter on a volume", CardState::Choosing, kVolumeEntry, [](SettingsCard& c) { c.pressEnter(); },
     CardState::Choosing},
    {"enter on Defaults", CardState::Choosing, kDefaultsEntry, [](SettingsCard& c) { c.pressEnter(); },
     CardState::Choosing},
    {"cancel", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressCancel(); }, CardState::Choosing},
    {"a key", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressKey(GLFW_KEY_J); },
     CardState::Choosing},
    {"a button", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.pressButton(GLFW_GAMEPAD_BUTTON_X); },
     CardState::Choosing},
    {"close", CardState::Choosing, kJumpEntry, [](SettingsCard& c) { c.close(); }, CardState::Closed},
    {"open again", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.open(PlayerSettings()); },
     CardState::Waiting},
    {"down", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressDown(); }, CardState::Waiting},
    {"right", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressRight(); }, CardState::Waiting},
    {"up", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressUp(); }, CardState::Waiting},
    {"left", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressLeft(); }, CardState::Waiting},
    {"enter", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressEnter(); }, CardState::Waiting},
    {"cancel", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressCancel(); }, CardState::Choosing},
    {"a free key", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressKey(GLFW_KEY_J); },
     CardState::Choosing},
    {"its own key", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressKey(GLFW_KEY_SPACE); },
     CardState::Choosing},
    {"a key in use", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressKey(GLFW_KEY_UP); },
     CardState::Waiting},
    {"a function key", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressKey(GLFW_KEY_F5); },
     CardState::Waiting},
    {"a free button", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressButton(GLFW_GAMEPAD_BUTTON_X); },
     CardState::Choosing},
    {"BACK", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.pressButton(GLFW_GAMEPAD_BUTTON_BACK); },
     CardState::Waiting},
    {"close", CardState::Waiting, kJumpEntry, [](SettingsCard& c) { c.close(); }, CardState::Closed},
};

TEST(SettingsCardStates, EveryEventInEveryState) {
    for (const CardEventCase& c : kCardEvents) {
        // The starting state is printed as its underlying number, so a failing row shows its name
        // and state.
        SCOPED_TRACE(testing::Message() << c.name << " from " << static_cast<int>(c.from));
        SettingsCard card = cardAt(c.from, c.entry);
        // Stops the row if cardAt did not reach the intended state, so a setup failure is not
        // blamed on the event.
        ASSERT_EQ(card.state(), c.from);
        const PlayerSettings before = card.settings();
        c.event(card);
        EXPECT_EQ(card.state(), c.to);
        // The snapshot the card is drawn from must report the same state as state().
        EXPECT_EQ(card.snapshot().state, c.to);
        // A closed card changes no setting.
        if (c.from == CardState::Closed) {
            EXPECT_EQ(card.settings(), before);
        }
    }
}

// A key or button another action holds, or one of the game's own switches, is refused with
// a line naming why, and nothing changes; a free one is the action's at once.
TEST(SettingsCardTest, AKeyInUseIsRefusedWithTheActionThatHoldsIt) {
    // The keyboard key B and the pad button B are refused for different reasons, so the message is
    // chosen by which device pressed it, not by the name alone.
    const struct {
        int key;
        int button;  // kUnbound: the key is pressed
        const char* message;
    } refused[] = {
        {GLFW_KEY_UP, kUnbound, "UP is taken by Walk forwards"},
        {GLFW_KEY_TAB, kUnbound, "TAB is taken by Track list"},
        {GLFW_KEY_F12, kUnbound, "F12 is taken by Picture quality"},
        {GLFW_KEY_F5, kUnbound, "F5 is one of the game's own switches"},
        {GLFW_KEY_ESCAPE, kUnbound, "ESCAPE is one of the game's own switches"},
        {GLFW_KEY_L, kUnbound, "L is one of the game's own switches"},
        {GLFW_KEY_O, kUnbound, "O opens this card"},
        {GLFW_KEY_V, kUnbound, "V watches a kept run"},
        {GLFW_KEY_B, kUnbound, "B watches a kept run"},
        {0, GLFW_GAMEPAD_BUTTON_B, "B is taken by Go on after a result"},
        {0, GLFW_GAMEPAD_BUTTON_BACK, "BACK shows the help"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        // Each case gets a fresh card waiting on Jump, so one refusal cannot leave a changed
        // binding for the next case.
        SettingsCard card = cardAt(CardState::Waiting);
        if (c.button == kUnbound) {
            card.pressKey(c.key);
        } else {
            card.pressButton(c.button);
        }
        EXPECT_EQ(card.snapshot().message, c.message);
        EXPECT_EQ(card.state(), CardState::Waiting);
        // A refusal leaves every binding at its default, not only Jump's.
        EXPECT_EQ(card.settings().bindings, KeyBindings::defaults());
    }

    SettingsCard card = cardAt(CardState::Waiting);
    // J is free, so Jump takes it at once. The line's value then shows the key, then the pad
    // button it still has ("J   pad A").
    card.pressKey(GLFW_KEY_J);
    EXPECT_EQ(card.settings().bindings.key(Binding::Jump), GLFW_KEY_J);
    EXPECT_EQ(card.snapshot().message, "Jump: J");
    EXPECT_EQ(card.snapshot().lines[kJumpEntry].value, "J   pad A");
    // SPACE is free now: another action may take it.
    card.pressUp();
    card.pressEnter();
    card.pressKey(GLFW_KEY_SPACE);
    EXPECT_EQ(card.settings().bindings.key(Binding::TurnRight), GLFW_KEY_SPACE);
    // close returns true here, after the card has changed the settings.
    EXPECT_TRUE(card.close());
}

// Defaults puts back every key and button (and the other settings) however many changed.
TEST(SettingsCardTest, DefaultsRestoresEveryBinding) {
    PlayerSettings changed;
    for (int i = 0; i < kBindingCount; ++i) {
        // Every action gets a different letter from A upward. Buttons below GLFW's BACK number go
        // to the matching action, and the rest are unbound, since BACK is refused anyway.
        changed.bindings.keys[static_cast<size_t>(i)] = GLFW_KEY_A + i;
        changed.bindings.buttons[static_cast<size_t>(i)] = i < GLFW_GAMEPAD_BUTTON_BACK ? i : kUnbound;
    }
    changed.volumeAll = 30;
    changed.ghostShown = false;
    changed.windowWidth = 1920;
    changed.windowHeight = 1080;
    SettingsCard card;
    card.open(changed);
    // Relies on the selection wrapping from entry 0 to the last entry; without the wrap this loop
    // would never end.
    while (card.selected() != kDefaultsEntry) {
        card.pressUp();  // round the top, to the last entry
    }
    EXPECT_EQ(card.snapshot().lines[card.selected()].title, "Defaults");
    card.pressEnter();
    EXPECT_EQ(card.settings().bindings, KeyBindings::defaults());
    // Defaults restores the volume, the ghost switch and the window too: the result equals a
    // default-constructed PlayerSettings.
    EXPECT_EQ(card.settings(), PlayerSettings());
    EXPECT_TRUE(card.close());
}

// LEFT and RIGHT: a volume in steps of 10 within 0..100, a switch flips, the window steps
// through its listed sizes from the size it has.
TEST(SettingsCardTest, LeftAndRightChangeTheValuesWithinTheirRange) {
    SettingsCard card = cardAt(CardState::Choosing, kVolumeEntry);
    // Volume all starts at its default of 100, so RIGHT leaves it at the top of the range.
    card.pressRight();
    EXPECT_EQ(card.settings().volumeAll, 100);
    for (int i = 0; i < 5; ++i) {
        card.pressLeft();
    }
    EXPECT_EQ(card.settings().volumeAll, 50);
    EXPECT_EQ(card.snapshot().lines[kVolumeEntry].value, "50 %");
    // From 50, seven steps of 10 reach 0 after five presses; the last two presses are clamped.
    for (int i = 0; i < 7; ++i) {
        card.pressLeft();
    }
    EXPECT_EQ(card.settings().volumeAll, 0);
    // The next entry is the effects volume, which starts at 100, so one LEFT gives 90.
    card.pressDown();
    card.pressLeft();
    EXPECT_EQ(card.settings().volumeEffects, 90);
    // Two more entries down is the ghost switch, shown by default; RIGHT flips it off.
    card.pressDown();
    card.pressDown();
    card.pressRight();
    EXPECT_FALSE(card.settings().ghostShown);
    card.pressDown();
    card.pressDown();
    EXPECT_EQ(card.snapshot().lines[card.selected()].title, "Window");
    card.pressRight();
    EXPECT_EQ(card.snapshot().lines[card.selected()].value, "1024 x 768");
    card.pressLeft();
    // The first LEFT from 1024 x 768 lands on 800 x 600. The second goes no lower.
    card.pressLeft();
    EXPECT_EQ(card.snapshot().lines[card.selected()].value, "800 x 600");  // the smallest listed

    PlayerSettings odd;
    odd.windowWidth = 1200;
    odd.windowHeight = 700;
    SettingsCard fromOdd;
    fromOdd.open(odd);
    // Finds the entry by its title, since a loop on titles does not depend on the entry count.
    while (fromOdd.snapshot().lines[fromOdd.selected()].title != "Window") {
        fromOdd.pressDown();
    }
    // 1200 x 700 is not a listed size; RIGHT moves from it to 1280 x 720.
    fromOdd.pressRight();
    EXPECT_EQ(fromOdd.settings().windowWidth, 1280u);
    EXPECT_EQ(fromOdd.settings().windowHeight, 720u);
}

// A config folder of the test's own, and what went to standard error while reading.
class PlayerSettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarn_player_settings_XXXXXX";
        // mkdtemp fills in the XXXXXX of the stack buffer, and the result is copied into folder
        // before the buffer goes out of scope.
        folder = mkdtemp(pattern);
        path = folder + "/settings";
    }
    // remove_all also takes away a FIFO or a damaged file left by the last case.
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write(const std::string& text) {
        // Binary mode keeps the bytes exact, so a later read() can be compared with what was
        // written.
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    std::string read() {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    PlayerSettings load(std::string* said) {
        // Only what loadPlayerSettings prints is captured, so said holds nothing from the test
        // itself.
        testing::internal::CaptureStderr();
        PlayerSettings settings = loadPlayerSettings(path);
        *said = testing::internal::GetCapturedStderr();
        return settings;
    }

    std::string folder;
    std::string path;
};

TEST_F(PlayerSettingsFileTest, EverySettingReadsBackAsWrittenAndOnlyChangesAreWritten) {
    // The file already holds a comment and two lines the player wrote. keepPlayerSettings must
    // keep them as they are at the start of the file.
    write("# mine\nquality = low\nsomeone.else = 3\n");
    PlayerSettings changed;
    changed.bindings.keys[static_cast<size_t>(Binding::Jump)] = GLFW_KEY_J;
    changed.bindings.keys[static_cast<size_t>(Binding::Quality)] = GLFW_KEY_KP_ENTER;
    changed.bindings.buttons[static_cast<size_t>(Binding::Pause)] = GLFW_GAMEPAD_BUTTON_Y;
    changed.bindings.buttons[static_cast<size_t>(Binding::ClearResult)] = kUnbound;
    changed.volumeAll = 0;
    changed.volumeEffects = 50;
    changed.volumeWind = 70;
    changed.ghostShown = false;
    changed.frameRateLine = false;
    changed.windowWidth = 1100;
    changed.windowHeight = 500;
    changed.fullScreen = true;
    // Settings are written only where changed differs from the first settings passed, here the
    // defaults.
    ASSERT_TRUE(keepPlayerSettings(path, PlayerSettings(), changed));
    const std::string text = read();
    // rfind with position 0 only matches at the start, so this checks that the old lines are a
    // prefix of the file.
    EXPECT_EQ(text.rfind("# mine\nquality = low\nsomeone.else = 3\n", 0), 0u) << text;
    EXPECT_NE(text.find("key.jump = J\n"), std::string::npos);
    EXPECT_NE(text.find("pad.clear_result = NONE\n"), std::string::npos);
    EXPECT_EQ(text.find("key.walk_forward"), std::string::npos) << "an unchanged setting was written";
    std::string said;
    // Every changed setting reads back, and the lines already in the file raise no complaint on
    // standard error.
    EXPECT_EQ(load(&said), changed);
    EXPECT_EQ(said, "");
    EXPECT_EQ(read(), text) << "reading wrote the file";
}

// Each damaged file: one line naming the file (and the line's number where one line is
// at fault), only that setting at its default, the others as the file says, the file as it was.
TEST_F(PlayerSettingsFileTest, EachDamagedFileIsOneLineAndOnlyItsSettingTakesItsDefault) {
    // The good line sits before or after the damaged line in each case. It shows that the other
    // settings are still read when one line fails.
    const std::string good = "volume.wind = 70\n";
    const struct {
        const char* name;
        std::string text;  // empty: made by make
        std::function<void(const std::string&)> make;
        const char* said;  // what the one line says after the file's name
        bool windKept;     // volume.wind = 70 still read
    } cases[] = {
        {"unknown name", "key.fly = X\n" + good, nullptr, " line 1: key.fly = X: the game has no such action", true},
        {"unknown volume", good + "volume.music = 10\n", nullptr, " line 2: volume.music = 10: the game has no such",
         true},
        {"bad value", good + "# c\nvolume.all = 55\n", nullptr,
         " line 3: volume.all = 55: a volume is 0 to 100 in steps of 10; the default (100) is used", true},
        {"not a key", "key.jump = SPACEBAR\n" + good, nullptr, " line 1: key.jump = SPACEBAR: \"SPACEBAR\" is no key",
         true},
        {"the game's own key", good + "key.jump = F5\n", nullptr,
         " line 2: key.jump = F5: F5 is one of the game's own switches (F1-F11, ESC, L); the default (SPACE) is used",
         true},
        {"L", good + "key.pause = L\n", nullptr, " line 2: key.pause = L: L is one of the game's own", true},
        {"O", good + "key.pause = O\n", nullptr, " line 2: key.pause = O: O opens the settings card", true},
        {"a key another action holds", good + "key.jump = UP\n", nullptr,
         " line 2: key.jump = UP: UP is taken by Walk forwards; the default (SPACE) is used", true},
        {"two lines give one key", "key.mute = J\n" + good + "key.jump = J\n", nullptr,
         " line 3: key.jump = J: J is taken by Sound on or off; the default (SPACE) is used", true},
        {"a button another action holds", good + "pad.pause = A\n", nullptr,
         " line 2: pad.pause = A: A is taken by Jump; the default (NONE) is used", true},
        {"bad switch", good + "ghost = maybe\n", nullptr, " line 2: ghost = maybe: the value is on or off", true},
        {"bad window", good + "window.width = 0\n", nullptr, " line 2: window.width = 0: a window side is 1 to",
         true},
        {"binary file", "", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << good << '\0' << "\x01\xff"; },
         " is damaged (not a text file)", false},
        {"huge file", "", [&](const std::string& p) {
             // The file holds good plus kMaxSettingsBytes bytes of '#', so it is larger than
             // kMaxSettingsBytes.
             std::ofstream(p, std::ios::binary) << good << std::string(trial::kMaxSettingsBytes, '#');
         },
         " is damaged", false},
        {"FIFO", "", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, " is damaged", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the last case's file so each case starts from nothing and mkfifo can create its
        // FIFO.
        std::filesystem::remove(path);
        if (c.make) {
            c.make(path);
        } else {
            write(c.text);
        }
        std::string said;
        const PlayerSettings settings = load(&said);
        // Exactly one newline means the damage is reported as one line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.rfind("Settings: " + path + c.said, 0), 0u) << said;
        PlayerSettings expected;
        // When the whole file is refused, volume.wind falls back to its default of 100 like
        // everything else.
        expected.volumeWind = c.windKept ? 70 : 100;
        // In this case the earlier key.mute = J line was accepted, so Mute keeps J while Jump
        // falls back to SPACE.
        if (std::string(c.name) == "two lines give one key") {
            expected.bindings.keys[static_cast<size_t>(Binding::Mute)] = GLFW_KEY_J;
        }
        EXPECT_EQ(settings, expected);
        // Files made by make are not read back: opening the FIFO for reading would wait for a
        // writer that never comes.
        if (!c.make) {
            EXPECT_EQ(read(), c.text) << "the damaged file was rewritten";
        }
    }
}

}  // namespace
}  // namespace quarn
