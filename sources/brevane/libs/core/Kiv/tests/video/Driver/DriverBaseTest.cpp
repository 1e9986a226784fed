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

// The smallest concrete driver: it supplies the overrides and otherwise leaves the base class's
// behaviour in place, so the tests exercise the base.
class BaseDriver final : public Driver {
 public:
  bool Init(kiv::Display* display) override {
    display_ = display;
    return true;
  }
  void DetachDisplay(kiv::Display*) override { display_ = nullptr; }
  void FlushJobs() override {
    ++flushes;
    // The base flush still runs, so counting does not change what EndFrame does.
    Driver::FlushJobs();
  }
  // Makes the level marking callable from a test, in place of a device driver recording a real
  // job.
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
    // Set before the driver is used, because the name "previous" resolves to this target.
    display_.effect = std::make_shared<RenderTarget>(0);
    driver_.Init(&display_);
    Driver::SetInstance(&driver_);
  }
  // Declared before the driver, so it is destroyed after it and the driver's display pointer stays
  // valid. The size 100 by 50 gives the aspect of 2 that the projection test expects.
  testkit::FakeDisplay display_{100, 50};
  BaseDriver driver_;
};

// The two special names resolve without any target having been added. An unknown name gives -1 as
// an index and null as a target.
TEST_F(DriverBase, SpecialTargetNamesIgnoreCase) {
  EXPECT_EQ(driver_.GetRenderTargetIndex(String("DEFAULT")), Driver::kDefaultTargetIndex);
  EXPECT_EQ(driver_.GetRenderTargetIndex(String("Previous")), Driver::kPreviousTargetIndex);
  EXPECT_EQ(driver_.GetRenderTargetIndex(String("nothing")), -1);
  EXPECT_EQ(driver_.GetRenderTarget(String("nothing")), nullptr);
  EXPECT_EQ(driver_.GetRenderTarget(String("default")), display_.target);
  // "previous" is the display's effect target 1 while the effect buffer index is 0.
  EXPECT_EQ(driver_.GetRenderTarget(String("previous")), display_.effect);
  EXPECT_EQ(display_.lastEffectIndex, 1u);
}

// A dot in the name, an empty name and a null target are each refused with -1, and the replace
// flag does not help a null target.
TEST_F(DriverBase, InvalidTargetNamesAreRefusedAndLogged) {
  testkit::LogCapture log;
  EXPECT_EQ(driver_.SetRenderTarget(Target("shadow.map"), false), -1);
  EXPECT_TRUE(log.Contains("Invalid RT name: shadow.map"));
  EXPECT_EQ(driver_.ReserveRenderTarget(String("a.b")), -1);
  EXPECT_EQ(driver_.ReserveRenderTarget(String()), -1);
  EXPECT_EQ(driver_.SetRenderTarget(nullptr, true), -1);
  // A refusal must leave no half-made entry behind, as that would shift the indexes of later
  // targets.
  EXPECT_EQ(driver_.GetRenderTargetCount(), 0u);
}

TEST_F(DriverBase, TakenNamesNeedReplace) {
  auto first = Target("glow");
  auto second = Target("GLOW");
  EXPECT_EQ(driver_.SetRenderTarget(first, false), 0);
  // "GLOW" and "glow" are the same name, so without the replace flag the first target stays.
  EXPECT_EQ(driver_.SetRenderTarget(second, false), -1);
  EXPECT_EQ(driver_.GetRenderTarget(String("glow")), first);
  // Replacing keeps index 0, so an index stored earlier now leads to the new target.
  EXPECT_EQ(driver_.SetRenderTarget(second, true), 0);
  EXPECT_EQ(driver_.GetRenderTarget(String("glow")), second);
}

TEST_F(DriverBase, ReservedNameIsFilledByFirstSet) {
  EXPECT_EQ(driver_.SetRenderTarget(Target("a"), false), 0);
  // A reservation takes the next index straight away, but lookups by that index give null until a
  // target is set.
  EXPECT_EQ(driver_.ReserveRenderTarget(String("later")), 1);
  EXPECT_EQ(driver_.ReserveRenderTarget(String("later")), -1);
  EXPECT_EQ(driver_.GetRenderTargetByIndex(1), nullptr);
  auto later = Target("later");
  // Works without the replace flag, since a reserved name holds no target yet. A second
  // reservation of the name, as above, is refused.
  EXPECT_EQ(driver_.SetRenderTarget(later, false), 1);
  EXPECT_EQ(driver_.GetRenderTargetByIndex(1), later);
}

