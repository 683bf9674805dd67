#version 430 core
// Final pass: scene plus bloom, tone-mapped (HDR) or clamped, then gamma. Where the
// scene pass drew nothing, paints the sky.

in vec2 texCoord;

uniform sampler2D sceneTex;
uniform sampler2D bloomTex;
uniform int hdrEnabled;
uniform int bloomEnabled;

out vec4 fragColor;

const float kExposure = 1.4;
// Linear sky colours: pale at the horizon, deeper blue overhead.
const vec3 kHorizonSky = vec3(0.62, 0.74, 0.90);
const vec3 kZenithSky = vec3(0.16, 0.34, 0.72);

void main() {
    // The targets keep the start-up size while the window may have been resized: each
    // screen pixel takes the texel under it (one to one at the start-up size).
    ivec2 pixel = ivec2(texCoord * vec2(textureSize(sceneTex, 0)));
    vec3 colour = texelFetch(sceneTex, pixel, 0).rgb;
    // The scene pass never writes exact black; only the cleared background is.
    if (colour == vec3(0.0)) {
        colour = mix(kHorizonSky, kZenithSky, smoothstep(0.35, 1.0, texCoord.y));
    }
    if (bloomEnabled == 1) {
        colour += texelFetch(bloomTex, pixel, 0).rgb;
    }
    if (hdrEnabled == 1) {
        colour = vec3(1.0) - exp(-colour * kExposure);
    } else {
        colour = clamp(colour, 0.0, 1.0);
    }
    // Gamma 2, matching the square the scene pass applied to its textures.
    fragColor = vec4(sqrt(colour), 1.0);
}
