// Per-view drawing: every queued particle becomes one oriented quad in a shared dynamic geometry;
// each material group gets one draw record.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Particles/ParticleMaterial.h"
#include "Particles/ParticleMgr.h"
#include "Particles/Random.h"
#include "video/technique/RenderTechnique.h"
#include "video/GLES20/GLES20Geometry.h"

namespace ps {

namespace {

using kiv::video::GLES20Geometry;

constexpr std::int32_t kPositionsSemantic = 0, kColoursSemantic = 6, kUv0Semantic = 7, kUv1Semantic = 8;
constexpr std::int32_t kDynamic = 1;
constexpr std::int32_t kFloat = 0, kUByteNorm = 4, kUShortNorm = 6;
constexpr std::uint8_t kTriangles = 3;

// The geometry pool of the manager: a geometry is handed out again once the driver draws nothing
// from it any more (its in-use count, raised by every recorded job until the job is done, which
// holds when the render lane runs on its own thread) and its last hand-out is more than three
// frames old (so that the views of one frame never share one).
class FramePool : public GeometrySource {
 public:
  explicit FramePool(ParticleMgr* owner) : owner_(owner) {}
  // Hands out the first entry that is free, and creates a new one only when none is. A null
  // result, from a full pool or a failed creation, makes BuildGeometry draw nothing for the view.
  std::shared_ptr<GLES20Geometry> Get() override {
    const std::uint32_t frame = Frame();
    for (Entry& e : entries_) {
      // The unsigned difference stays right when the frame number wraps. An entry last given out
      // in frame 10 is refused up to frame 13 and free from frame 14.
      if (!e.geometry->IsInUse() && frame - e.lastFrame > 3) {
        e.lastFrame = frame;
        return e.geometry;
      }
    }
    if (entries_.size() >= ParticleMgr::kMaxPooledGeometries) return nullptr;
    auto geometry = owner_->CreateGeometry();
    if (!geometry) return nullptr;
    entries_.push_back({geometry, frame});
    return geometry;
  }
  void Clear() override { entries_.clear(); }

 private:
  struct Entry {
    std::shared_ptr<GLES20Geometry> geometry;
    std::uint32_t lastFrame;
  };
  std::uint32_t Frame() {
    // Without a driver every request counts as a frame of its own.
    const kiv::video::Driver* driver = kiv::video::Driver::Instance();
    // Steps of 4 exceed the age limit of 3, so an entry can be reused at the very next request.
    return driver ? driver->GetFrameNumber() : (viewsWithoutDriver_ += 4);
  }
  ParticleMgr* owner_;
  std::vector<Entry> entries_;
  std::uint32_t viewsWithoutDriver_ = 0;
};

// Writable vertex memory: one pointer and stride per stream (interleaved or not).
struct VertexStreams {
  // Both arrays follow the order of names in Map: positions, colours, uv0, uv1. WriteEmitter
  // relies on these indices.
  std::uint8_t* ptr[4] = {nullptr, nullptr, nullptr, nullptr};
  std::uint32_t stride[4] = {0, 0, 0, 0};
  bool Map(GLES20Geometry& g) {
    static const char* const names[4] = {"positions", "colors", "uv0", "uv1"};
    for (int i = 0; i < 4; ++i) {
      const std::int32_t at = g.FindStream(kiv::String(names[i]));
      if (at < 0) return false;
      ptr[i] = g.MapAttribute(at, true);
      stride[i] = g.GetStream(at).stride;
      if (!ptr[i]) return false;
    }
    return true;
  }
};

void WriteQuadIndices(std::uint16_t* indices, std::uint32_t quads) {
  // Two triangles share the diagonal from corner 0 to corner 3; the second quad gets 4, 7, 5, 4,
  // 6, 7. Sixteen-bit indices reach 65536 vertices, so at most 16384 quads can be addressed.
  static constexpr std::uint16_t kPattern[6] = {0, 3, 1, 0, 2, 3};
  for (std::uint32_t q = 0; q < quads; ++q)
    for (int k = 0; k < 6; ++k) indices[q * 6 + k] = static_cast<std::uint16_t>(q * 4 + kPattern[k]);
}

// Maps -1, 0 and 1 to 0, 127 and 254. The fraction is cut toward zero, so 0.5 becomes 63 + 127 =
// 190.
std::uint8_t EncodeAxis(float c) {
  // Only NaN differs from itself; it must go before the cast, because converting NaN to an integer
  // is undefined.
  if (!(c == c)) c = 0.0f;
  c = std::clamp(c, -1.0f, 1.0f);
  return static_cast<std::uint8_t>(static_cast<int>(c * 127.0f) + 127);
}

// A key colour (vertex byte order) times a multiplier given as 0xAARRGGBB, channel by channel.
std::uint32_t MultiplyColour(std::uint32_t key, std::uint32_t argb) {
  // Swaps red and blue to match the key's byte order: 0xFF112233 becomes 0xFF332211.
  const std::uint32_t m = (argb & 0xFF00FF00u) | ((argb & 0xFFu) << 16) | ((argb >> 16) & 0xFFu);
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t a = (key >> shift) & 0xFF, b = (m >> shift) & 0xFF;
    // The shift divides by 256, not 255, so full times full gives 254 and even a white multiplier
    // darkens slightly.
    out |= ((a * b) >> 8) << shift;
  }
  return out;
}

// A draw record that holds no geometry or material (and so is not ready).
void Release(kiv::video::RenderItem& record) {
  record.SetGeometry(nullptr);
  record.SetMaterial(nullptr);
}

Vec3 TurnAbout(const Vec3& x, const Vec3& axis, const float* sc) { return Rotate(AxisQuat(axis, sc[0], sc[1]), x); }

}  // namespace

