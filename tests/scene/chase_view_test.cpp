// What the chase camera shows on the generated level, measured in the picture: the hero
// under each arrow, in the ring and past the arch, in a jump, and the rock ahead of it. A
// thing's visible share is the fraction of its own pixels that survive the depth test
// against the whole frame (main and light-source passes), counted by an occlusion query.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "app/quality.h"
#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/shell.h"
#include "physics/controller.h"
#include "scene/plome.h"
#include "tests/support/fixed_camera.h"
#include "tests/support/scene_fixture.h"
#include "tools/level_layout.h"
#include "trial/tracks.h"

namespace quarn {
namespace {

constexpr float kHeroCentre = 1.35f;  // capsule centre above the surface it stands on

const levelgen::LevelLayout& layout() {
    return levelgen::levelLayout();
}

// Index of the track waypoint nearest (x, z).
size_t nearestWaypoint(float x, float z) {
    size_t best = 0;
    float bestDistance = 1e30f;
    for (size_t i = 0; i < layout().track.size(); ++i) {
        const float dx = layout().track[i].x - x;
        const float dz = layout().track[i].z - z;
        if (dx * dx + dz * dz < bestDistance) {
            bestDistance = dx * dx + dz * dz;
            best = i;
        }
    }
    return best;
}

// The way along the track at waypoint i: horizontal, unit.
vec3 wayAt(size_t i) {
    const auto& track = layout().track;
    const size_t a = i > 1 ? i - 2 : 0;
    const size_t b = std::min(track.size() - 1, i + 2);
    return glm::normalize(vec3(track[b].x - track[a].x, 0.0f, track[b].z - track[a].z));
}

class ChaseViewTest : public test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        savedSettings = renderSettings;
    }
    void TearDown() override {
        renderSettings = savedSettings;
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glActiveTexture(GL_TEXTURE0);
        SceneTest::TearDown();
    }

    // The hero standing on the snow at (x, z) facing `way`, the chase camera snapped behind
    // it, then `settle` seconds of game standing still (the fade and the lag at rest).
    void placeHero(const vec3& spot, const vec3& way, float settle = 0.5f) {
        scene::Plome* hero = level->player;
        const float y = levelgen::queryTrack(levelgen::levelLayout(trackNumber), spot.x, spot.z).surfaceY + kHeroCentre;
        hero->controller->setPosition(physics::ExtendedVec3(spot.x, y, spot.z));
        hero->setPosition(spot.x, y, spot.z);
        const vec3 facing = hero->direction;
        const float angle = std::atan2(facing.z * way.x - facing.x * way.z, facing.x * way.x + facing.z * way.z);
        hero->modelMatrix = rotate(hero->modelMatrix, angle, vec3(0.0f, 0.0f, 1.0f));
        hero->direction = way;
        hero->update(0.0f);
        level->run.pressRetry();
        level->camera->follow(hero);
        level->camera->follow(hero);
        level->decorationFade.reset();
        level->snapshotPoses();
        stepFor(settle, 1.0f / 60.0f);
        ASSERT_FALSE(level->gameOver) << "the hero was put on a rock";
    }
    // On the track, `along` metres (waypoints) from the start, and on straight past the
    // crate; stepped aside from a rock it would stand on.
    void placeHeroAlong(float along, float settle = 0.5f) {
        const auto& track = layout().track;
        const size_t last = track.size() - 1;
        const size_t i = std::min(last, static_cast<size_t>(std::max(along, 0.0f)));
        const vec3 way = wayAt(i);
        vec3 spot = vec3(track[i].x, 0.0f, track[i].z) + way * std::max(0.0f, along - static_cast<float>(last));
        // The capsule (1 m) and a rock (0.7 m) touch at 1.7 m.
        constexpr float kClear = 2.4f;  // metres between centres
        const vec3 side(-way.z, 0.0f, way.x);
        for (const vec3& rock : layout().rocks) {
            const vec3 d(spot.x - rock.x, 0.0f, spot.z - rock.z);
            if (glm::length(d) < kClear) {
                const float across = glm::dot(d, side);
                const float ahead = glm::dot(d, way);
                spot += side * ((across < 0.0f ? -1.0f : 1.0f) * std::sqrt(kClear * kClear - ahead * ahead) - across);
            }
        }
        placeHero(spot, way, settle);
    }

