// The gamepad's connection messages and its Back button, from a scripted pad polled as
// the frame loop polls it.
#include "app/gamepad.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/player_settings.h"
#include "app/render_settings.h"
#include "app/settings_card.h"
#include "app/shell.h"
#include "scene/input.h"

namespace quarn {
namespace {

class GamepadTest : public testing::Test {
protected:
    void SetUp() override {
        renderSettings = RenderSettings();
        statusMessage.clear();
        statusMessageTime = 0.0f;
        resetGamepadWatch();
        setInputSource(&scripted);
    }
    void TearDown() override {
        setInputSource(nullptr);
        resetGamepadWatch();
        renderSettings = RenderSettings();
    }

    void plugIn(const char* name) {
        scripted.pad = GamepadState();
        scripted.pad.connected = true;
        scripted.pad.name = name;
    }
    // One frame's poll; returns the message it left, or "" if it left none.
    std::string poll() {
        statusMessage.clear();
        statusMessageTime = 0.0f;
        pollGamepad();
        return statusMessageTime > 0.0f ? statusMessage : "";
    }

    ScriptedInput scripted;
};

TEST_F(GamepadTest, ConnectAndDisconnectAreToldOnceForThreeSeconds) {
    EXPECT_EQ(poll(), "");
    plugIn("Xbox Controller");
    EXPECT_EQ(poll(), "Gamepad connected: Xbox Controller");
    EXPECT_EQ(statusMessageTime, 3.0f);
    EXPECT_EQ(poll(), "");  // still there: nothing new to tell
    scripted.pad = GamepadState();
    EXPECT_EQ(poll(), "Gamepad disconnected");
    EXPECT_EQ(statusMessageTime, 3.0f);
    EXPECT_EQ(poll(), "");
    // Another pad in its place between two frames is a new connection.
    plugIn("PS4 Controller");
    EXPECT_EQ(poll(), "Gamepad connected: PS4 Controller");
    plugIn("Sony DualSense");
    EXPECT_EQ(poll(), "Gamepad connected: Sony DualSense");
}

TEST_F(GamepadTest, BackShowsAndHidesTheHelpOncePerPress) {
    plugIn("Xbox Controller");
    poll();
    ASSERT_FALSE(renderSettings.showHelp);
    scripted.pad.buttons[GLFW_GAMEPAD_BUTTON_BACK] = true;
    for (int frame = 0; frame < 5; ++frame) {
        poll();
        EXPECT_TRUE(renderSettings.showHelp) << frame;
    }
    scripted.pad.buttons[GLFW_GAMEPAD_BUTTON_BACK] = false;
    poll();
    EXPECT_TRUE(renderSettings.showHelp);
    scripted.pad.buttons[GLFW_GAMEPAD_BUTTON_BACK] = true;
    poll();
    EXPECT_FALSE(renderSettings.showHelp);
    // Start without a level does nothing, and neither button leaves a message.
    scripted.pad.buttons[GLFW_GAMEPAD_BUTTON_START] = true;
    EXPECT_EQ(poll(), "");
}

// The settings card on the pad alone: the D-pad chooses, the south button waits for a button,
// the one pressed is the jump's at once (the old one jumps no more), a button in use is
// refused, and the east button closes the card and keeps the change. A button bound to a
// once-per-press action then acts with it.
TEST_F(GamepadTest, TheSettingsCardRebindsTheJumpOnThePad) {
    char pattern[] = "/tmp/quarn_pad_config_XXXXXX";
    const std::string config = mkdtemp(pattern);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    plugIn("Xbox Controller");
    poll();
    const auto tap = [&](int button) {
        scripted.pad.buttons[button] = true;
        poll();
        scripted.pad.buttons[button] = false;
        poll();
    };
    openSettingsCard();
    for (int i = 0; i < 4; ++i) {
        tap(GLFW_GAMEPAD_BUTTON_DPAD_DOWN);
    }
    tap(GLFW_GAMEPAD_BUTTON_A);
    ASSERT_EQ(settingsCard.state(), CardState::Waiting);
    tap(GLFW_GAMEPAD_BUTTON_B);
    EXPECT_EQ(settingsCard.snapshot().message, "B is taken by Go on after a result");
    tap(GLFW_GAMEPAD_BUTTON_X);
    EXPECT_EQ(settingsCard.state(), CardState::Choosing);
    GamepadState pad = scripted.pad;
    pad.buttons[GLFW_GAMEPAD_BUTTON_X] = true;
    EXPECT_TRUE(gamepadActionDown(pad, Action::Jump));
    pad.buttons[GLFW_GAMEPAD_BUTTON_X] = false;
    pad.buttons[GLFW_GAMEPAD_BUTTON_A] = true;
    EXPECT_FALSE(gamepadActionDown(pad, Action::Jump));
    tap(GLFW_GAMEPAD_BUTTON_B);
    EXPECT_FALSE(settingsCard.isOpen());
    std::ifstream file(config + "/quarn/settings");
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "pad.jump = X");

    KeyBindings bound = keyBindings();
    bound.buttons[static_cast<size_t>(Binding::Quality)] = GLFW_GAMEPAD_BUTTON_Y;
    setKeyBindings(bound);
    tap(GLFW_GAMEPAD_BUTTON_Y);
    EXPECT_EQ(renderSettings.quality, nextQuality(Quality::High));

    playerSettings = PlayerSettings();
    setKeyBindings(KeyBindings::defaults());
    if (saved != nullptr) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(config);
}

}  // namespace
}  // namespace quarn
