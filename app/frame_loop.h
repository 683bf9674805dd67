// The frame loop: timing, input, update, then the fixed chain of render passes.
#pragma once

#include <GL/glew.h>

#include "app/auto_scale.h"
#include "scene/scene.h"

namespace quarn {

// Runs until the window is flagged to close.
void runFrameLoop();

// Auto's controller as the loop feeds it (for the benchmark's report).
const AutoScale& autoScaleController();

// The size in pixels of the window's framebuffer, which the last pass to the screen fills.
// GLFW's unless a test has stood in another (0 x 0 is a minimised window).
using ScreenSizeSource = void (*)(int* width, int* height);
// Null restores GLFW's.
void setScreenSizeSource(ScreenSizeSource source);

// The end of a pass, or a wait for its pixels: what was issued goes to the driver, and until
// it is drawn the main thread polls for keys every 2 ms instead of blocking in the driver,
// deaf to the keyboard (a software renderer draws a pass in tens of milliseconds).
void pollWhileDrawing();

// The frame's 3-D passes, each as runFrameLoop draws it (the tests draw the scene through
// them too): the shadow pass into the frame's shadow map; the main pass into the HDR target
// at the targets' size, or, as lines, onto the screen of screenWidth x screenHeight pixels
// (it leaves that target bound); the light sources over it.
void drawShadowPass(scene::Scene& scene);
void drawMainPass(scene::Scene& scene, GLsizei screenWidth, GLsizei screenHeight);
void drawLightSources(scene::Scene& scene);
// The window-sized targets re-made at the window's size scaled by the quality, and the shadow
// maps at the quality's size, when either changed: the loop calls it in every frame, and a test
// that draws through the passes at another quality calls it after setting one.
void followRenderSize();
// The two shadow maps of the render targets, as the shadow pass hands them to the scene.
scene::Scene::ShadowMaps frameShadowMaps();

// Draws the full-screen quad (made on first use) with whatever program, textures and
// framebuffer the caller has bound.
void renderQuad();

}  // namespace quarn