// Allocates for the largest batch; BuildGeometry later sets the counts a view needs. The streams
// are declared before FinishLayout, and memory is mapped only after it.
std::shared_ptr<GLES20Geometry> ParticleMgr::CreateGeometry() {
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  std::shared_ptr<GLES20Geometry> g = driver ? driver->CreateGeometry() : std::make_shared<GLES20Geometry>();
  if (!g) return nullptr;
  g->SetVertexCount(kVertexCapacity);
  g->SetIndexCount(kIndexCapacity);
  g->SetStream(kiv::String("positions"), kPositionsSemantic, kDynamic, kFloat, 3);
  g->SetStream(kiv::String("colors"), kColoursSemantic, kDynamic, kUByteNorm, 4);
  g->SetStream(kiv::String("uv0"), kUv0Semantic, kDynamic, kUShortNorm, 2);
  g->SetStream(kiv::String("uv1"), kUv1Semantic, kDynamic, kUShortNorm, 2);
  g->SetPrimitiveType(kTriangles);
  g->FinishLayout();
  if (std::uint16_t* indices = g->MapIndices(true)) WriteQuadIndices(indices, kMaxQuads);
  g->UnmapAll();
  return g;
}

// Draw records refer to geometries as well as the pool, so both are emptied. The source object
// stays and fills again on demand.
void ParticleMgr::PurgeGeometry() {
  if (geometrySource_) geometrySource_->Clear();
  for (auto& record : drawRecords_) Release(record);
  drawRecords_.clear();
}

// Draws one view: takes a geometry, lets WriteEmitter append quads group by group, then submits
// one record per group. Each group's quads form one unbroken index range, which is what allows a
// single record to cover them.
void ParticleMgr::BuildGeometry() {
  // Runs on each way out, so emitters and materials queued for this view do not carry over into
  // the next.
  auto finish = [this] {
    for (auto& [index, group] : groups_) group.emitters.clear();
    materials_.clear();
  };
  if (!geometrySource_) geometrySource_ = std::make_unique<FramePool>(this);
  std::shared_ptr<GLES20Geometry> geometry = counters_.queuedParticles ? geometrySource_->Get() : nullptr;
  if (!geometry) {
    finish();
    return;
  }
  // The queued count is an upper bound, as WriteEmitter still skips particles by age and depth.
  const std::uint32_t quads = std::min(counters_.queuedParticles, kMaxQuads);
  geometry->SetVertexCount(4 * quads);
  geometry->SetIndexCount(6 * quads);
  VertexStreams streams;
  std::uint16_t* indices = geometry->MapIndices(true);
  if (!indices || !streams.Map(*geometry)) {
    finish();
    return;
  }
  WriteQuadIndices(indices, quads);
  // The driver is given the addresses of these records, so the vector takes its full size before
  // any are filled and does not grow during the loop.
  drawRecords_.resize(kDrawRecords);
  counters_.vertexCount = 0;
  counters_.indexCount = 0;
  std::uint32_t records = 0;
  bool full = false;
  // Points at a local object, so it is valid only until it is reset after the group loop.
  vertices_ = &streams;
  vertexLimit_ = 4 * quads;

  for (auto& [index, group] : groups_) {
    const std::uint32_t first = counters_.indexCount;
    auto& list = group.emitters;
    // Farthest emitters come first, so nearer ones are drawn over them. This orders emitters
    // within a group only; groups keep the order of groups_.
    std::sort(list.begin(), list.end(),
              [](const Emitter* a, const Emitter* b) { return a->cameraDistance > b->cameraDistance; });
    for (Emitter* e : list)
      if (!full && e->HasParticles()) WriteEmitter(*e, full);
    const std::uint32_t count = counters_.indexCount - first;
    if (count > 0 && !list.empty() && records < kDrawRecords) {
      // After the sort this is the farthest emitter; its definition supplies the material for the
      // whole group.
      EmitterDef& def = *list.front()->def;
      kiv::video::Material& material = def.material;
      // Without a usable pass the group's quads stay in the buffers, but no record refers to them.
      if (material.technique && !material.technique->passes.empty() && !material.passes.empty()) {
        if (def.cameraPositionParam >= 0) {
          const float p[3] = {camera_.position.x, camera_.position.y, camera_.position.z};
          SetMaterialParameter(material, def.cameraPositionParam, p, 3);
        }
        kiv::video::RenderItem& record = drawRecords_[records++];
        // If the first group wrote 10 quads, its record covers indices 0 to 59 and the next group
        // starts at 60.
        record.firstIndex = static_cast<std::int32_t>(first);
        record.indexCount = static_cast<std::int32_t>(count);
        record.SetMaterial(&material);
        record.SetGeometry(geometry);
      }
    }
    list.clear();
  }
  vertices_ = nullptr;
  geometry->UnmapAll();
  if (records > 0 && counters_.vertexCount > 0) {
    counters_.submittedRecords += records;
    if (kiv::video::Driver* driver = kiv::video::Driver::Instance())
      for (std::uint32_t i = 0; i < records; ++i) driver->SubmitItem(&drawRecords_[i]);
  }
  // Records left from a call with more groups would otherwise keep referring to an old geometry
  // and material.
  for (std::uint32_t i = records; i < drawRecords_.size(); ++i) Release(drawRecords_[i]);
  recordCount_ = records;
  finish();
}

