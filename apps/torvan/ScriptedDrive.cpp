/*
 * Prepares a scene and its driver for the run and play commands before their first frame. The
 * caller checks the content folder, loads the timeline, chooses the car, loads the scene, settles
 * the driven car's name and then connects the timeline. That order matters: the car index must be
 * set before a level reads it, and DriveFromTimeline compares the timeline's header with the scene
 * that is active by then. The header links the steps, since it supplies the car and the driven
 * name when the command line gives none. Failures come back as false or null, and the caller turns
 * them into an exit code.
 */
#include "ScriptedDrive.h"

#include <charconv>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/ActiveBindings.h"
#include "Engine/Scene/SceneObject.h"
#include "ContentHash.h"
#include "TimelineDriver.h"
#include "menu/CarSelector.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace TorvanApp {

bool CheckContentFolder(const std::filesystem::path& content, std::string_view command) {
  // The error_code overloads do not throw, so a path that cannot be examined counts as missing and
  // gets the same error line.
  std::error_code ec;
  if (!std::filesystem::is_directory(content, ec)) {
    Engine::Log::Error("{}: the content folder \"{}\" does not exist", command, content.generic_string());
    return false;
  }
  if (!std::filesystem::is_regular_file(content / "scenes.json", ec)) {
    Engine::Log::Error("{}: \"{}\" is not a content folder: it has no scenes.json", command, content.generic_string());
    return false;
  }
  return true;
}

bool LoadRequestedScene(Engine::Runtime& runtime, const std::string& scene) {
  // "3" is an index, while "3a", "-1" and "" go to the lookup by name. A scene whose name is all
  // digits can therefore be reached just by its index.
  const bool byIndex = !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos;
  if (!byIndex) return runtime.LoadScene(scene);
  int index = -1;
  // All characters are digits here, so the failure left to catch is a number too large for int,
  // such as 99999999999. One that fits but lies past the end of the list goes on to LoadScene,
  // which decides.
  const auto [end, ec] = std::from_chars(scene.data(), scene.data() + scene.size(), index);
  if (ec != std::errc() || end != scene.data() + scene.size()) {
    Engine::Log::Error("scene index {} is outside the scene list (0..{})", scene,
                       static_cast<int>(runtime.Scenes().Entries().size()) - 1);
    return false;
  }
  return runtime.LoadScene(index);
}

Torvan::CarController* FindDrivenCar(Engine::Runtime& runtime, const std::string& name, std::string_view command) {
  Engine::SceneObject* object = runtime.GetScene().Find(name);
  auto* car = object ? object->GetComponent<Torvan::CarController>() : nullptr;
  // An object of that name without a CarController ends here too, with the same message as a
  // missing object.
  if (!car) {
    Engine::Log::Error("{}: scene \"{}\" has no car named \"{}\" to drive", command, runtime.ActiveSceneName(), name);
  }
  return car;
}

bool LoadTimeline(Engine::InputTimeline& timeline, const std::filesystem::path& file,
                  const std::filesystem::path& contentRoot, std::string_view command) {
  std::string error;
  if (!timeline.Load(file, error)) {
    Engine::Log::Error("{}", error);
    return false;
  }
  // What a replay checks and takes over; a recording without it would drift without a word.
  std::string missing;
  // Gathers every absent field before reporting, so one message can read: no "content", "seed".
  for (const char* field : {"content", "scene", "seed"}) {
    if (!timeline.Header.contains(field)) missing += fmt::format("{}\"{}\"", missing.empty() ? "" : ", ", field);
  }
  // Applies to recordings alone; a script without frame times may leave out any of the three.
  if (timeline.Recorded && !missing.empty()) {
    Engine::Log::Error("{}: {} is a recording (it lists its frames) without its header: no {}; not replaying it",
                       command, file.string(), missing);
    return false;
  }
  const auto recorded = timeline.Header.find("content");
  // From here on a "content" entry must match, in a script as well as in a recording. The folder
  // is hashed after this return, so a script without the entry skips that work.
  if (recorded == timeline.Header.end()) return true;  // a script written by hand
  const std::string here = ContentHash(contentRoot);
  if (recorded->second == here) return true;
  Engine::Log::Error("{}: {} was recorded with other content ({}, this is {}); not replaying it", command,
                     file.string(), recorded->second, here);
  return false;
}

void ChooseCar(const Engine::InputTimeline& timeline, std::int32_t given, std::string_view command) {
  std::int32_t index = 0;
  const auto recorded = timeline.Header.find("car");
  // Zero counts as given, so --car 0 overrides a recorded car; a negative value means no choice
  // was made.
  if (given >= 0) {
    index = given;
  } else if (recorded != timeline.Header.end()) {
    const std::string& text = recorded->second;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), index);
    // The end check refuses "2x", where from_chars stops after storing 2, and the sign check
    // refuses "-1". The index is reset to 0 below because it may already hold such a value.
    if (ec != std::errc() || end != text.data() + text.size() || index < 0) {
      Engine::Log::Error("{}: the timeline's car \"{}\" is not a whole number from 0; taking the first car", command,
                         text);
      index = 0;
    }
  }
  // Written on each call, also with 0, so a choice left from earlier in the process does not carry
  // over.
  Torvan::CarSelector::carIndex = index;
}

bool DrivenName(const Engine::InputTimeline& timeline, const std::string& given, std::string& name,
                std::string_view command) {
  const auto recorded = timeline.Header.find("drive");
  name = given;
  if (recorded == timeline.Header.end()) return true;
  if (given.empty()) {
    name = recorded->second;
    return true;
  }
  if (given == recorded->second) return true;
  Engine::Log::Error("{}: the timeline was recorded driving \"{}\", not \"{}\"", command, recorded->second, given);
  return false;
}

// Asks for the current instance on each call, so the answer is meaningful once the scene has been
// loaded.
bool SceneHasPlayerInput() { return Torvan::GameController::Instance() != nullptr; }

// The scene check, the one step that can fail, comes before the bindings, the input source and the
// car are touched, so a refusal leaves nothing to undo.
bool DriveFromTimeline(Engine::Runtime& runtime, Engine::InputTimeline& timeline, const std::filesystem::path& file,
                       Torvan::CarController* car, std::string_view command) {
  // A timeline made for another scene would drive blind: refuse it rather than desynchronise.
  const auto scene = timeline.Header.find("scene");
  if (scene != timeline.Header.end() && scene->second != runtime.ActiveSceneName()) {
    Engine::Log::Error("{}: {} was recorded on scene \"{}\", not \"{}\"", command, file.string(), scene->second,
                       runtime.ActiveSceneName());
    return false;
  }
  // A recording holds the named inputs as they were played; deriving them again from its keys
  // through this machine's bindings could only make the replay differ.
  if (!timeline.Recorded) timeline.UseBindings(&runtime.Bindings().Current());
  runtime.GetInput().AddSource(timeline);
  // With a game controller the car is left alone, since a second driver would compete with the
  // player's input.
  if (!SceneHasPlayerInput() && car) DriveFromNamedInputs(*car);
  return true;
}

void DriveFromNamedInputs(Torvan::CarController& car) {
  // The driver is added to the car's own object and set as its control in place of any earlier
  // one. Each call adds another component, so call it once per car.
  car.SetCarControl(car.GetSceneObject().AddComponent<TimelineDriver>());
}

}  // namespace TorvanApp
