// Particle systems drawn as instanced squares on a real GL context, checked by pixels against
// the background measured in the same window.

#include <gtest/gtest.h>

#include "Engine/Render/ParticleSystem.h"
#include "RendererFixture.h"

using namespace Engine;
using namespace TorvanWindowedTest;

namespace {

// Leaves room for rounding, yet stays far below the differences the tests look for, the smallest
// being the 51 levels of blue added by four particles.
constexpr float Tolerance = 8;  // of 255

class RendererParticlesTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that call, and _Runtime may
    // still be null then.
    if (IsSkipped() || HasFatalFailure()) return;
    AddCamera({0, 0, 0}, {0, 0, 0});
    Material& black = AddMaterial({0, 0, 0, 1});
    black.Smoothness = 0;
    // The wall's front face is at z 13.5, behind the particles at z 8 to 11, and gives them a dark
    // background.
    AddBox({0, 0, 14}, {30, 30, 1}, black);
  }

  /// Still particles that live long, emitted only when asked.
  ParticleSystem& AddSystem(const glm::vec3& position, BlendMode blend, const glm::vec4& tint) {
    SceneObject& o = _Runtime->GetScene().CreateObject("Particles");
    // Kept inactive until the settings and material are in place, so the component does not start
    // with its defaults.
    o.SetActive(false);
    o.GetTransform().SetPosition(position);
    ParticleSystem& system = *o.AddComponent<ParticleSystem>();
    system.PlayOnAwake = false;
    system.StartSpeedMin = system.StartSpeedMax = 0;
    // 100 s against frames of 1/60 s, so no particle dies during a test.
    system.LifetimeMin = system.LifetimeMax = 100;
    Material& material = AddMaterial(tint);
    material.Blend = blend;
    system.Material = &material;
    o.SetActive(true);
    return system;
  }
};

void ExpectColour(const glm::vec3& got, const glm::vec3& want, const char* what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i], want[i], Tolerance)
        << what << ", channel " << i << ": got " << got.r << " " << got.g << " " << got.b;
  }
}

TEST_F(RendererParticlesTest, AnAdditiveSystemBrightensThePixelsWhereItIsAndNotElsewhere) {
  const glm::vec3 at{0, 0, 10};
  const glm::vec3 aside{3, 0, 10};
  // Measured before the system exists, so the expected colours build on what the wall really
  // shows.
  const Image before = Render();
  ASSERT_GT(before.Width, 0);
  ASSERT_LT(Luminance(ColourAt(before, at)), 40) << "the black wall shows only a faint sheen";
  ParticleSystem& system = AddSystem(at, BlendMode::Additive, {1, 1, 1, 1});
  system.StartSize = 1;
  system.StartColor = {0.1f, 0.1f, 0.05f, 1};
  system.Emit(4);  // on one spot, so they add up
  const Image image = Render();
  const glm::vec3 under = ColourAt(before, at);
  // Four times 0.1 is 0.4, or 102 levels, in red and green; four times 0.05 is 0.2, or 51, in
  // blue.
  ExpectColour(ColourAt(image, at), under + glm::vec3(0.4f, 0.4f, 0.2f) * 255.0f, "four particles added");
  ExpectColour(ColourAt(image, aside), ColourAt(before, aside), "beside the system");
  // A 1 m square reaches 0.5 m from its centre, so a point 1 m up is clear of it.
  ExpectColour(ColourAt(image, at + glm::vec3(0, 1, 0)), ColourAt(before, at + glm::vec3(0, 1, 0)),
               "above the 1 m squares");
}

TEST_F(RendererParticlesTest, AlphaParticlesOfOneSystemBlendFarToNear) {
  const glm::vec3 at{0, 0, 8};
  const Image before = Render();
  ASSERT_GT(before.Width, 0);
  ParticleSystem& system = AddSystem(at, BlendMode::Alpha, {1, 1, 1, 0.5f});
  system.SimulationSpace = ParticleSpace::World;
  // The near one is emitted first, so only sorting puts it on top.
  ParticleEmitParams nearRed;
  nearRed.Position = at;
  nearRed.StartSize = 1.5f;
  nearRed.StartColor = glm::vec4(1, 0, 0, 1);
  ParticleEmitParams farBlue;
  farBlue.Position = at + glm::vec3(0, 0, 3);
  // Larger because it is farther away; both squares cover the sampled centre.
  farBlue.StartSize = 3;
  farBlue.StartColor = glm::vec4(0, 0, 1, 1);
  system.Emit(nearRed);
  system.Emit(farBlue);
  const Image image = Render();
  const glm::vec3 farOver = glm::vec3(0, 0, 127.5f) + ColourAt(before, at) * 0.5f;
  // The near red gives 127.5 and halves the blue from 127.5 to about 64. Blended in the other
  // order, red would be the one halved, far outside Tolerance.
  ExpectColour(ColourAt(image, at), glm::vec3(127.5f, 0, 0) + farOver * 0.5f, "far blue, then near red");
}

}  // namespace
