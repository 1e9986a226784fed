#pragma once
// Meshes for the level-of-detail generator tests and benchmark.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>

#include "Kob/KobMesh.h"

namespace testkit {

// The colour that tags a source vertex: opaque, index in the low bits.
inline std::uint32_t TagColor(std::uint32_t index) { return 0xFF000000u | index; }
inline std::uint32_t ColorIndex(std::uint32_t color) { return color & 0x00FFFFFFu; }

// A flat grid of w x h vertices in the z = 0 plane, vertex (x, y) at index y * w + x and position
// (x, y, 0), normal (0, 0, 1), tangent (1, 0, 0, 1), colour TagColor(index), uv0 (x / (w - 1),
// y / (h - 1)); two triangles per cell.
inline KobSubMesh Grid(std::uint32_t w, std::uint32_t h, const std::string& material = "grid") {
  KobSubMesh s;
  s.material = material;
  for (std::uint32_t bit :
       {KobSubMesh::kPositions, KobSubMesh::kNormals, KobSubMesh::kTangents0, KobSubMesh::kColors, KobSubMesh::kUv0}) {
    s.EnsureStream(bit);
  }
  s.Resize(w * h);
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint32_t i = y * w + x;
      s.positions[i] = {static_cast<float>(x), static_cast<float>(y), 0};
      s.normals[i] = {0, 0, 1};
      s.tangents[0][i] = {1, 0, 0, 1};
      s.colors[i] = TagColor(i);
      s.uv[0][i] = {static_cast<float>(x) / static_cast<float>(w - 1),
                    static_cast<float>(y) / static_cast<float>(h - 1)};
    }
  }
  for (std::uint32_t y = 0; y + 1 < h; ++y) {
    for (std::uint32_t x = 0; x + 1 < w; ++x) {
      const std::uint32_t i = y * w + x;
      s.triangles.push_back({i, i + 1, i + w + 1});
      s.triangles.push_back({i, i + w + 1, i + w});
    }
  }
  s.triangleCount = static_cast<std::uint32_t>(s.triangles.size());
  s.ComputeBounds();
  return s;
}

// The surface of the cube [0, n]^3 as a closed mesh over the lattice points on it: every edge is
// shared by two triangles. Normals point away from the cube's centre, colours are TagColor(index),
// uv0 is (x + 10 y, z) / n so that every vertex has its own.
inline KobSubMesh Cube(std::uint32_t n) {
  KobSubMesh s;
  s.material = "cube";
  for (std::uint32_t bit : {KobSubMesh::kPositions, KobSubMesh::kNormals, KobSubMesh::kColors, KobSubMesh::kUv0}) {
    s.EnsureStream(bit);
  }
  std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> index;
  auto vertex = [&](std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    auto key = std::make_tuple(x, y, z);
    auto it = index.find(key);
    if (it != index.end()) return it->second;
    const auto i = static_cast<std::uint32_t>(s.positions.size());
    const float c = static_cast<float>(n) / 2;
    KobFloat3 p{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    KobFloat3 d{p[0] - c, p[1] - c, p[2] - c};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    s.positions.push_back(p);
    s.normals.push_back({d[0] / length, d[1] / length, d[2] / length});
    s.colors.push_back(TagColor(i));
    s.uv[0].push_back({(p[0] + 10 * p[1]) / static_cast<float>(n), p[2] / static_cast<float>(n)});
    index.emplace(key, i);
    return i;
  };
  // Each side: the fixed axis, its value, and the two running axes.
  for (int axis = 0; axis < 3; ++axis) {
    for (std::uint32_t side : {0u, n}) {
      for (std::uint32_t p = 0; p < n; ++p) {
        for (std::uint32_t q = 0; q < n; ++q) {
          auto at = [&](std::uint32_t a, std::uint32_t b) {
            std::uint32_t c[3];
            c[axis] = side;
            c[(axis + 1) % 3] = a;
            c[(axis + 2) % 3] = b;
            return vertex(c[0], c[1], c[2]);
          };
          const std::uint32_t v00 = at(p, q), v10 = at(p + 1, q), v11 = at(p + 1, q + 1), v01 = at(p, q + 1);
          s.triangles.push_back({v00, v10, v11});
          s.triangles.push_back({v00, v11, v01});
        }
      }
    }
  }
  s.vertexCount = static_cast<std::uint32_t>(s.positions.size());
  s.triangleCount = static_cast<std::uint32_t>(s.triangles.size());
  s.ComputeBounds();
  return s;
}

// A seeded random source with the range of rand().
inline std::function<int()> SeededRandom(std::uint32_t seed) {
  auto engine = std::make_shared<std::minstd_rand>(seed);
  return [engine] { return static_cast<int>((*engine)() & 0x7FFFFFFF); };
}

}  // namespace testkit
