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

uniform sampler2D glyph;
uniform vec3 textColor;
// 1: this draw lays the outline (the glyph's own pixels too, the glyph pass covers them);
// 0: it lays the glyph only. A line draws all its outlines before any of its glyphs.
uniform int outlinePass;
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
    return texture(glyph, st).r;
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
