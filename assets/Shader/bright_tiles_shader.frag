#version 430 core
// Bright pixels: one fragment per 8 x 8 pixel tile of the scene's bright output, holding a
// bit for each of the tile's pixels that is not black. Row y of the tile is byte y % 2 of
// component y / 2, pixel x its bit x. The bloom blur then draws only round those pixels.
// Where a tile hangs over the target's edge, the bits beyond it repeat the edge pixel; the
// reader drops them.

uniform sampler2D image;

layout(location = 0) out uvec4 bits;

const int kTileSize = 8;  // pixels

// The eight bits of one row of the tile.
uint rowBits(ivec2 origin, ivec2 last, int y) {
    uint row = 0u;
    for (int x = 0; x < kTileSize; ++x) {
        bool lit = any(notEqual(texelFetch(image, min(origin + ivec2(x, y), last), 0).rgb, vec3(0.0)));
        row |= lit ? 1u << uint(x) : 0u;
    }
    return row;
}

void main() {
    ivec2 origin = ivec2(gl_FragCoord.xy) * kTileSize;
    ivec2 last = textureSize(image, 0) - 1;
    bits = uvec4(rowBits(origin, last, 0) | rowBits(origin, last, 1) << 8u,
                 rowBits(origin, last, 2) | rowBits(origin, last, 3) << 8u,
                 rowBits(origin, last, 4) | rowBits(origin, last, 5) << 8u,
                 rowBits(origin, last, 6) | rowBits(origin, last, 7) << 8u);
}