// Appends a quad for each visible particle at the shared vertex and index counters. Setting full
// ends this emitter and makes BuildGeometry skip the remaining ones.
void ParticleMgr::WriteEmitter(Emitter& emitter, bool& full) {
  ParticleSystem& sys = *emitter.system;
  const EmitterDef& def = *emitter.def;
  const std::uint32_t m = def.useSystemColour ? sys.colour : 0xFFFFFFFFu;
  const bool local = def.localSpace != 0;
  Vec3 w4, h4, n4;
  // In this mode the axes depend only on the definition and the system, so they are computed once
  // for all particles.
  if (def.orientation == 4) {
    const auto e = [&](const Vec3& v) { return sys.DirectionToWorld(Rotate(def.fixedOrientation, v)); };
    w4 = FastNormalise(-e({1, 0, 0}));
    h4 = FastNormalise(e({0, 0, 1}));
    n4 = FastNormalise(e({0, 1, 0}));
  }
  // The global limits can only narrow the emitter's own depth range.
  const float nearLimit = std::max(def.nearDistance, globalNear);
  const float farLimit = std::min(def.farDistance, globalFar);
  const Vec3 k = sys.RowLengths();
  VertexStreams& out = *static_cast<VertexStreams*>(vertices_);
  const auto& particles = emitter.particles;
  // Keys and rectangles are read with the same index, so the shorter list sets the bound.
  const std::size_t keyCount = std::min(def.keys.size(), def.rects.size());

  for (std::size_t i = particles.size(); i-- > 0;) {
    // Checked before each quad, so nothing is written past the vertex count set for this geometry.
    if (counters_.indexCount > kIndexLimit || counters_.vertexCount + 4 > vertexLimit_) {
      full = true;
      return;
    }
    Particle& p = emitter.particles[i];
    if (p.age >= p.lifetime) continue;
    // The shift divides by the 64 ms of a key: age 200 falls in key 3. A negative age counts as 0.
    const std::size_t keyIndex = static_cast<std::size_t>(std::max(p.age, 0) >> 6);
    if (keyIndex >= keyCount) continue;
    const Vec3 P = local ? sys.ToWorld(p.position) : p.position;
    const float depth = Dot(P - camera_.position, camera_.forward);
    if (depth < nearLimit || depth > farLimit) continue;
    ++counters_.drawnParticles;
    const EmitterKey& key = def.keys[keyIndex];

    // The mask staggers the recomputing of axes: with a mask of 3, particle 5 recomputes at keys
    // 1, 5 and 9. A mask of 0 turns reuse off. Four zero bytes mean that no axes have been stored
    // yet.
    const bool cached = key.spinStep == 0 && sys.transformChanged &&
                        ((static_cast<std::uint32_t>(keyIndex) ^ static_cast<std::uint32_t>(i)) & axisCacheMask) != 0 &&
                        (p.axes[0] | p.axes[1] | p.axes[2] | p.axes[3]) != 0;
    if (!cached) {
      Vec3 W, H;
      const float* sc = p.angle ? SinCos(p.angle) : nullptr;
      auto velocity = [&] { return FastNormalise(local ? sys.DirectionToWorld(p.velocity) : p.velocity); };
      // With forwardAxis set, all particles share one direction; otherwise each uses its own line
      // to the camera.
      auto viewDirection = [&] { return camera_.forwardAxis ? -camera_.forward : FastNormalise(camera_.position - P); };
      switch (def.orientation) {
        case 1: {
          const Vec3 V = velocity();
          Vec3 D = viewDirection();
          // Turning the view direction about the velocity rolls the quad around its long axis,
          // which stays along the velocity.
          if (sc) D = TurnAbout(D, V, sc);
          H = V;
          W = FastNormalise(Cross(D, V));
          break;
        }
        case 2: {
          const Vec3 V = velocity();
          W = FastNormalise(Cross(V, camera_.up));
          if (sc) W = TurnAbout(W, V, sc);
          // Both axes are perpendicular to the velocity, so the quad faces along the direction of
          // travel.
          H = Cross(V, W);
          break;
        }
        case 3: {
          const Vec3 V = velocity();
          H = V;
          W = FastNormalise(Cross(def.fixedAxis, V));
          if (sc) {
            // The quad's own normal, so the spin turns both axes within its plane.
            const Vec3 axis = Cross(V, W);
            W = TurnAbout(W, axis, sc);
            H = TurnAbout(H, axis, sc);
          }
          break;
        }
        case 4:
          W = w4, H = h4;
          if (sc) W = TurnAbout(W, n4, sc), H = TurnAbout(H, n4, sc);
          break;
        default: {
          // Facing the camera (mode 0; modes without axes of their own are drawn the same way).
          const Vec3 D = viewDirection();
          H = Cross(D, camera_.right);
          // Must come before W is derived, so that the width axis follows the turned height axis.
          if (sc) H = TurnAbout(H, D, sc);
          W = Cross(D, H);
          break;
        }
      }
      p.axes[0] = EncodeAxis(W.x), p.axes[1] = EncodeAxis(W.y), p.axes[2] = EncodeAxis(W.z);
      p.axes[3] = EncodeAxis(H.x), p.axes[4] = EncodeAxis(H.y), p.axes[5] = EncodeAxis(H.z);
    }
    // Even fresh axes are read back from their bytes, so a quad does not shift when a later frame
    // reuses them.
    const Vec3 W{SignedByte(p.axes[0]), SignedByte(p.axes[1]), SignedByte(p.axes[2])};
    const Vec3 H{SignedByte(p.axes[3]), SignedByte(p.axes[4]), SignedByte(p.axes[5])};

    // One value drives both variations, so width and height deviate together.
    const float v = SignedUnit(p.seed * kMul1);
    const float width = key.width + def.sizeVariationX * v;
    const float height = key.height + def.sizeVariationY * v;
    const Vec3 across = W * width, up = H * height;
    // The pivot is a fraction of the quad: with k at 1, a pivot of 0.5 and a width of 2, the
    // corners lie 1 unit either side of P.
    const Vec3 base = P - across * key.pivotU - up * key.pivotV;
    const Vec3 A = Mul(k, across), B = Mul(k, up);
    const Vec3 corners[4] = {base, base + A, base + B, base + A + B};
    const TexRect& r = def.rects[keyIndex];
    // Texture coordinates run against the axes: the base corner takes (u1, v1), and u falls along
    // A while v falls along B.
    const std::uint16_t uv[4][2] = {{r.u1, r.v1}, {r.u0, r.v1}, {r.u1, r.v0}, {r.u0, r.v0}};
    const std::uint32_t colour = MultiplyColour(key.colour, m);
    for (std::uint32_t c = 0; c < 4; ++c) {
      const std::uint32_t n = counters_.vertexCount + c;
      const float xyz[3] = {corners[c].x, corners[c].y, corners[c].z};
      std::memcpy(out.ptr[0] + n * out.stride[0], xyz, sizeof xyz);
      std::memcpy(out.ptr[1] + n * out.stride[1], &colour, 4);
      std::memcpy(out.ptr[2] + n * out.stride[2], uv[c], 4);
      std::memcpy(out.ptr[3] + n * out.stride[3], &key.frame, 2);
    }
    counters_.vertexCount += 4;
    // The six indices were already written by WriteQuadIndices in the same quad order, so they
    // only need counting.
    counters_.indexCount += 6;
  }
}

}  // namespace ps
