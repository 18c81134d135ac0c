#include "Engine/Data/ObjectIO.h"

#include <unordered_map>

#include <fmt/format.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/Rotation.h"
#include "Engine/Data/AssetStore.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/Scene.h"
#include "JsonVisitors.h"

namespace Engine {

using nlohmann::json;

bool ParseJson(const std::string& text, json& out, std::string& error) {
  try {
    out = json::parse(text, nullptr, true, /*ignore_comments=*/true);
    return true;
  } catch (const json::parse_error& e) {
    error = e.what();
    return false;
  }
}

// ---- reading ----

namespace {
const std::set<std::string> ObjectKeys = {"name",  "tag",        "layer",    "active",  "position", "rotation",
                                          "scale", "components", "children", "template", "override"};

// Numbering of one tree as written by ObjectWriter, for {"$ref": [i, c]}.
struct TreeContext {
  std::vector<SceneObject*> Preorder;
  std::vector<std::shared_ptr<ObjectSlot>> Live;
};
}  // namespace

struct ObjectReader::Impl {
  Scene& Target;
  AssetStore& Assets;
  std::string File;
  int& Errors;
  std::vector<SceneObject*> DocumentRoots;
  std::shared_ptr<TreeContext> Tree = std::make_shared<TreeContext>();
  bool Finished = false;

  struct Fixup {
    HandleBase* Handle;
    const RefInfo* Info;
    json Value;
    std::string Path;
    std::shared_ptr<TreeContext> Tree;
  };
  std::vector<Fixup> Fixups;

  void Error(const std::string& path, const std::string& message) {
    ++Errors;
    Log::Error("{}: {}: {}", File, path, message);
  }

