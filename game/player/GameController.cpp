/*
 * Runs a level: it gathers start points and cars, picks or spawns the car to drive, and binds a
 * player object to it. Afterwards keys and the mobile panel's buttons call the same commands for
 * the next car, a rebuild of the current car and a scene restart. Switching and rebuilding both
 * end in UpdateSelectedCar, which keeps player, audio listener and panel wiring in step with the
 * car. _AllVehicles and _VehiclePrefabs are built as parallel lists, so a vehicle's index finds
 * the template it is rebuilt from.
 */
#include "player/GameController.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Audio/AudioListener.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Input/Input.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "common/B.h"
#include "player/InitializePlayer.h"
#include "player/MobileUI.h"
#include "player/WorldBounds.h"
#include "vehicles/CarController.h"

namespace Torvan {

namespace {

constexpr float MinTimeScale = 0.1f;
constexpr float MaxTimeScale = 2.0f;

// A car counts as gone as soon as its object is queued for destruction, even while the handle
// still resolves.
bool IsMissing(const Engine::Handle<CarController>& car) { return !car || car->GetSceneObject().DestroyQueued(); }

// Compares addresses and returns -1 when the item is absent. The separate item type allows a
// CarController to be looked up among VehicleController handles.
template <class T, class U>
int IndexOf(const std::vector<Engine::Handle<T>>& list, const U* item) {
  const auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.Get() == item; });
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

}  // namespace

void GameController::Reflect(Engine::FieldVisitor& v) {
  Singleton<GameController>::Reflect(v);
  v.Visit("TimeScaleText", TimeScaleText);
  v.Visit("StartPositions", StartPositions);
  v.Visit("AllCars", AllCars);
}

bool GameController::IsMobilePlatform() {
  // With no current runtime the platform reads as not mobile.
  const Engine::Runtime* runtime = Engine::Runtime::Current();
  return runtime && runtime->Settings().Mobile;
}

// The order matters. Start positions must be known before a car may be spawned, dead entries must
// go before the first car is chosen, and templates are matched last so that a spawned car gets its
// entry too. The player is bound only once a car exists.
void GameController::OnStart() {
  if (TimeScaleText) TimeScaleText->GetSceneObject().SetActive(false);
  WirePanelButtons();
  CollectStartPositions();
  PruneMissingCars();
  CollectCars();
  ChoosePlayerCar();
  BuildVehiclePrefabs();
  if (_PlayerCar1) _Player1 = UpdateSelectedCar(_Player1.Get(), _PlayerCar1.Get());
  GetScene().GetRuntime().SetScreenSleepTimeout(-1);
  // A level nobody gave bounds still keeps its cars from falling forever.
  if (!GetScene().FindObjectOfType<WorldBounds>()) GetSceneObject().AddComponent<WorldBounds>();
}

void GameController::OnUpdate() {
  const Engine::Input& input = GetScene().GetRuntime().GetInput();
  if (input.GetKeyDown(Engine::Key::F2)) TryResetCar();
  if (input.GetKeyDown(Engine::Key::F3)) RestartScene();
  if (input.GetKeyDown(Engine::Key::N)) SetNextCar();
  if (input.GetKeyDown(Engine::Key::KeypadPlus)) ChangeTimeScale(0.1f);
  if (input.GetKeyDown(Engine::Key::KeypadMinus)) ChangeTimeScale(-0.1f);
}

void GameController::OnDestroy() { UnwirePanelButtons(); }

void GameController::WirePanelButtons() {
  MobileUI* panel = MobileUI::Instance();
  // This runs again after every binding, so a panel that is already wired is left alone; otherwise
  // each click would fire its command several times.
  if (!IsMobilePlatform() || !panel || _WiredPanel.Get() == panel) return;
  UnwirePanelButtons();
  _WiredPanel = panel;
  if (Engine::Button* next = panel->SelectNextCarButton.Get()) {
    _NextCarListener = next->OnClick.Add(*this, [this] { SetNextCar(); });
  }
  if (Engine::Button* repair = panel->RepairButton.Get()) {
    _RepairListener = repair->OnClick.Add(*this, [this] { TryResetCar(); });
  }
  if (Engine::Button* restart = panel->RestartSceneButton.Get()) {
    _RestartListener = restart->OnClick.Add(*this, [this] { RestartScene(); });
  }
}

