// Particles and trails with textures and blend modes on a real GL context, checked by pixels
// against the background measured in the same window.

#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/type_precision.hpp>

#include "Engine/Render/RenderWorld.h"
#include "Engine/Render/Texture.h"
#include "RendererFixture.h"

using namespace Engine;
using namespace TorvanWindowedTest;

namespace {

constexpr float Tolerance = 8;  // of 255: filtering and the faint sheen of the wall

class RendererEffectsTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddCamera({0, 0, 0}, {0, 0, 0});
    // A grey wall that lights itself, behind everything.
    MeshRenderer& wall = AddBox({0, 0, 14}, {30, 30, 1}, AddMaterial({0, 0, 0, 1}));
    wall.SetEmissionOverride({0.4f, 0.4f, 0.4f, 1});
  }

  Material& EffectMaterial(BlendMode blend, const glm::vec4& color, Texture* texture = nullptr) {
    Material& material = AddMaterial(color);
    material.Blend = blend;
    material.Texture = texture;
    return material;
  }

  /// A texture made in code: `top` over the upper half, `bottom` over the lower half.
  Texture& HalfTexture(const glm::u8vec4& top, const glm::u8vec4& bottom) {
    _Textures.push_back(std::make_unique<Texture>());
    SetHalves(*_Textures.back(), top, bottom);
    return *_Textures.back();
  }
  static void SetHalves(Texture& texture, const glm::u8vec4& top, const glm::u8vec4& bottom) {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) {
        const glm::u8vec4& c = y < 2 ? top : bottom;
        rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
      }
    }
    ASSERT_TRUE(texture.SetPixels(std::move(rgba), 4, 4));
  }

  std::vector<std::unique_ptr<Texture>> _Textures;
};

void ExpectColour(const glm::vec3& got, const glm::vec3& want, const char* what) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(got[i], want[i], Tolerance)
        << what << ", channel " << i << ": got " << got.r << " " << got.g << " " << got.b;
  }
}

glm::vec3 Added(const glm::vec3& background, const glm::vec3& colour) {
  return glm::min(background + colour * 255.0f, glm::vec3(255));
}

TEST_F(RendererEffectsTest, AlphaBlendsByCoverageAndAdditiveAddsOverTheBackground) {
  const Image before = Render();
  ASSERT_GT(before.Width, 0);
  const glm::vec3 left{-1.5f, 0, 10};
  const glm::vec3 right{1.5f, 0, 10};
  const glm::vec3 background = ColourAt(before, left);
  ASSERT_GT(background.r, 40) << "the wall shows";
  Texture& white = HalfTexture({255, 255, 255, 255}, {255, 255, 255, 255});
  RenderWorld& world = _Runtime->Render();
  world.SubmitBillboard(left, 2, {1, 1, 1, 1}, &EffectMaterial(BlendMode::Alpha, {1, 0, 0, 0.5f}, &white));
  world.SubmitBillboard(right, 2, {0, 0.5f, 0, 1}, &EffectMaterial(BlendMode::Additive, {1, 1, 1, 1}, &white));
  const Image after = Render();
  ExpectColour(ColourAt(after, left), glm::vec3(127.5f, 0, 0) + background * 0.5f, "alpha");
  ExpectColour(ColourAt(after, right), Added(ColourAt(before, right), {0, 0.5f, 0}), "additive");
}

TEST_F(RendererEffectsTest, TexturesShowTopUpAndAreUploadedAgainOnlyWhenChanged) {
  const glm::vec3 centre{0, 0, 10};
  const glm::vec3 upper = centre + glm::vec3(0, 0.5f, 0);  // v = 0.25 of a 2 m square
  const glm::vec3 lower = centre - glm::vec3(0, 0.5f, 0);
  const Image before = Render();
  ASSERT_GT(before.Width, 0);
  Texture& texture = HalfTexture({0, 0, 255, 255}, {0, 0, 255, 0});  // blue above, clear below
  Material& material = EffectMaterial(BlendMode::Alpha, {1, 1, 1, 1}, &texture);
  RenderWorld& world = _Runtime->Render();
  world.SubmitBillboard(centre, 2, glm::vec4(1), &material);
  Image image = Render();
  EXPECT_EQ(_Renderer.LastStats().TextureUploads, 1);
  EXPECT_TRUE(Blueish(ColourAt(image, upper)));
  ExpectColour(ColourAt(image, lower), ColourAt(before, lower), "clear half");
  world.SubmitBillboard(centre, 2, glm::vec4(1), &material);
  Render();
  EXPECT_EQ(_Renderer.LastStats().TextureUploads, 0) << "an unchanged texture stays on the GPU";
  SetHalves(texture, {255, 0, 0, 255}, {255, 0, 0, 255});
  world.SubmitBillboard(centre, 2, glm::vec4(1), &material);
  image = Render();
  EXPECT_EQ(_Renderer.LastStats().TextureUploads, 1);
  EXPECT_TRUE(Reddish(ColourAt(image, lower))) << "the changed pixels reach the screen";
}

