#include "Paths/Path.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Math/Vector3.h"
#include "Paths/KeyTrack.h"
#include "core/KivString.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "video/Driver/Driver.h"
#include "video/GLES20/GLES20Geometry.h"
#include "video/RenderItem.h"
#include "video/technique/Material.h"

namespace {

constexpr std::int32_t kGroupSize = 5;
constexpr std::int32_t kKeySpacingMs = 1000;

float* FloatsOf(kiv::Buffer& b) { return reinterpret_cast<float*>(b.data); }

void ResizeFloats(kiv::Buffer& b, std::size_t count) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(float);
  b.Reserve(bytes, true);
  b.size = bytes;
}

inline float Distance(const float a[3], const float b[3]) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return Vector3::Length(d);
}

// Grows sphere a (centre and radius) to hold sphere b; a sphere of radius 0 counts as empty.
void MergeSphere(float a[4], const float b[4]) {
  if (b[3] == 0) return;
  if (a[3] == 0) {
    std::copy(b, b + 4, a);
    return;
  }
  const float d = Distance(a, b);
  if (a[3] >= b[3] + d) return;
  if (b[3] >= a[3] + d) {
    std::copy(b, b + 4, a);
    return;
  }
  const float r = (a[3] + b[3] + d) / 2;
  const float move = (r - a[3]) / d;
  for (int i = 0; i < 3; ++i) a[i] += (b[i] - a[i]) * move;
  a[3] = r;
}

// Samples a track with one key per control point (key i at i seconds) into samples spaced by
// 1000 / (numSamples + 1) ms: the control points and numSamples samples between each pair.
template <int N>
void Sample(const float* controls, std::size_t count, std::int32_t kind, std::int32_t numSamples, float tension,
            float bias, kiv::Buffer& out) {
  KeyTrack<N> track;
  track.kind = kind;
  track.keys.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto& key = track.keys[i];
    std::copy(controls + N * i, controls + N * (i + 1), key.value.begin());
    key.time = static_cast<std::int32_t>(i) * kKeySpacingMs;
    key.tension = tension;
    key.bias = bias;
  }
  const std::int64_t gaps = static_cast<std::int64_t>(count) - 1;
  const std::int64_t last = std::max<std::int64_t>(0, gaps + static_cast<std::int64_t>(numSamples) * gaps);
  ResizeFloats(out, static_cast<std::size_t>(last + 1) * N);
  float* samples = FloatsOf(out);
  std::copy(controls, controls + N, samples);
  const std::int64_t divisor = static_cast<std::int64_t>(numSamples) + 1;
  for (std::int64_t i = 1; i <= last; ++i) {
    const std::int64_t time = divisor == 0 ? 0 : i * kKeySpacingMs / divisor;
    track.Evaluate(static_cast<std::int32_t>(std::clamp<std::int64_t>(time, INT32_MIN, INT32_MAX)), samples + N * i);
  }
}

// Samples per segment as a record gives them: above kMaxSamplesPerSegment the sample times
// (whole milliseconds of 1000 / (count + 1)) repeat anyway, while the count would size the sample
// buffers; below 0 nothing is added between the control points.
std::int32_t SamplesPerSegment(std::int32_t samples) {
  if (samples < 0) return 0;
  if (samples <= Path::kMaxSamplesPerSegment) return samples;
  KIV_LOG(kiv::kLogWarning, "Path asks for %d samples per segment; %d are taken", samples, Path::kMaxSamplesPerSegment);
  return Path::kMaxSamplesPerSegment;
}

}  // namespace

Path::Path(const float* controlPoints, std::size_t pointCount, const float* controlRotations,
           const float* controlWidths, std::int32_t kind, std::int32_t samples, std::uint32_t colour, float width,
           float splineTension, float splineBias)
    : pathWidth(width),
      interpKind(kind),
      numSamples(SamplesPerSegment(samples)),
      tension(splineTension),
      bias(splineBias),
      debugColour(colour) {
  if (pointCount == 0) return;
  Sample<3>(controlPoints, pointCount, kind, numSamples, tension, bias, points);
  if (controlRotations) Sample<4>(controlRotations, pointCount, kind, numSamples, tension, bias, rotations);
  if (controlWidths) Sample<1>(controlWidths, pointCount, kind, numSamples, tension, bias, widths);
  const std::int32_t segmentCount = SegmentCount();
  ResizeFloats(lengths, static_cast<std::size_t>(segmentCount));
  ResizeFloats(directions, 3 * static_cast<std::size_t>(segmentCount));
  for (std::int32_t i = 0; i < segmentCount; ++i) {
    const float length = Distance(Point(i), Point(i + 1));
    FloatsOf(lengths)[i] = length;
    for (int c = 0; c < 3; ++c)
      FloatsOf(directions)[3 * i + c] = length > 0 ? (Point(i + 1)[c] - Point(i)[c]) / length : 0.0f;
  }
}

