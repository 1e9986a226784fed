// The sky box: its keep flags against the main camera, the lightning draws and flashes, and (on a
// headless GL driver, where material parameters are settable) the lightning materials found by
// their technique's name and driven through "alphaValue".
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Entities/Deco.h"
#include "Entities/MaterialEntity.h"
#include "Entities/SkyBox.h"
#include "GameLevel/GameLevel.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "video/technique/RenderTechnique.h"

namespace {

using level_test::Record;

// Bounds the random phase to one turn and marks the end of a flash: at speed 2 the angle 2 * t
// completes its full turn of 2 * pi when t reaches pi.
constexpr float kPi = 3.1415927f;

class SkyBoxTest : public testing::Test {
 protected:
  // Takes the level down while both members still exist; left to the members' own destructors,
  // level_ would go before harness_.
  ~SkyBoxTest() override { harness_.DestroyLevel(); }
  bool Load() { return level_.Load(harness_); }
  SkyBox* Sky(const char* name) { return harness_.Find<SkyBox>(name); }

  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(SkyBoxTest, KeptAxesStayAtTheStartAndTheOthersFollowTheCamera) {
  // Sets no keep flag, so it shows the defaults: its expected result follows the camera in x and y
  // but holds the record's z.
  level_.Add(Record("SkyBox", "plain").At(1, 2, 3));
  level_.Add(Record("SkyBox", "kept")
                 .At(1, 2, 3)
                 .Bool("KeepOriginalX", true)
                 .Bool("KeepOriginalY", true)
                 .Bool("KeepOriginalZ", true));
  // Turns the defaults of z and y round, which shows that a flag in the record can switch an axis
  // either way.
  level_.Add(Record("SkyBox", "free").At(1, 2, 3).Bool("KeepOriginalZ", false).Bool("KeepOriginalY", true));
  ASSERT_TRUE(Load());
  const float camera[3] = {40, -12, 7};
  // Hands the camera its own rotation back, so the position alone changes.
  harness_.Level().GetMainCamera().SetTransform(camera, harness_.Level().GetMainCamera().rotation);

  // Expected positions after one Render: an axis that follows takes the camera's 40, -12 or 7, a
  // kept one stays at the record's 1, 2 or 3. For "free" that gives 40 from the camera, 2 kept and
  // 7 from the camera.
  const struct {
    const char* name;
    float x, y, z;
  } cases[] = {{"plain", 40, -12, 3}, {"kept", 1, 2, 3}, {"free", 40, 2, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SkyBox* sky = Sky(c.name);
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->activated, 1);  // a sky box starts active
    EXPECT_TRUE(sky->IsRenderable());
    sky->Render();
    EXPECT_EQ(sky->GetPosition()[0], c.x);
    EXPECT_EQ(sky->GetPosition()[1], c.y);
    EXPECT_EQ(sky->GetPosition()[2], c.z);
  }
  // Without lightning materials nothing of the lightning is read.
  EXPECT_TRUE(Sky("plain")->lightning.empty());
  // A sky box is a decoration with the decoration's faces.
  SkyBox* sky = Sky("plain");
  EXPECT_STREQ(sky->GetTypeName(), "SkyBox");
  for (kiv::TypeId id : {Deco::StaticTypeId(), GameEntity::StaticTypeId(), BaseUpdatable::StaticTypeId(),
                         BaseRenderable::StaticTypeId(), ShadowCastable::StaticTypeId()})
    EXPECT_TRUE(sky->IsKindOf(id));
  // The cast starts from the Entity part and must land on the renderable part's own address, not
  // merely return something non-null.
  EXPECT_EQ(kiv::Cast<BaseRenderable>(static_cast<Entity*>(sky)), static_cast<BaseRenderable*>(sky));
}

TEST_F(SkyBoxTest, LightningDrawsWithinEachRangeWhateverItsOrder) {
  level_.Add(Record("SkyBox", "sky"));
  ASSERT_TRUE(Load());
  SkyBox& sky = *Sky("sky");
  // Speed and cooldown are given with the larger end first, the blinking count with the smaller
  // end first, so both orders are drawn from.
  sky.periodSpeed[0] = 3, sky.periodSpeed[1] = 1;
  sky.blinkingCount[0] = 2, sky.blinkingCount[1] = 5;
  sky.cooldown[0] = 4, sky.cooldown[1] = 0.5f;
  // Both start outside the speed range of 1 to 3, so the first draw replaces them.
  float lowest = 10, highest = 0;
  for (int i = 0; i < 200; ++i) {
    SkyBox::Lightning record;
    sky.RandomizeLightning(record);
    EXPECT_GE(record.speed, 1.0f);
    EXPECT_LE(record.speed, 3.0f);
    EXPECT_GE(record.blinkingCount, 2.0f);
    EXPECT_LE(record.blinkingCount, 5.0f);
    // The cooldown is stored as a negative timer: the range 0.5 to 4 becomes -4 to -0.5, and the
    // timer then counts up to zero.
    EXPECT_LE(record.timer, -0.5f);
    EXPECT_GE(record.timer, -4.0f);
    EXPECT_GE(record.phase, 0.0f);
    EXPECT_LT(record.phase, 2 * kPi);
    lowest = std::min(lowest, record.speed);
    highest = std::max(highest, record.speed);
  }
  // Needs one draw in the lowest quarter of 1 to 3 and, below, one in the highest. With evenly
  // spread draws, 200 tries miss a quarter with a chance of about 1e-25.
  EXPECT_LT(lowest, 1.5f);  // the draws spread over the range
  EXPECT_GT(highest, 2.5f);
}

TEST_F(SkyBoxTest, AFlashOfSpeedTwoLastsPiSecondsThenCoolsDown) {
  level_.Add(Record("SkyBox", "sky"));
  ASSERT_TRUE(Load());
  SkyBox& sky = *Sky("sky");
  // Equal ends leave nothing to chance, so the cooldown drawn after the flash can be compared with
  // an exact value.
  sky.periodSpeed[0] = sky.periodSpeed[1] = 2;
  sky.blinkingCount[0] = sky.blinkingCount[1] = 1;
  sky.cooldown[0] = sky.cooldown[1] = 1.5f;
  SkyBox::Lightning record;
  // Puts the record at the very start of a flash: timer 0 means no cooldown is left, and phase 0
  // makes the angle simply speed * t.
  record.speed = 2, record.blinkingCount = 1, record.timer = 0, record.phase = 0;
  float t = 0;
  // Stops before the step that would cross pi. The last step here brings t to about 3.1; the call
  // after the loop goes to about 3.2 and so ends the flash.
  while (t + 0.1f < kPi) {
    const float value = sky.AdvanceLightning(record, 0.1f);
    t += 0.1f;
    // The curve is 0 at the start, 1 at t = pi / 2 where the cosine is -1, and 0 again at t = pi.
    const float a = 2 * t, expected = ((1 - std::cos(a)) / 2) * ((1 - std::cos(a)) / 2);
    ASSERT_NEAR(value, expected, 1e-4f) << t;
  }
  // Past pi seconds: dark, and a new cooldown drawn.
  EXPECT_EQ(sky.AdvanceLightning(record, 0.1f), 0.0f);
  // The step overshot pi by about 0.06 s, yet the timer is the full -1.5: the excess is not taken
  // off the new cooldown.
  EXPECT_FLOAT_EQ(record.timer, -1.5f);
  // The timer goes from -1.5 to -0.5 here, and the next 0.6 s bring it to 0.1, inside a new flash.
  // Its phase is random by then, so the sign alone is checked.
  EXPECT_LT(sky.AdvanceLightning(record, 1.0f), 0.0f);  // cooling down: no value
  EXPECT_GE(sky.AdvanceLightning(record, 0.6f), 0.0f);
}

// A technique with the lightning's "alphaValue".
std::string LightningTechnique() {
  // The default of 1 differs from the dark value 0, so a 0 read back later must have been written
  // by the sky box.
  return "<technique version=\"100\"><pass name=\"p\"><uniforms>"
         "<var name=\"worldViewProj\" type=\"mat4\" val=\"matrix.worldViewProj\"/>"
         "<var name=\"alphaValue\" type=\"float\" default=\"1\"/>"
         "</uniforms><attributes><var name=\"position\" val=\"mesh.positions\" type=\"vec3\"/></attributes>"
         "<shader><vshader><![CDATA[attribute vec3 position; uniform mat4 worldViewProj;"
         " void main() { gl_Position = worldViewProj * vec4(position, 1.0); }]]></vshader>"
         "<fshader><![CDATA[precision mediump float; uniform float alphaValue;"
         " void main() { gl_FragColor = vec4(1.0, 1.0, 1.0, alphaValue); }]]></fshader></shader></pass></technique>";
}

class GlSkyBoxLightning : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    // After a skip or a failed set-up harness_ stays null, which the reset in TearDown accepts.
    if (IsSkipped() || HasFatalFailure()) return;
    File("skybox_light.xml", LightningTechnique());
    File("skybox_lights.xml", LightningTechnique());
    harness_ = std::make_unique<testkit::LevelHarness>();
  }
  void TearDown() override {
    // The level's materials go before the base class takes its graphics set-up down.
    harness_.reset();
    testkit::GlTechniquesTest::TearDown();
  }
  static float Alpha(const SkyBox::Lightning& record) {
    // Needs a row that was found: a negative row must be ruled out before calling this.
    return *record.material->material.GetParameter(0, record.row).As<float>();
  }

