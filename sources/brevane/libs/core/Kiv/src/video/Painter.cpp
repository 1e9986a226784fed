#include "video/Painter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

#include "core/FloatCompare.h"
#include "core/Log.h"
#include "core/Matrix4.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/technique/RenderTechnique.h"
#include "video/texture/TextureLoader.h"

namespace kiv::video {

namespace {

constexpr float kEpsilon = kFloatEpsilon;
constexpr float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Exactly the identity: a product with it is the other matrix, bit for bit (finite entries).
bool IsExactIdentity(const float m[16]) {
  bool same = true;
  for (int i = 0; i < 16; ++i) same &= m[i] == kIdentityMatrix[i];
  return same;
}

template <class T>
void Put(std::uint8_t*& at, T value) {
  std::memcpy(at, &value, sizeof(T));
  at += sizeof(T);
}

template <class T>
T Get(const std::uint8_t*& at) {
  T value;
  std::memcpy(&value, at, sizeof(T));
  at += sizeof(T);
  return value;
}

std::uint32_t CommandBytes(std::uint8_t kind) {
  return kind == Painter::kKindLine   ? Painter::kLineCommandBytes
         : kind == Painter::kKindQuad ? Painter::kQuadCommandBytes
                                      : Painter::kTriangleCommandBytes;
}

// A recorded triangle or quad vertex: position (12 bytes), texture coordinates (8), colour (4).
constexpr std::uint32_t kTriangleVertexBytes = 24;
static_assert(offsetof(PainterVertex, x) == 0 && offsetof(PainterVertex, y) == 4 && offsetof(PainterVertex, z) == 8 &&
              offsetof(PainterVertex, u) == 12 && offsetof(PainterVertex, v) == 16);

// A stored colour: red and blue exchange places, so the bytes in memory read R, G, B, A.
constexpr std::uint32_t SwapRedBlue(std::uint32_t colour) {
  return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16);
}

// Writable stream memory of a mapped geometry with its stride.
struct MappedStream {
  std::uint8_t* data = nullptr;
  std::uint32_t stride = 0;
  std::uint8_t* At(std::uint32_t vertex) const { return data + static_cast<std::size_t>(vertex) * stride; }
};

MappedStream MapStream(GLES20Geometry& geometry, const char* name) {
  MappedStream stream;
  const std::int32_t index = geometry.FindStream(String(name));
  if (index < 0) return stream;
  stream.data = geometry.MapAttribute(index, true);
  stream.stride = geometry.GetStream(index).stride;
  return stream;
}

// Splits a run into render items wherever the commands' material and camera pair changes. An item
// covers the run's indices (vertices, for lines) from where it opened to where it closed.
class ItemSplitter {
 public:
  explicit ItemSplitter(std::vector<RenderItem>& items) : items_(items) {}

  // Whether the command with this header starts a new item.
  bool Starts(const std::uint8_t* header) const { return Pair(header) != key_; }
  // Ends the open item, if any, at `end`.
  void Close(std::uint32_t end) {
    if (count_ == 0) return;
    RenderItem& item = items_[count_ - 1];
    item.firstIndex = static_cast<std::int32_t>(first_);
    item.indexCount = static_cast<std::int32_t>(end - first_);
  }
  // Opens an item for the command with this header, starting at `first`.
  void Open(const std::uint8_t* header, std::uint32_t first) {
    if (count_ >= items_.size()) items_.resize(items_.size() + 10);
    RenderItem& item = items_[count_++];
    item.ownerValues[0] = header[1];
    item.ownerValues[1] = static_cast<std::int8_t>(header[2]);
    first_ = first;
    key_ = Pair(header);
  }
  std::size_t Count() const { return count_; }

 private:
  static std::int32_t Pair(const std::uint8_t* header) { return header[1] | (header[2] << 8); }

  std::vector<RenderItem>& items_;
  std::size_t count_ = 0;
  std::uint32_t first_ = 0;
  std::int32_t key_ = -1;
};

}  // namespace

