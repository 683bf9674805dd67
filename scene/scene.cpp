#include "scene/scene.h"

#include <assimp/light.h>
#include <assimp/scene.h>

#include "gfx/model.h"

#include <cstdio>
#include <string>

namespace quarn::scene {

namespace {

// The level's textures, in the order the objects index them.
const struct {
    const wchar_t* path;
    GLuint unit;
} kLevelTextures[] = {
    {L"Texture/pusheen.png", 0},      // 0: emblem on banner, monitor and arrows
    {L"Texture/cfur01.jpg", 0},       // 1: the player's fur
    {L"Texture/sky1Tex.jpg", 0},      // 2
    {L"Texture/snow.jpg", 0},         // 3: terrain, torus
    {L"Texture/snow-normal.jpg", 2},  // 4
    {L"Texture/ground07.jpg", 0},     // 5: rocks
    {L"Texture/wood16.jpg", 0},       // 6: crates
    {L"Texture/wood16n.jpg", 2},      // 7: crate normal map
    {L"Texture/Water.png", 0},        // 8: water until the first frame advance
    {L"Texture/ground07n.jpg", 2},    // 9: rock normal map
};

constexpr int kCrashFrameCount = 14;
constexpr int kWaterFrameCount = 16;

// scene00421.png, scene00431.png, ... in steps of ten.
std::wstring crashFramePath(int index) {
    wchar_t path[64] = {};
    std::swprintf(path, 64, L"Texture/video/crash/scene%05d.png", 421 + 10 * index);
    return path;
}

// Water01.png to Water16.png.
std::wstring waterFramePath(int number) {
    wchar_t path[64] = {};
    std::swprintf(path, 64, L"Texture/video/water/Water%02d.png", number);
    return path;
}

void overrideFirstMaterial(Geometry& object, float shininess) {
    if (object.model->meshes.empty()) {
        return;
    }
    Material& material = object.model->meshes[0]->material;
    material.ambient = vec3(0.8f);
    material.diffuse = vec3(0.8f);
    material.specular = vec3(0.8f);
    material.shininess = shininess;
}

// The nodes without which there is nothing to play: the hero's body, the ground it walks
// on and the crate whose position is the finish. Every other node only adds to the picture.
const struct {
    const char* node;
    const char* role;
} kRequiredNodes[] = {
    {"PlomeBody", "the player's body"},
    {"Boden", "the ground"},
    {"Cube", "the crate at the finish"},
};

// Whether importing node yields geometry: a leaf brings its own meshes, a group those of
// its direct children (the rule the model import follows).
bool hasMeshes(const aiNode* node) {
    if (node->mNumChildren == 0) {
        return node->mNumMeshes > 0;
    }
    for (unsigned int i = 0; i < node->mNumChildren; ++i) {
        if (node->mChildren[i]->mNumMeshes > 0) {
            return true;
        }
    }
    return false;
}

// One line saying why the level file cannot be played, or empty when it can. Uses the
// import session's parse, so the file is still read only once.
std::string findLevelFault(const std::string& path) {
    std::string errorText;
    const aiScene* level = ImportSession::activeScene(path, errorText);
    if (level == nullptr) {
        // The importer's text may span lines; the report stays on one.
        for (char& c : errorText) {
            c = (c == '\n' || c == '\r') ? ' ' : c;
        }
        return "Level file " + path + " could not be imported: " + errorText;
    }
    if (level->mRootNode == nullptr) {
        return "Level file " + path + " has no root node";
    }
    for (const auto& required : kRequiredNodes) {
        const aiNode* node = findNode(level->mRootNode, required.node);
        if (node == nullptr) {
            return "Level file " + path + " lacks node " + required.node + " (" + required.role + ")";
        }
        if (!hasMeshes(node)) {
            return "Level file " + path + ": node " + required.node + " (" + required.role + ") has no mesh";
        }
    }
    return "";
}

// Stands in for the level's light when the file holds none.
std::unique_ptr<Light> makeDefaultLight(GLFWwindow* window) {
    aiLight light;
    light.mType = aiLightSource_DIRECTIONAL;
    light.mColorDiffuse = aiColor3D(1.0f, 1.0f, 1.0f);
    light.mColorSpecular = aiColor3D(1.0f, 1.0f, 1.0f);
    return std::make_unique<Light>(window, &light);
}

}  // namespace

std::vector<std::string> levelImagePaths() {
    std::vector<std::wstring> wide;
    for (const auto& entry : kLevelTextures) {
        wide.emplace_back(entry.path);
    }
    for (int i = 0; i < kCrashFrameCount; ++i) {
        wide.push_back(crashFramePath(i));
    }
    for (int i = 1; i <= kWaterFrameCount; ++i) {
        wide.push_back(waterFramePath(i));
    }
    // The names are plain ASCII.
    std::vector<std::string> paths;
    for (const std::wstring& path : wide) {
        paths.emplace_back(path.begin(), path.end());
    }
    return paths;
}

Scene::Scene(GLFWwindow* window, Shader* mainShader, physics::Physics* physics, physics::Foundation* foundation,
             physics::Cooking* cooking, const trial::Track& track)
    : levelFile(track.levelFile), trackNumber(track.number), window(window), foundation(foundation),
      physics(physics), cooking(cooking), run(track) {
    run.mirrorResultInto(&gameOver, &gameWon);
    mainProgram = mainShader;
    surfacePrograms.plain = mainShader->variant("#define OPAQUE_SURFACES\n#define UNMAPPED_SURFACES\n");
    surfacePrograms.mapped = mainShader->variant("#define OPAQUE_SURFACES\n");
    surfacePrograms.water = mainShader->variant("#define WATER_SURFACE\n");
    surfacePrograms.faded = mainShader->variant("#define OPAQUE_SURFACES\n#define SCREEN_DOOR\n");
    glUseProgram(mainShader->program);
    // Every object below comes from the one level file: parse it once.
    ImportSession imports;
    std::string errorText;

    // 0. A level that cannot be played is not built at all; start-up reports it and stops.
    levelError = findLevelFault(levelFile);
    if (!levelError.empty()) {
        return;
    }

    // The gates a record run passes; a level without them plays, but keeps no records.
    run.setCheckpoints(trial::Checkpoints::load(levelFile));
    run.setCorridor(trial::Corridor::load(levelFile));
    // Kept for this launch only until start-up points them at the player's files.
    run.useRecords(trial::BestTime(), trial::SegmentBests(run.checkpoints().table().size() + 1));

    // 1. The physics world comes first: the player's controller needs its manager.
    if (!createPhysicsWorld()) {
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // 2. Lights and camera.
    lights = loadLights(window, levelFile);
    if (lights.empty()) {
        std::fprintf(stderr, "The level holds no light: using a default white sun\n");
        std::fflush(stderr);
        lights.push_back(makeDefaultLight(window));
    }
    camera = std::make_unique<Camera>(vec3(0.0f, 1.0f, 2.0f), vec3(0.0f, 0.0f, -1.0f), vec3(0.0f, 1.0f, 0.0f),
                                      mainShader, window);

    // 3. Textures and animation frames.
    for (const auto& entry : kLevelTextures) {
        textures.push_back(std::make_unique<Texture>(entry.path, entry.unit));
    }
    loadVideoFrames();

    // 4. The player, the falling box and the level's objects, in their fixed order.
    auto plome = std::make_unique<Plome>(mainShader, window, levelFile, textures[1].get(), physics,
                                         controllerManager, this, mat4(1.0f));
    player = plome.get();
    player->events = &events;
    overrideFirstMaterial(*player, 10.0f);
    objects.push_back(std::move(plome));

    cube = std::make_unique<Cube>(mat4(1.0f), mainShader, window, textures[6].get());

    auto add = [&](const char* node, int texture, int normalMap = -1) -> Geometry* {
        std::unique_ptr<Geometry> object;
        if (normalMap >= 0) {
            object = std::make_unique<Geometry>(mainShader, window, levelFile, node, textures[texture].get(),
                                                textures[normalMap].get(), mat4(1.0f));
        } else {
            object = std::make_unique<Geometry>(mainShader, window, levelFile, node, textures[texture].get(),
                                                mat4(1.0f));
        }
        Geometry* raw = object.get();
        objects.push_back(std::move(object));
        return raw;
    };
    Geometry* boden = add("Boden", 3);
    ground = boden;
    // The track runs towards -z and the chase camera looks along it: the ground is drawn from
    // the start's end on, near to far, so the depth test spares most of what lies behind a
    // nearer slope its shading. The collision keeps the file's order.
    for (const std::unique_ptr<Mesh>& mesh : boden->model->meshes) {
        mesh->sortDrawOrder(boden->modelMatrix, vec3(0.0f, 0.0f, -1.0f));
    }
    terrainHeight = TerrainHeight(*boden);
    camera->terrain = &terrainHeight;
    finishLine = add("FinishLine", 0);
    for (int i = 1; i <= 12; ++i) {
        decorationFade.addRock(add(("Rock" + std::to_string(i)).c_str(), 5, 9), kRockRadius);
    }
    Geometry* torus = add("Torus", 3);
    water = add("Water", 8);
    run.setLake(water != nullptr);
    add("Cube", 6, 7);
    Geometry* monitorObject = add("Monitor1", 0);
    monitor = monitorObject;
    overrideFirstMaterial(*monitorObject, 1.0f);
    // The fence behind the start, where the level has one: it shows the wall that stops a
    // hero walking back.
    if (const aiScene* level = ImportSession::activeScene(levelFile, errorText); level != nullptr &&
        level->mRootNode != nullptr && findNode(level->mRootNode, "Fence") != nullptr) {
        fence = add("Fence", 6);
    }
    for (const Geometry* decoration : {static_cast<Geometry*>(finishLine), torus, monitorObject,
                                       static_cast<Geometry*>(fence)}) {
        if (decoration != nullptr) {
            decorationFade.add(decoration);
        }
    }

    for (int i = 0; i < 4; ++i) {
        const std::string node = "Pfeil" + std::to_string(i);
        arrows.push_back(
            std::make_unique<Geometry>(mainShader, window, levelFile, node.c_str(), textures[0].get(), mat4(1.0f)));
        decorationFade.add(static_cast<Geometry*>(arrows.back().get()));
    }

    // 5. Collision for everything that exists now.
    createPhysicsActors();
    computeObjectBounds();

    // 6. A rock hanging in the air above the track, offset in its node's own frame.
    mat4 offset(1.0f);
    offset[3] = vec4(10.0f, 25.0f, 1.0f, 1.0f);
    spinningRock = std::make_unique<Geometry>(mainShader, window, levelFile, "Rock1", textures[5].get(),
                                              textures[9].get(), mat4(1.0f));
    spinningRock->modelMatrix = spinningRock->modelMatrix * offset;
    spinningRockBounds = meshBounds(spinningRock.get());

    // 7. What a new run goes back to; everything is drawn where it starts.
    rememberStart();
    ghost.startRun(*player);
    snapshotPoses();
}

Scene::~Scene() {
    player = nullptr;
    cube.reset();
    ground = nullptr;
    finishLine = nullptr;
    fence = nullptr;
    water = nullptr;
    monitor = nullptr;
    objects.clear();
    lights.clear();
    rockActors.clear();
    arrows.clear();
    spinningRock.reset();
    waterFrames.clear();
    crashFrames.clear();
    textures.clear();
    camera.reset();
}

// The box around a mesh's vertices in the object's own frame; empty for no vertices.
Scene::Bounds Scene::meshBounds(const Geometry* geometry) {
    Bounds bounds;
    bool first = true;
    if (geometry == nullptr) {
        return bounds;
    }
    for (const std::unique_ptr<Mesh>& mesh : geometry->model->meshes) {
        for (size_t i = 0; i + 2 < mesh->positions.size(); i += 3) {
            const vec3 p(mesh->positions[i], mesh->positions[i + 1], mesh->positions[i + 2]);
            bounds.min = first ? p : glm::min(bounds.min, p);
            bounds.max = first ? p : glm::max(bounds.max, p);
            first = false;
        }
    }
    return bounds;
}

void Scene::computeObjectBounds() {
    // The player's limbs swing out of the body's box; a margin keeps them in.
    constexpr float kPlayerMargin = 2.0f;  // metres
    for (const std::unique_ptr<SceneObject>& object : objects) {
        Bounds bounds = meshBounds(dynamic_cast<const Geometry*>(object.get()));
        if (object.get() == player) {
            bounds.min -= vec3(kPlayerMargin);
            bounds.max += vec3(kPlayerMargin);
        }
        objectBounds.push_back(bounds);
    }
}

void Scene::loadVideoFrames() {
    for (int i = 0; i < kCrashFrameCount; ++i) {
        crashFrames.push_back(std::make_unique<Texture>(crashFramePath(i), 0));
    }
    for (int i = 1; i <= kWaterFrameCount; ++i) {
        auto frame = std::make_unique<Texture>(waterFramePath(i), 0);
        frame->repeat = true;
        waterFrames.push_back(std::move(frame));
    }
}

}  // namespace quarn::scene
