// The generated asset set as the game reads it: model nodes and transforms through Assimp with
// the game's import flags, images through DevIL, and the same bytes on every run.
#include "tools/level_layout.h"
#include "trial/corridor.h"

#include <IL/il.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using quarn::levelgen::levelLayout;

constexpr unsigned kGameFlags = aiProcess_CalcTangentSpace | aiProcess_Triangulate | aiProcess_FlipUVs;

const char* const kNodes[] = {
    "PlomeBody", "LeftHand", "RightHand", "LeftLeg", "RightLeg", "Boden", "FinishLine", "Rock1",
    "Rock2", "Rock3", "Rock4", "Rock5", "Rock6", "Rock7", "Rock8", "Rock9",
    "Rock10", "Rock11", "Rock12", "Torus", "Water", "Cube", "Monitor1", "Pfeil0",
    "Pfeil1", "Pfeil2", "Pfeil3",
};

class LevelFiles : public ::testing::Test {
protected:
    // Reads the asset folder the build generated; the determinism test makes a second set.
    static void SetUpTestSuite() {
        importer = new Assimp::Importer();
        scene = importer->ReadFile((assets() / "Model/SnowTerrain/track1.dae").string(), kGameFlags);
        ilInit();
    }
    static void TearDownTestSuite() {
        delete importer;
        importer = nullptr;
        scene = nullptr;
    }
    static fs::path assets() { return fs::path(QUARN_ASSET_DIR); }

    // The node's transform from the root down, as the game accumulates it, as a glm matrix.
    static glm::mat4 globalTransform(const aiNode* node) {
        aiMatrix4x4 m = node->mTransformation;
        for (const aiNode* p = node->mParent; p != nullptr; p = p->mParent) {
            m = p->mTransformation * m;
        }
        glm::mat4 out(1.0f);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                out[c][r] = m[r][c];
            }
        }
        return out;
    }
    static const aiNode* node(const char* name) {
        return scene != nullptr ? scene->mRootNode->FindNode(name) : nullptr;
    }
    static const aiMesh* firstMesh(const char* name) {
        const aiNode* n = node(name);
        return n != nullptr && n->mNumMeshes > 0 ? scene->mMeshes[n->mMeshes[0]] : nullptr;
    }
    static void expectMatrixNear(const glm::mat4& actual, const glm::mat4& expected, float tolerance) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                EXPECT_NEAR(actual[c][r], expected[c][r], tolerance) << "element row " << r << " column " << c;
            }
        }
    }

    static Assimp::Importer* importer;
    static const aiScene* scene;
};

Assimp::Importer* LevelFiles::importer = nullptr;
const aiScene* LevelFiles::scene = nullptr;