// Calls one of the painter's methods when the driver notifies it.
class Painter::Listener final : public DriverListener {
 public:
  Listener(Painter* painter, void (Painter::*call)()) : painter_(painter), call_(call) {}
  void Notify() override { (painter_->*call_)(); }

 private:
  Painter* painter_;
  void (Painter::*call_)();
};

// --- transforms -------------------------------------------------------------------------------

void PainterTransform::Set(const float m[16]) {
  std::copy(m, m + 16, matrix);
  // A turned or scaled matrix already differs in its first entries, so the test stops early.
  bool differs = false;
  for (int i = 0; i < 16 && !differs; ++i) differs = std::fabs(m[i] - kIdentityMatrix[i]) > kEpsilon;
  active = differs ? 1 : 0;
  affine = (NearlyEqual(m[3], 0) && NearlyEqual(m[7], 0) && NearlyEqual(m[11], 0) && NearlyEqual(m[15], 1)) ? 1 : 0;
}

void PainterTransform::Apply(float& x, float& y, float& z) const {
  const float* m = matrix;
  float nx = m[0] * x + m[4] * y + m[8] * z + m[12];
  float ny = m[1] * x + m[5] * y + m[9] * z + m[13];
  float nz = m[2] * x + m[6] * y + m[10] * z + m[14];
  if (!affine) {
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    if (std::fabs(w) > kEpsilon) {
      nx /= w;
      ny /= w;
      nz /= w;
    }
  }
  x = nx;
  y = ny;
  z = nz;
}

namespace {

// Whether a transform holds these very bits already: setting them again would leave every flag and
// the product as they are, since both depend on the matrices alone.
bool Holds(const PainterTransform& transform, const float m[16]) {
  return std::memcmp(m, transform.matrix, sizeof transform.matrix) == 0;
}

}  // namespace

void Painter::SetTransform(const float m[16]) {
  if (Holds(transform_, m)) return;
  transform_.Set(m);
  UpdateCombined();
}

void Painter::SetPostClipTransform(const float m[16]) {
  if (Holds(postClipTransform_, m)) return;
  postClipTransform_.Set(m);
  UpdateCombined();
}

void Painter::SetTransforms(const float transform[16], const float postClip[16]) {
  const bool transformHeld = Holds(transform_, transform), postClipHeld = Holds(postClipTransform_, postClip);
  if (transformHeld && postClipHeld) return;
  if (!transformHeld) transform_.Set(transform);
  if (!postClipHeld) postClipTransform_.Set(postClip);
  UpdateCombined();
}

void Painter::RestoreTransforms(const PainterTransform& transform, const PainterTransform& postClip) {
  // Both were made by Set, which would find the same flags again.
  transform_ = transform;
  postClipTransform_ = postClip;
  UpdateCombined();
}

void Painter::UpdateCombined() {
  if (!transform_.active && !postClipTransform_.active) {
    combinedTransform_.active = 0;
    return;
  }
  // A container that turns its content sets the transform and leaves the post-clip one at the
  // identity, many times a frame: then the product is the transform itself.
  if (!postClipTransform_.active && IsExactIdentity(postClipTransform_.matrix)) {
    combinedTransform_ = transform_;
  } else if (!transform_.active && IsExactIdentity(transform_.matrix)) {
    combinedTransform_ = postClipTransform_;
  } else {
    float combined[16];
    Matrix4::Multiply(transform_.matrix, postClipTransform_.matrix, combined);
    combinedTransform_.Set(combined);
  }
  combinedTransform_.active = 1;
}

// --- geometry pools ---------------------------------------------------------------------------

std::shared_ptr<GLES20Geometry> GeometryPool::Get() {
  if (!factory) return nullptr;
  const Driver* driver = Driver::Instance();
  const std::uint32_t frame = driver ? driver->GetFrameNumber() : 0;
  for (const std::shared_ptr<GLES20Geometry>& geometry : geometries) {
    if (!geometry->IsInUse() && geometry->GetLastDrawnFrame() + kReuseAfterFrames < frame) return geometry;
  }
  if (geometries.size() >= maxCount) return nullptr;
  std::shared_ptr<GLES20Geometry> made = factory();
  if (made) geometries.push_back(made);
  return made;
}

