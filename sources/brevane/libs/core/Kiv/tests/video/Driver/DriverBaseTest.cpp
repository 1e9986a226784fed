// The device-independent driver base: render targets by name, global textures and parameters with
// their levels, views, listeners, feature ids and conditions, and the frame bracket.
#include <gtest/gtest.h>

#include "KivSystem/System.h"
#include "scene/Camera.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "video/Driver/Driver.h"
#include "video/Driver/RenderTarget.h"
#include "video/technique/TechniqueCache.h"

namespace {

using kiv::String;
using kiv::video::Driver;
using kiv::video::RenderTarget;
using kiv::video::ShaderParameter;

class BaseDriver final : public Driver {
 public:
  bool Init(kiv::Display* display) override {
    display_ = display;
    return true;
  }
  void DetachDisplay(kiv::Display*) override { display_ = nullptr; }
  void FlushJobs() override {
    ++flushes;
    Driver::FlushJobs();
  }
  void RecordJob() { MarkParameterLevelUsed(); }
  int flushes = 0;
};

std::shared_ptr<RenderTarget> Target(const char* name) {
  auto t = std::make_shared<RenderTarget>(0);
  t->Create(String(name), String("T8888"), kiv::SizeU32{4, 4});
  return t;
}

ShaderParameter Float(float v) {
  ShaderParameter p;
  p.SetFloats(kiv::video::kParamFloat, &v, 1);
  return p;
}

class DriverBase : public ::testing::Test {
 protected:
  void SetUp() override {
    display.effect = std::make_shared<RenderTarget>(0);
    driver.Init(&display);
    Driver::SetInstance(&driver);
  }
  testkit::FakeDisplay display{100, 50};
  BaseDriver driver;
};

TEST_F(DriverBase, SpecialTargetNamesIgnoreCase) {
  EXPECT_EQ(driver.GetRenderTargetIndex(String("DEFAULT")), Driver::kDefaultTargetIndex);
  EXPECT_EQ(driver.GetRenderTargetIndex(String("Previous")), Driver::kPreviousTargetIndex);
  EXPECT_EQ(driver.GetRenderTargetIndex(String("nothing")), -1);
  EXPECT_EQ(driver.GetRenderTarget(String("nothing")), nullptr);
  EXPECT_EQ(driver.GetRenderTarget(String("default")), display.target);
  // "previous" is the display's effect target 1 while the effect buffer index is 0.
  EXPECT_EQ(driver.GetRenderTarget(String("previous")), display.effect);
  EXPECT_EQ(display.lastEffectIndex, 1u);
}

TEST_F(DriverBase, InvalidTargetNamesAreRefusedAndLogged) {
  testkit::LogCapture log;
  EXPECT_EQ(driver.SetRenderTarget(Target("shadow.map"), false), -1);
  EXPECT_TRUE(log.Contains("Invalid RT name: shadow.map"));
  EXPECT_EQ(driver.ReserveRenderTarget(String("a.b")), -1);
  EXPECT_EQ(driver.ReserveRenderTarget(String()), -1);
  EXPECT_EQ(driver.SetRenderTarget(nullptr, true), -1);
  EXPECT_EQ(driver.GetRenderTargetCount(), 0u);
}

TEST_F(DriverBase, TakenNamesNeedReplace) {
  auto first = Target("glow");
  auto second = Target("GLOW");
  EXPECT_EQ(driver.SetRenderTarget(first, false), 0);
  EXPECT_EQ(driver.SetRenderTarget(second, false), -1);
  EXPECT_EQ(driver.GetRenderTarget(String("glow")), first);
  EXPECT_EQ(driver.SetRenderTarget(second, true), 0);
  EXPECT_EQ(driver.GetRenderTarget(String("glow")), second);
}

TEST_F(DriverBase, ReservedNameIsFilledByFirstSet) {
  EXPECT_EQ(driver.SetRenderTarget(Target("a"), false), 0);
  EXPECT_EQ(driver.ReserveRenderTarget(String("later")), 1);
  EXPECT_EQ(driver.ReserveRenderTarget(String("later")), -1);
  EXPECT_EQ(driver.GetRenderTargetByIndex(1), nullptr);
  auto later = Target("later");
  EXPECT_EQ(driver.SetRenderTarget(later, false), 1);
  EXPECT_EQ(driver.GetRenderTargetByIndex(1), later);
}

TEST_F(DriverBase, RemovingATargetKeepsOtherIndexes) {
  auto a = Target("a"), b = Target("b"), c = Target("c");
  driver.SetRenderTarget(a, false);
  driver.SetRenderTarget(b, false);
  driver.SetRenderTarget(c, false);
  driver.RemoveRenderTarget(b);
  EXPECT_EQ(driver.GetRenderTargetIndex(String("b")), -1);
  EXPECT_EQ(driver.GetRenderTarget(String("c")), c);
  EXPECT_EQ(driver.GetRenderTargetIndex(String("c")), 2);
  // Re-creating under the same name works right away and fills the old entry again.
  auto b2 = Target("b");
  EXPECT_EQ(driver.SetRenderTarget(b2, false), 1);
  EXPECT_EQ(driver.GetRenderTarget(String("b")), b2);
  EXPECT_EQ(driver.GetRenderTargetCount(), 3u);
  // So does a reservation of a removed name; a new name still takes a new entry.
  driver.RemoveRenderTarget(a);
  EXPECT_EQ(driver.ReserveRenderTarget(String("a")), 0);
  EXPECT_EQ(driver.SetRenderTarget(Target("d"), false), 3);
}

TEST_F(DriverBase, GlobalTexturesReplaceByName) {
  EXPECT_EQ(driver.RegisterGlobalTexture(String("noise"), nullptr), 0);
  EXPECT_EQ(driver.RegisterGlobalTexture(String("ramp"), nullptr), 1);
  EXPECT_EQ(driver.RegisterGlobalTexture(String("NOISE"), nullptr), 0);
  EXPECT_EQ(driver.GetGlobalTexture(5), nullptr);
}

TEST_F(DriverBase, GlobalParametersStartAtOneAndCountChanges) {
  const std::int32_t index = driver.SetGlobalParameter(String("fogDensity"), Float(0.25f));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(driver.GetGlobalParameter(0, 0).type, kiv::video::kParamFloat);
  const std::uint16_t counter = driver.GetGlobalParameter(0, index).changeCounter;
  EXPECT_EQ(driver.SetGlobalParameter(String("FOGDENSITY"), Float(0.5f)), index);
  EXPECT_EQ(driver.GetGlobalParameter(0, index).changeCounter, counter + 1);
  EXPECT_FLOAT_EQ(*driver.GetGlobalParameter(0, index).As<float>(), 0.5f);
  EXPECT_EQ(driver.GetGlobalParameterIndex(String("fogdensity")), index);
}

TEST_F(DriverBase, RecordedJobKeepsTheValueOfItsLevel) {
  const std::int32_t index = driver.SetGlobalParameter(String("tint"), Float(1.0f));
  ASSERT_TRUE(driver.BeginFrame());
  driver.RecordJob();
  const std::uint32_t job_level = driver.GetParameterLevel();
  driver.SetGlobalParameter(String("tint"), Float(2.0f));
  EXPECT_EQ(driver.GetParameterLevel(), job_level + 1);
  EXPECT_FLOAT_EQ(*driver.GetGlobalParameter(job_level, index).As<float>(), 1.0f);
  EXPECT_FLOAT_EQ(*driver.GetGlobalParameter(job_level + 1, index).As<float>(), 2.0f);
  // A new name after the split exists on the new level only, at the same index space.
  const std::int32_t added = driver.SetGlobalParameter(String("extra"), Float(3.0f));
  EXPECT_EQ(added, 2);
  EXPECT_EQ(driver.GetParameterCount(job_level), 2u);
  ASSERT_TRUE(driver.EndFrame());
  ASSERT_TRUE(driver.BeginFrame());
  EXPECT_EQ(driver.GetParameterLevel(), 0u);
  EXPECT_FLOAT_EQ(*driver.GetGlobalParameter(0, index).As<float>(), 2.0f);
  EXPECT_FLOAT_EQ(*driver.GetGlobalParameter(0, added).As<float>(), 3.0f);
  driver.EndFrame();
}

TEST_F(DriverBase, FrameBracket) {
  EXPECT_FALSE(driver.EndFrame());
  ASSERT_TRUE(driver.BeginFrame());
  EXPECT_TRUE(display.locked);
  EXPECT_EQ(driver.GetFrameNumber(), 1u);
  EXPECT_FALSE(driver.BeginFrame());
  EXPECT_EQ(driver.GetFrameNumber(), 1u);
  EXPECT_TRUE(driver.EndFrame());
  EXPECT_FALSE(display.locked);
  EXPECT_EQ(driver.flushes, 1);
  EXPECT_FALSE(driver.EndFrame());
  // A locked or inactive display refuses a frame.
  display.locked = true;
  EXPECT_FALSE(driver.BeginFrame());
  display.locked = false;
  display.state = kiv::Display::kStateShutDown;
  EXPECT_FALSE(driver.BeginFrame());
  display.state = kiv::Display::kStateActive;
  driver.DetachDisplay(&display);
  EXPECT_FALSE(driver.BeginFrame());
}

class CountingListener final : public kiv::video::DriverListener {
 public:
  explicit CountingListener(std::vector<int>* order, int id) : order_(order), id_(id) {}
  void Notify() override { order_->push_back(id_); }

