// `torvan export-gltf`: a template's meshes as a glTF model, the example the import is tested on.

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Commands.h"
#include "Engine/Physics/Collider.h"
#include "Engine/Render/GltfExport.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Scene/SceneObject.h"
#include "Registration.h"

namespace TorvanApp {

namespace {

glm::mat4 LocalMatrix(const Engine::Transform& t) {
  return glm::translate(glm::mat4(1), t.LocalPosition()) * glm::mat4_cast(t.LocalRotation()) *
         glm::scale(glm::mat4(1), t.LocalScale());
}

const Engine::Mesh* MeshOf(const Engine::Transform& t) {
  const auto* filter = t.GetSceneObject().GetComponent<Engine::MeshFilter>();
  return filter ? filter->SharedMesh.Get() : nullptr;
}

int MeshesUnder(const Engine::Transform& t) {
  int count = MeshOf(t) ? 1 : 0;
  for (const Engine::Transform* child : t.Children()) count += MeshesUnder(*child);
  return count;
}

/// Walks the template below `t` into nodes named after its objects. An object that holds no mesh
/// itself but one below it (a wheel and its tyre) becomes a single node with the whole chain's
/// transform, so the model's names stay those a designer thinks in: "WheelFL", not "WheelFL/View/Tyre".
void AddChildren(const Engine::Transform& t, int parent, std::vector<Engine::GltfExportNode>& out) {
  for (const Engine::Transform* child : t.Children()) {
    if (MeshesUnder(*child) == 0) continue;
    Engine::GltfExportNode node;
    node.Name = child->GetSceneObject().Name;
    node.Parent = parent;
    node.Local = LocalMatrix(*child);
    const Engine::Transform* holder = child;
    while (!MeshOf(*holder) && MeshesUnder(*holder) == 1) {
      for (const Engine::Transform* below : holder->Children()) {
        if (MeshesUnder(*below) == 1) holder = below;
      }
      node.Local = node.Local * LocalMatrix(*holder);
    }
    node.Mesh = MeshOf(*holder);
    if (const auto* renderer = holder->GetSceneObject().GetComponent<Engine::MeshRenderer>()) {
      for (const auto& material : renderer->Materials) node.Materials.push_back(material.Get());
    }
    out.push_back(std::move(node));
    if (holder == child) AddChildren(*child, static_cast<int>(out.size() - 1), out);
  }
}

}  // namespace

int ExportGltf(const ExportGltfOptions& options) {
  Torvan::RegisterGameTypes();
  Engine::Runtime runtime(SettingsFor(options.Content));
  auto* tpl = runtime.Assets().Load<Engine::Template>(options.Template);
  if (!tpl || !tpl->Root()) {
    Engine::Log::Error("export-gltf: no template \"{}\"", options.Template);
    return 1;
  }
  std::vector<Engine::GltfExportNode> nodes;
  const Engine::Transform& root = tpl->Root()->GetTransform();
  // The body's collision hull goes first, as the node "Collider", for the template to collide with.
  if (const auto* collider = root.GetSceneObject().GetComponent<Engine::MeshCollider>(); collider && collider->SharedMesh) {
    nodes.push_back({"Collider", -1, glm::mat4(1), collider->SharedMesh.Get(), {}});
  }
  AddChildren(root, -1, nodes);
  std::string error;
  std::error_code ec;
  if (options.Out.has_parent_path()) std::filesystem::create_directories(options.Out.parent_path(), ec);
  if (!Engine::WriteGltf(nodes, options.Out, error)) {
    Engine::Log::Error("export-gltf: {}", error);
    return 1;
  }
  fmt::print("wrote {} nodes of {} to {}\n", nodes.size(), options.Template, options.Out.generic_string());
  return 0;
}

}  // namespace TorvanApp