std::shared_ptr<GLES20Geometry> Painter::MakePoolGeometry(bool triangles) {
  Driver* driver = Driver::Instance();
  std::shared_ptr<GLES20Geometry> geometry = driver ? driver->CreateGeometry() : nullptr;
  if (!geometry) return nullptr;
  geometry->SetVertexCount(vertexCapacity_);
  if (triangles) geometry->SetIndexCount(10000);
  geometry->SetPrimitiveType(triangles ? kTriangles : kLines);
  geometry->SetStream(String("positions"), kSemanticPositions, 1, kVertexFloat, 3);
  if (triangles) geometry->SetStream(String("uv0"), kSemanticUv0, 1, kVertexFloat, 2);
  geometry->SetStream(String("colors"), kSemanticColors, 1, kVertexUByteNorm, 4);
  geometry->FinishLayout();
  // Map once so that storage exists.
  for (std::uint32_t i = 0; i < geometry->GetStreamCount(); ++i)
    geometry->MapAttribute(static_cast<std::int32_t>(i), true);
  if (triangles) geometry->MapIndices(true);
  geometry->UnmapAll();
  return geometry;
}

// --- life cycle -------------------------------------------------------------------------------

const float* Painter::ArcTable() {
  static const std::vector<float> table = [] {
    std::vector<float> entries(kArcTableSize * 2);
    for (std::uint32_t k = 0; k < kArcTableSize; ++k) {
      const double theta = 2.0 * std::numbers::pi * k / kArcTableSize;
      entries[2 * k] = static_cast<float>(std::cos(theta));
      entries[2 * k + 1] = static_cast<float>(std::sin(theta));
    }
    return entries;
  }();
  return table.data();
}

Painter::Painter(std::uint16_t vertexCapacity, std::uint32_t triangleGeometries, std::uint32_t lineGeometries)
    : vertexCapacity_(vertexCapacity) {
  commands_.resize(16384);
  trianglePool_.maxCount = std::max<std::uint32_t>(triangleGeometries, 1);
  linePool_.maxCount = std::max<std::uint32_t>(lineGeometries, 1);
  ArcTable();
}

Painter::~Painter() {
  if (Driver* driver = Driver::Instance()) {
    Flush();
    if (flushListener_) driver->RemoveListener(flushListener_.get());
    if (reinitListener_) driver->RemoveListener(reinitListener_.get());
  }
  trianglePool_.Clear();
  linePool_.Clear();
}

void Painter::Begin() {
  if (begun_) return;
  begun_ = 1;
  if (materials_.empty() || !materials_.front().technique || materials_.front().PassCount() == 0) {
    Material primitive;
    primitive.SetTechnique(String(Material::kPrimitiveTechnique));
    if (primitive.PassCount() > 0) {
      // Blending, culling, depth test and depth write off.
      primitive.passes[0].renderState.flags &= static_cast<std::uint8_t>(~0x0Fu);
      primitive.SampleWhiteWhenUntextured();
    }
    if (materials_.empty()) {
      SetMaterial(primitive);
    } else {
      materials_.front() = primitive;
    }
  }
  trianglePool_.factory = [this] { return MakePoolGeometry(true); };
  linePool_.factory = [this] { return MakePoolGeometry(false); };
  // The driver flushes the painter at the end of every frame, before it commits the frame's jobs,
  // and resets it when it (re)creates its resources.
  flushListener_ = std::make_unique<Listener>(this, &Painter::Flush);
  reinitListener_ = std::make_unique<Listener>(this, &Painter::OnReinit);
  if (Driver* driver = Driver::Instance()) {
    driver->AddEndFrameListener(flushListener_.get());
    driver->AddInitListener(reinitListener_.get());
  }
}

