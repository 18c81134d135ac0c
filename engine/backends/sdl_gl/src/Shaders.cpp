/*
 * Holds the GLSL text of the renderer's programs and joins the pieces into complete sources on
 * request. Vertex and fragment stages meet through `out` and `in` variables of the same name, so a
 * rename has to be made on both sides, and the uniform names are likewise a contract with the C++
 * that sets them. The shading stages turn authored colours into linear light, do lighting and fog
 * there, and convert to display values as the last step.
 */
#include "Shaders.h"

namespace EngineBackends::Shaders {

namespace {

// GLSL wants #version ahead of all other code, so this is the first piece of each source and the
// bodies must not carry their own.
constexpr const char* Version = "#version 330 core\n";

// Shared by every program that shades: the sky, the fog that fades towards it, and the
// conversion of linear colour to the display's.
constexpr const char* Atmosphere = R"(
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDirection;  // unit, towards the sun
uniform vec3 uSunColor;
uniform float uFogDensity;   // 1/m

vec3 SkyColor(vec3 d) {
  vec3 sky = d.y >= 0.0 ? mix(uSkyHorizon, uSkyZenith, pow(clamp(d.y, 0.0, 1.0), 0.55))
                        : mix(uSkyHorizon, uSkyGround, pow(clamp(-d.y * 4.0, 0.0, 1.0), 0.5));
  float sun = max(dot(d, uSunDirection), 0.0);
  return sky + uSunColor * (pow(sun, 900.0) * 8.0 + pow(sun, 10.0) * 0.2);
}

vec3 FogColor(vec3 d) {
  float sun = max(dot(d, uSunDirection), 0.0);
  return uSkyHorizon + uSunColor * pow(sun, 8.0) * 0.15;
}

float FogAmount(vec3 fromEye) {
  float depth = length(fromEye) * uFogDensity;
  return 1.0 - exp(-depth * depth);
}

vec3 ApplyFog(vec3 color, vec3 fromEye) {
  return mix(color, FogColor(fromEye / max(length(fromEye), 1e-4)), FogAmount(fromEye));
}

vec3 ToDisplay(vec3 linear) { return pow(clamp(linear, 0.0, 1.0), vec3(1.0 / 2.2)); }
vec3 ToLinear(vec3 authored) { return pow(max(authored, vec3(0.0)), vec3(2.2)); }
)";

// Passes the world position on because fog, shadows and local lights are all worked out in world
// space. Normals have their own matrix, since uModel with uneven scale would tilt them off the
// surface. They are not normalised here: interpolation shortens them again, so the fragment stage
// does it.
constexpr const char* LitVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  gl_Position = uViewProjection * world;
}
)";

// uLightCount must not exceed 8, the size of the light arrays. Local light fades with the square
// of the remaining range: at half range (1 - 0.5)^2 = 0.25 is left. A point light's cone cosine of
// -2 fails the `> -1.5` test and so skips the cone; for a spot the inner cosine must be greater
// than the outer, or smoothstep is undefined. Shadows fade out near the map's edge: 0.05 from it,
// fade is 0.05 * 12 = 0.6. Smoothness 0 to 1 gives a shininess of 4 to 512. Alpha bypasses
// lighting and fog.
constexpr const char* LitFragmentBody = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;     // as authored (sRGB-encoded, like a colour picker's)
uniform sampler2D uTexture;
uniform int uTextured;   // 0: uTexture is not bound
uniform int uAdditive;   // fog fades what adds light to nothing, not to the fog colour
uniform vec3 uEmission;  // as authored, may exceed 1
uniform float uMetallic;
uniform float uSmoothness;
uniform int uGroundPattern;
uniform vec3 uCameraPosition;
uniform mat4 uLightViewProjection;
uniform sampler2DShadow uShadowMap;
uniform int uShadowsOn;
uniform float uShadowTexel;        // 1 / shadow map size
uniform float uShadowNormalOffset; // m
uniform int uLightCount;
uniform int uShadowedSpot;            // index of the local light the spot map belongs to, -1: none
uniform mat4 uSpotViewProjection;
uniform sampler2DShadow uSpotShadowMap;
uniform int uSpotShadowOn;
uniform float uSpotShadowTexel;
uniform float uSpotShadowNormalOffset;  // m
uniform float uAmbientScale;  // the sky's light on shaded surfaces: 1 by day, low at night
uniform vec4 uLightPositionRange[8];  // world position, range in m
uniform vec4 uLightColorCone[8];      // colour times intensity, cos of the half cone (-2: point light)
uniform vec4 uLightDirection[8];      // direction it shines, cos where the cone is at full strength
out vec4 oColor;

float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float ValueNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), u.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

