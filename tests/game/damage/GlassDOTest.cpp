// A glass pane breaking: what its renderer shows afterwards, its shards and its sound.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Audio/AudioClip.h"
#include "Engine/Audio/AudioWorld.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "damage/GlassDO.h"

using Torvan::GlassDO;

namespace {

// These repeat the colours written into the material files by the fixture's constructor, #FF0000
// for the frame and the four-number array for the glass. The tests compare them with ==, so an
// edit on one side needs the same edit on the other.
constexpr glm::vec4 FrameColor{1, 0, 0, 1};
constexpr glm::vec4 GlassColor{0.6f, 0.8f, 1, 0.3f};
// The car is not rotated, so the pane's world position is simply the sum of the two vectors, (10,
// 1, 2). That differs from both the car's position and the local offset, so a sound played at
// either of those fails the position checks.
constexpr glm::vec3 CarPosition{10, 0, 0};
constexpr glm::vec3 PaneOffset{0, 1, 2};

struct PaneSetup {
  bool WithRenderer = true;
  bool WithBrokenMaterial = true;
};

// A two-slot pane (slot 0 the frame, slot 1 the glass) on a car, with a shards child that does
// not play by itself, so only the break can start it.
class GlassDOTest : public TorvanTest::SceneTest {
 protected:
  // Plain pointers into the current scene, so a Pane must not be used after Restart(). Renderer
  // stays null when the setup asks for no renderer.
  struct Pane {
    GlassDO* Glass = nullptr;
    Engine::MeshRenderer* Renderer = nullptr;
    Engine::ParticleSystem* Shards = nullptr;
  };

