#pragma once
// The wall test ground's launcher: puts the player's car at the start of the straight and sends
// it at the wall at a chosen speed, again and again.

#include <cstdint>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Engine {
class Button;
class Rigidbody;
class Text;
class Transform;
}  // namespace Engine

namespace Torvan {

/// A launch puts the car at LaunchPoint (its position and rotation), stops its spin and its
/// wheels, and sets its body moving along LaunchPoint's forward at the launch speed. Keys Digit1
/// to Digit9 and the matching SpeedButtons each launch at the matching entry of Speeds; the first
/// physics step launches at FirstLaunchSpeed, so a run without input crashes too.
///
/// The car is Car when set, else the player's car of the level's GameController, so a rebuilt or
/// switched car is launched as well. No car or no LaunchPoint at a launch: one error line, and
/// nothing moves. A speed below 0 or not finite is refused with one error line.
class WallTestLauncher : public Engine::Component {
 public:
  // ---- authored ----
  /// Optional: the car's body; absent, the GameController's player car.
  Engine::Handle<Engine::Rigidbody> Car;
  /// Where a launch puts the car, facing the wall.
  Engine::Handle<Engine::Transform> LaunchPoint;
  /// km/h, each ≥ 0: the speeds keys Digit1.. and SpeedButtons pick, in order.
  std::vector<float> Speeds{30, 60, 90};
  /// Optional touch buttons, one per entry of Speeds, in the same order.
  std::vector<Engine::Handle<Engine::Button>> SpeedButtons;
  /// km/h of the launch on the first physics step, ≥ 0; 0 waits for a key or a button.
  float FirstLaunchSpeed = 60;
  /// Optional label that shows the last launch speed.
  Engine::Handle<Engine::Text> SpeedText;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Negative or non-finite speeds, for the reader's error line.
  std::string OnLoaded() override;
  void OnStart() override;
  /// Reads the speed keys.
  void OnUpdate() override;
  /// Carries out the launch asked for since the last step.
  void OnPhysicsStep() override;

  /// Asks for a launch at `kmh` in the next physics step.
  void Launch(float kmh);

  // ---- run-time state ----
  /// km/h of the last launch carried out; 0 before the first.
  float LastLaunchSpeed() const { return _LastLaunchSpeed; }
  /// Launches carried out so far.
  int LaunchCount() const { return _LaunchCount; }

 private:
  Engine::Rigidbody* TargetCar() const;
  /// Places and sends the car; false, with an error line, when it cannot.
  bool CarryOut(float kmh);

  float _PendingSpeed = -1;  // km/h; negative: nothing asked
  float _LastLaunchSpeed = 0;
  int _LaunchCount = 0;
};

}  // namespace Torvan
