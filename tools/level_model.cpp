#include "tools/level_model.h"

#include "tools/image.h"
#include "tools/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quarn::levelgen {

// Shoulders on the body's flanks, hips under the belly: the arms hang beside the body and
// the legs below it, so both swing in plain sight of the chase camera. The game adds
// `correction` to x when it reads the node, so the node sits that much further right.
const LimbPivot kLimbPivots[4] = {
    {"LeftHand", {0.84f, 0.0f, 0.25f}, 0.7f},
    {"RightHand", {-0.84f, 0.0f, 0.25f}, 0.7f},
    {"LeftLeg", {0.42f, 0.0f, -0.62f}, 1.25f},
    {"RightLeg", {-0.42f, 0.0f, -0.62f}, -1.25f},
};

namespace {

constexpr float kTerrainScale = 125.0f;

glm::mat4 translation(const glm::vec3& t) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(t, 1.0f);
    return m;
}

// Rotation whose columns are the given axes (x, y, z of the local frame in world terms).
glm::mat4 basis(const glm::vec3& x, const glm::vec3& y, const glm::vec3& z) {
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x, 0.0f);
    m[1] = glm::vec4(y, 0.0f);
    m[2] = glm::vec4(z, 0.0f);
    return m;
}

void addMaterials(ColladaWriter& writer) {
    writer.addMaterial({"snow", glm::vec3(0.6f), glm::vec3(0.95f, 0.97f, 1.0f), glm::vec3(0.35f), 16.0f});
    writer.addMaterial({"marker", glm::vec3(0.3f), glm::vec3(1.0f, 0.45f, 0.1f), glm::vec3(0.3f), 16.0f});
    writer.addMaterial({"fur", glm::vec3(0.8f), glm::vec3(0.8f), glm::vec3(0.8f), 10.0f});
    writer.addMaterial({"eyeWhite", glm::vec3(0.8f), glm::vec3(1.0f), glm::vec3(0.9f), 40.0f});
    writer.addMaterial({"eyeDark", glm::vec3(0.05f), glm::vec3(0.04f, 0.04f, 0.07f), glm::vec3(0.9f), 60.0f});
    writer.addMaterial({"cheek", glm::vec3(0.5f), glm::vec3(1.0f, 0.55f, 0.65f), glm::vec3(0.2f), 10.0f});
    writer.addMaterial({"rock", glm::vec3(0.4f), glm::vec3(0.8f), glm::vec3(0.15f), 8.0f});
    writer.addMaterial({"wood", glm::vec3(0.5f), glm::vec3(0.9f), glm::vec3(0.2f), 12.0f});
    writer.addMaterial({"emblem", glm::vec3(0.6f), glm::vec3(1.0f), glm::vec3(0.3f), 16.0f});
    writer.addMaterial({"ice", glm::vec3(0.6f), glm::vec3(0.85f, 0.93f, 1.0f), glm::vec3(0.7f), 40.0f});
    writer.addMaterial({"water", glm::vec3(0.5f), glm::vec3(0.85f, 0.93f, 1.0f), glm::vec3(0.9f), 64.0f});
    writer.addMaterial({"screen", glm::vec3(0.8f), glm::vec3(0.8f), glm::vec3(0.8f), 1.0f});
    writer.addMaterial({"frame", glm::vec3(0.2f), glm::vec3(0.25f, 0.27f, 0.3f), glm::vec3(0.5f), 20.0f});
    writer.addMaterial({"arrow", glm::vec3(0.8f), glm::vec3(1.0f, 0.8f, 0.2f), glm::vec3(0.5f), 16.0f});
}