Path::~Path() {
  debugMesh.reset();
  debugGeometry.reset();
  debugMaterial.reset();
}

void Path::UpdateBounds() {
  if (!boundsDirty) return;
  const std::int32_t segmentCount = SegmentCount();
  const std::int32_t groups = (segmentCount + kGroupSize - 1) / kGroupSize;
  ResizeFloats(groupSpheres, static_cast<std::size_t>(groups) * 4);
  std::fill(pathSphere, pathSphere + 4, 0.0f);
  float group[4] = {0, 0, 0, 0};
  for (std::int32_t i = 0; i < segmentCount; ++i) {
    const float w = widths.size ? std::max(*Width(i), *Width(i + 1)) : pathWidth;
    float sphere[4];
    for (int c = 0; c < 3; ++c) sphere[c] = (Point(i)[c] + Point(i + 1)[c]) / 2;
    sphere[3] = 0.5f * Length(i) + 0.5f * w;
    MergeSphere(group, sphere);
    if ((i + 1) % kGroupSize == 0 || i + 1 == segmentCount) {
      std::copy(group, group + 4, FloatsOf(groupSpheres) + 4 * (i / kGroupSize));
      MergeSphere(pathSphere, group);
      std::fill(group, group + 4, 0.0f);
    }
  }
  BuildGroupTree(groups);
  std::copy(pathSphere, pathSphere + 3, sphereCentre);
  sphereRadius = pathSphere[3];
  boundsDirty = false;
}

namespace {

constexpr int kNodeFloats = 5;
// The relative slack of a node's skip test: it covers the rounding of the float sphere test it
// stands for (a few units in the last place), so that a node is skipped only when every group
// under it would fail that test.
constexpr double kSlack = 1e-5;
// Groups gathered on the stack before a query falls back to testing every sphere.
constexpr std::int32_t kGatherRoom = 64;

}  // namespace

void Path::BuildGroupTree(std::int32_t groups) {
  std::int32_t leaves = 1;
  while (leaves < groups) leaves *= 2;
  groupTreeLeaves = leaves;
  ResizeFloats(groupTree, static_cast<std::size_t>(leaves) * kNodeFloats);
  float* tree = FloatsOf(groupTree);
  const float* spheres = Floats(groupSpheres);
  // Nodes from the deepest up; each spans the groups [first, end) of its level.
  for (std::int32_t node = leaves - 1; node >= 1; --node) {
    std::int32_t span = leaves;
    for (std::int32_t k = node; k > 1; k /= 2) span /= 2;
    const std::int32_t first = (node - (leaves / span)) * span;
    const std::int32_t end = std::min(groups, first + span);
    float* out = tree + kNodeFloats * node;
    if (first >= end) {
      std::fill(out, out + kNodeFloats, 0.0f);
      out[4] = -1.0f;
      continue;
    }
    double low[3] = {spheres[4 * first], spheres[4 * first + 1], spheres[4 * first + 2]};
    double high[3] = {low[0], low[1], low[2]};
    for (std::int32_t g = first; g < end; ++g) {
      for (int c = 0; c < 3; ++c) {
        low[c] = std::min<double>(low[c], spheres[4 * g + c]);
        high[c] = std::max<double>(high[c], spheres[4 * g + c]);
      }
    }
    for (int c = 0; c < 3; ++c) out[c] = static_cast<float>((low[c] + high[c]) / 2);
    double reach = 0, spread = 0;
    bool finite = true;
    for (std::int32_t g = first; g < end; ++g) {
      const float* sphere = spheres + 4 * g;
      double d2 = 0;
      for (int c = 0; c < 3; ++c)
        d2 += (static_cast<double>(sphere[c]) - out[c]) * (static_cast<double>(sphere[c]) - out[c]);
      const double d = std::sqrt(d2);
      finite = finite && std::isfinite(d) && std::isfinite(sphere[3]);
      reach = g == first ? d + sphere[3] : std::max(reach, d + sphere[3]);
      spread = std::max(spread, d);
    }
    out[3] = finite ? static_cast<float>(reach) : std::numeric_limits<float>::quiet_NaN();
    // Rounding the reach to float must not shrink it.
    if (finite && static_cast<double>(out[3]) < reach) out[3] = std::nextafter(out[3], kFarAway);
    out[4] = finite ? std::nextafter(static_cast<float>(spread), kFarAway) : std::numeric_limits<float>::quiet_NaN();
  }
}