void Painter::OnReinit() {
  if (Driver::Instance()) Flush();
  KeepCurrentState();
  trianglePool_.Clear();
  linePool_.Clear();
}

// --- state ------------------------------------------------------------------------------------

void Painter::SetMaterial(const Material& material) {
  if (!materials_.empty()) {
    if (!begun_) Begin();
    const Material& current = materialIndex_ == 255 ? emptyMaterial_ : materials_[materialIndex_];
    if (material.Equals(current)) return;
    // A material made current after the last command and replaced before the next one colours
    // nothing: it leaves the list, and when the new one equals the material before it, that entry
    // becomes current again, so the commands on both sides share one entry and one render item.
    if (currentUnused_ && materials_.size() > 1 && materialIndex_ + 1u == materials_.size()) {
      materials_.pop_back();
      materialIndex_ = static_cast<std::uint8_t>(materials_.size() - 1);
      currentUnused_ = false;
      if (material.Equals(materials_.back())) return;
    }
  }
  if (materials_.size() > kListLimit) Flush();
  materials_.push_back(material);
  materialIndex_ = static_cast<std::uint8_t>(materials_.size() - 1);
  currentUnused_ = true;
}

void Painter::SetCamera(const View* camera) {
  if (!camera) {
    cameraIndex_ = -1;
    return;
  }
  if (cameraIndex_ >= 0 && !cameras_.empty()) {
    const View& current = cameras_.back();
    if (std::equal(current.bounds, current.bounds + 4, camera->bounds)) {
      const float* x = current.viewProjection;
      const float* y = camera->viewProjection;
      bool same = true;
      for (int i = 0; i < 16 && same; ++i) same = NearlyEqual(x[i], y[i]);
      if (same) return;
    }
  }
  if (cameras_.size() > kListLimit) Flush();
  cameras_.push_back(*camera);
  cameraIndex_ = static_cast<std::int8_t>(cameras_.size() - 1);
}

void Painter::KeepCurrentState() {
  currentUnused_ = false;
  if (materials_.empty()) {
    materials_.emplace_back();
  } else {
    if (materials_.size() > 1) materials_.front() = materials_.back();
    materials_.resize(1);
  }
  materialIndex_ = 0;
  if (cameraIndex_ >= 0 && !cameras_.empty()) {
    if (cameras_.size() > 1) cameras_.front() = cameras_.back();
    cameras_.resize(1);
    cameraIndex_ = 0;
  } else {
    cameras_.clear();
    cameraIndex_ = -1;
  }
}

// --- recording --------------------------------------------------------------------------------

std::uint8_t* Painter::Reserve(std::uint32_t bytes) {
  const std::uint32_t at = writeLength_;
  writeLength_ += bytes;
  if (commands_.size() < writeLength_) commands_.resize(writeLength_);
  return commands_.data() + at;
}

void Painter::WriteHeader(std::uint8_t* at, std::uint8_t kind) {
  currentUnused_ = false;
  at[0] = kind;
  at[1] = materialIndex_;
  at[2] = static_cast<std::uint8_t>(cameraIndex_);
  at[3] = 0;
}

std::uint32_t Painter::StoredColour(std::uint32_t colour) const {
  if (colourMultiplier != -1) {
    const auto m = static_cast<std::uint32_t>(colourMultiplier);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const float c = static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
      const float k = static_cast<float>((m >> shift) & 0xFF) / 255.0f;
      out |= static_cast<std::uint32_t>(c * k * 255.0f) << shift;
    }
    colour = out;
  }
  return SwapRedBlue(colour);
}

void Painter::OpenOrExtendRun(std::uint8_t kind, std::uint32_t bytes) {
  const bool extends =
      kind == kKindLine ? lastKind_ == kKindLine : (lastKind_ == kKindQuad || lastKind_ == kKindTriangle);
  // A run holds no more commands than one geometry takes; the next ones open a run of their own
  // (and are drawn from the next geometry) instead of being left out at the flush.
  const std::uint32_t limit = kind == kKindLine ? kMaxLinesPerRun : kMaxQuadsPerRun;
  if (extends && !runs_.empty() && runs_.back().count < limit) {
    ++runs_.back().count;
    runs_.back().bytes += bytes;
  } else {
    runs_.push_back({kind, 1, bytes});
  }
  lastKind_ = kind;
}

