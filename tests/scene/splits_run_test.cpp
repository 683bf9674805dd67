// Splits and the sum of best on the real level: two record runs of the autopilot on track 1
// at 60 frames a second. The first waits a second once its clock has started; the second does
// not, but stands still for three seconds just after its second gate. So the second is ahead
// at the first two gates (green, about -1.0) and behind at the third (red, about +2.0), and
// the sum of best after both is the sum of each segment's faster run. A practice run after
// them changes none of it.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/hud.h"
#include "app/shell.h"
#include "tests/support/autopilot.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"

namespace quarn {
namespace {

constexpr double kFrame = 1.0 / 60.0;  // seconds: one step a frame
constexpr int kStartWait = 60;         // steps the first run stands still after its first move
constexpr size_t kSlowGate = 2;        // the gate the second run comes to late (the third)
constexpr int kGateWait = 180;         // steps it stands still before it

// One run's splits and its finish, steps.
struct RunTimes {
    std::vector<uint32_t> gates;
    uint32_t finish = 0;
};

// What the overlay drew under the timer: the split's text and colour, if any.
struct ShownSplit {
    std::string text;
    glm::vec3 color{0.0f};
};

class SplitsRunTest : public test::SceneTest {
protected:
    // Runs the autopilot from the start to the crate. standStill(passed, clockStarted) says
    // whether the hero stands still (no key) this step. At each gate the overlay's split line
    // is read. The run's splits and finish.
    RunTimes run(const std::function<bool()>& standStill, std::vector<std::optional<ShownSplit>>* shown,
                 bool practice = false) {
        const levelgen::LevelLayout& layout = levelgen::levelLayout(trackNumber);
        level->startNewRun();
        if (practice) {
            level->run.makePractice();
        }
        test::Autopilot pilot(layout, keys);
        size_t gates = 0;
        for (int frame = 0; frame < 120 * 60 && !level->gameWon && !level->gameOver; ++frame) {
            if (standStill()) {
                keys.releaseAll();
            } else {
                pilot.steer(level->player->getPosition(), level->player->getOrientation(),
                            level->objects[scene::kFinishIndex]->getPosition(), static_cast<float>(kFrame));
            }
            step(static_cast<float>(kFrame));
            if (level->run.checkpoints().passed() > gates) {
                gates = level->run.checkpoints().passed();
                shown->push_back(splitLine());
            }
        }
        EXPECT_TRUE(level->gameWon) << level->run.note();
        EXPECT_EQ(level->run.record().isRecord(), !practice) << level->run.record().reason();
        return {level->run.splits().times(), level->run.clock().steps()};
    }

    // The split the overlay draws under the timer now, if any.
    std::optional<ShownSplit> splitLine() {
        std::vector<ShownSplit> lines;
        setHudTextSink([&](Shader*, const std::string& text, float, float, float, glm::vec3 color) {
            lines.push_back({text, color});
        });
        renderHud();
        setHudTextSink(nullptr);
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].text.rfind("Time: ", 0) == 0) {
                const ShownSplit& next = lines[i + 1];
                if (!next.text.empty() && (next.text[0] == '+' || next.text[0] == '-' || next.text[0] == '0')) {
                    return next;
                }
            }
        }
        return std::nullopt;
    }
};

TEST_F(SplitsRunTest, ASecondRunSlowedAtOneGateIsGreenBeforeItAndRedThere) {
    int waited = 0;
    std::vector<std::optional<ShownSplit>> firstShown;
    const RunTimes first = run(
        [&] {
            if (level->run.clock().started() && waited < kStartWait) {
                ++waited;
                return true;
            }
            return false;
        },
        &firstShown);
    ASSERT_TRUE(level->run.newBest());
    ASSERT_GT(first.gates.size(), kSlowGate + 1);
    ASSERT_EQ(first.gates.size(), level->run.checkpoints().table().size());
    // A first record run has no best to be weighed against: nothing is shown.
    for (const std::optional<ShownSplit>& line : firstShown) {
        EXPECT_FALSE(line) << line->text;
    }
    EXPECT_EQ(level->run.bestTime().bestSplits(), first.gates);

    int stood = 0;
    std::vector<std::optional<ShownSplit>> secondShown;
    const RunTimes second = run(
        [&] {
            if (level->run.checkpoints().passed() == kSlowGate && stood < kGateWait) {
                ++stood;
                return true;
            }
            return false;
        },
        &secondShown);
    ASSERT_EQ(second.gates.size(), first.gates.size());
    ASSERT_EQ(secondShown.size(), first.gates.size());
    const std::vector<std::optional<int32_t>>& differences = level->run.splits().differences();
    for (size_t gate = 0; gate <= kSlowGate; ++gate) {
        SCOPED_TRACE("gate " + std::to_string(gate + 1));
        ASSERT_TRUE(differences[gate]);
        EXPECT_EQ(*differences[gate],
                  static_cast<int32_t>(second.gates[gate]) - static_cast<int32_t>(first.gates[gate]));
        ASSERT_TRUE(secondShown[gate]);
        const ShownSplit& line = *secondShown[gate];
        EXPECT_EQ(line.text, differenceText(*differences[gate]));
        if (gate < kSlowGate) {
            // Ahead by the first run's wait, give or take the steps the start took.
            EXPECT_LT(*differences[gate], -kStartWait / 2);
            EXPECT_EQ(line.text[0], '-');
            EXPECT_GT(line.color.g, line.color.r);  // green
        } else {
            EXPECT_GT(*differences[gate], (kGateWait - kStartWait) / 2);
            EXPECT_EQ(line.text[0], '+');
            EXPECT_GT(line.color.r, line.color.g);  // red
        }
    }

    // Each segment's faster run, summed: no larger than either run.
    std::vector<uint32_t> fastest;
    const auto segments = [](const RunTimes& times) {
        std::vector<uint32_t> out;
        uint32_t from = 0;
        for (const uint32_t gate : times.gates) {
            out.push_back(gate - from);
            from = gate;
        }
        out.push_back(times.finish - from);
        return out;
    };
    const std::vector<uint32_t> a = segments(first);
    const std::vector<uint32_t> b = segments(second);
    uint32_t sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        fastest.push_back(std::min(a[i], b[i]));
        sum += fastest.back();
    }
    EXPECT_EQ(level->run.segmentBests().bests(), fastest);
    ASSERT_TRUE(level->run.segmentBests().sum());
    EXPECT_EQ(*level->run.segmentBests().sum(), sum);
    EXPECT_LE(sum, first.finish);
    EXPECT_LE(sum, second.finish);
    // The first wait and the second's stand each cost a segment: the sum is below both.
    EXPECT_LT(sum, std::min(first.finish, second.finish));

    // A practice run (a lost one gone on with R) keeps no split and no segment, and shows none.
    std::vector<std::optional<ShownSplit>> practiceShown;
    const RunTimes practice = run([] { return false; }, &practiceShown, true);
    EXPECT_TRUE(practice.gates.empty());
    for (const std::optional<ShownSplit>& line : practiceShown) {
        EXPECT_FALSE(line) << line->text;
    }
    EXPECT_EQ(level->run.segmentBests().bests(), fastest);
    EXPECT_EQ(level->run.bestTime().bestSplits(), first.gates);
}

}  // namespace
}  // namespace quarn
