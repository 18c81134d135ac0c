#pragma once
// A menu button's target: loads one level by name.

#include <string>

#include "Engine/Scene/Component.h"

namespace Torvan {

class LevelManager : public Engine::Component {
 public:
  // ---- authored ----
  std::string gidilecekLevel;  ///< name of the scene to load, as in the scene list

  void Reflect(Engine::FieldVisitor& v) override;

  /// Replaces the current scene by gidilecekLevel (at the end of the frame); a name the scene
  /// list lacks is the runtime's one error line and the current scene stays.
  void LevelGit();
};

}  // namespace Torvan