    // The frame's 3-D passes as the loop draws them, into the HDR target: main pass and light
    // sources, and the shadow pass first only where the light is measured (it is most of a
    // frame's time on a software rasterizer).
    void renderFrame(bool shadows = false) {
        if (shadows) {
            drawShadowPass(*level);
        }
        drawMainPass(*level, static_cast<GLsizei>(renderSettings.windowWidth),
                     static_cast<GLsizei>(renderSettings.windowHeight));
        drawLightSources(*level);
    }

    // Samples of `draw` that pass the depth test as it is set.
    GLuint countPixels(Shader* program, const std::function<void()>& draw) {
        GLuint query = 0;
        glGenQueries(1, &query);
        glUseProgram(program->program);
        glBeginQuery(GL_SAMPLES_PASSED, query);
        draw();
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        return samples;
    }

    struct Visibility {
        GLuint visible = 0;
        GLuint whole = 0;
        float share() const { return whole == 0 ? 0.0f : static_cast<float>(visible) / static_cast<float>(whole); }
    };
    // How much of what `draw` draws with `program` (one of the main pass's builds, whose
    // view and projection the pass has just set) the last frame shows.
    Visibility visibilityIn(Shader* program, const std::function<void()>& draw) {
        renderFrame();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        Visibility v;
        v.visible = countPixels(program, draw);
        // Alone: its nearest surface first, then counted as above.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        draw();
        glDepthMask(GL_FALSE);
        v.whole = countPixels(program, draw);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return v;
    }
    Visibility heroVisibility() {
        Shader* program = level->surfacePrograms.plain.get();
        return visibilityIn(program, [&] { level->player->draw(program); });
    }

    RenderSettings savedSettings;
};

// Spots near each decoration, in metres along the track from the waypoint nearest it: under
// it and on past it, where the chase camera comes up behind it. `hides`: without the fade,
// at least one of the spots loses a fifth of the hero (so the case still tests something).
struct DecorationCase {
    const char* name;
    vec3 at;
    float from;
    float to;
    bool hides;
};

TEST_F(ChaseViewTest, DecorationsFadeOutOfTheWayOfTheHero) {
    std::vector<DecorationCase> cases;
    const char* arrowNames[] = {"arrow 0", "arrow 1", "arrow 2", "arrow 3"};
    for (size_t i = 0; i < layout().arrows.size(); ++i) {
        // The third arrow hovers where the track climbs: there the chase sees the hero anyway.
        cases.push_back({arrowNames[i], layout().arrows[i], 0.0f, 6.0f, i != 2});
    }
    // The ring no longer hides the hero from the raised chase, but it still cuts the sight of
    // the ground ahead.
    cases.push_back({"ring", layout().torus, 0.0f, 6.0f, false});
    // The arch stands over the crate: the hero lands past it, beyond the crate's own shadow.
    cases.push_back({"arch", layout().finishLine, 5.0f, 8.0f, true});

    for (const DecorationCase& c : cases) {
        const float first = static_cast<float>(nearestWaypoint(c.at.x, c.at.z));
        float worstBefore = 1.0f;
        // The decoration itself: the watched object standing nearest the spot.
        const scene::SceneObject* decoration = nullptr;
        float nearest = 1.0e9f;
        for (const auto* list : {&level->objects, &level->arrows}) {
            for (const std::unique_ptr<scene::SceneObject>& object : *list) {
                const float d = glm::length(object->getPosition() - c.at);
                if (d < nearest) {
                    nearest = d;
                    decoration = object.get();
                }
            }
        }
        ASSERT_NE(decoration, nullptr);
        float faintest = 1.0f;
        for (float along = first + c.from; along <= first + c.to; along += 3.0f) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << along - first << " m on");
            placeHeroAlong(along);
            faintest = std::min(faintest, level->decorationFade.opacity(decoration));
            const Visibility faded = heroVisibility();
            ASSERT_GT(faded.whole, 2000u) << "the hero is not in the picture";
            EXPECT_GE(faded.share(), 0.97f) << faded.visible << " of " << faded.whole << " pixels";
            // The same frame with nothing faded: the picture before the fade.
            const scene::DecorationFade fade = level->decorationFade;
            level->decorationFade = scene::DecorationFade();
            worstBefore = std::min(worstBefore, heroVisibility().share());
            level->decorationFade = fade;
        }
        if (c.hides) {
            EXPECT_LT(worstBefore, 0.8f) << c.name << " no longer stands in the way: move the spots";
        }
        // One that does not hide the hero still cuts the sight of the ground ahead somewhere
        // on these spots, and fades there.
        std::printf("%s: faintest %.2f, hero at worst %.2f unfaded\n", c.name, static_cast<double>(faintest),
                    static_cast<double>(worstBefore));
        EXPECT_LT(faintest, 0.5f) << c.name << " never faded";
    }
}