// Orange poles along both edges of the track, so its line reads from afar. Drawn only: the
// ground's collision is its first mesh.
MeshPart edgeMarkers(const LevelLayout& layout) {
    MeshPart part;
    part.material = "marker";
    part.positionDecimals = 5;
    float next = 6.0f;
    float along = 0.0f;
    for (size_t i = 1; i < layout.track.size(); ++i) {
        const Waypoint& a = layout.track[i - 1];
        const Waypoint& b = layout.track[i];
        const glm::vec2 d(b.x - a.x, b.z - a.z);
        const float len = glm::length(d);
        along += len;
        if (along < next) {
            continue;
        }
        next += 12.0f;  // one pair every 12 m
        const glm::vec2 left = glm::vec2(d.y, -d.x) / len;
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec2 xz = glm::vec2(b.x, b.z) + left * side * (layout.trackHalfWidth + 0.45f);
            const float ground = terrainHeight(layout, xz.x, xz.y);
            addCylinder(part, glm::vec3(xz.x, ground - 0.3f, xz.y), glm::vec3(xz.x, ground + 1.3f, xz.y), 0.07f, 6);
        }
    }
    setAllUvs(part, glm::vec2(0.5f));
    // To the ground's local frame (see buildTerrainMesh).
    const glm::vec3 o = layout.terrainOrigin;
    for (glm::vec3& p : part.positions) {
        p = glm::vec3((p.x - o.x) / kTerrainScale, -(p.z - o.z) / kTerrainScale, (p.y - o.y) / kTerrainScale);
    }
    for (glm::vec3& n : part.normals) {
        n = glm::vec3(n.x, -n.z, n.y);
    }
    return part;
}

void addTerrain(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "Boden";
    // T(origin) · Rx(-90°) · S(125), written with exact zeros and ones.
    node.matrix = translation(layout.terrainOrigin) *
                  basis(glm::vec3(kTerrainScale, 0, 0), glm::vec3(0, 0, -kTerrainScale), glm::vec3(0, kTerrainScale, 0));
    node.parts.push_back(buildTerrainMesh(layout, "snow"));
    node.parts.push_back(edgeMarkers(layout));
    writer.addNode(std::move(node));
}

// The hero, a furry snow creature, in its body frame: x its left, -y its front, z up. An egg
// of a body from 0.8 m under the capsule's centre to its top, with ears, a face on the front,
// arms beside it and legs under it; with its limbs it fills the 2 m x 2.6 m capsule.
constexpr float kBodyBottom = -0.8f;  // metres, body frame
constexpr float kBodyTop = 1.22f;
constexpr float kBodyWidth = 0.8f;    // half width, x
constexpr float kBodyDepth = 0.74f;   // half depth, y
constexpr float kFurPerMetre = 1.2f;  // fur texture repeats per metre

glm::vec3 bodySurface(const glm::vec3& d) {
    const float centre = 0.5f * (kBodyTop + kBodyBottom);
    const float half = 0.5f * (kBodyTop - kBodyBottom);
    // A little more belly below the middle, and a soft tufted outline.
    const float belly = d.z < 0.0f ? 1.0f + 0.07f * std::sin(-d.z * 3.14159265f) : 1.0f;
    const float tuft = 1.0f + 0.025f * periodicNoise(d.x * 3.0f + 7.0f, d.y * 3.0f + d.z * 2.0f + 7.0f, 64, 5U);
    return glm::vec3(d.x * kBodyWidth * belly, d.y * kBodyDepth * belly, centre + d.z * half) * tuft;
}

