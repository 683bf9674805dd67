#version 430 core
// Overlay text: the glyph's coverage (red channel) as alpha, in one flat colour.

in vec2 texCoord;

uniform sampler2D glyph;
uniform vec3 textColor;

layout(location = 0) out vec4 fragColor;
// Drawn into the HDR target too: leave its bloom input untouched (alpha 0 under blending).
layout(location = 1) out vec4 brightColor;

void main() {
    float coverage = texture(glyph, texCoord).r;
    fragColor = vec4(textColor, coverage);
    brightColor = vec4(0.0);
}
