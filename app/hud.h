// The text overlay: frame rate and time, help lines, status message, end-of-run banner.
// Stateless but for the status message's countdown; every line goes through the text sink.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <glm/glm.hpp>

namespace quarn {

class Shader;

// Draws one line of overlay text; renderText unless a test has installed a recorder.
using HudTextSink = std::function<void(Shader* shader, const std::string& text, float x, float y, float scale,
                                       glm::vec3 color)>;
// An empty sink restores renderText.
void setHudTextSink(HudTextSink sink);

// Counts the status message down by one frame; called once per frame, after the key
// callbacks have run, however often the overlay is drawn in that frame.
void tickStatusMessage(float deltaTime);

// Draws into whatever framebuffer is bound, with the scene's end-of-run flags.
void renderHud();
// The same with the end-of-run flags given, for a run without a scene.
void renderHudWith(bool gameWon, bool gameOver);

// value in fixed notation with six decimals, cut to its first length characters.
std::string fixedPrefix(float value, std::size_t length);

}  // namespace quarn
