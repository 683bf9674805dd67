#version 430 core
// Overlay text: the glyph in its colour over a soft dark shadow, so that it reads on white
// snow as well as on the sky.
//
// The overlay lands in different places (the HDR scene target, the bloom texture that is
// added to the scene, or the screen in wireframe mode), so the glyph does not write its
// colour as it is: it writes kOverlayTag plus the colour the post-processing pass must
// show, and that pass, seeing a value far above anything the scene or the bloom holds,
// shows the text's colour instead of what is under it. Written at full alpha, the tagged
// value replaces whatever was there. The shadow is a negative colour blended in: it darkens
// the scene target directly, and the bloom texture's sum with the scene. On the screen in
// wireframe mode the tag saturates: the text shows white over its black shadow.

in vec2 texCoord;

uniform sampler2D glyph;
uniform vec3 textColor;

layout(location = 0) out vec4 fragColor;
// Drawn into the HDR target too: no bloom from the text.
layout(location = 1) out vec4 brightColor;

const float kPad = 3.0;            // pixels the vertex stage grew the quad by on each side
const float kOverlayTag = 16.0;    // added to the text's colour; the post pass subtracts it
const float kExposure = 1.4;       // the post pass's tone-mapping exposure
const float kShadowColour = -2.0;  // enough to take the brightest snow to black
// Down and to the right, so that a glyph's shadow never reaches back onto the glyph
// before it (drawn earlier); a little spread keeps a thin dark rim round every edge.
const vec2 kShadowOffset = vec2(1.3, -1.3);  // pixels
const float kShadowSpread = 1.5;             // pixels

float coverage(vec2 st) {
    if (any(lessThan(st, vec2(0.0))) || any(greaterThan(st, vec2(1.0)))) {
        return 0.0;
    }
    return texture(glyph, st).r;
}

// Undoes the post pass's tone curve and gamma: the value that shows as `colour`.
vec3 sceneValueShowing(vec3 colour) {
    vec3 linear = min(colour * colour, vec3(0.97));
    return -log(1.0 - linear) / kExposure;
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
    if (fill > 0.2) {
        // The glyph, its outermost half-covered pixels shading to black.
        vec3 colour = textColor * smoothstep(0.2, 0.6, fill);
        fragColor = vec4(vec3(kOverlayTag) + sceneValueShowing(colour), 1.0);
        return;
    }
    vec2 centre = st - kShadowOffset * pixel;
    float shadow = coverage(centre);
    shadow = max(shadow, coverage(centre + vec2(kShadowSpread, 0.0) * pixel));
    shadow = max(shadow, coverage(centre - vec2(kShadowSpread, 0.0) * pixel));
    shadow = max(shadow, coverage(centre + vec2(0.0, kShadowSpread) * pixel));
    shadow = max(shadow, coverage(centre - vec2(0.0, kShadowSpread) * pixel));
    shadow = max(shadow, fill * 2.5);
    fragColor = vec4(vec3(kShadowColour), min(shadow * 1.2, 0.9));
}