void addHero(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode body;
    body.name = "PlomeBody";
    // T(b) · Rx(-90°) · Rz(180°): body z is world up, body -y world -z, body x world -x.
    body.matrix = translation(layout.start) * basis(glm::vec3(-1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));

    MeshPart fur;
    fur.material = "fur";
    addCubeBlob(fur, glm::vec3(0.0f), 6, bodySurface, 0.85f, kFurPerMetre);
    // Two pointed ears on top.
    for (float side : {-1.0f, 1.0f}) {
        addCubeBlob(fur, glm::vec3(side * 0.4f, 0.05f, 1.08f), 2, [side](const glm::vec3& d) {
            const float point = d.z > 0.0f ? 1.0f - 0.45f * d.z * d.z : 1.0f;
            return glm::vec3(d.x * 0.15f * point + side * 0.05f * std::max(d.z, 0.0f), d.y * 0.11f * point, d.z * 0.24f);
        }, 0.15f, kFurPerMetre);
    }
    fur.smoothNormals();
    body.parts.push_back(std::move(fur));

    // The face: big eyes with dark pupils and a glint of white, a nose and pink cheeks.
    MeshPart whites;
    whites.material = "eyeWhite";
    MeshPart darks;
    darks.material = "eyeDark";
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 eye(side * 0.29f, -0.6f, 0.6f);
        addBlob(whites, eye, 5, 8, [](const glm::vec3& d) { return d * glm::vec3(0.17f, 0.11f, 0.21f); });
        addBlob(darks, eye + glm::vec3(side * -0.02f, -0.08f, -0.03f), 5, 8,
                [](const glm::vec3& d) { return d * glm::vec3(0.1f, 0.06f, 0.13f); });
        addBlob(whites, eye + glm::vec3(side * -0.05f, -0.14f, 0.04f), 3, 6,
                [](const glm::vec3& d) { return d * 0.03f; });
    }
    addBlob(darks, glm::vec3(0.0f, -0.72f, 0.36f), 5, 8, [](const glm::vec3& d) { return d * glm::vec3(0.09f, 0.06f, 0.06f); });
    MeshPart cheeks;
    cheeks.material = "cheek";
    for (float side : {-1.0f, 1.0f}) {
        addBlob(cheeks, glm::vec3(side * 0.46f, -0.56f, 0.3f), 4, 8,
                [](const glm::vec3& d) { return d * glm::vec3(0.13f, 0.05f, 0.08f); });
    }
    for (MeshPart* p : {&whites, &darks, &cheeks}) {
        setAllUvs(*p, glm::vec2(0.5f));
        body.parts.push_back(std::move(*p));
    }
    writer.addNode(std::move(body));

    for (const LimbPivot& limb : kLimbPivots) {
        ColladaNode node;
        node.name = limb.node;
        // The game reads (d.x + c, d.z, d.y) as the offset, d = node - body centre.
        node.matrix = translation(layout.start +
                                  glm::vec3(limb.pivot.x - limb.correction, limb.pivot.z, limb.pivot.y));
        MeshPart part;
        part.material = "fur";
        const bool arm = limb.node[std::string(limb.node).size() - 1] == 'd';
        if (arm) {
            // From the shoulder down the flank to a round paw at the belly, just outside the body.
            const float out = limb.pivot.x > 0.0f ? 0.04f : -0.04f;
            addCubeBlob(part, glm::vec3(out, 0.0f, -0.36f), 3,
                        [](const glm::vec3& d) { return d * glm::vec3(0.17f, 0.17f, 0.42f); }, 0.25f, kFurPerMetre);
            addCubeBlob(part, glm::vec3(out * 1.5f, -0.04f, -0.72f), 2,
                        [](const glm::vec3& d) { return d * 0.13f; }, 0.13f, kFurPerMetre);
        } else {
            // A sturdy leg with a broad foot whose sole is at the capsule's bottom (1.35 below centre).
            addCubeBlob(part, glm::vec3(0.0f, 0.0f, -0.32f), 3,
                        [](const glm::vec3& d) { return d * glm::vec3(0.21f, 0.21f, 0.36f); }, 0.26f, kFurPerMetre);
            addCubeBlob(part, glm::vec3(0.0f, -0.12f, -0.62f), 2,
                        [](const glm::vec3& d) { return d * glm::vec3(0.24f, 0.34f, 0.1f); }, 0.2f, kFurPerMetre);
        }
        part.smoothNormals();
        node.parts.push_back(std::move(part));
        writer.addNode(std::move(node));
    }
}

// A boulder: the intersection of a dozen planes at random tilts and distances (a chipped
// block), with a flat underside and a little surface noise, all inside the 0.7 m collider
// but for a couple of centimetres. Each rock draws its own planes.
void addRocks(const LevelLayout& layout, ColladaWriter& writer) {
    constexpr int kPlanes = 14;
    constexpr float kOuter = 0.72f;  // metres: at most 2 cm outside the collider
    for (size_t i = 0; i < layout.rocks.size(); ++i) {
        ColladaNode node;
        node.name = "Rock" + std::to_string(i + 1);
        node.matrix = translation(layout.rocks[i]);
        MeshPart part;
        part.material = "rock";
        const uint32_t seed = 900U + static_cast<uint32_t>(i) * 31U;
        std::vector<glm::vec4> planes;  // outward normal, distance
        for (int k = 0; k < kPlanes; ++k) {
            const float z = 2.0f * hashUnit(static_cast<uint32_t>(k), 1U, seed) - 1.0f;
            const float a = 6.2831853f * hashUnit(static_cast<uint32_t>(k), 2U, seed);
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            const glm::vec3 n(r * std::cos(a), r * std::sin(a), z);
            planes.emplace_back(n, 0.52f + 0.14f * hashUnit(static_cast<uint32_t>(k), 3U, seed));
        }
        // Settled on the snow: a flat face below, a squat or a tall stone by turns.
        planes.emplace_back(glm::vec3(0.0f, -1.0f, 0.0f), 0.42f + 0.12f * hashUnit(0U, 4U, seed));
        const float squat = 0.85f + 0.15f * hashUnit(0U, 5U, seed);
        addCubeBlob(part, glm::vec3(0.0f), 4, [&planes, squat, i](const glm::vec3& d) {
            float r = kOuter;
            for (const glm::vec4& p : planes) {
                const float facing = glm::dot(d, glm::vec3(p));
                if (facing > 1e-3f) {
                    r = std::min(r, p.w / facing);
                }
            }
            const float grain = 1.0f + 0.03f * periodicNoise(d.x * 4.0f + static_cast<float>(i), d.y * 4.0f + d.z * 3.0f, 64, 17U);
            glm::vec3 q = d * r * grain;
            q.y *= squat;
            const float len = glm::length(q);
            return len > kOuter ? q * (kOuter / len) : q;
        }, 0.6f, 1.0f);
        part.smoothNormals();
        node.parts.push_back(std::move(part));
        writer.addNode(std::move(node));
    }
}

