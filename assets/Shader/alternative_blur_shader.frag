#version 430 core
// A 4x4 box blur from four filtered fetches; kept as a cheaper alternative to the Gaussian.

in vec2 texCoord;

uniform sampler2D image;

out vec4 fragColor;

void main() {
    vec2 texel = 1.0 / vec2(textureSize(image, 0));
    vec3 sum = texture(image, texCoord + texel * vec2(-1.0, -1.0)).rgb;
    sum += texture(image, texCoord + texel * vec2(1.0, -1.0)).rgb;
    sum += texture(image, texCoord + texel * vec2(-1.0, 1.0)).rgb;
    sum += texture(image, texCoord + texel * vec2(1.0, 1.0)).rgb;
    fragColor = vec4(sum * 0.25, 1.0);
}
