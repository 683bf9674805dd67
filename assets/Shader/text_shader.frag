#version 430 core
// Overlay text: the glyph in its colour inside a dark outline, so that it reads on white
// snow as well as on the sky.
//
// The overlay lands in different places (the HDR scene target, the bloom texture that is
// added to the scene, or the screen in wireframe mode), so the glyph does not write its
// colour as it is: it writes kOverlayTag plus the colour to show, at full alpha, replacing
// whatever was there, and the outline writes -kOverlayTag. The post-processing pass,
// seeing values far beyond anything the scene or the bloom holds, shows the glyph's colour
// as it is (past the tone curve and the bloom) and the outline black. The outline's soft
// outer fringe is a negative colour blended in, which darkens the scene target directly
// and the bloom texture's sum with the scene. On the screen itself (wireframe mode, no
// post-processing) nothing is tagged: the glyph writes its colour and the outline black.

in vec2 texCoord;
flat in vec3 textColor;
// 1: this quad lays the outline (the glyph's own pixels too, the glyph's quad covers them);
// 0: it lays the glyph only. A line queues all its outlines before any of its glyphs.
flat in int outlinePass;
// The glyph's layer of the atlas and its bitmap's size, texels.
flat in float layer;
flat in vec2 bitmapSize;

// Every glyph, one a layer at the layer's corner, its edges repeated to the layer's.
uniform sampler2DArray glyph;
// One texel of a layer in its coordinates: 1 / its size, a power of two, so that a bitmap's
// coordinates reach the layer's without rounding and each texel is sampled as in the bitmap.
uniform vec2 layerStep;
// Per glyph, texel by texel: whether any of its bitmap lies within reachTexels texels (either
// way, on both axes): 0 where nothing does.
uniform sampler2DArray reach;
uniform float reachTexels;
// 1: into a float target that the post-processing pass reads; 0: onto the screen.
uniform int tagged;

layout(location = 0) out vec4 fragColor;
// Drawn into the HDR target too: no bloom from the text.
layout(location = 1) out vec4 brightColor;

const float kPad = 3.0;            // pixels the vertex stage grew the quad by on each side
const float kOverlayTag = 16.0;    // added to the colour; the post pass takes it off again
const float kFringeColour = -2.0;  // enough to take the brightest snow to black
// The outline reaches this far round the glyph.
const float kOutline = 2.5;         // pixels
const float kFringeAlpha = 0.4;

float coverage(vec2 st) {
    if (any(lessThan(st, vec2(0.0))) || any(greaterThan(st, vec2(1.0)))) {
        return 0.0;
    }
    return texture(glyph, vec3(st * bitmapSize * layerStep, layer)).r;
}

void main() {
    // The grown quad's size in pixels from the coordinates' rate of change, then the
    // glyph's own coordinates and size.
    vec2 grown = 1.0 / abs(vec2(dFdx(texCoord.x), dFdy(texCoord.y)));
    vec2 size = grown - 2.0 * kPad;
    brightColor = vec4(0.0);
    if (any(lessThan(size, vec2(0.5)))) {
        // A space: nothing to draw.
        fragColor = vec4(0.0);
        return;
    }
    vec2 st = (texCoord * grown - kPad) / size;
    // One pixel in glyph coordinates; y runs down the texture.
    vec2 pixel = vec2(1.0, -1.0) / size;

    float fill = coverage(st);
    if (outlinePass == 0) {
        if (fill <= 0.2) {
            discard;
        }
        // The glyph, its outermost half-covered pixels shading into the outline.
        float tag = tagged == 1 ? kOverlayTag : 0.0;
        fragColor = vec4(vec3(tag) + textColor * smoothstep(0.2, 0.6, fill), 1.0);
        return;
    }
    // Nothing of the glyph within the outline's reach (and the filter's texel round it): every
    // sample below reads 0, the outline is empty and its alpha 0 would leave the target as it
    // is. Much of the grown quad is such, and this skips its sixteen samples.
    vec2 reachOut = kOutline * bitmapSize / size;  // texels, each way
    if (all(lessThanEqual(reachOut + 2.0, vec2(reachTexels)))) {
        ivec2 texel = clamp(ivec2(floor(st * bitmapSize)), ivec2(0), ivec2(bitmapSize) - 1);
        if (texelFetch(reach, ivec3(texel, int(layer)), 0).r == 0.0) {
            discard;
        }
    }
    // The outline: the glyph's coverage anywhere within kOutline pixels.
    float outline = 0.0;
    for (int i = 0; i < 8; ++i) {
        float angle = float(i) * 0.7853982;
        outline = max(outline, coverage(st + vec2(cos(angle), sin(angle)) * kOutline * pixel));
        outline = max(outline, coverage(st + vec2(cos(angle), sin(angle)) * (0.5 * kOutline) * pixel));
    }
    outline = max(outline, fill * 5.0);
    if (outline > 0.5) {
        fragColor = vec4(tagged == 1 ? vec3(-kOverlayTag) : vec3(0.0), 1.0);
    } else {
        fragColor = vec4(vec3(kFringeColour), outline * 2.0 * kFringeAlpha);
    }
}
