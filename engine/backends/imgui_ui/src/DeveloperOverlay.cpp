/*
 * Draws a window with timings, a scene tree and an inspector, then the scene's gizmo lines behind
 * it. Everything is rebuilt each frame; only the selected instance id and the timing rings carry
 * over, in the window's ImGui storage. A click in the tree stores an id, which is then looked up
 * in the scene, and the object found goes to both the inspector and the gizmo pass. The storage
 * wrapper has to be made and used between Begin and End, while the window is current.
 */
#include <cxxabi.h>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <typeinfo>

#include <imgui.h>
#include <imgui_stdlib.h>

#include "Engine/Render/Camera.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Render/RenderWorld.h"
#include "Engine/Runtime.h"
#include "Engine/Scene/SceneObject.h"
#include "Engine/UI/FieldInspector.h"
#include "EngineBackends/ImGuiUi.h"
#include "ImGuiControls.h"

namespace EngineBackends {

namespace {

// Samples per graph, and also the ring size: changing it moves the wrap point in both Record and
// Read.
constexpr int HistoryLength = 120;

// The overlay's memory, kept in its window's ImGui storage: the selected object's instance id
// and two rings of recent timings. Made right after Begin, so its keys do not depend on the
// ID scopes open where it is used.
class OverlayMemory {
 public:
  explicit OverlayMemory(ImGuiStorage& storage)
      : _Storage(storage),
        _SelectedKey(ImGui::GetID("##selected")),
        _NextKey(ImGui::GetID("##next")),
        _FrameKey(ImGui::GetID("##frame-ms")),
        _PhysicsKey(ImGui::GetID("##physics-ms")) {}

  // The id travels in a pointer slot because ImGuiStorage has no 64-bit integer type. A key not
  // yet stored reads as null, giving 0, which FindObject takes as no selection.
  std::uint64_t Selected() const {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(_Storage.GetVoidPtr(_SelectedKey)));
  }
  void Select(std::uint64_t instanceId) {
    _Storage.SetVoidPtr(_SelectedKey, reinterpret_cast<void*>(static_cast<std::uintptr_t>(instanceId)));
  }

  // Advances the shared ring position, then writes both timings there: after slot 119 comes slot
  // 0. Each slot has its own storage key, the ring's base key + 1 + slot.
  void Record(const FrameStats& stats) {
    const int next = (_Storage.GetInt(_NextKey) + 1) % HistoryLength;
    _Storage.SetInt(_NextKey, next);
    _Storage.SetFloat(_FrameKey + 1 + next, stats.FrameMs);
    _Storage.SetFloat(_PhysicsKey + 1 + next, stats.PhysicsMs);
  }
  /// The frame (or physics) times, oldest first.
  void Read(bool physics, float (&out)[HistoryLength]) const {
    const ImGuiID key = physics ? _PhysicsKey : _FrameKey;
    const int newest = _Storage.GetInt(_NextKey);
    // The slot after the newest is the oldest. With newest = 5, i = 0 reads slot 6 and i = 119
    // reads slot 5. Slots not yet written read as 0, so a new graph starts flat.
    for (int i = 0; i < HistoryLength; ++i) out[i] = _Storage.GetFloat(key + 1 + (newest + 1 + i) % HistoryLength);
  }

 private:
  ImGuiStorage& _Storage;
  ImGuiID _SelectedKey, _NextKey, _FrameKey, _PhysicsKey;
};

// Prefers the registered type name, then the demangled C++ name, and falls back to the raw typeid
// name if demangling fails.
std::string ComponentLabel(const Engine::Component& component) {
  const std::string_view registered = component.TypeName();
  if (!registered.empty()) return std::string(registered);
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(component).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(component).name();
  // __cxa_demangle allocates its result with malloc, so it is released with free, which accepts
  // null.
  std::free(demangled);
  return name;
}

void DrawTimings(Engine::Runtime& runtime, const FrameStats& stats, const OverlayMemory& memory) {
  const Engine::Time& time = runtime.GetTime();
  ImGui::Text("frame %.2f ms (%.0f fps)   physics %.2f ms", stats.FrameMs,
              stats.FrameMs > 0 ? 1000 / stats.FrameMs : 0.0f, stats.PhysicsMs);
  float samples[HistoryLength];
  memory.Read(false, samples);
  // The fixed scale of 0 to 50 ms keeps heights comparable from frame to frame.
  ImGui::PlotLines("frame ms", samples, HistoryLength, 0, nullptr, 0, 50, ImVec2(0, 40));
  memory.Read(true, samples);
  ImGui::PlotLines("physics ms", samples, HistoryLength, 0, nullptr, 0, 20, ImVec2(0, 40));
  ImGui::Text("scene \"%s\"  time %.2f s  scale %.2f  frame %llu", runtime.ActiveSceneName().c_str(), time.GameTime,
              time.TimeScale, static_cast<unsigned long long>(time.FrameCount));
}

// Draws one object and, if its node is open, its children recursively. The instance id serves as
// the ImGui id, so objects with equal names stay distinct.
void DrawNode(Engine::SceneObject& object, OverlayMemory& memory) {
  const auto children = object.GetTransform().Children();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf | ImGuiTreeNodeFlags_NoTreePushOnOpen;
  if (memory.Selected() == object.InstanceId()) flags |= ImGuiTreeNodeFlags_Selected;
  const bool dimmed = !object.ActiveInHierarchy();
  if (dimmed) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  const void* id = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(object.InstanceId()));
  const bool open = ImGui::TreeNodeEx(id, flags, "%s", object.Name.empty() ? "(unnamed)" : object.Name.c_str());
  // Popped before the children are drawn, so each node decides its own dimming.
  if (dimmed) ImGui::PopStyleColor();
  // A click on the arrow only opens or closes the node; it leaves the selection alone.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) memory.Select(object.InstanceId());
  // Leaves carry NoTreePushOnOpen, so they must return before TreePop even when reported open.
  if (!open || children.empty()) return;
  for (Engine::Transform* child : children) DrawNode(child->GetSceneObject(), memory);
  ImGui::TreePop();
}