void addCrate(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "Cube";
    node.matrix = translation(layout.crate);
    MeshPart part;
    part.material = "wood";
    addBox(part, glm::vec3(0.0f), glm::vec3(0.8f));
    node.parts.push_back(std::move(part));
    writer.addNode(std::move(node));
}

// A wooden fence across the ridge just behind the start: what stops a hero walking back.
void addFence(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "Fence";
    // The game's wall stands 3 m behind the hero's start; the fence just beyond it, so a hero
    // backing into the wall seems to touch the fence. Its foot is on the snow at the start.
    const float surface = layout.start.y - 1.35f;
    node.matrix = translation(glm::vec3(layout.start.x, surface, layout.start.z + 3.15f));
    MeshPart part;
    part.material = "wood";
    // Posts a metre high (sunk a metre more, for the shoulders either side), every 1.6 m
    // across the flat top and its shoulders, and two rails: low enough to stay under the
    // chase camera's view of the start.
    const float half = layout.trackHalfWidth + 1.2f;
    const int posts = 7;
    for (int i = 0; i < posts; ++i) {
        const float x = -half + 2.0f * half * static_cast<float>(i) / static_cast<float>(posts - 1);
        addBox(part, glm::vec3(x, 0.0f, 0.0f), glm::vec3(0.1f, 1.0f, 0.1f), 0.5f);
    }
    for (float y : {0.4f, 0.85f}) {
        addBox(part, glm::vec3(0.0f, y, -0.14f), glm::vec3(half, 0.09f, 0.04f), 0.5f);
    }
    node.parts.push_back(std::move(part));
    writer.addNode(std::move(node));
}

void addTorus(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "Torus";
    node.matrix = translation(layout.torus);
    MeshPart part;
    part.material = "ice";
    // 4.3 m around, 0.35 m thick: the lower part sinks into the ridge, the opening is about
    // 7 m wide and 7 m high for the 2.6 m hero.
    addTorus(part, glm::vec3(0.0f), layout.torusAxis, 4.3f, 0.35f, 36, 9, glm::vec2(12.0f, 1.0f));
    node.parts.push_back(std::move(part));
    writer.addNode(std::move(node));
}

