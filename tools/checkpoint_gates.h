// The checkpoint gates and the corridor of a track, from its layout's centreline: what the
// generator writes as the level's checkpoint and corridor tables, and what the tests drive
// through.
#pragma once

#include <vector>

#include "tools/level_layout.h"
#include "trial/checkpoint_table.h"
#include "trial/corridor.h"

namespace quarn::levelgen {

// Gates every 20-30 m of the centreline, none in the first and last stretches (the start and
// the jump onto the crate), each as wide as the track with a margin and as high as a jump
// from the track around it reaches.
std::vector<trial::CheckpointGate> checkpointGates(const LevelLayout& layout);

// The ridge's centreline, from behind the start to past the crate, with the track's
// half-width and the margin a record run may stray beyond it.
trial::CorridorTable corridorTable(const LevelLayout& layout);

}  // namespace quarn::levelgen
