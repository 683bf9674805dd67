// The function-key callback: what each key flips and the confirmation it leaves. A real
// context is there because F3 switches the polygon mode.
#include "app/keys.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/player_settings.h"
#include "app/render_settings.h"
#include "app/settings_card.h"
#include "app/shell.h"
#include "scene/input.h"
#include "tests/support/gl_context.h"  // GLEW before GLFW

namespace quarn {
namespace {

constexpr int kRelease = GLFW_RELEASE;
constexpr int kPress = GLFW_PRESS;
constexpr int kRepeat = GLFW_REPEAT;

// Every switch the keys may touch, for comparing whole records.
void expectSameSettings(const RenderSettings& actual, const RenderSettings& expected) {
    EXPECT_EQ(actual.showHelp, expected.showHelp);
    EXPECT_EQ(actual.showFrameTime, expected.showFrameTime);
    EXPECT_EQ(actual.wireframe, expected.wireframe);
    EXPECT_EQ(actual.bilinearSampling, expected.bilinearSampling);
    EXPECT_EQ(actual.mipmapMode, expected.mipmapMode);
    EXPECT_EQ(actual.frustumCulling, expected.frustumCulling);
    EXPECT_EQ(actual.hdr, expected.hdr);
    EXPECT_EQ(actual.bloom, expected.bloom);
    EXPECT_EQ(actual.windowWidth, expected.windowWidth);
    EXPECT_EQ(actual.windowHeight, expected.windowHeight);
    EXPECT_EQ(actual.fullscreen, expected.fullscreen);
    EXPECT_EQ(actual.quality, expected.quality);
}

class KeysTest : public test::GlTest {
protected:
    void SetUp() override {
        test::GlTest::SetUp();
        renderSettings = RenderSettings();
        statusMessage = "earlier message";
        statusMessageTime = 1.5f;
    }
    void TearDown() override {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        renderSettings = RenderSettings();
        test::GlTest::TearDown();
    }

    void press(int key) { keyCallback(window, key, 0, kPress, 0); }

