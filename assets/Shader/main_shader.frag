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

// 0 fully shadowed .. 1 fully lit. One gather fetches the 2x2 depth texels around the
// sample; weighting their comparisons bilinearly gives the same soft edge as four
// filtered taps for a quarter of the fetches.
float sunVisibility(vec3 n, vec3 toLight) {
    if (shadowMappingEnabled != 1) {
        return 1.0;
    }
    vec3 p = lightSpacePosition.xyz / lightSpacePosition.w * 0.5 + 0.5;
    if (p.z > 1.0) {
        return 1.0;
    }
    // Slope-scaled bias: grazing surfaces need more to avoid acne. Depth units here
    // are 1/74 of a metre (the light box is 74 m deep).
    float cosTheta = clamp(dot(n, toLight), 0.0, 1.0);
    float bias = mix(0.0012, 0.00015, cosTheta);
    vec2 size = vec2(textureSize(shadowMap, 0));
    vec2 texel = p.xy * size - 0.5;
    vec2 f = fract(texel);
    vec2 centre = (floor(texel) + 1.0) / size;
    vec4 depths = textureGather(shadowMap, centre, 0);
    vec4 lit = step(vec4(p.z - bias), depths);
    // Gather order: (0,1), (1,1), (1,0), (0,0).
    return mix(mix(lit.w, lit.z, f.x), mix(lit.x, lit.y, f.x), f.y);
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

    vec3 colour = ambient + sunVisibility(n, toLight) * (diffuse + specular);
    // Never exactly black: the post-processing pass paints the sky where nothing was drawn.
    colour = max(colour, vec3(1e-4));

    fragColor = vec4(colour, alpha);
    // Only what exceeds full white blooms, so sunlit snow glows faintly and the light
    // markers strongly, instead of the whole field turning to haze.
    float luminance = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    brightColor = vec4(colour * (max(luminance - kBloomThreshold, 0.0) / max(luminance, 1e-4)), alpha);
}
