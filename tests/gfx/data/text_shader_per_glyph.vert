#version 430 core
// Overlay text: one glyph quad in window pixels, (x, y, s, t) per vertex. The quad is grown
// by a few pixels on every side, so that the glyph's dark shadow fits round it.

layout(location = 0) in vec4 vertex;

uniform mat4 projection;

// Texture coordinates across the grown quad: 0 and 1 at its corners.
out vec2 texCoord;

const float kPad = 3.0;  // pixels added on each side

void main() {
    texCoord = vertex.zw;
    // s is 0 on the left edge and 1 on the right; t is 0 on the top edge and 1 at the bottom.
    vec2 outwards = vec2(vertex.z * 2.0 - 1.0, 1.0 - vertex.w * 2.0);
    gl_Position = projection * vec4(vertex.xy + outwards * kPad, 0.0, 1.0);
}
