/*
 * Owns a scene's objects and takes their components through creation, start, dispatched calls and
 * destruction, and also runs routines and answers lookups by name or tag. In a live scene,
 * activation calls OnCreate and OnEnable and queues the start; RunPendingStarts must then run
 * before a dispatch reaches the component. Destroy marks and queues, and FlushDestroyed later runs
 * the handlers and frees the memory. The dispatch lists and the start queue hold plain pointers to
 * components, so CompactDestroyed clears them before it frees anything. A scene that is not live
 * holds objects without activating their components.
 */
#include "Engine/Scene/Scene.h"

#include <algorithm>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Data/ObjectIO.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Runtime.h"

namespace Engine {

void SceneLimits::Reflect(FieldVisitor& visitor) {
  visitor.Visit("MaxObjects", MaxObjects);
  visitor.Visit("MaxRigidbodies", MaxRigidbodies);
  visitor.Visit("MaxContactPairs", MaxContactPairs);
  visitor.Visit("MaxContactReports", MaxContactReports);
}

// Repairs the limits in place and returns the notes joined by "; ", or an empty string when
// nothing changed. MaxObjects 0 with MaxRigidbodies -5 gives two notes, and both fields take their
// defaults.
std::string SceneLimits::Check() {
  const SceneLimits defaults;
  std::string issues;
  auto atLeastOne = [&](int& value, int fallback, const char* field) {
    if (value >= 1) return;
    issues += fmt::format("{}{} {} must be at least 1; using {}", issues.empty() ? "" : "; ", field, value, fallback);
    value = fallback;
  };
  atLeastOne(MaxObjects, defaults.MaxObjects, "MaxObjects");
  atLeastOne(MaxRigidbodies, defaults.MaxRigidbodies, "MaxRigidbodies");
  atLeastOne(MaxContactPairs, defaults.MaxContactPairs, "MaxContactPairs");
  atLeastOne(MaxContactReports, defaults.MaxContactReports, "MaxContactReports");
  return issues;
}

// The suggested value is twice the limit, so 1000 suggests 2000. It is computed as long long
// because doubling an int above 1073741823 would overflow. The doubled braces in the format print
// as single ones.
void LimitNotice::Say(const char* field, int limit, std::string_view consequence) {
  Log::Error("scene limit {} {} reached: {}. A scene file raises it: \"limits\": {{\"{}\": {}}}", field, limit,
             consequence, field, 2 * static_cast<long long>(limit));
}

Scene::Scene(Runtime& runtime, bool live) : _Runtime(runtime), _Live(live) {}

// Null in a scene that is not live, so callers must test the result.
PhysicsWorld* Scene::Physics() const { return _Live ? &_Runtime.Physics() : nullptr; }

// NewObject does not ask this itself, so code that creates objects from data has to ask first.
// With a limit of 100, the answer is yes at 99 objects and no at 100.
bool Scene::HasRoomForObjects() {
  // At least 1, because a negative limit cast to size_t would turn into a huge one.
  const int limit = std::max(Limits.MaxObjects, 1);
  const bool room = !_Live || _Objects.size() < static_cast<std::size_t>(limit);
  _ObjectLimit.Note(!room, _Objects.size(), limit, "MaxObjects", [] { return "further objects from data are not created"; });
  return room;
}

// Runs the destroy handlers while the scene's lists still exist, since the handlers may use them.
// Marking the roots is enough: MarkForDestruction walks down to the children.
Scene::~Scene() {
  for (SceneObject* root : Roots()) MarkForDestruction(*root);
  FlushDestroyed();
}

SceneObject& Scene::NewObject(std::string name) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(*this));
  object->Name = std::move(name);
  // The reference outlives growth of _Objects, because the vector moves its pointers and not the
  // objects.
  SceneObject& ref = *object;
  _Objects.push_back(std::move(object));
  return ref;
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  SceneObject& object = NewObject(std::move(name));
  if (parent) object.GetTransform().SetParent(parent, false);
  return object;
}

// ---- lifecycle ----

void Scene::OnComponentAdded(Component& component) {
  // On an inactive object the component stays Constructed until OnActiveChanged finds the object
  // active.
  if (component._Owner->ActiveInHierarchy()) ActivateComponent(component);
}

