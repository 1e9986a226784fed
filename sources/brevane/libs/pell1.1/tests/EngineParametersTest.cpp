// The engine parameters and the listener: which kinds each setter takes, the hand-over to the
// driver at the emitter step (each change once, with its last value, in kind order), what happens
// without a driver, and the real driver on the capture backend receiving them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PellTestEngine.h"
#include "pell.h"
#include "pell_internal.h"
#include "testkit/PellEngine.h"

namespace {

using pell_test::RecordingDriver;
using testkit::FreshPellEngine;

// The fixture keeps a plain pointer to the recording driver so tests can read what it heard, while
// the PellUnique handed to the harness owns it. Tests must therefore not delete driver_, and it
// may be used only while harness_ lives.
class EngineParametersTest : public ::testing::Test {
 protected:
  EngineParametersTest()
      : driver_(pell::PellNew<RecordingDriver>(PELL_SITE("test", "RecordingDriver"))),
        harness_(FreshPellEngine::Options{}, pell::PellUnique<pell::DriverInterface>(driver_)) {}

  pell::PellEngine& Engine() { return harness_.Engine(); }
  // The default of 0.02 s lies under the 0.1 s limit of the emitter step, so it reaches the driver
  // unchanged.
  void Step(float dt = 0.02f) { harness_.StepEmitters(dt); }

  // Must stay declared before harness_: members are initialised in declaration order, and the
  // initialiser of harness_ wraps this pointer. Swapped, the harness would be given an
  // uninitialised pointer.
  RecordingDriver* driver_;
  FreshPellEngine harness_;
};

// Both ends are included, so Range(7, 24) gives 18 kinds; a first above last gives an empty list.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> out;
  for (std::int32_t k = first; k <= last; ++k) out.push_back(k);
  return out;
}

TEST_F(EngineParametersTest, EachSetterTakesOnlyItsKinds) {
  // Every kind from -1 to 26 through each setter; the driver hears the accepted ones in kind order.
  std::vector<std::int32_t> floats = {0, 1};
  // Kinds 4, 5 and 6 appear in neither list. Position and orientation travel as 4 and 6, but
  // through their own listener setters.
  for (std::int32_t k : Range(7, 24)) floats.push_back(k);
  struct Case {
    const char* setter;
    // The lambdas in the table capture nothing, which is what lets them convert to a plain
    // function pointer.
    void (*set)(pell::PellEngine&, std::int32_t);
    std::vector<std::int32_t> accepted;
  };
  const Case cases[] = {
      {"SetParameter", [](pell::PellEngine& e, std::int32_t k) { e.SetParameter(k, 3.0f); }, floats},
      {"SetParameterInt", [](pell::PellEngine& e, std::int32_t k) { e.SetParameterInt(k, 3); }, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setter);
    // Forgets what the previous setter produced; otherwise the second row would also see the kinds
    // of the first.
    driver_->Clear();
    // Counting down makes the call order the reverse of the expected order, so a match shows that
    // the step sorts by kind and does not replay the calls.
    for (std::int32_t kind = 26; kind >= -1; --kind) c.set(Engine(), kind);
    Step();
    EXPECT_EQ(driver_->Kinds(), c.accepted);
  }
  // SetParameter(2, 3.0) does not select a model; SetParameterInt(2, 3) selects the exponential one.
  driver_->Clear();
  Engine().SetParameter(pell::kParamDistanceModel, 3.0f);
  Step();
  EXPECT_TRUE(driver_->parameters.empty());
  Engine().SetParameterInt(pell::kParamDistanceModel, pell::kDistanceExponentialClamped);
  Step();
  // Has to be an ASSERT, since the next line indexes the first entry.
  ASSERT_EQ(driver_->Of(2).size(), 1u);
  EXPECT_EQ(driver_->Of(2)[0].integer, pell::kDistanceExponentialClamped);
}

