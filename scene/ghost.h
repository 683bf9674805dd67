// The ghost: the best run on the track, drawn as a see-through hero beside the player, and
// the recording of the run in play that may become the next one. Owned by the Scene; start-up
// tells it which file holds the track's best run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "scene/hero_pose.h"
#include "trial/run_recording.h"

namespace quarn {
class Shader;
}

namespace quarn::scene {

class Plome;

class Ghost {
public:
    // Reads the track's best run from file (empty: none is kept across launches); the track
    // file gives the identity the run must have been recorded on, and bestSteps the best
    // time it must have kept (none: no best to match). A missing file is no ghost yet; an
    // unreadable or damaged one, or one of another best, is named in one line on standard
    // error, and the game plays on without a ghost; one of another track is also set aside
    // under another name.
    void load(const std::string& file, const std::string& trackFile, std::optional<uint32_t> bestSteps = std::nullopt);

    // A run starts from the hero's pose; the ghost goes back to its start, and a best run
    // won since the last start becomes the ghost.
    void startRun(const Plome& hero);
    // After every game step: records the step. The ghost sets off with the run's clock
    // (clockStarted: the player has moved), from where its own run's clock started, so that
    // a wait at the start costs neither of them time.
    void afterStep(const Plome& hero, bool won, bool clockStarted);
    // This run's win set a new best (its file is written with the best time): it is raced
    // from the next run on.
    void keepWin();
    // That win was no new best after all (another copy of the game wrote a faster one): it
    // is not raced, unless a new run has already taken it up.
    void forgetWin() { next.reset(); }

    // Like the scene's objects: the pose before the next step is the one drawn now, and the
    // drawn pose lies a fraction (0..1) of a step on from it.
    void snapshotPose();
    void blendPose(const Plome& hero, float fraction);

    // The hero's model drawn at the ghost's pose, see-through in a cool tint, with the
    // program of the pass (blending on, depth writes off); nothing when hidden or absent.
    // Seen from eye, a ghost in front of the hero thins out so the hero shows through it.
    void draw(Shader* shader, Plome& hero, const vec3& eye) const;

    // There is a best run to race.
    bool present() const { return best.has_value(); }
    // The step of the best run the ghost stands at (0: the start).
    uint32_t shownStep() const { return currentStep; }

    bool shown = true;  // G: the player sees the ghost
    trial::RunRecording recording;        // the run in play
    std::optional<trial::RunRecord> best;  // the run the ghost shows
    HeroMatrices drawn;            // the ghost as the next main pass draws it

private:
    std::string file;
    std::optional<trial::RunRecord> next;  // a new best won in this run, raced from the next
    uint32_t previousStep = 0;
    uint32_t currentStep = 0;
    // Steps this run had run when its clock started; 0 while it has not.
    uint32_t clockStartedAfter = 0;
};

}  // namespace quarn::scene
