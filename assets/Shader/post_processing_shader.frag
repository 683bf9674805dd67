#version 430 core
// Final pass: scene plus bloom, tone-mapped (HDR) or clamped, then gamma. The overlay's
// text arrives tagged (see the text program), in the scene or in the bloom texture, and is
// shown in its own colour as it is.

in vec2 texCoord;

uniform sampler2D sceneTex;
uniform sampler2D bloomTex;
uniform int hdrEnabled;
uniform int bloomEnabled;

out vec4 fragColor;

const float kExposure = 1.4;
// Text is written as this tag plus its colour, its outline as minus the tag; nothing else
// comes near 0.4 of it (the sun, the brightest of the scene, stays under 6).
const float kOverlayTag = 16.0;
const float kTagThreshold = 0.4 * kOverlayTag;

bool isText(vec3 value) {
    return min(value.r, min(value.g, value.b)) > kTagThreshold;
}

bool isOutline(vec3 value) {
    return max(value.r, max(value.g, value.b)) < -kTagThreshold;
}

void main() {
    // The targets keep the start-up size while the window may have been resized: each
    // screen pixel takes the texel under it (one to one at the start-up size).
    ivec2 pixel = ivec2(texCoord * vec2(textureSize(sceneTex, 0)));
    vec3 colour = texelFetch(sceneTex, pixel, 0).rgb;
    vec3 bloom = bloomEnabled == 1 ? texelFetch(bloomTex, pixel, 0).rgb : vec3(0.0);
    if (isText(bloom)) {
        fragColor = vec4(clamp(bloom - kOverlayTag, 0.0, 1.0), 1.0);
        return;
    }
    if (isText(colour)) {
        fragColor = vec4(clamp(colour - kOverlayTag, 0.0, 1.0), 1.0);
        return;
    }
    if (isOutline(bloom) || isOutline(colour)) {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
        return;
    }
    colour += bloom;
    if (hdrEnabled == 1) {
        colour = vec3(1.0) - exp(-max(colour, 0.0) * kExposure);
    } else {
        colour = clamp(colour, 0.0, 1.0);
    }
    // Gamma 2, matching the square the scene pass applied to its textures.
    fragColor = vec4(sqrt(colour), 1.0);
}
