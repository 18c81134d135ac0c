/*
 * Keeps a scene name as an authored field and has the runtime load that scene on request.
 */
#include "menu/LevelManager.h"

#include "Engine/Runtime.h"
#include "Engine/Scene/Scene.h"

namespace Torvan {

void LevelManager::Reflect(Engine::FieldVisitor& v) {
  Engine::Component::Reflect(v);
  v.Visit("gidilecekLevel", gidilecekLevel);
}

void LevelManager::LevelGit() { GetScene().GetRuntime().LoadScene(gidilecekLevel); }

}  // namespace Torvan
