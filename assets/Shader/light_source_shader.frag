#version 430 core
// A warm colour above the bloom threshold, so the markers glow.

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 brightColor;

const vec3 kGlow = vec3(2.4, 1.7, 0.7);

void main() {
    fragColor = vec4(kGlow, 1.0);
    brightColor = vec4(kGlow, 1.0);
}