TEST_F(LevelFiles, EveryNodeIsALeafWithTexturedLitMeshes) {
    ASSERT_NE(scene, nullptr) << importer->GetErrorString();
    for (const char* name : kNodes) {
        const aiNode* n = node(name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_EQ(n->mNumChildren, 0u) << name;
        ASSERT_GT(n->mNumMeshes, 0u) << name;
        for (unsigned i = 0; i < n->mNumMeshes; ++i) {
            const aiMesh* m = scene->mMeshes[n->mMeshes[i]];
            EXPECT_TRUE(m->HasNormals()) << name;
            EXPECT_TRUE(m->HasTextureCoords(0)) << name;
            EXPECT_FALSE(m->HasTextureCoords(1)) << name;
            EXPECT_TRUE(m->HasTangentsAndBitangents()) << name;
        }
    }
    ASSERT_GE(scene->mNumLights, 1u);
    const aiLight* sun = scene->mLights[0];
    EXPECT_EQ(sun->mType, aiLightSource_DIRECTIONAL);
    // Warm white: red at least green at least blue, all bright.
    EXPECT_GE(sun->mColorDiffuse.r, sun->mColorDiffuse.g);
    EXPECT_GE(sun->mColorDiffuse.g, sun->mColorDiffuse.b);
    EXPECT_GT(sun->mColorDiffuse.b, 0.6f);
}

// Where each limb should turn, in the body frame (x the hero's left, z up), and the game's x
// correction for it.
struct LimbCase {
    const char* name;
    glm::vec3 pivot;
    float correction;
};
const LimbCase kLimbs[] = {
    {"LeftHand", {0.84f, 0.0f, 0.25f}, 0.7f},
    {"RightHand", {-0.84f, 0.0f, 0.25f}, 0.7f},
    {"LeftLeg", {0.42f, 0.0f, -0.62f}, 1.25f},
    {"RightLeg", {-0.42f, 0.0f, -0.62f}, -1.25f},
};

TEST_F(LevelFiles, GroundAndHeroTransformsAreTheOnesTheGameAssumes) {
    ASSERT_NE(scene, nullptr);
    const auto& layout = levelLayout();
    const glm::mat4 ground = globalTransform(node("Boden"));
    const glm::mat4 expectedGround = glm::translate(glm::mat4(1.0f), layout.terrainOrigin) *
                                     glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1, 0, 0)) *
                                     glm::scale(glm::mat4(1.0f), glm::vec3(125.0f));
    expectMatrixNear(ground, expectedGround, 1e-4f);

    const glm::mat4 body = globalTransform(node("PlomeBody"));
    const glm::vec3 b(body[3]);
    EXPECT_NEAR(glm::length(b - layout.start), 0.0f, 1e-4f);
    // Local z is world up; the chase camera's local point (0, 7, 5) is 7 m behind (+z), 5 m up.
    EXPECT_NEAR(glm::length(glm::vec3(body * glm::vec4(0, 0, 1, 0)) - glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::length(glm::vec3(body * glm::vec4(0, 7, 5, 1)) - (b + glm::vec3(0, 5, 7))), 0.0f, 1e-4f);
    // The hero faces local -y = world -z.
    EXPECT_NEAR(glm::length(glm::vec3(body * glm::vec4(0, -1, 0, 0)) - glm::vec3(0, 0, -1)), 0.0f, 1e-5f);

    // With its limbs the hero fills its capsule, 2 m wide and 2.6 m tall about the node
    // origin; the arms reach out past the body's flanks and the legs below its belly, where
    // the chase camera sees them swing.
    const auto bounds = [](const aiMesh* mesh, const glm::vec3& offset, glm::vec3& lo, glm::vec3& hi) {
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            const glm::vec3 v = offset + glm::vec3(mesh->mVertices[i].x, mesh->mVertices[i].y, mesh->mVertices[i].z);
            lo = glm::min(lo, v);
            hi = glm::max(hi, v);
        }
    };
    const aiMesh* fur = firstMesh("PlomeBody");
    ASSERT_NE(fur, nullptr);
    glm::vec3 bodyLo(1e9f);
    glm::vec3 bodyHi(-1e9f);
    bounds(fur, glm::vec3(0.0f), bodyLo, bodyHi);
    glm::vec3 lo = bodyLo;
    glm::vec3 hi = bodyHi;
    for (const LimbCase& limb : kLimbs) {
        const aiMesh* mesh = firstMesh(limb.name);
        ASSERT_NE(mesh, nullptr) << limb.name;
        glm::vec3 limbLo(1e9f);
        glm::vec3 limbHi(-1e9f);
        bounds(mesh, limb.pivot, limbLo, limbHi);
        lo = glm::min(lo, limbLo);
        hi = glm::max(hi, limbHi);
        if (limb.pivot.z > 0.0f) {
            EXPECT_GT(std::max(limbHi.x - bodyHi.x, bodyLo.x - limbLo.x), 0.15f) << limb.name;
        } else {
            EXPECT_LT(limbLo.z, bodyLo.z - 0.4f) << limb.name;
        }
    }
    EXPECT_NEAR(hi.z - lo.z, 2.6f, 0.15f);
    EXPECT_NEAR(hi.x - lo.x, 2.0f, 0.15f);
}

