/*
 * Supplies the fallback ground and a cached lookup from a touched object to its ground entity.
 * Both static queries start at FindLive, which returns the registered instance or adopts one still
 * waiting in the scene. Only the default-ground query goes on to CreateFromTemplate; the entity
 * lookup logs an error and gives up instead.
 */
#include "vehicles/GroundDetection.h"

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "common/B.h"

namespace Torvan {

void GroundDetection::Reflect(Engine::FieldVisitor& v) {
  Singleton<GroundDetection>::Reflect(v);
  VisitGroundConfig(v, "DefaultGroundConfig", DefaultGroundConfig);
}

void GroundDetection::OnCreate() {
  // Adopted by FindLive before its creation ran: it is the instance already.
  if (Instance() == this) {
    // This path returns before the base OnCreate, so the persistence mark and AwakeSingleton have
    // to be run here.
    if (dontDestroyOnLoad) GetSceneObject().MarkPersistent();
    AwakeSingleton();
    return;
  }
  Singleton<GroundDetection>::OnCreate();
}

GroundDetection* GroundDetection::FindLive() {
  if (GroundDetection* live = Instance()) return live;
  Engine::Runtime* runtime = Engine::Runtime::Current();
  if (!runtime) return nullptr;
  GroundDetection* waiting = runtime->GetScene().FindObjectOfType<GroundDetection>();
  // Registering the found object makes later calls return at the first line, and lets OnCreate
  // recognise that it was adopted.
  if (waiting) _Instance = waiting;
  return waiting;
}

GroundDetection* GroundDetection::CreateFromTemplate() {
  Engine::Runtime* runtime = Engine::Runtime::Current();
  if (!runtime) return nullptr;
  GameBalance::ResourcesSettings* resources = B::ResourcesSettings();
  if (GroundDetection* source = resources ? resources->DefaultGroundDetection.Get() : nullptr) {
    runtime->GetScene().Instantiate(*source);  // registers itself as it is created
  } else {
    // Wheels ask every step: one error line, then a stand-in that keeps them gripping.
    Engine::Log::Error("GroundDetection: ResourcesSettings has no DefaultGroundDetection template; using a plain one");
    auto* plain = runtime->GetScene().CreateObject("GroundDetection").AddComponent<GroundDetection>();
    plain->DefaultGroundConfig->Caption = "Default";
    // A new record has stiffness 0, which means no grip, so the plain ground needs an explicit 1.
    plain->DefaultGroundConfig->WheelStiffness = 1;
  }
  Engine::Log::Info("GroundDetection has been created");
  return Instance();
}

GroundConfigPtr GroundDetection::GetDefaultGroundConfig() {
  GroundDetection* instance = FindLive();
  if (!instance) instance = CreateFromTemplate();
  return instance ? instance->DefaultGroundConfig : nullptr;
}

IGroundEntity* GroundDetection::GetGroundEntity(const Engine::SceneObject& go) {
  GroundDetection* instance = FindLive();
  if (!instance) {
    Engine::Log::Error("Scene without GroundDetection");
    return nullptr;
  }
  auto& cache = instance->GroundsDictionary;
  if (const auto it = cache.find(go.InstanceId()); it != cache.end()) return it->second.Get();
  IGroundEntity* entity = go.GetComponent<IGroundEntity>();
  // A missing entity is stored as an empty handle, so a ground entity added to the object after
  // its first lookup is not noticed.
  cache.emplace(go.InstanceId(), Engine::Handle<IGroundEntity>(entity));
  return entity;
}

}  // namespace Torvan
