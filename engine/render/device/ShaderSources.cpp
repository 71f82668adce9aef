/*
 * Supplies the GLSL text of four vertex and fragment pairs as C strings that stay valid for the
 * whole run. The lit and unlit texts are joined from a version line, a shared bend or fog chunk
 * and a body; the depth and sky texts are plain literals. World positions travel to the fragment
 * stages unbent, so lighting, shadow lookup and fog use true distances and only gl_Position is
 * bent. Uniform and attribute names are the contract with the code that feeds these programs, so a
 * rename here must be matched there.
 */
#include "engine/render/device/ShaderSources.h"

#include <string>

namespace sk::ShaderSources {

namespace {

// The bend of the world: a point d metres beyond _Dist in front of the camera (measured along
// the camera's level forward direction) moves _CurvatureY·d² up and _CurvatureX·d² to the
// camera's right. With both curvatures zero the position is unchanged.
const char* BendChunk = R"(
uniform float _CurvatureX;
uniform float _CurvatureY;
uniform float _Dist;
uniform vec3 uBendOrigin;   // camera position
uniform vec3 uBendForward;  // camera forward, level, unit length
uniform vec3 uBendRight;    // camera right, level, unit length

vec3 BendWorld(vec3 world) {
  float d = max(0.0, dot(world - uBendOrigin, uBendForward) - _Dist);
  float d2 = d * d;
  return world + uBendRight * (_CurvatureX * d2) + vec3(0.0, _CurvatureY * d2, 0.0);
}
)";

// Linear mode uses start and end, the exponential modes only density. With start 10 and end 50, a
// surface at 30 keeps (50 - 30) / 40 = 0.5 of its colour; the 1e-4 floor avoids dividing by zero
// when both are equal. With density 0.02, distance 25 keeps about 0.61 in mode 2 and 0.78 in mode
// 3. Other mode values leave the colour alone.
const char* FogChunk = R"(
uniform int uFogMode;  // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;  // start, end, density

// How much of a surface's own colour is left at this distance.
float FogKeep(float distance) {
  if (uFogMode == 1) return clamp((uFogParams.y - distance) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
  if (uFogMode == 2) return exp(-uFogParams.z * distance);
  if (uFogMode == 3) return exp(-(uFogParams.z * distance) * (uFogParams.z * distance));
  return 1.0;
}

vec3 ApplyFog(vec3 color, float distance) { return mix(uFogColor, color, FogKeep(distance)); }
)";

// Order matters: GLSL wants #version ahead of all other code, so the chunks carry none, and a
// chunk must precede the body that calls its functions.
std::string Join(std::initializer_list<const char*> parts) {
  std::string text;
  for (const char* part : parts) text += part;
  return text;
}

}  // namespace

// For projected mappings the normal's sign is dropped and ties go to y, then x, so opposite walls
// share the same coordinates. Mapping 2 reads the unbent position; with the bent one the texture
// would slide as the camera moves. uTexST applies to all mappings: uv 0.5 with scale 2 and offset
// 0.1 becomes 1.1. vNormal leaves here unnormalised and the fragment stage normalises it.
const char* LitVertex() {
  // Built on the first call and kept until the program ends, which is what keeps the returned
  // pointer valid; callers must not free it.
  static const std::string source = Join({"#version 330 core\n", BendChunk, R"(
in vec3 aPosition;
in vec3 aNormal;
in vec2 aUv;
in vec4 aColor;

uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uTexST;  // scale xy, offset zw
uniform int uUvMapping;  // 0 the mesh's, 1 object positions, 2 world positions

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;

// A position in metres projected along the normal's largest axis: (x, z) on a floor, (z, y) or
// (x, y) on a wall.
vec2 Projected(vec3 p, vec3 n) {
  vec3 a = abs(n);
  if (a.y >= a.x && a.y >= a.z) return p.xz;
  return a.x >= a.z ? p.zy : p.xy;
}

void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vec2 uv = uUvMapping == 1 ? Projected(aPosition, aNormal) : uUvMapping == 2 ? Projected(world.xyz, vNormal) : aUv;
  vUv = uv * uTexST.xy + uTexST.zw;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(BendWorld(world.xyz), 1.0);
}
)"});
  return source.c_str();
}