// OnCreate runs once, OnEnable each time the component goes live. Calling this on a component that
// is already live changes nothing, so callers need not check first.
void Scene::ActivateComponent(Component& c) {
  if (!_Live || _Loading > 0 || c._Stage == Component::Stage::Destroyed) return;
  if (c._Stage == Component::Stage::Constructed) {
    // Set before OnCreate, so a handler that leads back here cannot run OnCreate a second time.
    c._Stage = Component::Stage::Created;
    // The transform gets OnCreate and OnEnable but stays out of the dispatch lists.
    if (&c != &c._Owner->GetTransform()) {
      _Behaviours.push_back(&c);
      if (c._Handlers & HandlesPhysicsStep) _NewSteppers.push_back(&c);
    }
    c.OnCreate();
  }
  // Tested afresh because OnCreate may have disabled or destroyed the component, or switched it
  // live through a nested call.
  if (!c._Live && c._Enabled && c._Owner->ActiveInHierarchy() && c._Stage != Component::Stage::Destroyed) {
    // Comes before OnEnable because StartRoutine refuses an owner that is not live.
    c._Live = true;
    c.OnEnable();
    // The flag keeps a component that is switched off and on before its start from being queued
    // twice.
    if (c._Stage == Component::Stage::Created && !c._PendingStart) {
      c._PendingStart = true;
      _PendingStarts.push_back(&c);
    }
  }
}

// With _Live already false, OnDisable cannot start new routines or cause a second OnDisable. An
// entry in _PendingStarts stays; RunPendingStarts skips it if the component is still off.
void Scene::DeactivateComponent(Component& c) {
  if (!c._Live) return;
  c._Live = false;
  StopRoutinesOf(c);
  c.OnDisable();
}

void Scene::OnActiveChanged(SceneObject& object) {
  if (!_Live || _Loading > 0) return;
  // Index loop: handlers may add components.
  for (std::size_t i = 0; i < object._Components.size(); ++i) {
    Component& c = *object._Components[i];
    // Asked again for each component, since an earlier handler may have switched the object.
    if (object.ActiveInHierarchy()) {
      ActivateComponent(c);
    } else {
      DeactivateComponent(c);
    }
  }
}

// Goes depth first with parents before children, and skips the whole subtree below an inactive or
// queued object.
void Scene::ActivateTree(SceneObject& root) {
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (!o->ActiveInHierarchy() || o->DestroyQueued()) continue;
    // The children as built: a handler may take one out of the tree, and it still has to run.
    auto children = o->GetTransform().Children();
    // Pushed in reverse so the first child is popped first: for children A and B, A and its
    // subtree run before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetSceneObject());
    OnActiveChanged(*o);
  }
}

void Scene::RunPendingStarts() {
  // An index loop, because OnStart may add or enable components. Those land at the end of the list
  // and start in this same pass.
  for (std::size_t i = 0; i < _PendingStarts.size(); ++i) {
    Component* c = _PendingStarts[i];
    if (!c) continue;
    // Cleared even when the start is skipped, so that a component switched off before its start is
    // queued again when it next goes live.
    c->_PendingStart = false;
    if (c->_Live && c->_Stage == Component::Stage::Created) {
      c->_Stage = Component::Stage::Started;
      c->OnStart();
    }
  }
  _PendingStarts.clear();
}

namespace {
constexpr std::size_t DispatchPrefetch = 16;  // components ahead
}  // namespace

template <class Fn>
void Scene::Dispatch(const std::vector<Component*>& list, std::uint32_t bit, Fn&& call) {
  // While this is above zero, DestroyImmediate only queues, so it does not free components the
  // loop has yet to visit.
  ++_Dispatching;
  // Components added during the dispatch wait for the next phase.
  const std::size_t count = list.size();
  for (std::size_t i = 0; i < count; ++i) {
    // Components lie scattered on the heap: ask for the ones ahead before their flags are read.
    if (i + DispatchPrefetch < count) __builtin_prefetch(list[i + DispatchPrefetch]);
    Component* c = list[i];
    // Tested right before the call, so a component switched off by an earlier one in the same pass
    // is left out.
    if ((c->_Handlers & bit) && c->_Live && c->_Stage == Component::Stage::Started) call(*c);
  }
  --_Dispatching;
}

// The binary search needs _Steppers ordered by phase, so a component's _Phase must not change once
// it is placed. With phases A, A, B in the list, a new A goes to index 2.
void Scene::PlaceNewSteppers() {
  for (Component* c : _NewSteppers) {
    // Behind the last of its phase, so creation order holds within the phase with no sort.
    const auto place = std::upper_bound(_Steppers.begin(), _Steppers.end(), c->_Phase,
                                        [](StepPhase phase, const Component* other) { return phase < other->_Phase; });
    _Steppers.insert(place, c);
  }
  _NewSteppers.clear();
}

