// quarn_levelgen: writes every track's level model, the textures, animation frames and sounds
// and the game's icon into the asset folder given on the command line, and a reviewers' map of
// each track next to it. Same bytes on every run.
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
#include <string>
#include <system_error>

namespace fs = std::filesystem;
using namespace quarn::levelgen;
namespace trial = quarn::trial;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quarn_levelgen <asset folder>\n");
        return 2;
    }
    const auto begin = std::chrono::steady_clock::now();
    const fs::path root = fs::absolute(argv[1]);
    std::error_code error;
    for (const char* sub : {"Model/SnowTerrain", "Texture/video/crash", "Texture/video/water", "Sound", "Icon"}) {
        fs::create_directories(root / sub, error);
        if (error) {
            std::fprintf(stderr, "levelgen: could not create %s\n", (root / sub).string().c_str());
            return 1;
        }
    }

    bool ok = true;
    for (int track = 1; track <= kTrackCount; ++track) {
        const LevelLayout& layout = levelLayout(track);
        ColladaWriter writer;
        buildLevelModel(layout, writer);
        const std::string number = std::to_string(track);
        ok = writer.write((root / ("Model/SnowTerrain/track" + number + ".dae")).string()) && ok;
        ok = trial::writeCheckpointTable((root / ("Model/SnowTerrain/track" + number + ".checkpoints")).string(),
                                         checkpointGates(layout)) &&
             ok;
        ok = trial::writeCorridorTable((root / ("Model/SnowTerrain/track" + number + ".corridor")).string(),
                                       corridorTable(layout)) &&
             ok;
        // The first track's map keeps its name from the days of one track.
        const std::string map = track == 1 ? "level_map.png" : "level_map_track" + number + ".png";
        ok = writeLevelMap(layout, (root.parent_path() / map).string()) && ok;
        size_t triangles = 0;
        for (const ColladaNode& node : writer.allNodes()) {
            for (const MeshPart& part : node.parts) {
                triangles += part.triangleCount();
            }
        }
        std::printf("levelgen: track %d: %zu triangles, %.0f m\n", track, triangles,
                    static_cast<double>(layout.trackLength));
    }
    ok = writeTextures((root / "Texture").string()) && ok;
    ok = writeSounds((root / "Sound").string()) && ok;
    // The window's icon, which the desktop entry's icon is installed from too.
    ok = writeIcon((root / "Icon/quarn.png").string()) && ok;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("levelgen: written to %s in %.2f s\n", root.string().c_str(), seconds);
    return ok ? 0 : 1;
}