// A world-fixed checker with grain, faded out where it would shimmer, so speed shows on a plain surface.
vec3 GroundPattern(vec3 base, vec3 p, vec3 n) {
  vec3 a = abs(n);
  vec2 uv = a.y >= max(a.x, a.z) ? p.xz : (a.x > a.z ? p.zy : p.xy);
  float checker = mod(floor(uv.x / 4.0) + floor(uv.y / 4.0), 2.0) - 0.5;  // 4 m squares
  float grain = ValueNoise(uv * 2.5) * 0.6 + ValueNoise(uv * 0.35) * 0.4 - 0.5;
  float blur = length(fwidth(uv));
  float checkerFade = clamp(1.5 - blur * 0.6, 0.0, 1.0);
  float grainFade = clamp(1.5 - blur * 4.0, 0.0, 1.0);
  return base * (1.0 + checker * 0.3 * checkerFade + grain * 0.4 * grainFade);
}

// Share of a 3x3 patch of the map around the surface point that the light reaches; 1 outside it.
float ShadowTest(sampler2DShadow map, mat4 lightViewProjection, float texel, float normalOffset, float bias, vec3 n) {
  vec4 ls = lightViewProjection * vec4(vWorld + n * normalOffset, 1.0);
  if (ls.w <= 0.0) return 1.0;
  vec3 p = ls.xyz / ls.w * 0.5 + 0.5;
  vec2 edge = min(p.xy, 1.0 - p.xy);
  float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0);
  if (fade <= 0.0 || p.z >= 1.0) return 1.0;
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) lit += texture(map, vec3(p.xy + vec2(x, y) * texel, p.z - bias));
  return mix(1.0, lit / 9.0, fade);
}

float SunShadow(vec3 n) {
  if (uShadowsOn == 0) return 1.0;
  return ShadowTest(uShadowMap, uLightViewProjection, uShadowTexel, uShadowNormalOffset, 0.0005, n);
}

float SpotShadow(int i, vec3 n) {
  if (uSpotShadowOn == 0 || i != uShadowedSpot) return 1.0;
  return ShadowTest(uSpotShadowMap, uSpotViewProjection, uSpotShadowTexel, uSpotShadowNormalOffset, 0.00005, n);
}

vec3 Shade(vec3 l, vec3 n, vec3 v, vec3 diffuse, vec3 specular, float shininess) {
  float ndl = max(dot(n, l), 0.0);
  vec3 h = normalize(l + v);
  float norm = (shininess + 8.0) / 25.13;
  return (diffuse + specular * norm * pow(max(dot(n, h), 0.0), shininess)) * ndl;
}

vec3 LocalLight(int i, vec3 n, vec3 v, vec3 diffuse, vec3 specular, float shininess) {
  vec3 toLight = uLightPositionRange[i].xyz - vWorld;
  float d = length(toLight);
  float range = uLightPositionRange[i].w;
  if (d >= range) return vec3(0.0);
  vec3 l = toLight / max(d, 1e-4);
  float falloff = (1.0 - d / range) * (1.0 - d / range);
  float cosOuter = uLightColorCone[i].w;
  if (cosOuter > -1.5) falloff *= smoothstep(cosOuter, uLightDirection[i].w, dot(-l, uLightDirection[i].xyz));
  return Shade(l, n, v, diffuse, specular, shininess) * uLightColorCone[i].rgb * falloff * SpotShadow(i, n);
}

void main() {
  vec3 n = normalize(vNormal);
  vec3 fromEye = vWorld - uCameraPosition;
  vec3 v = -normalize(fromEye);
  vec4 albedo = uTextured != 0 ? uColor * texture(uTexture, vUv) : uColor;
  vec3 base = ToLinear(albedo.rgb);
  if (uGroundPattern != 0) base = GroundPattern(base, vWorld, n);
  vec3 diffuse = base * (1.0 - uMetallic);
  vec3 specular = mix(vec3(0.04), base, uMetallic);
  float shininess = exp2(2.0 + 7.0 * uSmoothness);
  vec3 ambient = (mix(uSkyGround, uSkyZenith, n.y * 0.5 + 0.5) * 0.4 + uSkyHorizon * 0.08) * uAmbientScale;
  vec3 color = diffuse * ambient;
  color += Shade(uSunDirection, n, v, diffuse, specular, shininess) * uSunColor * SunShadow(n);
  for (int i = 0; i < uLightCount; ++i) color += LocalLight(i, n, v, diffuse, specular, shininess);
  // Smooth surfaces mirror a little sky, which is what makes paint read as glossy.
  float fresnel = pow(1.0 - max(dot(n, v), 0.0), 5.0);
  color += SkyColor(reflect(-v, n)) * mix(specular, vec3(1.0), fresnel) * uSmoothness * 0.3;
  color += ToLinear(uEmission);
  color = uAdditive != 0 ? color * (1.0 - FogAmount(fromEye)) : ApplyFog(color, fromEye);
  oColor = vec4(ToDisplay(color), albedo.a);
}
)";

// Takes one combined matrix, as no world position is needed. The position sits at location 0 as in
// the lit program, so the same mesh buffers can feed both.
constexpr const char* DepthVertexBody = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModelViewProjection;
void main() { gl_Position = uModelViewProjection * vec4(aPosition, 1.0); }
)";

// Empty because depth comes from gl_Position without any help from the fragment stage, and there
// is no colour output to write.
constexpr const char* DepthFragmentBody = R"(
void main() {}
)";

