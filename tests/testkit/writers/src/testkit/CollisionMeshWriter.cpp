/*
 * Writes a collision mesh spec field by field, and works out where those fields land in the bytes
 * so that a test can alter one in place.
 */
#include "testkit/CollisionMeshWriter.h"

#include "testkit/LittleEndian.h"

namespace testkit {

std::string WriteCollisionMesh(const CollisionMeshSpec& spec) {
  std::string out;
  Put32(out, spec.version);
  Put32(out, spec.vertexCount.value_or(static_cast<std::uint32_t>(spec.vertices.size())));
  for (const auto& v : spec.vertices) PutFloats(out, v.data(), 3);
  out.push_back(static_cast<char>(spec.materials.size()));
  for (const auto& m : spec.materials) PutText(out, m.name);
  for (const auto& m : spec.materials) Put32(out, m.id);
  Put32(out, spec.triangleCount.value_or(static_cast<std::uint32_t>(spec.triangles.size())));
  for (const auto& t : spec.triangles) {
    Put16(out, t.a);
    Put16(out, t.b);
    Put16(out, t.c);
    out.push_back(static_cast<char>(t.material));
  }
  Put32(out, spec.extraCount);
  for (std::uint32_t i = 0; i < 12 * spec.extraCount; ++i) out.push_back(static_cast<char>(i & 0xFF));
  return out;
}

// Follows the lists' real sizes, not the overriding counts, and must change together with the
// writer. Three vertices, one triangle and no materials or extras give materialCount 8 + 36 = 44,
// triangleCount 45, triangles 49, extraCount 56 and end 60.
CollisionMeshLayout CollisionMeshLayoutOf(const CollisionMeshSpec& spec) {
  CollisionMeshLayout layout;
  layout.materialCount = 8 + 12 * spec.vertices.size();
  std::size_t at = layout.materialCount + 1;
  for (const auto& m : spec.materials) at += 2 + m.name.size() + 4;
  layout.triangleCount = at;
  layout.triangles = at + 4;
  layout.extraCount = layout.triangles + 7 * spec.triangles.size();
  layout.end = layout.extraCount + 4 + 12ull * spec.extraCount;
  return layout;
}

}  // namespace testkit
