#pragma once
// The root of a player object: binds itself, then hands the vehicle to the player's parts.

#include <cstdint>
#include <vector>

#include "player/InitializePlayer.h"

namespace Torvan {

class PlayerController : public InitializePlayer {
 public:
  /// The platform a player template is made for; the game controller picks the template by the
  /// engine's platform test, so nothing takes this.
  enum class DeviceType : std::int32_t { ConcoleOrPC = 0, Mobile = 1 };

  // ---- authored ----
  /// The per-player parts that receive the vehicle, in this order (input, camera, display).
  std::vector<Engine::Handle<InitializePlayer>> InitializeObjects;

  void Reflect(Engine::FieldVisitor& v) override;

  /// Binds itself; on success initialises every part of InitializeObjects in list order
  /// (ignoring their results; absent entries and the root itself are skipped, the latter with
  /// one error line), on failure destroys its own scene object. Returns its own result.
  bool Initialize(VehicleController* vehicle) override;
};

}  // namespace Torvan
