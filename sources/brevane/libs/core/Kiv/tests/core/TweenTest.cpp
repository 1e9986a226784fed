// The easing curves against a double-precision evaluation of the same formulas, and the float
// tween's ease-out, straight line and target rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/EaseCurve.h"
#include "core/FloatTween.h"
#include "core/SmoothedValue.h"

namespace {

// The curves written out in double precision from their definitions (not from the code's
// single-precision forms).
double ReferenceEase(std::uint32_t kind, double t) {
  if (!(t > 0.0)) t = 0.0;
  if (t > 1.0) t = 1.0;
  const double u = 2.0 * t;
  auto inOut = [u](int power) { return u < 1.0 ? 0.5 * std::pow(u, power) : -0.5 * (std::pow(u - 2.0, power) - 2.0); };
  switch (kind) {
    case 0:
      return t < 1.0 ? 0.0 : 1.0;
    case 2:
      return t * t * (3.0 - 2.0 * t);
    case 3:
      return t * t * t * (t * (6.0 * t - 15.0) + 10.0);
    case 4:
      return t * t;
    case 5:
      return 1.0 - (1.0 - t) * (1.0 - t);
    case 6:
      return inOut(2);
    case 7:
      return std::pow(t, 4);
    case 8:
      return 1.0 - std::pow(1.0 - t, 4);
    case 9:
      return inOut(4);
    case 10:
      return std::pow(t, 8);
    case 11:
      return 1.0 - std::pow(1.0 - t, 8);
    case 12:
      return inOut(8);
    default:
      return t;
  }
}

std::vector<float> SampleInputs() {
  std::vector<float> ts;
  for (int i = 0; i <= 4096; ++i) ts.push_back(static_cast<float>(i) / 4096.0f);
  // Irregular points, points next to the ends and the in-out midpoint, and inputs to clamp.
  for (float t : {0.1f, 0.3f, 0.7f, 0.9f, 1e-6f, 0.49999997f, 0.50000006f, 0.99999994f, 1.0e-30f, -0.5f, -1e-20f, 1.5f,
                  1e30f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    ts.push_back(t);
  }
  return ts;
}

TEST(EaseCurve, AgreesWithDoublePrecisionWithinAFewUnits) {
  // A few units of the last place at 1.0 (the largest value a curve takes).
  const double tolerance = 4.0 * std::numeric_limits<float>::epsilon();
  const std::uint32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 100, 0xFFFFFFFFu};
  const std::vector<float> ts = SampleInputs();
  for (std::uint32_t kind : kinds) {
    double worst = 0.0;
    float worstT = 0.0f;
    for (float t : ts) {
      const double diff = std::fabs(static_cast<double>(EaseCurve_Evaluate(kind, t)) - ReferenceEase(kind, t));
      if (diff > worst) {
        worst = diff;
        worstT = t;
      }
    }
    EXPECT_LE(worst, tolerance) << "kind " << kind << " at t = " << worstT;
  }
}

TEST(EaseCurve, EndsAndMidpoints) {
  for (std::uint32_t kind = 0; kind <= 13; ++kind) {
    EXPECT_EQ(EaseCurve_Evaluate(kind, 0.0f), 0.0f) << kind;
    EXPECT_EQ(EaseCurve_Evaluate(kind, 1.0f), 1.0f) << kind;
    EXPECT_EQ(EaseCurve_Evaluate(kind, std::nanf("")), 0.0f) << kind;
  }
  for (std::uint32_t kind : {kEaseQuadraticInOut, kEaseQuarticInOut, kEaseOcticInOut}) {
    EXPECT_EQ(EaseCurve_Evaluate(kind, 0.5f), 0.5f) << kind;
  }
  EXPECT_EQ(EaseCurve_Evaluate(kEaseStep, 0.99999994f), 0.0f);  // a step holds until the very end
  EXPECT_EQ(EaseCurve_Evaluate(kEaseSmooth, 0.5f), 0.5f);
  EXPECT_EQ(EaseCurve_Evaluate(kEaseSmoother, 0.5f), 0.5f);
}

TEST(FloatTween, EaseOutAndLinearPaths) {
  FloatTween ease(0.0f, 100);
  ease.SetTarget(10.0f);
  EXPECT_TRUE(ease.running);
  EXPECT_EQ(ease.from, 0.0f);
  EXPECT_TRUE(ease.Advance(50));
  EXPECT_FLOAT_EQ(ease.current, 7.5f);  // g = 0.5: 1 - g² = 0.75
  EXPECT_TRUE(ease.Advance(40));
  EXPECT_FLOAT_EQ(ease.current, 10.0f * (1.0f - 0.01f));
  EXPECT_TRUE(ease.Advance(30));  // past the end: exactly the target, and it stops
  EXPECT_EQ(ease.current, 10.0f);
  EXPECT_FALSE(ease.running);
  EXPECT_FALSE(ease.Advance(10));
  EXPECT_EQ(ease.current, 10.0f);

  FloatTween line(2.0f, 200);
  line.SetTarget(-2.0f);
  EXPECT_TRUE(line.AdvanceLinear(50));
  EXPECT_FLOAT_EQ(line.current, 1.0f);
  EXPECT_TRUE(line.AdvanceLinear(-100));  // time before the start holds the start value
  EXPECT_EQ(line.current, 2.0f);
  EXPECT_TRUE(line.AdvanceLinear(250));
  EXPECT_EQ(line.current, -2.0f);
  EXPECT_FALSE(line.running);
}

TEST(FloatTween, EaseInAndSmoothPaths) {
  const struct {
    bool smooth;
    std::int32_t step;
    float expected;
  } steps[] = {
      {false, 250, 100.0f + 400.0f * 0.0625f},  // t = 0.25: t²
      {false, 250, 100.0f + 400.0f * 0.25f},   {false, 499, 100.0f + 400.0f * 0.999f * 0.999f},
      {true, 250, 100.0f + 400.0f * 0.15625f},  // t = 0.25: t²(3 - 2t)
      {true, 250, 100.0f + 400.0f * 0.5f},
  };
  FloatTween in(100.0f, 1000), smooth(100.0f, 1000);
  in.SetTarget(500.0f);
  smooth.SetTarget(500.0f);
  for (const auto& s : steps) {
    FloatTween& t = s.smooth ? smooth : in;
    EXPECT_TRUE(s.smooth ? t.AdvanceSmooth(s.step) : t.AdvanceEaseIn(s.step));
    EXPECT_FLOAT_EQ(t.current, s.expected) << s.smooth << " " << t.elapsed;
  }
  // Reaching the duration lands exactly on the target and stops; the step still answers that
  // it was running.
  EXPECT_TRUE(in.AdvanceEaseIn(1));
  EXPECT_EQ(in.current, 500.0f);
  EXPECT_FALSE(in.running);
  EXPECT_FALSE(in.AdvanceEaseIn(16));
  EXPECT_TRUE(smooth.AdvanceSmooth(-800));  // before the start: the start value
  EXPECT_EQ(smooth.current, 100.0f);
}

TEST(FloatTween, TargetRules) {
  FloatTween jump(1.0f, 0);
  jump.SetTarget(4.0f);  // no duration: at once
  EXPECT_EQ(jump.current, 4.0f);
  EXPECT_EQ(jump.target, 4.0f);
  EXPECT_FALSE(jump.running);

  FloatTween same(2.0f, 100);
  same.SetTarget(2.0f + 1e-7f);  // the target within tolerance: nothing changes
  EXPECT_FALSE(same.running);
  EXPECT_EQ(same.target, 2.0f);

  FloatTween moving(0.0f, 100);
  moving.SetTarget(5.0f);
  moving.Advance(40);
  moving.SetTarget(5.0f);  // the same target again does not restart the run
  EXPECT_EQ(moving.elapsed, 40);
  const float mid = moving.current;
  moving.SetTarget(9.0f);  // a new target restarts from where it is
  EXPECT_EQ(moving.from, mid);
  EXPECT_EQ(moving.elapsed, 0);
  EXPECT_TRUE(moving.running);

  FloatTween back(3.0f, 100);
  back.SetTarget(8.0f);
  back.SetTarget(3.0f);  // back to the value it stands at: no run
  EXPECT_EQ(back.target, 3.0f);
  EXPECT_FALSE(back.running);
  EXPECT_EQ(back.current, 3.0f);
}

TEST(FloatTween, HugeStepEndsInsteadOfWrapping) {
  FloatTween t(0.0f, 1000);
  t.SetTarget(1.0f);
  t.Advance(999);
  EXPECT_TRUE(t.Advance(std::numeric_limits<std::int32_t>::max()));
  EXPECT_EQ(t.current, 1.0f);
  EXPECT_FALSE(t.running);
}

}  // namespace