const char* LitFragment() {
  // SunShadow returns 1 for fully lit. uShadowMatrix must yield clip space, since the shader
  // itself maps -1..1 to 0..1, and the map's texture needs depth comparison switched on for
  // sampler2DShadow. At sunDot 0.5 the normal offset is tripled and the slope is about 1.73, so
  // the depth bias is multiplied by about 5.5. Points past the map's far plane count as lit. With
  // a shadow distance of 100 the fade runs from 80 to 100.
  static const std::string source = Join({"#version 330 core\n", FogChunk, R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 FragColor;

uniform sampler2D uMainTex;
uniform sampler2DShadow uShadowMap;

uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform float uMetallic;
uniform float uRoughness;
uniform int uLit;
uniform int uReceiveShadows;

uniform vec3 uCameraPosition;
uniform vec3 uSunToward;  // unit vector from the surface toward the sun
uniform vec3 uSunColor;   // colour × intensity
uniform vec3 uAmbient;

uniform int uShadowsOn;
uniform mat4 uShadowMatrix;
uniform float uShadowStrength;
uniform float uShadowBias;         // map depth units
uniform float uShadowNormalOffset;  // metres, scaled per surface by how far it turns from the sun
uniform float uShadowDistance;
uniform float uShadowTexel;         // 1 / resolution

#define MAX_LIGHTS 8
uniform int uLightCount;
uniform vec4 uLightPosRange[MAX_LIGHTS];   // position, range
uniform vec4 uLightColorSpot[MAX_LIGHTS];  // colour × intensity, 1 for spot lights
uniform vec4 uLightDirCos[MAX_LIGHTS];     // spot direction, cos(outer half angle)
uniform float uLightCosInner[MAX_LIGHTS];  // cos(inner half angle)

float SunShadow(vec3 normal, float cameraDistance, float sunDot) {
  if (uShadowsOn == 0 || uReceiveShadows == 0 || cameraDistance > uShadowDistance) return 1.0;
  // The offset along the normal grows as the surface turns away from the sun: ground facing it
  // keeps its contact shadow, a flank lit at a grazing angle does not shadow itself.
  float offset = uShadowNormalOffset * (1.0 + 4.0 * (1.0 - sunDot));
  vec4 clip = uShadowMatrix * vec4(vWorld + normal * offset, 1.0);
  vec3 p = clip.xyz / clip.w * 0.5 + 0.5;
  if (p.z >= 1.0) return 1.0;
  // Four hardware-filtered taps (each compares 2x2 texels) cover a 3x3 texel footprint. The
  // depth offset grows with the tangent of the sun's angle to the surface: across one texel a
  // tilted surface's own depth changes by that much.
  float slope = clamp(sqrt(max(1.0 - sunDot * sunDot, 0.0)) / max(sunDot, 0.05), 0.0, 3.0);
  float z = p.z - uShadowBias * (2.0 + 2.0 * slope);
  float lit = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, z)) +
              texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uShadowTexel, z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uShadowTexel, z)) +
              texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uShadowTexel, z));
  lit *= 0.25;
  // Fade out toward the shadow distance instead of ending in a hard line.
  lit = mix(lit, 1.0, smoothstep(uShadowDistance * 0.8, uShadowDistance, cameraDistance));
  return mix(1.0, lit, uShadowStrength);
}

void main() {
  vec4 albedo = uBaseColor * texture(uMainTex, vUv) * vColor;
  vec3 toCamera = uCameraPosition - vWorld;
  float cameraDistance = length(toCamera);
  vec3 color = albedo.rgb;
  if (uLit != 0) {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = toCamera / max(cameraDistance, 1e-4);
    float shininess = exp2(10.0 * (1.0 - uRoughness) + 1.0);
    float specStrength = (1.0 - uRoughness) * (1.0 - uRoughness);
    vec3 specColor = mix(vec3(0.04), albedo.rgb, uMetallic) * specStrength;
    vec3 diffuseColor = albedo.rgb * (1.0 - uMetallic * 0.9);

    color = uAmbient * (0.85 + 0.15 * n.y) * albedo.rgb;
    float sunDot = dot(n, uSunToward);
    if (sunDot > 0.0) {
      float shadow = SunShadow(n, cameraDistance, sunDot);
      vec3 h = normalize(uSunToward + v);
      float highlight = pow(max(dot(n, h), 0.0), shininess);
      color += (diffuseColor * sunDot + specColor * highlight) * uSunColor * shadow;
    }
    for (int i = 0; i < uLightCount; ++i) {
      vec3 toLight = uLightPosRange[i].xyz - vWorld;
      float distance = length(toLight);
      float range = uLightPosRange[i].w;
      if (distance >= range) continue;
      vec3 l = toLight / max(distance, 1e-4);
      float nDotL = max(dot(n, l), 0.0);
      if (nDotL <= 0.0) continue;
      float ratio = distance / range;
      float falloff = clamp(1.0 - ratio * ratio * ratio * ratio, 0.0, 1.0);
      falloff = falloff * falloff / (1.0 + distance * distance * 0.25);
      if (uLightColorSpot[i].w > 0.5) {
        float cosAngle = dot(-l, uLightDirCos[i].xyz);
        falloff *= smoothstep(uLightDirCos[i].w, max(uLightCosInner[i], uLightDirCos[i].w + 1e-4), cosAngle);
      }
      vec3 h = normalize(l + v);
      float highlight = pow(max(dot(n, h), 0.0), shininess);
      color += (diffuseColor * nDotL + specColor * highlight) * uLightColorSpot[i].rgb * falloff;
    }
  }
  color += uEmission;
  FragColor = vec4(ApplyFog(color, cameraDistance), albedo.a);
}
)"});
  return source.c_str();
}