void GameController::UnwirePanelButtons() {
  // The listener ids belong to the panel they were added to, so removal goes through the
  // remembered panel and not through the current instance.
  MobileUI* panel = _WiredPanel.Get();
  if (!panel) return;
  if (panel->SelectNextCarButton) panel->SelectNextCarButton->OnClick.Remove(_NextCarListener);
  if (panel->RepairButton) panel->RepairButton->OnClick.Remove(_RepairListener);
  if (panel->RestartSceneButton) panel->RestartSceneButton->OnClick.Remove(_RestartListener);
  _WiredPanel = nullptr;
}

// ---- start procedure ----

void GameController::CollectStartPositions() {
  // Authored positions win; objects tagged Respawn are used only when none were authored.
  if (!StartPositions.empty()) return;
  for (Engine::SceneObject* point : GetScene().FindObjectsWithTag("Respawn")) {
    StartPositions.emplace_back(&point->GetTransform());
  }
}

void GameController::PruneMissingCars() { std::erase_if(AllCars, IsMissing); }

void GameController::CollectCars() {
  _AllVehicles.clear();
  for (VehicleController* vehicle : GetScene().FindObjectsOfType<VehicleController>()) _AllVehicles.emplace_back(vehicle);
  for (CarController* car : GetScene().FindObjectsOfType<CarController>()) {
    // Authored cars keep their place at the front, and the index test stops a car that is both
    // listed and tagged from being added twice.
    if (car->GetSceneObject().Tag == "Player" && IndexOf(AllCars, car) < 0) AllCars.emplace_back(car);
  }
}

void GameController::ChoosePlayerCar() {
  // A car chosen earlier is kept, otherwise the first listed one is taken. Spawning is the last
  // resort for a level without cars.
  if (_PlayerCar1 || !AllCars.empty()) {
    if (!_PlayerCar1) _PlayerCar1 = AllCars.front();
    return;
  }
  SpawnPlayerCar();
}

void GameController::SpawnPlayerCar() {
  const GameBalance::GameSettings* settings = B::GameSettings();
  CarController* prefab = nullptr;
  if (settings) {
    for (const auto& vehicle : settings->AvailableVehicles) {
      // The cast gives null for an empty entry as well as for a vehicle of another type, so the
      // loop stops at the first real car template.
      if ((prefab = dynamic_cast<CarController*>(vehicle.Get()))) break;
    }
  }
  if (!prefab) {
    Engine::Log::Error("GameController: the level has no car and GameSettings.AvailableVehicles no car template");
    return;
  }
  CarController* car = StartPositions.empty() || !StartPositions.front()
                           ? GetScene().Instantiate(*prefab)
                           : GetScene().Instantiate(*prefab, StartPosition(), StartRotation());
  if (!car) return;
  _PlayerCar1 = car;
  // CollectCars has already run, so the new car is entered in both lists by hand.
  // BuildVehiclePrefabs and SetNextCar depend on these entries.
  _AllVehicles.emplace_back(car);
  AllCars.emplace_back(car);
}

// Adds exactly one entry per vehicle, in the same order, so index i in one list belongs to index i
// in the other. Templates are matched by VehicleName and the first match wins. Without a match the
// first vehicle of the scene itself serves as the template.
void GameController::BuildVehiclePrefabs() {
  _VehiclePrefabs.clear();
  const GameBalance::GameSettings* settings = B::GameSettings();
  for (const auto& vehicle : _AllVehicles) {
    VehicleController* match = nullptr;
    if (settings && vehicle) {
      for (const auto& prefab : settings->AvailableVehicles) {
        if (prefab && prefab->VehicleName == vehicle->VehicleName) {
          match = prefab.Get();
          break;
        }
      }
    }
    _VehiclePrefabs.emplace_back(match ? match : _AllVehicles.front().Get());
  }
}