TEST_F(LevelFiles, LimbOffsetsLandOnTheirPivots) {
    ASSERT_NE(scene, nullptr);
    const glm::vec3 b(globalTransform(node("PlomeBody"))[3]);
    for (const LimbCase& limb : kLimbs) {
        const glm::mat4 m = globalTransform(node(limb.name));
        expectMatrixNear(glm::mat4(glm::mat3(m)), glm::mat4(1.0f), 1e-6f);
        // The game's formula: d = limb origin - body origin, offset = (d.x + c, d.z, d.y).
        const glm::vec3 d = glm::vec3(m[3]) - b;
        const glm::vec3 offset(d.x + limb.correction, d.z, d.y);
        EXPECT_NEAR(glm::length(offset - limb.pivot), 0.0f, 1e-4f) << limb.name;
        // The limb hangs below its pivot, on its own side of the body, above the capsule's bottom.
        const aiMesh* mesh = firstMesh(limb.name);
        ASSERT_NE(mesh, nullptr);
        float lowest = 1e9f;
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            lowest = std::min(lowest, mesh->mVertices[i].z);
            EXPECT_GT(mesh->mVertices[i].x * limb.pivot.x + limb.pivot.x * limb.pivot.x, 0.0f) << limb.name;
        }
        EXPECT_LT(lowest, -0.3f) << limb.name;
        EXPECT_GE(limb.pivot.z + lowest, -1.36f) << limb.name;
    }
}

TEST_F(LevelFiles, RocksAndCrateArePureTranslationsSizedLikeTheirColliders) {
    ASSERT_NE(scene, nullptr);
    const auto& layout = levelLayout();
    for (int i = 1; i <= 13; ++i) {
        const bool crate = i == 13;
        const std::string name = crate ? "Cube" : "Rock" + std::to_string(i);
        const glm::mat4 m = globalTransform(node(name.c_str()));
        expectMatrixNear(glm::mat4(glm::mat3(m)), glm::mat4(1.0f), 1e-6f);
        const glm::vec3 expected = crate ? layout.crate : layout.rocks[static_cast<size_t>(i - 1)];
        EXPECT_NEAR(glm::length(glm::vec3(m[3]) - expected), 0.0f, 1e-3f) << name;
        const aiMesh* mesh = firstMesh(name.c_str());
        ASSERT_NE(mesh, nullptr) << name;
        float far = 0.0f;
        float near = 1e9f;
        float box = 0.0f;
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            const glm::vec3 p(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z);
            far = std::max(far, glm::length(p));
            near = std::min(near, glm::length(p));
            box = std::max(box, std::max(std::fabs(p.x), std::max(std::fabs(p.y), std::fabs(p.z))));
        }
        if (crate) {
            EXPECT_NEAR(box, 0.8f, 1e-3f);
            EXPECT_NEAR(near, 0.8f * std::sqrt(3.0f), 1e-3f) << "every corner of the 1.6 m box, nothing inside";
        } else {
            // A boulder filling its 0.7 m collider, poking out by a couple of centimetres at
            // most, its flat underside no higher than 0.3 m under the centre.
            EXPECT_LE(far, 0.725f) << name;
            EXPECT_GE(far, 0.68f) << name;
            EXPECT_GE(near, 0.3f) << name;
        }
    }
}

// Height of the ground's collision surface (its first mesh, placed by the node) under (x, z).
float groundHeight(const std::vector<glm::vec3>& tris, float x, float z) {
    float best = -1e9f;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const glm::vec3& a = tris[i];
        const glm::vec3& b = tris[i + 1];
        const glm::vec3& c = tris[i + 2];
        const float det = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (std::fabs(det) < 1e-9f) continue;
        const float l1 = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / det;
        const float l2 = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / det;
        const float l3 = 1.0f - l1 - l2;
        if (l1 >= -1e-5f && l2 >= -1e-5f && l3 >= -1e-5f) {
            best = std::max(best, l1 * a.y + l2 * b.y + l3 * c.y);
        }
    }
    return best;
}