void Painter::Record(std::uint8_t kind, std::initializer_list<const PainterVertex*> vertices) {
  if (!begun_) Begin();
  const std::uint32_t bytes = CommandBytes(kind);
  std::uint8_t* at = Reserve(bytes);
  WriteHeader(at, kind);
  at += 4;
  // The corners of one shape mostly share a colour: it is converted once for them.
  std::uint32_t lastColour = 0, lastStored = 0;
  bool converted = false;
  for (const PainterVertex* v : vertices) {
    Put(at, v->x);
    Put(at, v->y);
    Put(at, v->z);
    if (kind != kKindLine) {
      Put(at, v->u);
      Put(at, v->v);
    }
    if (!converted || v->colour != lastColour) {
      lastColour = v->colour;
      lastStored = StoredColour(lastColour);
      converted = true;
    }
    Put(at, lastStored);
  }
  OpenOrExtendRun(kind, bytes);
}

void Painter::ExtendQuadRuns(std::uint32_t count) {
  while (count > 0) {
    const bool extends = lastKind_ == kKindQuad || lastKind_ == kKindTriangle;
    std::uint32_t take = 0;
    if (extends && !runs_.empty() && runs_.back().count < kMaxQuadsPerRun) {
      take = std::min(count, kMaxQuadsPerRun - runs_.back().count);
      runs_.back().count += take;
      runs_.back().bytes += take * kQuadCommandBytes;
    } else {
      take = std::min(count, kMaxQuadsPerRun);
      runs_.push_back({kKindQuad, take, take * kQuadCommandBytes});
    }
    lastKind_ = kKindQuad;
    count -= take;
  }
}

void Painter::DrawQuadList(const PainterVertex* vertices, std::uint32_t quadCount) {
  if (!vertices || quadCount == 0) return;
  if (ClippingApplies()) {
    for (std::uint32_t q = 0; q < quadCount; ++q, vertices += 4)
      DrawQuad(vertices[0], vertices[1], vertices[2], vertices[3]);
    return;
  }
  if (!begun_) Begin();
  std::uint8_t header[4];
  WriteHeader(header, kKindQuad);
  // The common case, no transform and no colour multiplier, is a plain copy with the colour's red
  // and blue exchanged; otherwise each point goes through the transform and StoredColour, which
  // depends on the colour alone, so one conversion serves every vertex of that colour.
  const bool plain = !combinedTransform_.active && colourMultiplier == -1;
  std::uint32_t lastColour = vertices[0].colour;
  std::uint32_t lastStored = StoredColour(lastColour);
  // At most a run's worth a step, so the byte counts stay far from overflowing.
  while (quadCount > 0) {
    const std::uint32_t quads = std::min(quadCount, kMaxQuadsPerRun);
    std::uint8_t* at = Reserve(quads * kQuadCommandBytes);
    const PainterVertex* const end = vertices + 4 * static_cast<std::size_t>(quads);
    for (; vertices != end; vertices += 4) {
      std::memcpy(at, header, 4);
      at += 4;
      for (int k = 0; k < 4; ++k, at += kTriangleVertexBytes) {
        const PainterVertex& v = vertices[k];
        if (plain) {
          // x, y, z, u and v lie in a row at the start of the vertex, as a command holds them.
          std::memcpy(at, &v, 20);
          const std::uint32_t stored = SwapRedBlue(v.colour);
          std::memcpy(at + 20, &stored, 4);
          continue;
        }
        float x = v.x, y = v.y, z = v.z;
        if (combinedTransform_.active) combinedTransform_.Apply(x, y, z);
        std::memcpy(at, &x, 4);
        std::memcpy(at + 4, &y, 4);
        std::memcpy(at + 8, &z, 4);
        std::memcpy(at + 12, &v.u, 4);
        std::memcpy(at + 16, &v.v, 4);
        if (v.colour != lastColour) {
          lastColour = v.colour;
          lastStored = StoredColour(lastColour);
        }
        std::memcpy(at + 20, &lastStored, 4);
      }
    }
    ExtendQuadRuns(quads);
    quadCount -= quads;
  }
}

