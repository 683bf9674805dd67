#include "scene/ghost.h"

#include <GL/glew.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstdio>

#include "gfx/shader.h"
#include "scene/input.h"
#include "scene/plome.h"
#include "trial/ghost_file.h"
#include "trial/record_file.h"

namespace quarn::scene {

using trial::RunRecord;

namespace {

// A cool blue-white, and how much of the world shows through the ghost.
constexpr float kTintRed = 0.55f;
constexpr float kTintGreen = 0.8f;
constexpr float kTintBlue = 1.0f;
constexpr float kOpacity = 0.45f;
// In front of the hero, the ghost keeps this share of its opacity; it thins out as the sight
// line from the eye to the hero's centre comes within kCoverFar of its centre, and is at its
// thinnest within kCoverNear (two bodies 2 m wide overlap there).
constexpr float kCoverOpacity = 0.25f;
constexpr float kCoverNear = 1.2f;  // metres
constexpr float kCoverFar = 2.4f;   // metres

// The steps of a run before the one its clock started in: the ghost waits there.
uint32_t waitBeforeClock(const RunRecord& run) {
    return run.clockStartStep > 0 ? run.clockStartStep - 1 : 0;
}

void report(const std::string& line) {
    std::fprintf(stderr, "Ghost: %s\n", line.c_str());
    std::fflush(stderr);
}

}  // namespace

void Ghost::load(const std::string& ghostFile, const std::string& trackFile, std::optional<uint32_t> bestSteps) {
    file = ghostFile;
    best.reset();
    const std::optional<trial::TrackIdentity> track = trial::trackIdentity(trackFile);
    if (file.empty() || !track) {
        return;
    }
    std::string why;
    std::optional<trial::GhostRun> run = trial::readGhostFile(file, *track, &why);
    if (!run) {
        if (why == trial::kOtherTrack) {
            const std::string aside = trial::setAsideRecord(file);
            report(file + ": " + why + "; " + (aside.empty() ? "left in place" : "kept as " + aside) + ", no ghost");
        } else if (why != "no such file") {
            report(file + ": " + why + "; no ghost");
        }
        return;
    }
    // A last run kept as a ghost by hand has no finish to race to.
    if (run->record.finishStep == 0) {
        report(file + ": " + trial::kNotWon + "; no ghost");
        return;
    }
    if (bestSteps && run->record.keptSteps() != *bestSteps) {
        report(file + ": not the run of the best time (it kept " + std::to_string(run->record.keptSteps()) +
               " steps, the best " + std::to_string(*bestSteps) + "); no ghost");
        return;
    }
    best = std::move(run->record);
}

void Ghost::startRun(const Plome& hero) {
    if (next) {
        best = std::move(next);
        next.reset();
    }
    // Actions polled before the run started do not count.
    takePolledActions();
    recording.start(heroPoseOf(hero));
    previousStep = best ? std::min(waitBeforeClock(*best), best->finishStep) : 0;
    currentStep = previousStep;
    clockStartedAfter = 0;
}

void Ghost::afterStep(const Plome& hero, bool won, bool clockStarted) {
    recording.recordStep(takePolledActions(), heroPoseOf(hero), won, clockStarted);
    if (clockStarted && clockStartedAfter == 0) {
        clockStartedAfter = recording.stepsRun();
    }
    if (best) {
        // The best run's pose before the step its clock started in, then one step on for
        // every step of this run's clock.
        const uint32_t waited = waitBeforeClock(*best);
        const uint32_t run = clockStartedAfter == 0 ? 0 : recording.stepsRun() - clockStartedAfter + 1;
        currentStep = std::min(waited + run, best->finishStep);
    }
}

void Ghost::keepWin() {
    if (recording.complete()) {
        next = recording.run();
    }
}

void Ghost::snapshotPose() {
    previousStep = currentStep;
}

void Ghost::blendPose(const Plome& hero, float fraction) {
    if (!best) {
        return;
    }
    const HeroMatrices from = heroMatricesOf(best->poses[previousStep], hero);
    const HeroMatrices to = heroMatricesOf(best->poses[currentStep], hero);
    drawn.body = interpolatePose(from.body, to.body, fraction);
    for (int i = 0; i < 4; ++i) {
        drawn.limbs[i] = interpolatePose(from.limbs[i], to.limbs[i], fraction);
    }
}

void Ghost::draw(Shader* shader, Plome& hero, const vec3& eye) const {
    if (!best || !shown) {
        return;
    }
    // How near the ghost's centre comes to the line of sight to the hero, if it is in front.
    const vec3 ghostAt = vec3(drawn.body[3]);
    const vec3 heroAt = vec3(hero.drawMatrix[3]);
    const vec3 sight = heroAt - eye;
    const float along = glm::dot(ghostAt - eye, sight) / std::max(glm::dot(sight, sight), 1e-6f);
    float opacity = kOpacity;
    if (along > 0.0f && along < 1.0f) {
        const float off = glm::length(ghostAt - (eye + along * sight));
        const float t = std::clamp((off - kCoverNear) / (kCoverFar - kCoverNear), 0.0f, 1.0f);
        opacity = kOpacity * (kCoverOpacity + (1.0f - kCoverOpacity) * t);
    }
    Geometry* parts[5] = {&hero, &hero.leftHand, &hero.rightHand, &hero.leftLeg, &hero.rightLeg};
    const mat4 ghostPose[5] = {drawn.body, drawn.limbs[0], drawn.limbs[1], drawn.limbs[2], drawn.limbs[3]};
    mat4 heroPose[5];
    glUseProgram(shader->program);
    for (int i = 0; i < 5; ++i) {
        heroPose[i] = parts[i]->drawMatrix;
        parts[i]->drawMatrix = ghostPose[i];
    }
    shader->setVec4("ghostTint", vec4(kTintRed, kTintGreen, kTintBlue, opacity));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Nothing behind the ghost is hidden by it, and its own limbs show through its body.
    glDepthMask(GL_FALSE);
    hero.draw(shader);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    shader->setVec4("ghostTint", vec4(0.0f));
    for (int i = 0; i < 5; ++i) {
        parts[i]->drawMatrix = heroPose[i];
    }
}

}  // namespace quarn::scene
