#include "vehicles/TrailerController.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Runtime.h"
#include "vehicles/CarController.h"
#include "vehicles/CarLighting.h"
#include "vehicles/Wheel.h"

namespace Torvan {

namespace {
constexpr float SupportSpeed = 1;         // m/s the leg moves
constexpr float SupportArrived = 1e-10f;  // m²: closer than this the leg is where it is heading
}  // namespace

void TrailerController::Reflect(Engine::FieldVisitor& v) {
  VehicleController::Reflect(v);
  v.Visit("TrailerConnectorPosition", TrailerConnectorPosition);
  v.Visit("TrailerSupportObject", TrailerSupportObject);
  v.Visit("ConnectedSupportPosition", ConnectedSupportPosition);
  v.Visit("DisconnectedSupportPosition", DisconnectedSupportPosition);
  v.Visit("ConnectSpeed", ConnectSpeed);
  v.Visit("JointConfig", JointConfig);
  v.Visit("CarLighting", CarLighting);
}

void TrailerController::OnCreate() {
  VehicleController::OnCreate();
  if (!TrailerSupportObject) Engine::Log::Error("[{}] trailer without TrailerSupportObject", GetSceneObject().Name);
  if (!TrailerConnectorPosition)
    Engine::Log::Error("[{}] trailer without TrailerConnectorPosition; it cannot be coupled", GetSceneObject().Name);
  _SupportTargetPos = DisconnectedSupportPosition;
  if (!CarLighting) CarLighting = GetComponent<Torvan::CarLighting>();
}

// ---- coupling ----

void TrailerController::ConnectVehicle(CarController* car) {
  CarController* previous = _ConnectedToCar.Get();
  if (car && (!car->RB() || !car->TrailerConnectorPosition || !TrailerConnectorPosition || !RB())) {
    Engine::Log::Error("[{}] cannot couple to [{}]: a hitch point or a rigid body is missing", GetSceneObject().Name,
                       car->GetSceneObject().Name);
    car = nullptr;
  }
  _ConnectedToCar = car;
  if (previous) {
    if (Torvan::CarLighting* lighting = previous->GetComponent<Torvan::CarLighting>();
        lighting && lighting->AdditionalLighting() == CarLighting.Get()) {
      lighting->SetAdditionalLighting(nullptr);
    }
    if (CarLighting) CarLighting->SwithOffAllLights();
    IgnoreEachOther(*previous, false);
    // A joint to a car left behind would pull on it until the next step removes it.
    if (previous != car) RemoveJoint();
  }
  if (car) {
    CreateJoint(*car);
    IgnoreEachOther(*car, true);
    if (Torvan::CarLighting* lighting = car->GetComponent<Torvan::CarLighting>()) {
      lighting->SetAdditionalLighting(CarLighting.Get());
      TakeLampsOf(*lighting, *car);
    }
  }
  _SupportTargetPos = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

void TrailerController::TakeLampsOf(const Torvan::CarLighting& lighting, const CarController& car) {
  // The car passes on only what changes from now on; what is lit already must show here too.
  Torvan::CarLighting* own = CarLighting.Get();
  if (!own || own == &lighting) return;
  if (lighting.MainLightsIsOn()) own->SetActiveMainLights(true);
  if (lighting.InBrake()) own->SetActiveBrake(true);
  if (car.CurrentGear() < 0) own->SetActiveReverse(true);
  if (lighting.CurrentTurnsState() != TurnsStates::Off && own->CurrentTurnsState() != lighting.CurrentTurnsState())
    own->TurnsEnable(lighting.CurrentTurnsState());
}

void TrailerController::CreateJoint(CarController& car) {
  RemoveJoint();
  Engine::Transform& carTransform = car.GetTransform();
  Engine::Transform& transform = GetTransform();
  const glm::vec3 carHitch = car.TrailerConnectorPosition->Position();
  const glm::vec3 hitch = TrailerConnectorPosition->Position();

  auto* joint = GetSceneObject().AddComponent<Engine::ConfigurableJoint>();
  joint->ConnectedBody = car.RB();
  joint->AutoConfigureConnectedAnchor = false;
  joint->ConnectedAnchor = carTransform.InverseTransformPoint(carHitch);
  joint->Anchor = transform.InverseTransformPoint(hitch);
  // At rest the trailer is lined up behind the car, however it stood when coupled.
  joint->RestAligned = true;
  JointConfig.ApplyTo(*joint);
  joint->LinearLimit.Limit = glm::length(carHitch - hitch);
  joint->LinearLimitSpring.Spring = LinearLimitSpring;
  // Unbreakable until the hitch has closed: the locked axes snap onto the car's hitch on the first
  // step with a kick far above any rating a real coupling has.
  joint->BreakForce = std::numeric_limits<float>::infinity();
  joint->BreakTorque = std::numeric_limits<float>::infinity();
  joint->EnableCollision = false;
  _ConfigurableJoint = joint;
}

void TrailerController::RemoveJoint() {
  Engine::ConfigurableJoint* joint = _ConfigurableJoint.Get();
  _ConfigurableJoint = nullptr;
  if (!joint) return;
  joint->SetEnabled(false);  // out of the world now; destruction waits for the end of the frame
  Destroy(*joint);
}

void TrailerController::IgnoreEachOther(CarController& car, bool ignore) {
  Engine::Rigidbody* carBody = car.RB();
  Engine::Rigidbody* body = RB();
  if (!carBody || !body) return;
  if (ignore) {
    car.IgnoreInWheels(*body);
    IgnoreInWheels(*carBody);
  } else {
    car.StopIgnoringInWheels(*body);
    StopIgnoringInWheels(*carBody);
  }
}

// ---- step ----

void TrailerController::OnPhysicsStep() {
  VehicleController::OnPhysicsStep();
  const float dt = GetScene().GetRuntime().GetTime().FixedDeltaTime;
  MoveSupport(dt);
  Engine::ConfigurableJoint* joint = _ConfigurableJoint.Get();
  const bool jointGone = !joint || joint->IsBroken();
  if (jointGone && _ConnectedToCar) {
    CarController* car = _ConnectedToCar.Get();
    if (car->ConnectedTrailer() == this) {
      car->TryConnectDisconnectTrailer();
    } else {
      ConnectVehicle(nullptr);
    }
  }
  if (_ConfigurableJoint && !_ConnectedToCar) Park();
  CommandWheels(dt);
}

void TrailerController::MoveSupport(float dt) {
  Engine::SceneObject* leg = TrailerSupportObject.Get();
  if (!leg) return;
  Engine::Transform& transform = leg->GetTransform();
  const glm::vec3 position = transform.LocalPosition();
  const glm::vec3 gap = _SupportTargetPos - position;
  if (glm::dot(gap, gap) < SupportArrived) return;
  const float step = SupportSpeed * dt;
  const float distance = glm::length(gap);
  transform.SetLocalPosition(distance <= step ? _SupportTargetPos : position + gap * (step / distance));
  // The leg's collider moves with it: its place in the body's shape is taken again.
  for (Engine::Collider* collider : leg->GetComponentsInChildren<Engine::Collider>()) collider->MarkShapeDirty();
}

void TrailerController::Park() {
  // The car is gone without uncoupling: nothing else will put the lamps out or the leg down.
  RemoveJoint();
  if (CarLighting) CarLighting->SwithOffAllLights();
  _SupportTargetPos = DisconnectedSupportPosition;
}

bool TrailerController::PullingIn() const {
  const Engine::ConfigurableJoint* joint = _ConfigurableJoint.Get();
  return joint && !joint->IsBroken() && joint->LinearLimit.Limit > 0;
}

float TrailerController::NextLinearLimit(float limit, float dt, float connectSpeed) {
  if (limit < SnapDistance) return 0;
  return limit + (0 - limit) * std::clamp(dt * connectSpeed, 0.0f, 1.0f);
}

void TrailerController::CommandWheels(float dt) {
  float brake = 1;
  float motor = 0;
  const CarController* car = _ConnectedToCar.Get();
  if (PullingIn()) {
    Engine::ConfigurableJoint& joint = *_ConfigurableJoint.Get();
    joint.SetLinearLimit(NextLinearLimit(joint.LinearLimit.Limit, dt, ConnectSpeed));
    if (joint.LinearLimit.Limit <= 0) {
      joint.BreakForce = JointConfig.BrakeForce;
      joint.BreakTorque = JointConfig.BreakTorque;
    }
    brake = 0;
    motor = FreeRollTorque;
  } else if (car && _ConfigurableJoint) {
    brake = car->CurrentBrake();
    motor = car->CurrentGear() != 0 ? FreeRollTorque : 0;
  }
  for (const Engine::Handle<Wheel>& handle : Wheels) {
    Wheel* wheel = handle.Get();
    if (!wheel) continue;
    wheel->SetMotorTorque(motor, true);
    wheel->SetBrakeTorque(brake);
  }
}

}  // namespace Torvan
