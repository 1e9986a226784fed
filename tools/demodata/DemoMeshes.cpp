/*
 * Builds simple solids out of triangles and packs finished meshes into the structures of a model
 * file. Each Add function appends its vertices to the mesh it is given and numbers them on from
 * what is already there, so several shapes can share one mesh. The torus and the sphere only work
 * out a profile and leave the rest to AddLathe. Shapes are laid out in the axes of a frame, except
 * tubes, whose paths are already in the mesh's space. ModelOf comes last and turns the meshes,
 * with the bone number of each vertex, into one file.
 */
#include "DemoMeshes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace demodata {

namespace {

constexpr float kPi = 3.14159265f;

Vec3 Add(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Scale(const Vec3& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
float Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// A vector too short to have a direction gives +z instead of a division by zero; AddTube relies on
// this when neighbouring path points coincide.
Vec3 Normalised(const Vec3& a) {
  const float length = std::sqrt(Dot(a, a));
  return length > 1e-12f ? Scale(a, 1.0f / length) : Vec3{0, 0, 1};
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// The rectangle's point at (s, t) in 0..1, t counted from the bottom of the picture (texture rows
// run from its top).
float U(const UvRect& r, float s) { return Lerp(r.u0, r.u1, s); }
float V(const UvRect& r, float t) { return Lerp(r.v1, r.v0, t); }

// The normal of the frame for a normal n of the shape (the frame's axes are orthogonal, maybe
// scaled).
Vec3 FrameNormal(const Frame& f, const Vec3& n) {
  // Dividing by the squared axis length undoes the scale twice, as normals need: on an axis of
  // length 2, a component of 1 becomes a vector of length 1/2, so a stretched surface tilts its
  // normals away from the stretch. The floor keeps a zero axis from giving 0/0.
  const auto part = [](const Vec3& axis, float c) { return Scale(axis, c / std::max(Dot(axis, axis), 1e-12f)); };
  return Normalised(Add(Add(part(f.x, n[0]), part(f.y, n[1])), part(f.z, n[2])));
}

}  // namespace

Vec3 Frame::Point(const Vec3& p) const { return Add(origin, Direction(p)); }

Vec3 Frame::Direction(const Vec3& d) const { return Add(Add(Scale(x, d[0]), Scale(y, d[1])), Scale(z, d[2])); }

Frame Frame::At(const Vec3& o) {
  Frame f;
  f.origin = o;
  return f;
}

// Turns the frame about its own y axis, keeping the origin: a quarter turn takes z to the old x
// and x to the old -z. Both new axes are computed from the unturned ones, so neither sees the
// other's result.
Frame Frame::TurnedY(float radians) const {
  Frame f = *this;
  const float c = std::cos(radians), s = std::sin(radians);
  f.z = Add(Scale(z, c), Scale(x, s));
  f.x = Sub(Scale(x, c), Scale(z, s));
  return f;
}

// The five arrays grow in step, so entry i of each belongs to vertex i. Indices are 16 bits wide,
// so a mesh may hold at most 65536 vertices. The second texture coordinates start at zero, which
// ModelOf reads as having no light map.
std::uint16_t Mesh::Vertex(const Vec3& p, const Vec3& n, float u, float v) {
  const auto index = static_cast<std::uint16_t>(VertexCount());
  positions.insert(positions.end(), p.begin(), p.end());
  normals.insert(normals.end(), n.begin(), n.end());
  uv0.push_back(u);
  uv0.push_back(v);
  uv1.push_back(0);
  uv1.push_back(0);
  bones.push_back(bone);
  return index;
}

// The shapes here pass the corners counter-clockwise as seen from outside, given a right-handed
// frame.
void Mesh::Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) { indices.insert(indices.end(), {a, b, c}); }

void AddBox(Mesh& mesh, const Frame& frame, const Vec3& low, const Vec3& high, const UvRect& uv, float tiles) {
  const Vec3 centre = Scale(Add(low, high), 0.5f), half = Scale(Sub(high, low), 0.5f);
  // Each face: its outward normal and the two axes across it (u, v), with u x v = normal; side
  // faces keep v upward so that pictures stand upright.
  struct Face {
    Vec3 n, u, v;
  };
  static const Face kFaces[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                                 {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                 {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}};
  const auto mul = [](const Vec3& a, const Vec3& b) { return Vec3{a[0] * b[0], a[1] * b[1], a[2] * b[2]}; };
  for (const Face& face : kFaces) {
    const Vec3 middle = Add(centre, mul(face.n, half));
    const Vec3 du = mul(face.u, half), dv = mul(face.v, half);
    const Vec3 normal = FrameNormal(frame, face.n);
    std::uint16_t corner[4];
    for (int k = 0; k < 4; ++k) {
      // The corners run (0,0), (1,0), (1,1), (0,1) across u and v; since u x v is the outward
      // normal, this order is counter-clockwise from outside, and the two triangles share the
      // diagonal from 0 to 2.
      const float su = (k == 1 || k == 2) ? 1.0f : 0.0f, sv = k >= 2 ? 1.0f : 0.0f;
      const Vec3 p = Add(middle, Add(Scale(du, su * 2 - 1), Scale(dv, sv * 2 - 1)));
      float u = U(uv, su), v = V(uv, sv);
      // Tiling replaces the rectangle with coordinates taken from the position in the frame: at
      // 0.5 tiles, a face 4 wide shows the texture twice, and boxes that abut in one frame
      // continue each other's pattern. v is negated because texture rows run downward.
      if (tiles > 0) {
        u = Dot(p, face.u) * tiles;
        v = -Dot(p, face.v) * tiles;
      }
      corner[k] = mesh.Vertex(frame.Point(p), normal, u, v);
    }
    mesh.Triangle(corner[0], corner[1], corner[2]);
    mesh.Triangle(corner[0], corner[2], corner[3]);
  }
}

// Turns a profile of (radius, height) points about the frame's z axis. The outer side of the
// profile must run upward for the surface to face outward: the wall from (1,0) to (1,2) has the
// direction (0,1) and so the normal (1,0). Fewer than two points or three segments add nothing.
void AddLathe(Mesh& mesh, const Frame& frame, const std::vector<std::array<float, 2>>& profile, int segments,
              const UvRect& uv) {
  const std::size_t n = profile.size();
  if (n < 2 || segments < 3) return;
  // The profile's normal at each point, from the segments beside it; a repeated point makes a
  // sharp edge (each copy takes the segment on its own side: the empty one between them counts
  // for nothing).
  std::vector<std::array<float, 2>> normals(n);
  for (std::size_t i = 0; i < n; ++i) {
    float dr = 0, dh = 0;
    const auto segment = [&](std::size_t a, std::size_t b) {
      const float r = profile[b][0] - profile[a][0], h = profile[b][1] - profile[a][1];
      const float length = std::sqrt(r * r + h * h);
      if (length < 1e-6f) return false;
      dr += r / length;
      dh += h / length;
      return true;
    };
    if (i > 0) segment(i - 1, i);
    if (i + 1 < n) segment(i, i + 1);
    // The unit directions of both neighbours are summed, so a short segment counts as much as a
    // long one. If they cancel out, or all the points coincide, the normal falls back to straight
    // up.
    const float length = std::sqrt(dr * dr + dh * dh);
    normals[i] = length > 1e-6f ? std::array<float, 2>{dh / length, -dr / length} : std::array<float, 2>{0, 1};
  }
  const auto first = static_cast<std::uint16_t>(mesh.VertexCount());
  for (std::size_t i = 0; i < n; ++i) {
    // One column more than there are segments: the last repeats the first in place but has u at
    // the far edge of the picture, so the texture doesn't run backwards across the seam.
    for (int j = 0; j <= segments; ++j) {
      const float angle = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
      const float c = std::cos(angle), s = std::sin(angle);
      const Vec3 p{profile[i][0] * c, profile[i][0] * s, profile[i][1]};
      const Vec3 normal{normals[i][0] * c, normals[i][0] * s, normals[i][1]};
      mesh.Vertex(frame.Point(p), FrameNormal(frame, normal),
                  U(uv, static_cast<float>(j) / static_cast<float>(segments)),
                  V(uv, static_cast<float>(i) / static_cast<float>(n - 1)));
    }
  }
  const auto row = static_cast<std::uint16_t>(segments + 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (int j = 0; j < segments; ++j) {
      const auto a = static_cast<std::uint16_t>(first + i * row + static_cast<std::size_t>(j));
      mesh.Triangle(a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + row + 1));
      mesh.Triangle(a, static_cast<std::uint16_t>(a + row + 1), static_cast<std::uint16_t>(a + row));
    }
  }
}

void AddTorus(Mesh& mesh, const Frame& frame, float radius, float tube, int segments, int sides, const UvRect& uv) {
  std::vector<std::array<float, 2>> circle;
  // The circle starts at the outermost point and goes upward, the direction AddLathe needs for
  // outward normals. Its last point repeats the first, which closes the tube and lets v cover the
  // whole picture.
  for (int k = 0; k <= sides; ++k) {
    const float angle = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
    circle.push_back({radius + tube * std::cos(angle), tube * std::sin(angle)});
  }
  AddLathe(mesh, frame, circle, segments, uv);
}

void AddSphere(Mesh& mesh, const Frame& frame, const Vec3& radii, int segments, int rings, const UvRect& uv) {
  // The radii go into the axes, so a unit half circle is enough and FrameNormal corrects the
  // normals of an uneven ellipsoid.
  Frame scaled = frame;
  scaled.x = Scale(frame.x, radii[0]);
  scaled.y = Scale(frame.y, radii[1]);
  scaled.z = Scale(frame.z, radii[2]);
  std::vector<std::array<float, 2>> half;
  for (int k = 0; k <= rings; ++k) {
    const float angle = -kPi / 2 + kPi * static_cast<float>(k) / static_cast<float>(rings);
    half.push_back({std::cos(angle), std::sin(angle)});
  }
  // The cosine of a rounded quarter turn isn't exactly zero, so the poles are set by hand to close
  // in a point.
  half.front()[0] = half.back()[0] = 0;
  AddLathe(mesh, scaled, half, segments, uv);
}

// The tube is left open at both ends. u follows the distance covered along the path, not the point
// number, so unevenly spaced points don't stretch the picture; v goes around.
void AddTube(Mesh& mesh, const std::vector<Vec3>& path, float radius, int sides, const UvRect& uv) {
  const std::size_t n = path.size();
  if (n < 2 || sides < 3) return;
  float length = 0;
  for (std::size_t i = 1; i < n; ++i) length += std::sqrt(Dot(Sub(path[i], path[i - 1]), Sub(path[i], path[i - 1])));
  const auto first = static_cast<std::uint16_t>(mesh.VertexCount());
  float along = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) along += std::sqrt(Dot(Sub(path[i], path[i - 1]), Sub(path[i], path[i - 1])));
    // Inner points take the direction from the previous to the next point, which splits the bend
    // between both pieces; the end points use their one neighbour.
    const Vec3 tangent = Normalised(Sub(path[std::min(i + 1, n - 1)], path[i > 0 ? i - 1 : 0]));
    // The reference must not be parallel to the tangent, or the cross product vanishes. Up to a z
    // part of 0.9 the product with z is at least about 0.44 long; beyond that x is used.
    const Vec3 reference = std::fabs(tangent[2]) > 0.9f ? Vec3{1, 0, 0} : Vec3{0, 0, 1};
    const Vec3 side = Normalised(Cross(tangent, reference));
    const Vec3 up = Cross(side, tangent);
    for (int j = 0; j <= sides; ++j) {
      const float angle = 2 * kPi * static_cast<float>(j) / static_cast<float>(sides);
      const Vec3 normal = Add(Scale(side, std::cos(angle)), Scale(up, std::sin(angle)));
      mesh.Vertex(Add(path[i], Scale(normal, radius)), normal, U(uv, along / std::max(length, 1e-6f)),
                  V(uv, static_cast<float>(j) / static_cast<float>(sides)));
    }
  }
  const auto row = static_cast<std::uint16_t>(sides + 1);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (int j = 0; j < sides; ++j) {
      const auto a = static_cast<std::uint16_t>(first + i * row + static_cast<std::size_t>(j));
      // Rows follow the path here and columns go around, the reverse of the lathe, so the corners
      // are taken in the other order to keep facing outward.
      mesh.Triangle(a, static_cast<std::uint16_t>(a + row), static_cast<std::uint16_t>(a + row + 1));
      mesh.Triangle(a, static_cast<std::uint16_t>(a + row + 1), static_cast<std::uint16_t>(a + 1));
    }
  }
}