 private:
  std::vector<int>* order_;
  int id_;
};

// A listener that removes itself while being notified.
class SelfRemovingListener final : public kiv::video::DriverListener {
 public:
  explicit SelfRemovingListener(Driver* d) : driver_(d) {}
  void Notify() override {
    ++calls;
    driver_->AddEndFrameListener(this);  // moves itself to the end while the list is walked
  }
  int calls = 0;

 private:
  Driver* driver_;
};

TEST_F(DriverBase, ListenersAreUniqueAndNotifiedInOrder) {
  std::vector<int> order;
  CountingListener a(&order, 1), b(&order, 2);
  SelfRemovingListener c(&driver);
  driver.AddEndFrameListener(&a);
  driver.AddEndFrameListener(&b);
  driver.AddEndFrameListener(&c);
  driver.AddEndFrameListener(&a);
  driver.AddEndFrameListener(nullptr);
  EXPECT_EQ(driver.GetEndFrameListeners().size(), 3u);
  EXPECT_EQ(driver.GetEndFrameListeners().back(), &a);
  ASSERT_TRUE(driver.BeginFrame());
  ASSERT_TRUE(driver.EndFrame());
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(c.calls, 1);

  std::vector<int> init_order;
  CountingListener i(&init_order, 7);
  driver.AddInitListener(&i);
  driver.InitResources();
  driver.InitResources();  // once until re-initialised
  EXPECT_EQ(init_order, (std::vector<int>{7}));
}

TEST_F(DriverBase, ViewsWithoutCameraAndGrowth) {
  ASSERT_TRUE(driver.BeginFrame());
  driver.AddView(nullptr);
  EXPECT_EQ(driver.GetViewCount(), 1u);
  const kiv::video::ViewRecord& v = driver.GetView(0);
  EXPECT_FLOAT_EQ(v.nearPlane, 0.5f);
  EXPECT_FLOAT_EQ(v.farPlane, 1000.0f);
  EXPECT_FLOAT_EQ(v.forward[1], -1.0f);
  EXPECT_FLOAT_EQ(v.right[0], -1.0f);
  EXPECT_FLOAT_EQ(v.up[2], 1.0f);
  for (int n = 0; n < 1005; ++n) driver.AddView(nullptr);
  EXPECT_EQ(driver.GetViewCount(), 1006u);
  EXPECT_FLOAT_EQ(driver.GetView(1005).farPlane, 1000.0f);
  driver.EndFrame();
  ASSERT_TRUE(driver.BeginFrame());
  EXPECT_EQ(driver.GetViewCount(), 0u);
  driver.EndFrame();
}

TEST_F(DriverBase, ViewCopiesAnUpdatedCamera) {
  driver.SetCurrentRenderTarget(display.target);
  const float position[3] = {1, 2, 3};
  const float rotation[4] = {0, 0, 0, 1};
  kiv::scene::Camera camera(position, rotation);
  camera.SetFarPlane(500.0f);
  ASSERT_TRUE(driver.BeginFrame());
  const kiv::video::View view = camera.MakeView();
  driver.AddView(&view);
  const kiv::video::ViewRecord& v = driver.GetView(0);
  EXPECT_FLOAT_EQ(v.position[2], 3.0f);
  EXPECT_FLOAT_EQ(v.farPlane, 500.0f);
  EXPECT_FLOAT_EQ(v.forward[1], -1.0f);
  // The view matrix takes the eye to the origin; the projection uses the target's aspect 2.
  const float eye_x = position[0] * v.view[0] + position[1] * v.view[4] + position[2] * v.view[8] + v.view[12];
  EXPECT_NEAR(eye_x, 0.0f, 1e-5f);
  EXPECT_NEAR(v.projection[5] / v.projection[0], 2.0f, 1e-4f);
  EXPECT_FALSE(camera.NeedsUpdate());
  driver.EndFrame();
}

TEST_F(DriverBase, ViewWithoutCameraDropsTheMatricesOfAnEarlierCamera) {
  driver.SetCurrentRenderTarget(display.target);
  const float position[3] = {4, 5, 6};
  const float rotation[4] = {0, 0, 0, 1};
  kiv::scene::Camera camera(position, rotation);
  ASSERT_TRUE(driver.BeginFrame());
  const kiv::video::View view = camera.MakeView();
  driver.AddView(&view);
  driver.EndFrame();
  // The next frame reuses the same record for a view without a camera.
  ASSERT_TRUE(driver.BeginFrame());
  driver.AddView(nullptr);
  const kiv::video::ViewRecord& v = driver.GetView(0);
  const kiv::video::ViewRecord identity{};
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(v.view[i], identity.view[i]) << i;
    EXPECT_FLOAT_EQ(v.projection[i], identity.projection[i]) << i;
    EXPECT_FLOAT_EQ(v.displayProjection[i], identity.displayProjection[i]) << i;
  }
  EXPECT_FLOAT_EQ(v.position[0], 0.0f);
  driver.EndFrame();
}