// ---- binding the player ----

InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
  // A player bound to another car is replaced by a fresh object, not rebound. A player already on
  // this car is kept and initialized again.
  if (player && player->Car() != car) {
    Destroy(player->GetSceneObject());
    player = InstantiatePlayer();
  }
  if (!player) player = InstantiatePlayer();
  if (player && player->Initialize(car)) {
    const std::string& name = player->Vehicle()->GetSceneObject().Name;
    player->GetSceneObject().Name = fmt::format("PlayerController_{}", name);
    Engine::Log::Info("Player for {} is initialized", name);
  }
  if (car) {
    // Reuses the car's own listener if it has one. Callers that switch away from a car disable
    // that car's listener first, so that the previous car stops being the place the sound is heard
    // from.
    auto* listener = car->GetComponent<Engine::AudioListener>();
    if (!listener) listener = car->GetSceneObject().AddComponent<Engine::AudioListener>();
    listener->SetEnabled(true);
  }
  WirePanelButtons();  // a new player object brings its own panel
  return player;
}

InitializePlayer* GameController::InstantiatePlayer() {
  const GameBalance::ResourcesSettings* resources = B::ResourcesSettings();
  if (!resources) return nullptr;  // the settings asset already said why
  const bool mobile = IsMobilePlatform();
  const Engine::Component* prefab =
      mobile ? resources->PlayerControllerPrefab_ForMobile.Get() : resources->PlayerControllerPrefab.Get();
  const char* field = mobile ? "PlayerControllerPrefab_ForMobile" : "PlayerControllerPrefab";
  if (!prefab) {
    Engine::Log::Error("GameController: ResourcesSettings.{} is not set; the level runs without a player", field);
    return nullptr;
  }
  Engine::SceneObject* clone = GetScene().Instantiate(prefab->GetSceneObject());
  // The component is looked up on the clone's root. If it is missing, the clone is destroyed again
  // so that no unbound player object stays in the scene.
  auto* player = clone ? clone->GetComponent<InitializePlayer>() : nullptr;
  if (!player) {
    Engine::Log::Error("GameController: ResourcesSettings.{} has no player component on its root", field);
    if (clone) Destroy(*clone);
  }
  return player;
}

// ---- commands ----

void GameController::SetNextCar() {
  PruneMissingCars();  // a car destroyed since would leave the player with nothing to drive
  if (AllCars.empty()) return;
  if (_PlayerCar1) {
    if (auto* listener = _PlayerCar1->GetComponent<Engine::AudioListener>()) listener->SetEnabled(false);
  }
  // A current car that is not in the list gives -1 + 1 = 0, the first car. With three cars, the
  // last one at index 2 gives 3, which wraps to 0; a single car gives 1 and wraps back to itself.
  int i = _PlayerCar1 ? IndexOf(AllCars, _PlayerCar1.Get()) + 1 : 1;
  const int n = static_cast<int>(AllCars.size());
  while (i < 0) i += n;
  while (i > n - 1) i -= n;
  _PlayerCar1 = AllCars[static_cast<std::size_t>(i)];
  _Player1 = UpdateSelectedCar(_Player1.Get(), _PlayerCar1.Get());
}

