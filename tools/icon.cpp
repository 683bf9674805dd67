#include "tools/icon.h"

#include "tools/image.h"

#include <cmath>
#include <cstdint>

namespace quarn::levelgen {
namespace {

using glm::vec2;
using glm::vec3;
using glm::vec4;

constexpr float kTau = 6.2831853f;
// Desktops show the 256-pixel icon down to 16 pixels: a big face with big eyes stays readable.
constexpr int kIconSize = 256;
// Picture units: the icon spans 0..1 in x and in y, y down.
constexpr float kHorizon = 0.70f;  // snow below, sky above
const vec2 kBodyCentre(0.5f, 0.54f);
constexpr float kBodyRadius = 0.36f;
constexpr float kTuftDepth = 0.045f;  // how far the fur tufts reach beyond the body
constexpr int kTufts = 34;  // tufts round the outline
const vec3 kToLight = glm::normalize(vec3(-0.5f, -0.65f, 0.6f));  // upper left, in front of the face
// The eyes sit high and wide on the face, as on the hero's model.
constexpr float kEyeSpacing = 0.125f;  // centre to each eye
constexpr float kEyeHeight = -0.06f;  // above the body's centre
const vec2 kEyeRadii(0.075f, 0.092f);
constexpr float kPupilRadius = 0.045f;

float saturate(float x) { return glm::clamp(x, 0.0f, 1.0f); }

// Signed distance (picture units) to an ellipse, good enough near its outline.
float ellipseDistance(const vec2& p, const vec2& centre, const vec2& radii) {
    const vec2 q = (p - centre) / radii;
    const float k = glm::length(q);
    return (k - 1.0f) * glm::min(radii.x, radii.y);
}

// Pale winter sky over drifts of fresh snow, with a soft blue shadow under the hero.
vec3 background(const vec2& p) {
    if (p.y < kHorizon) {
        const float t = p.y / kHorizon;
        return glm::mix(vec3(0.45f, 0.64f, 0.9f), vec3(0.86f, 0.92f, 0.98f), t * t);
    }
    const float drift = tileFbm(p.x, p.y, 4, 4, 901U);
    const float grain = tileFbm(p.x, p.y, 64, 2, 903U);
    vec3 snow = glm::mix(vec3(0.8f, 0.86f, 0.95f), vec3(0.98f, 0.99f, 1.0f), saturate(0.6f + 0.4f * drift + 0.15f * grain));
    const vec2 shadow = (p - vec2(kBodyCentre.x + 0.05f, kHorizon + 0.2f)) / vec2(0.42f, 0.1f);
    snow *= 1.0f - 0.25f * saturate(1.0f - glm::dot(shadow, shadow));
    return snow;
}

// The furry body: a lit ball whose outline is broken into pointed tufts of uneven length, fur
// streaking outwards. Returns the colour and writes the signed distance to the outline (picture units).
vec3 body(const vec2& p, float& distance) {
    const vec2 d = p - kBodyCentre;
    const float r = glm::length(d);
    const float angle = std::atan2(d.y, d.x);
    const float around = angle / kTau + 0.5f;  // 0..1 round the outline
    // A triangle wave makes pointed tips; a little noise in its phase and per-tuft lengths keep
    // the outline from looking like a gear.
    const float phase = around * kTufts + 0.35f * tileFbm(around, 0.0f, 8, 2, 909U);
    const float tip = 1.0f - 2.0f * std::fabs(phase - std::floor(phase) - 0.5f);
    const uint32_t tuftIndex = static_cast<uint32_t>(std::floor(phase)) % kTufts;
    const float length = 0.3f + 0.7f * hashUnit(tuftIndex, 0U, 911U);
    distance = r - (kBodyRadius + kTuftDepth * tip * tip * length);

    // Shade as a ball: the normal rises from the outline towards the viewer.
    const vec2 q = d / kBodyRadius;
    const float z = std::sqrt(saturate(1.0f - glm::dot(q, q)));
    const vec3 normal = glm::normalize(vec3(q.x, q.y, z + 0.05f));
    const float light = 0.68f + 0.36f * saturate(glm::dot(normal, kToLight));
    // Strands run out from the centre: noise stretched along the radius, fading towards the
    // middle of the face where the strands would bunch up.
    const float strands = tileFbm(around, r * 0.6f, 96, 3, 913U) * saturate(r / kBodyRadius * 1.6f);
    const float clumps = tileFbm(p.x, p.y, 8, 2, 917U);
    const float fur = saturate(0.6f + 0.4f * strands + 0.2f * clumps);
    const vec3 colour = glm::mix(vec3(0.74f, 0.7f, 0.94f), vec3(1.0f, 0.98f, 1.0f), fur);
    return glm::min(colour * light, vec3(1.0f));
}

// One eye: white with a dark pupil looking slightly inwards and a glint from the light.
void paintEye(Image& icon, float side) {
    const vec2 centre = kBodyCentre + vec2(side * kEyeSpacing, kEyeHeight);
    const vec2 pupil = centre + vec2(-side * 0.018f, 0.022f);
    const vec2 glint = pupil + vec2(-0.018f, -0.02f);
    const float pixel = 1.0f / kIconSize;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const vec2 p((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
            const float outline = ellipseDistance(p, centre, kEyeRadii + vec2(0.012f)) / pixel;
            icon.blend(x, y, vec4(0.3f, 0.28f, 0.45f, 1.0f), coverage(outline));
            const float white = ellipseDistance(p, centre, kEyeRadii) / pixel;
            // The white is lit from above, like the ball it sits in.
            const float shade = 1.0f - 0.18f * saturate((p.y - centre.y) / kEyeRadii.y + 0.3f);
            icon.blend(x, y, vec4(vec3(0.98f, 0.98f, 1.0f) * shade, 1.0f), coverage(white));
            const float dark = (glm::length(p - pupil) - kPupilRadius) / pixel;
            icon.blend(x, y, vec4(0.05f, 0.04f, 0.09f, 1.0f), coverage(dark) * coverage(white));
            const float spark = (glm::length(p - glint) - 0.014f) / pixel;
            icon.blend(x, y, vec4(1.0f), coverage(spark) * coverage(white));
        }
    }
}

}  // namespace

bool writeIcon(const std::string& path) {
    Image icon(kIconSize, kIconSize);
    const float pixel = 1.0f / kIconSize;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const vec2 p((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
            icon.at(x, y) = vec4(background(p), 1.0f);
            float distance = 0.0f;
            const vec3 fur = body(p, distance);
            icon.blend(x, y, vec4(fur, 1.0f), coverage(distance / pixel));
        }
    }
    paintEye(icon, -1.0f);
    paintEye(icon, 1.0f);
    // A small smile under the eyes.
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const vec2 p((static_cast<float>(x) + 0.5f) * pixel, (static_cast<float>(y) + 0.5f) * pixel);
            const vec2 m = p - (kBodyCentre + vec2(0.0f, 0.03f));
            const float arc = std::fabs(glm::length(m) - 0.07f);
            const float below = m.y > 0.035f && std::fabs(m.x) < 0.055f ? 1.0f : 0.0f;
            icon.blend(x, y, vec4(0.35f, 0.3f, 0.5f, 1.0f), below * coverage((arc - 0.006f) / pixel));
        }
    }
    return saveImage(icon, path);
}

}  // namespace quarn::levelgen