void addWater(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "Water";
    node.matrix = translation(glm::vec3(layout.terrainOrigin.x, layout.waterLevel, layout.terrainOrigin.z));
    MeshPart part;
    part.material = "water";
    // A 300 m square in 10 m cells; the water texture repeats every 10 m. Cells wholly under
    // the land are left out. Each vertex's normal is stretched to 1 + depth / 4 m, with the
    // lake's depth under it: the lit program tints the water by that length (and
    // renormalises the normal for lighting).
    const int cells = 30;
    const float half = 150.0f;
    const float step = 2.0f * half / static_cast<float>(cells);
    const float depthUnit = 4.0f;  // metres per unit of extra length
    auto ground = [&](float x, float z) {
        return terrainHeight(layout, layout.terrainOrigin.x + x, layout.terrainOrigin.z + z) - layout.waterLevel;
    };
    std::vector<int32_t> vertexAt(static_cast<size_t>((cells + 1) * (cells + 1)), -1);
    auto vertex = [&](int i, int j) {
        int32_t& index = vertexAt[static_cast<size_t>(j * (cells + 1) + i)];
        if (index < 0) {
            const float x = -half + step * static_cast<float>(i);
            const float z = -half + step * static_cast<float>(j);
            const float depth = glm::clamp(-ground(x, z), 0.0f, 8.0f);
            index = static_cast<int32_t>(part.addVertex(glm::vec3(x, 0.0f, z),
                                                        glm::vec3(0.0f, 1.0f + depth / depthUnit, 0.0f),
                                                        glm::vec2(x / 10.0f, -z / 10.0f)));
        }
        return static_cast<uint32_t>(index);
    };
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            const float x = -half + step * static_cast<float>(i);
            const float z = -half + step * static_cast<float>(j);
            float lowest = ground(x + 0.5f * step, z + 0.5f * step);
            for (int k = 0; k < 4; ++k) {
                lowest = std::min(lowest, ground(x + step * static_cast<float>(k & 1), z + step * static_cast<float>(k >> 1)));
            }
            if (lowest > 0.5f) {
                continue;
            }
            const uint32_t a = vertex(i, j);
            const uint32_t b = vertex(i + 1, j);
            const uint32_t c = vertex(i, j + 1);
            const uint32_t d = vertex(i + 1, j + 1);
            // Counter-clockwise from above: x then -z.
            part.addTriangle(a, c, b);
            part.addTriangle(b, c, d);
        }
    }
    node.parts.push_back(std::move(part));
    writer.addNode(std::move(node));
}

void addMonitor(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "Monitor1";
    node.matrix = translation(layout.monitor);
    const glm::vec3 n = layout.monitorNormal;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 right = glm::normalize(glm::cross(-n, up));
    const glm::mat4 frame = basis(right, up, n);

    // The screen: the first mesh, the whole animation frame on a 4.8 x 3.6 m face.
    MeshPart screen;
    screen.material = "screen";
    const float w = 2.4f;
    const float h = 1.8f;
    const glm::vec3 fn(0, 0, 1);
    const uint32_t a = screen.addVertex(glm::vec3(-w, -h, 0.06f), fn, glm::vec2(0, 0));
    const uint32_t b = screen.addVertex(glm::vec3(w, -h, 0.06f), fn, glm::vec2(1, 0));
    const uint32_t c = screen.addVertex(glm::vec3(w, h, 0.06f), fn, glm::vec2(1, 1));
    const uint32_t d = screen.addVertex(glm::vec3(-w, h, 0.06f), fn, glm::vec2(0, 1));
    screen.addTriangle(a, b, c);
    screen.addTriangle(a, c, d);
    screen.transform(frame);
    node.parts.push_back(std::move(screen));

    // Casing and a post down into the lake; coloured from the frames' dark bezel.
    MeshPart casing;
    casing.material = "frame";
    addBox(casing, glm::vec3(0.0f, 0.0f, -0.15f), glm::vec3(w + 0.2f, h + 0.2f, 0.2f));
    addBox(casing, glm::vec3(0.0f, -h - 0.2f - 6.0f, -0.2f), glm::vec3(0.18f, 6.0f, 0.18f));
    setAllUvs(casing, glm::vec2(0.01f, 0.01f));
    casing.transform(frame);
    node.parts.push_back(std::move(casing));
    writer.addNode(std::move(node));
}

// A disc of the emblem texture on either face of the banner.
void addEmblemDisc(MeshPart& part, const glm::vec3& centre, float radius, float facing) {
    std::vector<glm::vec2> outline;
    for (int i = 0; i < 32; ++i) {
        const float t = 6.2831853f * static_cast<float>(i) / 32.0f;
        outline.emplace_back(radius * std::cos(t), radius * std::sin(t));
    }
    MeshPart disc;
    disc.material = part.material;
    addExtrudedPolygon(disc, outline, 0.04f, glm::vec2(0.5f), glm::vec2(0.5f / radius));
    if (facing < 0.0f) {
        // Turned half round about the vertical, so the badge reads the right way from behind too.
        for (glm::vec3& p : disc.positions) {
            p = glm::vec3(-p.x, p.y, -p.z);
        }
        for (glm::vec3& nrm : disc.normals) {
            nrm = glm::vec3(-nrm.x, nrm.y, -nrm.z);
        }
    }
    const uint32_t base = static_cast<uint32_t>(part.positions.size());
    for (size_t i = 0; i < disc.positions.size(); ++i) {
        part.addVertex(disc.positions[i] + centre, disc.normals[i], disc.uvs[i]);
    }
    for (uint32_t idx : disc.indices) {
        part.indices.push_back(idx + base);
    }
}

