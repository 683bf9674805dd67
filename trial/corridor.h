// The corridor of a track: its centreline and how far from it a record run may stray. The
// generator writes it beside the checkpoint table, from the track's layout; the game reads it
// at start-up and the Scene asks it, every step of a record run, whether the hero is still on
// the track. This pair is the format's only reader and only writer.
//
// Format: plain text, one item per line, numbers in C locale.
//   line 1:      "QUARN corridor 1"             (magic and format version)
//   line 2:      "halfWidth W margin M"         (metres: the track's flat snow either side,
//                                                 and what a run may stray beyond it)
//   line 3:      "points N"                     (2 <= N <= kMaxCorridorPoints)
//   N lines:     "x z"                          (the centreline, world metres, in order)
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <utility>
#include <vector>

namespace quarn::trial {

struct CorridorTable {
    std::vector<glm::vec2> centreline;  // (x, z), world metres, from behind the start to past the crate
    float halfWidth = 0.0f;             // metres
    float margin = 0.0f;                // metres beyond the half-width that still count
};

// A track's centreline has a point about every metre; more than this is a damaged table.
constexpr size_t kMaxCorridorPoints = 8192;

// The table's file beside a level file: "track1.dae" -> "track1.corridor".
std::string corridorTablePath(const std::string& levelFile);

// The table at path; no points, with *error set (one line naming the file and what is wrong),
// when it is missing, not a regular file, too large or damaged.
CorridorTable readCorridorTable(const std::string& path, std::string* error);
std::string formatCorridorTable(const CorridorTable& table);
bool writeCorridorTable(const std::string& path, const CorridorTable& table);

// The centreline's point nearest a position, horizontally, and the track's way on there.
struct CorridorPoint {
    glm::vec2 point{0.0f};   // (x, z), world metres
    glm::vec2 along{0.0f};   // unit (x, z): the centreline's direction there, from the start on
    float distance = 0.0f;   // metres from the position to `point`
};

// The rule: a hero whose centre is farther than halfWidth + margin from the centreline,
// horizontally, has left the track. Owned by the Scene.
class Corridor {
public:
    // No table: nothing is known of the track, so nothing leaves it (and no win is a record:
    // see Checkpoints).
    Corridor() = default;
    explicit Corridor(CorridorTable table) : table(std::move(table)) {}
    // Reads the level's table; a missing or damaged one prints one line on standard error.
    static Corridor load(const std::string& levelFile);

    bool hasTable() const { return table.centreline.size() >= 2; }
    // Metres from the centreline, horizontally; 0 without a table.
    float distance(const glm::vec3& position) const;
    // The centreline's nearest point to position; without a table, the position itself with
    // no direction.
    CorridorPoint nearest(const glm::vec3& position) const;
    bool contains(const glm::vec3& position) const;
    const CorridorTable& data() const { return table; }

private:
    CorridorTable table;
};

}  // namespace quarn::trial
