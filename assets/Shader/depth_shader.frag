#version 430 core
// Shadow pass: depth only. The blended water lets the light through.

uniform int textureTransparent;

void main() {
    if (textureTransparent == 1) {
        discard;
    }
}