TEST_F(LevelFiles, TrackIsSmoothOnTopAndDropsAwayAtTheSides) {
    ASSERT_NE(scene, nullptr);
    const auto& layout = levelLayout();
    const aiNode* n = node("Boden");
    const aiMesh* mesh = firstMesh("Boden");
    ASSERT_NE(mesh, nullptr);
    const glm::mat4 m = globalTransform(n);
    std::vector<glm::vec3> tris;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        ASSERT_EQ(mesh->mFaces[f].mNumIndices, 3u);
        for (int k = 0; k < 3; ++k) {
            const aiVector3D& v = mesh->mVertices[mesh->mFaces[f].mIndices[k]];
            tris.emplace_back(m * glm::vec4(v.x, v.y, v.z, 1.0f));
        }
    }
    float previous = groundHeight(tris, layout.track[0].x, layout.track[0].z);
    for (size_t i = 0; i < layout.track.size(); i += 2) {
        const auto& w = layout.track[i];
        const float centre = groundHeight(tris, w.x, w.z);
        EXPECT_NEAR(centre, w.surfaceY, 0.02f) << "waypoint " << i;
        if (i > 0) {
            EXPECT_LE(std::fabs(centre - previous) / 2.0f, std::tan(20.0f * 0.0174533f)) << "waypoint " << i;
        }
        previous = centre;
        // Across the track: flat to within 3 cm out to 3 m; 7 m out the ground is below -1.1.
        const size_t j = std::min(i + 1, layout.track.size() - 1);
        const size_t k = j == i ? i - 1 : i;
        const glm::vec2 along = glm::normalize(glm::vec2(layout.track[j].x - layout.track[k].x,
                                                         layout.track[j].z - layout.track[k].z));
        const glm::vec2 left(along.y, -along.x);
        for (float side : {-1.0f, 1.0f}) {
            const glm::vec2 edge = glm::vec2(w.x, w.z) + left * side * 3.0f;
            EXPECT_NEAR(groundHeight(tris, edge.x, edge.y), w.surfaceY, 0.03f) << "waypoint " << i;
            const glm::vec2 off = glm::vec2(w.x, w.z) + left * side * 7.0f;
            EXPECT_LT(groundHeight(tris, off.x, off.y), -1.1f) << "waypoint " << i;
        }
    }
}

TEST_F(LevelFiles, ScreenIsTheMonitorsFirstMeshAndFacesTheStart) {
    ASSERT_NE(scene, nullptr);
    const aiNode* n = node("Monitor1");
    ASSERT_NE(n, nullptr);
    ASSERT_GE(n->mNumMeshes, 1u);
    const aiMesh* screen = scene->mMeshes[n->mMeshes[0]];
    EXPECT_EQ(screen->mNumFaces, 2u);
    glm::vec2 lo(1e9f);
    glm::vec2 hi(-1e9f);
    for (unsigned i = 0; i < screen->mNumVertices; ++i) {
        lo = glm::min(lo, glm::vec2(screen->mTextureCoords[0][i].x, screen->mTextureCoords[0][i].y));
        hi = glm::max(hi, glm::vec2(screen->mTextureCoords[0][i].x, screen->mTextureCoords[0][i].y));
    }
    EXPECT_EQ(lo, glm::vec2(0.0f));
    EXPECT_EQ(hi, glm::vec2(1.0f));
    const glm::mat4 m = globalTransform(n);
    const glm::vec3 normal = glm::normalize(glm::mat3(m) * glm::vec3(screen->mNormals[0].x, screen->mNormals[0].y,
                                                                     screen->mNormals[0].z));
    const glm::vec3 toStart = glm::normalize(levelLayout().start - glm::vec3(m[3]));
    EXPECT_GT(glm::dot(normal, toStart), 0.9f);
}

