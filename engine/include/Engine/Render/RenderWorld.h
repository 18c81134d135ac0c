#pragma once
// The render-side state the game reads: which renderers are visible to the enabled cameras.

#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "Engine/Render/Frustum.h"
#include "Engine/Render/Gizmos.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/RibbonRing.h"
#include "Engine/Runtime.h"

namespace Engine {

class Camera;
class Light;
class MeshRenderer;

/// A camera-facing square (one particle), drawn unlit.
struct BillboardDraw {
  glm::vec3 Position{0};  ///< m, world centre
  float Size = 0;         ///< m, edge length, 0..
  glm::vec4 Color{1};     ///< RGBA each 0..1, encoded like Material::Color; alpha is coverage
  /// Texture (its top towards the camera's up), blend mode and tint; absent: a soft round dot,
  /// alpha-blended.
  Handle<Engine::Material> Material;
};

/// One particle of a system's draw: a camera-facing square, laid out as the GPU reads it.
struct BillboardInstance {
  glm::vec3 Position{0};  ///< m, world centre
  float Size = 0;         ///< m, edge length, 0..
  glm::vec4 Color{1};     ///< RGBA each 0..1, encoded like Material::Color; alpha is coverage
};

/// The particles of one system, drawn in one go with one material, unlit.
struct ParticleDraw {
  std::span<const BillboardInstance> Particles;  ///< at least 1; good until the next Present
  /// Texture (its top towards the camera's up), blend mode and tint; absent: soft round dots,
  /// alpha-blended. Alpha-blended particles are drawn far to near.
  Handle<Engine::Material> Material;
};

/// A strip through points that turns to face the camera along its length (one trail), drawn unlit.
struct RibbonDraw {
  std::span<const RibbonPoint> Points;  ///< in order along the strip, at least 2; good until the next Present
  /// Texture (u across the strip, v along it), blend mode and tint; absent: a strip with soft
  /// edges, alpha-blended.
  Handle<Engine::Material> Material;
  float TileLength = 0;  ///< m of strip per repeat of the texture; 0: stretched once over the whole strip
  float TileStart = 0;   ///< m along the strip at its first point, so a trail's texture stays put as its tail drops
  /// World direction the strip's face points to (a mark lying on the ground); zero: it faces the camera.
  glm::vec3 Normal{0};
};

/// A line of text in the world (3D text), drawn unlit.
struct TextDraw {
  glm::vec3 Position{0};             ///< m, world, centre of the line's baseline
  glm::quat Rotation{1, 0, 0, 0};    ///< the text reads along local +x with +y up, seen from local -z
  std::string Text;                  ///< one line, ASCII
  float Size = 1;                    ///< m, height of the line, 0..
  glm::vec4 Color{1};                ///< RGBA each 0..1, encoded like Material::Color
};

/// Owned by the runtime. Computes visibility after each frame's updates, headless too; the
/// windowed backend draws from the same lists.
///
/// The lists hold exactly the enabled renderers, cameras and lights on active objects, in the
/// order they were enabled: the components register and unregister themselves as they are
/// enabled and disabled (destruction disables first), so nothing searches the scene per frame.
/// A span read from them is good until the next component is enabled or disabled.
class RenderWorld final : public System {
 public:
  explicit RenderWorld(Runtime& runtime);
  ~RenderWorld() override;

  /// Each renderer's IsVisible becomes whether its world bounds meet the view of at least one
  /// registered camera; with no camera nothing is visible. Cameras report bad settings here.
  /// The draws submitted since the last Present become the presented ones and the submission
  /// lists start empty again.
  void Present() override;

  std::span<MeshRenderer* const> Renderers() const { return _Renderers; }
  /// In registration order; the backend draws them by Camera::Depth.
  std::span<Camera* const> Cameras() const { return _Cameras; }
  /// The camera drawn last, over the others: the highest Depth, the first registered of equals;
  /// nullptr without one.
  Camera* MainCamera() const;
  std::span<Light* const> Lights() const { return _Lights; }