// A still chase frame at 800 x 600 tells which way the hero faces: the mark on the snow is
// found in the picture (what the chase frame shows and the same frame from the free camera,
// which draws no mark, does not), carried back to the ground through the depth buffer, and
// lies straight ahead of him within 10 degrees, facing along the track or turned off it.
TEST_F(ChaseViewTest, TheMarkOnTheSnowShowsWhichWayTheHeroFaces) {
    const int width = static_cast<int>(renderSettings.windowWidth);
    const int height = static_cast<int>(renderSettings.windowHeight);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    const auto readColour = [&] {
        std::vector<float> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
        glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, rgb.data());
        return rgb;
    };
    struct MarkCase {
        size_t waypoint;
        float turnDegrees;  // off the way along the track, positive to the left
        // Metres inside the flat top's edge on the side he turns to; 0: on the centreline. Facing
        // the edge from there, the mark hangs out over the drop, where the snow ends.
        float insideEdge = 0.0f;
    };
    const MarkCase cases[] = {{14, 0.0f},  {14, 25.0f},        {60, -20.0f},       {100, 0.0f},
                              {100, 20.0f}, {14, 70.0f, 1.0f}, {100, -70.0f, 1.0f}, {60, 35.0f, 0.5f}};
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "waypoint " << c.waypoint << ", turned " << c.turnDegrees << ", "
                                        << c.insideEdge << " m inside the edge");
        const levelgen::Waypoint& w = layout().track[c.waypoint];
        const vec3 along = wayAt(c.waypoint);
        const float a = c.turnDegrees * kDegToRad;
        // A left turn turns -z towards -x, as the hero's own turns do.
        const vec3 way(along.x * std::cos(a) + along.z * std::sin(a), 0.0f, along.z * std::cos(a) - along.x * std::sin(a));
        vec3 spot(w.x, 0.0f, w.z);
        if (c.insideEdge > 0.0f) {
            const vec3 left(along.z, 0.0f, -along.x);
            const float toSide = c.turnDegrees > 0.0f ? 1.0f : -1.0f;
            spot += left * (toSide * (layout().trackHalfWidth - c.insideEdge));
        }
        placeHero(spot, way);
        renderFrame();
        const std::vector<float> chase = readColour();
        std::vector<float> depth(static_cast<size_t>(width) * static_cast<size_t>(height));
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        level->camera->followMode = false;
        renderFrame();
        const std::vector<float> free = readColour();
        level->camera->followMode = true;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);

        const scene::Camera& camera = *level->camera;
        const mat4 view = lookAt(camera.drawEye, camera.drawEye + camera.drawDirection, camera.drawUp);
        const mat4 projection = perspective(camera.fieldOfView * kDegToRad, 800.0f / 600.0f, camera.nearPlane,
                                            camera.farPlane);
        const mat4 toWorld = glm::inverse(projection * view);
        vec3 sum(0.0f);
        int marked = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const size_t p = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
                const float change = std::fabs(chase[3 * p] - free[3 * p]) + std::fabs(chase[3 * p + 1] - free[3 * p + 1]) +
                                     std::fabs(chase[3 * p + 2] - free[3 * p + 2]);
                if (change < 0.1f) {
                    continue;
                }
                const vec4 ndc(2.0f * (static_cast<float>(x) + 0.5f) / static_cast<float>(width) - 1.0f,
                               2.0f * (static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 1.0f,
                               2.0f * depth[p] - 1.0f, 1.0f);
                const vec4 world = toWorld * ndc;
                sum += vec3(world) / world.w;
                ++marked;
            }
        }
        ASSERT_GT(marked, 300) << "the mark is not in the picture";
        const vec3 centre = sum / static_cast<float>(marked);
        const vec3 hero = level->player->getPosition();
        const vec3 seen = glm::normalize(vec3(centre.x - hero.x, 0.0f, centre.z - hero.z));
        const float off = std::acos(std::clamp(glm::dot(seen, way), -1.0f, 1.0f)) / kDegToRad;
        std::printf("mark at waypoint %zu turned %.0f: %d pixels, %.1f m ahead, %.1f degrees off, %.2f m under his feet\n",
                    c.waypoint, static_cast<double>(c.turnDegrees), marked,
                    static_cast<double>(glm::length(vec2(centre.x - hero.x, centre.z - hero.z))),
                    static_cast<double>(off), static_cast<double>(hero.y - 1.35f - centre.y));
        EXPECT_LT(off, 10.0f);
        // On the snow, a few metres ahead: not on the hero, not on the far track. Facing the
        // edge, over the drop at his feet's height: not down by the water.
        EXPECT_NEAR(glm::length(vec2(centre.x - hero.x, centre.z - hero.z)), 6.5f, 2.0f);
        EXPECT_NEAR(centre.y, hero.y - 1.35f, 0.5f);
    }
}