TEST_F(LevelFiles, ModelStaysSmallEnoughToImportQuickly) {
    ASSERT_NE(scene, nullptr);
    size_t triangles = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) {
        triangles += scene->mMeshes[i]->mNumFaces;
    }
    // The shadow pass draws every triangle again; about 20,000 keeps it cheap on a software rasteriser.
    EXPECT_LE(triangles, 22000u);
    EXPECT_GE(triangles, 8000u);
}

// Expected image files: name, channels, and whether alpha is partly transparent water.
struct ImageCase {
    std::string path;
    int channels;
    bool water;
};

std::vector<ImageCase> imageCases() {
    std::vector<ImageCase> cases = {
        {"Texture/pusheen.png", 4, false},   {"Texture/cfur01.jpg", 3, false},
        {"Texture/sky1Tex.jpg", 3, false},   {"Texture/snow.jpg", 3, false},
        {"Texture/snow-normal.jpg", 3, false}, {"Texture/ground07.jpg", 3, false},
        {"Texture/ground07n.jpg", 3, false}, {"Texture/wood16.jpg", 3, false},
        {"Texture/wood16n.jpg", 3, false},   {"Texture/Water.png", 4, true},
    };
    for (int f = 421; f <= 551; f += 10) {
        char name[64] = {};
        std::snprintf(name, sizeof name, "Texture/video/crash/scene%05d.png", f);
        cases.push_back({name, 4, false});
    }
    for (int f = 1; f <= 16; ++f) {
        char name[64] = {};
        std::snprintf(name, sizeof name, "Texture/video/water/Water%02d.png", f);
        cases.push_back({name, 4, true});
    }
    return cases;
}

bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST_F(LevelFiles, ImagesHaveTheirFormatsAndPowerOfTwoSizes) {
    const std::vector<ImageCase> cases = imageCases();
    EXPECT_EQ(cases.size(), 40u);
    for (const ImageCase& c : cases) {
        const fs::path path = assets() / c.path;
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        ASSERT_EQ(ilLoadImage(path.string().c_str()), IL_TRUE) << c.path;
        const int w = ilGetInteger(IL_IMAGE_WIDTH);
        const int h = ilGetInteger(IL_IMAGE_HEIGHT);
        EXPECT_TRUE(isPowerOfTwo(w) && isPowerOfTwo(h)) << c.path << " " << w << "x" << h;
        EXPECT_GE(std::min(w, h), 256) << c.path;
        EXPECT_EQ(ilGetInteger(IL_IMAGE_CHANNELS), c.channels) << c.path;
        if (c.water) {
            ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
            const ILubyte* data = ilGetData();
            double sum = 0.0;
            for (int i = 0; i < w * h; ++i) {
                sum += data[i * 4 + 3];
            }
            const double meanAlpha = sum / (w * h) / 255.0;
            EXPECT_GT(meanAlpha, 0.5) << c.path;
            EXPECT_LT(meanAlpha, 0.7) << c.path;
        }
        ilDeleteImages(1, &image);
    }
    EXPECT_TRUE(fs::exists(assets().parent_path() / "level_map.png"));
}

