/*
 * Collects what a frame wants drawn and hands it over in one step. Submissions are checked and
 * appended to pending lists; Present first decides which mesh renderers a camera can see, then
 * flips the lists so that the pending draws become the presented ones. Ribbons and particles share
 * one pool of items per kind, and each of their draws is a run within it. Submissions with bad
 * values are left out and counted, and the count is logged at the flip.
 */
#include "Engine/Render/RenderWorld.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtil.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Light.h"
#include "Engine/Render/MeshRenderer.h"

namespace Engine {

namespace {

bool FiniteColor(const glm::vec4& color) { return IsFinite(glm::vec3(color)) && IsFinite(color.a); }

// A width of 0 passes, so a ribbon may taper to nothing.
bool GoodPoint(const RibbonPoint& p) {
  return IsFinite(p.Position) && IsFinite(p.Width) && p.Width >= 0 && FiniteColor(p.Color);
}

// The particles read as one run of floats in independent lanes without early exits, so the
// compiler checks several at a time and a system's thousands cost about as much as their copy.
// x * 0 is 0 for every finite x and NaN for infinities and NaN, and NaN stays in a sum; the
// least value is kept in every lane too, though only the sizes' lanes are read.
bool GoodInstances(std::span<const BillboardInstance> particles) {
  constexpr std::size_t Floats = 8;  // per particle; the size is float 3
  // The assert holds only the total size. The order matters as well: the position has to come
  // first and the size right after it, or the lanes below would test the wrong float.
  static_assert(sizeof(BillboardInstance) == Floats * sizeof(float), "read as floats");
  if (particles.empty()) return true;
  const float* f = &particles.data()->Position.x;
  const std::size_t count = particles.size() * Floats;
  // Two particles to a block, so their sizes sit in lanes 3 and 11.
  constexpr std::size_t Lanes = 2 * Floats;
  std::array<float, Lanes> sums{};
  // Starting from 0 is enough, because the final test only asks whether a size fell below 0.
  std::array<float, Lanes> least{};
  std::size_t i = 0;
  for (; i + Lanes <= count; i += Lanes) {
    for (std::size_t lane = 0; lane < Lanes; ++lane) {
      sums[lane] += f[i + lane] * 0.0f;
      least[lane] = f[i + lane] < least[lane] ? f[i + lane] : least[lane];
    }
  }
  float sum = 0;
  float leastSize = std::min(least[3], least[Floats + 3]);
  // An odd particle count leaves one particle for this loop. With 3 particles there are 24 floats:
  // the block loop takes 0 to 15, and this one takes 16 to 23 and finds the size at 19, as 19 % 8
  // is 3.
  for (; i < count; ++i) {
    sum += f[i] * 0.0f;
    if (i % Floats == 3) leastSize = std::min(leastSize, f[i]);
  }
  for (const float lane : sums) sum += lane;
  // A NaN sum compares unequal to 0, so one bad float anywhere fails the whole run.
  return sum == 0 && leastSize >= 0;
}

// Compares addresses, not contents; adding an object again leaves the list and its order
// untouched.
template <class T>
void AddOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}

}  // namespace

RenderWorld::RenderWorld(Runtime& runtime) : _Runtime(runtime) {}
RenderWorld::~RenderWorld() = default;

void RenderWorld::Present() {
  _Frusta.clear();
  for (Camera* camera : _Cameras) {
    camera->CheckSettings();
    _Frusta.push_back(camera->WorldFrustum());
  }
  for (MeshRenderer* renderer : _Renderers) {
    // Stays false without a camera, a mesh or triangles, and then the bounds are not even worked
    // out. The flag is rewritten for every listed renderer on each call, so no old result lingers.
    bool visible = false;
    const Mesh* mesh = renderer->DrawnMesh();
    if (!_Frusta.empty() && mesh && !mesh->Triangles.empty()) {
      const Bounds bounds = renderer->WorldBoundsOf(*mesh);
      visible = std::any_of(_Frusta.begin(), _Frusta.end(), [&](const Frustum& f) { return f.Intersects(bounds); });
    }
    renderer->_Visible = visible;
  }
  PresentDraws();
}

