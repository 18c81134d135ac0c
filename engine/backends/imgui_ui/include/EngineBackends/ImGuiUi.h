#pragma once
// The scene's UI widgets and the developer overlay, drawn through Dear ImGui. Call both inside
// an ImGui frame (between ImGui::NewFrame and ImGui::Render) of a live ImGui context.

#include <glm/vec2.hpp>

struct ImDrawList;

namespace Engine {
class Runtime;
class Scene;
}  // namespace Engine

namespace EngineBackends {

/// Timings the frame loop measured for the overlay.
struct FrameStats {
  float FrameMs = 0;    ///< ms between the starts of the last two frames, 0..
  float PhysicsMs = 0;  ///< ms spent in the last frame's fixed steps, 0..
};

/// Draws every widget of the scene's active canvases onto `drawList` in draw order (later on
/// top): images as filled shapes (partial fills included, rotated with their widget), text
/// with ImGui's default font scaled to the widget, buttons and sliders as their images tinted
/// by state, sliders with their fill and handle. Sets the runtime's UI screen size to
/// `screenSizePixels` first, so layout and pointers use the window's size from the next frame
/// on; a size below 1 px (a minimised window) draws nothing and changes nothing.
void DrawUi(Engine::Scene& scene, ImDrawList& drawList, glm::vec2 screenSizePixels);

/// The F1 window: frame and physics-step times with a short history graph, the scene tree to
/// pick an object, and an inspector of that object (active flag, transform, and every
/// component's reflected fields, edited live). Behind every window, even with the F1 window
/// collapsed, it draws the lines the scene's IGizmoSource components record (Engine/Render/Gizmos.h),
/// seen through the render world's main camera; nothing without a camera. Its state (selection, history) is kept in the
/// window's ImGui storage, so nothing outlives the ImGui context.
void DrawDeveloperOverlay(Engine::Runtime& runtime, const FrameStats& stats);

}  // namespace EngineBackends