void Painter::AddLine(const PainterVertex& a, const PainterVertex& b) { Record(kKindLine, {&a, &b}); }

void Painter::AddTriangle(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c) {
  Record(kKindTriangle, {&a, &b, &c});
}

void Painter::AddQuad(const PainterVertex& a, const PainterVertex& b, const PainterVertex& c, const PainterVertex& d) {
  Record(kKindQuad, {&a, &b, &c, &d});
}

// --- flushing ---------------------------------------------------------------------------------

void Painter::FlushTriangleRun(const PainterRun& run) {
  const std::uint32_t n = std::min(run.count, kMaxQuadsPerRun);
  std::shared_ptr<GLES20Geometry> geometry = trianglePool_.Get();
  if (!geometry) return DropRun(run, trianglePool_);
  geometry->SetIndexCount(8 * n);
  geometry->SetVertexCount(4 * n);
  const MappedStream positions = MapStream(*geometry, "positions");
  const MappedStream uvs = MapStream(*geometry, "uv0");
  const MappedStream colours = MapStream(*geometry, "colors");
  std::uint16_t* indices = geometry->MapIndices(true);
  const bool mapped = positions.data && uvs.data && colours.data && indices;
  // A command's vertices (position, texture coordinates, colour: 24 bytes each) are laid out as
  // the interleaved streams hold them; then they go in with one copy a command.
  const bool packed = mapped && positions.stride == kTriangleVertexBytes && uvs.stride == kTriangleVertexBytes &&
                      colours.stride == kTriangleVertexBytes && uvs.data == positions.data + 12 &&
                      colours.data == positions.data + 20;

  const std::uint8_t* at = commands_.data() + readPosition_;
  std::uint32_t base = 0, index = 0;
  ItemSplitter split(items_);
  for (std::uint32_t c = 0; c < n; ++c) {
    const std::uint8_t kind = at[0];
    if (split.Starts(at)) {
      split.Close(index);
      index = (index + 1) & ~1u;  // every item starts at an even index
      split.Open(at, index);
    }
    const std::uint32_t corners = kind == kKindQuad ? 4 : 3;
    const std::uint8_t* v = at + 4;
    if (packed) {
      // Copies of a constant size: a size known only at run time makes the compiler emit a string
      // move, whose start-up costs more than the 72 or 96 bytes it moves.
      if (kind == kKindQuad)
        std::memcpy(positions.At(base), v, 4 * kTriangleVertexBytes);
      else
        std::memcpy(positions.At(base), v, 3 * kTriangleVertexBytes);
    } else {
      for (std::uint32_t k = 0; k < corners && mapped; ++k) {
        std::memcpy(positions.At(base + k), v, 12);
        std::memcpy(uvs.At(base + k), v + 12, 8);
        std::memcpy(colours.At(base + k), v + 20, 4);
        v += kTriangleVertexBytes;
      }
    }
    if (mapped) {
      const std::uint16_t b = static_cast<std::uint16_t>(base);
      std::uint16_t* out = indices + index;
      out[0] = b;
      out[1] = static_cast<std::uint16_t>(b + 1);
      out[2] = static_cast<std::uint16_t>(b + 2);
      if (kind == kKindQuad) {
        out[3] = b;
        out[4] = static_cast<std::uint16_t>(b + 2);
        out[5] = static_cast<std::uint16_t>(b + 3);
      }
    }
    index += kind == kKindQuad ? 6 : 3;
    base += corners;
    at += CommandBytes(kind);
  }
  split.Close(index);
  geometry->UnmapAll();
  SubmitItems(split.Count(), geometry);
}