// Draws and Runs get one entry each per accepted submission, so index i pairs them: runs {0, 5}
// and {5, 3} give the first draw items 0 to 4 and the second 5 to 7. The spans are set here and
// not at submission because a growing pool may move its storage, which would leave earlier spans
// dangling.
template <class Draw, class Item, std::span<const Item> Draw::*Span, class ItemAllocator>
void RenderWorld::PooledList<Draw, Item, Span, ItemAllocator>::Flip() {
  Draws.Flip();
  Runs.Flip();
  Items.Flip();
  const std::span<const Item> pool = Items.Presented;
  for (std::size_t i = 0; i < Draws.Presented.size(); ++i) {
    Draws.Presented[i].*Span = pool.subspan(Runs.Presented[i].First, Runs.Presented[i].Count);
  }
}

void RenderWorld::PresentDraws() {
  _Billboards.Flip();
  _Ribbons.Flip();
  _Texts.Flip();
  _Particles.Flip();
  if (_DroppedDraws == 0) {
    // A flip without drops rearms the message: drops in frames 1 to 10 give one line, and drops in
    // frame 12 another.
    _ReportedDrops = false;
    return;
  }
  // Effects submit every frame: one line when drops start, not one per frame.
  if (!_ReportedDrops) {
    Log::Error("RenderWorld: {} draw submission{} dropped: non-finite values, negative sizes or mismatched lists",
               _DroppedDraws, _DroppedDraws == 1 ? "" : "s");
  }
  _ReportedDrops = true;
  _DroppedDraws = 0;
}

void RenderWorld::SubmitBillboard(const glm::vec3& position, float size, const glm::vec4& color,
                                  Material* material) {
  if (!IsFinite(position) || !IsFinite(size) || size < 0 || !FiniteColor(color)) {
    ++_DroppedDraws;
    return;
  }
  _Billboards.Pending.push_back({position, size, color, material});
}

// The ring hands out its points in two runs, copied one after the other so that they lie together
// in the pool. Its dropped length serves as the tile start, which the next overload takes from its
// caller.
void RenderWorld::SubmitRibbon(const RibbonRing& ring, Material* material, float tileLength,
                               const glm::vec3& normal) {
  std::vector<RibbonPoint>& pool = _Ribbons.Items.Pending;
  const std::size_t first = pool.size();
  for (const std::span<const RibbonPoint> run : {ring.FirstRun(), ring.SecondRun()}) {
    pool.insert(pool.end(), run.begin(), run.end());
  }
  EndRibbon(first, material, tileLength, ring.DroppedLength(), normal);
}

void RenderWorld::SubmitRibbon(std::span<const RibbonPoint> points, Material* material, float tileLength,
                               float tileStart) {
  std::vector<RibbonPoint>& pool = _Ribbons.Items.Pending;
  const std::size_t first = pool.size();
  pool.insert(pool.end(), points.begin(), points.end());
  EndRibbon(first, material, tileLength, tileStart);
}

void RenderWorld::SubmitRibbon(std::span<const glm::vec3> points, std::span<const float> widths,
                               std::span<const glm::vec4> colors) {
  // Compared before anything is copied, so the pool is untouched on a mismatch and one index
  // serves all three lists.
  if (widths.size() != points.size() || colors.size() != points.size()) {
    ++_DroppedDraws;
    return;
  }
  std::vector<RibbonPoint>& pool = _Ribbons.Items.Pending;
  const std::size_t first = pool.size();
  for (std::size_t i = 0; i < points.size(); ++i) pool.push_back({points[i], widths[i], colors[i]});
  EndRibbon(first, nullptr, 0, 0);
}