TEST_F(DriverBase, RemovingATargetKeepsOtherIndexes) {
  auto a = Target("a"), b = Target("b"), c = Target("c");
  driver_.SetRenderTarget(a, false);
  driver_.SetRenderTarget(b, false);
  driver_.SetRenderTarget(c, false);
  // The entry is emptied and not erased. Closing the gap would move "c" from index 2 to 1 and
  // break indexes held elsewhere.
  driver_.RemoveRenderTarget(b);
  EXPECT_EQ(driver_.GetRenderTargetIndex(String("b")), -1);
  EXPECT_EQ(driver_.GetRenderTarget(String("c")), c);
  EXPECT_EQ(driver_.GetRenderTargetIndex(String("c")), 2);
  // Re-creating under the same name works right away and fills the old entry again.
  auto b2 = Target("b");
  EXPECT_EQ(driver_.SetRenderTarget(b2, false), 1);
  EXPECT_EQ(driver_.GetRenderTarget(String("b")), b2);
  // The count covers entries and not new additions: three names were used, and the re-created one
  // went back into its own entry.
  EXPECT_EQ(driver_.GetRenderTargetCount(), 3u);
  // So does a reservation of a removed name; a new name still takes a new entry.
  driver_.RemoveRenderTarget(a);
  EXPECT_EQ(driver_.ReserveRenderTarget(String("a")), 0);
  // Entries 0 to 2 belong to "a", "b" and "c", so a new name is appended at 3.
  EXPECT_EQ(driver_.SetRenderTarget(Target("d"), false), 3);
}

TEST_F(DriverBase, GlobalTexturesReplaceByName) {
  // A null texture still claims an index for its name, so the index can be handed out before the
  // texture exists.
  EXPECT_EQ(driver_.RegisterGlobalTexture(String("noise"), nullptr), 0);
  EXPECT_EQ(driver_.RegisterGlobalTexture(String("ramp"), nullptr), 1);
  // Matched ignoring case, so it replaces entry 0 instead of becoming entry 2.
  EXPECT_EQ(driver_.RegisterGlobalTexture(String("NOISE"), nullptr), 0);
  // An index past the two entries gives null.
  EXPECT_EQ(driver_.GetGlobalTexture(5), nullptr);
}

TEST_F(DriverBase, GlobalParametersStartAtOneAndCountChanges) {
  const std::int32_t index = driver_.SetGlobalParameter(String("fogDensity"), Float(0.25f));
  // Index 0 is already occupied by a float parameter of the driver's own, so the first name set
  // here gets 1.
  EXPECT_EQ(index, 1);
  EXPECT_EQ(driver_.GetGlobalParameter(0, 0).type, kiv::video::kParamFloat);
  // Copied as a number before the second set, so the comparison below has the old value to work
  // with.
  const std::uint16_t counter = driver_.GetGlobalParameter(0, index).changeCounter;
  EXPECT_EQ(driver_.SetGlobalParameter(String("FOGDENSITY"), Float(0.5f)), index);
  // Setting a name again keeps its index and raises the counter by one, which lets a reader notice
  // a new value without comparing data.
  EXPECT_EQ(driver_.GetGlobalParameter(0, index).changeCounter, counter + 1);
  EXPECT_FLOAT_EQ(*driver_.GetGlobalParameter(0, index).As<float>(), 0.5f);
  EXPECT_EQ(driver_.GetGlobalParameterIndex(String("fogdensity")), index);
}