TEST_F(LevelFiles, ImagesAreStoredTopRowFirst) {
    // The crash frames have snow at the bottom and night sky at the top; DevIL must read them
    // that way up, as the game does.
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    ASSERT_EQ(ilLoadImage((assets() / "Texture/video/crash/scene00421.png").string().c_str()), IL_TRUE);
    ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE);
    const int w = ilGetInteger(IL_IMAGE_WIDTH);
    const int h = ilGetInteger(IL_IMAGE_HEIGHT);
    const ILubyte* data = ilGetData();
    // DevIL's origin: ask where row 0 is, so the check holds either way it reports.
    const bool upperLeft = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_UPPER_LEFT;
    auto brightness = [&](int rowFromTop) {
        const int row = upperLeft ? rowFromTop : h - 1 - rowFromTop;
        const ILubyte* p = data + (static_cast<size_t>(row) * w + w / 2) * 4;
        return p[0] + p[1] + p[2];
    };
    EXPECT_LT(brightness(20), brightness(h - 20));
    ilDeleteImages(1, &image);
}

// Track 1's model and gate table are what its players' best times and ghosts were set on:
// byte for byte as before tracks had corridors (their hashes pinned). Every track has a
// corridor table along its whole ridge, as wide as its flat snow.
TEST_F(LevelFiles, TrackOnesFilesStayByteIdenticalAndEveryTrackHasItsCorridor) {
    const auto hashOf = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        return hash;
    };
    EXPECT_EQ(hashOf(assets() / "Model/SnowTerrain/track1.dae"), 0x45e66a9c5b9ff948ull);
    EXPECT_EQ(hashOf(assets() / "Model/SnowTerrain/track1.checkpoints"), 0xce3eba9624aee9cfull);
    for (int track = 1; track <= quarn::levelgen::kTrackCount; ++track) {
        SCOPED_TRACE(track);
        const quarn::levelgen::LevelLayout& layout = quarn::levelgen::levelLayout(track);
        const std::string level = (assets() / ("Model/SnowTerrain/track" + std::to_string(track) + ".dae")).string();
        std::string error;
        const quarn::trial::CorridorTable table =
            quarn::trial::readCorridorTable(quarn::trial::corridorTablePath(level), &error);
        ASSERT_EQ(table.centreline.size(), layout.ridge.size()) << error;
        EXPECT_FLOAT_EQ(table.halfWidth, layout.trackHalfWidth);
        EXPECT_GT(table.margin, 0.0f);
        // The start and the crate are on it.
        const quarn::trial::Corridor corridor(table);
        EXPECT_LT(corridor.distance(layout.start), 0.01f);
        EXPECT_LT(corridor.distance(layout.crate), 0.01f);
    }
}

