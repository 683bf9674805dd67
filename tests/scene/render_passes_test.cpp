// The frame's shadow and main passes on the generated level: the uniforms each draw sees,
// the blend switch around the water, the light's shadow camera, and frustum culling.
#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/frame_loop.h"
#include "app/render_settings.h"
#include "app/render_targets.h"
#include "app/shell.h"
#include "scene/hero_pose.h"
#include "scene/plome.h"
#include "tests/gfx/test_shader.h"
#include "tests/support/scene_fixture.h"
#include "trial/run_recording.h"

namespace quarn {
namespace {

using test::SceneTest;

// What the bound program and the blend switch held when one vertex array was bound for
// drawing. Every mesh and the crate bind their vertex array right before their draw call,
// so standing in for glBindVertexArray sees each draw without changing any object.
struct DrawRecord {
    GLuint vao = 0;
    GLuint program = 0;
    GLint normalMappingEnabled = -1;  // -1: the program has no such uniform
    GLint textureTransparent = -1;
    bool blend = false;
};

std::vector<DrawRecord> drawRecords;
PFNGLBINDVERTEXARRAYPROC realBindVertexArray = nullptr;

GLint intUniform(GLuint program, const char* name) {
    const GLint location = glGetUniformLocation(program, name);
    GLint value = -1;
    if (location != -1) {
        glGetUniformiv(program, location, &value);
    }
    return value;
}

void GLAPIENTRY recordingBindVertexArray(GLuint vao) {
    if (vao != 0) {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        DrawRecord record;
        record.vao = vao;
        record.program = static_cast<GLuint>(program);
        record.normalMappingEnabled = intUniform(static_cast<GLuint>(program), "normalMappingEnabled");
        record.textureTransparent = intUniform(static_cast<GLuint>(program), "textureTransparent");
        record.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
        drawRecords.push_back(record);
    }
    realBindVertexArray(vao);
}

// Records every draw while it lives.
class DrawRecorder {
public:
    DrawRecorder() {
        drawRecords.clear();
        realBindVertexArray = glBindVertexArray;
        glBindVertexArray = recordingBindVertexArray;
    }
    ~DrawRecorder() { glBindVertexArray = realBindVertexArray; }
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;
};

// Who owns a vertex array: an index into objects, or one of the two extras.
constexpr int kSpinningRock = 100;
constexpr int kCrate = 101;

void addMeshes(std::map<GLuint, int>& owners, const scene::Geometry& geometry, int owner) {
    for (const auto& mesh : geometry.model->meshes) {
        owners[mesh->vao] = owner;
    }
}

std::map<GLuint, int> vertexArrayOwners(const scene::Scene& level) {
    std::map<GLuint, int> owners;
    for (size_t i = 0; i < level.objects.size(); ++i) {
        if (const auto* geometry = dynamic_cast<const scene::Geometry*>(level.objects[i].get())) {
            addMeshes(owners, *geometry, static_cast<int>(i));
        }
    }
    for (const scene::Geometry* limb :
         {&level.player->leftHand, &level.player->rightHand, &level.player->leftLeg, &level.player->rightLeg}) {
        addMeshes(owners, *limb, 0);
    }
    addMeshes(owners, *level.spinningRock, kSpinningRock);
    owners[level.cube->vao] = kCrate;
    return owners;
}

bool isNormalMapped(int owner) {
    const bool rock = owner >= 3 && owner <= 14;
    const bool cubeNode = owner == 17;
    return rock || cubeNode || owner == kSpinningRock;
}

mat4 matrixUniform(GLuint program, const char* name) {
    mat4 m(0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), glm::value_ptr(m));
    return m;
}

vec3 vec3Uniform(GLuint program, const char* name) {
    vec3 v(0.0f);
    glGetUniformfv(program, glGetUniformLocation(program, name), glm::value_ptr(v));
    return v;
}

void expectNear(const vec3& actual, const vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class RenderPassesTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        savedSettings = renderSettings;
        // The pass tests look at every object; culling has its own tests below.
        level->drawSwitches.frustumCulling = false;
    }
    void TearDown() override {
        renderSettings = savedSettings;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glActiveTexture(GL_TEXTURE0);
        SceneTest::TearDown();
    }

