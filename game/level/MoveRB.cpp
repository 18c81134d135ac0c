/*
 * Moves a rigidbody back and forth between two points at a steady speed. OnStart checks the
 * fields, fixes both ends in world space and sets the first target; each physics step then moves
 * towards the target and swaps ends on arrival.
 */
#include "level/MoveRB.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Physics/Rigidbody.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"
#include "Engine/Scene/SceneObject.h"
#include "common/VectorExtentions.h"

namespace Torvan {

void MoveRB::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("StartPosition", StartPosition);
  v.Visit("EndPosition", EndPosition);
  v.Visit("Speed", Speed);
  v.Visit("UseRBMovePosition", UseRBMovePosition);
}

bool MoveRB::FieldsAreFinite() const {
  return Engine::IsFinite(StartPosition) && Engine::IsFinite(EndPosition) && Engine::IsFinite(Speed);
}

void MoveRB::OnStart() {
  _RB = GetComponent<Engine::Rigidbody>();
  if (!_RB || !FieldsAreFinite()) {
    Engine::Log::Error("[{}.MoveRB] {}", GetSceneObject().Name,
                       _RB ? "StartPosition, EndPosition and Speed must be finite" : "Without Rigidbody");
    // With the handle empty, OnPhysicsStep returns early even if the component is enabled again.
    _RB = nullptr;
    SetEnabled(false);
    return;
  }
  _GlobalStartPosition = StartPosition;
  _GlobalEndPosition = EndPosition;
  // The authored points are relative to the parent. They are converted once, so a parent that
  // moves later does not carry the path along.
  if (const Engine::Transform* parent = GetTransform().Parent()) {
    _GlobalStartPosition = parent->TransformPoint(StartPosition);
    _GlobalEndPosition = parent->TransformPoint(EndPosition);
  }
  _RB->MovePosition(_GlobalStartPosition);
  _TargetPosition = _GlobalEndPosition;
}

void MoveRB::OnPhysicsStep() {
  Engine::Rigidbody* body = _RB.Get();
  if (!body) return;
  const glm::vec3 position = body->Position();
  if (Engine::ApproximatelyEqual(position, _TargetPosition)) {
    // Arrival at the start selects the end, and anything else selects the start.
    _TargetPosition = Engine::ApproximatelyEqual(_TargetPosition, _GlobalStartPosition) ? _GlobalEndPosition
                                                                                          : _GlobalStartPosition;
  }
  // Distance for one physics step: a Speed of 2 at 0.02 s gives 0.04.
  const float step = Speed * GetScene().GetRuntime().GetTime().FixedDeltaTime;
  const glm::vec3 next = VectorExtentions::MoveTowards(position, _TargetPosition, step);
  if (UseRBMovePosition) {
    body->MovePosition(next);
  } else {
    body->SetPosition(next);
  }
}

}  // namespace Torvan