// Leaves out the bend on purpose of matching SunShadow, which looks up the unbent vWorld; bending
// only one of the two would pull shadows away from their casters.
const char* DepthVertex() {
  return R"(#version 330 core
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() { gl_Position = uLightViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";
}

// Depth comes from gl_Position without any shader output. No texture is read, so transparent
// texels cast shadows like solid ones.
const char* DepthFragment() {
  return R"(#version 330 core
void main() {}
)";
}

// Needs no vertex attributes, just a draw of three vertices: ids 0, 1 and 2 give (-1, -1), (3, -1)
// and (-1, 3). Depth is 0 in clip space, not the far plane, so the drawing code must choose depth
// state and order to keep the sky behind the scene.
const char* SkyVertex() {
  return R"(#version 330 core
out vec2 vNdc;
void main() {
  // One triangle that covers the screen.
  vec2 corner = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vNdc = corner;
  gl_Position = vec4(corner, 0.0, 1.0);
}
)";
}

// Each pixel's view ray is found by unprojecting its far-plane point and subtracting the camera
// position. Both gradients meet in uSkyHorizon at up = 0, so there is no seam. With uHaze 1 the
// haze is full at the horizon and about 0.21 at ten degrees, and full haze cuts the sun to 0.4. s
// is clamped at zero because pow of a negative base is undefined in GLSL.
const char* SkyFragment() {
  return R"(#version 330 core
in vec2 vNdc;
out vec4 FragColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunToward;
uniform vec3 uSunColor;
uniform int uDrawSun;
uniform float uSunCos;  // cos of the disc's angular radius
uniform float uSunGlow;
uniform float uHaze;
uniform vec3 uHazeColor;
void main() {
  vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
  float up = dir.y;
  vec3 color = up >= 0.0 ? mix(uSkyHorizon, uSkyTop, pow(up, 0.6)) : mix(uSkyHorizon, uSkyGround, pow(-up, 0.4));
  float s = max(dot(dir, uSunToward), 0.0);
  // The haze: thickest at the horizon, thinning within some ten degrees above and below, lit
  // toward the sun.
  float haze = uHaze * exp(-abs(up) * 9.0);
  vec3 hazeColor = uHazeColor + uSunColor * (pow(s, 6.0) * 0.35 * uSunGlow);
  color = mix(color, hazeColor, clamp(haze, 0.0, 1.0));
  if (uDrawSun != 0) {
    // A disc with a soft rim, a tight halo and a wide glow; the haze dims a low sun.
    float rim = (1.0 - uSunCos) * 0.25;
    float disc = smoothstep(uSunCos - rim, uSunCos + rim, s);
    float glow = pow(s, 900.0) * 0.8 + pow(s, 48.0) * 0.25;
    color += uSunColor * (disc * 1.6 + glow * (0.3 + uSunGlow)) * (1.0 - 0.6 * clamp(haze, 0.0, 1.0));
  }
  FragColor = vec4(color, 1.0);
}
)";
}

// There is no model matrix: positions must arrive in world space, or with uBend 0 in whatever
// space uViewProjection expects.
const char* UnlitVertex() {
  static const std::string source = Join({"#version 330 core\n", BendChunk, R"(
in vec3 aPosition;
in vec2 aUv;
in vec4 aColor;
uniform mat4 uViewProjection;
uniform int uBend;  // 0 for screen-space geometry
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPosition;
  vec3 position = uBend != 0 ? BendWorld(aPosition) : aPosition;
  gl_Position = uViewProjection * vec4(position, 1.0);
}
)"});
  return source.c_str();
}

// With keep 0.25 an additive colour of 0.8 becomes 0.2, whereas a normal one is mixed toward the
// fog colour. Alpha is not fogged. Screen-space geometry needs uFogMode 0, since its vWorld is no
// world position and the distance to the camera means nothing.
const char* UnlitFragment() {
  static const std::string source = Join({"#version 330 core\n", FogChunk, R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 FragColor;
uniform sampler2D uMainTex;
uniform vec3 uCameraPosition;
uniform int uAdditive;
void main() {
  vec4 color = texture(uMainTex, vUv) * vColor;
  float keep = FogKeep(length(vWorld - uCameraPosition));
  // Added light fades to nothing in fog rather than to the fog colour.
  vec3 fogged = uAdditive != 0 ? color.rgb * keep : mix(uFogColor, color.rgb, keep);
  FragColor = vec4(fogged, color.a);
}
)"});
  return source.c_str();
}

}  // namespace sk::ShaderSources
