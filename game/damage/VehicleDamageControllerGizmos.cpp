#include "damage/VehicleDamageController.h"

namespace Torvan {

void VehicleDamageController::DrawGizmos(Engine::GizmoSink& sink, bool selected) const {
  // Only the car being looked at: a pile-up would bury the view in spheres.
  if (!EnableLogAndGizmo || !selected) return;
  static constexpr glm::vec4 Red{1, 0, 0, 1};
  static constexpr glm::vec4 Yellow{1, 1, 0, 1};
  static constexpr glm::vec4 Blue{0, 0.4f, 1, 1};
  for (const GizmoData& gizmo : _GizmosData) {
    // A slot that was never written is all zeros; no real contact is.
    if (gizmo.ContactPoint == glm::vec3(0) && gizmo.Normal == glm::vec3(0) && gizmo.Force == glm::vec3(0)) continue;
    sink.WireSphere(gizmo.ContactPoint, 0.1f, Red);
    sink.Ray(gizmo.ContactPoint, gizmo.Normal, Yellow);
    sink.Ray(gizmo.ContactPoint, gizmo.Force * 0.1f, Blue);
  }
}

}  // namespace Torvan