void addFinishLine(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "FinishLine";
    node.matrix = translation(layout.finishLine);
    const glm::vec3 across = layout.finishAcross;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    const glm::vec3 back = glm::cross(across, up);
    const glm::mat4 frame = basis(across, up, back);

    // Posts just off the track edges and a banner 6.2-7.8 m up: above a hero jumping off the crate.
    MeshPart arch;
    arch.material = "emblem";
    const float span = layout.trackHalfWidth + 1.1f;
    addCylinder(arch, glm::vec3(-span, -4.0f, 0.0f), glm::vec3(-span, 8.2f, 0.0f), 0.22f, 10);
    addCylinder(arch, glm::vec3(span, -4.0f, 0.0f), glm::vec3(span, 8.2f, 0.0f), 0.22f, 10);
    addBox(arch, glm::vec3(0.0f, 7.0f, 0.0f), glm::vec3(span, 0.8f, 0.12f));
    // The badge's blue ring.
    setAllUvs(arch, glm::vec2(0.5f, 0.04f));
    addEmblemDisc(arch, glm::vec3(0.0f, 7.0f, 0.16f), 1.25f, 1.0f);
    addEmblemDisc(arch, glm::vec3(0.0f, 7.0f, -0.16f), 1.25f, -1.0f);
    arch.transform(frame);
    node.parts.push_back(std::move(arch));
    writer.addNode(std::move(node));
}

void addArrows(const LevelLayout& layout, ColladaWriter& writer) {
    // Arrow outline pointing +x, counter-clockwise: 3.2 m long, 1.8 m wide at the head.
    const std::vector<glm::vec2> outline = {
        {1.6f, 0.0f}, {0.2f, 0.9f}, {0.2f, 0.4f}, {-1.6f, 0.4f}, {-1.6f, -0.4f}, {0.2f, -0.4f}, {0.2f, -0.9f},
    };
    for (size_t i = 0; i < layout.arrows.size(); ++i) {
        ColladaNode node;
        node.name = "Pfeil" + std::to_string(i);
        node.matrix = translation(layout.arrows[i]);
        MeshPart part;
        part.material = "arrow";
        addExtrudedPolygon(part, outline, 0.3f, glm::vec2(0.5f), glm::vec2(0.0f));
        // Lies along the way with its face tipped 40° back towards the following camera.
        const glm::vec3 d = layout.arrowDirections[i];
        const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), d));  // arrow's local y
        const float tilt = 40.0f * 3.14159265f / 180.0f;
        const glm::vec3 faceUp = glm::vec3(0, 1, 0) * std::cos(tilt) - d * std::sin(tilt);
        const glm::vec3 along = glm::cross(side, faceUp);
        part.transform(basis(along, side, faceUp));
        node.parts.push_back(std::move(part));
        writer.addNode(std::move(node));
    }
}

void addSun(const LevelLayout& layout, ColladaWriter& writer) {
    ColladaNode node;
    node.name = "Sun";
    node.isLight = true;
    // The track's time of day; the game takes the light's colour from the file.
    node.lightColour = layout.sunColour;
    // Shines along local -z: (0, -0.8, 0.3) normalised, the way the game lights the level.
    const glm::vec3 z = -glm::normalize(glm::vec3(0.0f, -0.8f, 0.3f));
    const glm::vec3 x(1.0f, 0.0f, 0.0f);
    node.matrix = translation(glm::vec3(80.0f, 100.0f, -75.0f)) * basis(x, glm::cross(z, x), z);
    writer.addNode(std::move(node));
}

}  // namespace

void buildLevelModel(const LevelLayout& layout, ColladaWriter& writer) {
    addMaterials(writer);
    addHero(layout, writer);
    addTerrain(layout, writer);
    addFinishLine(layout, writer);
    addRocks(layout, writer);
    addTorus(layout, writer);
    addWater(layout, writer);
    addCrate(layout, writer);
    addMonitor(layout, writer);
    addArrows(layout, writer);
    addFence(layout, writer);
    addSun(layout, writer);
}

}  // namespace quarn::levelgen
