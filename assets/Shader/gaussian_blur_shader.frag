#version 430 core
// One direction of a separable Gaussian: the binomial 1-2-1 kernel over three texels.
// The source and the target have the same size, so every tap is an exact texel:
// texelFetch skips the filtering unit, which on a software rasterizer costs more than
// the fetch itself. Ten alternating passes widen the kernel into a soft glow.

in vec2 texCoord;

uniform sampler2D image;
uniform int horizontal;

out vec4 fragColor;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 d = horizontal == 1 ? ivec2(1, 0) : ivec2(0, 1);
    // Taps beyond the border repeat the edge texel, as clamp-to-edge sampling would.
    ivec2 last = textureSize(image, 0) - 1;
    vec3 sum = texelFetch(image, p, 0).rgb * 0.5;
    sum += (texelFetch(image, min(p + d, last), 0).rgb + texelFetch(image, max(p - d, ivec2(0)), 0).rgb) * 0.25;
    fragColor = vec4(sum, 1.0);
}
