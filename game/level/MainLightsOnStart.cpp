/*
 * Scans the scene at intervals and switches on the main lights of each CarLighting not handled
 * before. _Switched remembers the handled ones, so later scans leave their lights alone.
 */
#include "level/MainLightsOnStart.h"

#include <algorithm>

#include "Engine/Scene/Scene.h"
#include "vehicles/CarLighting.h"

namespace Torvan {

void MainLightsOnStart::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("ScanEveryFrames", ScanEveryFrames);
}

void MainLightsOnStart::OnUpdate() {
  // Starting from 0, the first update scans; with ScanEveryFrames 15, the next 14 return here and
  // the 15th scans.
  if (--_FramesToScan > 0) return;
  _FramesToScan = std::max(1, ScanEveryFrames);
  std::erase_if(_Switched, [](const Engine::Handle<CarLighting>& h) { return !h; });
  for (CarLighting* lighting : GetScene().FindObjectsOfType<CarLighting>()) {
    if (lighting->MainLights.empty()) continue;
    const bool seen = std::any_of(_Switched.begin(), _Switched.end(),
                                  [lighting](const Engine::Handle<CarLighting>& h) { return h.Get() == lighting; });
    if (seen) continue;
    _Switched.emplace_back(lighting);
    if (!lighting->MainLightsIsOn()) lighting->SwitchMainLights();
  }
}

}  // namespace Torvan