  // The content files are written before Restart() so that the runtime it brings up can load them
  // by name.
  GlassDOTest() {
    WriteContent("materials/frame", R"({"type": "Material", "Color": "#FF0000"})");
    WriteContent("materials/glass", R"({"type": "Material", "Color": [0.6, 0.8, 1, 0.3], "Blend": "Alpha"})");
    WriteContent("materials/broken", R"({"type": "Material", "Color": "#FFFFFF"})");
    WriteContent("audio/break", R"({"type": "AudioClip", "Generator": "Noise", "Frequency": 8000, "Duration": 0.5})");
    Restart();
    Engine::MakeBox(_PaneMesh, {1, 1, 0.05f}, 1);
    // A second submesh over the box's first four vertices gives the mesh a slot 1 to draw,
    // matching the second material in AddRenderer().
    const std::vector<std::int32_t> glassTriangles = {0, 1, 2, 0, 2, 3};
    _PaneMesh.AddSubMesh(glassTriangles);
  }

  // Tests compare the returned pointer with what a renderer draws, so loading one name twice has
  // to give the same object.
  template <class T>
  T* Asset(const char* name) {
    return RuntimeRef().Assets().Load<T>(name);
  }

  // Every renderer made here points at the same fixture mesh and the same loaded materials. A
  // break that wrote to a shared material would therefore show up on other objects too.
  Engine::MeshRenderer& AddRenderer(Engine::SceneObject& object) {
    object.AddComponent<Engine::MeshFilter>()->SharedMesh = &_PaneMesh;
    auto* renderer = object.AddComponent<Engine::MeshRenderer>();
    renderer->Materials = {Asset<Engine::Material>("materials/frame"), Asset<Engine::Material>("materials/glass")};
    return *renderer;
  }

  Pane MakePane(const PaneSetup& setup = {}) {
    Engine::SceneObject& car = GetScene().CreateObject("Car");
    car.GetTransform().SetPosition(CarPosition);
    Engine::SceneObject& object = GetScene().CreateObject("Pane", &car.GetTransform());
    object.SetActive(false);  // created once its fields are set, as when read from a file
    object.GetTransform().SetLocalPosition(PaneOffset);
    Pane pane;
    if (setup.WithRenderer) pane.Renderer = &AddRenderer(object);
    pane.Shards = GetScene().CreateObject("Shards", &object.GetTransform()).AddComponent<Engine::ParticleSystem>();
    pane.Shards->PlayOnAwake = false;
    // At the fixture's 0.02 s frame this is 2 particles a frame, so a single frame after the break
    // is enough to see some.
    pane.Shards->RateOverTime = 100;
    pane.Glass = object.AddComponent<GlassDO>();
    // Slot 1 is where AddRenderer() puts the glass material; slot 0 must survive the break
    // unchanged.
    pane.Glass->GlassMaterialIndex = 1;
    if (setup.WithBrokenMaterial) pane.Glass->BrokenGlassMaterial = Asset<Engine::Material>("materials/broken");
    pane.Glass->ShardsParticles = pane.Shards;
    pane.Glass->DestroyClip = Asset<Engine::AudioClip>("audio/break");
    object.SetActive(true);
    return pane;
  }

 private:
  Engine::Mesh _PaneMesh;
};

}  // namespace

TEST_F(GlassDOTest, ABrokenPaneShowsItsBrokenMaterialInTheGlassSlotOnlyOrVanishes) {
  struct Case {
    const char* Name;
    bool WithBrokenMaterial;
  };
  // Both rounds share one scene and one set of loaded materials, so a shared material spoilt by
  // the first break would also fail the second round.
  for (const Case& c : {Case{"with a broken material", true}, Case{"without one", false}}) {
    const Pane pane = MakePane({.WithBrokenMaterial = c.WithBrokenMaterial});
    Engine::SceneObject& neighbour = GetScene().CreateObject("Neighbour");
    Engine::MeshRenderer& other = AddRenderer(neighbour);
    ASSERT_EQ(pane.Glass->Materials().size(), 2u) << c.Name;
    // Taken before the break, so the pointer comparison afterwards shows that slot 0 was not given
    // a new material.
    const Engine::Material* frameCopy = pane.Glass->Materials()[0].Get();
    ASSERT_NE(pane.Glass->DefaultGlassMaterial(), nullptr) << c.Name;
    EXPECT_EQ(pane.Glass->DefaultGlassMaterial()->Color, GlassColor) << c.Name;

    pane.Glass->Kill();

    EXPECT_TRUE(pane.Glass->IsBroken()) << c.Name;
    // With a broken material the renderer stays on to show it; with nothing to show, the whole
    // renderer is switched off, frame included.
    EXPECT_EQ(pane.Renderer->Enabled(), c.WithBrokenMaterial) << c.Name;
    if (c.WithBrokenMaterial) {
      EXPECT_EQ(pane.Renderer->DrawnMaterial(1), Asset<Engine::Material>("materials/broken")) << c.Name;
      EXPECT_EQ(pane.Renderer->DrawnMaterial(0), frameCopy) << c.Name << ": the frame keeps its own copy";
      EXPECT_EQ(frameCopy->Color, FrameColor) << c.Name;
    }
    // The pane had its own copies, so neither the loaded asset nor the neighbour that draws it
    // directly may change.
    const auto* sharedGlass = Asset<Engine::Material>("materials/glass");
    EXPECT_EQ(sharedGlass->Color, GlassColor) << c.Name;
    EXPECT_EQ(other.DrawnMaterial(1), sharedGlass) << c.Name << ": another car's glass is left alone";
  }
}

TEST_F(GlassDOTest, DeathReleasesTheShardsAndOneSoundAtThePaneWithOrWithoutARenderer) {
  for (const bool withRenderer : {true, false}) {
    // A fresh runtime for each round keeps the first round's sound out of the voice count, which
    // has to be exactly 1.
    Restart();
    const Pane pane = MakePane({.WithRenderer = withRenderer});
    RunFrames(2);
    // The shards object was created active, so finding it inactive here means the unbroken pane
    // switched it off.
    EXPECT_FALSE(pane.Shards->GetSceneObject().ActiveSelf()) << withRenderer;

    pane.Glass->Kill();
    pane.Glass->Kill();
    pane.Glass->Death();  // public, so a second call must not break the pane again
    // The shards emit over time, so a frame has to pass before their particles can be counted.
    RunFrames(1);

    EXPECT_TRUE(pane.Shards->GetSceneObject().ActiveInHierarchy()) << withRenderer;
    EXPECT_TRUE(pane.Shards->IsPlaying()) << withRenderer;
    EXPECT_GT(pane.Shards->ParticleCount(), 0u) << withRenderer;
    const Engine::AudioWorld& audio = RuntimeRef().Audio();
    ASSERT_EQ(audio.Voices().size(), 1u) << withRenderer;
    EXPECT_EQ(audio.Voices()[0].Clip.Get(), pane.Glass->DestroyClip.Get()) << withRenderer;
    const glm::vec3 heardAt = audio.Voices()[0].Position;
    EXPECT_NEAR(heardAt.x, CarPosition.x + PaneOffset.x, 1e-4f) << withRenderer;
    EXPECT_NEAR(heardAt.y, CarPosition.y + PaneOffset.y, 1e-4f) << withRenderer;
    EXPECT_NEAR(heardAt.z, CarPosition.z + PaneOffset.z, 1e-4f) << withRenderer;
  }
}

TEST_F(GlassDOTest, AGlassSlotTheRendererLacksIsOneErrorAndTheBrokenPaneVanishes) {
  // Index 5 lies outside the two materials AddRenderer() sets. The error is counted before Kill(),
  // so it has to come when the pane is activated. A broken material is set, yet there is no slot
  // to put it in, so the break falls back to hiding the renderer.
  Engine::SceneObject& object = GetScene().CreateObject("Pane");
  object.SetActive(false);
  AddRenderer(object);
  auto* glass = object.AddComponent<GlassDO>();
  glass->GlassMaterialIndex = 5;
  glass->BrokenGlassMaterial = Asset<Engine::Material>("materials/broken");
  object.SetActive(true);
  EXPECT_EQ(_Log.Errors().size(), 1u);
  glass->Kill();
  EXPECT_FALSE(object.GetComponent<Engine::MeshRenderer>()->Enabled());
}