// The point of the raised chase: with the hero on the track a few metres before a rock,
// straight behind it, the rock shows over the hero's head. The first rocks stand on open
// straights, the later ones in bends and on the slopes.
TEST_F(ChaseViewTest, TheRockAheadIsInSight) {
    struct RockCase {
        size_t rock;
        float before;  // metres from the hero's centre to the rock's
        float share;   // of the rock's pixels at least visible
    };
    const RockCase cases[] = {
        {0, 3.0f, 0.25f}, {0, 5.0f, 0.6f}, {0, 10.0f, 0.9f},
        {4, 5.0f, 0.6f},  {7, 5.0f, 0.6f}, {11, 5.0f, 0.6f},
    };
    for (const RockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "rock " << c.rock << ", " << c.before << " m ahead");
        const vec3 rock = layout().rocks[c.rock];
        const vec3 way = wayAt(nearestWaypoint(rock.x, rock.z));
        placeHero(rock - way * c.before, way);
        scene::Geometry* target = static_cast<scene::Geometry*>(level->objects[3 + c.rock].get());
        Shader* program = level->surfacePrograms.mapped.get();
        const Visibility v = visibilityIn(program, [&] { target->draw(program); });
        ASSERT_GT(v.whole, 200u) << "the rock is not in the picture";
        EXPECT_GE(v.share(), c.share) << v.visible << " of " << v.whole << " pixels";
    }
}

// Every rock of every track, 1, 3, 5 and 10 m ahead of the hero's front on the way there:
// at least 60 % of it shows in the chase view, over the hero's head, through the hero (which
// turns see-through while it hides a rock) and past the decorations over the track ahead.
// Drawn at low quality, the 3-D passes at half the window's size, as a player without a
// graphics card may see them (the tests above see the picture at high): a quarter of the
// pixels, which is what lets a table of every track's views run in a few seconds a track.
class RockAheadTest : public ChaseViewTest, public ::testing::WithParamInterface<int> {
protected:
    RockAheadTest() { trackNumber = GetParam(); }
    void SetUp() override {
        ChaseViewTest::SetUp();
        renderSettings.quality = Quality::Low;
        followRenderSize();
    }
    void TearDown() override {
        ChaseViewTest::TearDown();
        followRenderSize();
    }
    // A count of the high picture's pixels, in this picture's.
    static GLuint lowPixels(float highPixels) {
        const float scale = qualityLevel(Quality::Low).renderScale;
        return static_cast<GLuint>(highPixels * scale * scale);
    }
};

