// Geometry operations on the editable mesh records: copy, merge, append, resize, transform and
// bounds. Reading and writing are in KobMeshIo.cpp.
#include "Kob/KobMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

template <typename T>
void AppendEntries(std::vector<T>& to, std::size_t count, const std::vector<T>& from, std::uint32_t fromCount,
                   const T& fill) {
  // Keeps the streams aligned with the vertex numbering even when a list disagrees with its
  // vertex count: this list is cut or padded to count first, and exactly fromCount entries follow.
  to.resize(count, fill);
  const std::size_t copied = std::min<std::size_t>(from.size(), fromCount);
  to.insert(to.end(), from.begin(), from.begin() + static_cast<std::ptrdiff_t>(copied));
  to.resize(count + fromCount, fill);
}

// A single stream bit is one of positions, normals, a tangent set, colours, a uv set or skin.
template <typename F>
void ForEachStreamBit(F&& f) {
  f(KobSubMesh::kPositions);
  f(KobSubMesh::kNormals);
  f(KobSubMesh::kColors);
  for (std::uint32_t i = 0; i < KobSubMesh::kSets; ++i) f(KobSubMesh::kTangents0 << i);
  for (std::uint32_t i = 0; i < KobSubMesh::kSets; ++i) f(KobSubMesh::kUv0 << i);
  f(KobSubMesh::kSkin);
}

std::int32_t SignedMax(std::uint32_t a, std::uint32_t b) {
  return std::max(static_cast<std::int32_t>(a), static_cast<std::int32_t>(b));
}

}  // namespace

std::int32_t KobWriteContext::IndexOf(const KobNode* node) const {
  if (node == nullptr) return -1;
  if (index_.size() != nodes.size()) {
    index_.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) index_.emplace(nodes[i], static_cast<std::int32_t>(i));
  }
  const auto it = index_.find(node);
  return it == index_.end() ? -1 : it->second;
}

// Runs f on the stream list of a bit in a and the same list in b, with the value new entries take.
template <typename A, typename B, typename F>
static void WithStreamPair(A& a, B& b, std::uint32_t bit, F&& f) {
  if (bit == KobSubMesh::kPositions) return f(a.positions, b.positions, KobFloat3{0, 0, 0});
  if (bit == KobSubMesh::kNormals) return f(a.normals, b.normals, KobFloat3{0, 0, 0});
  if (bit == KobSubMesh::kColors) return f(a.colors, b.colors, KobSubMesh::kWhiteColor);
  if (bit == KobSubMesh::kSkin) return f(a.skin, b.skin, KobSkinVertex{});
  for (std::uint32_t i = 0; i < KobSubMesh::kSets; ++i) {
    if (bit == (KobSubMesh::kTangents0 << i)) return f(a.tangents[i], b.tangents[i], KobFloat4{0, 0, 0, 0});
    if (bit == (KobSubMesh::kUv0 << i)) return f(a.uv[i], b.uv[i], KobFloat2{0, 0});
  }
}

template <typename S, typename F>
static void WithStream(S& s, std::uint32_t bit, F&& f) {
  WithStreamPair(s, s, bit, [&](auto& list, auto&, const auto& fill) { f(list, fill); });
}

void KobSubMesh::Resize(std::uint32_t n) {
  if (n == vertexCount) return;
  ForEachStreamBit([&](std::uint32_t bit) {
    if (!HasStream(bit)) return;
    WithStream(*this, bit, [n](auto& list, const auto& fill) { list.resize(n, fill); });
  });
  vertexCount = n;
}

void KobSubMesh::EnsureStream(std::uint32_t bit) {
  if (HasStream(bit)) return;
  bool known = false;
  WithStream(*this, bit, [&](auto& list, const auto& fill) {
    list.assign(vertexCount, fill);
    known = true;
  });
  if (known) attributeMask |= bit;
}

void KobSubMesh::Append(const KobSubMesh& other) {
  if (&other == this) {
    const KobSubMesh copy = other;
    Append(copy);
    return;
  }
  const std::uint32_t v = vertexCount;
  triangles.reserve(triangles.size() + other.triangles.size());
  for (const KobTriangle& t : other.triangles) triangles.push_back({t[0] + v, t[1] + v, t[2] + v});
  // Streams in the order positions, normals, colours, tangents, uv sets, skin.
  KobSubMesh& self = *this;
  ForEachStreamBit([&](std::uint32_t bit) {
    if (!other.HasStream(bit)) return;
    self.EnsureStream(bit);
    WithStreamPair(self, other, bit, [&](auto& mine, const auto& theirs, const auto& fill) {
      AppendEntries(mine, v, theirs, other.vertexCount, fill);
    });
  });
  // Streams other lacked are padded; vertexCount is still v here, so Resize takes effect.
  Resize(v + other.vertexCount);
  triangleCount = static_cast<std::uint32_t>(triangles.size());
}

void KobSubMesh::Copy(const KobSubMesh& other) {
  if (&other == this) return;
  *this = KobSubMesh();
  Append(other);
  bounds = other.bounds;
  material = other.material;
  bones = other.bones;
  tag = other.tag;
  textures = other.textures;
}

