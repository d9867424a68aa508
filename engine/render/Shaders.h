// GLSL sources of the renderer's passes, in the OpenGL ES 3.0 shading language (no #version line; the
// Shader class adds the prelude for the context in use).
#pragma once

namespace engine::render::shaders {

// Every mesh draw is instanced: each copy brings its own model and normal matrices. Texture coordinates
// and the light-space position are passed on only by the programs that read them: every value handed
// to the pixels costs the software rasteriser set-up per triangle and interpolation per pixel.
inline const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
// World to the shadow map's texture coordinates and depth (the sun's view is orthographic).
uniform mat4 uLightViewProj;
uniform vec3 uSunDirection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
#ifdef TEXTURED
out vec2 vUv;
#endif
#if SHADOW_TAPS > 0
out vec3 vLight;
#endif
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    // Normals turn with the inverse transpose of the model's linear part, which is its cofactor matrix
    // over its determinant; the determinant's sign keeps a mirrored copy's normals outward, and the
    // length is normalised per pixel anyway.
    mat3 m = mat3(aModel);
    mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    vNormal = cofactors * aNormal * sign(dot(m[0], cofactors[0]));
    vColor = aColor;
#ifdef TEXTURED
    vUv = aUv;
#endif
#if SHADOW_TAPS > 0
    // The depth bias grows as the surface turns from the sun; worked out per vertex, since every
    // pixel's instruction counts on a software rasteriser.
    float slope = 1.0 - max(dot(normalize(vNormal), -uSunDirection), 0.0);
    vLight = (uLightViewProj * world).xyz;
    vLight.z -= 0.0008 + 0.002 * slope;
#endif
    gl_Position = uViewProj * world;
}
)";

// Built once per shadow filter and texture use (the renderer prepends SHADOW_TAPS 0, 1 or 4 and TEXTURED):
// the software rasteriser runs both sides of a branch on a uniform for every pixel, so a program holds
// only the lookups its draws need.
inline const char* kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
#ifdef TEXTURED
in vec2 vUv;
#endif
#if SHADOW_TAPS > 0
in vec3 vLight;
#endif
uniform vec4 uColor;
uniform int uVertexColors;
uniform sampler2D uTexture;
uniform vec3 uEmissive;
uniform int uUnlit;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uFog;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
out vec4 fragColor;

// Outside the map the lookup clamps to its edge, a ring of texels no caster is drawn into: lit.
float Shadow() {
#if SHADOW_TAPS == 1
    // One filtered lookup: the compare filters the four nearest texels itself.
    return texture(uShadowMap, vLight);
#elif SHADOW_TAPS == 4
    float s = 0.0;
    s += texture(uShadowMap, vLight + vec3(-uShadowTexel, -uShadowTexel, 0.0));
    s += texture(uShadowMap, vLight + vec3(uShadowTexel, -uShadowTexel, 0.0));
    s += texture(uShadowMap, vLight + vec3(-uShadowTexel, uShadowTexel, 0.0));
    s += texture(uShadowMap, vLight + vec3(uShadowTexel, uShadowTexel, 0.0));
    return s * 0.25;
#else
    return 1.0;
#endif
}

void main() {
    vec4 base = uColor;
    if (uVertexColors != 0) base *= vColor;
#ifdef TEXTURED
    base *= texture(uTexture, vUv);
#endif
    vec3 n = normalize(vNormal);
    vec3 lit = base.rgb;
    if (uUnlit == 0) {
        // A little more ambient from the sky than from the ground keeps shaded sides readable.
        vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
        float diffuse = max(dot(n, -uSunDirection), 0.0);
        lit = base.rgb * (ambient + uSunColor * diffuse * Shadow());
    }
    lit += uEmissive;
    if (uFog != 0) {
        float d = length(vWorld - uCameraPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        lit = mix(lit, uFogColor, f);
    }
    fragColor = vec4(lit, base.a);
}
)";

inline const char* kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 aModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (aModel * vec4(aPosition, 1.0)); }  // two matrix-vector products, not a matrix product
)";

// The rasteriser writes the depth that the shadow lookup compares, so the constant colour carries
// no information.
inline const char* kShadowFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A full-screen triangle from the vertex id alone, on the far plane: the sky, drawn after the opaque
// meshes with a less-or-equal depth test, fills only the pixels they left uncovered.
inline const char* kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 1.0, 1.0);
}
)";

// The sky's full-screen triangle carries each corner's view ray, scaled to a unit step along the view
// direction so it interpolates exactly across the screen: a pixel only normalises it.
inline const char* kSkyVertex = R"(
uniform mat4 uInverseViewProj;
uniform vec3 uViewForward;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 a = uInverseViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInverseViewProj * vec4(p, 1.0, 1.0);
    vec3 d = b.xyz / b.w - a.xyz / a.w;
    vRay = d / dot(d, uViewForward);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vRay);
    vec3 c = dir.y >= 0.0 ? mix(uHorizon, uTop, pow(dir.y, 0.6)) : mix(uHorizon, uGround, min(1.0, -dir.y * 8.0));
    // The sun's disc (the 600th power) and glow (the 12th) by repeated squaring, cheaper than pow.
    float s1 = max(dot(dir, -uSunDirection), 0.0);
    float s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s64 = s16 * s16 * s16 * s16;
    float s512 = s64 * s64 * s64 * s64 * s64 * s64 * s64 * s64;
    c += uSunColor * (s512 * s64 * s16 * s8 * 1.5 + s8 * s4 * 0.15);
    fragColor = vec4(c, 1.0);
}
)";

