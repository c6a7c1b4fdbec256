// GLSL 3.30 sources of the renderer's passes.
#pragma once
#include <string>

namespace bp::shaders {

// Instanced meshes: per-instance model matrix (locations 3-6), colour (7), params (8: uv scale
// x y, unlit flag). Lit by one sun and a sky/ground ambient, shadowed through a depth map.
// Lighting is worked out per vertex: the software rasteriser pays for every instruction per
// pixel, and a directional light on flat cube faces looks the same either way.
inline constexpr const char* kMeshVert = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform float uAmbient;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
#ifndef UNTEXTURED
out vec2 vUv;
#endif
#ifdef SHADOWS
out vec4 vColor;
out vec3 vShadowPos;
out vec3 vAmbient;
out vec3 vDiffuse;
#elif defined(FLAT_LIT)
flat out vec4 vLit;
#else
out vec4 vLit;
#endif
void main() {
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vec4 w = M * vec4(aPos, 1.0);
    vec3 n = normalize(transpose(inverse(mat3(M))) * aNormal);
    vec3 ambient, diffuse;
    if (iParams.z > 0.5) {
        ambient = vec3(1.0);
        diffuse = vec3(0.0);
    } else {
        // Two-sided meshes (net, quads) are lit on whichever face looks at the sun.
        float ndl = abs(dot(n, uToLight));
        ndl = dot(n, uToLight) > 0.0 ? ndl : ndl * float(iParams.w > 0.5);
        ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) * uAmbient;
        diffuse = uLightColor * ndl;
    }
#ifndef UNTEXTURED
    vUv = aUv * iParams.xy;
#endif
#ifdef SHADOWS
    vColor = iColor;
    vShadowPos = (uLightViewProj * w).xyz * 0.5 + 0.5;
    vAmbient = ambient;
    vDiffuse = diffuse;
#else
    // Without the shadow map the light is the same sum at every pixel of a vertex's
    // neighbourhood: worked out here, one value goes to the pixels instead of three.
    vLit = vec4(iColor.rgb * (ambient + diffuse), iColor.a);
#endif
    gl_Position = uViewProj * w;
}
)";

// Fragment shaders are built with ALPHA_CUT for cut-out textures only, so that opaque meshes keep
// the early depth test (a shader that may discard loses it), with UNTEXTURED for plain-coloured
// meshes, and with SHADOWS only when the sun's shadow map is drawn. FLAT_LIT (no shadows) takes
// the light of a face from one corner: on meshes made of flat faces every corner of a face has
// the same normal, so the picture is the same, and a software rasteriser has one value fewer to
// interpolate at every pixel.
inline constexpr const char* kMeshFrag = R"(
#ifndef UNTEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#ifdef SHADOWS
in vec4 vColor;
in vec3 vShadowPos;
in vec3 vAmbient;
in vec3 vDiffuse;
uniform sampler2DShadow uShadow;
#elif defined(FLAT_LIT)
flat in vec4 vLit;
#else
in vec4 vLit;
#endif
uniform float uAlphaCut;
out vec4 fragColor;
void main() {
#ifdef SHADOWS
#ifdef UNTEXTURED
    vec4 base = vColor;
#else
    vec4 base = texture(uTex, vUv) * vColor;
#endif
#ifdef ALPHA_CUT
    if (base.a < uAlphaCut) discard;
#endif
    // Outside the map the border reads as lit; the linear filter gives a 2x2 soft edge.
    float sh = texture(uShadow, vShadowPos);
    fragColor = vec4(base.rgb * (vAmbient + vDiffuse * sh), base.a);
#else
#ifdef UNTEXTURED
    fragColor = vLit;
#else
    fragColor = texture(uTex, vUv) * vLit;
#endif
#ifdef ALPHA_CUT
    if (fragColor.a < uAlphaCut) discard;
#endif
#endif
}
)";

// Depth from the sun; cut-out textures cut their holes in the shadow too.
inline constexpr const char* kDepthVert = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 8) in vec4 iParams;
uniform mat4 uLightViewProj;
out vec2 vUv;
void main() {
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vUv = aUv * iParams.xy;
    gl_Position = uLightViewProj * (M * vec4(aPos, 1.0));
}
)";

inline constexpr const char* kDepthFrag = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform float uAlphaCut;
void main() {
#ifdef ALPHA_CUT
    if (texture(uTex, vUv).a < uAlphaCut) discard;
#endif
}
)";

// The first lines of a shader build: the version and the chosen defines (both halves of a mesh
// build take the same ones).
inline std::string header(bool alphaCut, bool shadows, bool untextured = false, bool flatLit = false) {
    std::string h = "#version 330 core\n";
    if (alphaCut) h += "#define ALPHA_CUT 1\n";
    if (untextured) h += "#define UNTEXTURED 1\n";
    if (shadows) h += "#define SHADOWS 1\n";
    if (flatLit) h += "#define FLAT_LIT 1\n";
    return h;
}

// The sky: a dome around the eye, coloured per vertex from horizon to zenith and pushed to the
// far plane, drawn after the opaque meshes so that it only fills what they left.
inline constexpr const char* kSkyVert = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uViewRotProj;
uniform vec3 uHorizon;
uniform vec3 uTop;
out vec3 vColor;
void main() {
    vec3 d = normalize(aPos);
    float t = clamp(d.y, 0.0, 1.0);
    vColor = d.y >= 0.0 ? mix(uHorizon, uTop, pow(t, 0.55)) : uHorizon * (1.0 + d.y * 0.35);
    vec4 p = uViewRotProj * vec4(d, 1.0);
    gl_Position = p.xyww;
}
)";

inline constexpr const char* kSkyFrag = R"(#version 330 core
in vec3 vColor;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

// Particles: camera-facing quads, per instance position+size (3), colour (4), and rotation,
// vertical stretch and shape (5: 0 square, 1 soft disc, 2 streak).
inline constexpr const char* kParticleVert = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
layout(location = 3) in vec4 iPosSize;
layout(location = 4) in vec4 iColor;
layout(location = 5) in vec4 iExtra;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
out vec2 vUv;
out vec4 vColor;
flat out float vShape;
void main() {
    float c = cos(iExtra.x), s = sin(iExtra.x);
    vec2 k = vec2(aCorner.x * c - aCorner.y * s, aCorner.x * s + aCorner.y * c);
    vec3 up = iExtra.z > 1.5 ? vec3(0.0, 1.0, 0.0) : uCamUp;
    vec3 p = iPosSize.xyz + (uCamRight * k.x + up * k.y * iExtra.y) * iPosSize.w;
    vUv = aCorner + 0.5;
    vColor = iColor;
    vShape = iExtra.z;
    gl_Position = uViewProj * vec4(p, 1.0);
}
)";

inline constexpr const char* kParticleFrag = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
flat in float vShape;
out vec4 fragColor;
void main() {
    float a = 1.0;
    vec2 q = vUv * 2.0 - 1.0;
    if (vShape > 1.5) a = 1.0 - abs(q.x);
    else if (vShape > 0.5) a = clamp(1.0 - dot(q, q), 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * a);
    if (fragColor.a < 0.004) discard;
}
)";

// The UI: pixel-space quads, textured and tinted.
inline constexpr const char* kUiVert = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFrag = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

}  // namespace bp::shaders
