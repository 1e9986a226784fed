#pragma once
// The engine's GPU mesh: a vertex count, an optional 16-bit index buffer and named vertex streams
// in OpenGL ES buffer objects, filled by mapping.
//
// Streams of usage 0 are interleaved in one static buffer, usage 1 in one dynamic buffer, usage 2
// each in a buffer of its own. A mapping hands out either mapped GPU memory or a CPU copy that is
// uploaded when it is unmapped, as the GPU's map-buffer features and the persistent flag decide.
// A geometry can borrow the indices or a stream of another geometry ("linked" data).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"

namespace kiv::video {

class GLES20Geometry;
class Material;
class RenderItem;
class ShaderVariant;

enum VertexSemantic : std::uint8_t {
  kSemanticPositions = 0,
  kSemanticNormals = 1,
  kSemanticTangents0 = 2,
  kSemanticTangents1 = 3,
  kSemanticTangents2 = 4,
  kSemanticTangents3 = 5,
  kSemanticColors = 6,
  kSemanticUv0 = 7,
  kSemanticUv1 = 8,
  kSemanticUv2 = 9,
  kSemanticUv3 = 10,
  kSemanticNodeIndices = 11,
  kSemanticNodeWeights = 12,
  kSemanticNamed = 13,  // matched by the name of the program's input
};
constexpr std::uint32_t kVertexSemanticCount = 14;

// Component type of a stream: 0 float, 1 u8, 2 s16, 3 s8 normalised, 4 u8 normalised,
// 5 s16 normalised, 6 u16 normalised.
enum VertexFormat : std::uint8_t {
  kVertexFloat = 0,
  kVertexUByte = 1,
  kVertexShort = 2,
  kVertexByteNorm = 3,
  kVertexUByteNorm = 4,
  kVertexShortNorm = 5,
  kVertexUShortNorm = 6,
};

// 0 lines, 1 line loop, 2 line strip, 3 triangles, 4 triangle strip, 5 triangle fan, 6 points.
enum PrimitiveType : std::uint8_t {
  kLines = 0,
  kLineLoop = 1,
  kLineStrip = 2,
  kTriangles = 3,
  kTriangleStrip = 4,
  kTriangleFan = 5,
  kPoints = 6,
};

// Bytes of one component of a format (0 for values outside the table).
std::uint32_t VertexFormatSize(std::uint32_t format);
// Primitives that n vertices (or indices) make.
std::uint32_t PrimitiveCount(std::uint32_t type, std::uint32_t n);

// A buffer's mapping state and CPU copy.
struct GeometryBufferState {
  std::uint8_t* mapped = nullptr;
  std::uint32_t mappedSize = 0;
  std::uint32_t name = 0;  // GL buffer name
  bool mappedForWriting = false;
  std::vector<std::uint8_t> copy;
  std::uint32_t copyCapacity = 0;
};

struct GeometryStream {
  std::int32_t link = -1;                  // stream index in the linked geometry, -1 for own data
  std::shared_ptr<GLES20Geometry> linked;  // empty: this geometry
  std::uint32_t buffer = 0;                // GL buffer name holding the stream
  bool separate = false;                   // the stream has its own buffer (usage 2)
  std::uint32_t componentSize = 0;
  std::uint32_t offset = 0;        // byte offset inside a vertex
  std::uint8_t* mapped = nullptr;  // mapped pointer (buffer pointer plus offset)
  std::uint32_t mappedSize = 0;
  bool mappedForWriting = false;
  bool dirty = false;
  GeometryBufferState own;  // the buffer of a separate stream
  float factor = 1.0f;
  String name;
  std::uint8_t semantic = kSemanticNamed;
  std::uint8_t format = kVertexFloat;
  bool enabled = true;
  std::uint8_t usage = 0;  // 0 static, 1 dynamic, 2 separate
  std::uint32_t components = 0;
  std::uint32_t stride = 0;
};

// The description part of a stream.
struct GeometryStreamDesc {
  String name;
  std::uint8_t semantic = kSemanticNamed;
  std::uint8_t format = kVertexFloat;
  bool enabled = true;
  std::uint8_t usage = 0;
  std::uint32_t components = 0;
  std::uint32_t stride = 0;
  std::uint32_t offset = 0;
};

// One vertex input of a program variant, as frame execution hands it to Draw: the attribute
// location, the stream binding and the input's name (for named streams).
struct GeometryInput {
  std::int32_t location = 0;
  std::uint8_t semantic = kSemanticNamed;
  String name;
};

class GLES20Geometry {
 public:
  GLES20Geometry();
  virtual ~GLES20Geometry();
  GLES20Geometry(const GLES20Geometry&) = delete;
  GLES20Geometry& operator=(const GLES20Geometry&) = delete;

