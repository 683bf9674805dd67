#version 430 core
// Shadow pass: positions seen from the sun. The blended water lets the light through:
// its vertices are sent outside the clip volume, so it makes no fragments at all and
// the fragment stage needs no discard (which would cost every fragment early depth).

layout(location = 0) in vec3 position;

uniform mat4 model;
uniform mat4 lightSpaceMatrix;
uniform int textureTransparent;

void main() {
    if (textureTransparent == 1) {
        gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
        return;
    }
    gl_Position = lightSpaceMatrix * model * vec4(position, 1.0);
}