TEST_F(DriverBase, RecordedJobKeepsTheValueOfItsLevel) {
  const std::int32_t index = driver_.SetGlobalParameter(String("tint"), Float(1.0f));
  ASSERT_TRUE(driver_.BeginFrame());
  // Marks the current level as used by a job. From here on a set has to go to a new level, or the
  // job would see values set after it was recorded.
  driver_.RecordJob();
  const std::uint32_t jobLevel = driver_.GetParameterLevel();
  driver_.SetGlobalParameter(String("tint"), Float(2.0f));
  EXPECT_EQ(driver_.GetParameterLevel(), jobLevel + 1);
  // The same index gives 1.0 on the job's level and 2.0 on the one above it.
  EXPECT_FLOAT_EQ(*driver_.GetGlobalParameter(jobLevel, index).As<float>(), 1.0f);
  EXPECT_FLOAT_EQ(*driver_.GetGlobalParameter(jobLevel + 1, index).As<float>(), 2.0f);
  // A new name after the split exists on the new level only, at the same index space.
  const std::int32_t added = driver_.SetGlobalParameter(String("extra"), Float(3.0f));
  EXPECT_EQ(added, 2);
  // The job's level still has the entry at index 0 and "tint"; "extra", at index 2, was added
  // above it.
  EXPECT_EQ(driver_.GetParameterCount(jobLevel), 2u);
  ASSERT_TRUE(driver_.EndFrame());
  ASSERT_TRUE(driver_.BeginFrame());
  // A new frame starts again at level 0, carrying over the latest values: 2.0 for "tint" and 3.0
  // for "extra".
  EXPECT_EQ(driver_.GetParameterLevel(), 0u);
  EXPECT_FLOAT_EQ(*driver_.GetGlobalParameter(0, index).As<float>(), 2.0f);
  EXPECT_FLOAT_EQ(*driver_.GetGlobalParameter(0, added).As<float>(), 3.0f);
  driver_.EndFrame();
}

TEST_F(DriverBase, FrameBracket) {
  // Ending a frame that was not begun fails, and the flush count of 1 further down shows that it
  // flushes nothing either.
  EXPECT_FALSE(driver_.EndFrame());
  ASSERT_TRUE(driver_.BeginFrame());
  EXPECT_TRUE(display_.locked);
  EXPECT_EQ(driver_.GetFrameNumber(), 1u);
  // A second begin inside an open frame is refused, and the frame number stays at 1.
  EXPECT_FALSE(driver_.BeginFrame());
  EXPECT_EQ(driver_.GetFrameNumber(), 1u);
  EXPECT_TRUE(driver_.EndFrame());
  EXPECT_FALSE(display_.locked);
  EXPECT_EQ(driver_.flushes, 1);
  EXPECT_FALSE(driver_.EndFrame());
  // A locked or inactive display refuses a frame.
  display_.locked = true;
  EXPECT_FALSE(driver_.BeginFrame());
  display_.locked = false;
  display_.state = kiv::Display::kStateShutDown;
  EXPECT_FALSE(driver_.BeginFrame());
  // Made active again so that the last refusal can come from the detached display alone.
  display_.state = kiv::Display::kStateActive;
  driver_.DetachDisplay(&display_);
  EXPECT_FALSE(driver_.BeginFrame());
}

class CountingListener final : public kiv::video::DriverListener {
 public:
  // The vector is shared by several listeners, so the ids in it show the order of the calls
  // between them.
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
  // Must end at 1 after one frame: moving to the end of the list may not earn a second call.
  int calls = 0;

 private:
  Driver* driver_;
};

TEST_F(DriverBase, ListenersAreUniqueAndNotifiedInOrder) {
  std::vector<int> order;
  CountingListener a(&order, 1), b(&order, 2);
  SelfRemovingListener c(&driver_);
  driver_.AddEndFrameListener(&a);
  driver_.AddEndFrameListener(&b);
  driver_.AddEndFrameListener(&c);
  // Adding a known listener moves it to the back: a, b, c becomes b, c, a. The null below is
  // ignored.
  driver_.AddEndFrameListener(&a);
  driver_.AddEndFrameListener(nullptr);
  EXPECT_EQ(driver_.GetEndFrameListeners().size(), 3u);
  EXPECT_EQ(driver_.GetEndFrameListeners().back(), &a);
  ASSERT_TRUE(driver_.BeginFrame());
  ASSERT_TRUE(driver_.EndFrame());
  // While c is notified it moves behind a. The walk must not skip a because of that, so both ids
  // still appear, b's first.
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
  EXPECT_EQ(c.calls, 1);

  std::vector<int> initOrder;
  CountingListener i(&initOrder, 7);
  driver_.AddInitListener(&i);
  driver_.InitResources();
  driver_.InitResources();  // once until re-initialised
  EXPECT_EQ(initOrder, (std::vector<int>{7}));
}

