/*
 * Keeps a tree of local poses and works out world poses on demand. The locals are the only source
 * of truth: a setter writes them and marks the whole subtree stale, and a world getter refreshes
 * its own cached value, clears its own stale bit and leaves the others. World-space setters
 * convert into the parent's space and store a local. Points are mapped step by step through the
 * locals, without the caches. Reparenting ties it together, reading world values, relinking,
 * writing locals back and then refreshing the active state.
 */
#include "Engine/Scene/Transform.h"

#include <algorithm>


#include "Engine/Core/Log.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Scene/SceneObject.h"

namespace Engine {

namespace {
// A zero scale collapses a direction; mapping back onto it gives 0 rather than infinity.
glm::vec3 DivideScale(const glm::vec3& v, const glm::vec3& scale) {
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) out[i] = scale[i] == 0 ? 0 : v[i] / scale[i];
  return out;
}
}  // namespace

void Transform::SetLocalPosition(const glm::vec3& position) {
  _LocalPosition = position;
  MarkWorldStale();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
  // Turning a vector by a quaternion assumes unit length, so the length is fixed before the value
  // is stored.
  _LocalRotation = glm::normalize(rotation);
  MarkWorldStale();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
  _LocalScale = scale;
  MarkWorldStale();
}

glm::vec3 Transform::LocalEulerAngles() const { return ToEuler(_LocalRotation); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
  _LocalRotation = Euler(degrees);
  MarkWorldStale();
}

// No early stop at a transform that is stale already: a child's position is walked from the
// locals, so it may be fresh below a stale parent.
void Transform::MarkWorldStale() {
  _Stale = StaleAll;
  for (Transform* child : _Children) child->MarkWorldStale();
}

glm::vec3 Transform::Position() const {
  if (_Stale & StalePosition) {
    // Walked through the parents' local steps rather than read off the matrix, which rounds differently.
    _WorldPosition = _Parent ? _Parent->TransformPoint(_LocalPosition) : _LocalPosition;
    _Stale &= ~StalePosition;
  }
  return _WorldPosition;
}

glm::quat Transform::Rotation() const {
  if (_Stale & StaleRotation) {
    // The parent's turn goes on the left, so it applies after the local one. Normalizing at each
    // level keeps rounding errors from building up down a deep chain.
    _WorldRotation = _Parent ? glm::normalize(_Parent->Rotation() * _LocalRotation) : _LocalRotation;
    _Stale &= ~StaleRotation;
  }
  return _WorldRotation;
}

glm::vec3 Transform::EulerAngles() const { return ToEuler(Rotation()); }

// Multiplies the scales axis by axis and ignores rotations between levels, so it is exact only
// while the axes line up. Under a parent scaled (2, 1, 1), a child turned 90 degrees about z still
// reports (2, 1, 1), though its x axis runs along the parent's unscaled y.
glm::vec3 Transform::LossyScale() const {
  if (_Stale & StaleScale) {
    _WorldScale = _Parent ? _Parent->LossyScale() * _LocalScale : _LocalScale;
    _Stale &= ~StaleScale;
  }
  return _WorldScale;
}

void Transform::SetPosition(const glm::vec3& position) {
  // Where the parent's scale is 0 on an axis, the local coordinate becomes 0, and the requested
  // world position cannot be reached along it.
  SetLocalPosition(_Parent ? _Parent->InverseTransformPoint(position) : position);
}

void Transform::SetRotation(const glm::quat& rotation) {
  // Solves parent * local = world for the local rotation.
  _LocalRotation =
      glm::normalize(_Parent ? glm::inverse(_Parent->Rotation()) * glm::normalize(rotation) : glm::normalize(rotation));
  MarkWorldStale();
}

// The two calls do not disturb each other: a transform's own rotation does not move its own
// origin.
void Transform::SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
  SetPosition(position);
  SetRotation(rotation);
}

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Transform::LookAt(const glm::vec3& target, const glm::vec3& up) {
  SetRotation(LookRotation(target - Position(), up));
}

void Transform::Rotate(const glm::vec3& degrees, bool worldSpace) {
  const glm::quat delta = Euler(degrees);
  if (worldSpace) {
    // Multiplying on the left turns about the world axes, on the right about the transform's own
    // axes.
    SetRotation(delta * Rotation());
  } else {
    _LocalRotation = glm::normalize(_LocalRotation * delta);
    MarkWorldStale();
  }
}

// A local offset is turned but not scaled, so its length is in world units even under a scaled
// parent.
void Transform::Translate(const glm::vec3& offset, bool worldSpace) {
  SetPosition(Position() + (worldSpace ? offset : TransformDirection(offset)));
}

