/*
 * Builds scene objects, components and asset fields from JSON, logging and counting problems while
 * it carries on with the rest. ReadScene, ReadObject and ReadAssetFields walk the document and
 * queue the reference fields they meet, because a target may stand later in it. Finish then
 * resolves that queue, calls OnLoaded on the components and activates the new trees if the scene
 * is live. The scene's _Loading count, raised by the constructor and lowered by Finish or the
 * destructor, spans the time in between.
 */
#include "Engine/Data/ObjectIO.h"

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Data/AssetStore.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/Scene.h"
#include "JsonVisitors.h"
#include "ObjectClone.h"

namespace Engine {

using nlohmann::json;

// ---- reading ----

namespace {
// Every key an object entry may hold. ApplyCommon reports any other key, so a new one has to be
// added here as well.
const std::set<std::string> ObjectKeys = {"name",  "tag",        "layer",    "active",  "position", "rotation",
                                          "scale", "components", "children", "template", "override"};

std::string EntryName(const json& entry) {
  const auto name = entry.find("name");
  return name != entry.end() && name->is_string() ? name->get<std::string>() : std::string("Object");
}
}  // namespace

struct ObjectReader::Impl {
  Scene& Target;
  AssetStore& Assets;
  std::string File;
  int& Errors;
  // Roots that ReadObject read from JSON, the only ones ResolvePath searches; trees made by
  // CloneObject are not among them.
  std::vector<SceneObject*> DocumentRoots;
  int Depth = 0;  // objects open in ReadTree, the one being read included
  bool Finished = false;

  // A reference field that still waits for its target. Handle is the address of the field itself,
  // so the component or asset holding it must stay in place until Finish. Value is a copy, so the
  // JSON document may go earlier.
  struct Fixup {
    HandleBase* Handle;
    const RefInfo* Info;
    json Value;
    std::string Path;
  };
  std::vector<Fixup> Fixups;

  void Error(const std::string& path, const std::string& message) {
    ++Errors;
    Log::Error("{}: {}: {}", File, path, message);
  }

