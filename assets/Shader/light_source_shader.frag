#version 430 core
// The sky (see the vertex stage) and the glowing arrows.
//
// Sky: a horizon-to-zenith gradient, the sun with a soft halo where the light comes from,
// and a layer of soft cloud that drifts slowly with the clock. Linear HDR colours, like the
// lit scene: the post-processing pass tone-maps them, and the sun's disc is bright enough
// to bloom.

in vec3 skyRay;
flat in int sky;

uniform float skyTime;  // seconds
// The level's light colour: each track's time of day. It lights the sun's disc and halo, and
// how far it is from the original level's warm white tints the sky at the horizon.
uniform vec3 sunColour;
// How much of an arrow is drawn: below 1 while it fades out of the chase camera's way.
uniform float opacity = 1.0;

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 brightColor;

const vec3 kGlow = vec3(2.4, 1.7, 0.7);

// Shared with the lit scene's haze and water: pale at the horizon, deep blue overhead.
const vec3 kHorizonSky = vec3(0.52, 0.68, 0.94);
const vec3 kZenithSky = vec3(0.07, 0.2, 0.6);
// The original level's sun, against which a track's own light tints the horizon.
const vec3 kSunColour = vec3(1.0, 0.94, 0.82);
// Share of the difference from that sun that the horizon takes on: an evening sky goes a
// little orange, a cold light's a little bluer, while the sky stays a sky.
const float kSkyTint = 0.6;
// The sun's light shines along (0, -0.8, 0.3): it stands high in the -z direction.
const vec3 kToSun = vec3(0.0, 0.936329, -0.351123);
// Cosine of the disc's angular radius (about 1.3 degrees: a little larger than the real
// sun, so that it reads at 800 x 600).
const float kSunDisc = 0.99974;
// Only what exceeds full white blooms (as in the lit pass).
const float kBloomThreshold = 1.0;
// The clouds: a layer this far up over a flat world, moving this fast, in metres.
const float kCloudHeight = 900.0;
const vec2 kCloudDrift = vec2(4.0, -1.5);  // metres per second
const float kCloudScale = 1.0 / 700.0;      // noise cells per metre

float hash(vec2 p) {
    p = fract(p * vec2(0.1031, 0.1030));
    p += dot(p, p.yx + 33.33);
    return fract((p.x + p.y) * p.x);
}

float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = p - i;
    f = f * f * (3.0 - 2.0 * f);
    float a = hash(i);
    float b = hash(i + vec2(1.0, 0.0));
    float c = hash(i + vec2(0.0, 1.0));
    float d = hash(i + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

vec3 skyColour(vec3 dir) {
    float up = max(dir.y, 0.0);
    // The blue deepens quickly over the first 20 degrees and stays.
    vec3 horizon = kHorizonSky + (sunColour - kSunColour) * kSkyTint;
    vec3 colour = mix(horizon, kZenithSky, min(sqrt(up) * 1.6, 1.0));
    float toSun = max(dot(dir, kToSun), 0.0);
    // Halo: a wide brightening of the sky round the sun and a tighter glow.
    float halo = toSun * toSun;
    halo *= halo;
    float glow = halo * halo;
    glow *= glow;
    glow *= glow;
    colour += sunColour * (0.18 * halo + 0.9 * glow);

    // Clouds, seen on a plane above; thinned towards the horizon, where they would streak.
    if (dir.y > 0.02) {
        vec2 onLayer = dir.xz * (kCloudHeight / dir.y) + kCloudDrift * skyTime;
        vec2 p = onLayer * kCloudScale;
        float n = 0.55 * valueNoise(p) + 0.3 * valueNoise(p * 2.03 + 17.0) + 0.15 * valueNoise(p * 4.11 + 31.0);
        float cover = smoothstep(0.58, 0.9, n) * smoothstep(0.02, 0.25, dir.y);
        // Lit from above: white towards the sun, a little grey underneath.
        vec3 cloud = mix(vec3(0.6, 0.65, 0.76), vec3(0.92, 0.93, 0.96), 0.5 + 0.5 * toSun);
        colour = mix(colour, cloud, cover * 0.5);
    }
    float disc = smoothstep(kSunDisc - 0.00004, kSunDisc + 0.00004, toSun);
    // Bright enough to bloom, and well under the overlay's tag (see the text program).
    colour += sunColour * (4.0 * disc);
    return colour;
}

void main() {
    if (sky == 0) {
        fragColor = vec4(kGlow, opacity);
        brightColor = vec4(kGlow, opacity);
        return;
    }
    vec3 colour = skyColour(normalize(skyRay));
    fragColor = vec4(colour, 1.0);
    float luminance = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    brightColor = vec4(colour * (max(luminance - kBloomThreshold, 0.0) / max(luminance, 1e-4)), 1.0);
}
