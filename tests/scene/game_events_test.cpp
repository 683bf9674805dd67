// The sound events the game's update records for scripted play on the generated level, at 60
// and at 10 frames a second: steps only while walking on the ground, a jump when a rise
// begins, a landing in the update the hero is back on the snow, one crash at the rock, one
// splash into the lake, one win; and the click of a function key.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "app/keys.h"
#include "app/render_settings.h"
#include "app/shell.h"
#include "scene/plome.h"
#include "tests/support/autopilot.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"

namespace quarn {
namespace {

using scene::GameEvent;
using scene::GameEventType;
using test::spotFacingARock;

constexpr float kHeroCentre = 1.35f;  // capsule centre above the snow it stands on

char letter(GameEventType type) {
    switch (type) {
        case GameEventType::Step: return 'S';
        case GameEventType::Jump: return 'J';
        case GameEventType::Land: return 'L';
        case GameEventType::Crash: return 'C';
        case GameEventType::Splash: return 'P';
        case GameEventType::Win: return 'W';
        case GameEventType::Toggle: return 'T';
    }
    return '?';
}

// Keys held for a while.
struct Phase {
    std::vector<int> keys;
    float seconds;
};

enum class Start { AtStart, FacingARock, OnTheCrate };

struct EventCase {
    const char* name;
    Start start;
    std::vector<Phase> script;
    const char* others;  // every event but the steps, in order
    int minSteps;
    int maxSteps;
};

const EventCase kEventCases[] = {
    {"stand", Start::AtStart, {{{}, 2.0f}}, "", 0, 0},
    // Swings end at 0.2, 0.77, 1.17 and 1.74 s, then every 0.4 or 0.57 s.
    {"walk", Start::AtStart, {{{GLFW_KEY_UP}, 2.0f}}, "", 3, 5},
    {"walkBackwards", Start::AtStart, {{{GLFW_KEY_DOWN}, 1.5f}}, "", 2, 4},
    {"turnOnTheSpot", Start::AtStart, {{{GLFW_KEY_LEFT}, 1.0f}}, "", 0, 0},
    // One grounded step first: the very first update has no jump time.
    {"jump", Start::AtStart, {{{GLFW_KEY_UP}, 0.1f}, {{GLFW_KEY_SPACE}, 0.5f}, {{}, 1.5f}}, "JL", 0, 0},
    {"hop", Start::AtStart, {{{GLFW_KEY_UP}, 0.1f}, {{GLFW_KEY_SPACE}, 0.2f}, {{}, 1.0f}}, "JL", 0, 0},
    // No steps in the air; walking on after the landing steps again.
    {"walkJumpWalk",
     Start::AtStart,
     {{{GLFW_KEY_UP}, 1.0f}, {{GLFW_KEY_UP, GLFW_KEY_SPACE}, 0.5f}, {{GLFW_KEY_UP}, 2.0f}},
     "JL",
     3,
     8},
    // The run ends at the rock: nothing after the crash, however long UP is held.
    {"walkIntoARock", Start::FacingARock, {{{GLFW_KEY_UP}, 2.0f}}, "C", 0, 1},
    {"walkOffTheSide", Start::AtStart, {{{GLFW_KEY_LEFT}, 1.0f}, {{GLFW_KEY_UP}, 4.0f}}, "P", 1, 12},
    // Holding R on the crate wins again in every update, but the win is heard once.
    {"finishAndHoldR", Start::OnTheCrate, {{{}, 0.5f}, {{GLFW_KEY_R}, 0.5f}}, "W", 0, 0},
};

void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

struct Recorded {
    GameEvent event;
    int update = 0;
};

class GameEventsTest : public test::SceneTest,
                       public ::testing::WithParamInterface<std::tuple<EventCase, float>> {
protected:
    vec3 heroAt() const { return level->player->getPosition(); }
    // How high the hero's centre stands above the track's surface below it.
    float heightAboveSnow() const {
        const vec3 p = heroAt();
        return p.y - levelgen::queryTrack(levelgen::levelLayout(), p.x, p.z).surfaceY;
    }
};

TEST_P(GameEventsTest, RecordsWhatAPlayerShouldHear) {
    const EventCase& c = std::get<0>(GetParam());
    const float dt = std::get<1>(GetParam());
    const levelgen::LevelLayout& layout = levelgen::levelLayout();
    if (c.start == Start::FacingARock) {
        const vec3 spot = spotFacingARock(layout);
        ASSERT_NE(spot, vec3(0.0f));
        level->player->controller->setPosition(physics::ExtendedVec3(spot.x, spot.y, spot.z));
    } else if (c.start == Start::OnTheCrate) {
        const vec3 crate = level->objects[scene::kFinishIndex]->getPosition();
        // Standing on its 1.6 m top: well inside the finish box.
        level->player->controller->setPosition(physics::ExtendedVec3(crate.x, crate.y + 0.8f + kHeroCentre, crate.z));
    }

    std::vector<Recorded> recorded;
    std::vector<float> heights;  // above the snow, after each update
    int update = 0;
    for (const Phase& phase : c.script) {
        keys.releaseAll();
        for (int key : phase.keys) {
            keys.press(key);
        }
        for (int i = 0; i < static_cast<int>(std::lround(phase.seconds / dt)); ++i) {
            step(dt);
            for (const GameEvent& event : level->events) {
                recorded.push_back({event, update});
            }
            level->events.clear();
            heights.push_back(heightAboveSnow());
            ++update;
        }
    }

    std::string others;
    int steps = 0;
    for (const Recorded& r : recorded) {
        if (r.event.type == GameEventType::Step) {
            ++steps;
        } else {
            others += letter(r.event.type);
        }
    }
    EXPECT_EQ(others, c.others);
    EXPECT_GE(steps, c.minSteps);
    EXPECT_LE(steps, c.maxSteps);

    for (const Recorded& r : recorded) {
        const vec3 where = r.event.position;
        switch (r.event.type) {
            case GameEventType::Step:
                // Feet on the snow, never in the air.
                EXPECT_NEAR(heights[r.update], kHeroCentre, 0.1f) << "step in update " << r.update;
                break;
            case GameEventType::Jump:
                // The rise begins in this update: the hero was on the snow before it.
                ASSERT_GT(r.update, 0);
                EXPECT_NEAR(heights[r.update - 1], kHeroCentre, 0.1f);
                EXPECT_GT(heights[r.update], kHeroCentre + 0.1f);
                break;
            case GameEventType::Land:
                // Heard in the first update back on the snow, not before and not later.
                ASSERT_GT(r.update, 0);
                EXPECT_GT(heights[r.update - 1], kHeroCentre + 0.1f);
                EXPECT_NEAR(heights[r.update], kHeroCentre, 0.1f);
                EXPECT_GT(r.event.speed, 2.0f);
                break;
            case GameEventType::Crash: {
                float nearest = 1e9f;
                for (const vec3& rock : layout.rocks) {
                    nearest = std::min(nearest, glm::length(rock - where));
                }
                EXPECT_LT(nearest, 0.01f) << "the crash is heard at the rock";
                EXPECT_TRUE(level->gameOver);
                break;
            }
            case GameEventType::Splash:
                EXPECT_NEAR(where.y, layout.waterLevel, 0.01f) << "the splash is at the lake's surface";
                EXPECT_TRUE(level->gameOver);
                break;
            default:
                break;
        }
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<EventCase, float>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" +
           std::to_string(static_cast<int>(std::lround(1.0f / std::get<1>(info.param)))) + "fps";
}

INSTANTIATE_TEST_SUITE_P(Scripts, GameEventsTest,
                         ::testing::Combine(::testing::ValuesIn(kEventCases), ::testing::Values(1.0f / 60.0f, 0.1f)),
                         caseName);

using test::SceneTest;

// A landing is as loud as the fall was fast: a long drop lands harder than a short hop.
TEST_F(SceneTest, ALongerFallLandsFaster) {
    const float dt = 1.0f / 60.0f;
    auto landingSpeed = [&](float spaceSeconds) {
        keys.press(GLFW_KEY_UP);
        step(dt);
        keys.releaseAll();
        keys.press(GLFW_KEY_SPACE);
        stepFor(spaceSeconds, dt);
        keys.releaseAll();
        level->events.clear();
        stepFor(2.0f, dt);
        for (const scene::GameEvent& event : level->events) {
            if (event.type == GameEventType::Land) {
                return event.speed;
            }
        }
        return 0.0f;
    };
    const float hop = landingSpeed(0.15f);
    const float jump = landingSpeed(0.5f);
    EXPECT_GT(hop, 2.0f);
    EXPECT_GT(jump, hop * 1.3f);
}

// Every switched setting clicks once; F11 without HDR switches nothing and stays quiet; M
// mutes with its own message and no click.
TEST_F(SceneTest, FunctionKeysClickAndMTogglesTheSound) {
    const RenderSettings defaults = renderSettings;
    auto press = [&](int key) {
        level->events.clear();
        keyCallback(window, key, 0, GLFW_PRESS, 0);
        return level->events.size();
    };
    EXPECT_EQ(press(GLFW_KEY_F1), 1u);
    EXPECT_EQ(level->events[0].type, GameEventType::Toggle);
    EXPECT_EQ(press(GLFW_KEY_F7), 1u);
    EXPECT_EQ(press(GLFW_KEY_F10), 1u);
    EXPECT_EQ(press(GLFW_KEY_F11), 0u);  // HDR is off now
    EXPECT_EQ(press(GLFW_KEY_F10), 1u);
    level->events.clear();
    keyCallback(window, GLFW_KEY_F2, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(level->events.empty());

    EXPECT_EQ(press(GLFW_KEY_M), 0u);
    EXPECT_EQ(statusMessage, "Sound: muted");
    EXPECT_EQ(statusMessageTime, 3.0f);
    EXPECT_EQ(press(GLFW_KEY_M), 0u);
    EXPECT_EQ(statusMessage, "Sound: on");
    renderSettings = defaults;
}

}  // namespace
}  // namespace quarn
