// Key tracks and sampled paths: sampling per kind, the nearest-point search against a full scan,
// moving along the path, bounds.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "Paths/KeyTrack.h"
#include "Paths/Path.h"
#include "core/Quaternion.h"
#include "testkit/LogCapture.h"

namespace {

constexpr std::uint32_t kColour = 0x5555FF55u;

// Points are flat x, y, z triples. Rotations need four floats and widths one float per control
// point, or null for none. Callers may pass a temporary vector that is gone before the path is
// read, so the tests rely on the path holding its own samples.
Path MakePath(const std::vector<float>& points, std::int32_t kind, std::int32_t samples, float tension = 0,
              float bias = 0, const float* rotations = nullptr, const float* widths = nullptr) {
  return Path(points.data(), points.size() / 3, rotations, widths, kind, samples, kColour, 1.0f, tension, bias);
}

std::vector<float> Xs(const Path& path) {
  std::vector<float> xs;
  for (std::int32_t i = 0; i < path.PointCount(); ++i) xs.push_back(path.Point(i)[0]);
  return xs;
}

float Distance(const float a[3], const float b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The point at (segment, fraction).
void At(const Path& path, PathPosition p, float out[3]) {
  for (int c = 0; c < 3; ++c) {
    out[c] = path.Point(p.segment)[c] * (1 - p.fraction) + path.Point(p.segment + 1)[c] * p.fraction;
  }
}

// Three samples split a segment into four equal steps: 4 / 4 = 1 for the first and 8 / 4 = 2 for
// the second. That makes 3 + 2 * 3 = 9 points and 8 segments.
TEST(Path, LinearSamplingOfThreeCollinearPointsGivesNineEvenlySpacedPoints) {
  const Path path = MakePath({0, 0, 0, 4, 0, 0, 12, 0, 0}, kInterpLinear, 3);
  EXPECT_EQ(Xs(path), (std::vector<float>{0, 1, 2, 3, 4, 6, 8, 10, 12}));
  ASSERT_EQ(path.SegmentCount(), 8);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(path.Length(i), 1.0f);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(path.Length(i), 2.0f);
  for (std::int32_t i = 0; i < path.PointCount(); ++i) EXPECT_EQ(path.Point(i)[1], 0.0f);
}

TEST(Path, StepSamplingTakesTheNearerKeyAndTheLaterOneHalfWay) {
  const std::vector<float> controls = {0, 0, 0, 10, 0, 0, 30, 0, 0};
  EXPECT_EQ(Xs(MakePath(controls, kInterpStep, 1)), (std::vector<float>{0, 10, 10, 30, 30}));
  EXPECT_EQ(Xs(MakePath(controls, kInterpStep, 3)), (std::vector<float>{0, 0, 10, 10, 10, 10, 30, 30, 30}));
  // With no samples the path consists of the control points alone.
  EXPECT_EQ(Xs(MakePath(controls, kInterpLinear, 0)), (std::vector<float>{0, 10, 30}));
}

// The count is held within 0 to 999. A negative request becomes 0 silently, while one above 999 is
// cut and logged once. At the upper bound three controls give 3 + 2 * 999 = 2001 points.
TEST(Path, SampleCountsAreKeptWithinTheirBounds) {
  testkit::LogCapture log;
  const struct {
    std::int32_t asked;
    std::int32_t taken;
    bool logged;
  } cases[] = {{-5, 0, false}, {0, 0, false}, {999, 999, false}, {1000, 999, true}, {2147483647, 999, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    log.Clear();
    const Path path = MakePath({0, 0, 0, 4, 0, 0, 12, 0, 0}, kInterpLinear, c.asked);
    EXPECT_EQ(path.numSamples, c.taken);
    EXPECT_EQ(path.PointCount(), 3 + 2 * c.taken);
    // Cutting the count changes how densely the path is sampled, not where it ends.
    EXPECT_EQ(path.Point(path.PointCount() - 1)[0], 12.0f);
    EXPECT_EQ(log.Count("samples per segment"), c.logged ? 1u : 0u);
  }
}

// Five controls with four samples in each of the four gaps give 5 + 16 = 21 points, so control k
// lands at index 5k. Tension and bias are set to nonzero values because they may bend the curve
// between keys but must not move it off them.
TEST(Path, EveryKindPassesThroughItsControlPoints) {
  const std::vector<float> controls = {0, 0, 0, 5, 3, 1, 9, -2, 0, 14, 4, -1, 20, 0, 2};
  for (std::int32_t kind : {kInterpStep, kInterpLinear, kInterpCubic, kInterpCatmullRom, kInterpSpline}) {
    SCOPED_TRACE(kind);
    const Path path = MakePath(controls, kind, 4, 0.3f, -0.2f);
    ASSERT_EQ(path.PointCount(), 21);
    for (int k = 0; k < 5; ++k) {
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(path.Point(5 * k)[c], controls[static_cast<std::size_t>(3 * k + c)], 1e-5f);
    }
  }
}

// Catmull-Rom in double precision, the reference for both float kinds.
double CatmullRom(double p0, double p1, double p2, double p3, double t) {
  return 0.5 *
         (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t + (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

TEST(KeyTrack, SplineWithoutTensionAndBiasIsCatmullRomOnEvenKeys) {
  const float values[5][3] = {{0, 0, 0}, {4, 7, -1}, {9, 3, 2}, {12, -5, 8}, {20, 1, 0}};
  KeyTrack<3> spline, catmull;
  spline.kind = kInterpSpline;
  catmull.kind = kInterpCatmullRom;
  for (int k = 0; k < 5; ++k) {
    KeyTrack<3>::Key key;
    for (int c = 0; c < 3; ++c) key.value[static_cast<std::size_t>(c)] = values[k][c];
    key.time = 1000 * k;
    spline.keys.push_back(key);
    catmull.keys.push_back(key);
  }
  // The interior segments, where every key has both neighbours.
  for (std::int32_t time = 1000; time <= 3000; time += 37) {
    SCOPED_TRACE(time);
    float a[3], b[3];
    spline.Evaluate(time, a);
    catmull.Evaluate(time, b);
    // s is the key that starts the segment. A time exactly on a later key counts as the end of the
    // segment before it, which keeps s + 2 within the five keys: 3000 gives s = 2 and t = 1, while
    // 1037 gives s = 1 and t = 0.037.
    const int s = time / 1000 - (time % 1000 == 0 && time > 1000 ? 1 : 0);
    const double t = (time - 1000.0 * s) / 1000.0;
    for (int c = 0; c < 3; ++c) {
      const double expected = CatmullRom(values[s - 1][c], values[s][c], values[s + 1][c], values[s + 2][c], t);
      // The tolerance grows with the value, since the tracks work in float and the reference in
      // double.
      EXPECT_NEAR(a[c], expected, 2e-5 * (1 + std::fabs(expected)));
      EXPECT_NEAR(b[c], expected, 2e-5 * (1 + std::fabs(expected)));
    }
  }
}

TEST(KeyTrack, FullTensionStopsTheSplineAtEachKey) {
  KeyTrack<1> track;
  track.kind = kInterpSpline;
  // The keys hold 0, 1, 4 and 9, one every 1000 time units, with tension 1 and bias 0.
  for (int k = 0; k < 4; ++k) track.keys.push_back({{static_cast<float>(k * k)}, 1000 * k, 1.0f, 0.0f});
  float v;
  track.Evaluate(1500, &v);
  EXPECT_FLOAT_EQ(v, 2.5f);  // zero tangents: half way between 1 and 4
  track.Evaluate(1250, &v);
  // At a quarter of the way the blend 3t^2 - 2t^3 is 0.1875 - 0.03125 = 0.15625, so the value is 1
  // + 3 * 0.15625 = 1.46875.
  EXPECT_FLOAT_EQ(v, 1 + 3 * (3 * 0.0625f - 2 * 0.015625f));
}

// An empty track of four components answers the identity rotation, so w is 1 rather than 0. A
// single key holds its value at times before and after it.
TEST(KeyTrack, EmptyAndSingleKeyTracks) {
  KeyTrack<4> rotations;
  float q[4];
  rotations.Evaluate(500, q);
  EXPECT_EQ(q[3], 1.0f);
  EXPECT_EQ(q[0], 0.0f);
  KeyTrack<3> one;
  one.keys.push_back({{1, 2, 3}, 0, 0, 0});
  float p[3];
  one.Evaluate(-5, p);
  EXPECT_EQ(p[2], 3.0f);
  one.Evaluate(5000, p);
  EXPECT_EQ(p[0], 1.0f);
}

// Orientations about one axis at an even rate: every interpolating kind turns at that rate too.
TEST(KeyTrack, OrientationsTurnEvenlyAboutOneAxis) {
  for (std::int32_t kind : {kInterpLinear, kInterpCatmullRom}) {
    SCOPED_TRACE(kind);
    KeyTrack<4> track;
    track.kind = kind;
    for (int k = 0; k < 5; ++k) {
      const float angle = 0.3f * static_cast<float>(k);
      KeyTrack<4>::Key key{{0, 0, std::sin(angle / 2), std::cos(angle / 2)}, 1000 * k, 0, 0};
      // The same rotation written with the opposite sign must not change the result.
      if (k == 2) {
        for (float& x : key.value) x = -x;
      }
      track.keys.push_back(key);
    }
    // Inside the keys' run, where each key has both neighbours.
    for (std::int32_t time : {1250, 1500, 2000, 2750}) {
      float q[4];
      track.Evaluate(time, q);
      // A quaternion and its negative are the same rotation, so the result is brought to a
      // positive w before comparing. The expected w stays positive because the half angle here
      // never exceeds 0.3 * 2.75 / 2 = 0.4125.
      const float sign = q[3] < 0 ? -1.0f : 1.0f;
      // The turn is 0.3 radians per 1000 time units and a quaternion holds half the angle, hence
      // the 2000. At 1500 the half angle is 0.225.
      EXPECT_NEAR(sign * q[2], std::sin(0.3f * static_cast<float>(time) / 2000), 1e-5f) << time;
      EXPECT_NEAR(sign * q[3], std::cos(0.3f * static_cast<float>(time) / 2000), 1e-5f) << time;
      EXPECT_NEAR(q[0], 0.0f, 1e-6f);
    }
  }
}

// The sample lies half way between the two controls: its width is (1 + 3) / 2 = 2, and its
// rotation is half of the one radian turn about z, stored as sin(0.25). Paths built without these
// arrays answer null for them.
TEST(Path, RotationsAndWidthsAreSampledWithThePoints) {
  const std::vector<float> controls = {0, 0, 0, 10, 0, 0};
  const float rotations[] = {0, 0, 0, 1, 0, 0, std::sin(0.5f), std::cos(0.5f)};
  const float widths[] = {1, 3};
  const Path path = MakePath(controls, kInterpLinear, 1, 0, 0, rotations, widths);
  ASSERT_EQ(path.PointCount(), 3);
  EXPECT_FLOAT_EQ(*path.Width(1), 2.0f);
  EXPECT_NEAR(path.Rotation(1)[2], std::sin(0.25f), 1e-6f);
  const Path plain = MakePath(controls, kInterpLinear, 1);
  EXPECT_EQ(plain.Rotation(0), nullptr);
  EXPECT_EQ(plain.Width(0), nullptr);
}

// One sample per gap turns the four controls into six segments of length 5. Beyond an end the
// answer stays on the end point: (25, 10) gives segment 5 at fraction 1. The corner (10, 0)
// belongs to segments 1 and 2, and the end of the earlier one is reported.
TEST(Path, FindNearestAtAndBeyondTheEnds) {
  Path path = MakePath({0, 0, 0, 10, 0, 0, 10, 10, 0, 20, 10, 0}, kInterpLinear, 1);
  struct Case {
    float x, y;
    std::int32_t segment;
    float fraction;
    float distance;
  };
  const Case cases[] = {{-5, 0, 0, 0, 5},       {25, 10, 5, 1, 5},       {2.5f, 1, 0, 0.5f, 1},
                        {11, 7.5f, 3, 0.5f, 1}, {17.5f, 12, 5, 0.5f, 2}, {10, 0, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
    const float position[3] = {c.x, c.y, 0};
    // Starts at a value no distance can have, so an output that was left unwritten fails the
    // comparison.
    float distance = -1;
    const PathPosition p = path.FindNearest(position, &distance);
    EXPECT_EQ(p.segment, c.segment);
    EXPECT_FLOAT_EQ(p.fraction, c.fraction);
    EXPECT_FLOAT_EQ(distance, c.distance);
  }
}

// Two equal points still form one segment, and projecting onto it would divide by its zero length.
// The answer is fraction 0, with the distance to the point itself: sqrt(9 + 16) = 5.
TEST(Path, AZeroLengthSegmentAnswersItsStart) {
  Path point = MakePath({2, 2, 2, 2, 2, 2}, kInterpLinear, 0);
  ASSERT_EQ(point.SegmentCount(), 1);
  const float beside[3] = {2, 5, 6};
  float distance;
  const PathPosition p0 = point.FindNearest(beside, &distance);
  EXPECT_EQ(p0.segment, 0);
  EXPECT_EQ(p0.fraction, 0.0f);
  EXPECT_EQ(distance, 5.0f);

  Path path = MakePath({0, 0, 0, 5, 0, 0, 5, 0, 0, 5, 5, 0}, kInterpLinear, 0);
  ASSERT_EQ(path.Length(1), 0.0f);
  const float corner[3] = {6, -1, 0};
  const PathPosition p1 = path.FindNearest(corner, &distance);
  EXPECT_EQ(p1.segment, 0);  // the tie at the corner keeps the earliest segment
  EXPECT_EQ(p1.fraction, 1.0f);
  EXPECT_FLOAT_EQ(distance, std::sqrt(2.0f));
  // Moving across it.
  const PathPosition p = path.Advance(0, 0.5f, 5);
  // Segment 0 has 2.5 left from its middle, the empty segment 1 uses up nothing, and the remaining
  // 2.5 is half of segment 2.
  EXPECT_EQ(p.segment, 2);
  EXPECT_FLOAT_EQ(p.fraction, 0.5f);
}

// A winding path of 300 points and seeded query points near and far: the grouped, cached search
// finds the same distance as a scan of every segment, in any order of queries.
TEST(Path, FindNearestMatchesAFullScan) {
  std::vector<float> controls;
  for (int i = 0; i < 60; ++i) {
    const float a = 0.25f * static_cast<float>(i);
    controls.insert(controls.end(), {a * 10 * std::cos(a), a * 10 * std::sin(a), std::sin(3 * a)});
  }
  Path path = MakePath(controls, kInterpCatmullRom, 4);
  // A fixed seed keeps the queries the same from run to run, so a failing query number can be
  // reproduced.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> spread(-180, 180);
  for (int q = 0; q < 2000; ++q) {
    // The path's z stays within -1 to 1, so the queries' z is limited to 9 either way while x and
    // y reach 180.
    float position[3] = {spread(random), spread(random), spread(random) / 20};
    if (q % 2 != 0) {
      // Near the path: the cached group usually holds the answer.
      const std::int32_t i = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(path.PointCount()));
      // The offset is at most 180 / 60 = 3 on each axis.
      for (int c = 0; c < 3; ++c) position[c] = path.Point(i)[c] + spread(random) / 60;
    }
    float best = 3.4e38f;
    for (std::int32_t s = 0; s < path.SegmentCount(); ++s) {
      const float* a = path.Point(s);
      const float* b = path.Point(s + 1);
      float ab[3], ap[3], len2 = 0, dot = 0;
      for (int c = 0; c < 3; ++c) ab[c] = b[c] - a[c], ap[c] = position[c] - a[c];
      for (int c = 0; c < 3; ++c) len2 += ab[c] * ab[c], dot += ab[c] * ap[c];
      // The projection is clamped to the segment's ends, and a segment without length uses its
      // start, the same rule the search follows.
      const float f = len2 > 0 ? std::clamp(dot / len2, 0.0f, 1.0f) : 0.0f;
      float point[3];
      for (int c = 0; c < 3; ++c) point[c] = a[c] + ab[c] * f;
      best = std::min(best, Distance(point, position));
    }
    float distance;
    const PathPosition p = path.FindNearest(position, &distance);
    EXPECT_NEAR(distance, best, 1e-4f * (1 + best)) << "query " << q;
    float point[3];
    // The returned position must itself lie at the reported distance. Segment numbers are not
    // compared here, because rounding may choose differently between segments that are almost
    // equally near.
    At(path, p, point);
    EXPECT_NEAR(Distance(point, position), distance, 1e-4f * (1 + best)) << "query " << q;
  }
}

// The search visits every group whose sphere test passes, in group order, after the cached group:
// a copy of that visit over the path's own spheres must give the very same segment, fraction,
// distance and cached group, query after query, on paths that fold back on themselves, with
// widths, with repeated points and with far and jumping queries.
TEST(Path, FindNearestAnswersAsVisitingEverySphere) {
  // Replays the search beside the path, with its own cached group. That group carries over from
  // one query to the next, so one instance must see the same queries in the same order as the path
  // it refers to.
  struct Reference {
    const Path& path;
    std::int32_t cached = 0;
    void Search(std::int32_t g, const float* q, float& best, PathPosition& result) const {
      // Group g covers segments 5g to 5g + 4; the last group may be shorter.
      const std::int32_t end = std::min(path.SegmentCount(), (g + 1) * 5);
      for (std::int32_t i = g * 5; i < end; ++i) {
        const float* a = path.Point(i);
        const float* b = path.Point(i + 1);
        const float length = path.Length(i);
        float f = 0.0f;
        if (length > 0) {
          float u = 0;
          // The order of operations matters: the results are compared for exact equality, and a
          // form such as dot / len2 could round to a different last bit.
          for (int c = 0; c < 3; ++c) u += (b[c] - a[c]) / length * (q[c] - a[c]);
          f = u < 0 ? 0.0f : (u > length ? 1.0f : u / length);
        }
        float point[3];
        for (int c = 0; c < 3; ++c) point[c] = a[c] * (1 - f) + b[c] * f;
        const float d = Distance(q, point);
        // The strict comparison keeps the segment found first when two are equally near, so the
        // visiting order decides ties.
        if (d < best) best = d, result = {i, f};
      }
    }
    PathPosition Find(const float* q, float& best) {
      // The buffer is raw bytes holding four floats per group: the centre, then the radius. Its
      // size is in bytes, hence the division.
      const float* spheres = reinterpret_cast<const float*>(path.groupSpheres.data);
      const auto groups = static_cast<std::int32_t>(path.groupSpheres.size / (4 * sizeof(float)));
      PathPosition result;
      best = Path::kFarAway;
      // Kept apart from cached, which can change inside the loop; the group to skip is the one
      // already searched.
      const std::int32_t first = cached;
      Search(first, q, best, result);
      for (std::int32_t g = 0; g < groups; ++g) {
        // The distance to the centre less the radius is the nearest any point of the group could
        // be. With a centre 30 away, a radius of 5 and a best of 20, the group starts at 25 and is
        // skipped. As best shrinks, later groups are skipped more easily.
        if (g == first || !(Distance(q, spheres + 4 * g) - spheres[4 * g + 3] < best)) continue;
        const float before = best;
        Search(g, q, best, result);
        // The cache moves only when a later group improves the distance, so it ends on the group
        // that holds the answer.
        if (best < before) cached = g;
      }
      return result;
    }
  };
  std::mt19937 random(23);
  std::uniform_real_distribution<float> unit(-1, 1);
  for (int shape = 0; shape < 4; ++shape) {
    SCOPED_TRACE(testing::Message() << "shape " << shape);
    std::vector<float> controls, widths;
    for (int i = 0; i < 400; ++i) {
      const float a = 0.05f * static_cast<float>(i);
      if (shape == 0) controls.insert(controls.end(), {a * 8 * std::cos(a), a * 8 * std::sin(a), std::sin(3 * a)});
      if (shape == 1) controls.insert(controls.end(), {20 * std::cos(a), 20 * std::sin(a), 0});  // loops over itself
      // The integer division puts i = 0, 1 and 2 all at x = 0, which yields segments of zero
      // length among those of length 1.
      if (shape == 2) controls.insert(controls.end(), {static_cast<float>(i / 3), 0, 0});        // repeated points
      if (shape == 3) controls.insert(controls.end(), {50 * unit(random), 50 * unit(random), 50 * unit(random)});
      widths.push_back(shape == 3 ? 0.0f : 2 + unit(random));
    }
    // The reference never looks at widths, so agreement on the looping shape also shows that
    // widths do not affect the search.
    Path path =
        MakePath(controls, kInterpLinear, shape == 2 ? 0 : 1, 0, 0, nullptr, shape == 1 ? widths.data() : nullptr);
    Reference reference{path};
    float q[3] = {0, 0, 0};
    for (int k = 0; k < 3000; ++k) {
      if (k % 97 == 0) {
        for (float& c : q) c = 300 * unit(random);  // a jump, often far from the path
      } else {
        const float* p = path.Point((k * 7) % path.PointCount());
        // Every fifth query, unless it is a jump, lands near a path point; the others drift at
        // most 1 per axis from the previous query, so the cached group often stays useful.
        for (int c = 0; c < 3; ++c) q[c] = k % 5 == 0 ? p[c] + 4 * unit(random) : q[c] + unit(random);
      }
      float distance = -1, expectedDistance = -1;
      // The path searches first, because the reference reads the group spheres and those must be
      // up to date by then.
      const PathPosition p = path.FindNearest(q, &distance);
      const PathPosition expected = reference.Find(q, expectedDistance);
      // Fatal assertions stop at the first difference: once the two cached groups diverge, later
      // queries no longer compare like with like.
      ASSERT_EQ(p.segment, expected.segment) << "query " << k;
      ASSERT_EQ(p.fraction, expected.fraction) << "query " << k;
      ASSERT_EQ(distance, expectedDistance) << "query " << k;
      ASSERT_EQ(path.cachedGroup, reference.cached) << "query " << k;
    }
  }
}

TEST(Path, AdvanceWalksAlongAndStopsAtTheEnds) {
  // Segments of 10, 20 and 10.
  const Path path = MakePath({0, 0, 0, 10, 0, 0, 30, 0, 0, 40, 0, 0}, kInterpLinear, 0);
  struct Case {
    std::int32_t segment;
    float fraction, distance;
    std::int32_t toSegment;
    float toFraction, accumulated;
  };
  // Forwards, the accumulator gets the full lengths of the segments passed, not the distance
  // moved. Backwards, it gets the segments left behind plus the distance from the reached
  // segment's end. Going back 20 from the middle of segment 2 uses 5 there and 15 in segment 1,
  // which stops at 5 / 20 = 0.25 and gives 10 + 15 = 25.
  const Case cases[] = {
      {0, 0.5f, 2, 0, 0.7f, 0},      // within the segment
      {0, 0.5f, 10, 1, 0.25f, 10},   // into the next: the segment passed counts
      {0, 0.5f, 100, 2, 1, 40},      // past the end: everything walked from segment 0
      {3, 0.0f, 5, 2, 1, 0},         // beyond the last segment already
      {1, 0.5f, -5, 1, 0.25f, 15},   // backwards within: the distance from the segment's end
      {2, 0.5f, -20, 1, 0.25f, 25},  // backwards into the previous segment
      {2, 0.5f, -100, 0, 0, 30},     // past the start: segments 1 and 2
      {0, 0.5f, -100, 0, 0, 0},      // past the start from the first segment
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.segment << " " << c.fraction << " " << c.distance);
    float accumulator = 0;
    const PathPosition p = path.Advance(c.segment, c.fraction, c.distance, &accumulator);
    EXPECT_EQ(p.segment, c.toSegment);
    EXPECT_FLOAT_EQ(p.fraction, c.toFraction);
    EXPECT_FLOAT_EQ(accumulator, c.accumulated);
  }
  float total = 0;
  // Advancing from the start by more than the path holds measures its whole length: 10 + 20 + 10.
  const PathPosition end = path.Advance(0, 0, Path::kFarAway, &total);
  EXPECT_EQ(end.segment, 2);
  EXPECT_EQ(end.fraction, 1.0f);
  EXPECT_EQ(total, 40.0f);
}

TEST(Path, BoundsHoldEverySegment) {
  std::vector<float> controls;
  for (int i = 0; i < 9; ++i)
    controls.insert(controls.end(), {static_cast<float>(i * 7), static_cast<float>((i * i) % 5), 0});
  Path path = MakePath(controls, kInterpCubic, 2);
  const float far[3] = {1000, 0, 0};
  // A search brings the bounds up to date, so one has to run before the spheres are read.
  path.FindNearest(far);
  EXPECT_FALSE(path.boundsDirty);
  const float* spheres = reinterpret_cast<const float*>(path.groupSpheres.data);
  ASSERT_EQ(path.groupSpheres.size, sizeof(float) * 4 * 5u);  // 24 segments in groups of five
  for (std::int32_t s = 0; s < path.SegmentCount(); ++s) {
    const float* g = spheres + 4 * (s / 5);
    // Both ends are tested, and a sphere that holds them holds the straight segment between them.
    // Point 5, for example, ends group 0 and starts group 1, so both spheres must contain it.
    for (const float* p : {path.Point(s), path.Point(s + 1)}) {
      EXPECT_LE(Distance(p, g), g[3] + 1e-4f) << "segment " << s;
      EXPECT_LE(Distance(p, path.pathSphere), path.pathSphere[3] + 1e-4f) << "segment " << s;
    }
  }
  // The sphere fields of the renderable must mirror the path's own sphere.
  EXPECT_EQ(path.sphereRadius, path.pathSphere[3]);
  EXPECT_EQ(path.sphereCentre[0], path.pathSphere[0]);
}

// With one control there is no gap to sample, so the five samples asked for add nothing. With no
// segment either, the search measures to the point itself, 7 - 3 = 4, and advancing stays at
// segment 0.
TEST(Path, ASinglePointPath) {
  Path path = MakePath({1, 2, 3}, kInterpCatmullRom, 5);
  ASSERT_EQ(path.PointCount(), 1);
  const float position[3] = {1, 2, 7};
  float distance;
  const PathPosition p = path.FindNearest(position, &distance);
  EXPECT_EQ(p.segment, 0);
  EXPECT_EQ(distance, 4.0f);
  EXPECT_EQ(path.Advance(0, 0, 5).segment, 0);
  EXPECT_TRUE(path.IsKindOf(kiv::scene::Renderable::StaticTypeId()));
  EXPECT_STREQ(path.GetTypeName(), "Renderable");
}

}  // namespace
