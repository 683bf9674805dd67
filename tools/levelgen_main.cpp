// quarn_levelgen: writes the level model, textures, animation frames and sounds into the asset
// folder given on the command line, and a reviewers' map and the desktop icon next to it. Same
// bytes on every run.
#include "tools/checkpoint_gates.h"
#include "tools/collada_writer.h"
#include "tools/icon.h"
#include "tools/level_layout.h"
#include "tools/level_model.h"
#include "tools/sounds.h"
#include "tools/textures.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using namespace quarn::levelgen;
namespace scene = quarn::scene;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarn_levelgen <asset folder>\n");
        return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    const fs::path root = fs::absolute(argv[1]);
    std::error_code error;
    for (const char* sub : {"Model/SnowTerrain", "Texture/video/crash", "Texture/video/water", "Sound"}) {
        fs::create_directories(root / sub, error);
        if (error) {
            std::fprintf(stderr, "levelgen: could not create %s\n", (root / sub).string().c_str());
            return 1;
        }
    }

    const LevelLayout& layout = levelLayout();
    ColladaWriter writer;
    buildLevelModel(layout, writer);
    bool ok = writer.write((root / "Model/SnowTerrain/track1.dae").string());
    ok = scene::writeCheckpointTable((root / "Model/SnowTerrain/track1.checkpoints").string(),
                                     checkpointGates(layout)) &&
         ok;
    ok = writeTextures((root / "Texture").string()) && ok;
    ok = writeSounds((root / "Sound").string()) && ok;
    ok = writeLevelMap(layout, (root.parent_path() / "level_map.png").string()) && ok;
    // The desktop icon goes beside the asset folder: installed with the desktop entry, not with the data.
    ok = writeIcon((root.parent_path() / "quarn.png").string()) && ok;

    size_t triangles = 0;
    for (const ColladaNode& node : writer.allNodes()) {
        for (const MeshPart& part : node.parts) {
            triangles += part.triangleCount();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("levelgen: %zu triangles, track %.0f m, written to %s in %.2f s\n", triangles,
                static_cast<double>(layout.trackLength), root.string().c_str(), seconds);
    return ok ? 0 : 1;
}