TEST_F(EngineParametersTest, ChangesBetweenStepsReachTheDriverOnceWithTheLastValue) {
  Engine().SetParameter(0, 1.5f);
  Engine().SetParameter(0, 2.5f);
  // Kind 3 ends on 0, so the hand-over must carry a zero as a real value and not take it for
  // "unset".
  Engine().SetParameterInt(3, 1);
  Engine().SetParameterInt(3, 0);
  Engine().SetListenerPosition(1, 2, 3);
  Engine().SetListenerPosition(4, 5, 6);
  Engine().SetListenerOrientation(0, 0, -1, 0, 1, 0);
  Engine().SetListenerOrientation(1, 0, 0, 0, 0, 1);
  Engine().SetParameter(24, 0.5f);
  Step();
  // Nine setter calls shrink to five entries, one for each kind touched. Kind 5 is absent because
  // neither listener call changes it.
  EXPECT_EQ(driver_->Kinds(), (std::vector<std::int32_t>{0, 3, 4, 6, 24}));
  EXPECT_EQ(driver_->Of(0)[0].floats, std::vector<float>{2.5f});
  EXPECT_EQ(driver_->Of(3)[0].integer, 0);
  EXPECT_EQ(driver_->Of(4)[0].floats, (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(driver_->Of(6)[0].floats, (std::vector<float>{1, 0, 0, 0, 0, 1}));  // forward, then up
  EXPECT_EQ(driver_->Of(24)[0].floats, std::vector<float>{0.5f});
  // Nothing changed since: the next step hands nothing over, but still updates the driver.
  driver_->Clear();
  Step();
  EXPECT_TRUE(driver_->parameters.empty());
  EXPECT_EQ(driver_->updates.size(), 1u);
}

TEST_F(EngineParametersTest, ABlockSetsEveryKindButTheListenerOnes) {
  // Fields not assigned below keep their defaults, and the step hands those over as well, as the
  // checks on kinds 7, 10 and 23 show.
  pell::EngineParameters block;
  block.dopplerFactor = 2.0f;
  block.speedOfSound = 1497.0f;
  block.distanceModel = pell::kDistanceLinearClamped;
  block.enhanced3d = 1;
  for (std::int32_t& level : block.enhanced3dByDeviceLevel) level = 77;  // not the engine's words
  block.rolloffFactor = 0.25f;
  Engine().SetParameters(block);
  Step();
  // The block marks 22 kinds as changed: 0 to 3 and 7 to 24. The gap keeps a listener set earlier
  // from being overwritten by a block.
  std::vector<std::int32_t> expected = {0, 1, 2, 3};
  for (std::int32_t k : Range(7, 24)) expected.push_back(k);
  EXPECT_EQ(driver_->Kinds(), expected);
  EXPECT_EQ(driver_->Of(0)[0].floats, std::vector<float>{2.0f});
  EXPECT_EQ(driver_->Of(1)[0].floats, std::vector<float>{1497.0f});
  EXPECT_EQ(driver_->Of(2)[0].integer, pell::kDistanceLinearClamped);
  EXPECT_EQ(driver_->Of(3)[0].integer, 1);
  EXPECT_EQ(driver_->Of(7)[0].floats, std::vector<float>{0.96f});  // defaults travel too
  EXPECT_EQ(driver_->Of(10)[0].floats, std::vector<float>{40.0f});
  EXPECT_EQ(driver_->Of(23)[0].floats, std::vector<float>{1500.0f});
  EXPECT_EQ(driver_->Of(24)[0].floats, std::vector<float>{0.25f});
  // Reads the block back from the engine to show that the per-level words were stored as given.
  const pell::EngineParameters stored = harness_.Internal().GetParameters();
  EXPECT_EQ(stored.enhanced3dByDeviceLevel[2], 77);
}

TEST_F(EngineParametersTest, TheEmitterStepHoldsItsTimeTo100Milliseconds) {
  struct Case {
    float dt;
    float handed;
  };
  // The time is held to the range 0 to 0.1, so 0.5 becomes 0.1 and -0.2 becomes 0. NaN needs its
  // own row because it compares false with everything, and a clamp built on comparisons can let it
  // through.
  const Case cases[] = {{0.5f, 0.1f}, {0.1f, 0.1f},  {0.05f, 0.05f},
                        {0.0f, 0.0f}, {-0.2f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
  for (const Case& c : cases) Step(c.dt);
  // The steps have all run by now and are matched by index, so a missing update has to stop the
  // test before the loop reads past the end.
  ASSERT_EQ(driver_->updates.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(driver_->updates[i], cases[i].handed) << cases[i].dt;
}

TEST(EngineParametersWithoutDriver, ChangesWaitUntilADriverExists) {
  FreshPellEngine::Options options;
  // Leaves the engine without a driver, which is why this test does not use the fixture.
  options.initialize = false;
  FreshPellEngine harness(options);
  pell::PellEngine& engine = harness.Engine();
  engine.SetParameter(1, 1497.0f);
  engine.SetListenerPosition(1, 1, 1);
  // A step with no driver must leave the change marks standing; clearing them here would lose both
  // values for the driver that comes later.
  harness.StepEmitters(0.02f);
  EXPECT_TRUE(harness.Internal().IsParameterChanged(1));
  EXPECT_TRUE(harness.Internal().IsParameterChanged(4));
  // The counter-check: kind 0 was never set, so the marks above are not simply true for every
  // kind.
  EXPECT_FALSE(harness.Internal().IsParameterChanged(0));

  auto* driver = pell::PellNew<RecordingDriver>(PELL_SITE("test", "RecordingDriver"));
  harness.Internal().SetDriver(pell::PellUnique<pell::DriverInterface>(driver));
  engine.Initialize();  // keeps the driver it finds
  EXPECT_EQ(harness.Internal().GetDriver(), driver);
  harness.StepEmitters(0.02f);
  // Both changes were made before this driver existed, and its first step delivers them. The
  // hand-over then clears the marks.
  EXPECT_EQ(driver->Kinds(), (std::vector<std::int32_t>{1, 4}));
  EXPECT_FALSE(harness.Internal().IsParameterChanged(1));
}

TEST(EngineParametersRealDriver, TheDriverOnTheCaptureBackendReceivesTheChanges) {
  FreshPellEngine harness;
  pell::PellEngine& engine = harness.Engine();
  ASSERT_NE(harness.Internal().GetDriver(), nullptr);
  engine.SetParameter(pell::kParamDopplerFactor, 2.0f);
  engine.SetParameter(pell::kParamSpeedOfSound, 1497.0f);
  engine.SetParameterInt(pell::kParamDistanceModel, pell::kDistanceLinearClamped);
  engine.SetListenerPosition(1, 2, 3);
  engine.SetListenerOrientation(0, 0, -1, 0, 1, 0);
  // Taken before the step to show that the setters alone do not reach the driver: its Doppler
  // factor is still 1. The text is copied into a string because the writer that holds it ends with
  // the lambda.
  const std::string before = [&] {
    pell::JsonDebugWriter writer;
    harness.Internal().GetDriver()->Describe(
        &writer, pell::kDescribeDriver3d | pell::kDescribeDriverParameters | pell::kDescribeDriverListener);
    return std::string(writer.Text());
  }();
  EXPECT_NE(before.find("\"doppler_factor\":1,"), std::string::npos) << before;
  harness.StepEmitters(0.02f);
  // A new writer, so that the text compared below holds only the state after the step.
  pell::JsonDebugWriter writer;
  harness.Internal().GetDriver()->Describe(
      &writer, pell::kDescribeDriver3d | pell::kDescribeDriverParameters | pell::kDescribeDriverListener);
  // The whole text is compared, so field order and number format count too. The velocity is zero
  // because nothing set it, and up is written before look-at although the setter takes forward
  // first.
  EXPECT_STREQ(writer.Text(),
               "{\"active\":true,\"I3DL1\":{\"doppler_factor\":2,\"speed_of_sound\":1497,"
               "\"distance_model\":\"Linear Distance Clamped\",\"listener_position\":[1,2,3],"
               "\"listener_velocity\":[0,0,0],\"listener_up\":[0,1,0],\"listener_lookat\":[0,0,-1]}}");
}

}  // namespace
