/*
 * Times how long the player's car stays pinned and ends the pursuit once that reaches HoldTime.
 * The chasers are gathered once at start; each physics step then asks Pinned() and either adds the
 * step's time or clears the count. Once caught, the step returns at once, so the text and screen
 * are set a single time.
 */
#include "race/PursuitCatch.h"

#include <glm/geometric.hpp>

#include "Engine/Physics/Rigidbody.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "ai/PursuitAIControl.h"
#include "player/GameController.h"
#include "vehicles/CarController.h"

namespace Torvan {

void PursuitCatch::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("CatchDistance", CatchDistance);
  v.Visit("MaxPlayerSpeed", MaxPlayerSpeed);
  v.Visit("HoldTime", HoldTime);
  v.Visit("EndOfRunScreen", EndOfRunScreen);
  v.Visit("MessageText", MessageText);
}

void PursuitCatch::OnStart() {
  for (PursuitAIControl* chaser : GetScene().FindObjectsOfType<PursuitAIControl>()) _Chasers.emplace_back(chaser);
}

bool PursuitCatch::Pinned() const {
  const GameController* game = GameController::Instance();
  const CarController* player = game ? game->PlayerCar1() : nullptr;
  const Engine::Rigidbody* body = player ? player->RB() : nullptr;
  if (!body) return false;
  const bool underPower = player->CurrentAcceleration() > 0.05f;
  // Speed only matters under throttle: a car coasting at 20 m/s with a chaser 4 m away still
  // counts as pinned.
  if (underPower && glm::length(body->Velocity()) >= MaxPlayerSpeed) return false;
  for (const auto& chaser : _Chasers) {
    const CarController* car = chaser ? chaser->Car() : nullptr;
    if (!car || car == player || !car->RB()) continue;
    if (glm::distance(car->RB()->Position(), body->Position()) < CatchDistance) return true;
  }
  return false;
}

void PursuitCatch::OnPhysicsStep() {
  if (_Caught) return;
  // The time must be unbroken: 1.9 s pinned and then one free step starts again from 0.
  _Pinned = Pinned() ? _Pinned + GetScene().GetRuntime().GetTime().DeltaTime : 0.0f;
  if (_Pinned < HoldTime) return;
  _Caught = true;
  if (MessageText) MessageText->Text = "Caught";
  if (Engine::SceneObject* screen = EndOfRunScreen.Get()) screen->SetActive(true);
}

}  // namespace Torvan