  virtual void ReleaseIndexCopy();
  virtual std::int32_t GetId() const { return id_; }
  virtual void SetPrimitiveType(std::uint8_t type);
  virtual std::uint8_t GetPrimitiveType() const { return primitiveType_; }
  virtual void SetVertexCount(std::uint32_t n);
  virtual std::uint32_t GetVertexCount() const { return vertexCount_; }
  virtual void SetIndexCount(std::uint32_t n);
  virtual std::uint32_t GetIndexCount() const { return indexCount_; }
  virtual std::uint32_t GetPrimitiveCount() const;
  virtual void SetIndicesDynamic(bool on);
  virtual bool AreIndicesDynamic() const { return indicesDynamic_; }
  virtual void LinkIndices(const std::shared_ptr<GLES20Geometry>& other);
  virtual void UnlinkIndices();
  // Declares a stream; its index, or -1 for a known name, a taken semantic or no components.
  virtual std::int32_t SetStream(const String& name, std::uint8_t semantic, std::uint8_t usage, std::uint8_t format,
                                 std::uint32_t components);
  virtual void LinkStream(const String& name, std::uint8_t semantic, const std::shared_ptr<GLES20Geometry>& other,
                          const String& otherName);
  virtual std::int32_t FindStream(const String& name) const;
  virtual std::int32_t FindStreamBySemantic(std::uint8_t semantic) const;
  virtual void SetStreamEnabled(std::int32_t index, bool on);
  virtual void SetStreamFactor(std::int32_t index, float factor);
  virtual float GetStreamFactor(std::int32_t index) const;
  virtual bool HasStaticStreams() const { return hasStaticStreams_; }
  virtual bool HasDynamicStreams() const { return hasDynamicStreams_; }
  virtual void FinishLayout();
  virtual std::uint32_t GetStreamCount() const { return static_cast<std::uint32_t>(streams_.size()); }
  // The description of a stream, following links to the stream that owns the data.
  virtual GeometryStreamDesc GetStream(std::int32_t index) const;
  virtual std::uint16_t* MapIndices(bool write);
  virtual void UnmapIndices();
  // The stream's first element, or null; the typed form only changes the pointer type.
  virtual std::uint8_t* MapAttribute(std::int32_t index, bool write);
  template <class T>
  T* MapAttributeAs(std::int32_t index, bool write) {
    return reinterpret_cast<T*>(MapAttribute(index, write));
  }
  virtual void UnmapAttribute(std::int32_t index);
  virtual void UnmapAll();
  virtual std::uint32_t GetLastDrawnFrame() const { return lastDrawnFrame_; }
  virtual bool IsInUse() const { return useCount_.load() > 0; }
  virtual void SetPersistent(bool on) { persistent_ = on; }
  virtual bool IsPersistent() const { return persistent_; }
  virtual void AddUse(bool add) { useCount_.fetch_add(add ? 1 : -1); }

  // Draws the item's range with the vertex inputs of the material's pass (in the pass's order)
  // that the variant has active; `mask` is the driver's enabled-attribute mask, read and updated.
  void Draw(const RenderItem& item, const Material& material, std::uint32_t pass, const ShaderVariant& variant,
            std::uint32_t& mask);
  // The same with the inputs already gathered: the range of the item (first element and count;
  // 0 and 0: everything) or an explicit range.
  void Draw(const RenderItem& item, const std::vector<GeometryInput>& inputs, std::uint32_t& mask);
  void Draw(std::uint32_t first, std::uint32_t count, const std::vector<GeometryInput>& inputs, std::uint32_t& mask);

  void SetKeepIndexCopy(bool on) { keepIndexCopy_ = on; }
  // A tag value and a flag byte that the creator hands over (model loads pass theirs on); kept
  // for the driver's own use, 0 unless set.
  void SetTag(std::uint8_t tag) { tag_ = tag; }
  std::uint8_t GetTag() const { return tag_; }
  void SetFlagByte(std::uint8_t flags) { flagByte_ = flags; }
  std::uint8_t GetFlagByte() const { return flagByte_; }
  // The full record of a stream (own data, no links followed); null for a bad index.
  const GeometryStream* Stream(std::int32_t index) const;
  // The GL buffer holding the indices that draws use (the owner's for linked indices).
  std::uint32_t GetIndexBuffer() const;
  std::uint32_t GetVertexCapacity() const { return vertexCapacity_; }
  // Whether the geometry's mappings go through CPU copies.
  bool UsesCpuCopies() const;
  bool HasIndexCopy() const { return !index_.own.copy.empty(); }

 private:
  struct IndexRecord {
    std::int32_t link = -1;
    std::shared_ptr<GLES20Geometry> linked;
    bool created = false;
    bool dirty = false;
    GeometryBufferState own;
  };

  GLES20Geometry* IndexOwner();
  const GLES20Geometry* IndexOwner() const;
  // The geometry and index of the stream that owns the data behind `index` (links followed).
  bool Owner(std::int32_t index, const GLES20Geometry*& owner, std::int32_t& ownerIndex) const;
  GeometryBufferState& BufferOf(GeometryStream& stream);
  bool MapBuffer(GeometryBufferState& buffer, std::uint32_t target, std::uint32_t usage, std::uint32_t bytes,
                 std::uint32_t copyBytes, bool write, std::uint32_t copyCapacity);
  void UnmapBuffer(GeometryBufferState& buffer, std::uint32_t target, std::uint32_t usage, bool dynamicStat,
                   bool keepCopy);
  bool BindInputs(const std::vector<GeometryInput>& inputs, std::uint32_t& mask);

  bool keepIndexCopy_ = false;
  std::int32_t id_ = 0;
  std::uint8_t primitiveType_ = kTriangles;
  std::uint32_t vertexCount_ = 0;
  std::uint32_t indexCount_ = 0;
  bool indicesDynamic_ = false;
  std::vector<GeometryStream> streams_;
  bool hasStaticStreams_ = false;
  bool hasDynamicStreams_ = false;
  bool layoutFinished_ = false;
  std::uint32_t indexCapacity_ = 0;
  std::uint32_t vertexCapacity_ = 0;
  GeometryBufferState static_;
  GeometryBufferState dynamic_;
  IndexRecord index_;
  std::int32_t semanticTable_[kVertexSemanticCount];
  std::uint32_t lastDrawnFrame_ = 0;
  std::atomic<std::int64_t> useCount_{0};
  bool persistent_ = false;
  std::uint8_t tag_ = 0;
  std::uint8_t flagByte_ = 0;
};

}  // namespace kiv::video
