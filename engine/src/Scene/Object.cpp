#include "Engine/Scene/Object.h"

namespace Engine {

namespace {
std::uint64_t NextInstanceId() {
  static std::uint64_t next = 1;  // main thread only, like the rest of the scene
  return next++;
}
}  // namespace

Object::Object() : _Slot(std::make_shared<ObjectSlot>()), _Id(NextInstanceId()) { _Slot->Target = this; }

Object::~Object() { _Slot->Target = nullptr; }

}  // namespace Engine