TEST_F(LevelFiles, GeneratingTwiceGivesIdenticalFiles) {
    const fs::path root = fs::temp_directory_path() / ("quarn_levelgen_test_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string command = std::string(QUARN_LEVELGEN) + " " + (root / "assets").string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    size_t compared = 0;
    auto sameBytes = [&](const fs::path& a, const fs::path& b) {
        std::ifstream fa(a, std::ios::binary);
        std::ifstream fb(b, std::ios::binary);
        ASSERT_TRUE(fa.good() && fb.good()) << a << " / " << b;
        const std::string bytesA((std::istreambuf_iterator<char>(fa)), std::istreambuf_iterator<char>());
        const std::string bytesB((std::istreambuf_iterator<char>(fb)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(bytesA == bytesB) << a;
        ++compared;
    };
    for (const char* folder : {"Model", "Texture", "Sound", "Icon"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / "assets" / folder)) {
            if (entry.is_regular_file()) {
                sameBytes(entry.path(), assets() / fs::relative(entry.path(), root / "assets"));
            }
        }
    }
    sameBytes(root / "level_map.png", assets().parent_path() / "level_map.png");
    for (int track = 2; track <= quarn::levelgen::kTrackCount; ++track) {
        const std::string map = "level_map_track" + std::to_string(track) + ".png";
        sameBytes(root / map, assets().parent_path() / map);
    }
    EXPECT_EQ(compared, 69u);  // 5 models, their gate and corridor tables, 40 images, 5 maps, the icon, 8 sounds
    fs::remove_all(root);
}

}  // namespace

namespace {

// Every track's file holds the nodes the game looks for, as track 1's does, with the light of
// its own time of day, and stays within the level's triangle budget: the shadow pass draws
// every triangle again, and 25,000 (and a little) keeps it cheap on a software rasteriser.
TEST(TrackFiles, EveryTrackHasTheLevelsNodesItsOwnSunAndFewTriangles) {
    for (int track = 1; track <= quarn::levelgen::kTrackCount; ++track) {
        SCOPED_TRACE("track " + std::to_string(track));
        Assimp::Importer importer;
        const fs::path file = fs::path(QUARN_ASSET_DIR) / ("Model/SnowTerrain/track" + std::to_string(track) + ".dae");
        const aiScene* level = importer.ReadFile(file.string(), kGameFlags);
        ASSERT_NE(level, nullptr) << importer.GetErrorString();
        for (const char* name : kNodes) {
            const aiNode* n = level->mRootNode->FindNode(name);
            ASSERT_NE(n, nullptr) << name;
            EXPECT_EQ(n->mNumChildren, 0u) << name;
            EXPECT_GT(n->mNumMeshes, 0u) << name;
        }
        ASSERT_EQ(level->mNumLights, 1u);
        const aiColor3D sun = level->mLights[0]->mColorDiffuse;
        const glm::vec3 expected = quarn::levelgen::levelLayout(track).sunColour;
        EXPECT_NEAR(sun.r, expected.r, 1e-4f);
        EXPECT_NEAR(sun.g, expected.g, 1e-4f);
        EXPECT_NEAR(sun.b, expected.b, 1e-4f);
        size_t triangles = 0;
        for (unsigned i = 0; i < level->mNumMeshes; ++i) {
            triangles += level->mMeshes[i]->mNumFaces;
        }
        EXPECT_LE(triangles, 26000u);
    }
}

}  // namespace

namespace {

// One track's generated ground, its triangles carried to the world, as the game places it.
class TrackGround : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const fs::path file =
            fs::path(QUARN_ASSET_DIR) / ("Model/SnowTerrain/track" + std::to_string(GetParam()) + ".dae");
        const aiScene* level = importer.ReadFile(file.string(), kGameFlags);
        ASSERT_NE(level, nullptr) << importer.GetErrorString();
        const aiNode* boden = level->mRootNode->FindNode("Boden");
        ASSERT_NE(boden, nullptr);
        ASSERT_GT(boden->mNumMeshes, 0u);
        aiMatrix4x4 m = boden->mTransformation;
        for (const aiNode* p = boden->mParent; p != nullptr; p = p->mParent) {
            m = p->mTransformation * m;
        }
        const aiMesh* mesh = level->mMeshes[boden->mMeshes[0]];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            for (int k = 0; k < 3; ++k) {
                const aiVector3D v = m * mesh->mVertices[mesh->mFaces[f].mIndices[k]];
                tris.emplace_back(v.x, v.y, v.z);
            }
        }
    }
    const quarn::levelgen::LevelLayout& layout() const { return levelLayout(GetParam()); }

    Assimp::Importer importer;
    std::vector<glm::vec3> tris;
};

constexpr float kFallHeight = -1.1f;      // the hero's centre below this loses the run
constexpr float kCentreAboveFeet = 1.35f;
const float kWalkableUp = std::cos(45.0f * 0.0174533f);  // the hero's slope limit