  // Per-frame draws, submitted by effect components each frame (particles, trails, 3D text).
  // A submission with a non-finite value, a negative size, width or tile length, or per-point
  // lists whose counts differ from the points is dropped; the first frame with drops after a
  // clean one logs one error line with the count. A ribbon of fewer than 2 points draws nothing.
  // A material is held weakly: one destroyed before the draw draws the default look.
  // Submitting allocates nothing once the lists have grown to a frame's worth.
  void SubmitBillboard(const glm::vec3& position, float size, const glm::vec4& color,
                       Material* material = nullptr);
  /// A trail's ring, oldest point first, with its DroppedLength as the tile start; a non-zero
  /// `normal` lays the strip flat across it instead of turning it to the camera.
  void SubmitRibbon(const RibbonRing& ring, Material* material = nullptr, float tileLength = 0,
                    const glm::vec3& normal = glm::vec3(0));
  void SubmitRibbon(std::span<const RibbonPoint> points, Material* material = nullptr, float tileLength = 0,
                    float tileStart = 0);
  /// The same as parallel lists, in the default look.
  void SubmitRibbon(std::span<const glm::vec3> points, std::span<const float> widths,
                    std::span<const glm::vec4> colors);
  void SubmitText3D(const glm::vec3& position, const glm::quat& rotation, std::string_view text, float size,
                    const glm::vec4& color);
  /// One particle system's live particles; an empty list draws nothing.
  void SubmitParticles(std::span<const BillboardInstance> particles, Material* material = nullptr);
  /// Room for up to `count` particles of one system's draw at the end of this frame's pool, to be
  /// written in place rather than copied in, and closed by EndParticles before anything else is
  /// submitted. Its values are unspecified until written.
  std::span<BillboardInstance> BeginParticles(std::size_t count);
  /// Makes the first `used` particles of the room BeginParticles gave (at most its count) one
  /// draw, checked and dropped as SubmitParticles' are; 0 draws nothing. The rest of the room is
  /// given back.
  void EndParticles(std::size_t used, Material* material = nullptr);
  /// What the last Present took over, in submission order; empty before the first Present.
  /// Good until the next Present.
  std::span<const BillboardDraw> Billboards() const { return _Billboards.Presented; }
  std::span<const RibbonDraw> Ribbons() const { return _Ribbons.Draws.Presented; }
  std::span<const TextDraw> Texts() const { return _Texts.Presented; }
  std::span<const ParticleDraw> Particles() const { return _Particles.Draws.Presented; }

  /// Scratch for the developer overlay's world-space drawing, kept here so its storage lasts
  /// from frame to frame; nothing in the world itself reads it.
  GizmoSink& Gizmos() { return _Gizmos; }

  // Registration, called by the components. Adding twice or removing an unknown one does nothing.
  void AddRenderer(MeshRenderer& renderer);
  void RemoveRenderer(MeshRenderer& renderer);
  void AddCamera(Camera& camera);
  void RemoveCamera(Camera& camera);
  void AddLight(Light& light);
  void RemoveLight(Light& light);

 private:
  Runtime& _Runtime;
  std::vector<MeshRenderer*> _Renderers;
  std::vector<Camera*> _Cameras;
  std::vector<Light*> _Lights;
  std::vector<Frustum> _Frusta;  // per frame, kept to reuse its storage

  // Grows a list without writing the new items, for the particles a system writes in place
  // straight after; the items are plain data that exist as soon as their storage does.
  template <class T>
  struct UnwrittenGrowth : std::allocator<T> {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    template <class U>
    struct rebind {
      using other = UnwrittenGrowth<U>;
    };
    template <class U>
    void construct(U* /*item*/) noexcept {}
    template <class U, class... Args>
    void construct(U* item, Args&&... args) {
      ::new (static_cast<void*>(item)) U(std::forward<Args>(args)...);
    }
  };
  template <class T, class Allocator = std::allocator<T>>
  struct DrawList {
    std::vector<T, Allocator> Pending;
    std::vector<T, Allocator> Presented;
    void Flip() {
      Presented.swap(Pending);
      Pending.clear();  // keeps the capacity of two frames ago
    }
  };
  // Every ribbon's points (and every system's particles) share one pool per frame, so they reuse
  // its storage between frames; a pending draw knows its items by offset, as the pool may move
  // while it grows.
  struct Run {
    std::size_t First = 0;
    std::size_t Count = 0;
  };
  template <class Draw, class Item, std::span<const Item> Draw::*Span, class ItemAllocator = std::allocator<Item>>
  struct PooledList {
    DrawList<Draw> Draws;
    DrawList<Run> Runs;
    DrawList<Item, ItemAllocator> Items;
    void Flip();
  };
  using RibbonList = PooledList<RibbonDraw, RibbonPoint, &RibbonDraw::Points>;
  void PresentDraws();
  /// The ribbon of the points added to the pool since `first`, or a drop when any is bad.
  void EndRibbon(std::size_t first, Material* material, float tileLength, float tileStart,
                 const glm::vec3& normal = glm::vec3(0));
  DrawList<BillboardDraw> _Billboards;
  RibbonList _Ribbons;
  DrawList<TextDraw> _Texts;
  PooledList<ParticleDraw, BillboardInstance, &ParticleDraw::Particles, UnwrittenGrowth<BillboardInstance>> _Particles;
  GizmoSink _Gizmos;
  std::size_t _ParticleRoom = 0;   // where the room BeginParticles gave starts in the pool
  std::size_t _DroppedDraws = 0;  // this frame's refused submissions
  bool _ReportedDrops = false;    // a frame with drops was reported and no clean frame followed
};

}  // namespace Engine
