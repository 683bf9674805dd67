#version 430 core
// Lit scene pass: world-space position, normal and tangent frame for the fragment stage.

layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in vec3 tangentIN;
layout(location = 4) in vec3 bitangentIN;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
uniform mat4 lightSpaceMatrix;

out vec3 worldPosition;
out vec3 worldNormal;
out vec3 worldTangent;
out vec3 worldBitangent;
out vec2 texCoord;
// Where the shadow map is read for this point: a little off the surface along its normal
// (a shadow texel is 5 cm), so that a surface does not shadow itself in stripes; no more,
// or the shadow of feet standing on the snow would start a hand's width from them.
out vec4 lightSpacePosition;
// Aerial haze, 0 near .. 1 lost in the distance: smooth enough over a triangle to be worked
// out per vertex, which spares every fragment an exponential.
out float haze;

const float kShadowNormalOffset = 0.025;  // metres
// The share of the horizon's colour grows as 1 - exp(-distance * density): a quarter at
// 90 m, near half at the far plane (200 m), where the mountains meet the sky.
const float kHazeDensity = 0.0032;  // per metre

uniform vec3 worldEye;

void main() {
    vec4 world = model * vec4(position, 1.0);
    // The level's scales are uniform, so the model matrix's upper 3x3 keeps normals
    // perpendicular; the fragment stage renormalises.
    mat3 linear = mat3(model);
    worldPosition = world.xyz;
    worldNormal = linear * normal;
    worldTangent = linear * tangentIN;
    worldBitangent = linear * bitangentIN;
    texCoord = uv;
    lightSpacePosition = lightSpaceMatrix * vec4(world.xyz + normalize(worldNormal) * kShadowNormalOffset, 1.0);
    haze = 1.0 - exp(-length(worldEye - world.xyz) * kHazeDensity);
    gl_Position = projection * view * world;
}
