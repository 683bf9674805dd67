#version 430 core
// Lit scene pass: Blinn-Phong under one directional sun with a sky/snow hemisphere
// ambient, shadow-map PCF and tangent-space normal mapping; bare rock on the steep high
// slopes, aerial haze with distance, and the blended water's own look. Writes the HDR
// colour and, on the second output, the part bright enough to bloom.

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
in float haze;

uniform Material material;
uniform Light light;
// The units the renderer binds them to, also as link-time defaults, so that a specialised
// build of this program samples the right textures without being told.
layout(binding = 0) uniform sampler2D colorTextureSampler;
layout(binding = 1) uniform sampler2D shadowMap;
layout(binding = 2) uniform sampler2D normalMap;
uniform vec3 lightPosition;
uniform vec3 worldEye;
uniform int shadowMappingEnabled;
uniform int normalMappingEnabled;
// Set while the ground is drawn: its faces too steep to stand on show as wind-scoured ice.
uniform int groundSurface;
uniform int textureTransparent;
uniform int varianceShadowMappingEnabled;
// A ghost's tint and opacity; opacity 0 (the default) draws the surface as it is.
uniform vec4 ghostTint;
// The bottom of the hero's capsule, world metres: the water darkens under it.
uniform vec3 heroFeet;
#ifdef SCREEN_DOOR
// How much of a decoration fading out of the chase camera's way is drawn, 0..1.
uniform float opacity;
#endif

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

// The sky's colours (as the light-source program paints them): the haze fades distant
// things towards the horizon's, and the water mirrors both.
const vec3 kHorizonSky = vec3(0.52, 0.68, 0.94);
const vec3 kZenithSky = vec3(0.07, 0.2, 0.6);
const vec3 kSunColour = vec3(1.0, 0.94, 0.82);
// The horizon takes this share of how far the level's light is from that sun (the original
// level's), as the light-source program tints the sky.
const float kSkyTint = 0.6;
// Snow thins on slopes steeper than about 40 degrees and is gone past 55; high up, those
// faces show rock. Hollows turned from the sun take a blue-grey shade.
const vec3 kRockColour = vec3(0.16, 0.15, 0.15);  // linear
const float kRockFromHeight = 9.0;                // metres: above the arch and the ring
const float kWalkableUp = 0.7071;                 // cosine of the steepest slope he stands on
const vec3 kWallIce = vec3(0.16, 0.24, 0.36);      // linear
const float kLakeSurface = -4.8;                  // metres: the level's water
const vec3 kHollowShade = vec3(0.72, 0.80, 0.98);
// Water: the generator stretches the water's normals to 1 + depth / kWaterDepthUnit, so
// the lake's depth under each point arrives with the normal.
const float kWaterDepthUnit = 4.0;  // metres
const vec3 kShallowWater = vec3(0.10, 0.32, 0.34);
const vec3 kDeepWater = vec3(0.010, 0.045, 0.10);
// How strongly the animated frames' brightness tilts the water's normal.
const float kRippleStrength = 0.9;
// The hero's soft blob on the water: the sun's shadow falls 0.375 m aside per metre of
// height and is faint on dark water, while the blob stands straight under the hero. A little
// wider than the capsule (1 m), wider and fainter the higher the hero is, gone 12 m up.
const float kBlobRadius = 1.2;     // metres
const float kBlobSpread = 0.12;    // metres of radius per metre of height
const float kBlobReach = 12.0;     // metres
const float kBlobDarkness = 0.75;  // share of the light taken away at the centre
vec3 shadedNormal() {
    vec3 n = normalize(worldNormal);
#ifdef UNMAPPED_SURFACES
    return n;
#else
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
#endif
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
    // A small constant bias on top of the normal offset, in depth units of 74 m: 7 mm.
    // The shadow pass draws back faces, so lit faces are far from their own depth and need
    // no more; more would lift a standing hero's shadow off his feet.
    float reference = p.z - 0.0001;
    // The map's side in texels: 4096, or less on a machine that asks for a smaller map.
    vec2 size = vec2(textureSize(shadowMap, 0));
    vec2 texel = p.xy * size - 0.5;
    vec2 base = floor(texel);
    vec2 f = texel - base;
    // Each gather reads the 2 x 2 texels around its coordinate, in the order
    // (0,1), (1,1), (1,0), (0,0). The coordinate is the corner between texels base and
    // base + 1, exactly; the four offsets move the square to cover columns and rows -1..2
    // around base, and the sampler turns the coordinate into texels only once for all four.
    vec2 corner = (base + 1.0) / size;
    vec4 a = step(vec4(reference), textureGatherOffset(shadowMap, corner, ivec2(-1, -1), 0));
    vec4 b = step(vec4(reference), textureGatherOffset(shadowMap, corner, ivec2(1, -1), 0));
    vec4 c = step(vec4(reference), textureGatherOffset(shadowMap, corner, ivec2(-1, 1), 0));
    vec4 d = step(vec4(reference), textureGatherOffset(shadowMap, corner, ivec2(1, 1), 0));
    // Tent weights of the four columns (and rows): 1 - f, 1, 1, f.
    vec4 wx = vec4(1.0 - f.x, 1.0, 1.0, f.x);
    vec4 wy = vec4(1.0 - f.y, 1.0, 1.0, f.y);
    float row0 = dot(vec4(a.w, a.z, b.w, b.z), wx);
    float row1 = dot(vec4(a.x, a.y, b.x, b.y), wx);
    float row2 = dot(vec4(c.w, c.z, d.w, d.z), wx);
    float row3 = dot(vec4(c.x, c.y, d.x, d.y), wx);
    return dot(vec4(row0, row1, row2, row3), wy) / 9.0;
}

