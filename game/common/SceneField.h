#pragma once
// Names a scene that a menu button loads. Only the name matters at run time.

#include <string>

#include "Engine/Reflect/FieldVisitor.h"

namespace Torvan {

struct SceneField {
  /// Scene name as listed in the scene list ("" names none).
  std::string SceneName;

  operator const std::string&() const { return SceneName; }

  void Reflect(Engine::FieldVisitor& v) { v.Visit("SceneName", SceneName); }
};

}  // namespace Torvan