void Scene::DispatchPhysicsStep() {
  // Done before the dispatch and not on activation, since an insertion in mid-list would shift
  // entries under a running loop.
  PlaceNewSteppers();
  Dispatch(_Steppers, HandlesPhysicsStep, [](Component& c) { c.OnPhysicsStep(); });
}
void Scene::DispatchUpdate() {
  Dispatch(_Behaviours, HandlesUpdate, [](Component& c) { c.OnUpdate(); });
}
void Scene::DispatchAfterUpdate() {
  Dispatch(_Behaviours, HandlesAfterUpdate, [](Component& c) { c.OnAfterUpdate(); });
}

// ---- instantiation ----

SceneObject* Scene::Instantiate(const SceneObject& original, Transform* parent) {
  ObjectReader reader(*this, _Runtime.Assets(), "instance of \"" + original.Name + "\"");
  SceneObject* clone = reader.CloneObject(original, parent);
  reader.Finish();
  return clone;
}

SceneObject* Scene::Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
  ObjectReader reader(*this, _Runtime.Assets(), "instance of \"" + original.Name + "\"");
  SceneObject* clone = reader.CloneObject(original, parent);
  // Placed before Finish so the clone's creation steps see their final pose.
  if (clone) clone->GetTransform().SetPositionAndRotation(position, rotation);
  reader.Finish();
  return clone;
}

// Pairs components by position, so it relies on the clone holding its components in the original's
// order. The original's component at index 2 gives the clone's at index 2, or null if the clone
// has only two.
Component* Scene::MatchingComponent(const Component& original, const SceneObject& clone) {
  const auto& source = original.GetSceneObject().Components();
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (source[i].get() == &original) return i < clone.Components().size() ? clone.Components()[i].get() : nullptr;
  }
  return nullptr;
}

// ---- destruction ----

void Scene::Destroy(Object& target) {
  if (auto* object = dynamic_cast<SceneObject*>(&target)) {
    // Hands an object of another scene to its own scene, whose queue and lists are the ones that
    // know it.
    if (&object->GetScene() != this) return object->GetScene().Destroy(target);
    if (object->_DestroyQueued) return;
    MarkForDestruction(*object);
    return;
  }
  if (auto* component = dynamic_cast<Component*>(&target)) {
    // SceneObject keeps a plain pointer to its transform, which would dangle if the transform were
    // removed alone.
    if (dynamic_cast<Transform*>(component)) {
      Log::Error("cannot destroy the transform of \"{}\"; destroy the object instead", component->GetSceneObject().Name);
      return;
    }
    if (component->_DestroyQueued) return;
    component->_DestroyQueued = true;
    // Only queued: until the flush the component stays live and still receives dispatched calls.
    _DestroyQueue.emplace_back(component);
    return;
  }
  Log::Error("Destroy: only scene objects and components belong to a scene");
}

void Scene::DestroyImmediate(Object& target) {
  Destroy(target);
  if (_Dispatching > 0) {
    Log::Error("DestroyImmediate during a dispatch; destroyed at the end of the frame instead");
    return;
  }
  // Flushes the whole queue, so targets of earlier Destroy calls go now too.
  FlushDestroyed();
}

// Flags the whole subtree but queues the root alone, because RunDestroyHandlers walks down from
// it. A root with two children flags three objects and adds one entry.
void Scene::MarkForDestruction(SceneObject& root) {
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->_DestroyQueued = true;
    for (auto& c : o->_Components) c->_DestroyQueued = true;
    for (Transform* child : o->GetTransform().Children()) stack.push_back(&child->GetSceneObject());
  }
  _DestroyQueue.emplace_back(&root);
}

void Scene::RunDestroyHandlers(Component& c) {
  // Makes repeated entries harmless, such as a component queued on its own and then again with its
  // object.
  if (c._Stage == Component::Stage::Destroyed) return;
  // Read before the stage is overwritten: a component that never had OnCreate gets no OnDestroy.
  const bool created = c._Stage != Component::Stage::Constructed;
  DeactivateComponent(c);
  // Set before OnDestroy, so ActivateComponent refuses the component if the handler tries to
  // switch it back on.
  c._Stage = Component::Stage::Destroyed;
  if (created) c.OnDestroy();
  StopRoutinesOf(c);  // OnDestroy may have started one
}

