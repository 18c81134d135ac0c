#pragma once
// Identity and liveness shared by everything a handle can point at.

#include <cstdint>
#include <memory>

namespace Engine {

class Object;

/// Shared between an object and every handle to it; the object clears it when it dies,
/// so handles read absent without knowing who owns the object.
struct ObjectSlot {
  Object* Target = nullptr;
};

/// Base of scene objects, components and assets. Not copyable: identity matters
/// (assets and components are compared by identity).
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Unique for the life of the process; never reused.
  std::uint64_t InstanceId() const { return _Id; }
  const std::shared_ptr<ObjectSlot>& Slot() const { return _Slot; }

 private:
  std::shared_ptr<ObjectSlot> _Slot;
  std::uint64_t _Id;
};

}  // namespace Engine