// Looking the id up anew each frame means an object gone from the scene gives null, not a stale
// pointer.
Engine::SceneObject* FindObject(Engine::Scene& scene, std::uint64_t instanceId) {
  if (instanceId == 0) return nullptr;
  for (const auto& object : scene.Objects()) {
    if (object->InstanceId() == instanceId) return object.get();
  }
  return nullptr;
}

// Each setter runs only on an edit, so merely showing the values writes nothing back.
void DrawTransform(Engine::Transform& transform) {
  glm::vec3 position = transform.LocalPosition();
  if (ImGui::DragFloat3("position", &position.x, 0.01f)) transform.SetLocalPosition(position);
  glm::vec3 euler = transform.LocalEulerAngles();
  if (ImGui::DragFloat3("rotation", &euler.x, 0.5f)) transform.SetLocalEulerAngles(euler);
  glm::vec3 scale = transform.LocalScale();
  if (ImGui::DragFloat3("scale", &scale.x, 0.01f)) transform.SetLocalScale(scale);
}

void DrawInspector(Engine::SceneObject& object) {
  ImGui::InputText("name", &object.Name);
  ImGui::InputText("tag", &object.Tag);
  int layer = object.Layer();
  if (ImGui::DragInt("layer", &layer, 0.1f, 0, 31)) object.SetLayer(layer);
  bool active = object.ActiveSelf();
  if (ImGui::Checkbox("active", &active)) object.SetActive(active);
  if (ImGui::CollapsingHeader("Transform", ImGuiTreeNodeFlags_DefaultOpen)) DrawTransform(object.GetTransform());
  ImGuiControls controls;
  // By index: an enable handler may add components while the list is shown.
  for (std::size_t i = 0; i < object.Components().size(); ++i) {
    Engine::Component& component = *object.Components()[i];
    if (dynamic_cast<Engine::Transform*>(&component)) continue;
    // Keeps the widgets of two components of the same type apart; the PopID has to run even when
    // the header is closed.
    ImGui::PushID(&component);
    if (ImGui::CollapsingHeader(ComponentLabel(component).c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
      Engine::FieldInspector inspector(controls);
      inspector.Inspect(component);
    }
    ImGui::PopID();
  }
}

// What the scene's gizmo sources record, seen through the main camera behind every window.
void DrawWorldGizmos(Engine::Runtime& runtime, const Engine::SceneObject* selected) {
  Engine::RenderWorld& world = runtime.Render();
  const Engine::Camera* camera = world.MainCamera();
  if (!camera) return;
  Engine::GizmoSink& sink = world.Gizmos();
  Engine::CollectGizmos(runtime.GetScene(), selected, sink);
  // Takes world space to view space first, then to clip space, so the order of the factors
  // matters.
  const glm::mat4 viewProjection = camera->ProjectionMatrix() * camera->ViewMatrix();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImDrawList& list = *ImGui::GetBackgroundDrawList();
  for (const Engine::GizmoSegment& segment : sink.Segments()) {
    Engine::ScreenSegment line;
    // Segments for which the projection reports failure are skipped.
    if (!Engine::ProjectSegment(viewProjection, glm::vec2(display.x, display.y), segment, line)) continue;
    const ImU32 color = ImGui::ColorConvertFloat4ToU32(ImVec4(line.Color.r, line.Color.g, line.Color.b, line.Color.a));
    list.AddLine(ImVec2(line.From.x, line.From.y), ImVec2(line.To.x, line.To.y), color, 1.5f);
  }
}

}  // namespace

void DrawDeveloperOverlay(Engine::Runtime& runtime, const FrameStats& stats) {
  ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(460, 680), ImGuiCond_FirstUseEver);
  const bool expanded = ImGui::Begin("Developer (F1)");
  // Holds the outer window's storage, so a selection made inside the "tree" child still lands here
  // and not in the child's own storage.
  OverlayMemory memory(*ImGui::GetStateStorage());
  Engine::Scene& scene = runtime.GetScene();
  if (expanded) {
    // Recorded only while expanded, so the graphs pause when the window is collapsed.
    memory.Record(stats);
    DrawTimings(runtime, stats, memory);
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
      ImGui::BeginChild("tree", ImVec2(0, 220), true);
      for (Engine::SceneObject* root : scene.Roots()) DrawNode(*root, memory);
      ImGui::EndChild();
    }
  }
  // Looked up after the tree, so a click shows in the inspector in the same frame. It also runs
  // when collapsed, since the gizmo pass needs the selection.
  Engine::SceneObject* selected = FindObject(scene, memory.Selected());
  if (expanded && ImGui::CollapsingHeader("Inspector", ImGuiTreeNodeFlags_DefaultOpen)) {
    if (selected) {
      DrawInspector(*selected);
    } else {
      ImGui::TextDisabled("pick an object in the scene tree");
    }
  }
  // ImGui requires End after Begin even when Begin returned false.
  ImGui::End();
  DrawWorldGizmos(runtime, selected);
}

}  // namespace EngineBackends
