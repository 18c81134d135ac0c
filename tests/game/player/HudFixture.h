#pragma once
// The repository's sports and hatchback cars with a scripted driver, and the desktop player's
// head-up display bound to one of them (only the display: the input and camera stay unbound).

#include <string>

#include "Engine/Data/Asset.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "game/vehicles/CarControllerFixture.h"
#include "player/CarStateUI.h"

namespace TorvanTest {

class HudTest : public CarTest {
 protected:
  /// The desktop player template's display, bound to `vehicle`.
  Torvan::CarStateUI& SpawnHud(Torvan::VehicleController* vehicle) {
    auto* tpl = RuntimeRef().Assets().Load<Engine::Template>("templates/player/desktop");
    EXPECT_NE(tpl, nullptr);
    Engine::SceneObject* player = GetScene().Instantiate(*tpl->Root());
    auto* ui = player->GetComponentInChildren<Torvan::CarStateUI>();
    EXPECT_NE(ui, nullptr) << "the desktop player carries the display";
    ui->Initialize(vehicle);
    return *ui;
  }

  /// A widget of the display by its path below the HUD object, e.g. "Tacho/Speed".
  template <class T>
  T* Widget(Torvan::CarStateUI& ui, const std::string& path) {
    Engine::Transform* at = &ui.GetTransform();
    std::size_t from = 0;
    while (at && from <= path.size()) {
      const std::size_t to = std::min(path.find('/', from), path.size());
      const std::string name = path.substr(from, to - from);
      Engine::Transform* next = nullptr;
      for (Engine::Transform* child : at->Children()) {
        if (child->GetSceneObject().Name == name) next = child;
      }
      at = next;
      from = to + 1;
    }
    return at ? at->GetSceneObject().GetComponent<T>() : nullptr;
  }
};

}  // namespace TorvanTest