void Scene::RunDestroyHandlers(SceneObject& root) {
  std::vector<SceneObject*> stack{&root};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (std::size_t i = 0; i < o->_Components.size(); ++i) RunDestroyHandlers(*o->_Components[i]);
    auto children = o->GetTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetSceneObject());
  }
}

void Scene::FlushDestroyed() {
  if (_DestroyQueue.empty()) return;
  // Handlers may queue more; run them all before anything is freed.
  while (!_DestroyQueue.empty()) {
    // The batch is taken out first, so handlers that call Destroy fill a fresh queue for the next
    // round and leave this loop's vector alone.
    auto queue = std::move(_DestroyQueue);
    _DestroyQueue.clear();
    for (const auto& handle : queue) {
      Object* target = handle.GetObject();
      // A null target fails both casts and is passed over.
      if (auto* object = dynamic_cast<SceneObject*>(target)) {
        RunDestroyHandlers(*object);
      } else if (auto* component = dynamic_cast<Component*>(target)) {
        RunDestroyHandlers(*component);
      }
    }
  }
  CompactDestroyed();
}

void Scene::CompactDestroyed() {
  auto dying = [](const Component* c) { return c == nullptr || c->_DestroyQueued; };
  std::erase_if(_Behaviours, dying);
  std::erase_if(_Steppers, dying);
  std::erase_if(_NewSteppers, dying);
  std::erase_if(_PendingStarts, dying);
  std::erase_if(_Routines, [](const auto& r) { return r->Finished; });
  for (auto& object : _Objects) {
    if (object->_DestroyQueued) {
      Transform& t = object->GetTransform();
      // Cuts the link only where a surviving parent would keep a pointer to a freed child; links
      // inside a dying tree go with it.
      if (t.Parent() && !t.Parent()->GetSceneObject()._DestroyQueued) t.DetachFromParent();
    } else {
      std::erase_if(object->_Components, [](const auto& c) { return c->_DestroyQueued; });
    }
  }
  // Children die with their parents; drop them before the parents so no link is followed.
  std::vector<std::unique_ptr<SceneObject>> dead;
  for (auto& object : _Objects) {
    if (object->_DestroyQueued) dead.push_back(std::move(object));
  }
  // The moved-out slots are null now. Removing them before the dead are freed means _Objects no
  // longer lists an object whose destructor runs.
  std::erase_if(_Objects, [](const auto& o) { return o == nullptr; });
  std::reverse(dead.begin(), dead.end());
  dead.clear();
}

void Scene::DestroyNonPersistent() {
  _ObjectLimit = {};  // the next scene's excess is worth its own line
  for (SceneObject* root : Roots()) {
    // MarkPersistent sets its flag on the root, so a tree stays or goes as a whole. Roots already
    // queued are skipped here but still go in the flush, persistent or not.
    if (!root->Persistent() && !root->_DestroyQueued) MarkForDestruction(*root);
  }
  FlushDestroyed();
}

// ---- queries ----

std::vector<SceneObject*> Scene::Roots() const {
  std::vector<SceneObject*> roots;
  for (const auto& o : _Objects) {
    if (!o->GetTransform().Parent()) roots.push_back(o.get());
  }
  return roots;
}

std::size_t Scene::ComponentCount() const {
  std::size_t n = 0;
  for (const auto& o : _Objects) n += o->Components().size();
  return n;
}

// A '/' anywhere makes this a path search from the roots; otherwise the first object of that name
// in creation order wins.
SceneObject* Scene::Find(std::string_view nameOrPath, bool includeInactive) const {
  const auto counts = [includeInactive](const SceneObject& o) { return includeInactive || o.ActiveInHierarchy(); };
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath;
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const std::size_t slash = path.find('/');
    // "/World/Door/Handle" loses its leading slash and splits into the root "World" and the rest
    // "Door/Handle".
    const std::string_view rootName = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (SceneObject* root : Roots()) {
      // Roots may share a name, so a miss below one moves on to the next.
      if (root->Name != rootName || root->DestroyQueued() || !counts(*root)) continue;
      if (Transform* t = root->GetTransform().Find(rest)) {
        if (counts(t->GetSceneObject())) return &t->GetSceneObject();
      }
    }
    return nullptr;
  }
  for (const auto& o : _Objects) {
    if (o->Name == nameOrPath && counts(*o) && !o->DestroyQueued()) return o.get();
  }
  return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
  for (const auto& o : _Objects) {
    if (o->Tag == tag && o->ActiveInHierarchy() && !o->DestroyQueued()) return o.get();
  }
  return nullptr;
}

