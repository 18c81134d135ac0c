/*
 * Holds the touch buttons in two tables of names and member pointers and answers static questions
 * about the held ones through the singleton instance. Reflect and MissingButtons both walk these
 * tables, so a button field left out of them would be neither visited nor reported. OnCreate
 * settles which panel is the instance before OnStart sets visibility by platform.
 */
#include "player/MobileUI.h"

#include <utility>

#include "Engine/Core/Log.h"
#include "Engine/Scene/SceneObject.h"
#include "player/GameController.h"

namespace Torvan {

namespace {

// Pairs a field's reflected name with a pointer to the member, which is applied to a concrete
// panel as this->*field.
template <class T>
using ButtonField = std::pair<const char*, Engine::Handle<T> MobileUI::*>;

constexpr ButtonField<CustomButton> HeldButtons[] = {
    {"LeftButton", &MobileUI::LeftButton},   {"RightButton", &MobileUI::RightButton},
    {"AccelerometrButton", &MobileUI::AccelerometrButton}, {"BrakeButton", &MobileUI::BrakeButton},
    {"BoostButton", &MobileUI::BoostButton}, {"HandBrakeButton", &MobileUI::HandBrakeButton},
};

constexpr ButtonField<Engine::Button> ClickButtons[] = {
    {"LeftTurnButton", &MobileUI::LeftTurnButton},         {"RightTurnButton", &MobileUI::RightTurnButton},
    {"AlarmButton", &MobileUI::AlarmButton},               {"LightsButton", &MobileUI::LightsButton},
    {"TrailerButton", &MobileUI::TrailerButton},           {"RepairButton", &MobileUI::RepairButton},
    {"ChangeViewButton", &MobileUI::ChangeViewButton},     {"ResetCarButton", &MobileUI::ResetCarButton},
    {"RestartSceneButton", &MobileUI::RestartSceneButton}, {"SelectNextCarButton", &MobileUI::SelectNextCarButton},
};

}  // namespace

void MobileUI::Reflect(Engine::FieldVisitor& v) {
  Singleton<MobileUI>::Reflect(v);
  for (const auto& [name, field] : HeldButtons) v.Visit(name, this->*field);
  for (const auto& [name, field] : ClickButtons) v.Visit(name, this->*field);
}

void MobileUI::OnCreate() {
  // Destruction is deferred to the end of the frame, so the panel being replaced still reads as
  // the instance here; it must not make its successor remove itself.
  if (MobileUI* old = Instance(); old && old != this && old->GetSceneObject().DestroyQueued()) _Instance.Reset();
  // Has to follow the reset above, because the base class must no longer find the outgoing panel
  // registered when it handles this one.
  Singleton<MobileUI>::OnCreate();
}

void MobileUI::OnStart() {
  if (Instance() != this) return;  // a second panel, being removed
  GetSceneObject().SetActive(GameController::IsMobilePlatform());
  // Checked after the visibility is set and on every platform, so unset buttons are also reported
  // where the panel is hidden.
  if (const std::string missing = MissingButtons(); !missing.empty()) {
    Engine::Log::Error("MobileUI on \"{}\": buttons not set: {}; they are skipped", GetSceneObject().Name, missing);
  }
}

std::string MobileUI::MissingButtons() const {
  std::string missing;
  // The separator goes in only once the text is non-empty: with LeftButton and BoostButton unset
  // the result is "LeftButton, BoostButton".
  auto note = [&missing](const char* name) { missing += (missing.empty() ? "" : ", ") + std::string(name); };
  for (const auto& [name, field] : HeldButtons) {
    if (!(this->*field)) note(name);
  }
  for (const auto& [name, field] : ClickButtons) {
    if (!(this->*field)) note(name);
  }
  return missing;
}

// Taking a member pointer lets the pressed queries in the header share one null-checked path: no
// instance or an unset button reads as false.
bool MobileUI::IsPressed(Engine::Handle<CustomButton> MobileUI::*button) {
  const MobileUI* ui = Instance();
  const CustomButton* held = ui ? (ui->*button).Get() : nullptr;
  return held && held->Pressed();
}

bool MobileUI::BoostButtonPressed() {
  const MobileUI* ui = Instance();
  return ui && ui->BoostButton && ui->BoostButton->IsPointerInside();
}

}  // namespace Torvan