TEST_F(DriverBase, ViewsWithoutCameraAndGrowth) {
  ASSERT_TRUE(driver_.BeginFrame());
  driver_.AddView(nullptr);
  EXPECT_EQ(driver_.GetViewCount(), 1u);
  const kiv::video::ViewRecord& v = driver_.GetView(0);
  // Without a camera the record gets a fixed view: planes at 0.5 and 1000, looking along negative
  // y with z up, which makes right point along negative x.
  EXPECT_FLOAT_EQ(v.nearPlane, 0.5f);
  EXPECT_FLOAT_EQ(v.farPlane, 1000.0f);
  EXPECT_FLOAT_EQ(v.forward[1], -1.0f);
  EXPECT_FLOAT_EQ(v.right[0], -1.0f);
  EXPECT_FLOAT_EQ(v.up[2], 1.0f);
  // 1 + 1005 = 1006 views in a single frame; the last one, at index 1005, must be filled in like
  // the first.
  for (int n = 0; n < 1005; ++n) driver_.AddView(nullptr);
  EXPECT_EQ(driver_.GetViewCount(), 1006u);
  EXPECT_FLOAT_EQ(driver_.GetView(1005).farPlane, 1000.0f);
  driver_.EndFrame();
  ASSERT_TRUE(driver_.BeginFrame());
  // Beginning a frame sets the view count back to 0.
  EXPECT_EQ(driver_.GetViewCount(), 0u);
  driver_.EndFrame();
}

TEST_F(DriverBase, ViewCopiesAnUpdatedCamera) {
  // The target has to be current before the view is added, since the projection takes its aspect
  // from it.
  driver_.SetCurrentRenderTarget(display_.target);
  const float position[3] = {1, 2, 3};
  // The identity rotation, with w last, so the camera looks along negative y like the default
  // view.
  const float rotation[4] = {0, 0, 0, 1};
  kiv::scene::Camera camera(position, rotation);
  camera.SetFarPlane(500.0f);
  ASSERT_TRUE(driver_.BeginFrame());
  const kiv::video::View view = camera.MakeView();
  driver_.AddView(&view);
  const kiv::video::ViewRecord& v = driver_.GetView(0);
  EXPECT_FLOAT_EQ(v.position[2], 3.0f);
  EXPECT_FLOAT_EQ(v.farPlane, 500.0f);
  EXPECT_FLOAT_EQ(v.forward[1], -1.0f);
  // The view matrix takes the eye to the origin; the projection uses the target's aspect 2.
  const float eyeX = position[0] * v.view[0] + position[1] * v.view[4] + position[2] * v.view[8] + v.view[12];
  // With the translation in elements 12 to 14, the eye's x is 1 * view[0] + 2 * view[4] + 3 *
  // view[8] + view[12], which has to cancel out to 0.
  EXPECT_NEAR(eyeX, 0.0f, 1e-5f);
  // Element 5 scales height and element 0 scales width, so their ratio is the aspect: 100 / 50 =
  // 2.
  EXPECT_NEAR(v.projection[5] / v.projection[0], 2.0f, 1e-4f);
  EXPECT_FALSE(camera.NeedsUpdate());
  driver_.EndFrame();
}