  /// `otherKeys`: keys of the entry that are not the component's fields (besides "type" and "enabled").
  void ReadComponentFields(Component& component, const json& entry, const std::string& path,
                           std::initializer_list<const char*> otherKeys = {});
  SceneObject* ReadTree(const json& entry, Transform* parent, const std::string& parentPath);
  SceneObject* ReadOwnTree(const json& entry, Transform* parent, const std::string& path);
  SceneObject* ReadTemplateInstance(const json& entry, Transform* parent, const std::string& path);
  void ApplyCommon(SceneObject& object, const json& entry, const std::string& path);
  /// The entry's "components" list, added to `object` in order.
  void ReadComponents(SceneObject& object, const json& entry, const std::string& path);
  void ApplyOverride(SceneObject& instance, const json& entry, const std::string& path);
  void ReadChildren(SceneObject& object, const json& entry, const std::string& path);
  void Resolve(const Fixup& fixup);
  /// Components' OnLoaded over a tree read here, depth first; their problems become error lines.
  void NotifyLoaded(SceneObject& root);
  Object* ResolvePath(const std::string& path, const RefInfo& info, std::string& error) const;
};

// The component's own Reflect pulls its fields out of the entry, while references only go into
// Fixups. Serves both new components and overrides on cloned ones.
void ObjectReader::Impl::ReadComponentFields(Component& component, const json& entry, const std::string& path,
                                             std::initializer_list<const char*> otherKeys) {
  std::set<std::string> keys = {"type", "enabled"};
  keys.insert(otherKeys.begin(), otherKeys.end());
  Data::JsonReadVisitor visitor(
      entry, "", keys, [&](const std::string& field, const std::string& message) {
        Error(path, fmt::format("{}.{}: {}", component.TypeName(), field, message));
      },
      [&](HandleBase& handle, const RefInfo& info, const json& value, const std::string& field) {
        Fixups.push_back({&handle, &info, value, fmt::format("{}: {}.{}", path, component.TypeName(), field)});
      });
  component.Reflect(visitor);
  visitor.Finish();
  // Comes after the fields, so they are read before the enabled state changes. Without the key the
  // state stays as it is, which lets an override keep what the template set.
  if (const auto enabled = entry.find("enabled"); enabled != entry.end()) {
    if (enabled->is_boolean()) {
      component.SetEnabled(enabled->get<bool>());
    } else {
      Error(path, fmt::format("{}.enabled: expected true or false", component.TypeName()));
    }
  }
}

// Serves new objects and template instances alike. The struct starts with the object's present
// values and is written back, so what the entry leaves out stays: an instance that gives only a
// position keeps its template's scale.
void ObjectReader::Impl::ApplyCommon(SceneObject& object, const json& entry, const std::string& path) {
  for (const auto& [key, value] : entry.items()) {
    if (!ObjectKeys.count(key)) Error(path, fmt::format("unknown key \"{}\"", key));
  }
  // The transform and the object's own flags read through the same visitor as component fields.
  struct Pose {
    glm::vec3 Position;
    glm::quat Rotation;
    glm::vec3 Scale;
    std::string Tag;
    std::int32_t Layer;
    bool Active;
  } pose{object.GetTransform().LocalPosition(), object.GetTransform().LocalRotation(),
         object.GetTransform().LocalScale(),   object.Tag,
         object.Layer(),                        object.ActiveSelf()};
  Data::JsonReadVisitor visitor(
      entry, "", ObjectKeys, [&](const std::string& field, const std::string& message) { Error(path, field + ": " + message); },
      [](HandleBase&, const RefInfo&, const json&, const std::string&) {});
  visitor.Visit("position", pose.Position);
  visitor.Visit("rotation", pose.Rotation);
  visitor.Visit("scale", pose.Scale);
  visitor.Visit("tag", pose.Tag);
  visitor.Visit("layer", pose.Layer);
  visitor.Visit("active", pose.Active);
  if (const auto name = entry.find("name"); name != entry.end()) {
    if (name->is_string()) {
      object.Name = name->get<std::string>();
    } else {
      Error(path, "name: expected a string");
    }
  }
  Transform& t = object.GetTransform();
  t.SetLocalPosition(pose.Position);
  t.SetLocalRotation(pose.Rotation);
  t.SetLocalScale(pose.Scale);
  object.Tag = pose.Tag;
  // Layers 0 and 31 are still accepted. With 32 the error is counted and the object keeps the
  // layer it had.
  if (pose.Layer < 0 || pose.Layer > 31) {
    Error(path, fmt::format("layer: layer {} is outside 0..31", pose.Layer));
  } else {
    object.SetLayer(pose.Layer);
  }
  object.SetActive(pose.Active);
}

// An override names a component of the instance's root, or with "object" of a part below it
// (a path such as "Label" or "Wheel/View"), so a template's inner parts can be set per instance.
void ObjectReader::Impl::ApplyOverride(SceneObject& instance, const json& entry, const std::string& path) {
  const std::string type = DocumentType(entry);
  SceneObject* target = &instance;
  std::string where = "the template";
  if (const auto part = entry.find("object"); part != entry.end()) {
    Transform* found = part->is_string() ? instance.GetTransform().Find(part->get<std::string>()) : nullptr;
    if (!found) {
      Error(path, fmt::format("override: the template has no part \"{}\"", part->is_string() ? part->get<std::string>() : part->dump()));
      return;
    }
    target = &found->GetSceneObject();
    where = fmt::format("its part \"{}\"", part->get<std::string>());
  }
  Component* match = nullptr;
  // The first component with this type name is taken, so of two alike on one object only the first
  // can be overridden.
  for (const auto& c : target->Components()) {
    if (c->TypeName() == type) {
      match = c.get();
      break;
    }
  }
  if (!match) {
    Error(path, fmt::format("override: {} has no \"{}\" component", where, type));
    return;
  }
  ReadComponentFields(*match, entry, path, {"object"});
}

void ObjectReader::Impl::ReadComponents(SceneObject& object, const json& entry, const std::string& path) {
  const auto components = entry.find("components");
  if (components == entry.end()) return;
  if (!components->is_array()) {
    Error(path, "components: expected a list");
    return;
  }
  for (const json& c : *components) {
    const std::string type = DocumentType(c);
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    if (!info || info->TypeKind != TypeInfo::Kind::Component) {
      Error(path, type.empty() ? std::string("component without a \"type\"")
                               : fmt::format("unknown component type \"{}\"", type));
      continue;
    }
    Component* component = object.AddComponent(info->CreateComponent());
    if (component) ReadComponentFields(*component, c, path);
  }
}

void ObjectReader::Impl::ReadChildren(SceneObject& object, const json& entry, const std::string& path) {
  const auto children = entry.find("children");
  if (children == entry.end()) return;
  if (!children->is_array()) {
    Error(path, "children: expected a list of objects");
    return;
  }
  for (const json& child : *children) ReadTree(child, &object.GetTransform(), path);
}

// Recurses through ReadOwnTree or ReadTemplateInstance and their ReadChildren. The path serves
// error lines and grows by one name per level, from "/Car" to "/Car/Wheel". Null means that
// nothing was created for the entry.
SceneObject* ObjectReader::Impl::ReadTree(const json& entry, Transform* parent, const std::string& parentPath) {
  if (!entry.is_object()) {
    Error(parentPath.empty() ? "/" : parentPath, "expected an object entry");
    return nullptr;
  }
  const std::string path = parentPath + "/" + EntryName(entry);
  // Bounds the recursion. With a limit of 3, entries met at Depth 0, 1 and 2 are read and a fourth
  // level is refused with all below it. Parts cloned from a template are not counted.
  if (Depth >= ObjectReader::MaxTreeDepth) {
    Error(path, fmt::format("objects nested deeper than {} levels are left out", ObjectReader::MaxTreeDepth));
    return nullptr;
  }
  ++Depth;
  SceneObject* object =
      entry.contains("template") ? ReadTemplateInstance(entry, parent, path) : ReadOwnTree(entry, parent, path);
  --Depth;
  return object;
}

// The parent is set before ApplyCommon, so the entry's pose is written as local to that parent.
SceneObject* ObjectReader::Impl::ReadOwnTree(const json& entry, Transform* parent, const std::string& path) {
  SceneObject& object = Target.NewObject(EntryName(entry));
  if (parent) object.GetTransform().SetParent(parent, false);
  ApplyCommon(object, entry, path);

  ReadComponents(object, entry, path);
  ReadChildren(object, entry, path);
  return &object;
}

// Needs an entry that contains "template", as ReadTree has checked, because the const lookup below
// is not allowed for a missing key. Overrides run before the entry's own components and children
// are added, so they can match only what the template brought.
SceneObject* ObjectReader::Impl::ReadTemplateInstance(const json& entry, Transform* parent, const std::string& path) {
  const json& ref = entry["template"];
  std::string error;
  Template* source = nullptr;
  if (!ref.is_string()) {
    error = "expected a template name";
  } else if (Asset* asset = Assets.Load(ref.get<std::string>(), &error)) {
    source = dynamic_cast<Template*>(asset);
    if (!source) error = fmt::format("\"{}\" is not a template", ref.get<std::string>());
  }
  SceneObject* object = nullptr;
  if (source && source->Root()) {
    object = Data::CloneTree(*source->Root(), Target, parent);
  } else {
    // A template without a root arrives with an empty error and is reported as "missing". An empty
    // object is made instead, so the rest of the entry is still read and its children have a
    // parent.
    Error(path, "template: " + (error.empty() ? std::string("missing") : error));
    object = &Target.NewObject("Object");
    if (parent) object->GetTransform().SetParent(parent, false);
  }
  ApplyCommon(*object, entry, path);

  if (const auto overrides = entry.find("override"); overrides != entry.end()) {
    if (!overrides->is_array()) {
      Error(path, "override: expected a list of {\"type\": ..., fields}");
    } else {
      for (const json& o : *overrides) ApplyOverride(*object, o, path);
    }
  }
  // Added after the template's own, so an instance can carry extra behaviour (a driver on a car).
  ReadComponents(*object, entry, path);
  ReadChildren(*object, entry, path);
  return object;
}

// Expects the leading slash that Resolve has tested for. "/Car/Wheel/View" splits into the root
// name "Car" and the remainder "Wheel/View". Among roots of the same name the search goes on until
// Find succeeds, and ends there even if that part lacks the wanted target.
Object* ObjectReader::Impl::ResolvePath(const std::string& path, const RefInfo& info, std::string& error) const {
  std::string_view rest(path);
  rest.remove_prefix(1);
  const std::size_t slash = rest.find('/');
  const std::string_view rootName = rest.substr(0, slash);
  const std::string_view below = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
  for (SceneObject* root : DocumentRoots) {
    if (root->Name != rootName) continue;
    if (Transform* t = root->GetTransform().Find(below)) {
      Object* target = info.FindOn(t->GetSceneObject());
      if (!target) error = fmt::format("\"{}\" has no {}", path, Data::DisplayName(info));
      return target;
    }
  }
  error = fmt::format("no object \"{}\" in this file", path);
  return nullptr;
}

// The form of the string decides: empty clears the handle without an error, a leading slash means
// an object of this document, anything else is an asset name. A failure ends in one error line and
// a cleared handle.
void ObjectReader::Impl::Resolve(const Fixup& f) {
  const RefInfo& info = *f.Info;
  std::string error;
  Object* target = nullptr;
  if (f.Value.is_string()) {
    const std::string& s = f.Value.get_ref<const std::string&>();
    if (s.empty()) {
      f.Handle->Reset();
      return;
    }
    if (s.front() == '/') {
      if (info.TargetKind == RefInfo::Kind::Asset) {
        error = fmt::format("expected an asset name, not the object path \"{}\"", s);
      } else {
        target = ResolvePath(s, info, error);
      }
    } else if (Asset* asset = Assets.Load(s, &error)) {
      if (info.TargetKind == RefInfo::Kind::Asset) {
        target = asset;
      } else if (auto* tpl = dynamic_cast<Template*>(asset); tpl && tpl->Root()) {
        // The handle then points into the template's own tree; nothing is cloned here.
        target = info.FindOn(*tpl->Root());
        if (!target) error = fmt::format("template \"{}\" has no {}", s, Data::DisplayName(info));
      } else {
        error = fmt::format("\"{}\" is not a template", s);
      }
    }
  } else {
    error = "expected \"/path/to/object\", an asset name or null";
  }
  if (target && !info.Accepts(target)) {
    error = fmt::format("the target is not a {}", Data::DisplayName(info));
    target = nullptr;
  }
  if (!target) {
    Error(f.Path, error);
    f.Handle->Reset();
    return;
  }
  f.Handle->Reset(target);
}

// Uses its own stack instead of recursion, so a deep tree costs no call depth.
void ObjectReader::Impl::NotifyLoaded(SceneObject& root) {
  std::vector<std::pair<SceneObject*, std::string>> stack{{&root, "/" + root.Name}};
  while (!stack.empty()) {
    auto [o, path] = std::move(stack.back());
    stack.pop_back();
    for (const auto& component : o->Components()) {
      if (const std::string problem = component->OnLoaded(); !problem.empty()) {
        Error(path, fmt::format("{}: {}", component->TypeName(), problem));
      }
    }
    auto children = o->GetTransform().Children();
    // Pushed in reverse so that the first child is popped first: of A and B, B goes on before A,
    // and A's whole subtree is visited before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.emplace_back(&(*it)->GetSceneObject(), path + "/" + (*it)->GetSceneObject().Name);
    }
  }
}