// The water's surface: ripples from the animated frame's brightness (the frames are
// height fields), a tint that deepens with depth, the sky mirrored at grazing angles and
// the sun's glint. Returns the colour to blend in; `alpha` how much of the lake floor it
// hides.
vec3 waterSurface(vec3 texel, vec3 toLight, vec3 toEye, float lit, out float alpha) {
    vec3 n = normalize(worldNormal);
    float depth = max(length(worldNormal) - 1.0, 0.0) * kWaterDepthUnit;
    // Bump from screen-space rates of change: no extra texture reads.
    float height = dot(texel, vec3(0.333));
    vec3 dpdx = dFdx(worldPosition);
    vec3 dpdy = dFdy(worldPosition);
    vec3 r1 = cross(dpdy, n);
    vec3 r2 = cross(n, dpdx);
    float det = dot(dpdx, r1);
    vec3 gradient = sign(det) * (dFdx(height) * r1 + dFdy(height) * r2);
    n = normalize(abs(det) * n - kRippleStrength * gradient);

    float deep = depth / (depth + 2.2);
    vec3 body = mix(kShallowWater, kDeepWater, deep) * (0.55 + 0.45 * lit) * light.diffuseColor;
    body *= 0.8 + 0.4 * height;
    float cosine = max(dot(n, toEye), 0.0);
    float grazing = 1.0 - cosine;
    float grazing2 = grazing * grazing;
    float fresnel = 0.02 + 0.98 * grazing2 * grazing2 * grazing;
    vec3 mirrored = reflect(-toEye, n);
    // The sky's gradient (as the light-source program paints it, without sun and cloud).
    vec3 horizon = kHorizonSky + (light.diffuseColor - kSunColour) * kSkyTint;
    vec3 reflection = mix(horizon, kZenithSky, min(sqrt(max(mirrored.y, 0.0)) * 1.6, 1.0));
    // A sharp highlight: the 256th power, by squaring.
    float glint = max(dot(mirrored, toLight), 0.0);
    for (int i = 0; i < 8; ++i) {
        glint *= glint;
    }
    glint *= lit;
    // The floor shows through in the shallows; the deep lake is opaque.
    float cover = mix(0.3, 0.94, deep);
    alpha = 1.0 - (1.0 - fresnel) * (1.0 - cover);
    vec3 colour = ((1.0 - fresnel) * cover * body + fresnel * reflection) / max(alpha, 1e-3);
    colour += min(glint * 6.0, 2.5) * light.specularColor;

    // The blob: darker, and covering the floor, so it reads over the shallows too. A hero
    // sunk a metre under the surface casts none.
    float above = heroFeet.y - worldPosition.y;
    float radius = kBlobRadius + kBlobSpread * max(above, 0.0);
    float blob = (1.0 - smoothstep(0.4 * radius, radius, length(worldPosition.xz - heroFeet.xz)))
               * clamp(1.0 - above / kBlobReach, 0.0, 1.0) * clamp(above + 1.0, 0.0, 1.0) * kBlobDarkness;
    alpha = mix(alpha, 1.0, blob);
    return colour * (1.0 - blob);
}

