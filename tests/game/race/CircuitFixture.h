#pragma once
// The circuit level of the repository's content, with a record of how each race driver fares.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "SceneFixture.h"
#include "ai/RaceAIControl.h"
#include "race/RaceProgress.h"

namespace TorvanTest {

/// What a race driver did over a run.
struct RacerRecord {
  Engine::Handle<Torvan::RaceAIControl> Driver;
  int Resets = 0;
  float TopSpeed = 0;           ///< m/s
  float LongestOffRoom = 0;     ///< s, longest spell beyond the side room and the asphalt beside it
  float OffRoomNow = 0;         ///< s, the current spell
  float WorstLateral = 0;       ///< m beyond the side room, largest seen
};

class CircuitTest : public SceneTest {
 protected:
  /// Opens the circuit; racers whose names are not in `keep` (all when empty) are switched off
  /// before the start, so the field is only the cars a test needs.
  void Open(const std::vector<std::string>& keep = {}) {
    RestartOnRepositoryContent();
    ASSERT_TRUE(RuntimeRef().LoadScene("circuit"));
    for (Torvan::RaceAIControl* driver : GetScene().FindObjectsOfType<Torvan::RaceAIControl>()) {
      Engine::SceneObject& car = driver->GetSceneObject();
      if (!keep.empty() && std::find(keep.begin(), keep.end(), car.Name) == keep.end()) {
        car.SetActive(false);
        continue;
      }
      _Racers.emplace_back().Driver = driver;
    }
    RunFrames(1);
    _Race = GetScene().FindObjectsOfType<Torvan::RaceProgress>().front();
    // The reset event is bound once the drivers found their cars on the first frame.
    for (std::size_t i = 0; i < _Racers.size(); ++i) {
      _Racers[i].Driver->Car()->ResetVehicleAction.Add([this, i] { ++_Racers[i].Resets; });
    }
  }

  /// Runs `seconds`, recording every racer each step.
  void Race(float seconds) {
    const float dt = RuntimeRef().GetTime().FixedDeltaTime;
    const int steps = static_cast<int>(std::lround(seconds / dt));
    for (int s = 0; s < steps; ++s) {
      RunFrames(1);
      for (RacerRecord& record : _Racers) Record(record, dt);
    }
  }

  void Record(RacerRecord& record, float dt) {
    const Torvan::RaceAIControl* driver = record.Driver.Get();
    if (!driver || !driver->Car()) return;
    record.TopSpeed = std::max(record.TopSpeed, driver->Car()->CurrentSpeed());
    const Torvan::RoutePoint at = driver->AIPath->GetRoutePoint(driver->ProgressDistance());
    const glm::vec3 right = glm::cross(at.Direction, glm::vec3(0, -1, 0));
    const float lateral = glm::dot(driver->GetTransform().Position() - at.Position, right);
    const float room = lateral > 0 ? at.OvertakeZoneRight : at.OvertakeZoneLeft;
    const float beyond = std::abs(lateral) - room;
    record.WorstLateral = std::max(record.WorstLateral, beyond);
    record.OffRoomNow = beyond > AsphaltBeyondRoom ? record.OffRoomNow + dt : 0;
    record.LongestOffRoom = std::max(record.LongestOffRoom, record.OffRoomNow);
  }

  /// m of asphalt the circuit lays beyond the side room on either side.
  static constexpr float AsphaltBeyondRoom = 2.5f;

  std::vector<RacerRecord> _Racers;
  Torvan::RaceProgress* _Race = nullptr;
};

}  // namespace TorvanTest