  void ReadComponentFields(Component& component, const json& entry, const std::string& path);
  SceneObject* ReadTree(const json& entry, Transform* parent, const std::string& parentPath);
  SceneObject* ReadTemplateInstance(const json& entry, Transform* parent, const std::string& path);
  void ApplyCommon(SceneObject& object, const json& entry, const std::string& path);
  void ReadChildren(SceneObject& object, const json& entry, const std::string& path);
  void Resolve(const Fixup& fixup);
  /// Components' OnLoaded over a tree read here, depth first; their problems become error lines.
  void NotifyLoaded(SceneObject& root);
  Object* ResolvePath(const std::string& path, const RefInfo& info, std::string& error) const;
};

void ObjectReader::Impl::ReadComponentFields(Component& component, const json& entry, const std::string& path) {
  Data::JsonReadVisitor visitor(
      entry, "", {"type", "enabled"}, [&](const std::string& field, const std::string& message) {
        Error(path, fmt::format("{}.{}: {}", component.TypeName(), field, message));
      },
      [&](HandleBase& handle, const RefInfo& info, const json& value, const std::string& field) {
        Fixups.push_back({&handle, &info, value, fmt::format("{}: {}.{}", path, component.TypeName(), field), Tree});
      });
  component.Reflect(visitor);
  visitor.Finish();
  if (const auto enabled = entry.find("enabled"); enabled != entry.end()) {
    if (enabled->is_boolean()) {
      component.SetEnabled(enabled->get<bool>());
    } else {
      Error(path, fmt::format("{}.enabled: expected true or false", component.TypeName()));
    }
  }
}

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
  if (pose.Layer < 0 || pose.Layer > 31) {
    Error(path, fmt::format("layer: layer {} is outside 0..31", pose.Layer));
  } else {
    object.SetLayer(pose.Layer);
  }
  object.SetActive(pose.Active);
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

SceneObject* ObjectReader::Impl::ReadTree(const json& entry, Transform* parent, const std::string& parentPath) {
  if (!entry.is_object()) {
    Error(parentPath.empty() ? "/" : parentPath, "expected an object entry");
    return nullptr;
  }
  const std::string name = entry.contains("name") && entry["name"].is_string() ? entry["name"].get<std::string>()
                                                                               : std::string("Object");
  const std::string path = parentPath + "/" + name;
  if (entry.contains("template")) return ReadTemplateInstance(entry, parent, path);

  SceneObject& object = Target.NewObject(name);
  Tree->Preorder.push_back(&object);
  if (parent) object.GetTransform().SetParent(parent, false);
  ApplyCommon(object, entry, path);

  if (const auto components = entry.find("components"); components != entry.end()) {
    if (!components->is_array()) {
      Error(path, "components: expected a list");
    } else {
      for (const json& c : *components) {
        const std::string type = c.is_object() && c.contains("type") && c["type"].is_string()
                                     ? c["type"].get<std::string>() : std::string();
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
  }
  ReadChildren(object, entry, path);
  return &object;
}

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
    // The instance has its own numbering; its references were written against it.
    ObjectWriter writer;
    const json written = writer.WriteObject(*source->Root());
    auto outer = Tree;
    Tree = std::make_shared<TreeContext>();
    Tree->Live = writer.LiveTargets();
    object = ReadTree(written, parent, path.substr(0, path.rfind('/')));
    Tree = outer;
  } else {
    Error(path, "template: " + (error.empty() ? std::string("missing") : error));
    object = &Target.NewObject("Object");
    if (parent) object->GetTransform().SetParent(parent, false);
  }
  if (!object) return nullptr;
  Tree->Preorder.push_back(object);
  ApplyCommon(*object, entry, path);

  if (const auto overrides = entry.find("override"); overrides != entry.end()) {
    if (!overrides->is_array()) {
      Error(path, "override: expected a list of {\"type\": ..., fields}");
    } else {
      for (const json& o : *overrides) {
        const std::string type = o.is_object() && o.contains("type") && o["type"].is_string()
                                     ? o["type"].get<std::string>() : std::string();
        Component* match = nullptr;
        for (const auto& c : object->Components()) {
          if (c->TypeName() == type) {
            match = c.get();
            break;
          }
        }
        if (!match) {
          Error(path, fmt::format("override: the template has no \"{}\" component", type));
          continue;
        }
        ReadComponentFields(*match, o, path);
      }
    }
  }
  ReadChildren(*object, entry, path);
  return object;
}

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
        target = info.FindOn(*tpl->Root());
        if (!target) error = fmt::format("template \"{}\" has no {}", s, Data::DisplayName(info));
      } else {
        error = fmt::format("\"{}\" is not a template", s);
      }
    }
  } else if (f.Value.is_object() && f.Value.contains("$ref") && f.Value["$ref"].is_array() &&
             f.Value["$ref"].size() == 2) {
    const auto i = f.Value["$ref"][0].get<std::size_t>();
    const auto c = f.Value["$ref"][1].get<long>();
    if (i < f.Tree->Preorder.size()) {
      SceneObject* object = f.Tree->Preorder[i];
      if (c < 0) {
        target = object;
      } else if (static_cast<std::size_t>(c) < object->Components().size()) {
        target = object->Components()[static_cast<std::size_t>(c)].get();
      }
    }
    if (!target) error = "internal reference out of range";
  } else if (f.Value.is_object() && f.Value.contains("$live")) {
    const auto n = f.Value["$live"].get<std::size_t>();
    if (n < f.Tree->Live.size()) target = f.Tree->Live[n]->Target;
    if (!target) {
      f.Handle->Reset();  // the original pointed at something already gone
      return;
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
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.emplace_back(&(*it)->GetSceneObject(), path + "/" + (*it)->GetSceneObject().Name);
    }
  }
}

ObjectReader::ObjectReader(Scene& target, AssetStore& assets, std::string file)
    : _Impl(std::make_unique<Impl>(Impl{target, assets, std::move(file), _Errors})) {
  ++target._Loading;
}

ObjectReader::~ObjectReader() {
  if (!_Impl->Finished) --_Impl->Target._Loading;
}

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
  const auto objects = document.find("objects");
  if (objects == document.end() || !objects->is_array()) {
    _Impl->Error("/", "expected \"objects\": [ ... ]");
    return;
  }
  for (const auto& [key, value] : document.items()) {
    if (key != "type" && key != "objects" && key != "limits") _Impl->Error("/", fmt::format("unknown key \"{}\"", key));
  }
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

void ObjectReader::ReadAssetFields(Asset& asset, const json& document) {
  Impl& impl = *_Impl;
  Data::JsonReadVisitor visitor(
      document, "", {"type"}, [&](const std::string& field, const std::string& message) { impl.Error(field, message); },
      [&](HandleBase& handle, const RefInfo& info, const json& value, const std::string& field) {
        impl.Fixups.push_back({&handle, &info, value, field, impl.Tree});
      });
  asset.Reflect(visitor);
  visitor.Finish();
}

