#pragma once
// Collision shapes. Under a rigid body they join its compound shape; elsewhere they are static.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"

class btCollisionShape;

namespace Engine {

class PhysicsWorld;
class Rigidbody;
class TerrainData;
struct BodyState;
template <class T>
struct Registry;

/// Base of every collider. Enabling or disabling one rebuilds its body's shape.
///
/// A collider whose shape cannot be made (a zero or non-finite size, radius or scale, a mesh
/// with nothing to collide with) has no shape in the world: nothing hits it, its body keeps its
/// other colliders. It says so in one error line when it is read from data (so checking content
/// sees it), or else when the world builds it (code sets fields after adding the component),
/// and not again until the problem changes.
class Collider : public Component {
 public:
  bool IsTrigger = false;  ///< reports enter/exit instead of colliding
  glm::vec3 Center{0};     ///< m, offset in the object's local space
  float Friction = 0.6f;   ///< Coulomb coefficient, 0..
  float Bounciness = 0;    ///< restitution, 0..1

  void Reflect(FieldVisitor& visitor) override;
  /// A shape that cannot be made, for the reader to report.
  std::string OnLoaded() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// The rigid body this collider moves with (nearest ancestor body, itself included), or nullptr.
  Rigidbody* AttachedRigidbody() const;
  /// World-space box around the shape (zero-size at the object when it has no shape).
  Bounds WorldBounds() const;
  /// True when a shape can be made from the fields and the object's world scale now; otherwise
  /// false, with one error line unless this very problem was reported already.
  bool CheckShape();

  /// Why no shape can be made with `scale` (the object's world scale): "" when one can.
  /// Derived colliders add their own fields' problems to the base's scale check.
  virtual std::string ShapeProblem(const glm::vec3& scale) const;
  /// The shape in the object's local space with `scale` (the object's world scale) baked in and
  /// without Center (the world applies it). Only called once ShapeProblem(scale) is "".
  virtual std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const = 0;
  /// Where the shape's own origin sits in the object's space, before Center (a heightfield is
  /// centred on its box, the terrain's grid starts at the object's origin).
  virtual glm::vec3 ShapeOrigin(const glm::vec3& /*scale*/) const { return glm::vec3(0); }
  /// Tells the world the shape's inputs changed (size, mesh).
  void MarkShapeDirty();

 protected:
  friend class PhysicsWorld;
  template <class T>
  friend struct Registry;
  PhysicsWorld* World() const;
  /// True when the shape must be made again before the next step (its inputs changed).
  virtual bool ShapeOutdated() const { return _ShapeDirty; }
  /// Called by the world once it made the shape.
  virtual void ShapeBuilt() { _ShapeDirty = false; }
  bool _ShapeDirty = false;
  BodyState* _State = nullptr;     // owned by the physics world while registered
  std::size_t _Slot = 0;           // in the world's registry while registered

 private:
  std::string _ReportedProblem;    // the last problem logged, so each is said once
};

class BoxCollider final : public Collider {
 public:
  glm::vec3 Size{1};  ///< m, full edge lengths
  void Reflect(FieldVisitor& visitor) override;
  std::string ShapeProblem(const glm::vec3& scale) const override;
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
};

class SphereCollider final : public Collider {
 public:
  float Radius = 0.5f;  ///< m
  void Reflect(FieldVisitor& visitor) override;
  std::string ShapeProblem(const glm::vec3& scale) const override;
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
};

class CapsuleCollider final : public Collider {
 public:
  float Radius = 0.5f;  ///< m
  float Height = 2;     ///< m, end to end including the caps
  int Direction = 1;    ///< axis: 0 x, 1 y, 2 z
  void Reflect(FieldVisitor& visitor) override;
  std::string ShapeProblem(const glm::vec3& scale) const override;
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
};

/// A convex hull of a mesh (on a body or static) or an exact triangle mesh (static only).
/// Without Mesh it takes the mesh of the MeshFilter on its object; when that mesh changes
/// (a dent) the shape is rebuilt at the next step. A hull holds at most MaxHullPoints of the
/// mesh's vertices, chosen so it reaches within HullTolerance of the hull of them all.
class MeshCollider final : public Collider {
 public:
  static constexpr float HullTolerance = 0.003f;  ///< m
  static constexpr std::size_t MaxHullPoints = 256;

  Handle<Mesh> SharedMesh;  ///< optional; else the object's MeshFilter mesh
  bool Convex = false;      ///< required under a dynamic body

  void Reflect(FieldVisitor& visitor) override;
  std::string ShapeProblem(const glm::vec3& scale) const override;
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
  /// The mesh the shape is built from right now.
  Mesh* CurrentMesh() const;

 protected:
  // Meshes are edited in place (dents), so the world polls their version.
  bool ShapeOutdated() const override;
  void ShapeBuilt() override;

 private:
  std::uint64_t _MeshVersion = 0;  // of the mesh the shape was built from
  mutable std::vector<int> _HullPoints;  // vertices the last hull was made of
};

/// A heightfield from a TerrainData asset; static only.
class TerrainCollider final : public Collider {
 public:
  Handle<TerrainData> Data;
  void Reflect(FieldVisitor& visitor) override;
  std::string ShapeProblem(const glm::vec3& scale) const override;
  std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
  glm::vec3 ShapeOrigin(const glm::vec3& scale) const override;
};

}  // namespace Engine
