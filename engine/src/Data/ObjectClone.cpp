#include "ObjectClone.h"

#include <utility>
#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Reflect/CopyVisitor.h"
#include "Engine/Reflect/TypeRegistry.h"
#include "Engine/Scene/Scene.h"

namespace Engine::Data {

namespace {

struct ComponentPair {
  Component* Source;
  Component* Copy;
};

SceneObject& CloneObject(const SceneObject& original, Scene& target, Transform* parent) {
  SceneObject& copy = target.CreateObject(original.Name, parent);
  copy.Tag = original.Tag;
  copy.SetLayer(original.Layer());
  copy.SetActive(original.ActiveSelf());
  const Transform& from = original.GetTransform();
  Transform& to = copy.GetTransform();
  to.SetLocalPosition(from.LocalPosition());
  to.SetLocalRotation(from.LocalRotation());
  to.SetLocalScale(from.LocalScale());
  return copy;
}

// The objects and components first, so every reference into the tree has its copy to point at.
SceneObject* CloneStructure(const SceneObject& original, Scene& target, Transform* parent, ReferenceMap& copies,
                            std::vector<ComponentPair>& pairs) {
  SceneObject* root = nullptr;
  std::vector<std::pair<const SceneObject*, Transform*>> stack{{&original, parent}};
  while (!stack.empty()) {
    const auto [source, copyParent] = stack.back();
    stack.pop_back();
    SceneObject& copy = CloneObject(*source, target, copyParent);
    if (!root) root = &copy;
    copies.Add(source, &copy);
    copies.Add(&source->GetTransform(), &copy.GetTransform());
    for (const auto& c : source->Components()) {
      if (c.get() == &source->GetTransform()) continue;
      const TypeInfo* info = TypeRegistry::Instance().Find(typeid(*c));
      if (!info || !info->CreateComponent) {
        Log::Error("\"{}\": a component of an unregistered type cannot be copied", source->Name);
        continue;
      }
      Component* added = copy.AddComponent(info->CreateComponent());
      if (!added) continue;
      if (!c->Enabled()) added->SetEnabled(false);
      copies.Add(c.get(), added);
      pairs.push_back({c.get(), added});
    }
    const auto& children = source->GetTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.emplace_back(&(*it)->GetSceneObject(), &copy.GetTransform());
    }
  }
  return root;
}

}  // namespace

SceneObject* CloneTree(const SceneObject& original, Scene& target, Transform* parent) {
  ReferenceMap copies;
  std::vector<ComponentPair> pairs;
  SceneObject* root = CloneStructure(original, target, parent, copies, pairs);
  copies.Seal();
  FieldTape tape;
  for (const ComponentPair& pair : pairs) {
    tape.Clear();
    FieldCaptureVisitor capture(tape);
    pair.Source->Reflect(capture);
    FieldApplyVisitor apply(tape, &copies);
    pair.Copy->Reflect(apply);
    if (!apply.Matched()) {
      Log::Error("\"{}\": {} declared other fields on its copy; the rest keep their defaults",
                 pair.Source->GetSceneObject().Name, pair.Source->TypeName());
    }
  }
  return root;
}

}  // namespace Engine::Data