  std::unique_ptr<testkit::LevelHarness> harness_;
  level_test::RecordLevel level_;
};

TEST_F(GlSkyBoxLightning, TechniquesNamedLikeTheLightningOnesFlashAndKeepTheirValueWhileCooling) {
  // The three names probe the match: the same name, the same in capitals, and one letter more. The
  // first two must count as lightning, so case is ignored but a mere common beginning is not
  // enough.
  level_.Add(Record("material", "exact").Text("Shader", "skybox_light.xml"));
  level_.Add(Record("material", "upper").Text("Shader", "SKYBOX_LIGHT.XML"));
  level_.Add(Record("material", "longer").Text("Shader", "skybox_lights.xml"));
  level_.Add(Record("SkyBox", "sky")
                 .Bool("UseMultiMaterials", true)
                 .Paths("Materials", {"exact", "upper", "longer"})
                 .Float("LightningPeriodSpeedMin", 2)
                 .Float("LightningPeriodSpeedMax", 2)
                 .Float("LightningBlinkingCountMin", 1)
                 .Float("LightningBlinkingCountMax", 1)
                 .Float("LightningTimerCooldownMin", 1)
                 .Float("LightningTimerCooldownMax", 1));
  ASSERT_TRUE(level_.Load(*harness_));
  SkyBox& sky = *harness_->Find<SkyBox>("sky");
  // The records stand in the order of the "Materials" list, with no gap for a material that is no
  // lightning.
  ASSERT_EQ(sky.lightning.size(), 2u);
  EXPECT_EQ(sky.lightning[0].material, harness_->Find<MaterialEntity>("exact"));
  EXPECT_EQ(sky.lightning[1].material, harness_->Find<MaterialEntity>("upper"));
  SkyBox::Lightning& record = sky.lightning[0];
  ASSERT_GE(record.row, 0);
  EXPECT_EQ(Alpha(record), 0.0f);  // dark from the start
  EXPECT_EQ(record.timer, -1.0f);
  EXPECT_EQ(record.speed, 2.0f);
  // The technique's own default was 1: the material that is no lightning keeps it.
  kiv::video::Material& longer = harness_->Find<MaterialEntity>("longer")->material;
  EXPECT_EQ(*longer.GetParameter(0, longer.FindParameter(0, kiv::String("alphaValue"))).As<float>(), 1.0f);

  // Cooling down for a second: still dark. Then the flash rises.
  harness_->Frames(4, 250000);
  EXPECT_EQ(Alpha(record), 0.0f);
  // Replaces the random phase drawn at load, as the expected value below holds for an angle that
  // starts at 0.
  record.phase = 0;
  harness_->Frames(2, 250000);  // 0.5 s into the flash: a = 1
  const float rising = ((1 - std::cos(1.0f)) / 2) * ((1 - std::cos(1.0f)) / 2);
  EXPECT_NEAR(Alpha(record), rising, 1e-5f);
  // A cooldown keeps the last value.
  record.timer = -5.0f;
  // Half a second takes the timer from -5 to -4.5, still cooling, so nothing may be written to the
  // material.
  harness_->Frames(2, 250000);
  EXPECT_NEAR(Alpha(record), rising, 1e-5f);
  // The end of a flash (pi seconds at speed 2) sets 0 and draws a new cooldown.
  record.timer = 3.0f;
  // The timer goes from 3.0 to 3.25, past pi, so this one frame ends the flash.
  harness_->Frames(1, 250000);
  EXPECT_EQ(Alpha(record), 0.0f);
  EXPECT_EQ(record.timer, -1.0f);
}

}  // namespace