std::int32_t Path::GatherGroups(std::int32_t first, const float position[3], float best, std::int32_t* out,
                                std::int32_t room) const {
  const float* tree = Floats(groupTree);
  const std::int32_t leaves = groupTreeLeaves;
  const std::int32_t groups = static_cast<std::int32_t>(groupSpheres.size / (4 * sizeof(float)));
  // A node is skipped when, for each group under it, the distance to the group's centre less its
  // radius cannot come below best: |p - C| - reach, less the slack, is at least best.
  auto skip = [&](std::int32_t node) {
    const float* n = tree + kNodeFloats * node;
    if (n[4] < 0) return true;  // no group (a NaN spread is never skipped)
    const double limit = static_cast<double>(best) * (1 + kSlack) + n[3] + kSlack * (std::fabs(n[3]) + n[4]) + 1e-30;
    if (!(limit > 0)) return limit <= 0;
    double d2 = 0;
    for (int c = 0; c < 3; ++c)
      d2 += (static_cast<double>(position[c]) - n[c]) * (static_cast<double>(position[c]) - n[c]);
    return d2 * ((1 - kSlack) * (1 - kSlack)) >= limit * limit;
  };
  std::int32_t count = 0;
  std::int32_t stack[64];
  for (std::int32_t node = leaves + first; node > 1; node /= 2) {
    std::int32_t depth = 0;
    stack[depth++] = node ^ 1;
    while (depth > 0) {
      const std::int32_t k = stack[--depth];
      if (k >= leaves) {
        if (k - leaves >= groups) continue;
        if (count == room) return -1;
        out[count++] = k - leaves;
      } else if (!skip(k)) {
        stack[depth++] = 2 * k;
        stack[depth++] = 2 * k + 1;
      }
    }
  }
  return count;
}

void Path::SearchGroup(std::int32_t g, const float position[3], float& best, PathPosition& result) const {
  const std::int32_t end = std::min(SegmentCount(), (g + 1) * kGroupSize);
  const float* direction = Floats(directions);
  for (std::int32_t i = g * kGroupSize; i < end; ++i) {
    const float* a = Point(i);
    const float* b = Point(i + 1);
    const float length = Length(i);
    float f = 0.0f;
    // A segment of zero length answers its start.
    if (length > 0) {
      float u = 0;
      for (int c = 0; c < 3; ++c) u += direction[3 * i + c] * (position[c] - a[c]);
      f = u < 0 ? 0.0f : (u > length ? 1.0f : u / length);
    }
    float candidate[3];
    for (int c = 0; c < 3; ++c) candidate[c] = a[c] * (1 - f) + b[c] * f;
    const float d = Distance(position, candidate);
    if (d < best) {
      best = d;
      result = {i, f};
    }
  }
}

PathPosition Path::FindNearest(const float position[3], float* distance) {
  PathPosition result;
  float best = kFarAway;
  const std::int32_t segmentCount = SegmentCount();
  if (segmentCount == 0) {
    if (PointCount() > 0) best = Distance(position, Point(0));
    if (distance) *distance = best;
    return result;
  }
  UpdateBounds();
  const std::int32_t groups = (segmentCount + kGroupSize - 1) / kGroupSize;
  if (cachedGroup < 0 || cachedGroup >= groups) cachedGroup = 0;
  const std::int32_t first = cachedGroup;
  SearchGroup(first, position, best, result);
  const float* spheres = Floats(groupSpheres);
  auto visit = [&](std::int32_t g) {
    const float* sphere = spheres + 4 * g;
    if (Distance(position, sphere) - sphere[3] < best) {
      const float before = best;
      SearchGroup(g, position, best, result);
      // The group that held the answer is searched first next time.
      if (best < before) cachedGroup = g;
    }
  };
  // The groups are visited in their order, each against the best distance found so far. A group
  // that the tree rules out against the cached group's answer would fail its own test anyway
  // (the best only shrinks), so only the gathered ones are visited: the answer and the cached
  // group are those of testing every sphere.
  std::int32_t gathered[kGatherRoom];
  const std::int32_t count = GatherGroups(first, position, best, gathered, kGatherRoom);
  if (count < 0) {
    for (std::int32_t g = 0; g < groups; ++g)
      if (g != first) visit(g);
  } else {
    std::sort(gathered, gathered + count);
    for (std::int32_t i = 0; i < count; ++i) visit(gathered[i]);
  }
  if (distance) *distance = best;
  return result;
}