glm::mat4 Transform::LocalToWorld() const {
  if (_Stale & StaleMatrix) {
    // translate × rotate × scale written out by columns: the same values without two matrix products.
    const glm::mat3 r = glm::mat3_cast(_LocalRotation);
    const glm::mat4 local(glm::vec4(r[0] * _LocalScale.x, 0), glm::vec4(r[1] * _LocalScale.y, 0),
                          glm::vec4(r[2] * _LocalScale.z, 0), glm::vec4(_LocalPosition, 1));
    _WorldMatrix = _Parent ? _Parent->LocalToWorld() * local : local;
    _Stale &= ~StaleMatrix;
  }
  return _WorldMatrix;
}

// Inverted afresh on each call, so keep the result when mapping many points.
glm::mat4 Transform::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& localPoint) const {
  // Scale, then rotation, then offset: with scale 2, no rotation and position (1, 0, 0), the point
  // (3, 0, 0) becomes (7, 0, 0) in the parent.
  const glm::vec3 p = _LocalPosition + _LocalRotation * (_LocalScale * localPoint);
  return _Parent ? _Parent->TransformPoint(p) : p;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& worldPoint) const {
  // The steps of TransformPoint are undone in reverse, so the ancestors' come off first, starting
  // at the root.
  const glm::vec3 inParent = _Parent ? _Parent->InverseTransformPoint(worldPoint) : worldPoint;
  const glm::vec3 unrotated = glm::inverse(_LocalRotation) * (inParent - _LocalPosition);
  return DivideScale(unrotated, _LocalScale);
}

glm::vec3 Transform::TransformDirection(const glm::vec3& localDirection) const { return Rotation() * localDirection; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& worldDirection) const {
  return glm::inverse(Rotation()) * worldDirection;
}

// Like TransformPoint but without the positions, for differences between points; unlike
// TransformDirection it applies scale.
glm::vec3 Transform::TransformVector(const glm::vec3& localVector) const {
  const glm::vec3 v = _LocalRotation * (_LocalScale * localVector);
  return _Parent ? _Parent->TransformVector(v) : v;
}

glm::vec3 Transform::InverseTransformVector(const glm::vec3& worldVector) const {
  const glm::vec3 inParent = _Parent ? _Parent->InverseTransformVector(worldVector) : worldVector;
  return DivideScale(glm::inverse(_LocalRotation) * inParent, _LocalScale);
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
  if (parent == _Parent) return;
  // A cycle would make the walks up and down the tree endless. IsChildOf counts a transform as its
  // own ancestor, so parenting to itself is refused too.
  if (parent && parent->IsChildOf(*this)) {
    Log::Error("cannot parent \"{}\" under its own descendant \"{}\"", GetSceneObject().Name,
               parent->GetSceneObject().Name);
    return;
  }
  if (parent && &parent->GetScene() != &GetScene()) {
    Log::Error("cannot parent \"{}\" under an object of another scene", GetSceneObject().Name);
    return;
  }
  // Read before relinking, because the getters work through the current parent.
  const glm::vec3 worldPosition = Position();
  const glm::quat worldRotation = Rotation();
  const glm::vec3 worldScale = LossyScale();
  DetachFromParent();
  _Parent = parent;
  if (parent) parent->_Children.push_back(this);
  // Needed even when the world pose is not kept: the locals stay the same, but their world values
  // now follow the new parent.
  MarkWorldStale();
  if (keepWorldPose) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
    const glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1);
    // World scale 3 under a parent of scale 2 gives local 1.5.
    SetLocalScale(DivideScale(worldScale, parentScale));
  }
  // Comes last because it can run handlers, which should find the new links and pose in place.
  GetSceneObject().RefreshActiveInHierarchy();
}

// Only unlinks; the caller must mark the world values stale and refresh the active state.
void Transform::DetachFromParent() {
  if (!_Parent) return;
  auto& siblings = _Parent->_Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  _Parent = nullptr;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->_Parent) t = t->_Parent;
  return *t;
}

Transform* Transform::GetChild(std::size_t index) const {
  return index < _Children.size() ? _Children[index] : nullptr;
}

std::size_t Transform::SiblingIndex() const {
  if (!_Parent) return 0;
  const auto& siblings = _Parent->_Children;
  return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(std::size_t index) {
  if (!_Parent) return;
  auto& siblings = _Parent->_Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // The index counts places in the list without this transform, and a larger one means the end.
  // Moving A to 2 in A, B, C leaves B, C, and then gives B, C, A.
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size())), this);
}

// Matches one name per level among direct children. Empty segments are skipped, so "/a//b" equals
// "a/b", and an empty path returns this transform. Among children of equal name the first is
// taken, with no return to try the others.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->_Children) {
      if (child->GetSceneObject().Name == name) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->_Parent) {
    if (t == &ancestor) return true;
  }
  return false;
}

}  // namespace Engine
