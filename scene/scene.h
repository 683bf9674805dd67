// The level: owns its objects, lights, textures, animation frames, camera and the
// physics world's set-up; runs the game rules each frame and draws itself in three
// passes. Start-up owns the one Scene.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/shader.h"
#include "gfx/texture.h"
#include "physics/controller.h"
#include "physics/types.h"
#include "scene/camera.h"
#include "scene/cube.h"
#include "scene/decoration_fade.h"
#include "scene/frustum.h"
#include "base/game_events.h"
#include "scene/geometry.h"
#include "scene/ghost.h"
#include "scene/light.h"
#include "scene/plome.h"
#include "scene/shadow_cache.h"
#include "scene/terrain_height.h"
#include "trial/last_run.h"
#include "trial/run.h"
#include "trial/run_clock.h"
#include "trial/tracks.h"

struct GLFWwindow;

namespace quarn {
class Mesh;
}

namespace quarn::physics {
class Foundation;
class Physics;
class Cooking;
class World;
class RigidStatic;
class TriangleMesh;
}  // namespace quarn::physics

namespace quarn::scene {

// Index of the blended water in `objects`, and of the crate that marks the finish.
constexpr size_t kWaterIndex = 16;
constexpr size_t kFinishIndex = 17;
// Half the crate's edge, metres: its collider is a box this far from its centre each way.
constexpr float kCrateHalfExtent = 0.8f;
// The hero wins with its centre within this of the crate's centre across (x and z), and
// from this below it to kFinishHeight above.
constexpr float kFinishHalfWidth = 0.5f;  // metres
// A rock's collider: a sphere of this radius about its centre, metres.
constexpr float kRockRadius = 0.7f;
// The hero's capsule: its radius, metres.
constexpr float kHeroRadius = 1.0f;
// How long a loss is shown before its card (the run's own constant).
using trial::kLossMoment;

// The game's fixed step (the run's clock counts them).
using trial::kStepTime;
// A frame catches up at most this much game time; below two frames a second the game runs
// slower than real time instead of leaping.
constexpr double kMaxCatchUp = 0.5;  // seconds
// A frame's steps stand for at most this much real time of the keys: after a longer stall
// (a window dragged, a disc spun up) only the newest is played.
constexpr double kMaxInputSpan = 2.0;  // seconds

// Which way the winning spot lies from the hero on the crate, by his facing.
enum class WinSpotWay { None, Ahead, Behind, Left, Right };

// Every image file the level loads, in the order it loads them: the textures, then the
// animation frames.
std::vector<std::string> levelImagePaths();

class Scene : public physics::ControllerHitReport {
public:
    // Builds the level of `track` (start-up hands down the one the player picked).
    Scene(GLFWwindow* window, Shader* mainShader, physics::Physics* physics, physics::Foundation* foundation,
          physics::Cooking* cooking, const trial::Track& track = trial::tracks().front());
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // One game step of deltaTime seconds (the frame loop passes kStepTime): physics, R,
    // objects, animations, camera, fall and finish, and the run timer; while paused it does
    // nothing at all. What a player should hear of it is appended to `events`.
    void update(float deltaTime);
    // One frame's worth of game: adds frameTime (seconds, at most kMaxCatchUp) to the
    // accumulator, runs as many whole steps as it holds (none, one or many), then blends
    // the drawn poses by the fraction of a step left over. Returns the steps run.
    // afterEachStep, when given, runs after every step (a test watching a run step by step).
    // inputClock: the input clock's time (seconds) at the end of frameTime; each step then
    // acts on the keys as they were at its own time, the last step's being inputClock less
    // what is left over. Negative: no clock, every step asks for the keys as they are now.
    int advance(double frameTime, const std::function<void()>& afterEachStep = nullptr, double inputClock = -1.0);
    // Every moving thing remembers its pose as the one before the next step and is drawn
    // there; call it after putting things somewhere new so that nothing is drawn sliding.
    void snapshotPoses();
    // Drawn poses a fraction (0..1) of the way from the remembered poses to the current.
    void blendPoses(float fraction);

    // A new run from the start: the hero, the falling box, the crate and the spinning rock
    // go back to where the level put them, at rest; the result and the pause clear, the
    // timer restarts and the camera jumps behind the hero. Render settings stay.
    void startNewRun();

    // What the passes follow of the player's drawing switches, handed down by the frame loop
    // before it draws each frame.
    struct DrawSwitches {
        bool wireframe = false;      // the frame is drawn as lines: the shadow pass redraws its
                                     // still map when this changes
        bool frustumCulling = true;  // the main pass skips what the camera cannot see
    };
    DrawSwitches drawSwitches;

