#pragma once
// Weak, typed references to engine objects: they read absent once the target is destroyed.

#include <memory>
#include <type_traits>

#include "Engine/Scene/Object.h"

namespace Engine {

/// Untyped part of a handle; the reflection layer sets it through this.
class HandleBase {
 public:
  Object* GetObject() const { return _Slot ? _Slot->Target : nullptr; }
  explicit operator bool() const { return GetObject() != nullptr; }
  void Reset(Object* target = nullptr) { _Slot = target ? target->Slot() : nullptr; }

 protected:
  HandleBase() = default;
  explicit HandleBase(Object* target) { Reset(target); }
  std::shared_ptr<ObjectSlot> _Slot;

  template <class U>
  friend class Handle;
};

/// A weak reference to a T. Never dangles: Get() is nullptr once the target is gone.
/// Comparison is by identity of the live target (two absent handles are equal).
template <class T>
class Handle : public HandleBase {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target) : HandleBase(ToObject(target)) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Handle(const Handle<U>& other) : HandleBase(ToObject(static_cast<T*>(other.Get()))) {}

  T* Get() const {
    Object* o = GetObject();
    if constexpr (std::is_base_of_v<Object, T>) {
      return o ? static_cast<T*>(o) : nullptr;
    } else {
      return dynamic_cast<T*>(o);
    }
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  operator T*() const { return Get(); }

  /// Checked downcast to a derived type; absent when the target is not a U.
  template <class U>
  Handle<U> As() const {
    return Handle<U>(dynamic_cast<U*>(Get()));
  }

  friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  static Object* ToObject(T* target) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return target;
    } else {
      return dynamic_cast<Object*>(target);  // interfaces implemented by components
    }
  }
};

}  // namespace Engine