void Painter::FlushLineRun(const PainterRun& run) {
  const std::uint32_t n = std::min(run.count, kMaxLinesPerRun);
  std::shared_ptr<GLES20Geometry> geometry = linePool_.Get();
  if (!geometry) return DropRun(run, linePool_);
  geometry->SetVertexCount(2 * n);
  const MappedStream positions = MapStream(*geometry, "positions");
  const MappedStream colours = MapStream(*geometry, "colors");
  const bool mapped = positions.data && colours.data;
  const std::uint8_t* at = commands_.data() + readPosition_;
  std::uint32_t vertex = 0;
  ItemSplitter split(items_);
  for (std::uint32_t c = 0; c < n; ++c) {
    if (split.Starts(at)) {
      split.Close(vertex);
      split.Open(at, vertex);
    }
    const std::uint8_t* v = at + 4;
    for (int k = 0; k < 2 && mapped; ++k) {
      std::memcpy(positions.At(vertex + k), v, 12);
      std::memcpy(colours.At(vertex + k), v + 12, 4);
      v += 16;
    }
    vertex += 2;
    at += kLineCommandBytes;
  }
  split.Close(vertex);
  geometry->UnmapAll();
  SubmitItems(split.Count(), geometry);
}

void Painter::DropRun(const PainterRun& run, const GeometryPool& pool) {
  if (droppedRunLogged_) return;
  droppedRunLogged_ = true;
  KIV_LOG(kLogWarning,
          "[Painter] a run of %u %s found none of its %zu geometries free (a geometry waits %u frames after its "
          "draw) and is not drawn; later drops are not logged",
          run.count, run.kind == kKindLine ? "lines" : "triangles and quads", pool.geometries.size(),
          GeometryPool::kReuseAfterFrames);
}

void Painter::SubmitItems(std::size_t count, const std::shared_ptr<GLES20Geometry>& geometry) {
  for (std::size_t i = 0; i < count; ++i) items_[i].SetGeometry(geometry);
  Driver* driver = Driver::Instance();
  for (std::size_t i = 0; i < count; ++i) {
    RenderItem& item = items_[i];
    const std::size_t material = static_cast<std::size_t>(item.ownerValues[0]);
    item.SetMaterial(material < materials_.size() ? &materials_[material] : nullptr);
    item.sphereRadius = 1.0e9f;
    const std::int32_t camera = item.ownerValues[1];
    if (camera >= 0 && static_cast<std::size_t>(camera) < cameras_.size()) {
      const View& c = cameras_[static_cast<std::size_t>(camera)];
      if (driver) driver->AddView(&c);
      std::copy(c.position, c.position + 3, item.sphereCentre);
      item.flags = static_cast<std::uint8_t>(item.flags & ~RenderItem::kFlagIgnoreDistance);
    } else {
      item.flags |= RenderItem::kFlagIgnoreDistance;
    }
    if (driver) {
      driver->SubmitJob(&item, nullptr, thread::kChannelRender);
      driver->FlushJobs();
    }
    // Items are reused by later flushes, after the material list may have moved: keep no pointer
    // into it (the next flush reads the item's readiness before it sets the material again).
    item.material = nullptr;
  }
}

void Painter::Flush() {
  if (writeLength_ > 0 && !runs_.empty()) {
    readPosition_ = 0;
    for (runIndex_ = 0; runIndex_ < runs_.size(); ++runIndex_) {
      const PainterRun run = runs_[runIndex_];
      // Items are reused from flush to flush.
      items_.resize(std::max<std::size_t>(items_.size(), 100));
      if (run.kind == kKindLine) {
        FlushLineRun(run);
      } else {
        FlushTriangleRun(run);
      }
      readPosition_ += run.bytes;
    }
  }
  runs_.clear();
  lastKind_ = -1;
  readPosition_ = 0;
  writeLength_ = 0;
  KeepCurrentState();
}

}  // namespace kiv::video