// Needs no vertex attributes: vertex ids 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one
// triangle that covers the whole screen. The view ray is the far point minus the near point of the
// same pixel, so the camera position is not needed. Its depth is a constant mid-range value rather
// than the far plane, so drawing it with depth writes on would hide geometry behind that depth.
constexpr const char* SkyVertexBody = R"(
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* SkyFragmentBody = R"(
in vec3 vDirection;
out vec4 oColor;
void main() { oColor = vec4(ToDisplay(SkyColor(normalize(vDirection))), 1.0); }
)";

// Positions arrive in world space, so there is no model matrix and quads from different objects
// can share a draw. The kind in aShape.z must be equal at all corners of a triangle, or
// interpolation would blend one kind into another.
constexpr const char* EffectsVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aShape;  // uv and kind: 0 soft strip (u across), 1 soft disc, 2 textured
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vShape;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vShape = aShape;
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// One particle per instance: six corners of a camera-facing square around its centre, shaded
// by the effects fragment stage like a CPU-built quad.
constexpr const char* ParticlesVertexBody = R"(
layout(location = 0) in vec3 aCentre;
layout(location = 1) in float aSize;  // m, edge length
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform float uKind;  // as aShape.z of the effects program: 1 soft disc, 2 textured
out vec3 vWorld;
out vec3 vShape;
out vec4 vColor;
const vec2 Corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),
                                vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
void main() {
  vec2 c = Corners[gl_VertexID];
  vWorld = aCentre + (uCameraRight * c.x + uCameraUp * c.y) * (aSize * 0.5);
  vShape = vec3(c.x * 0.5 + 0.5, 0.5 - c.y * 0.5, uKind);  // the image's top row towards the camera's up
  vColor = aColor;
  gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// The kind is tested at 0.5 and 1.5, halfway between its values, so small interpolation errors do
// not matter. A disc is solid to 0.55 of its radius, at half alpha at 0.775 and gone at the rim; a
// strip does the same across its width from 0.7, with half at 0.85. Cutout makes the pixels it
// keeps fully opaque. Otherwise alpha up to 0.004, about one step of 8 bits, is discarded as
// invisible. Colour is not multiplied by alpha here, which leaves that to the blend function.
constexpr const char* EffectsFragmentBody = R"(
in vec3 vWorld;
in vec3 vShape;
in vec4 vColor;
uniform sampler2D uTexture;
uniform vec3 uCameraPosition;
uniform int uCutout;    // opaque: keep or drop whole pixels
uniform int uAdditive;  // fog fades what adds light to nothing, not to the fog colour
out vec4 oColor;
void main() {
  vec4 c = vColor;
  if (vShape.z > 1.5) c *= texture(uTexture, vShape.xy);
  else if (vShape.z > 0.5) c.a *= 1.0 - smoothstep(0.55, 1.0, length(vShape.xy * 2.0 - 1.0));
  else c.a *= 1.0 - smoothstep(0.7, 1.0, abs(vShape.x * 2.0 - 1.0));
  if (uCutout != 0) {
    if (c.a < 0.5) discard;
    c.a = 1.0;
  } else if (c.a <= 0.004) {
    discard;
  }
  vec3 fromEye = vWorld - uCameraPosition;
  vec3 linear = ToLinear(c.rgb);
  vec3 fogged = uAdditive != 0 ? linear * (1.0 - FogAmount(fromEye)) : ApplyFog(linear, fromEye);
  oColor = vec4(ToDisplay(fogged), c.a);
}
)";

// The conversion to std::string comes first because two C strings cannot be added.
std::string Vertex(const char* body) { return std::string(Version) + body; }
// Atmosphere goes before the body since GLSL functions must be declared before use. Programs built
// this way need its sky, sun and fog uniforms set. Fog grows with the square of depth: at a
// density of 0.01 and 100 m, depth is 1 and the amount is 1 - exp(-1) = 0.63.
std::string Fragment(const char* body) { return std::string(Version) + Atmosphere + body; }

}  // namespace

std::string LitVertex() { return Vertex(LitVertexBody); }
std::string LitFragment() { return Fragment(LitFragmentBody); }
std::string DepthVertex() { return Vertex(DepthVertexBody); }
// Built without Fragment, as a depth-only stage has no use for the atmosphere code.
std::string DepthFragment() { return std::string(Version) + DepthFragmentBody; }
std::string SkyVertex() { return Vertex(SkyVertexBody); }
std::string SkyFragment() { return Fragment(SkyFragmentBody); }
std::string EffectsVertex() { return Vertex(EffectsVertexBody); }
std::string EffectsFragment() { return Fragment(EffectsFragmentBody); }
// Draw it with six vertices per instance starting at vertex 0, because gl_VertexID indexes the six
// corners directly. The three attributes must advance per instance. With a size of 2 the corner
// (1, 1) lies 1 m right and 1 m up from the centre.
std::string ParticlesVertex() { return Vertex(ParticlesVertexBody); }

}  // namespace EngineBackends::Shaders