// Node 0 is the root, node 1 carries the mesh, and bone b becomes node b + 2. An empty skeleton
// gives an unskinned model and the meshes' bone numbers are ignored.
testkit::ModelFile ModelOf(const std::vector<Mesh>& meshes, const std::vector<Bone>& skeleton) {
  testkit::ModelFile file;
  testkit::ModelFileNode root;
  root.name = "root";
  testkit::ModelFileNode body;
  body.name = "body";
  body.flags = 1;
  body.parent = 0;
  file.nodes = {root, body};
  // The bones' bind positions in model space.
  std::vector<Vec3> boneAt;
  for (const Bone& bone : skeleton) {
    testkit::ModelFileNode node;
    node.name = bone.name;
    node.parent = static_cast<std::int16_t>(bone.parent < 0 ? 0 : bone.parent + 2);
    std::copy(bone.at.begin(), bone.at.end(), node.position);
    node.radius = 0.5f;
    file.nodes.push_back(node);
    // Parents must come before their children in the skeleton, since the parent's position is
    // looked up here. Plain addition is enough because no bone is turned: a bone 0.5 above a
    // parent at height 1 binds at 1.5.
    boneAt.push_back(bone.parent < 0 ? bone.at : Add(boneAt[static_cast<std::size_t>(bone.parent)], bone.at));
  }
  const bool skinned = !skeleton.empty();

  testkit::ModelFileBody level;
  level.skinned = skinned ? 1 : 0;
  Vec3 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vec3 high = Scale(low, -1);
  for (const Mesh& mesh : meshes) {
    testkit::ModelFileSubMesh sub;
    sub.material = mesh.material.empty() ? mesh.texture : mesh.material;
    sub.textures = {mesh.texture};
    // A single non-zero value is enough to write the second coordinates; the mask bit 0x100 and
    // the stream depend on this one test, so they stay in agreement.
    const bool lightMap = std::any_of(mesh.uv1.begin(), mesh.uv1.end(), [](float v) { return v != 0; });
    sub.attributeMask = 1u | 2u | 0x80u | (lightMap ? 0x100u : 0u);
    sub.vertexCount = static_cast<std::uint16_t>(mesh.VertexCount());
    Vec3 meshLow = low, meshHigh = high;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
      meshLow[i % 3] = std::min(meshLow[i % 3], mesh.positions[i]);
      meshHigh[i % 3] = std::max(meshHigh[i % 3], mesh.positions[i]);
    }
    for (int k = 0; k < 3; ++k) {
      sub.centre[k] = (meshLow[k] + meshHigh[k]) / 2;
      low[k] = std::min(low[k], meshLow[k]);
      high[k] = std::max(high[k], meshHigh[k]);
    }
    testkit::AppendFloats(sub.streams, mesh.positions);
    testkit::AppendFloats(sub.streams, mesh.normals);
    testkit::AppendFloats(sub.streams, mesh.uv0);
    if (lightMap) testkit::AppendFloats(sub.streams, mesh.uv1);
    sub.indices = mesh.indices;
    if (skinned) {
      // One influence per vertex: its bone with full weight.
      std::vector<std::uint8_t> indices, weights;
      for (std::uint8_t bone : mesh.bones) {
        indices.insert(indices.end(), {bone, 0, 0, 0});
        weights.insert(weights.end(), {255, 0, 0, 0});
      }
      testkit::AppendBytes(sub.streams, indices);
      testkit::AppendBytes(sub.streams, weights);
      sub.influences = 4;
      // Each submesh lists the whole skeleton in order, so the bone numbers stored with the
      // vertices index this list unchanged and must be below its size.
      for (std::size_t b = 0; b < skeleton.size(); ++b) {
        testkit::ModelFileBone bone;
        bone.node = static_cast<std::uint16_t>(b + 2);
        // The box of the bone's vertices in the bone's space, and the bind matrix that brings
        // model space into it (the bones bind unturned).
        Vec3 boxLow{-0.1f, -0.1f, -0.1f}, boxHigh{0.1f, 0.1f, 0.1f};
        // The box starts 0.1 to each side of the bone, so a bone without vertices still has a box
        // with some volume.
        for (std::size_t v = 0; v < mesh.bones.size(); ++v) {
          if (mesh.bones[v] != b) continue;
          for (int k = 0; k < 3; ++k) {
            const float local =
                mesh.positions[v * 3 + static_cast<std::size_t>(k)] - boneAt[b][static_cast<std::size_t>(k)];
            boxLow[static_cast<std::size_t>(k)] = std::min(boxLow[static_cast<std::size_t>(k)], local);
            boxHigh[static_cast<std::size_t>(k)] = std::max(boxHigh[static_cast<std::size_t>(k)], local);
          }
        }
        std::copy(boxLow.begin(), boxLow.end(), bone.boxMin);
        std::copy(boxHigh.begin(), boxHigh.end(), bone.boxMax);
        // Only the translation is filled in: a bone at height 1.5 gets -1.5 in element 14, which
        // brings a vertex at height 2 to 0.5 in the bone's space.
        for (int k = 0; k < 3; ++k) bone.bind[12 + k] = -boneAt[b][static_cast<std::size_t>(k)];
        sub.bones.push_back(bone);
      }
    }
    level.subMeshes.push_back(sub);
  }
  std::copy(low.begin(), low.end(), level.boundsMin);
  std::copy(high.begin(), high.end(), level.boundsMax);
  testkit::ModelFileMesh mesh;
  mesh.node = 1;
  mesh.entries.emplace_back(1, level);
  file.meshes.push_back(mesh);
  return file;
}

}  // namespace demodata
