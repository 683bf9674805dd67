#version 430 core
// Bright tiles: one fragment per 8 x 8 pixel tile of the scene's bright output, white where
// any of the tile's texels is not black. The bloom blur then draws only round white tiles.

uniform sampler2D image;

out vec4 mark;

const int kTileSize = 8;  // pixels

void main() {
    ivec2 origin = ivec2(gl_FragCoord.xy) * kTileSize;
    // A tile hanging over the target's edge repeats the edge texel.
    ivec2 last = textureSize(image, 0) - 1;
    vec3 brightest = vec3(0.0);
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            brightest = max(brightest, abs(texelFetch(image, min(origin + ivec2(x, y), last), 0).rgb));
        }
    }
    mark = vec4(any(notEqual(brightest, vec3(0.0))) ? 1.0 : 0.0, 0.0, 0.0, 1.0);
}