ObjectReader::ObjectReader(Scene& target, AssetStore& assets, std::string file)
    : _Impl(std::make_unique<Impl>(Impl{target, assets, std::move(file), _Errors})) {
  // A count rather than a flag, so that several readers can be at work on one scene.
  ++target._Loading;
}

// A reader dropped without Finish still gives back its count, but its references stay unresolved
// and OnLoaded is not called.
ObjectReader::~ObjectReader() {
  if (!_Impl->Finished) --_Impl->Target._Loading;
}

// Asks for room once per tree, not for each object in it. The path starts empty even under a
// parent, so error lines name the tree from its own root.
SceneObject* ObjectReader::ReadObject(const json& entry, Transform* parent) {
  if (!_Impl->Target.HasRoomForObjects()) return nullptr;
  const std::string parentPath;
  SceneObject* root = _Impl->ReadTree(entry, parent, parentPath);
  if (root) {
    _Roots.push_back(root);
    _Impl->DocumentRoots.push_back(root);
  }
  return root;
}

void ObjectReader::ReadScene(const json& document) {
  const auto objects = document.is_object() ? document.find("objects") : document.end();
  if (objects == document.end() || !objects->is_array()) {
    _Impl->Error("/", "expected \"objects\": [ ... ]");
    return;
  }
  for (const auto& [key, value] : document.items()) {
    if (key != "type" && key != "objects" && key != "limits") _Impl->Error("/", fmt::format("unknown key \"{}\"", key));
  }
  // Read before the objects, wherever the key stands in the file, so that the limits are in force
  // while objects are created.
  if (const auto limits = document.find("limits"); limits != document.end()) ReadLimits(*limits);
  for (const json& entry : *objects) ReadObject(entry);
}