TEST_P(RockAheadTest, EveryRockAheadIsInSight) {
    const levelgen::LevelLayout& track = levelgen::levelLayout(trackNumber);
    const auto wayAtRock = [&](const vec3& rock) {
        size_t best = 0;
        float bestDistance = 1e30f;
        for (size_t i = 0; i < track.track.size(); ++i) {
            const float d = glm::length(vec2(track.track[i].x - rock.x, track.track[i].z - rock.z));
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        const size_t a = best > 1 ? best - 2 : 0;
        const size_t b = std::min(track.track.size() - 1, best + 2);
        return glm::normalize(vec3(track.track[b].x - track.track[a].x, 0.0f, track.track[b].z - track.track[a].z));
    };
    constexpr float kHeroRadius = 1.0f;  // the capsule's
    const float gaps[] = {1.0f, 3.0f, 5.0f, 10.0f};  // metres from the hero's front to the rock
    int cases = 0;
    for (size_t r = 0; r < track.rocks.size(); ++r) {
        const vec3 rock = track.rocks[r];
        const vec3 way = wayAtRock(rock);
        for (float gap : gaps) {
            const float apart = gap + kHeroRadius + scene::kRockRadius;
            const vec3 spot = rock - way * apart;
            // Another rock where the hero would stand, or in the way to this one, makes no case.
            bool clear = true;
            for (size_t o = 0; o < track.rocks.size(); ++o) {
                const vec3 d(track.rocks[o].x - spot.x, 0.0f, track.rocks[o].z - spot.z);
                const float along = glm::dot(d, way);
                const float across = glm::length(d - along * way);
                if (o != r && ((glm::length(d) < 2.4f) || (along > 0.0f && along < apart && across < 2.0f))) {
                    clear = false;
                }
            }
            // Straight back from a rock in a tight bend can lead off the top, onto the wall
            // that holds nobody: no case there either.
            if (!clear || levelgen::queryTrack(track, spot.x, spot.z).distance > track.trackHalfWidth) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "track " << trackNumber << ", rock " << r << ", " << gap << " m ahead");
            placeHero(spot, way);
            scene::Geometry* target = static_cast<scene::Geometry*>(level->objects[3 + r].get());
            Shader* program = level->surfacePrograms.mapped.get();
            const Visibility v = visibilityIn(program, [&] { target->draw(program); });
            ASSERT_GT(v.whole, lowPixels(200.0f)) << "the rock is not in the picture";
            EXPECT_GE(v.share(), 0.6f) << v.visible << " of " << v.whole << " pixels";
            ++cases;
        }
    }
    std::printf("track %d: %d rock views\n", trackNumber, cases);
    EXPECT_GT(cases, 24) << "most rocks stand clear of the others";
}

// Wherever a rock might stand next: from spots all along the track, a rock put on the track
// 6, 10 and 14 m further on is in sight, past any arrow, ring or arch over the way.
TEST_P(RockAheadTest, TheTrackAheadIsInSightPastTheDecorations) {
    const levelgen::LevelLayout& track = levelgen::levelLayout(trackNumber);
    const auto& points = track.track;
    scene::Geometry* probe = static_cast<scene::Geometry*>(level->objects[3].get());
    const mat4 probeAt = probe->drawMatrix;
    int cases = 0;
    for (size_t i = 4; i + 16 < points.size(); i += 12) {
        const size_t a = i - 2;
        const vec3 way = glm::normalize(vec3(points[i + 2].x - points[a].x, 0.0f, points[i + 2].z - points[a].z));
        const vec3 spot(points[i].x, 0.0f, points[i].z);
        // A real rock too near the spot makes no case (the hero would stand on it).
        bool clear = true;
        for (const vec3& rock : track.rocks) {
            clear = clear && glm::length(vec2(rock.x - spot.x, rock.z - spot.z)) > 2.4f;
        }
        if (!clear) {
            continue;
        }
        placeHero(spot, way);
        for (const size_t ahead : {6u, 10u, 14u}) {
            // The waypoints stand about a metre apart along the track.
            const levelgen::Waypoint& w = points[i + ahead];
            SCOPED_TRACE(testing::Message() << "track " << trackNumber << ", waypoint " << i << ", " << ahead
                                            << " on");
            probe->drawMatrix = probeAt;
            probe->drawMatrix[3] = vec4(w.x, w.surfaceY + scene::kRockRadius, w.z, 1.0f);
            Shader* program = level->surfacePrograms.mapped.get();
            const Visibility v = visibilityIn(program, [&] { probe->draw(program); });
            probe->drawMatrix = probeAt;
            ASSERT_GT(v.whole, lowPixels(100.0f)) << "the track ahead is not in the picture";
            EXPECT_GE(v.share(), 0.6f) << v.visible << " of " << v.whole << " pixels";
            ++cases;
        }
    }
    std::printf("track %d: %d views of the track ahead\n", trackNumber, cases);
}