    // The frame's own passes; the shadow pass draws every caster, as it does whenever the
    // world has changed since its still map was drawn.
    void depthPass() {
        level->shadowCache.stillMapValid = false;
        drawShadowPass(*level);
    }
    void mainPass() {
        drawMainPass(*level, static_cast<GLsizei>(renderSettings.windowWidth),
                     static_cast<GLsizei>(renderSettings.windowHeight));
    }

    // The lit scene as the main pass leaves it in renderTargets.sceneColorTextures[0].
    std::vector<float> mainPassImage() {
        depthPass();
        mainPass();
        const GLsizei width = static_cast<GLsizei>(renderSettings.windowWidth);
        const GLsizei height = static_cast<GLsizei>(renderSettings.windowHeight);
        std::vector<float> pixels(static_cast<size_t>(width * height * 3), -1.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_FLOAT, pixels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return pixels;
    }

    RenderSettings savedSettings;
};

// The normal-map flag each draw sees, by pass and setting: only the rocks, the "Cube" node
// and the spinning rock are mapped, and only while normal mapping is on.
TEST_F(RenderPassesTest, NormalMappingFlagIsSetPerObject) {
    const std::map<GLuint, int> owners = vertexArrayOwners(*level);
    for (const bool normalMapping : {true, false}) {
        SCOPED_TRACE(normalMapping ? "normal mapping on" : "normal mapping off");
        level->normalMapping = normalMapping;
        {
            DrawRecorder recorder;
            mainPass();
        }
        std::map<int, int> drawsPerOwner;
        for (const DrawRecord& draw : drawRecords) {
            const auto owner = owners.find(draw.vao);
            ASSERT_NE(owner, owners.end()) << "a draw of vertex array " << draw.vao << " that no object owns";
            ++drawsPerOwner[owner->second];
            const int expected = normalMapping && isNormalMapped(owner->second) ? 1 : 0;
            // A build of the main program without the switch draws unmapped surfaces only.
            EXPECT_EQ(draw.normalMappingEnabled == -1 ? 0 : draw.normalMappingEnabled, expected)
                << "object " << owner->second;
        }
        for (int i = 0; i < static_cast<int>(level->objects.size()); ++i) {
            EXPECT_GT(drawsPerOwner[i], 0) << "object " << i << " was not drawn";
        }
        EXPECT_GT(drawsPerOwner[kSpinningRock], 0);
        // The falling box, and the winning spot on the crate's lid and the heading mark's two
        // arms drawn with its box.
        EXPECT_EQ(drawsPerOwner[kCrate], 4);
        EXPECT_EQ(intUniform(mainShader->program, "normalMappingEnabled"), 0) << "left set after the pass";
    }
}

// Only the water is blended, in both passes, and only while transparency is on; the
// switch is off again for the object after it and after the pass.
TEST_F(RenderPassesTest, BlendingIsSwitchedOnForTheWaterAlone) {
    const std::map<GLuint, int> owners = vertexArrayOwners(*level);
    for (const bool depth : {true, false}) {
        for (const bool transparency : {true, false}) {
            SCOPED_TRACE(std::string(depth ? "depth" : "main") + (transparency ? ", transparency on" : ", transparency off"));
            level->transparency = transparency;
            {
                DrawRecorder recorder;
                if (depth) {
                    depthPass();
                } else {
                    mainPass();
                }
            }
            int blendedDraws = 0;
            for (const DrawRecord& draw : drawRecords) {
                const auto owner = owners.find(draw.vao);
                ASSERT_NE(owner, owners.end());
                const bool blended = transparency && owner->second == static_cast<int>(scene::kWaterIndex);
                EXPECT_EQ(draw.blend, blended) << "object " << owner->second;
                // The water's own build draws water whatever its switch says.
                const bool waterBuild = !depth && draw.program == level->surfacePrograms.water->program;
                EXPECT_EQ(waterBuild, !depth && blended) << "object " << owner->second;
                if (draw.textureTransparent != -1) {
                    EXPECT_EQ(draw.textureTransparent, blended ? 1 : 0) << "object " << owner->second;
                }
                blendedDraws += draw.blend ? 1 : 0;
            }
            EXPECT_EQ(blendedDraws > 0, transparency);
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
        }
    }
}

// The main pass draws every object with the main program's build for its kind of surface
// (plain, normal-mapped, water; the crate with the spinning rock's, whose material it
// shows), and the picture is the one the main program draws alone.
TEST_F(RenderPassesTest, SurfaceBuildsDrawTheMainProgramsPicture) {
    const std::map<GLuint, int> owners = vertexArrayOwners(*level);
    const scene::Scene::SurfacePrograms& builds = level->surfacePrograms;
    ASSERT_TRUE(builds.plain && builds.mapped && builds.water);
    std::vector<float> withBuilds;
    {
        DrawRecorder recorder;
        withBuilds = mainPassImage();
    }
    for (const DrawRecord& draw : drawRecords) {
        if (draw.program == depthShader->program) {
            continue;
        }
        const int owner = owners.at(draw.vao);
        const GLuint expected = owner == static_cast<int>(scene::kWaterIndex)      ? builds.water->program
                                : isNormalMapped(owner) || owner == kCrate ? builds.mapped->program
                                                                           : builds.plain->program;
        EXPECT_EQ(draw.program, expected) << "object " << owner;
    }

    scene::Scene::SurfacePrograms saved = std::move(level->surfacePrograms);
    level->surfacePrograms = {};
    const std::vector<float> mainAlone = mainPassImage();
    level->surfacePrograms = std::move(saved);
    ASSERT_EQ(withBuilds.size(), mainAlone.size());
    size_t differing = 0;
    for (size_t i = 0; i < withBuilds.size(); ++i) {
        differing += std::fabs(withBuilds[i] - mainAlone[i]) > 1e-3f * std::max(1.0f, std::fabs(mainAlone[i])) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
}

// A program that declares and uses every matrix and vector the passes upload, so that
// each one has a location to read back.
std::unique_ptr<Shader> makeProbeProgram() {
    return test::makeShader(
        "#version 430 core\n"
        "layout(location = 0) in vec3 position;\n"
        "uniform mat4 model;\nuniform mat4 view;\nuniform mat4 projection;\n"
        "uniform mat4 lightView;\nuniform mat4 lightSpaceMatrix;\n"
        "void main() {\n"
        "    vec4 p = vec4(position, 1.0);\n"
        "    gl_Position = projection * view * model * p + 1e-6 * (lightView * p + lightSpaceMatrix * p);\n"
        "}\n",
        "#version 430 core\n"
        "uniform vec3 lightPosition;\nuniform vec3 worldEye;\n"
        "out vec4 color;\n"
        "void main() { color = vec4(1e-6 * (lightPosition + worldEye), 1.0); }\n");
}

// The shadow camera hangs 40 m above the player and looks along the sun, wherever the
// player goes, standing on whole texels of the map across the light (its box moves in
// steps of texels, so shadows do not crawl); the shading light stays at the sun's own position.
TEST_F(RenderPassesTest, LightViewFollowsThePlayerAndLightPositionStays) {
    const std::unique_ptr<Shader> probe = makeProbeProgram();
    const GLuint program = probe->program;
    const vec3 sunDirection = glm::normalize(level->lights[0]->getOrientation());
    const mat4 lightProjection = glm::ortho(-100.0f, 100.0f, -100.0f, 100.0f, 1.0f, 75.0f);
    const vec3 start = level->player->getPosition();
    const vec3 moves[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -150.0f}, {12.5f, -3.0f, 7.0f}, {-60.0f, 20.0f, 0.0f}};
    for (const vec3& move : moves) {
        SCOPED_TRACE(testing::Message() << "player moved by (" << move.x << ", " << move.y << ", " << move.z << ")");
        const vec3 position = start + move;
        level->player->setPosition(position.x, position.y, position.z);

        glUseProgram(program);
        level->renderShadows(probe.get(), frameShadowMaps());
        const mat4 lightView = matrixUniform(program, "lightView");
        const mat4 lightWorld = glm::inverse(lightView);
        // Within half a texel of the map (200 m over 4096 texels) on each of the light's axes.
        const float halfTexel = 0.5f * 200.0f / 4096.0f;
        expectNear(vec3(lightWorld[3]), position + vec3(0.0f, 40.0f, 0.0f), std::sqrt(3.0f) * halfTexel + 1e-3f);
        expectNear(-vec3(lightWorld[2]), sunDirection, 1e-5f);
        // The eye across the light is a whole number of texels from the world's origin.
        for (int axis = 0; axis < 2; ++axis) {
            const float texels = lightView[3][axis] / (2.0f * halfTexel);
            EXPECT_NEAR(texels, std::round(texels), 1e-2f) << "axis " << axis;
        }
        EXPECT_EQ(matrixUniform(program, "view"), lightView);
        EXPECT_EQ(matrixUniform(program, "projection"), lightProjection);
        EXPECT_EQ(matrixUniform(program, "lightSpaceMatrix"), lightProjection * lightView);
        EXPECT_EQ(vec3Uniform(program, "lightPosition"), vec3(80.0f, 100.0f, -75.0f)) << "depth pass";

        // The main pass builds the same light space from the same player position.
        glUniform3f(glGetUniformLocation(program, "lightPosition"), 0.0f, 0.0f, 0.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
        level->render(probe.get());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        EXPECT_EQ(matrixUniform(program, "lightSpaceMatrix"), lightProjection * lightView);
        EXPECT_EQ(vec3Uniform(program, "lightPosition"), vec3(80.0f, 100.0f, -75.0f)) << "main pass";
        EXPECT_EQ(vec3Uniform(program, "worldEye"), level->camera->eye);
    }
    // The game's own programs get the same light space.
    depthPass();
    mainPass();
    const mat4 lightView = matrixUniform(program, "lightView");
    EXPECT_EQ(matrixUniform(depthShader->program, "lightSpaceMatrix"), lightProjection * lightView);
    EXPECT_EQ(matrixUniform(mainShader->program, "lightSpaceMatrix"), lightProjection * lightView);
}

// Both matrices or none: a program with only one of them keeps what it had.
TEST_F(RenderPassesTest, ProgramWithOnlyOneOfViewAndProjectionGetsNeither) {
    struct HalfProgram {
        const char* present;
        const char* vertexSource;
    };
    const HalfProgram programs[] = {
        {"view",
         "#version 430 core\nlayout(location = 0) in vec3 position;\nuniform mat4 model;\nuniform mat4 view;\n"
         "void main() { gl_Position = view * model * vec4(position, 1.0); }\n"},
        {"projection",
         "#version 430 core\nlayout(location = 0) in vec3 position;\nuniform mat4 model;\nuniform mat4 projection;\n"
         "void main() { gl_Position = projection * model * vec4(position, 1.0); }\n"},
    };
    const char* fragmentSource = "#version 430 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";
    const mat4 marker = glm::scale(mat4(1.0f), vec3(3.0f, 5.0f, 7.0f));
    for (const HalfProgram& half : programs) {
        SCOPED_TRACE(half.present);
        const std::unique_ptr<Shader> shader = test::makeShader(half.vertexSource, fragmentSource);
        const GLint location = glGetUniformLocation(shader->program, half.present);
        ASSERT_NE(location, -1);
        glUseProgram(shader->program);
        glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(marker));
        glBindFramebuffer(GL_FRAMEBUFFER, renderTargets.hdrFramebuffer);
        level->render(shader.get());
        EXPECT_EQ(matrixUniform(shader->program, half.present), marker) << "main pass";
        level->renderShadows(shader.get(), frameShadowMaps());
        EXPECT_EQ(matrixUniform(shader->program, half.present), marker) << "depth pass";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// Culling skips draws only where it changes nothing on screen: the same picture with it
// on and off, and fewer draws when the camera turns its back on most of the level.
// A ghost beside the hero, three metres to his left: the main pass draws it blended, in a
// cool tint, over what stands behind it; G's switch hides it; the shadow pass never sees it.
TEST_F(RenderPassesTest, TheGhostIsDrawnSeeThroughAndCoolInTheMainPassAlone) {
    trial::RunRecord run;
    trial::HeroPose pose = scene::heroPoseOf(*level->player);
    pose.body[9] -= 3.0f;  // the position's x
    run.poses = {pose, pose};
    run.actions = {0};
    run.finishStep = 1;
    level->ghost.best = run;
    level->startNewRun();
    stepFor(2.0f / 60.0f, 1.0f / 60.0f);  // the chase camera behind the hero

    level->ghost.shown = false;
    const std::vector<float> without = mainPassImage();
    level->ghost.shown = true;
    const std::vector<float> with = mainPassImage();
    size_t changed = 0;
    vec3 ghostSum(0.0f);
    vec3 behindSum(0.0f);
    for (size_t i = 0; i + 2 < with.size(); i += 3) {
        const vec3 a(without[i], without[i + 1], without[i + 2]);
        const vec3 b(with[i], with[i + 1], with[i + 2]);
        if (glm::length(a - b) > 0.02f) {
            ++changed;
            ghostSum += b;
            behindSum += a;
        }
    }
    // Some hundreds of pixels at 800 x 600: a hero-sized figure, not the whole picture.
    EXPECT_GT(changed, 300u);
    EXPECT_LT(changed, with.size() / 3 / 10);
    // Cool: bluer than it is red, and bluer than the snow it stands over.
    EXPECT_GT(ghostSum.b, ghostSum.r * 1.3f);
    EXPECT_GT(ghostSum.b / (ghostSum.r + ghostSum.g + ghostSum.b), behindSum.b / (behindSum.r + behindSum.g + behindSum.b));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);

    // The ghost's parts are the main pass's only blended draws besides the water; the
    // shadow pass blends the water alone.
    const auto blendedDraws = [this](bool depth) {
        DrawRecorder recorder;
        if (depth) {
            depthPass();
        } else {
            mainPass();
        }
        return std::count_if(drawRecords.begin(), drawRecords.end(), [](const DrawRecord& d) { return d.blend; });
    };
    const long shadowBlends = blendedDraws(true);
    const long mainBlends = blendedDraws(false);
    level->ghost.shown = false;
    const long hiddenBlends = blendedDraws(false);
    EXPECT_EQ(shadowBlends, hiddenBlends);
    EXPECT_GE(mainBlends, hiddenBlends + 5);  // the body and four limbs
}

TEST_F(RenderPassesTest, FrustumCullingSkipsDrawsButNotPixels) {
    // Two steps put the chase camera behind the player; the track runs along -z.
    stepFor(2.0f / 60.0f, 1.0f / 60.0f);
    struct View {
        const char* name;
        vec3 direction;
        bool fewerDraws;
    };
    const View views[] = {
        {"along the track", glm::normalize(vec3(0.0f, -0.3f, -1.0f)), false},
        {"back down the track", glm::normalize(vec3(0.0f, -0.3f, 1.0f)), true},
        {"to the left", glm::normalize(vec3(-1.0f, -0.3f, 0.0f)), true},
        {"to the right", glm::normalize(vec3(1.0f, -0.3f, 0.0f)), true},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        level->camera->direction = view.direction;
        level->snapshotPoses();  // drawn as set, not on its way there
        level->drawSwitches.frustumCulling = false;
        const std::vector<float> unculled = mainPassImage();
        const uint32_t unculledDraws = level->mainPassDrawCount;
        level->drawSwitches.frustumCulling = true;
        const std::vector<float> culled = mainPassImage();
        const uint32_t culledDraws = level->mainPassDrawCount;

        EXPECT_EQ(unculledDraws, level->objects.size() + 2);
        if (view.fewerDraws) {
            EXPECT_LT(culledDraws, unculledDraws / 2);
        } else {
            EXPECT_LE(culledDraws, unculledDraws);
        }
        ASSERT_EQ(culled.size(), unculled.size());
        size_t differing = 0;
        size_t lit = 0;
        for (size_t i = 0; i < culled.size(); ++i) {
            differing += culled[i] != unculled[i] ? 1 : 0;
            lit += unculled[i] > 0.0f ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << "culling changed the picture";
        EXPECT_GT(lit, 0u) << "nothing was drawn";
    }
}

}  // namespace
}  // namespace quarn
