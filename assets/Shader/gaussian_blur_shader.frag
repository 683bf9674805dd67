#version 430 core
// One direction of a separable Gaussian: the binomial 1-4-6-4-1 kernel (sigma 1 texel)
// over five texels. The source and the target have the same size, so every tap is an
// exact texel: texelFetch skips the filtering unit, which on a software rasterizer costs
// more than the fetch itself. Ten alternating passes widen the kernel into a soft glow.

in vec2 texCoord;

uniform sampler2D image;
uniform int horizontal;

out vec4 fragColor;

const float kCentreWeight = 6.0 / 16.0;
const float kNearWeight = 4.0 / 16.0;
const float kFarWeight = 1.0 / 16.0;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 d = horizontal == 1 ? ivec2(1, 0) : ivec2(0, 1);
    // Taps beyond the border repeat the edge texel, as clamp-to-edge sampling would.
    ivec2 first = ivec2(0);
    ivec2 last = textureSize(image, 0) - 1;
    vec3 sum = texelFetch(image, p, 0).rgb * kCentreWeight;
    sum += (texelFetch(image, clamp(p + d, first, last), 0).rgb + texelFetch(image, clamp(p - d, first, last), 0).rgb)
         * kNearWeight;
    sum += (texelFetch(image, clamp(p + 2 * d, first, last), 0).rgb
          + texelFetch(image, clamp(p - 2 * d, first, last), 0).rgb)
         * kFarWeight;
    fragColor = vec4(sum, 1.0);
}
