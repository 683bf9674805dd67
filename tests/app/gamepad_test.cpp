// The gamepad's connection messages and its Back button, from a scripted pad polled as
// the frame loop polls it.
#include "app/gamepad.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "app/render_settings.h"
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

}  // namespace
}  // namespace quarn
