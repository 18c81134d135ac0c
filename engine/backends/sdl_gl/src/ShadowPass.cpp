/*
 * Draws depth as a light sees it into a square texture that the lit program compares surfaces
 * with. SunViewProjection and SpotViewProjection build the light's matrix; Render draws with it
 * and keeps it, and Apply passes that same matrix on together with the texture, so drawing and
 * lookup agree on where a point falls. Initialise has to succeed first; until then Render draws
 * nothing and Apply switches the shadow off.
 */
#include "ShadowPass.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Render/Frustum.h"
#include "Shaders.h"

namespace EngineBackends {

ShadowPass::~ShadowPass() {
  if (_Framebuffer) glDeleteFramebuffers(1, &_Framebuffer);
  if (_DepthTexture) glDeleteTextures(1, &_DepthTexture);
}

// Stops before creating any texture or framebuffer if the program fails, so _Ready stays false.
bool ShadowPass::Initialise() {
  if (!_Program.Build("shadow", Shaders::DepthVertex(), Shaders::DepthFragment())) return false;
  glGenTextures(1, &_DepthTexture);
  glBindTexture(GL_TEXTURE_2D, _DepthTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _MapSize, _MapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The shader reads this map through a sampler2DShadow, whose results are undefined unless
  // comparison is enabled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &_Framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _DepthTexture, 0);
  // There is no colour attachment, and naming one as draw or read buffer can make the framebuffer
  // incomplete.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  _Ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!_Ready) Engine::Log::Error("renderer: the shadow map framebuffer is incomplete; drawing without shadows");
  return _Ready;
}

glm::mat4 SunViewProjection(const FrameView& view, const Atmosphere& atmosphere, float halfExtent, int mapSize) {
  // The square sits mostly ahead of the camera, where shadows are seen.
  const glm::vec3 centre = view.CameraPosition + view.CameraForward * (halfExtent * 0.7f);
  const glm::vec3 toSun = atmosphere.SunDirection;
  // lookAt breaks down when up is parallel to the view direction, so a nearly vertical sun uses z
  // instead.
  const glm::vec3 up = std::abs(toSun.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  constexpr float lift = 250;  // m: casters this far towards the sun from the centre still cast
  const glm::mat4 lightView = glm::lookAt(centre + toSun * lift, centre, up);
  glm::mat4 projection = glm::ortho(-halfExtent, halfExtent, -halfExtent, halfExtent, 1.0f, lift + 150.0f);
  // Snap to whole texels so the shadow edges do not crawl as the camera moves.
  glm::vec4 origin = projection * lightView * glm::vec4(0, 0, 0, 1);
  // Clip space is 2 wide, so half the map size converts it to texels. For a 2048 map, 0.3001
  // becomes 307.30 texels, and the offset moves it back to 307. Adding that to the translation
  // works because an orthographic projection keeps w at 1.
  origin *= static_cast<float>(mapSize) * 0.5f;
  const glm::vec2 offset = (glm::round(glm::vec2(origin)) - glm::vec2(origin)) * (2.0f / static_cast<float>(mapSize));
  projection[3][0] += offset.x;
  projection[3][1] += offset.y;
  return projection * lightView;
}

glm::mat4 SpotViewProjection(const glm::vec3& position, const glm::vec3& direction, float angle, float range) {
  const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  const glm::mat4 lightView = glm::lookAt(position, position + direction, up);
  // `angle` is the full width, so 60 reaches 30 degrees to either side. `range` must exceed the
  // near plane of 0.05.
  return glm::perspective(glm::radians(angle), 1.0f, 0.05f, range) * lightView;
}

int ShadowPass::Render(const glm::mat4& lightViewProjection, std::span<const MeshDraw> casters) {
  // Also undoes an earlier Skip.
  _Active = _Ready;
  if (!_Ready) return 0;
  _LightViewProjection = lightViewProjection;
  const Engine::Frustum volume = Engine::Frustum::FromViewProjection(_LightViewProjection);
  glBindFramebuffer(GL_FRAMEBUFFER, _Framebuffer);
  glViewport(0, 0, _MapSize, _MapSize);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glClear(GL_DEPTH_BUFFER_BIT);
  // Both faces: thin and open meshes still cast; the offset keeps lit faces from shadowing themselves.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  _Program.Use();
  int drawn = 0;
  for (const MeshDraw& caster : casters) {
    // A caster wholly outside the light's volume cannot leave anything in the map.
    if (!volume.Intersects(caster.WorldBounds)) continue;
    _Program.Set("uModelViewProjection", _LightViewProjection * caster.Model);
    DrawSlot(caster);
    ++drawn;
  }
  // The viewport and disabled face culling are not restored, so the next pass must set its own.
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return drawn;
}

// The sampler gets its unit even when the shadow is off: GL rejects draws in which samplers of
// different types share a unit.
void ShadowPass::Apply(GlProgram& program, int textureUnit) const {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(textureUnit));
  glBindTexture(GL_TEXTURE_2D, _DepthTexture);
  program.Set(_Uniforms.Map, textureUnit);
  program.Set(_Uniforms.On, _Active ? 1 : 0);
  program.Set(_Uniforms.ViewProjection, _LightViewProjection);
  program.Set(_Uniforms.Texel, 1.0f / static_cast<float>(_MapSize));
  program.Set(_Uniforms.NormalOffset, _NormalOffset);
}

}  // namespace EngineBackends