// Particle corners arrive already in world space, so there is no model matrix, and vWorld is the
// attribute itself, passed on for the fog distance.
inline const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vUv = aUv;
    vWorld = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Shapes the quad into a soft disc: for coordinates from 0 to 1, r is 0 at the centre and 1 at the
// middle of each edge. Alpha is full up to 0.55 and zero from 1.0, so the corners, at about 1.41,
// are discarded. In fog an additive particle loses alpha instead of taking the fog colour, which
// would otherwise be added on top of the background and brighten it.
inline const char* kParticleFragment = R"(
in vec4 vColor;
in vec2 vUv;
in vec3 vWorld;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform int uFog;
uniform int uAdditive;
out vec4 fragColor;
void main() {
    float r = length(vUv * 2.0 - 1.0);
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, r));
    if (a <= 0.003) discard;
    vec3 c = vColor.rgb;
    if (uFog != 0) {
        float d = length(vWorld - uCameraPosition);
        float f = clamp((d - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        if (uAdditive != 0) a *= 1.0 - f; else c = mix(c, uFogColor, f);
    }
    fragColor = vec4(c, a);
}
)";

// Passes nothing on, since the fragment stage rebuilds the surface point from the pixel position
// and the depth texture. That stage keeps local coordinates within 0.5 of the origin, so the mesh
// drawn here has to cover a unit cube centred there; a smaller one would cut the mark off.
inline const char* kDecalVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
)";

// Projects the mark onto whatever the scene's depth says lies inside the decal's box.
inline const char* kDecalFragment = R"(
uniform highp sampler2D uDepth;
uniform sampler2D uTexture;
uniform int uHasTexture;
uniform int uRound;
uniform vec4 uColor;
uniform vec2 uViewport;
uniform mat4 uInverseViewProj;
uniform mat4 uInverseModel;
out vec4 fragColor;
void main() {
    vec2 uv = gl_FragCoord.xy / uViewport;
    float depth = texture(uDepth, uv).r;
    if (depth >= 1.0) discard;
    vec4 w = uInverseViewProj * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    vec3 local = (uInverseModel * vec4(w.xyz / w.w, 1.0)).xyz;
    if (any(greaterThan(abs(local), vec3(0.5)))) discard;
    vec2 t = local.xy + 0.5;
    vec4 c = uColor;
    if (uHasTexture != 0) c *= texture(uTexture, vec2(t.x, 1.0 - t.y));
    else if (uRound != 0) c.a *= 1.0 - smoothstep(0.35, 0.5, length(local.xy));
    if (c.a <= 0.003) discard;
    fragColor = c;
}
)";

// The post pass, built once per combination of effects (the renderer prepends TEAR, VIGNETTE and GRAIN
// defines): the analog glitch tears rows sideways, rolls and shakes the picture and drifts red and green
// apart; a weak link darkens the corners and adds grain. A branch on a uniform would cost the software
// rasteriser the whole shader on every pixel, so each program holds only the effects that are on.
inline const char* kPostFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform float uRows;
uniform float uTime;
uniform vec2 uJitter;   // displacement, threshold
uniform vec2 uJump;     // amount, time
uniform float uShake;
uniform vec2 uDrift;    // amount, time
uniform float uVignette;
uniform float uGrain;
uniform int uGrainSeed;  // a new random pattern every frame
out vec4 fragColor;
float Noise(float x, float y) { return fract(sin(dot(vec2(x, y), vec2(12.9898, 78.233))) * 43758.5453); }
// Uniform in [0, 1) per cell, from integer multiplies alone: a sine per pixel is dear on the software
// rasteriser.
float CellNoise(uvec2 q, uint seed) {
    q *= uvec2(1597334673u, 3812015801u);
    uint n = (q.x ^ q.y ^ seed) * 1597334673u;
    n ^= n >> 15;
    n *= 2246822519u;
    return float(n >> 8) * (1.0 / 16777216.0);
}
void main() {
    float u = vUv.x;
    float v = vUv.y;
#ifdef TEAR
    float jitter = Noise(floor(v * uRows), uTime) * 2.0 - 1.0;
    jitter *= step(uJitter.y, abs(jitter)) * uJitter.x;
    float jump = mix(v, fract(v + uJump.y), uJump.x);
    float shake = (Noise(uTime, 2.0) - 0.5) * uShake;
    float drift = sin(jump + uDrift.y) * uDrift.x;
    vec4 a = texture(uScene, vec2(fract(u + jitter + shake), jump));
    vec4 b = texture(uScene, vec2(fract(u + jitter + shake + drift), jump));
    vec3 color = vec3(a.r, b.g, a.b);
#elif defined(SAME_SIZE)
    // The picture is as large as the window: one texel per pixel, no filtering.
    vec3 color = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
#else
    vec3 color = texture(uScene, vUv).rgb;
#endif
#ifdef VIGNETTE
    float edge = smoothstep(0.45, 1.0, length(vUv - 0.5) * 1.414);
    color *= 1.0 - uVignette * edge;
#endif
#ifdef GRAIN
    uvec2 cell = uvec2(u * uRows * 1.7, v * uRows);
    color += (CellNoise(cell, uint(uGrainSeed)) - 0.5) * uGrain * 0.5;
#endif
    fragColor = vec4(clamp(color, 0.0, 1.0), 1.0);
}
)";

// Positions are flat, with z fixed at 0, so uProjection alone decides where that plane lands: the
// same shader can serve pixel coordinates or a canvas standing in the world.
inline const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

inline const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

}  // namespace engine::render::shaders