void GameController::TryResetCar() {
  // The start pose is only the default; a live car overrides it below, so a rebuild happens where
  // the car stands.
  glm::vec3 position = StartPosition();
  glm::quat rotation = StartRotation();
  CarController* copy = nullptr;
  if (CarController* old = _PlayerCar1.Get()) {
    position = old->GetTransform().Position();
    rotation = old->GetTransform().Rotation();
    // The position in _AllVehicles selects the template. A car missing from that list yields a
    // null template, which InstantiateCar reports, and the reset ends with the old car untouched.
    const int i = IndexOf(_AllVehicles, old);
    VehicleController* prefab = i >= 0 ? _VehiclePrefabs[static_cast<std::size_t>(i)].Get() : nullptr;
    copy = InstantiateCar(prefab, position + glm::vec3(0, 2, 0), rotation);
    // The copy is made before the old car is given up, so a failed build leaves the player with
    // the car they had.
    if (!copy) return;
    ReplaceCar(*old, *copy);
  } else {
    // Without a live car there is no index to go by, so the first template that is a car is used.
    const auto it = std::find_if(_VehiclePrefabs.begin(), _VehiclePrefabs.end(),
                                 [](const auto& p) { return dynamic_cast<CarController*>(p.Get()) != nullptr; });
    copy = InstantiateCar(it == _VehiclePrefabs.end() ? nullptr : it->Get(), position + glm::vec3(0, 2, 0), rotation);
    if (!copy) return;
  }
  _PlayerCar1 = copy;
  _Player1 = UpdateSelectedCar(_Player1.Get(), copy);
}

CarController* GameController::InstantiateCar(VehicleController* prefab, const glm::vec3& position,
                                              const glm::quat& rotation) {
  // The cast turns a null template and a vehicle that is not a car into the same null, so one
  // check covers both.
  auto* car = dynamic_cast<CarController*>(prefab);
  if (!car) {
    Engine::Log::Error("GameController: no car template to rebuild the player's car from");
    return nullptr;
  }
  return GetScene().Instantiate(*car, position, rotation);
}

// The copy takes over the old car's slots instead of being appended. This keeps _AllVehicles
// aligned with _VehiclePrefabs and preserves the order SetNextCar steps through.
void GameController::ReplaceCar(CarController& old, CarController& copy) {
  const int vehicleIndex = IndexOf(_AllVehicles, &old);
  if (vehicleIndex >= 0) _AllVehicles[static_cast<std::size_t>(vehicleIndex)] = &copy;
  const int carIndex = IndexOf(AllCars, &old);
  if (carIndex >= 0) AllCars[static_cast<std::size_t>(carIndex)] = &copy;
  // A vehicle rebuilt from a live car (no template matched) must outlive that car's wreck.
  for (auto& prefab : _VehiclePrefabs) {
    if (prefab.Get() == &old) prefab = &copy;
  }
  if (auto* listener = old.GetComponent<Engine::AudioListener>()) listener->SetEnabled(false);  // the copy hears now
  // Destruction comes last because the lookups and the listener access above still need the old
  // car.
  Destroy(old.GetSceneObject());
}

void GameController::RestartScene() {
  Engine::Runtime& runtime = GetScene().GetRuntime();
  runtime.LoadScene(runtime.ActiveSceneIndex());
}

void GameController::ChangeTimeScale(float delta) {
  Engine::Runtime& runtime = GetScene().GetRuntime();
  const float scale = runtime.GetTime().TimeScale + delta;
  // Starting from 0.1, another step down gives about 0 and is lifted back to 0.1, so the keys
  // cannot freeze the game. From 2.0, a step up is cut back to 2.0.
  const float limited = scale < MinTimeScale ? MinTimeScale : std::min(scale, MaxTimeScale);
  runtime.SetTimeScale(limited);
  if (!TimeScaleText) return;
  // Repeated steps of 0.1 may miss 1 by a rounding error, so the label is hidden by an approximate
  // comparison.
  TimeScaleText->GetSceneObject().SetActive(!Engine::Approximately(limited, 1.0f));
  TimeScaleText->Text = fmt::format("Time scale: {}", limited);
}

glm::vec3 GameController::StartPosition() const {
  // Only the first start position is used. An empty list or an empty first entry falls back to the
  // world origin.
  return !StartPositions.empty() && StartPositions.front() ? StartPositions.front()->Position() : glm::vec3(0);
}

glm::quat GameController::StartRotation() const {
  // The fallback is the identity rotation, since glm takes w first.
  return !StartPositions.empty() && StartPositions.front() ? StartPositions.front()->Rotation() : glm::quat(1, 0, 0, 0);
}

}  // namespace Torvan