    void expectUntouchedMessage() {
        EXPECT_EQ(statusMessage, "earlier message");
        EXPECT_EQ(statusMessageTime, 1.5f);
    }
};

// One press from the defaults, then a second press back.
struct ToggleCase {
    int key;
    bool RenderSettings::*field;
    const char* first;   // null: the key confirms nothing
    const char* second;
};
const ToggleCase kToggleCases[] = {
    {GLFW_KEY_F1, &RenderSettings::showHelp, nullptr, nullptr},
    {GLFW_KEY_F2, &RenderSettings::showFrameTime, "Frame/time display disabled", "Frame/time display enabled"},
    {GLFW_KEY_F3, &RenderSettings::wireframe, "Wireframe mode enabled", "Wireframe mode disabled"},
    {GLFW_KEY_F4, &RenderSettings::bilinearSampling, "Texture sampling: nearest neighbor",
     "Texture sampling: bilinear"},
    {GLFW_KEY_F8, &RenderSettings::frustumCulling, "View Frustum Culling enabled: 0",
     "View Frustum Culling enabled: 1"},
    {GLFW_KEY_F10, &RenderSettings::hdr, "HDR enabled: 0", "HDR enabled: 1"},
    {GLFW_KEY_F11, &RenderSettings::bloom, "Bloom (requries HDR) enabled: 0", "Bloom (requries HDR) enabled: 1"},
};

TEST_F(KeysTest, EachSettingKeyFlipsItsFieldOnlyAndConfirms) {
    for (const ToggleCase& c : kToggleCases) {
        SCOPED_TRACE(c.key);
        RenderSettings expected;
        for (const char* message : {c.first, c.second}) {
            statusMessage = "earlier message";
            statusMessageTime = 1.5f;
            press(c.key);
            expected.*(c.field) = !(expected.*(c.field));
            expectSameSettings(renderSettings, expected);
            if (message == nullptr) {
                expectUntouchedMessage();
            } else {
                EXPECT_EQ(statusMessage, message);
                EXPECT_EQ(statusMessageTime, 3.0f);
            }
        }
    }
}

TEST_F(KeysTest, WireframeSwitchesThePolygonModeBothWays) {
    GLint mode[2] = {0, 0};
    press(GLFW_KEY_F3);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_LINE);
    press(GLFW_KEY_F3);
    glGetIntegerv(GL_POLYGON_MODE, mode);
    EXPECT_EQ(mode[0], GL_FILL);
}

TEST_F(KeysTest, MipmapModeCyclesOffNearestBilinear) {
    const char* const expected[] = {"Texture sampling: OFF", "Texture sampling: Nearest Neighbor",
                                    "Texture sampling: Bilinear"};
    for (unsigned i = 0; i < 3; ++i) {
        press(GLFW_KEY_F5);
        EXPECT_EQ(renderSettings.mipmapMode, i);
        EXPECT_EQ(statusMessage, expected[i]);
        EXPECT_EQ(statusMessageTime, 3.0f);
    }
    EXPECT_TRUE(renderSettings.bilinearSampling);
}

TEST_F(KeysTest, BloomKeyDoesNothingWhileHdrIsOff) {
    press(GLFW_KEY_F10);
    statusMessage = "earlier message";
    statusMessageTime = 1.5f;
    press(GLFW_KEY_F11);
    EXPECT_TRUE(renderSettings.bloom);
    expectUntouchedMessage();

    // HDR back on: bloom is as it was, and only now does F11 flip it.
    press(GLFW_KEY_F10);
    EXPECT_TRUE(renderSettings.bloom);
    press(GLFW_KEY_F11);
    EXPECT_FALSE(renderSettings.bloom);
    EXPECT_EQ(statusMessage, "Bloom (requries HDR) enabled: 0");
}

TEST_F(KeysTest, ReleasesRepeatsAndOtherKeysDoNothing) {
    for (int key = GLFW_KEY_F1; key <= GLFW_KEY_F11; ++key) {
        keyCallback(window, key, 0, kRelease, 0);
        keyCallback(window, key, 0, kRepeat, 0);
    }
    for (int key : {GLFW_KEY_F13, GLFW_KEY_ESCAPE, GLFW_KEY_R, GLFW_KEY_UNKNOWN}) {
        press(key);
    }
    expectSameSettings(renderSettings, RenderSettings());
    expectUntouchedMessage();
}

// F12 steps the quality round and confirms each level; each step is written to the settings
// file (in a config folder of the test's own), a repeat or a release steps nothing.
TEST_F(KeysTest, F12StepsTheQualityRoundAndKeepsEachStep) {
    char pattern[] = "/tmp/quarn_keys_config_XXXXXX";
    const std::string config = mkdtemp(pattern);
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string savedConfig = saved != nullptr ? saved : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const struct {
        Quality quality;
        const char* message;
    } steps[] = {{Quality::Auto, "Quality: auto"}, {Quality::Low, "Quality: low"},
                 {Quality::Medium, "Quality: medium"}, {Quality::High, "Quality: high"},
                 {Quality::Auto, "Quality: auto"}};
    for (const auto& step : steps) {
        statusMessageTime = 0.0f;
        press(GLFW_KEY_F12);
        keyCallback(window, GLFW_KEY_F12, 0, kRepeat, 0);
        keyCallback(window, GLFW_KEY_F12, 0, kRelease, 0);
        EXPECT_EQ(renderSettings.quality, step.quality);
        EXPECT_EQ(statusMessage, step.message);
        EXPECT_EQ(statusMessageTime, 3.0f);
        std::ifstream file(config + "/quarn/settings");
        std::string line;
        std::getline(file, line);
        EXPECT_EQ(line, std::string("quality = ") + qualityLevel(step.quality).name);
    }
    if (saved != nullptr) {
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::remove_all(config);
}

// A config folder of the test's own for what the keys write, the player's settings put
// back afterwards.
struct OwnConfig {
    OwnConfig() {
        char pattern[] = "/tmp/quarn_keys_config_XXXXXX";
        folder = mkdtemp(pattern);
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        had = saved != nullptr;
        savedValue = had ? saved : "";
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    ~OwnConfig() {
        if (had) {
            setenv("XDG_CONFIG_HOME", savedValue.c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        std::filesystem::remove_all(folder);
        playerSettings = PlayerSettings();
        setKeyBindings(KeyBindings::defaults());
    }
    std::string file() const {
        std::ifstream in(folder + "/quarn/settings");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string folder;
    bool had = false;
    std::string savedValue;
};

// A once-per-press action rebound: its new key acts through the callback, the old one no
// longer does.
TEST_F(KeysTest, AReboundKeyActsAndTheOldOneDoesNot) {
    const OwnConfig config;
    KeyBindings rebound = KeyBindings::defaults();
    rebound.keys[static_cast<size_t>(Binding::Quality)] = GLFW_KEY_K;
    setKeyBindings(rebound);
    press(GLFW_KEY_F12);
    EXPECT_EQ(renderSettings.quality, Quality::High);
    press(GLFW_KEY_K);
    EXPECT_EQ(renderSettings.quality, nextQuality(Quality::High));
    EXPECT_EQ(statusMessage, std::string("Quality: ") + qualityLevel(nextQuality(Quality::High)).name);
}

// The settings card driven through the callback: the arrows choose Jump, ENTER waits, J is
// the jump's key on the input seam at once (a key in use is refused first), F2 still switches
// under the card, and closing it writes only the jump: not the window's size, which the
// command line gave for this run.
TEST_F(KeysTest, TheSettingsCardRebindsTheJumpAtOnceAndWritesItWhenItCloses) {
    const OwnConfig config;
    renderSettings.windowWidth = 1100;
    renderSettings.windowHeight = 500;
    openSettingsCard();
    for (int i = 0; i < 4; ++i) {
        press(GLFW_KEY_DOWN);
    }
    press(GLFW_KEY_ENTER);
    ASSERT_EQ(settingsCard.state(), CardState::Waiting);
    press(GLFW_KEY_RIGHT);
    EXPECT_EQ(settingsCard.snapshot().message, "RIGHT is taken by Turn right");
    EXPECT_EQ(actionKey(Action::Jump), GLFW_KEY_SPACE);
    press(GLFW_KEY_J);
    EXPECT_EQ(actionKey(Action::Jump), GLFW_KEY_J);
    EXPECT_EQ(settingsCard.state(), CardState::Choosing);
    press(GLFW_KEY_F2);
    EXPECT_FALSE(renderSettings.showFrameTime);
    EXPECT_EQ(config.file(), "") << "written before the card closed";
    press(GLFW_KEY_BACKSPACE);
    EXPECT_FALSE(settingsCard.isOpen());
    EXPECT_EQ(config.file(), "key.jump = J\n");
}

TEST_F(KeysTest, SceneKeysWithoutASceneFlipAndConfirmNothing) {
    ASSERT_EQ(app::scene, nullptr);
    for (int key : {GLFW_KEY_F6, GLFW_KEY_F7, GLFW_KEY_F9}) {
        press(key);
    }
    expectSameSettings(renderSettings, RenderSettings());
    expectUntouchedMessage();
}

}  // namespace
}  // namespace quarn
