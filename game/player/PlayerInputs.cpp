#include "player/PlayerInputs.h"

#include "Engine/Input/InputBindings.h"

namespace Torvan {

// Keyboard: arrows and WASD drive, the rest sit under the left hand. Pads: triggers are the
// pedals, the left stick steers, face buttons and bumpers take the commands.
void DefinePlayerInputs() {
  auto axis = [](const char* name, std::vector<std::string> keys, std::vector<std::string> negative,
                 std::vector<std::string> controls) {
    return Engine::InputDefinition{{name, std::move(keys), std::move(negative), std::move(controls)}, true};
  };
  auto button = [](const char* name, std::string key, std::string control) {
    return Engine::InputDefinition{{name, {std::move(key)}, {}, {std::move(control)}}, false};
  };
  Engine::InputBindings::DefineInputs({
      axis("Vertical", {"UpArrow", "W"}, {"DownArrow", "S"}, {"RightTrigger", "-LeftTrigger"}),
      axis("Horizontal", {"RightArrow", "D"}, {"LeftArrow", "A"}, {"LeftX"}),
      axis("Pitch", {"I"}, {"K"}, {"-RightY"}),
      button("NextGear", "E", "RightShoulder"),
      button("PrevGear", "Q", "LeftShoulder"),
      button("ConnectTrailer", "T", "X"),
      button("ResetCar", "R", "Back"),
      button("ChangeView", "C", "Y"),
      button("HandBrake", "Space", "A"),
      button("Boost", "LeftShift", "B"),
      button("SwitchLights", "L", "DPadUp"),
      button("LeftTurn", "Z", "DPadLeft"),
      button("RightTurn", "X", "DPadRight"),
      button("AlarmTurn", "H", "DPadDown"),
      // The menus: arrows or the d-pad move, Enter or A chooses.
      button("MenuUp", "UpArrow", "DPadUp"),
      button("MenuDown", "DownArrow", "DPadDown"),
      button("MenuLeft", "LeftArrow", "DPadLeft"),
      button("MenuRight", "RightArrow", "DPadRight"),
      button("Submit", "Enter", "A"),
  });
}

}  // namespace Torvan
