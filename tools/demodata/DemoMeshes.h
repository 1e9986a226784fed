#pragma once
// Geometry of the demo models, made by code: triangle meshes with normals and texture coordinates
// built from a few shapes (boxes, surfaces of revolution, tubes along a path), and their form as
// model files. Level space: x runs along the course, y across it, z up.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "testkit/ModelWriter.h"

namespace demodata {

using Vec3 = std::array<float, 3>;

// A rectangle of a texture: u0, v0, u1, v1 (the whole texture by default).
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Where a shape stands: an origin and the three axes its own x, y and z become.
struct Frame {
  Vec3 origin{0, 0, 0};
  Vec3 x{1, 0, 0};
  Vec3 y{0, 1, 0};
  Vec3 z{0, 0, 1};

  Vec3 Point(const Vec3& p) const;
  Vec3 Direction(const Vec3& d) const;
  // A frame moved to o, or turned by `radians` about its z axis, or tilted about its y axis.
  static Frame At(const Vec3& o);
  Frame TurnedY(float radians) const;
};

// One material's triangles: float positions and normals, the first texture-coordinate set, a
// second set for light maps, and for a skinned model the bone of every vertex.
struct Mesh {
  // The material's name (the level's material records name it too) and its one texture.
  std::string material;
  std::string texture;
  std::vector<float> positions, normals, uv0, uv1;
  std::vector<std::uint8_t> bones;
  std::vector<std::uint16_t> indices;
  // The bone the next vertices follow (skinned models).
  std::uint8_t bone = 0;

  std::uint16_t Vertex(const Vec3& p, const Vec3& n, float u, float v);
  void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c);
  std::size_t VertexCount() const { return positions.size() / 3; }
};

// An axis-aligned box of the frame, each face mapped onto the rectangle, `tiles` repeats per unit
// (0: the rectangle once per face).
void AddBox(Mesh& mesh, const Frame& frame, const Vec3& low, const Vec3& high, const UvRect& uv, float tiles = 0);
// A surface of revolution about the frame's z axis: the profile's (radius, height) points, from
// bottom to top, turned `segments` times round; u runs round, v along the profile.
void AddLathe(Mesh& mesh, const Frame& frame, const std::vector<std::array<float, 2>>& profile, int segments,
              const UvRect& uv);
// A torus about the frame's z axis.
void AddTorus(Mesh& mesh, const Frame& frame, float radius, float tube, int segments, int sides, const UvRect& uv);
// A round tube along a path of points (its ends open).
void AddTube(Mesh& mesh, const std::vector<Vec3>& path, float radius, int sides, const UvRect& uv);
// A sphere of the frame (scaled by `radii` along the frame's axes).
void AddSphere(Mesh& mesh, const Frame& frame, const Vec3& radii, int segments, int rings, const UvRect& uv);

// A node of a skinned model's skeleton: its name, parent bone (-1: the model's root) and bind
// position relative to the parent.
struct Bone {
  std::string name;
  int parent = -1;
  Vec3 at{0, 0, 0};
};

// A model file of the meshes (one sub-mesh each, bounds from their vertices): a root node and a
// mesh node "body", then the skeleton's nodes when it has one (the meshes are then skinned, each
// vertex to its bone with full weight).
testkit::ModelFile ModelOf(const std::vector<Mesh>& meshes, const std::vector<Bone>& skeleton = {});

}  // namespace demodata