// The points already lie in the pool from `first` to its end; they either become a draw or are cut
// off again. Fewer than two good points are left out without counting as a drop: one point added
// to a pool of 10 just takes it back to 10. A bad value counts, even in a single point.
void RenderWorld::EndRibbon(std::size_t first, Material* material, float tileLength, float tileStart,
                            const glm::vec3& normal) {
  std::vector<RibbonPoint>& pool = _Ribbons.Items.Pending;
  const std::span<const RibbonPoint> added = std::span<const RibbonPoint>(pool).subspan(first);
  const bool good = IsFinite(tileLength) && tileLength >= 0 && IsFinite(tileStart) && IsFinite(normal) &&
                    std::all_of(added.begin(), added.end(), GoodPoint);
  const std::size_t count = added.size();
  if (!good || count < 2) {
    pool.resize(first);  // shrinking keeps the capacity
    if (!good) ++_DroppedDraws;
    return;
  }
  // The empty span is filled in by Flip from the run pushed next, so these two pushes must stay
  // together.
  _Ribbons.Draws.Pending.push_back({{}, material, tileLength, tileStart, normal});
  _Ribbons.Runs.Pending.push_back({first, count});
}

void RenderWorld::SubmitText3D(const glm::vec3& position, const glm::quat& rotation, std::string_view text, float size,
                               const glm::vec4& color) {
  if (!IsFinite(position) || !IsFinite(rotation) || !IsFinite(size) || size < 0 || !FiniteColor(color)) {
    ++_DroppedDraws;
    return;
  }
  // Comes after the checks, so an empty text with bad values still counts as a drop.
  if (text.empty()) return;
  // The text is copied, so the caller's characters need not outlive the call.
  _Texts.Pending.push_back({position, glm::normalize(rotation), std::string(text), size, color});
}

void RenderWorld::SubmitParticles(std::span<const BillboardInstance> particles, Material* material) {
  const std::span<BillboardInstance> room = BeginParticles(particles.size());
  std::copy(particles.begin(), particles.end(), room.begin());
  EndParticles(particles.size(), material);
}

// The span is good only until the pool next changes size, and EndParticles finds its start in the
// one _ParticleRoom. Fill the room and end it before any other particles are submitted; pairs
// cannot nest.
std::span<BillboardInstance> RenderWorld::BeginParticles(std::size_t count) {
  auto& pool = _Particles.Items.Pending;
  _ParticleRoom = pool.size();
  pool.resize(_ParticleRoom + count);
  return std::span(pool).subspan(_ParticleRoom);
}

// Keeps the first `used` of the room and gives back the rest: 100 begun at 40 with 90 used leaves
// the pool at 130 and a run of {40, 90}. One bad particle drops the whole submission, while using
// none is no drop.
void RenderWorld::EndParticles(std::size_t used, Material* material) {
  auto& pool = _Particles.Items.Pending;
  const std::size_t first = _ParticleRoom;
  assert(first + used <= pool.size());
  // Where asserts are compiled out, this keeps the run inside the pool.
  used = std::min(used, pool.size() - first);
  const bool good = GoodInstances(std::span(pool).subspan(first, used));
  if (!good) ++_DroppedDraws;
  if (!good || used == 0) {
    pool.resize(first);  // shrinking keeps the capacity
    return;
  }
  pool.resize(first + used);
  _Particles.Draws.Pending.push_back({{}, material});
  _Particles.Runs.Pending.push_back({first, used});
}

// Removal keeps the order of the rest, so drawing stays repeatable.
void RenderWorld::AddRenderer(MeshRenderer& renderer) { AddOnce(_Renderers, renderer); }
void RenderWorld::RemoveRenderer(MeshRenderer& renderer) { std::erase(_Renderers, &renderer); }
void RenderWorld::AddCamera(Camera& camera) { AddOnce(_Cameras, camera); }
void RenderWorld::RemoveCamera(Camera& camera) { std::erase(_Cameras, &camera); }

// The comparison is strict, so of several cameras at the greatest depth the one added first wins.
// Null when there is no camera.
Camera* RenderWorld::MainCamera() const {
  Camera* best = nullptr;
  for (Camera* camera : _Cameras) {
    if (!best || camera->Depth > best->Depth) best = camera;
  }
  return best;
}
void RenderWorld::AddLight(Light& light) { AddOnce(_Lights, light); }
void RenderWorld::RemoveLight(Light& light) { std::erase(_Lights, &light); }

}  // namespace Engine