// No arrow, ring, arch or monitor hides a rock up to 25 m in front of the hero: from spots on
// the track 12, 18 and 24 m before each rock, facing along the track (round bends the rock may
// stand off the middle of the view), the rock shows at least as much as nine tenths of what it
// shows with every decoration taken out of the picture.
TEST_P(RockAheadTest, NoDecorationHidesARockWithin25MetresAhead) {
    const levelgen::LevelLayout& track = levelgen::levelLayout(trackNumber);
    std::vector<scene::SceneObject*> decorations = {level->finishLine, level->monitor, level->objects[15].get()};
    for (const std::unique_ptr<scene::SceneObject>& arrow : level->arrows) {
        decorations.push_back(arrow.get());
    }
    const auto wayAtWaypoint = [&](size_t i) {
        const size_t a = i > 1 ? i - 2 : 0;
        const size_t b = std::min(track.track.size() - 1, i + 2);
        return glm::normalize(vec3(track.track[b].x - track.track[a].x, 0.0f, track.track[b].z - track.track[a].z));
    };
    int cases = 0;
    int hidden = 0;
    for (size_t r = 0; r < track.rocks.size(); ++r) {
        const vec3 rock = track.rocks[r];
        size_t at = 0;
        for (size_t i = 0; i < track.track.size(); ++i) {
            if (glm::length(vec2(track.track[i].x - rock.x, track.track[i].z - rock.z)) <
                glm::length(vec2(track.track[at].x - rock.x, track.track[at].z - rock.z))) {
                at = i;
            }
        }
        for (const size_t before : {12u, 18u, 24u}) {
            if (at < before + 4) {
                continue;
            }
            const size_t i = at - before;
            const vec3 spot(track.track[i].x, 0.0f, track.track[i].z);
            const vec3 way = wayAtWaypoint(i);
            const vec3 to(rock.x - spot.x, 0.0f, rock.z - spot.z);
            bool clear = glm::dot(to, way) > 0.0f && glm::length(to) <= 25.0f;
            for (const vec3& other : track.rocks) {
                clear = clear && glm::length(vec2(other.x - spot.x, other.z - spot.z)) > 2.4f;
            }
            if (!clear) {
                continue;
            }
            SCOPED_TRACE(testing::Message() << "track " << trackNumber << ", rock " << r << ", from waypoint " << i
                                            << " (" << glm::length(to) << " m)");
            placeHero(spot, way);
            scene::Geometry* target = static_cast<scene::Geometry*>(level->objects[3 + r].get());
            Shader* program = level->surfacePrograms.mapped.get();
            const Visibility seen = visibilityIn(program, [&] { target->draw(program); });
            std::vector<mat4> kept;
            for (scene::SceneObject* d : decorations) {
                kept.push_back(d->drawMatrix);
                d->drawMatrix[3] += vec4(0.0f, 1000.0f, 0.0f, 0.0f);
            }
            const Visibility bare = visibilityIn(program, [&] { target->draw(program); });
            for (size_t k = 0; k < decorations.size(); ++k) {
                decorations[k]->drawMatrix = kept[k];
            }
            if (bare.visible < lowPixels(40.0f)) {
                continue;  // out of the view, or behind the ridge's own hill
            }
            ++cases;
            hidden += seen.visible < bare.visible ? 1 : 0;
            EXPECT_GE(static_cast<float>(seen.visible), 0.9f * static_cast<float>(bare.visible))
                << seen.visible << " of the " << bare.visible << " pixels it shows without the decorations";
        }
    }
    std::printf("track %d: %d views of rocks ahead, %d with a decoration over part of one\n", trackNumber, cases,
                hidden);
    EXPECT_GT(cases, 12);
}