TEST_F(RendererEffectsTest, AlphaDrawsFarToNearAndAdditiveWritesNoDepth) {
  const Image before = Render();
  ASSERT_GT(before.Width, 0);
  const glm::vec3 alphaAt{-1.5f, 0, 8};
  const glm::vec3 additiveAt{1.5f, 0, 8};
  const glm::vec3 behindAlpha = ColourAt(before, alphaAt);
  const glm::vec3 behindAdditive = ColourAt(before, additiveAt);
  RenderWorld& world = _Runtime->Render();
  // The near ones are submitted first, so only sorting and the depth state get the order right.
  Material& alpha = EffectMaterial(BlendMode::Alpha, {1, 1, 1, 0.5f});
  world.SubmitBillboard(alphaAt, 1.5f, {1, 0, 0, 1}, &alpha);
  world.SubmitBillboard(alphaAt + glm::vec3(0, 0, 3), 3, {0, 0, 1, 1}, &alpha);
  Material& additive = EffectMaterial(BlendMode::Additive, {1, 1, 1, 1});
  world.SubmitBillboard(additiveAt, 1.5f, {0.3f, 0, 0, 1}, &additive);
  world.SubmitBillboard(additiveAt + glm::vec3(0, 0, 3), 3, {0, 0, 0.3f, 1}, &additive);
  const Image image = Render();
  // Far blue over the wall, then near red over that.
  const glm::vec3 farOver = glm::vec3(0, 0, 127.5f) + behindAlpha * 0.5f;
  ExpectColour(ColourAt(image, alphaAt), glm::vec3(127.5f, 0, 0) + farOver * 0.5f, "alpha, far to near");
  ExpectColour(ColourAt(image, additiveAt), Added(behindAdditive, {0.3f, 0, 0.3f}), "both additive quads");
}

TEST_F(RendererEffectsTest, ATexturedTrailTilesAlongItsLength) {
  const Image before = Render();
  ASSERT_GT(before.Width, 0);
  Texture& stripes = HalfTexture({0, 255, 0, 255}, {0, 255, 0, 0});  // green, then clear, along v
  stripes.Repeat = true;
  std::vector<RibbonPoint> points;
  for (float x : {-4.0f, 0.0f, 4.0f}) points.push_back({{x, 0, 10}, 1, glm::vec4(1)});
  _Runtime->Render().SubmitRibbon(points, &EffectMaterial(BlendMode::Alpha, {1, 1, 1, 1}, &stripes), 2);
  const Image image = Render();
  // Each 2 m repeat is green for its first metre and clear for its second.
  for (float x : {-3.5f, -1.5f, 0.5f, 2.5f}) {
    EXPECT_TRUE(Greenish(ColourAt(image, {x, 0, 10}))) << x;
    ExpectColour(ColourAt(image, {x + 1, 0, 10}), ColourAt(before, {x + 1, 0, 10}), "clear stripe");
  }
}

TEST_F(RendererEffectsTest, MeshesDrawWithTheirMaterialsTextureAndBlendMode) {
  const glm::vec3 texturedAt{-2, 0, 8};
  const glm::vec3 glowAt{2, 0, 8};
  const glm::vec3 towardsCamera{0, 0, -0.6f};
  const Image before = Render();
  ASSERT_GT(before.Width, 0);
  const glm::vec3 behindGlow = ColourAt(before, glowAt + towardsCamera);
  // A white box under a green texture shows green.
  Texture& green = HalfTexture({0, 255, 0, 255}, {0, 255, 0, 255});
  AddBox(texturedAt, {1, 1, 1}, EffectMaterial(BlendMode::Opaque, {1, 1, 1, 1}, &green));
  // An additive black box glowing red adds red to the wall and hides nothing of it.
  AddBox(glowAt, {1, 1, 1}, EffectMaterial(BlendMode::Additive, {0, 0, 0, 1})).SetEmissionOverride({0.5f, 0, 0, 1});
  const Image image = Render();
  EXPECT_TRUE(Greenish(ColourAt(image, texturedAt + towardsCamera)));
  const glm::vec3 seen = ColourAt(image, glowAt + towardsCamera);
  EXPECT_GT(seen.r, behindGlow.r + 60);
  EXPECT_NEAR(seen.g, behindGlow.g, 25);
  EXPECT_NEAR(seen.b, behindGlow.b, 25);
}

}  // namespace
