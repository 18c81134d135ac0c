/*
 * Turns car positions into distance along a closed path, and that distance into laps, finishing
 * order and places. OnStart puts each car on the lap with a search of the whole path; every
 * physics step then moves the unfinished cars by a short search around their last segment and
 * ranks the field. OnUpdate only reads these standings for the player's labels and end screen.
 * Entries are created in OnStart alone, so without a usable path the list stays empty.
 */
#include "race/RaceProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "player/GameController.h"

namespace Torvan {

namespace {

/// Segments looked at behind and ahead of the last one: more than a car covers in one step.
constexpr std::int32_t SearchBehind = 2;
constexpr std::int32_t SearchAhead = 4;

}  // namespace

void RaceProgress::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("Laps", Laps);
  v.Visit("AIPath", AIPath);
  v.Visit("LapText", LapText);
  v.Visit("PositionText", PositionText);
  v.Visit("EndOfRunScreen", EndOfRunScreen);
}

std::string RaceProgress::OnLoaded() {
  // At least one lap is needed by LapOf too, whose clamp to 1..Laps requires an upper bound no
  // lower than 1.
  if (Laps >= 1) return {};
  const std::string problem = fmt::format("RaceProgress: Laps {} raised to 1", Laps);
  Laps = 1;
  return problem;
}

void RaceProgress::OnStart() {
  if (!AIPath) AIPath = Torvan::AIPath::FirstPath();
  const Torvan::AIPath* path = AIPath.Get();
  if (!path || !path->LoopedPath || !(path->Length() > 0)) {
    Engine::Log::Error("[{}] RaceProgress without a closed AIPath", GetSceneObject().Name);
    SetEnabled(false);
    return;
  }
  const float length = path->Length();
  for (CarController* car : GetScene().FindObjectsOfType<CarController>()) {
    RaceEntry entry;
    entry.Car = car;
    const float along = Along(entry, car->GetTransform().Position(), true);
    // A car in the second half of the lap stands behind the line, waiting to start.
    entry.Progress = along > length * 0.5f ? along - length : along;
    // A car starting on or past the line already has its start crossing, so its next one completes
    // a lap, timed from game time 0.
    entry.Crossings = entry.Progress >= 0 ? 1 : 0;
    _Entries.push_back(std::move(entry));
  }
  Rank();
}

// Projects the position onto each candidate segment and keeps the nearest; on a tie the first one
// tried wins. It also stores the winner in entry.Segment, which centres the next short search.
float RaceProgress::Along(RaceEntry& entry, const glm::vec3& position, bool anywhere) const {
  const std::vector<glm::vec3>& points = AIPath->Points();
  const std::vector<float>& distances = AIPath->Distances();
  const auto segments = static_cast<std::int32_t>(points.size()) - 1;
  // Fixed before the loop, because the loop overwrites entry.Segment as it finds nearer segments.
  const std::int32_t first = anywhere ? 0 : entry.Segment - SearchBehind;
  const std::int32_t count = anywhere ? segments : SearchBehind + SearchAhead + 1;
  float best = std::numeric_limits<float>::max();
  float along = 0;
  for (std::int32_t n = 0; n < count; ++n) {
    // The second modulo makes negative indices wrap: with 50 segments, -2 becomes 48, so the
    // search runs across the lap line.
    const std::int32_t k = ((first + n) % segments + segments) % segments;
    const glm::vec3 a = points[static_cast<std::size_t>(k)];
    const glm::vec3 ab = points[static_cast<std::size_t>(k) + 1] - a;
    const float span = glm::dot(ab, ab);
    // The clamp keeps the projection between the segment's ends; a zero-length segment counts as
    // its start point instead of dividing by zero.
    const float t = span > 0 ? std::clamp(glm::dot(position - a, ab) / span, 0.0f, 1.0f) : 0.0f;
    const glm::vec3 gap = a + ab * t - position;
    const float squared = glm::dot(gap, gap);
    if (squared < best) {
      best = squared;
      entry.Segment = k;
      along = distances[static_cast<std::size_t>(k)] + std::sqrt(span) * t;
    }
  }
  return along;
}