    // Depth from the sun into the bound shadow map: every caster, drawn now, as one. The
    // frame draws renderShadows; this uncached draw is what the map it keeps must equal.
    void renderDepth(Shader* shader);
    // The shadow pass as the frame draws it, with the depth program in use and the viewport
    // on the maps: the still casters go into the still map only when the sun's box or one of
    // them has moved, and are copied from there into the frame's map, over which what moves
    // is drawn every frame. Leaves the frame's map bound.
    struct ShadowMaps {
        GLuint stillFramebuffer = 0;
        GLuint stillTexture = 0;
        GLuint framebuffer = 0;  // the map the main pass reads
        GLuint texture = 0;
        int size = 0;  // texels, both maps
    };
    void renderShadows(Shader* shader, const ShadowMaps& maps);
    // Whether the object may move from one frame to the next, and so is drawn into the
    // frame's shadow map every frame instead of into the still map.
    bool isMover(const SceneObject* object) const;
    // The lit scene from the camera into the bound target.
    void render(Shader* shader);
    // The sun's marker and the four arrows.
    void renderLightSources(Shader* shader);

    // A rock touched by the player's capsule loses the run.
    void onShapeHit(const physics::ControllerShapeHit& hit) override;
    void onControllerHit(const physics::ControllersHit& hit) override {}
    void onObstacleHit(const physics::ControllerObstacleHit& hit) override {}

    // Why the level cannot be played, in one line naming the file or the node; empty when
    // it can. When set, construction stopped before anything was built and start-up ends.
    std::string levelError;

    // The level file this scene was built from: its track's, and that track's number.
    std::string levelFile;
    int trackNumber = 1;

    GLFWwindow* window = nullptr;
    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<std::unique_ptr<Light>> lights;
    std::unique_ptr<Camera> camera;
    std::vector<std::unique_ptr<Texture>> textures;
    std::vector<std::unique_ptr<Texture>> crashFrames;
    std::vector<std::unique_ptr<Texture>> waterFrames;
    std::vector<std::unique_ptr<SceneObject>> arrows;
    Plome* player = nullptr;
    SceneObject* ground = nullptr;
    SceneObject* finishLine = nullptr;
    SceneObject* monitor = nullptr;
    SceneObject* water = nullptr;
    SceneObject* fence = nullptr;  // after the monitor in `objects`, when the level has one
    std::unique_ptr<Cube> cube;
    // A rock turning in the air over the track, drawn after the list; no physics.
    std::unique_ptr<Geometry> spinningRock;
    // Builds of the main program for one kind of surface each. The main pass, given the main
    // program, draws every object with the build for its kind instead: a software
    // rasterizer pays for both sides of every branch at every pixel. Empty builds leave
    // everything to the program the pass is given.
    struct SurfacePrograms {
        std::unique_ptr<Shader> plain;   // opaque, without a normal map
        std::unique_ptr<Shader> mapped;  // opaque, normal-mapped
        std::unique_ptr<Shader> water;   // the blended water
        std::unique_ptr<Shader> faded;   // opaque, a decoration fading out: a screen door
    };
    SurfacePrograms surfacePrograms;
    Shader* mainProgram = nullptr;  // the program the builds are made from

    // The ground's height under a point, for the chase camera's floor.
    TerrainHeight terrainHeight;
    // The arrows, ring, arch and monitor, faded out while they hide the hero from the chase.
    DecorationFade decorationFade;

    physics::ControllerManager* controllerManager = nullptr;
    physics::Foundation* foundation = nullptr;
    physics::Physics* physics = nullptr;
    physics::World* pxScene = nullptr;
    physics::Cooking* cooking = nullptr;

    bool shadowMapping = true;
    bool normalMapping = true;
    bool transparency = true;
    // The result as the run last left it, where the rest of the game reads it: set only by
    // the run's transitions (the run writes them after each one).
    bool gameOver = false;
    bool gameWon = false;
    // The run on this track: its state, clock, gates, record rule, splits and result.
    trial::Run run;
    // The rock the hero touched, drawn flashing and then tinted until the result clears;
    // null when no rock ended the run.
    const SceneObject* hitRock = nullptr;
    // The hero stands on the crate in a run still going, its centre off the lid's middle
    // that wins: the overlay points it at the green spot.
    bool standsOffTheWinSpot() const;
    // Where the winning spot lies from the hero, by his facing, while he stands off it on
    // the crate: from behind him the camera cannot show whether it is in front of him or
    // behind. None while standsOffTheWinSpot is false.
    WinSpotWay wayToTheWinSpot() const;
    // The best run raced as a ghost, and the recording of this one.
    Ghost ghost;
    // The run last ended on this track, won or lost, kept to be watched again.
    trial::LastRun lastRun;

