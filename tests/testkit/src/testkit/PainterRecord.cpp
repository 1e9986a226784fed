#include "testkit/PainterRecord.h"

#include <algorithm>
#include <cstring>

namespace testkit {

namespace {

std::uint32_t VertexBytes(std::uint8_t kind) { return kind == kiv::video::Painter::kKindLine ? 16 : 24; }

std::uint32_t VertexCount(std::uint8_t kind) {
  switch (kind) {
    case kiv::video::Painter::kKindLine:
      return 2;
    case kiv::video::Painter::kKindQuad:
      return 4;
    default:
      return 3;
  }
}

RecordedVertex ReadVertex(const std::uint8_t* at, std::uint8_t kind) {
  RecordedVertex v;
  std::memcpy(&v.x, at, 4);
  std::memcpy(&v.y, at + 4, 4);
  std::memcpy(&v.z, at + 8, 4);
  if (kind == kiv::video::Painter::kKindLine) {
    std::memcpy(&v.colour, at + 12, 4);
  } else {
    std::memcpy(&v.u, at + 12, 4);
    std::memcpy(&v.v, at + 16, 4);
    std::memcpy(&v.colour, at + 20, 4);
  }
  return v;
}

template <class Pick>
float Extreme(const RecordedCommand& c, Pick pick, bool largest) {
  float result = c.vertices.empty() ? 0.0f : pick(c.vertices[0]);
  for (const RecordedVertex& v : c.vertices) result = largest ? std::max(result, pick(v)) : std::min(result, pick(v));
  return result;
}

}  // namespace

float RecordedCommand::MinX() const {
  return Extreme(
      *this, [](const RecordedVertex& v) { return v.x; }, false);
}
float RecordedCommand::MaxX() const {
  return Extreme(
      *this, [](const RecordedVertex& v) { return v.x; }, true);
}
float RecordedCommand::MinY() const {
  return Extreme(
      *this, [](const RecordedVertex& v) { return v.y; }, false);
}
float RecordedCommand::MaxY() const {
  return Extreme(
      *this, [](const RecordedVertex& v) { return v.y; }, true);
}

RecordedVertex RecordedVertexAt(const kiv::video::Painter& painter, std::uint32_t at, std::uint32_t k) {
  const std::uint8_t kind = painter.Commands()[at];
  return ReadVertex(painter.Commands().data() + at + 4 + VertexBytes(kind) * k, kind);
}

PainterRecord::PainterRecord(const kiv::video::Painter& painter) : painter_(&painter) {
  const std::uint8_t* data = painter.Commands().data();
  const std::uint32_t end = painter.WriteLength();
  for (std::uint32_t at = 0; at + 4 <= end;) {
    RecordedCommand command;
    command.kind = data[at];
    command.material = data[at + 1];
    command.camera = static_cast<std::int8_t>(data[at + 2]);
    command.offset = at;
    const std::uint32_t count = VertexCount(command.kind), bytes = VertexBytes(command.kind);
    if (at + 4 + count * bytes > end) break;
    for (std::uint32_t k = 0; k < count; ++k)
      command.vertices.push_back(ReadVertex(data + at + 4 + k * bytes, command.kind));
    commands.push_back(std::move(command));
    at += 4 + count * bytes;
  }
}

const kiv::video::Material& PainterRecord::MaterialOf(const RecordedCommand& command) const {
  return painter_->Materials()[command.material];
}

}  // namespace testkit
