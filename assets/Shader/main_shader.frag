#version 430 core
// Lit scene pass: Blinn-Phong under one directional sun with a sky/snow hemisphere
// ambient, shadow-map PCF and tangent-space normal mapping. Writes the HDR colour and,
// on the second output, the part bright enough to bloom.

struct Material {
    vec3 ambient;
    vec3 diffuse;
    vec3 specular;
    float shininess;
};

struct Light {
    uint type;
    vec3 position;
    vec3 direction;
    vec3 ambientColor;
    vec3 diffuseColor;
    vec3 specularColor;
};

in vec3 worldPosition;
in vec3 worldNormal;
in vec3 worldTangent;
in vec3 worldBitangent;
in vec2 texCoord;
in vec4 lightSpacePosition;

uniform Material material;
uniform Light light;
uniform sampler2D colorTextureSampler;
uniform sampler2D shadowMap;
uniform sampler2D normalMap;
uniform vec3 lightPosition;
uniform vec3 worldEye;
uniform int shadowMappingEnabled;
uniform int normalMappingEnabled;
uniform int textureTransparent;
uniform int varianceShadowMappingEnabled;

layout(location = 0) out vec4 fragColor;
layout(location = 1) out vec4 brightColor;

// Colours of the ambient hemisphere: cool sky light from above, snow bounce from below.
const vec3 kSkyAmbient = vec3(0.55, 0.65, 0.85);
const vec3 kGroundAmbient = vec3(0.45, 0.45, 0.5);
// Textures hold sRGB colours; lighting happens in linear space and the
// post-processing pass applies the gamma. A gamma of 2 (a square here, a square root
// there) is within a few percent of sRGB and far cheaper per pixel than pow().
// The shadow map's fixed resolution, in texels.
const float kShadowMapSize = 4096.0;
// Luminance above which light spills into the bloom.
const float kBloomThreshold = 1.0;
// The sun's share of a lit surface's brightness, and the sky's: together they keep
// fully lit white snow just under the bloom threshold.
const float kSunStrength = 0.8;
const float kAmbientStrength = 0.45;

vec3 shadedNormal() {
    vec3 n = normalize(worldNormal);
    if (normalMappingEnabled != 1) {
        return n;
    }
    vec3 t = worldTangent - dot(worldTangent, n) * n;
    if (dot(t, t) < 1e-8) {
        return n;
    }
    t = normalize(t);
    vec3 b = cross(n, t);
    // Mirrored UVs flip the bitangent.
    if (dot(b, worldBitangent) < 0.0) {
        b = -b;
    }
    vec3 tangentNormal = texture(normalMap, texCoord).xyz * 2.0 - 1.0;
    return normalize(mat3(t, b, n) * tangentNormal);
}

// 0 fully shadowed .. 1 fully lit: a 3 x 3 tent-filtered percentage-closer test over
// the 4 x 4 shadow texels around the sample, fetched in four gathers.
float sunVisibility() {
    if (shadowMappingEnabled != 1) {
        return 1.0;
    }
    vec3 p = lightSpacePosition.xyz / lightSpacePosition.w * 0.5 + 0.5;
    if (p.z > 1.0) {
        return 1.0;
    }
    // A small constant bias on top of the normal offset, in depth units of 74 m: 2 cm.
    float reference = p.z - 0.0003;
    vec2 size = vec2(kShadowMapSize);
    vec2 texel = p.xy * size - 0.5;
    vec2 base = floor(texel);
    vec2 f = texel - base;
    // Each gather reads the 2 x 2 texels around its coordinate, in the order
    // (0,1), (1,1), (1,0), (0,0); these four cover columns and rows -1..2 around base.
    vec4 a = step(vec4(reference), textureGather(shadowMap, (base + vec2(0.0, 0.0)) / size, 0));
    vec4 b = step(vec4(reference), textureGather(shadowMap, (base + vec2(2.0, 0.0)) / size, 0));
    vec4 c = step(vec4(reference), textureGather(shadowMap, (base + vec2(0.0, 2.0)) / size, 0));
    vec4 d = step(vec4(reference), textureGather(shadowMap, (base + vec2(2.0, 2.0)) / size, 0));
    // Tent weights of the four columns (and rows): 1 - f, 1, 1, f.
    vec4 wx = vec4(1.0 - f.x, 1.0, 1.0, f.x);
    vec4 wy = vec4(1.0 - f.y, 1.0, 1.0, f.y);
    float row0 = dot(vec4(a.w, a.z, b.w, b.z), wx);
    float row1 = dot(vec4(a.x, a.y, b.x, b.y), wx);
    float row2 = dot(vec4(c.w, c.z, d.w, d.z), wx);
    float row3 = dot(vec4(c.x, c.y, d.x, d.y), wx);
    return dot(vec4(row0, row1, row2, row3), wy) / 9.0;
}

void main() {
    vec4 texel = texture(colorTextureSampler, texCoord);
    vec3 albedo = texel.rgb * texel.rgb;
    float alpha = textureTransparent == 1 ? texel.a : 1.0;

    vec3 n = shadedNormal();
    // A directional light (type 1) shines along its direction everywhere; any other kind
    // shines from its position.
    vec3 toLight = light.type == 1u ? normalize(-light.direction) : normalize(lightPosition - worldPosition);
    vec3 toEye = normalize(worldEye - worldPosition);
    vec3 halfway = normalize(toLight + toEye);

    float hemisphere = n.y * 0.5 + 0.5;
    vec3 ambient = kAmbientStrength * light.ambientColor * mix(kGroundAmbient, kSkyAmbient, hemisphere) * albedo
                 + material.ambient * albedo;
    float diffuseFactor = max(dot(n, toLight), 0.0);
    vec3 diffuse = kSunStrength * light.diffuseColor * material.diffuse * albedo * diffuseFactor;
    float specularFactor = diffuseFactor > 0.0 ? pow(max(dot(n, halfway), 0.0), max(material.shininess, 1.0)) : 0.0;
    vec3 specular = light.specularColor * material.specular * specularFactor * 0.5;

    vec3 colour = ambient + sunVisibility() * (diffuse + specular);
    // Never exactly black: the post-processing pass paints the sky where nothing was drawn.
    colour = max(colour, vec3(1e-4));

    fragColor = vec4(colour, alpha);
    // Only what exceeds full white blooms, so sunlit snow glows faintly and the light
    // markers strongly, instead of the whole field turning to haze.
    float luminance = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    brightColor = vec4(colour * (max(luminance - kBloomThreshold, 0.0) / max(luminance, 1e-4)), alpha);
}