bool KobSubMesh::Merge(const KobSubMesh& other) {
  if (material != other.material) return false;
  const std::vector<KobSkinBone> theirBones = other.bones;  // other may be this sub-mesh
  Append(other);
  ComputeBounds();
  bones.insert(bones.end(), theirBones.begin(), theirBones.end());
  return true;
}

void KobSubMesh::ComputeBounds() {
  const std::size_t n = std::min<std::size_t>(vertexCount, positions.size());
  if (n == 0 || !HasStream(kPositions)) return;
  Aabb box(positions[0][0], positions[0][1], positions[0][2], positions[0][0], positions[0][1], positions[0][2]);
  for (std::size_t i = 1; i < n; ++i) box.AddPoint(positions[i].data());
  bounds = box;
}

void KobSubMesh::Transform(const float m[16]) {
  // The 3 x 3 part A (p' = p . A + t) and its cofactors C: a normal n becomes n . C / det(A), the
  // inverse transpose, which keeps it perpendicular to the transformed surface; it keeps its length.
  const float a00 = m[0], a01 = m[1], a02 = m[2];
  const float a10 = m[4], a11 = m[5], a12 = m[6];
  const float a20 = m[8], a21 = m[9], a22 = m[10];
  const double c[9] = {double(a11) * a22 - double(a12) * a21, double(a12) * a20 - double(a10) * a22,
                       double(a10) * a21 - double(a11) * a20, double(a02) * a21 - double(a01) * a22,
                       double(a00) * a22 - double(a02) * a20, double(a01) * a20 - double(a00) * a21,
                       double(a01) * a12 - double(a02) * a11, double(a02) * a10 - double(a00) * a12,
                       double(a00) * a11 - double(a01) * a10};
  const double det = a00 * c[0] + a01 * c[1] + a02 * c[2];

  for (KobFloat3& p : positions) {
    const KobFloat3 q = p;
    for (int j = 0; j < 3; ++j) p[j] = q[0] * m[j] + q[1] * m[4 + j] + q[2] * m[8 + j] + m[12 + j];
  }
  for (KobFloat3& n : normals) {
    const double len = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    double r[3];
    for (int j = 0; j < 3; ++j) r[j] = n[0] * c[j] + n[1] * c[3 + j] + n[2] * c[6 + j];
    if (det < 0) {
      for (double& x : r) x = -x;
    }
    const double rlen = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    const double k = rlen > 0 ? len / rlen : 0;
    for (int j = 0; j < 3; ++j) n[j] = static_cast<float>(r[j] * k);
  }
  for (auto& set : tangents) {
    for (KobFloat4& t : set) {
      const KobFloat4 q = t;
      for (int j = 0; j < 3; ++j) t[j] = q[0] * m[j] + q[1] * m[4 + j] + q[2] * m[8 + j];
    }
  }
  if (det < 0) {
    for (KobTriangle& t : triangles) std::swap(t[0], t[2]);
  }
  // The box follows the positions, so that a writer quantising in it sees where they are now.
  ComputeBounds();
}

void KobSubMesh::SwapStreams(std::vector<KobFloat3>& newPositions, std::vector<KobFloat3>& newNormals,
                             std::vector<KobFloat4>& newTangents0, std::vector<std::uint32_t>& newColors,
                             std::vector<KobFloat2>& newUv0, std::vector<KobTriangle>& newTriangles) {
  positions.swap(newPositions);
  normals.swap(newNormals);
  tangents[0].swap(newTangents0);
  colors.swap(newColors);
  uv[0].swap(newUv0);
  triangles.swap(newTriangles);
  vertexCount = static_cast<std::uint32_t>(positions.size());
  triangleCount = static_cast<std::uint32_t>(triangles.size());
}

void KobMeshData::Copy(const KobMeshData& other) {
  if (&other == this) return;
  bounds = other.bounds;
  skinned = other.skinned;
  reserved = other.reserved;
  std::vector<KobSubMesh> list(other.subMeshes.size());
  for (std::size_t i = 0; i < list.size(); ++i) list[i].Copy(other.subMeshes[i]);
  subMeshes = std::move(list);
  tag = other.tag;
}

void KobMeshData::Merge(const KobMeshData& other) {
  if (&other == this) {
    const KobMeshData copy = other;
    Merge(copy);
    return;
  }
  tag = static_cast<std::uint32_t>(SignedMax(tag, other.tag));
  const std::size_t before = subMeshes.size();
  for (std::size_t i = 0; i < other.subMeshes.size(); ++i) {
    if (i < before && subMeshes[i].Merge(other.subMeshes[i])) continue;
    subMeshes.emplace_back().Copy(other.subMeshes[i]);
  }
  ComputeBounds();
}

void KobMeshData::Transform(const float matrix[16]) {
  for (KobSubMesh& s : subMeshes) s.Transform(matrix);
  ComputeBounds();
}

void KobMeshData::ComputeBounds() {
  bool first = true;
  for (const KobSubMesh& s : subMeshes) {
    if (s.vertexCount == 0) continue;
    if (first) {
      bounds = s.bounds;
      first = false;
    } else {
      bounds.Merge(s.bounds);
    }
  }
  if (first) bounds = Aabb(0, 0, 0, 0, 0, 0);
}