void main() {
#ifdef SCREEN_DOOR
    // A 4 x 4 ordered dither: the share of pixels kept is the opacity, spread evenly.
    const float kThresholds[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                            3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
    ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
    if (opacity * 16.0 <= kThresholds[cell.y * 4 + cell.x] + 0.5) {
        discard;
    }
#endif
    vec4 texel = texture(colorTextureSampler, texCoord);
    vec3 albedo = texel.rgb * texel.rgb;
    float alpha = textureTransparent == 1 ? texel.a : 1.0;

    vec3 n = shadedNormal();
    // A directional light (type 1) shines along its direction everywhere; any other kind
    // shines from its position.
    vec3 toLight = light.type == 1u ? normalize(-light.direction) : normalize(lightPosition - worldPosition);
    vec3 toEye = normalize(worldEye - worldPosition);
    float visibility = sunVisibility();

    vec3 colour;
    // Builds for one kind of surface leave the other kinds' code out, since a software
    // rasterizer pays for both sides of a branch at every pixel: OPAQUE_SURFACES the water's
    // look, WATER_SURFACE the opaque lighting (it draws water whatever the switch says), and
    // UNMAPPED_SURFACES the normal map.
#if defined(WATER_SURFACE)
    colour = waterSurface(texel.rgb, toLight, toEye, visibility, alpha);
#else
#ifndef OPAQUE_SURFACES
    if (textureTransparent == 1) {
        colour = waterSurface(texel.rgb, toLight, toEye, visibility, alpha);
    } else
#endif
    {
        // Bare rock where the snow slides off: steep faces high on the mountains.
        float rock = smoothstep(0.78, 0.57, n.y) * smoothstep(kRockFromHeight, kRockFromHeight + 4.0, worldPosition.y);
        albedo = mix(albedo, kRockColour * (0.7 + 0.6 * albedo), rock);
        // Below the walkable shoulder the ridge's wall is too steep to hold the hero (slope
        // limit 45 degrees): its icy blue-grey ends where the snow he can stand on ends.
        if (groundSurface == 1) {
            float steep = normalize(worldNormal).y;
            // Above the lake only: under it the water's own depth tint tells the shallows.
            float wall = smoothstep(kWalkableUp + 0.015, kWalkableUp - 0.015, steep) * (1.0 - rock) *
                         smoothstep(kLakeSurface, kLakeSurface + 0.6, worldPosition.y);
            albedo = mix(albedo, kWallIce * (0.6 + 0.4 * albedo), wall);
        }

        vec3 halfway = normalize(toLight + toEye);
        float hemisphere = n.y * 0.5 + 0.5;
        vec3 ambient = kAmbientStrength * light.ambientColor * mix(kGroundAmbient, kSkyAmbient, hemisphere) * albedo
                     + material.ambient * albedo;
        float diffuseFactor = max(dot(n, toLight), 0.0);
        vec3 diffuse = kSunStrength * light.diffuseColor * material.diffuse * albedo * diffuseFactor;
        float specularFactor = diffuseFactor > 0.0 ? pow(max(dot(n, halfway), 0.0), max(material.shininess, 1.0)) : 0.0;
        vec3 specular = light.specularColor * material.specular * specularFactor * 0.5;
        float sunlit = diffuseFactor * visibility;
        colour = ambient * mix(kHollowShade, vec3(1.0), sunlit) + visibility * (diffuse + specular);
    }
#endif

    // Aerial haze, a little brighter towards the sun.
    vec3 hazeColour = kHorizonSky + (light.diffuseColor - kSunColour) * kSkyTint +
                      light.diffuseColor * 0.12 * max(dot(-toEye, toLight), 0.0);
    colour = mix(colour, hazeColour, haze);

    // A ghost keeps only its light and shade, in its own tint, and lets the world through;
    // the 0.35 floor keeps its shaded side from vanishing into the snow behind it.
    if (ghostTint.a > 0.0) {
        colour = ghostTint.rgb * (0.35 + dot(colour, vec3(0.2126, 0.7152, 0.0722)));
        alpha = ghostTint.a;
    }

    fragColor = vec4(colour, alpha);
    // Only what exceeds full white blooms, so sunlit snow glows faintly and the light
    // markers strongly, instead of the whole field turning to haze.
    float luminance = dot(colour, vec3(0.2126, 0.7152, 0.0722));
    brightColor = vec4(colour * (max(luminance - kBloomThreshold, 0.0) / max(luminance, 1e-4)), alpha);
}