    std::vector<physics::RigidStatic*> rockActors;
    float skyTime = 0.0f;  // seconds the clouds have drifted; the frame loop holds it in a pause
    float videoTimer = 0.0f;  // seconds since the animated textures last advanced
    double stepAccumulator = 0.0;  // seconds of frame time not yet stepped, under kStepTime
    float stepFraction = 0.0f;     // stepAccumulator in steps: where the drawn poses stand
    double inputStepTime = -1.0;   // the input clock's time the last step acted at; none yet
    uint32_t crashFrameIndex = 0;
    uint32_t waterFrameIndex = 0;

    // The sun's box and what the still shadow map holds.
    ShadowCache shadowCache;

    // Draw calls issued by the last main pass; lets tests see what culling saved.
    uint32_t mainPassDrawCount = 0;

    // Sound events recorded by the updates since the frame loop last took them; it plays
    // and clears them once per frame.
    std::vector<GameEvent> events;

private:
    // An axis-aligned box in an object's own frame.
    struct Bounds {
        vec3 min = vec3(0.0f);
        vec3 max = vec3(0.0f);
    };

    // The rules of one update; `update` wraps them to hear how a run ends.
    void applyRules(float deltaTime);
    // A run that ended in this update is heard once: a crash at the rock, a splash where
    // the hero fell, or the win.
    void recordOutcome(const trial::Run::StepEnd& end);
    void loadVideoFrames();
    static Bounds meshBounds(const Geometry* geometry);
    void computeObjectBounds();
    bool isInView(size_t index, const Frustum& frustum) const;
    // False when the world cannot be made (the messages are printed).
    bool createPhysicsWorld();
    void createPhysicsActors();
    // The programs one pass draws with, by kind of surface; in the shadow pass all one.
    struct PassPrograms {
        Shader* given = nullptr;  // the pass's own program, which gets the pass's uniforms too
        Shader* plain = nullptr;
        Shader* mapped = nullptr;
        Shader* water = nullptr;
        Shader* faded = nullptr;  // none: a fading object is drawn whole until it is gone
    };
    void setPassUniforms(Shader* shader, const mat4& view, const mat4& projection);
    // Which shadow casters a pass draws: the main pass and renderDepth draw all; the
    // frame's shadow pass draws the still ones into the still map and the movers over them.
    enum class Casters { All, Still, Movers };
    void drawObjects(const PassPrograms& programs, const mat4& view, const mat4& projection, bool cullToView,
                     Casters casters = Casters::All);
    // Where the sun's shadow camera would hover over the hero, in the light's frame.
    vec3 wantedLightEye() const;
    // The patches of the frame's shadow map that the movers can have drawn on.
    void collectMoverPatches(int texels);
    mat4 lightView() const;
    mat4 cameraView() const;
    mat4 cameraProjection() const;

    // A simulated body as the level starts it.
    struct BodyStart {
        physics::RigidDynamic* actor = nullptr;
        physics::Transform pose;
        physics::Vec3 linearVelocity{0.0f};
        physics::Vec3 angularVelocity{0.0f};
    };
    void rememberStart();

    std::vector<Bounds> objectBounds;  // one per entry of objects
    Bounds spinningRockBounds;
    std::vector<const SceneObject*> stillCastersNow;  // the shadow pass's, kept to spare allocations
    std::vector<mat4> stillPosesNow;
    bool shadowsInWireframe = false;  // the still map was drawn as lines
    std::vector<BodyStart> bodyStarts;  // the falling box and the crate
    mat4 spinningRockStart = mat4(1.0f);
    // After a result the hero still comes to rest: sinks into the lake, lands on the crate.
    void settleAfterResult(float deltaTime);
    // R after a fall: the hero stands on the track again at `spot`, the camera behind him.
    void backOnTrack(const trial::TrackSpot& spot);

    // Where the first rock the hero touched in this update stands: the crash is heard there.
    vec3 rockHitPosition = vec3(0.0f);
};

// Cooks the mesh's CPU copies into a collision mesh; null when cooking fails.
physics::TriangleMesh* cookTerrainMesh(const Mesh* mesh, physics::Physics* physics, physics::Cooking* cooking);

}  // namespace quarn::scene
