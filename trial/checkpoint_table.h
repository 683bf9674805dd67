// The checkpoint table of a track: invisible gates across the track that a fair run passes
// in order. The generator writes it beside the level file from the track's layout; the game
// reads it at start-up. This pair is the format's only reader and only writer.
//
// Format: plain text, one item per line, numbers in C locale.
//   line 1:      "QUARN checkpoints 1"          (magic and format version)
//   line 2:      "gates N"                      (1 <= N <= kMaxGates)
//   N lines:     "x y z dx dz halfWidth bottom top"
// (x, y, z) is the gate's centre on the track's centreline (world metres); (dx, dz) the
// unit horizontal direction a run crosses it in; halfWidth the metres either side of the
// centre that count; bottom and top the world heights between which a crossing counts.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace quarn::trial {

struct CheckpointGate {
    glm::vec3 centre{0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};  // unit, horizontal
    float halfWidth = 0.0f;                // metres
    float bottom = 0.0f;                   // world y
    float top = 0.0f;                      // world y
};

// A track has a handful of gates; more than this is a damaged table.
constexpr size_t kMaxGates = 256;

// The table's file beside a level file: "track1.dae" -> "track1.checkpoints".
std::string checkpointTablePath(const std::string& levelFile);

// The gates of the table at path; empty with *error set (one line, naming the file and what
// is wrong) when it is missing, not a regular file, too large or damaged.
std::vector<CheckpointGate> readCheckpointTable(const std::string& path, std::string* error);

// The table's text for gates.
std::string formatCheckpointTable(const std::vector<CheckpointGate>& gates);

// Writes the table to path; false when it cannot be written.
bool writeCheckpointTable(const std::string& path, const std::vector<CheckpointGate>& gates);

}  // namespace quarn::trial