INSTANTIATE_TEST_SUITE_P(Tracks, RockAheadTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "track" + std::to_string(info.param);
                         });

// Walking into a rock: the camera holds where it was, the rock glows red (and flashes), and
// the result card waits for the moment of the loss to be seen.
TEST_F(ChaseViewTest, ARockTouchedShowsItAndTheCardWaits) {
    const vec3 rock = layout().rocks[0];
    const vec3 way = wayAt(nearestWaypoint(rock.x, rock.z));
    placeHero(rock - way * 4.0f, way);
    keys.press(GLFW_KEY_UP);
    for (int i = 0; i < 120 && !level->gameOver; ++i) {
        step(1.0f / 60.0f);
    }
    keys.releaseAll();
    ASSERT_TRUE(level->gameOver);
    EXPECT_EQ(level->hitRock, level->objects[3].get());
    const vec3 eye = level->camera->eye;
    stepFor(0.5f, 1.0f / 60.0f);
    EXPECT_EQ(level->camera->eye, eye) << "the camera did not hold";
    EXPECT_TRUE(level->run.showingLoss());

    // The rock's middle on the screen, red against the same rock untouched.
    const auto redness = [&] {
        renderFrame();
        const glm::ivec2 middle = test::pixelOf(rock);
        const int x = middle.x;
        const int y = middle.y;
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
        // A 9 x 9 patch: the hero, see-through, stands in front of part of it.
        float rgb[81 * 3] = {};
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(x - 4, y - 4, 9, 9, GL_RGB, GL_FLOAT, rgb);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        float red = 0.0f;
        float rest = 0.0f;
        for (int i = 0; i < 81; ++i) {
            red += rgb[3 * i];
            rest += 0.5f * (rgb[3 * i + 1] + rgb[3 * i + 2]);
        }
        return red / std::max(rest, 1e-3f);
    };
    const float hit = redness();
    const scene::SceneObject* touched = level->hitRock;
    level->hitRock = nullptr;
    const float untouched = redness();
    level->hitRock = touched;
    EXPECT_GT(hit, 2.0f * untouched) << "touched " << hit << ", untouched " << untouched;

    stepFor(0.8f, 1.0f / 60.0f);
    EXPECT_FALSE(level->run.showingLoss()) << "the card still waits";
    EXPECT_TRUE(level->gameOver);
    level->startNewRun();
    EXPECT_EQ(level->hitRock, nullptr);
}

// Seen from above, the crate's lid shows the winning spot (green) with its wood around it,
// and the falling box at the start is ice-blue, not the crate's wood.
TEST_F(ChaseViewTest, TheCrateShowsTheWinningSpotAndTheFallingBoxIsIce) {
    stepFor(1.0f, 1.0f / 60.0f);  // the crate and the box settle
    const auto colourAt = [&](const vec3& look, const vec3& point) {
        test::holdCamera(*level, look + vec3(0.0f, 5.0f, 2.0f), look);
        level->snapshotPoses();
        renderFrame();
        const glm::ivec2 pixel = test::pixelOf(point);
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
        vec3 rgb(0.0f);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(pixel.x, pixel.y, 1, 1, GL_RGB, GL_FLOAT, &rgb[0]);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return rgb;
    };
    const vec3 crate = level->objects[scene::kFinishIndex]->getPosition();
    const vec3 spot = colourAt(crate, crate + vec3(0.0f, scene::kCrateHalfExtent, 0.0f));
    EXPECT_GT(spot.g, 1.5f * std::max(spot.r, spot.b)) << spot.r << ", " << spot.g << ", " << spot.b;
    // Outside the window, nearer the lid's edge: the wood.
    const vec3 lid = colourAt(crate, crate + vec3(0.68f, scene::kCrateHalfExtent, 0.68f));
    EXPECT_GT(lid.r, lid.g) << lid.r << ", " << lid.g << ", " << lid.b;
    const vec3 box = vec3(level->cube->drawMatrix[3]);
    const vec3 ice = colourAt(box, box);
    EXPECT_GT(ice.b, 1.2f * ice.r) << ice.r << ", " << ice.g << ", " << ice.b;
}