PathPosition Path::Advance(std::int32_t s, float f, float d, float* accumulator) const {
  const std::int32_t n = PointCount();
  if (n < 2) return {0, 0.0f};
  const std::int32_t lastSegment = n - 2;
  if (d > 0) {
    if (s >= n - 1) return {lastSegment, 1.0f};
    s = std::max(s, 0);
    const float target = Length(s) * f + d;
    float walked = 0;
    for (std::int32_t i = s; i <= lastSegment; ++i) {
      if (target < walked + Length(i)) {
        if (accumulator) *accumulator += walked;
        return {i, (target - walked) / Length(i)};
      }
      walked += Length(i);
    }
    if (accumulator) *accumulator += walked;
    return {lastSegment, 1.0f};
  }
  if (s > lastSegment) s = lastSegment, f = 1.0f;
  s = std::max(s, 0);
  const float back = Length(s) * (1 - f) + std::fabs(d);
  float passed = 0;
  for (std::int32_t j = s; j >= 0; --j) {
    if (back < passed + Length(j)) {
      if (accumulator) *accumulator += back;
      return {j, 1 - (back - passed) / Length(j)};
    }
    passed += Length(j);
  }
  if (accumulator) {
    for (std::int32_t j = 1; j <= s; ++j) *accumulator += Length(j);
  }
  return {0, 0.0f};
}

void Path::BuildMesh() {
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (!driver) return;
  if (!debugMaterial) {
    debugMaterial = std::make_unique<kiv::video::Material>();
    debugMaterial->SetTechnique(kiv::String("_vtxmatcolor3d"));
    // Bytes R, G, B, A in memory order to the material's 0xAARRGGBB.
    const std::uint32_t r = debugColour & 0xFF, g = (debugColour >> 8) & 0xFF, b = (debugColour >> 16) & 0xFF,
                        a = debugColour >> 24;
    debugMaterial->color = (a << 24) | (r << 16) | (g << 8) | b;
    debugMesh = std::make_unique<kiv::video::RenderItem>();
  }
  UpdateBounds();
  if (!debugGeometry) {
    debugGeometry = driver->CreateGeometry();
    if (!debugGeometry) return;
    const std::int32_t n = pathWidth != 0 ? PointCount() : 0;
    debugGeometry->SetPrimitiveType(kiv::video::kTriangleStrip);
    debugGeometry->SetVertexCount(static_cast<std::uint32_t>(2 * n));
    const std::int32_t stream = debugGeometry->SetStream(kiv::String("positions"), kiv::video::kSemanticPositions, 0,
                                                         kiv::video::kVertexFloat, 4);
    debugGeometry->FinishLayout();
    if (n > 0) {
      if (float* v = debugGeometry->MapAttributeAs<float>(stream, true)) {
        for (std::int32_t i = 0; i < n; ++i) {
          // Across the direction of the point's segment (the last point's: the segment before it).
          const std::int32_t seg = std::min(i, n - 2);
          float dir[3] = {0, 0, 0};
          if (seg >= 0) {
            for (int c = 0; c < 3; ++c) dir[c] = Point(seg + 1)[c] - Point(seg)[c];
          }
          float up[3] = {0, 0, 1};
          if (const float* q = Rotation(i)) {
            static constexpr float kUp[3] = {0, 0, 1};
            kiv::Quaternion::Rotate(q, kUp, up);
          }
          float side[3];
          Vector3::Cross(dir, up, side);
          Vector3::Normalise(side);
          const float half = 0.5f * (widths.size ? *Width(i) : pathWidth);
          for (int k = 0; k < 2; ++k) {
            const float sign = k == 0 ? -1.0f : 1.0f;
            float* out = v + 8 * i + 4 * k;
            for (int c = 0; c < 3; ++c) out[c] = Point(i)[c] + side[c] * half * sign;
            out[3] = 1.0f;
          }
        }
      }
      debugGeometry->UnmapAll();
    }
    debugMesh->SetGeometry(debugGeometry);
  }
  debugMesh->SetMaterial(debugMaterial.get());
  std::copy(sphereCentre, sphereCentre + 3, debugMesh->sphereCentre);
  debugMesh->sphereRadius = sphereRadius;
}

void Path::Draw() {
  BuildMesh();
  kiv::video::Driver* driver = kiv::video::Driver::Instance();
  if (driver && debugMesh && debugGeometry && debugGeometry->GetVertexCount() > 0 && debugMesh->IsReady()) {
    driver->SubmitItem(debugMesh.get());
  }
}