TEST(SmoothedValue, OcticEaseOutAndRestart) {
  SmoothedValue v(0.0f, 100);
  v.SetTarget(10.0f);
  EXPECT_TRUE(v.Update(50));
  EXPECT_FLOAT_EQ(v.current, 10.0f * (1.0f - 1.0f / 256.0f));  // (1 - 0.5)^8
  EXPECT_TRUE(v.Update(-80));                                  // before the start: the start value
  EXPECT_EQ(v.current, 0.0f);
  EXPECT_TRUE(v.Update(200));
  EXPECT_EQ(v.current, 10.0f);
  EXPECT_FALSE(v.running);
  EXPECT_FALSE(v.Update(10));

  // A restart toward the same target starts a new run from where the value stands, so a value
  // restarted every frame covers dt / duration of what is left each frame.
  SmoothedValue r(0.0f, 100);
  r.SetTarget(8.0f);
  r.AdvanceLinear(50);
  EXPECT_FLOAT_EQ(r.current, 4.0f);
  r.Restart(8.0f);
  EXPECT_EQ(r.from, 4.0f);
  EXPECT_EQ(r.elapsed, 0);
  EXPECT_TRUE(r.running);
  r.AdvanceLinear(25);
  EXPECT_FLOAT_EQ(r.current, 5.0f);
  r.Restart(r.current);  // nothing left to cover: not running
  EXPECT_FALSE(r.running);
}
