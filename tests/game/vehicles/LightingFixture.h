#pragma once
// A vehicle object with a CarLighting and lamps built in code: each lamp a one-slot glass box
// with its light source on a child object.

#include <string>
#include <utility>
#include <vector>

#include "Engine/Render/Light.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshGenerators.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/SceneObject.h"
#include "SceneFixture.h"
#include "vehicles/CarLighting.h"
#include "vehicles/LightObject.h"

namespace TorvanTest {

class LightingTest : public SceneTest {
 protected:
  struct LampSetup {
    Torvan::CarLightType Type = Torvan::CarLightType::Main;
    bool Soft = false;
    bool EnableOnStart = false;
  };

  LightingTest() {
    WriteContent("materials/lamp_off", R"({"type": "Material", "Color": "#808080"})");
    WriteContent("materials/lamp_on", R"({"type": "Material", "Color": "#FFFFFF", "Emission": [2, 2, 2, 1]})");
    WriteContent("materials/lamp_broken", R"({"type": "Material", "Color": "#202020"})");
    Restart();
    Engine::MakeBox(_LampMesh, {0.2f, 0.1f, 0.05f}, 1);
  }

  Engine::Material* Asset(const char* name) { return RuntimeRef().Assets().Load<Engine::Material>(name); }

  /// An inactive vehicle root with a CarLighting; activate it with Activate() once lamps are on.
  Torvan::CarLighting& MakeVehicle(const std::string& name = "Car") {
    Engine::SceneObject& root = GetScene().CreateObject(name);
    root.SetActive(false);
    return *root.AddComponent<Torvan::CarLighting>();
  }

  Torvan::LightObject& AddLamp(Torvan::CarLighting& lighting, const LampSetup& setup) {
    Engine::SceneObject& object = GetScene().CreateObject("Lamp", &lighting.GetTransform());
    object.AddComponent<Engine::MeshFilter>()->SharedMesh = &_LampMesh;
    object.AddComponent<Engine::MeshRenderer>()->Materials = {Asset("materials/lamp_off")};
    Engine::SceneObject& source = GetScene().CreateObject("Source", &object.GetTransform());
    source.SetActive(false);
    auto* lamp = object.AddComponent<Torvan::LightObject>();
    lamp->CarLightType = setup.Type;
    lamp->IsSoftSwitch = setup.Soft;
    lamp->EnableOnStart = setup.EnableOnStart;
    lamp->OnLightMaterial = Asset("materials/lamp_on");
    lamp->BrokenGlassMaterial = Asset("materials/lamp_broken");
    lamp->LightGO = source.AddComponent<Engine::Light>();
    return *lamp;
  }

  /// Activates the vehicle and runs its first frame.
  void Activate(Torvan::CarLighting& lighting) {
    lighting.GetSceneObject().SetActive(true);
    RunFrames(1);
  }

  /// Lit as every observer sees it: state, glass (hard lamps) and light source agree.
  static bool Lit(const Torvan::LightObject& lamp) {
    const bool source = lamp.LightGO && lamp.LightGO->GetSceneObject().ActiveSelf();
    EXPECT_EQ(source, lamp.LightIsOn()) << "the light source follows the lamp";
    return lamp.LightIsOn();
  }

  /// Every (set, state) the lighting reports from now on; forgets earlier records.
  std::vector<std::pair<Torvan::CarLightType, bool>>& Record(Torvan::CarLighting& lighting) {
    _Events.clear();
    lighting.OnSetActiveLight.Add([this](Torvan::CarLightType type, bool on) { _Events.emplace_back(type, on); });
    return _Events;
  }

 private:
  Engine::Mesh _LampMesh;
  std::vector<std::pair<Torvan::CarLightType, bool>> _Events;
};

}  // namespace TorvanTest
