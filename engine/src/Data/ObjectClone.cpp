/*
 * Copies an object tree in two passes. The first creates the objects and components and records
 * which copy stands for which original; the second plays each source component's fields onto its
 * copy, redirecting references through that record. The passes cannot be merged, because a field
 * may refer to something later in the tree.
 */
#include "ObjectClone.h"

#include <string>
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

// The pose is set here because CloneComponents skips the Transform. It is the local pose, so under
// another parent the copy's world pose can differ.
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

// The source tree in pre-order with each object's parent index, taken before anything is made:
// a copy placed under its own original must not be copied again.
struct SourceNode {
  const SceneObject* Object;
  // Smaller than the node's own index, since a parent is listed before its children.
  std::size_t Parent;  ///< index into the list; npos for the root
};

std::vector<SourceNode> ListTree(const SceneObject& root) {
  std::vector<SourceNode> nodes;
  std::vector<SourceNode> stack{{&root, std::string::npos}};
  while (!stack.empty()) {
    const SourceNode node = stack.back();
    stack.pop_back();
    const std::size_t index = nodes.size();
    nodes.push_back(node);
    const auto& children = node.Object->GetTransform().Children();
    // Pushed in reverse so the first child is popped first. For A with children B and C, and D
    // under B, the list is A, B, D, C with parents npos, 0, 1, 0.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({&(*it)->GetSceneObject(), index});
  }
  return nodes;
}

void CloneComponents(const SceneObject& source, SceneObject& copy, ReferenceMap& copies,
                     std::vector<ComponentPair>& pairs) {
  for (const auto& c : source.Components()) {
    // The new object already has its Transform, which CloneObject filled in.
    if (c.get() == &source.GetTransform()) continue;
    const Component& original = *c;  // typeid of a named reference: clang warns on one through a call
    const TypeInfo* info = TypeRegistry::Instance().Find(typeid(original));
    if (!info || !info->CreateComponent) {
      Log::Error("\"{}\": a component of an unregistered type cannot be copied", source.Name);
      continue;
    }
    Component* added = copy.AddComponent(info->CreateComponent());
    // Without a copy there is nothing to map or fill, so no pair is recorded.
    if (!added) continue;
    if (!c->Enabled()) added->SetEnabled(false);
    copies.Add(c.get(), added);
    pairs.push_back({c.get(), added});
  }
}

// The objects and components first, so every reference into the tree has its copy to point at.
SceneObject* CloneStructure(const SceneObject& original, Scene& target, Transform* parent, ReferenceMap& copies,
                            std::vector<ComponentPair>& pairs) {
  const std::vector<SourceNode> nodes = ListTree(original);
  std::vector<SceneObject*> made;
  made.reserve(nodes.size());
  // Each object surely adds two entries, itself and its Transform; the third leaves room for one
  // more component on average.
  copies.Reserve(nodes.size() * 3);
  for (const SourceNode& node : nodes) {
    // Pre-order guarantees that the parent's copy is already in `made`.
    Transform* copyParent = node.Parent == std::string::npos ? parent : &made[node.Parent]->GetTransform();
    SceneObject& copy = CloneObject(*node.Object, target, copyParent);
    made.push_back(&copy);
    copies.Add(node.Object, &copy);
    copies.Add(&node.Object->GetTransform(), &copy.GetTransform());
    CloneComponents(*node.Object, copy, copies, pairs);
  }
  return made.front();
}

}  // namespace

SceneObject* CloneTree(const SceneObject& original, Scene& target, Transform* parent) {
  ReferenceMap copies;
  std::vector<ComponentPair> pairs;
  SceneObject* root = CloneStructure(original, target, parent, copies, pairs);
  // Every Add is done by now; the lookups start below.
  copies.Seal();
  FieldTape tape;
  for (const ComponentPair& pair : pairs) {
    // One tape serves all pairs, so the previous component's fields must be cleared first.
    tape.Clear();
    FieldCaptureVisitor capture(tape);
    pair.Source->Reflect(capture);
    FieldApplyVisitor apply(tape, &copies);
    // Running the same Reflect on both sides lines the fields up. If the copy declares different
    // ones, the mismatch is logged and the clone is still returned.
    pair.Copy->Reflect(apply);
    if (!apply.Matched()) {
      Log::Error("\"{}\": {} declared other fields on its copy; the rest keep their defaults",
                 pair.Source->GetSceneObject().Name, pair.Source->TypeName());
    }
  }
  return root;
}

}  // namespace Engine::Data