std::vector<SceneObject*> Scene::FindObjectsWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : _Objects) {
    if (o->Tag == tag && o->ActiveInHierarchy() && !o->DestroyQueued()) out.push_back(o.get());
  }
  return out;
}

// ---- routines ----

RoutineHandle Scene::StartRoutine(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  if (!owner._Live) {
    Log::Error("cannot start a routine on \"{}\": the component is not active", owner.GetSceneObject().Name);
    return {};
  }
  auto running = std::make_unique<RunningRoutine>();
  running->Id = RoutineHandle{_NextRoutineId++};
  running->Owner = &owner;
  running->Body = std::move(routine);
  const RoutineHandle id = running->Id;
  RunningRoutine& ref = *running;
  _Routines.push_back(std::move(running));
  // The body runs up to its first wait before this function returns, so the returned handle may
  // belong to a routine that has already finished.
  Advance(ref);
  return id;
}

// Resumes the body until its next wait, then turns that wait into the time or frame that
// ResumeRoutines compares against.
void Scene::Advance(RunningRoutine& r) {
  auto handle = r.Body.Native();
  handle.resume();
  if (handle.done() || handle.promise().Failed) {
    if (handle.promise().Failed) Log::Error("a routine of \"{}\" failed and was stopped", r.Owner->GetSceneObject().Name);
    // Only marked, because ResumeRoutines may be walking _Routines by index; the entry is erased
    // later.
    r.Finished = true;
    return;
  }
  const Time& time = _Runtime.GetTime();
  switch (handle.promise().Wait) {
    case RoutineWait::Seconds:
      // At game time 10, a wait of 2.5 seconds is due at 12.5.
      r.ResumeAt = static_cast<double>(time.GameTime) + handle.promise().Seconds;
      break;
    case RoutineWait::Frame:
      r.ResumeFrame = time.FrameCount + 1;
      break;
    case RoutineWait::EndOfFrame:
      // Asked for during the update of frame 7, this is due at the end of frame 7; asked for
      // inside the end-of-frame pass, it is due in frame 8.
      r.ResumeFrame = time.FrameCount + (_InEndOfFramePass ? 1 : 0);
      break;
    case RoutineWait::None:
      break;
  }
}

// EndOfFrame selects the end-of-frame waits; any other value serves both the seconds and the frame
// waits.
void Scene::ResumeRoutines(RoutineWait point) {
  const Time& time = _Runtime.GetTime();
  _InEndOfFramePass = point == RoutineWait::EndOfFrame;
  ++_Dispatching;
  // Routines started during the pass are not visited, as StartRoutine has already run their first
  // stretch.
  const std::size_t count = _Routines.size();
  for (std::size_t i = 0; i < count; ++i) {
    RunningRoutine& r = *_Routines[i];
    if (r.Finished || r.Body.Native().done()) continue;
    const RoutineWait wait = r.Body.Native().promise().Wait;
    bool due = false;
    if (point == RoutineWait::EndOfFrame) {
      due = wait == RoutineWait::EndOfFrame && time.FrameCount >= r.ResumeFrame;
    } else {
      // A microsecond of slack: sums of float frame times land a hair short of round waits.
      due = (wait == RoutineWait::Seconds && time.GameTime + 1e-6 >= r.ResumeAt) ||
            (wait == RoutineWait::Frame && time.FrameCount >= r.ResumeFrame);
    }
    if (due) Advance(r);
  }
  --_Dispatching;
  _InEndOfFramePass = false;
  std::erase_if(_Routines, [](const auto& r) { return r->Finished; });
}

// Marks without freeing, so a routine can stop itself while its body is running. It goes on to its
// next wait and is not resumed after that.
void Scene::StopRoutine(RoutineHandle handle) {
  for (auto& r : _Routines) {
    if (r->Id == handle) r->Finished = true;
  }
}

// Stopping is final: a component that is enabled again has to start its routines anew.
void Scene::StopRoutinesOf(const Component& owner) {
  for (auto& r : _Routines) {
    if (r->Owner == &owner) r->Finished = true;
  }
}

std::size_t Scene::RoutineCount() const {
  // Finished routines can still be in the list until the next cleanup, so they are left out of the
  // count.
  return static_cast<std::size_t>(std::count_if(_Routines.begin(), _Routines.end(), [](const auto& r) { return !r->Finished; }));
}

}  // namespace Engine