void ObjectReader::ReadLimits(const json& limits) {
  Impl& impl = *_Impl;
  if (!limits.is_object()) {
    impl.Error("/limits", "expected {\"MaxObjects\": ..., \"MaxRigidbodies\": ..., ...}");
    return;
  }
  auto error = [&](const std::string& field, const std::string& message) { impl.Error("/limits", field + ": " + message); };
  Data::JsonReadVisitor visitor(limits, "", {}, error, [](HandleBase&, const RefInfo&, const json&, const std::string&) {});
  impl.Target.Limits.Reflect(visitor);
  visitor.Finish();
  if (const std::string problems = impl.Target.Limits.Check(); !problems.empty()) impl.Error("/limits", problems);
}

// The field name alone locates an error here, as there is no object path. References wait in
// Fixups as they do for components, so Finish is needed here too.
void ObjectReader::ReadAssetFields(Asset& asset, const json& document) {
  Impl& impl = *_Impl;
  Data::JsonReadVisitor visitor(
      document, "", {"type"}, [&](const std::string& field, const std::string& message) { impl.Error(field, message); },
      [&](HandleBase& handle, const RefInfo& info, const json& value, const std::string& field) {
        impl.Fixups.push_back({&handle, &info, value, field});
      });
  asset.Reflect(visitor);
  visitor.Finish();
}

