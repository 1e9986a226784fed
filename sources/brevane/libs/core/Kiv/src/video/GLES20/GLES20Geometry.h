#pragma once
// The engine's GPU mesh: a vertex count, an optional 16-bit index buffer and named vertex streams
// in OpenGL ES buffers, filled by mapping. This holds the layout, mapping and upload that the
// driver's built-in geometries need; drawing and linked data build on it.
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/KivString.h"

namespace kiv::video {

class RenderItem;
class Material;
class ShaderVariant;

struct GeometryStream {
  String name;
  std::int32_t semantic = 0;
  std::int32_t usage = 0;      // 0 static, 1 dynamic
  std::int32_t format = 0;     // 0 float, 1 u8, 2 s16, 3 s8n, 4 u8n, 5 s16n, 6 u16n
  std::int32_t components = 0;
  std::uint32_t stride = 0;    // bytes per vertex of this stream
  std::uint32_t buffer = 0;    // GL buffer name
  std::vector<std::uint8_t> data;
};

class GLES20Geometry {
 public:
  GLES20Geometry();
  ~GLES20Geometry();
  GLES20Geometry(const GLES20Geometry&) = delete;
  GLES20Geometry& operator=(const GLES20Geometry&) = delete;

  void SetPrimitiveType(std::uint8_t type) { primitiveType_ = type; }
  std::uint8_t GetPrimitiveType() const { return primitiveType_; }
  void SetVertexCount(std::uint32_t n) { vertexCount_ = n; }
  std::uint32_t GetVertexCount() const { return vertexCount_; }
  void SetIndexCount(std::uint32_t n) { indexCount_ = n; }
  std::uint32_t GetIndexCount() const { return indexCount_; }
  void SetIndicesDynamic(bool on) { indicesDynamic_ = on; }
  void SetKeepCopy(bool on) { keepCopy_ = on; }
  // Declares a vertex stream; false for a duplicate name or semantic.
  bool SetStream(const String& name, std::int32_t semantic, std::int32_t usage, std::int32_t format,
                 std::int32_t components);
  std::int32_t FindStream(const String& name) const;
  std::size_t StreamCount() const { return streams_.size(); }
  const GeometryStream& Stream(std::size_t i) const { return streams_[i]; }
  // Allocates the CPU storage of the declared layout.
  bool FinishLayout();
  // Writable stream memory and its stride (null for a bad index or before the layout).
  std::uint8_t* MapAttribute(std::size_t stream, std::uint32_t* stride);
  std::uint16_t* MapIndices();
  // Uploads what was mapped into GL buffers; the CPU copies stay only with keep-copy set.
  void UnmapAll();
  // The data of the last upload while the CPU copy is kept.
  const std::vector<std::uint16_t>& Indices() const { return indices_; }
  std::int32_t GetId() const { return id_; }
  // Draw jobs that refer to the geometry (recording adds, release removes).
  void AddUse(bool add) { useCount_.fetch_add(add ? 1 : -1, std::memory_order_acq_rel); }
  bool IsInUse() const { return useCount_.load(std::memory_order_acquire) > 0; }
  // Draws the item's range with the vertex inputs of the material's pass that the variant has
  // active; `mask` is the driver's enabled-attribute mask (locations 0-7), read and updated.
  void Draw(const RenderItem& item, const Material& material, std::uint32_t pass, const ShaderVariant& variant,
            std::uint32_t& mask);
  std::uint32_t GetIndexBuffer() const { return indexBuffer_; }

 private:
  bool keepCopy_ = true;
  std::int32_t id_ = 0;
  std::uint8_t primitiveType_ = 3;
  std::uint32_t vertexCount_ = 0;
  std::uint32_t indexCount_ = 0;
  bool indicesDynamic_ = false;
  bool laidOut_ = false;
  std::vector<GeometryStream> streams_;
  std::vector<std::uint16_t> indices_;
  std::uint32_t indexBuffer_ = 0;
  std::atomic<std::int64_t> useCount_{0};
};

}  // namespace kiv::video