// A jump from the chase: the hero rises in the picture (the camera lags), stays whole in
// it, and the eye never dips under the snow plus a metre.
TEST_F(ChaseViewTest, AJumpIsSeenAsTheHeroRising) {
    placeHeroAlong(40.0f);
    const auto heroOnScreen = [&] {
        const scene::Camera& camera = *level->camera;
        const mat4 view = lookAt(camera.drawEye, camera.drawEye + camera.drawDirection, camera.drawUp);
        const vec4 clip = perspective(camera.fieldOfView * kDegToRad, 800.0f / 600.0f, camera.nearPlane,
                                      camera.farPlane) *
                          view * vec4(vec3(level->player->drawMatrix[3]), 1.0f);
        return clip.y / clip.w;  // -1 bottom .. 1 top
    };
    const float standing = heroOnScreen();
    keys.press(GLFW_KEY_SPACE);
    float highest = standing;
    float apexHeight = 0.0f;
    for (int frame = 0; frame < 45; ++frame) {
        step(1.0f / 60.0f);
        float ground = 0.0f;
        ASSERT_TRUE(level->terrainHeight.heightAt(level->camera->eye.x, level->camera->eye.z, &ground));
        EXPECT_GE(level->camera->eye.y, ground + scene::kEyeClearance - 1e-4f);
        if (heroOnScreen() > highest) {
            highest = heroOnScreen();
            apexHeight = level->player->getPosition().y;
        }
    }
    keys.release(GLFW_KEY_SPACE);
    EXPECT_GT(highest - standing, 0.15f) << "the hero hardly rose on the screen";
    EXPECT_GT(apexHeight - layout().track[40].surfaceY, 3.0f);
    const Visibility v = heroVisibility();
    EXPECT_GE(v.share(), 0.97f);
    EXPECT_LT(heroOnScreen(), 0.9f) << "the hero left the top of the picture";
}

// Over the lake the water darkens under the hero: a soft blob straight below it, seen from
// the side, against the same water with the hero far away.
TEST_F(ChaseViewTest, TheWaterDarkensUnderTheHero) {
    // Out over the lake beside the first right-hand bend, where the level's lake view looks.
    const size_t at = 68;
    const vec3 way = wayAt(at);
    const vec3 left(way.z, 0.0f, -way.x);
    vec3 over(layout().track[at].x, 0.0f, layout().track[at].z);
    float floor = 0.0f;
    for (float out = 8.0f; out < 40.0f; out += 1.0f) {
        over = vec3(layout().track[at].x, 0.0f, layout().track[at].z) - left * out;
        if (level->terrainHeight.heightAt(over.x, over.z, &floor) && floor < layout().waterLevel - 1.0f) {
            break;
        }
    }
    ASSERT_LT(floor, layout().waterLevel - 1.0f) << "no lake beside the bend";
    const vec3 water(over.x, layout().waterLevel, over.z);

    // The free camera, 12 m off to the side and 6 m up, looking at the water just in front of
    // where the hero hovers (its feet 2 m over the water).
    const vec3 spot = water + way * 0.8f;
    test::holdCamera(*level, spot + way * 12.0f + vec3(0.0f, 6.0f, 0.0f), spot);
    level->snapshotPoses();
    const auto luminanceAtSpot = [&](const vec3& hero) {
        level->player->setPosition(hero.x, hero.y, hero.z);
        level->snapshotPoses();
        renderFrame(true);
        const glm::ivec2 pixel = test::pixelOf(spot);
        float rgb[9 * 3] = {};
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glReadPixels(pixel.x - 1, pixel.y - 1, 3, 3, GL_RGB, GL_FLOAT, rgb);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        float sum = 0.0f;
        for (int i = 0; i < 9; ++i) {
            sum += 0.2126f * rgb[3 * i] + 0.7152f * rgb[3 * i + 1] + 0.0722f * rgb[3 * i + 2];
        }
        return sum / 9.0f;
    };
    const float under = luminanceAtSpot(water + vec3(0.0f, 2.0f + 1.3f, 0.0f));
    const float away = luminanceAtSpot(water + vec3(0.0f, 2.0f + 1.3f, 0.0f) - left * 40.0f);
    EXPECT_LT(under, 0.6f * away) << "under the hero " << under << ", without it " << away;
}

}  // namespace
}  // namespace quarn