// The clone joins _Roots only: Finish notifies and activates it, but an object path in the
// document cannot lead to it.
SceneObject* ObjectReader::CloneObject(const SceneObject& original, Transform* parent) {
  if (!_Impl->Target.HasRoomForObjects()) return nullptr;
  SceneObject* root = Data::CloneTree(original, _Impl->Target, parent);
  if (root) _Roots.push_back(root);
  return root;
}

// All references are resolved first, so OnLoaded can use them, and this reader's components have
// been notified before it activates a tree. A second call changes nothing and returns the same
// count.
int ObjectReader::Finish() {
  Impl& impl = *_Impl;
  if (impl.Finished) return _Errors;
  for (const auto& fixup : impl.Fixups) impl.Resolve(fixup);
  impl.Fixups.clear();
  for (SceneObject* root : _Roots) impl.NotifyLoaded(*root);
  impl.Finished = true;
  --impl.Target._Loading;
  // The count was lowered just above, so this reader does not hold itself back. If another is
  // still open, it went from 2 to 1 and these trees are not activated here.
  if (impl.Target.IsLive() && impl.Target._Loading == 0) {
    for (SceneObject* root : _Roots) {
      if (root->ActiveInHierarchy()) impl.Target.ActivateTree(*root);
    }
  }
  return _Errors;
}

}  // namespace Engine
