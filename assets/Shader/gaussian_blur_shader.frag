#version 430 core
// One direction of a separable Gaussian. Each side tap sits between two texels so the
// linear filter blends them with the right weights: a 5-texel kernel from three
// fetches, the centre one unfiltered. Ten alternating passes widen it into a soft glow.

in vec2 texCoord;

uniform sampler2D image;
uniform int horizontal;

out vec4 fragColor;

// Binomial 1-4-6-4-1 kernel: centre 6/16; each side pair (4+1)/16 at offset 1 + 1/5.
const float kCentreWeight = 0.375;
const float kSideWeight = 0.3125;
const float kSideOffset = 1.2;

void main() {
    vec2 texel = 1.0 / vec2(textureSize(image, 0));
    vec2 step = horizontal == 1 ? vec2(texel.x * kSideOffset, 0.0) : vec2(0.0, texel.y * kSideOffset);
    vec3 sum = texelFetch(image, ivec2(gl_FragCoord.xy), 0).rgb * kCentreWeight;
    sum += texture(image, texCoord + step).rgb * kSideWeight;
    sum += texture(image, texCoord - step).rgb * kSideWeight;
    fragColor = vec4(sum, 1.0);
}