TEST_F(DriverBase, FeatureIdsAreHandedOutOnce) {
  EXPECT_EQ(driver.GetFeatureId(String("default")), 0u);
  EXPECT_EQ(driver.GetFeatureId(String("shadowmap")), 1u);
  EXPECT_EQ(driver.GetFeatureId(String("RoadReflection")), 2u);
  EXPECT_EQ(driver.GetFeatureId(String("SHADOWMAP")), 1u);
  EXPECT_EQ(driver.GetFeatureIdCount(), 2u);
}

struct ConditionCase {
  const char* condition;
  bool expected;
};

class DriverConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(DriverConditions, EvaluateLeftToRight) {
  BaseDriver driver;
  driver.AddDefine(String("KIV_APPLE"), String());
  driver.AddDefine(String("KIV_IOS"), String());
  driver.AddDefine(String("A"), String("1"));
  EXPECT_EQ(driver.ParseCondition(String(GetParam().condition)), GetParam().expected) << GetParam().condition;
}

INSTANTIATE_TEST_SUITE_P(Table, DriverConditions,
                         ::testing::Values(ConditionCase{"KIV_IOS", true}, ConditionCase{"kiv_ios", true},
                                           ConditionCase{"USE_FOG", false}, ConditionCase{"USE_FOG || KIV_APPLE", true},
                                           ConditionCase{"KIV_APPLE && USE_FOG || KIV_IOS", true},
                                           ConditionCase{"KIV_IOS || USE_FOG && USE_FOG", false},
                                           ConditionCase{"(KIV_IOS || USE_FOG) && USE_FOG", false},
                                           ConditionCase{"A&B", false}, ConditionCase{"A&&", false},
                                           ConditionCase{"(KIV_APPLE)", true}, ConditionCase{"!KIV_IOS", true},
                                           ConditionCase{"", false}, ConditionCase{"|A", false}));