void ObjectReader::SetLiveTargets(std::vector<std::shared_ptr<ObjectSlot>> targets) {
  _Impl->Tree->Live = std::move(targets);
}

int ObjectReader::Finish() {
  Impl& impl = *_Impl;
  if (impl.Finished) return _Errors;
  for (const auto& fixup : impl.Fixups) impl.Resolve(fixup);
  impl.Fixups.clear();
  for (SceneObject* root : _Roots) impl.NotifyLoaded(*root);
  impl.Finished = true;
  --impl.Target._Loading;
  if (impl.Target.IsLive() && impl.Target._Loading == 0) {
    for (SceneObject* root : _Roots) {
      if (root->ActiveInHierarchy()) impl.Target.ActivateTree(*root);
    }
  }
  return _Errors;
}

// ---- writing ----

json ObjectWriter::WriteObject(const SceneObject& root) {
  std::unordered_map<const SceneObject*, std::size_t> index;
  std::vector<const SceneObject*> stack{&root};
  while (!stack.empty()) {
    const SceneObject* o = stack.back();
    stack.pop_back();
    index.emplace(o, index.size());
    auto children = o->GetTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->GetSceneObject());
  }
  auto encode = [&](const HandleBase& handle) -> json {
    Object* target = handle.GetObject();
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
      if (auto it = index.find(object); it != index.end()) return {{"$ref", {it->second, -1}}};
    } else if (auto* component = dynamic_cast<Component*>(target)) {
      if (auto it = index.find(&component->GetSceneObject()); it != index.end()) {
        const auto& list = component->GetSceneObject().Components();
        for (std::size_t c = 0; c < list.size(); ++c) {
          if (list[c].get() == component) return {{"$ref", {it->second, c}}};
        }
      }
    }
    _Live.push_back(target->Slot());
    return {{"$live", _Live.size() - 1}};
  };

  std::function<json(const SceneObject&)> write = [&](const SceneObject& o) {
    json entry = json::object();
    entry["name"] = o.Name;
    if (!o.Tag.empty()) entry["tag"] = o.Tag;
    if (o.Layer() != 0) entry["layer"] = o.Layer();
    if (!o.ActiveSelf()) entry["active"] = false;
    const Transform& t = o.GetTransform();
    const glm::vec3 p = t.LocalPosition();
    const glm::quat r = t.LocalRotation();
    const glm::vec3 s = t.LocalScale();
    entry["position"] = {p.x, p.y, p.z};
    entry["rotation"] = {r.x, r.y, r.z, r.w};
    if (s != glm::vec3(1)) entry["scale"] = {s.x, s.y, s.z};
    json components = json::array();
    for (const auto& c : o.Components()) {
      if (dynamic_cast<const Transform*>(c.get())) continue;
      const std::string_view type = c->TypeName();
      if (type.empty()) {
        Log::Error("\"{}\": a component of an unregistered type cannot be copied", o.Name);
        continue;
      }
      json fields = json::object();
      fields["type"] = type;
      if (!c->Enabled()) fields["enabled"] = false;
      Data::JsonWriteVisitor visitor(fields, encode);
      c->Reflect(visitor);
      components.push_back(std::move(fields));
    }
    if (!components.empty()) entry["components"] = std::move(components);
    json children = json::array();
    for (const Transform* child : t.Children()) children.push_back(write(child->GetSceneObject()));
    if (!children.empty()) entry["children"] = std::move(children);
    return entry;
  };
  return write(root);
}

json ObjectWriter::WriteAsset(Asset& asset) {
  json document = json::object();
  if (const TypeInfo* info = TypeRegistry::Instance().Find(typeid(asset))) document["type"] = info->Name;
  auto encode = [&](const HandleBase& handle) -> json {
    Object* target = handle.GetObject();
    if (auto* named = dynamic_cast<Asset*>(target); named && !named->Name.empty()) return named->Name;
    _Live.push_back(target->Slot());
    return {{"$live", _Live.size() - 1}};
  };
  Data::JsonWriteVisitor visitor(document, encode);
  asset.Reflect(visitor);
  return document;
}

}  // namespace Engine
