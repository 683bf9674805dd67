// Whether the run in play can still set a record. A run is a record run from its start (a new
// run, a new track, the game's start) until it is lost or leaves the track's corridor; after
// that R lets it go on as practice, and only a new run is a record run again. Owned by the
// Scene.
#pragma once

#include <glm/glm.hpp>

#include <string>

#include "trial/corridor.h"

namespace quarn::trial {

class RecordRun {
public:
    // A new run: a record run.
    void start() {
        record = true;
        why.clear();
    }
    // The run was lost (a rock, a fall, the crate in the lake): whatever follows is practice.
    void lose() { end("Not a record: the run was lost"); }
    // The hero left the corridor while still in play.
    void leaveTrack() { end("Off the track: not a record"); }
    // After each step of a run in play: a hero outside the track's corridor leaves it.
    void step(const Corridor& corridor, const glm::vec3& hero) {
        if (record && !corridor.contains(hero)) {
            leaveTrack();
        }
    }

    bool isRecord() const { return record; }
    // Why the run is no record run any more: the line a win shows; empty while it is one.
    const std::string& reason() const { return why; }

private:
    // The first reason stays: a lost run that then leaves the track was lost first.
    void end(const char* reason) {
        if (record) {
            record = false;
            why = reason;
        }
    }

    bool record = true;
    std::string why;
};

}  // namespace quarn::trial