void RaceProgress::Advance(RaceEntry& entry, float now) {
  const float length = AIPath->Length();
  // Progress reduced to 0..length, also when negative: on a 1000 m lap, -20 becomes 980, which is
  // comparable with what Along returns.
  const float before = entry.Progress - length * std::floor(entry.Progress / length);
  float delta = Along(entry, entry.Car->GetTransform().Position(), false) - before;
  // The shorter way round is taken as the real movement: from 990 m to 5 m on a 1000 m lap gives
  // -985, corrected to +15. Backing over the line is corrected the other way.
  if (delta < -length * 0.5f) delta += length;
  if (delta > length * 0.5f) delta -= length;
  entry.Progress += delta;
  const auto crossings = static_cast<std::int32_t>(std::floor(entry.Progress / length)) + 1;
  // Crossings holds the highest count reached, so reversing over the line and passing it again
  // adds no lap.
  if (crossings <= entry.Crossings) return;
  entry.Crossings = crossings;
  // The first crossing only starts the clock; from the second on, each one closes a lap.
  if (crossings >= 2) entry.LapTimes.push_back(now - entry.LastLineTime);
  entry.LastLineTime = now;
  // With 3 laps this happens at the fourth crossing. Cars finishing in the same step are ordered
  // by their place in _Entries.
  if (entry.FinishOrder == 0 && static_cast<std::int32_t>(entry.LapTimes.size()) >= Laps) {
    entry.FinishOrder = ++_Finishers;
  }
}

void RaceProgress::OnPhysicsStep() {
  const float now = GetScene().GetRuntime().GetTime().GameTime;
  for (RaceEntry& entry : _Entries) {
    // Finished cars are no longer advanced, so their lap times and progress stay as they were at
    // the finish.
    if (entry.Car && entry.FinishOrder == 0) Advance(entry, now);
  }
  Rank();
}

void RaceProgress::Rank() {
  std::vector<RaceEntry*> order;
  for (RaceEntry& entry : _Entries) order.push_back(&entry);
  // Finishers come first in finishing order, then the rest by distance; the stable sort keeps
  // equal cars in the order found.
  std::stable_sort(order.begin(), order.end(), [](const RaceEntry* a, const RaceEntry* b) {
    if ((a->FinishOrder > 0) != (b->FinishOrder > 0)) return a->FinishOrder > 0;
    if (a->FinishOrder > 0) return a->FinishOrder < b->FinishOrder;
    return a->Progress > b->Progress;
  });
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->Position = static_cast<std::int32_t>(i) + 1;
}

const RaceEntry* RaceProgress::EntryOf(const CarController& car) const {
  for (const RaceEntry& entry : _Entries) {
    if (entry.Car.Get() == &car) return &entry;
  }
  return nullptr;
}

// Reads 1 before the start, when Crossings is 0, and stays at Laps after the finish, when it is
// Laps + 1.
std::int32_t RaceProgress::LapOf(const RaceEntry& entry) const { return std::clamp(entry.Crossings, 1, Laps); }

const RaceEntry* RaceProgress::PlayerEntry() const {
  const GameController* controller = GameController::Instance();
  const CarController* car = controller ? controller->PlayerCar1() : nullptr;
  return car ? EntryOf(*car) : nullptr;
}

void RaceProgress::OnUpdate() {
  const RaceEntry* player = PlayerEntry();
  if (!player) return;
  const bool finished = player->FinishOrder > 0;
  if (LapText) LapText->Text = finished ? std::string("Finished") : fmt::format("Lap {}/{}", LapOf(*player), Laps);
  if (PositionText) PositionText->Text = fmt::format("Position {}/{}", player->Position, _Entries.size());
  if (finished && !_EndShown) {
    _EndShown = true;
    if (Engine::SceneObject* screen = EndOfRunScreen.Get()) screen->SetActive(true);
  }
}

}  // namespace Torvan
