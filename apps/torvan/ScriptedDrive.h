#pragma once
// Scene choice and timeline driving shared by `torvan run` and `torvan play`.

#include <filesystem>
#include <string>
#include <string_view>

#include "Engine/Input/InputTimeline.h"
#include "Engine/Runtime.h"

namespace Torvan {
class CarController;
}

namespace TorvanApp {

/// True when `content` is a folder with a scene list; else false with one error line, prefixed by
/// `command`, saying whether the folder is missing or has no scenes.json.
bool CheckContentFolder(const std::filesystem::path& content, std::string_view command);

/// Loads a scene by its name, or by its index when `scene` is all digits. False (with the
/// runtime's error line) for an unknown one.
bool LoadRequestedScene(Engine::Runtime& runtime, const std::string& scene);

/// The car of the object named `name` in the active scene; nullptr with one error line,
/// prefixed by `command`, when there is none.
Torvan::CarController* FindDrivenCar(Engine::Runtime& runtime, const std::string& name, std::string_view command);

/// Loads `file` into `timeline`; refuses, with one error line prefixed by `command`, a file that
/// cannot be read, a recording (a timeline with frame times) without the "content", "scene" and
/// "seed" of its header, or one made with other content. A timeline written by hand needs no header.
bool LoadTimeline(Engine::InputTimeline& timeline, const std::filesystem::path& file,
                  const std::filesystem::path& contentRoot, std::string_view command);

/// Chooses the car the levels give the player, as the menu would: `given` (--car) when it is
/// not negative, else the timeline's "car" header, else the first. A header that is not a whole
/// number is one error line, prefixed by `command`, and the first car.
void ChooseCar(const Engine::InputTimeline& timeline, std::int32_t given, std::string_view command);

/// The car to drive: `given` (--drive), else the car a recording was made driving (its "drive"
/// header), else "" (the game's choice). False with one error line, prefixed by `command`, when
/// both name a car and they differ.
bool DrivenName(const Engine::InputTimeline& timeline, const std::string& given, std::string& name,
                std::string_view command);

/// Takes `timeline`, loaded from `file` by LoadTimeline, refuses it when it was recorded on
/// another scene, then adds it as an input source. In a script its keys act through the
/// runtime's bindings (a recording holds its named inputs already). When
/// the scene has a game controller, its player input reads the named inputs; otherwise `car`,
/// when given, gets a TimelineDriver that reads them (without either, as in a menu, the
/// timeline only presses keys, buttons and pointers).
/// False with one error line (prefixed by `command`) and nothing changed on failure. The caller
/// keeps `timeline` alive until it removes it from the runtime's input.
bool DriveFromTimeline(Engine::Runtime& runtime, Engine::InputTimeline& timeline, const std::filesystem::path& file,
                       Torvan::CarController* car, std::string_view command);

/// True when the active scene has a game controller, whose player input drives the player's car.
bool SceneHasPlayerInput();

/// Hands `car` to a driver that reads the named inputs ("Vertical", "Horizontal", ...), from
/// whatever sources feed them.
void DriveFromNamedInputs(Torvan::CarController& car);

}  // namespace TorvanApp
