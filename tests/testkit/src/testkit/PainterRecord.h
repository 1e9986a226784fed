#pragma once
// Reads back what a painter recorded since its last flush: each command's kind, material and
// camera, and its vertices with positions, texture coordinates and colours, so tests can check
// drawing without a GPU.
#include <cstdint>
#include <vector>

#include "video/technique/Material.h"
#include "video/Painter.h"

namespace testkit {

struct RecordedVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;  // 0 for lines, which record none
  // As the painter stores it: the bytes R, G, B, A in memory, so the word reads 0xAABBGGRR.
  std::uint32_t colour = 0;

  // The colour as callers give it, 0xAARRGGBB.
  std::uint32_t Argb() const { return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFFu) | ((colour & 0xFFu) << 16); }
  std::uint32_t Alpha() const { return colour >> 24; }
};

struct RecordedCommand {
  std::uint8_t kind = 0;  // Painter::kKindLine, kKindQuad or kKindTriangle
  std::uint8_t material = 0;
  std::int8_t camera = -1;
  std::uint32_t offset = 0;  // byte offset in the painter's command stream
  std::vector<RecordedVertex> vertices;

  // The smallest and largest x and y of the vertices.
  float MinX() const;
  float MaxX() const;
  float MinY() const;
  float MaxY() const;
};

// Vertex k of the command at byte offset `at`.
RecordedVertex RecordedVertexAt(const kiv::video::Painter& painter, std::uint32_t at, std::uint32_t k);

class PainterRecord {
 public:
  explicit PainterRecord(const kiv::video::Painter& painter);

  // The material a command was recorded with.
  const kiv::video::Material& MaterialOf(const RecordedCommand& command) const;

  std::vector<RecordedCommand> commands;

 private:
  const kiv::video::Painter* painter_;
};

}  // namespace testkit
