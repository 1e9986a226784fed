// The polygon clipper and the clip-region stack on arbitrary outlines and polygons (convex or not):
// results stay inside the buffers and within the vertex bound of each step.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/PolygonClipper.h"
#include "fuzz_check.h"

namespace {

// Bytes as a little reader: coordinates are 16-bit integers scaled to a few hundred units.
struct Reader {
  const std::uint8_t* p;
  std::size_t left;
  std::uint8_t Byte() {
    if (!left) return 0;
    --left;
    return *p++;
  }
  float Coord() {
    const auto v = static_cast<std::int16_t>(Byte() | (Byte() << 8));
    return static_cast<float>(v) / 64.0f;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const std::uint32_t outlineN = 1 + in.Byte() % 12;
  const std::uint32_t count = in.Byte() % 64;
  const std::uint32_t stride = 2 + in.Byte() % 7;
  const bool close = in.Byte() & 1;

  std::vector<kiv::ClipPoint> outline(outlineN);
  for (auto& p : outline) p = {in.Coord(), in.Coord()};
  std::vector<float> polygon(static_cast<std::size_t>(count) * stride);
  for (auto& f : polygon) f = in.Coord();

  kiv::PolygonClipper clipper;
  clipper.SetPlanes(outline.data(), outlineN, close);
  fuzz::Check(clipper.EdgeCount() == outlineN - 1 + (close ? 1 : 0));
  clipper.ClipPolygon(polygon.data(), count, stride);
  // Each edge at most doubles the vertex count.
  std::uint64_t bound = count;
  for (std::uint32_t i = 0; i < clipper.EdgeCount() && bound < (1u << 20); ++i) bound *= 2;
  fuzz::Check(clipper.OutputCount() >= 0 && static_cast<std::uint64_t>(clipper.OutputCount()) <= bound);
  volatile float sink = 0;
  const std::int32_t floats = clipper.OutputCount() * static_cast<std::int32_t>(stride);
  for (std::int32_t i = 0; i < floats; ++i) sink = sink + clipper.Output()[i];

  // The same shapes pushed as nested regions.
  kiv::ClipRegionStack stack;
  std::vector<kiv::ClipPoint> shape(count ? count : 1);
  for (std::uint32_t i = 0; i < count; ++i) shape[i] = {polygon[i * stride], polygon[i * stride + 1]};
  kiv::PolygonClipper::Clip(stack, outline.data(), outlineN, &clipper, 1);
  kiv::PolygonClipper::Clip(stack, shape.data(), count, &clipper, 1);
  kiv::PolygonClipper::Clip(stack, outline.data(), outlineN, &clipper, 0);
  fuzz::Check(stack.depth == 3);
  stack.Pop();
  stack.Pop();
  fuzz::Check(stack.regions[1].outline.empty());
  return 0;
}
