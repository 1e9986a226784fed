#include "video/GLES20/GLES20Geometry.h"

#include <atomic>

#include "core/Log.h"
#include "video/Driver/RenderLane.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/ShaderVariant.h"
#include "video/Material.h"
#include "video/RenderItem.h"
#include "video/RenderTechnique.h"

namespace kiv::video {

namespace {
std::atomic<std::int32_t> next_geometry_id{0};
std::uint32_t FormatSize(std::int32_t format) {
  switch (format) {
    case 0: return 4;
    case 2: case 5: case 6: return 2;
    default: return 1;
  }
}
}  // namespace

GLES20Geometry::GLES20Geometry() : id_(next_geometry_id.fetch_add(1)) {}

GLES20Geometry::~GLES20Geometry() {
  std::vector<std::uint32_t> buffers;
  for (const GeometryStream& s : streams_) {
    if (s.buffer) buffers.push_back(s.buffer);
  }
  if (indexBuffer_) buffers.push_back(indexBuffer_);
  if (buffers.empty()) return;
  RunOnCallingLane([&buffers] {
    if (GLES20Interface* cache = GLES20Interface::Current()) {
      cache->DeleteBuffers(static_cast<std::int32_t>(buffers.size()), buffers.data());
    }
  });
}

bool GLES20Geometry::SetStream(const String& name, std::int32_t semantic, std::int32_t usage, std::int32_t format,
                               std::int32_t components) {
  for (const GeometryStream& s : streams_) {
    if (s.name == name || s.semantic == semantic) return false;
  }
  if (components < 1 || components > 4 || format < 0 || format > 6) return false;
  GeometryStream stream;
  stream.name = name;
  stream.semantic = semantic;
  stream.usage = usage;
  stream.format = format;
  stream.components = components;
  stream.stride = FormatSize(format) * static_cast<std::uint32_t>(components);
  streams_.push_back(stream);
  laidOut_ = false;
  return true;
}

std::int32_t GLES20Geometry::FindStream(const String& name) const {
  for (std::size_t i = 0; i < streams_.size(); ++i) {
    if (streams_[i].name == name) return static_cast<std::int32_t>(i);
  }
  return -1;
}

bool GLES20Geometry::FinishLayout() {
  for (GeometryStream& s : streams_) s.data.assign(static_cast<std::size_t>(s.stride) * vertexCount_, 0);
  indices_.assign(indexCount_, 0);
  laidOut_ = true;
  return true;
}

std::uint8_t* GLES20Geometry::MapAttribute(std::size_t stream, std::uint32_t* stride) {
  if (!laidOut_ || stream >= streams_.size()) return nullptr;
  GeometryStream& s = streams_[stream];
  if (s.data.size() != static_cast<std::size_t>(s.stride) * vertexCount_) s.data.assign(static_cast<std::size_t>(s.stride) * vertexCount_, 0);
  if (stride) *stride = s.stride;
  return s.data.data();
}

std::uint16_t* GLES20Geometry::MapIndices() {
  if (!laidOut_) return nullptr;
  if (indices_.size() != indexCount_) indices_.assign(indexCount_, 0);
  return indices_.data();
}

void GLES20Geometry::UnmapAll() {
  RunOnCallingLane([this] {
    GLES20Interface* cache = GLES20Interface::Current();
    if (!cache) return;
    for (GeometryStream& s : streams_) {
      if (s.data.empty()) continue;
      if (!s.buffer) gl.GenBuffers(1, &s.buffer);
      cache->BindBuffer(GL_ARRAY_BUFFER, s.buffer);
      cache->BufferData(GL_ARRAY_BUFFER, static_cast<std::intptr_t>(s.data.size()), s.data.data(),
                        s.usage == 1 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
      if (!keepCopy_) s.data.clear();
    }
    if (!indices_.empty()) {
      if (!indexBuffer_) gl.GenBuffers(1, &indexBuffer_);
      cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
      cache->BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<std::intptr_t>(indices_.size() * 2), indices_.data(),
                        indicesDynamic_ ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
      if (!keepCopy_) indices_.clear();
    }
  });
}

void GLES20Geometry::Draw(const RenderItem& item, const Material& material, std::uint32_t pass,
                          const ShaderVariant& variant, std::uint32_t& mask) {
  if (!laidOut_ || !material.technique || pass >= material.technique->passes.size()) return;
  GLES20Interface* cache = GLES20Interface::Current();
  if (!cache) return;
  const std::int64_t n = indexCount_ ? indexCount_ : vertexCount_;
  std::int64_t first = item.firstIndex, count = item.indexCount;
  if (first == 0 && count == 0) count = n;
  if (first < 0 || count <= 0 || first + count > n) return;

  auto find_semantic = [this](std::int32_t semantic) -> std::int32_t {
    for (std::size_t i = 0; i < streams_.size(); ++i) {
      if (streams_[i].semantic == semantic) return static_cast<std::int32_t>(i);
    }
    return -1;
  };
  const RenderPass& render_pass = *material.technique->passes[pass];
  std::uint32_t bound = 0;
  for (const ParameterTable* table : {&render_pass.materialTable, &render_pass.driverTable}) {
    for (std::size_t i = 0; i < table->attributes.size(); ++i) {
      const AttributeDesc& input = table->attributes[i];
      if (!input.registered || input.programIndex >= variant.inputTable.size()) continue;
      const VariantInput& entry = variant.inputTable[input.programIndex];
      if (!entry.active || entry.location < 0 || entry.location >= 32) continue;
      std::int32_t stream = -1;
      if (input.streamCode == 13) {
        stream = FindStream(input.streamName);
        if (stream < 0) stream = FindStream(table->attributeNames[i]);
      } else {
        stream = find_semantic(input.streamCode);
        if (stream < 0 && input.streamCode >= 3 && input.streamCode <= 5) stream = find_semantic(2);
        if (stream < 0 && input.streamCode >= 8 && input.streamCode <= 10) stream = find_semantic(7);
      }
      if (stream < 0) continue;
      const GeometryStream& s = streams_[static_cast<std::size_t>(stream)];
      if (!s.buffer) continue;
      static const GLenum kTypes[] = {GL_FLOAT, GL_UNSIGNED_BYTE, GL_SHORT, GL_BYTE,
                                      GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT};
      static const GLboolean kNormalised[] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
      cache->BindBuffer(GL_ARRAY_BUFFER, s.buffer);
      cache->ApplyState();
      gl.VertexAttribPointer(static_cast<GLuint>(entry.location), s.components, kTypes[s.format],
                             kNormalised[s.format], static_cast<GLsizei>(s.stride), nullptr);
      bound |= 1u << entry.location;
    }
  }
  for (std::uint32_t i = 0; i < 8; ++i) {
    const std::uint32_t bit = 1u << i;
    if ((mask & bit) && !(bound & bit)) cache->DisableVertexAttribArray(i);
    if (!(mask & bit) && (bound & bit)) cache->EnableVertexAttribArray(i);
  }
  mask = bound & 0xFFu;
  for (std::uint32_t i = 8; i < 32; ++i) {
    if (bound & (1u << i)) cache->EnableVertexAttribArray(i);
  }
  if (bound == 0) return;
  static const GLenum kModes[] = {GL_LINES, GL_LINE_LOOP, GL_LINE_STRIP, GL_TRIANGLES,
                                  GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_POINTS};
  const GLenum mode = kModes[primitiveType_ < 7 ? primitiveType_ : 3];
  if (indexCount_) {
    cache->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    cache->ApplyState();
    gl.DrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                    reinterpret_cast<const void*>(static_cast<std::uintptr_t>(first) * 2));
  } else {
    cache->ApplyState();
    gl.DrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
  }
}

}  // namespace kiv::video