// Off the walkable top, out over the basin to where the mountains rise, no face the hero could
// stand on lies higher than his feet can be without his centre being under the fall line: the
// banks hold nobody above the lake, and the lake itself lies lower still.
TEST_P(TrackGround, NothingOffTheTopHoldsTheHeroAboveTheFallLine) {
    const float feetAtTheFallLine = kFallHeight - kCentreAboveFeet;
    EXPECT_LT(layout().waterLevel, feetAtTheFallLine);
    // The shoulder's last walkable faces reach about 2 m past the edge (the capsule's foot
    // rests on them from 2.3 m out); from 2.5 m on lies the wall.
    const float wallFrom = layout().trackHalfWidth + 2.5f;
    int faces = 0;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const glm::vec3& a = tris[i];
        const glm::vec3& b = tris[i + 1];
        const glm::vec3& c = tris[i + 2];
        const glm::vec3 centre = (a + b + c) / 3.0f;
        const quarn::levelgen::TrackQuery q = quarn::levelgen::queryTrack(layout(), centre.x, centre.z);
        // The wall, from the shoulder down to the water (it falls 1.8 m a metre from 0.6 m under
        // the top), and a metre on: what lies beyond is reached only through the lake.
        const float waterFrom = layout().trackHalfWidth + 1.2f + (q.surfaceY - 0.6f - layout().waterLevel) / 1.8f;
        if (q.distance < wallFrom || q.distance > waterFrom + 1.0f) {
            continue;
        }
        const float out = q.distance;
        const float top = std::max({a.y, b.y, c.y});
        if (top <= feetAtTheFallLine) {
            continue;
        }
        ++faces;
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        ASSERT_LT(std::fabs(n.y), kWalkableUp) << "a walkable face " << out << " m from the centreline at ("
                                               << centre.x << ", " << top << ", " << centre.z << ")";
    }
    EXPECT_GT(faces, 30) << "the wall's faces";
}

// Beside every rock, on one side, 3 m of the flat top stay free for the 2 m hero, level with
// the rock's own snow, a metre before and after it too, at bends as on straights.
TEST_P(TrackGround, EveryRockLeavesThreeMetresOfFlatTopBesideIt) {
    constexpr float kRockRadius = 0.7f;
    constexpr float kGap = 3.0f;
    const auto& track = layout().track;
    for (size_t r = 0; r < layout().rocks.size(); ++r) {
        const glm::vec3 rock = layout().rocks[r];
        size_t nearest = 0;
        for (size_t i = 0; i < track.size(); ++i) {
            if (std::hypot(track[i].x - rock.x, track[i].z - rock.z) <
                std::hypot(track[nearest].x - rock.x, track[nearest].z - rock.z)) {
                nearest = i;
            }
        }
        const size_t a = nearest > 0 ? nearest - 1 : 0;
        const size_t b = std::min(track.size() - 1, nearest + 1);
        const glm::vec2 way = glm::normalize(glm::vec2(track[b].x - track[a].x, track[b].z - track[a].z));
        const glm::vec2 left(way.y, -way.x);
        bool free = false;
        float widest = 0.0f;
        for (float side : {1.0f, -1.0f}) {
            float width = 0.0f;
            for (float s = 0.0f; s <= kGap + 1e-3f; s += 0.25f) {
                bool flat = true;
                for (float shift : {-1.0f, 0.0f, 1.0f}) {
                    const glm::vec2 p = glm::vec2(rock.x, rock.z) + left * (side * (kRockRadius + s)) + way * shift;
                    // On the top (not its rounded shoulder) and level with it.
                    const quarn::levelgen::TrackQuery q = quarn::levelgen::queryTrack(layout(), p.x, p.y);
                    flat = flat && q.distance <= layout().trackHalfWidth + 1e-3f &&
                           std::fabs(groundHeight(tris, p.x, p.y) - q.surfaceY) < 0.03f;
                    for (size_t o = 0; o < layout().rocks.size(); ++o) {
                        flat = flat && (o == r || std::hypot(layout().rocks[o].x - p.x, layout().rocks[o].z - p.y) > kRockRadius);
                    }
                }
                if (!flat) {
                    break;
                }
                width = s;
            }
            widest = std::max(widest, width);
            free = free || width >= kGap - 1e-3f;
        }
        EXPECT_TRUE(free) << "track " << GetParam() << ", rock " << r + 1 << ": at most " << widest << " m free";
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackGround, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) { return "track" + std::to_string(info.param); });

}  // namespace
