#pragma once
// Builds collision mesh files in memory: u32 version, u32 vertex count and the vertices (3 floats
// each), u8 material count, the material names (u16 length + bytes) and, when there are
// materials, their u32 ids, u32 triangle count and the triangles (three u16 vertex indices and a
// u8 material index each, 7 bytes), u32 extra count and 12 bytes per extra entry. Little-endian.
//
//   testkit::CollisionMeshSpec mesh;
//   mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
//   mesh.triangles = {{0, 1, 2, 0}};
//   std::string bytes = testkit::WriteCollisionMesh(mesh);
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

struct CollisionMeshTriangle {
  std::uint16_t a = 0, b = 0, c = 0;
  std::uint8_t material = 0;
};

struct CollisionMeshMaterial {
  std::string name;
  std::uint32_t id = 0;
};

struct CollisionMeshSpec {
  std::uint32_t version = 100;
  std::vector<std::array<float, 3>> vertices;
  std::vector<CollisionMeshMaterial> materials;  // at most 255
  std::vector<CollisionMeshTriangle> triangles;
  std::uint32_t extraCount = 0;  // entries of 12 bytes each, written as counting bytes
  // Written instead of the real counts (for files whose counts lie); the lists are written as they
  // are.
  std::optional<std::uint32_t> vertexCount;
  std::optional<std::uint32_t> triangleCount;
};

std::string WriteCollisionMesh(const CollisionMeshSpec& spec);

// Byte offsets of the fields in a file that WriteCollisionMesh wrote (for damaging one in place).
struct CollisionMeshLayout {
  std::size_t vertexCount = 4;
  std::size_t materialCount = 0;
  std::size_t triangleCount = 0;
  std::size_t triangles = 0;
  std::size_t extraCount = 0;
  std::size_t end = 0;
};
CollisionMeshLayout CollisionMeshLayoutOf(const CollisionMeshSpec& spec);

}  // namespace testkit