TEST_F(DriverBase, ViewWithoutCameraDropsTheMatricesOfAnEarlierCamera) {
  driver_.SetCurrentRenderTarget(display_.target);
  const float position[3] = {4, 5, 6};
  const float rotation[4] = {0, 0, 0, 1};
  kiv::scene::Camera camera(position, rotation);
  ASSERT_TRUE(driver_.BeginFrame());
  const kiv::video::View view = camera.MakeView();
  driver_.AddView(&view);
  driver_.EndFrame();
  // The next frame reuses the same record for a view without a camera.
  ASSERT_TRUE(driver_.BeginFrame());
  driver_.AddView(nullptr);
  const kiv::video::ViewRecord& v = driver_.GetView(0);
  // A freshly built record supplies the expected matrices, so any left over from the camera view
  // of the previous frame would differ.
  const kiv::video::ViewRecord identity{};
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(v.view[i], identity.view[i]) << i;
    EXPECT_FLOAT_EQ(v.projection[i], identity.projection[i]) << i;
    EXPECT_FLOAT_EQ(v.displayProjection[i], identity.displayProjection[i]) << i;
  }
  // The earlier camera stood at x = 4; that position must be gone too.
  EXPECT_FLOAT_EQ(v.position[0], 0.0f);
  driver_.EndFrame();
}

TEST_F(DriverBase, FeatureIdsAreHandedOutOnce) {
  EXPECT_EQ(driver_.GetFeatureId(String("default")), 0u);
  EXPECT_EQ(driver_.GetFeatureId(String("shadowmap")), 1u);
  EXPECT_EQ(driver_.GetFeatureId(String("RoadReflection")), 2u);
  // The spelling is ignored, so this finds id 1 again and the next free id is not used up.
  EXPECT_EQ(driver_.GetFeatureId(String("SHADOWMAP")), 1u);
  // "default", with id 0, is not included in the count: the two are "shadowmap" and
  // "RoadReflection".
  EXPECT_EQ(driver_.GetFeatureIdCount(), 2u);
}

struct ConditionCase {
  const char* condition;
  bool expected;
};

class DriverConditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(DriverConditions, EvaluateLeftToRight) {
  BaseDriver driver;
  // An empty value is enough, as a condition tests whether the name is defined.
  driver.AddDefine(String("KIV_APPLE"), String());
  driver.AddDefine(String("KIV_IOS"), String());
  driver.AddDefine(String("A"), String("1"));
  EXPECT_EQ(driver.ParseCondition(String(GetParam().condition)), GetParam().expected) << GetParam().condition;
}

// Both operators have equal rank and are applied left to right: "KIV_IOS || USE_FOG && USE_FOG" is
// (true or false) and false, so false, where C precedence would give true. A single "&" or "|", a
// missing operand and an empty condition give false.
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
  // "a_define" differs from "A_DEFINE" in case alone, so it overwrites the value 2 with 3 and adds
  // no entry.
  ASSERT_EQ(driver.GetDefines().size(), 2u);
  // The a name comes first although the b name was added earlier, so the order is by name and not
  // by insertion.
  EXPECT_EQ(driver.GetDefines().begin()->second, String("3"));
}

TEST(DriverSeparateAlpha, WarnsWhenTechniquesAreLoaded) {
  BaseDriver driver;
  testkit::LogCapture log;
  driver.SetSeparateAlphaTextures(true);
  EXPECT_FALSE(log.Contains("SetSeparateAlphaTextures has to be called"));
  // The cache is shared by the whole process, and one technique in it is enough to bring the
  // warning.
  kiv::video::TechniqueCache::Instance().Insert(String("t"), std::make_shared<kiv::video::RenderTechnique>());
  driver.SetSeparateAlphaTextures(false);
  EXPECT_TRUE(log.Contains("SetSeparateAlphaTextures has to be called before loading any shaders"));
  // The warning does not block the change; the new setting is stored all the same.
  EXPECT_FALSE(driver.GetSeparateAlphaTextures());
  // Emptied again so that later tests in this process do not find the technique.
  kiv::video::TechniqueCache::Instance().Clear();
}

TEST(DriverFeatures, DisabledStaysDisabled) {
  BaseDriver driver;
  EXPECT_FALSE(driver.IsFeatureEnabled(kiv::video::MAP_BUFFER_RANGE));
  // Being enabled and being allowed are separate: the feature was not enabled before, and
  // disabling it now also forbids it, while other features stay allowed.
  driver.DisableFeature(kiv::video::MAP_BUFFER_RANGE);
  EXPECT_FALSE(driver.IsFeatureAllowed(kiv::video::MAP_BUFFER_RANGE));
  EXPECT_TRUE(driver.IsFeatureAllowed(kiv::video::DRAW_BUFFERS));
}

}  // namespace
