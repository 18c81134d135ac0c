#pragma once
// The box a level's vehicles are kept in: a vehicle that falls off the world or flies far out of
// it is put back where it last stood safely.

#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Handle.h"

namespace Torvan {

class VehicleController;

/// Watches every vehicle of the scene each physics step. A vehicle whose body is outside the
/// bounds is reset to its last safe place — the latest pose in which it stood still and upright
/// on the ground inside the bounds; its spawn pose until then — and then reset by its own
/// ResetVehicle (stopped, upright, dropped from 2 m; its wheels, camera and effects reset as for
/// the player's reset), with its wheels' spin stopped. A vehicle that never had a safe place goes
/// onto the ground of the level nearest to it. One information line per reset.
///
/// The bounds are the box around the level's static colliders (triggers and colliders on bodies
/// left out), Margin wider on each side and below and Headroom higher, measured on the first
/// frame; an authored Size replaces them. Without static colliders or an authored Size nothing is
/// watched. A level with a GameController gets one of these when it has none; author one with
/// "enabled": false to let vehicles leave.
class WorldBounds : public Engine::Component {
 public:
  // ---- authored ----
  /// m, world centre of the authored bounds; used only with a non-zero Size.
  glm::vec3 Center{0};
  /// m, full edges of the authored bounds, each ≥ 0; all zero: the bounds come from the level.
  glm::vec3 Size{0};
  /// m beyond the static colliders sideways and below, ≥ 0; nothing stands there, so a vehicle
  /// that far out is falling.
  float Margin = 5;
  /// m above the highest static collider, ≥ 0; well above any jump.
  float Headroom = 100;

  void Reflect(Engine::FieldVisitor& v) override;
  /// Bad fields (negative or non-finite) go back to their defaults, listed in one error line.
  std::string OnLoaded() override;
  /// Measures the bounds.
  void OnStart() override;
  /// Resets vehicles outside the bounds and notes the safe places of the rest.
  void OnPhysicsStep() override;

  // ---- run-time state ----
  /// The box vehicles are kept in, world; meaningful when HasBounds().
  const Engine::Bounds& Box() const { return _Box; }
  /// False before the first frame and in a level without static colliders or an authored Size.
  bool HasBounds() const { return _HasBounds; }
  /// Whether `point` lies in the box (false without bounds).
  bool Contains(const glm::vec3& point) const;

 private:
  struct Watched {
    Engine::Handle<VehicleController> Vehicle;
    bool HasSafePlace = false;
    glm::vec3 SafePosition{0};
    glm::quat SafeRotation{1, 0, 0, 0};
  };

  bool MeasureLevel(Engine::Bounds& box) const;
  /// Follows the vehicles spawned and destroyed since the last look.
  void FindVehicles();
  void NoteSafePlace(Watched& watched) const;
  void ResetToSafePlace(Watched& watched) const;
  /// The ground inside the level below (or nearest to) where `vehicle` is now.
  glm::vec3 NearestGround(const VehicleController& vehicle) const;

  Engine::Bounds _Box;
  Engine::Bounds _Level;  // the static colliders' box (or the authored one)
  bool _HasBounds = false;
  std::vector<Watched> _Watched;
  int _StepsSinceSearch = 0;
};

}  // namespace Torvan