TEST(DriverDefines, OrderedIgnoringCase) {
  BaseDriver driver;
  driver.AddDefine(String("b_define"), String());
  driver.AddDefine(String("A_DEFINE"), String("2"));
  driver.AddDefine(String("a_define"), String("3"));
  ASSERT_EQ(driver.GetDefines().size(), 2u);
  EXPECT_EQ(driver.GetDefines().begin()->second, String("3"));
}

TEST(DriverSeparateAlpha, WarnsWhenTechniquesAreLoaded) {
  BaseDriver driver;
  testkit::LogCapture log;
  driver.SetSeparateAlphaTextures(true);
  EXPECT_FALSE(log.Contains("SetSeparateAlphaTextures has to be called"));
  kiv::video::TechniqueCache::Instance().Insert(String("t"), std::make_shared<kiv::video::RenderTechnique>());
  driver.SetSeparateAlphaTextures(false);
  EXPECT_TRUE(log.Contains("SetSeparateAlphaTextures has to be called before loading any shaders"));
  EXPECT_FALSE(driver.GetSeparateAlphaTextures());
  kiv::video::TechniqueCache::Instance().Clear();
}

TEST(DriverFeatures, DisabledStaysDisabled) {
  BaseDriver driver;
  EXPECT_FALSE(driver.IsFeatureEnabled(kiv::video::MAP_BUFFER_RANGE));
  driver.DisableFeature(kiv::video::MAP_BUFFER_RANGE);
  EXPECT_FALSE(driver.IsFeatureAllowed(kiv::video::MAP_BUFFER_RANGE));
  EXPECT_TRUE(driver.IsFeatureAllowed(kiv::video::DRAW_BUFFERS));
}

}  // namespace
