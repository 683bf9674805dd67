#version 430 core

in vec2 texCoord;

uniform sampler2D depthMap;

out vec4 fragColor;

void main() {
    float depth = texture(depthMap, texCoord).r;
    fragColor = vec4(vec3(depth), 1.0);
}
