// The character visual on a headless GL driver: a character with a writer-made skinned model, in
// its run state, lands on the pixels its position projects to in the level's main pass, and its
// shadow material writes the shadow target in the "shadowmap" pass; a character without a model
// draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/ActorStateFixture.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/CharactersManager.h"
#include "Characters/MgrCharacterMain.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelScene.h"
#include "testkit/LevelRecords.h"
#include "Online/CrmConfigMgr.h"
#include "Physics/CollisionDef.h"
#include "Profile/CurrencyManager.h"
#include "Profile/MgrStatistics.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "testkit/GlDriverTest.h"
#include "testkit/LevelHarness.h"
#include "testkit/PixelCamera.h"

namespace {

using level_test::Record;

// A technique of one pass drawing a solid colour, tagged for a shader feature, into a render target
// of its own when given.
std::string SolidTechnique(const std::string& colour, const std::string& tag = "", const std::string& target = "") {
  std::string xml = "<technique version=\"100\">";
  if (!target.empty())
    xml += "<rendertargets><target name=\"" + target +
           "\" format=\"T8888\" width=\"64\" height=\"32\" clear=\"c\" color=\"FF000000\"/></rendertargets>";
  xml += "<pass name=\"p\"" + (tag.empty() ? std::string() : " tag=\"" + tag + "\"") + ">";
  if (!target.empty()) xml += "<rendertarget val=\"" + target + "\"/>";
  xml +=
      "<uniforms><var name=\"worldViewProj\" type=\"mat4\" val=\"matrix.worldViewProj\"/></uniforms>"
      "<attributes><var name=\"position\" val=\"mesh.positions\" type=\"vec3\"/></attributes>"
      "<shader><vshader><![CDATA[attribute vec3 position; uniform mat4 worldViewProj;"
      " void main() { gl_Position = worldViewProj * vec4(position, 1.0); }]]></vshader>"
      "<fshader><![CDATA[precision mediump float; void main() { gl_FragColor = vec4(" +
      colour + "); }]]></fshader></shader></pass></technique>";
  return xml;
}

// A square of side 16 in the plane z = 0 from the model's origin, both faces, skinned to one bone
// ("bone", at the origin, identity bind pose) with full weight.
std::string SkinnedSquare() {
  testkit::ModelFile file =
      testkit::SimpleModel({0, 0, 0, 16, 0, 0, 16, 16, 0, 0, 16, 0}, {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
  testkit::ModelFileNode bone;
  bone.name = "bone";
  bone.parent = 0;
  file.nodes.push_back(bone);
  testkit::ModelFileBody& body = file.meshes[0].entries[0].second;
  const float lo[3] = {0, 0, -0.5f}, hi[3] = {16, 16, 0.5f};
  std::copy(lo, lo + 3, body.boundsMin);
  std::copy(hi, hi + 3, body.boundsMax);
  body.skinned = 1;
  testkit::ModelFileSubMesh& sub = body.subMeshes[0];
  testkit::AppendBytes(sub.streams, std::vector<std::uint8_t>(16, 0));  // node indices: bone 0
  testkit::AppendBytes(sub.streams, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0});
  sub.influences = 4;
  sub.bones.resize(1);
  sub.bones[0].node = 2;
  std::copy(lo, lo + 3, sub.bones[0].boxMin);
  std::copy(hi, hi + 3, sub.bones[0].boxMax);
  return testkit::WriteModel(file);
}

// One second of animation holding the bone still.
std::string StillClip() {
  testkit::AnimFile file;
  testkit::AnimTrack track;
  track.name = "bone";
  track.rotation.times = {0, 125};
  track.rotation.values = {0, 0, 0, 1, 0, 0, 0, 1};
  file.tracks.push_back(track);
  return testkit::WriteAnimation(file);
}

class GlCharacterVisual : public testkit::GlTechniquesTest {
 protected:
  void SetUp() override {
    testkit::GlTechniquesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    DefaultTarget()->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    File("capsule.xml", "<def><shape type=\"capsule\" radius=\"0.5\" height=\"2\"/></def>");
    File("solid.xml", SolidTechnique("0.0, 1.0, 0.0, 1.0"));
    File("shadowcast.xml", SolidTechnique("1.0, 0.0, 0.0, 1.0", "shadowmap", "shadowtarget"));
    File("runner.kob", SkinnedSquare());
    for (const char* clip : {"idle.anim", "run.anim", "jump.anim", "land.anim", "choice.anim"}) File(clip, StillClip());
    File("states", testkit::WriteStateSets({actor_test::HeroSet()}));
    library_ = std::make_unique<StateSetLibrary>();
    ASSERT_TRUE(library_->Load(kiv::String("states")));
    definitions_ = std::make_unique<CollisionDefCache>();
    stats_ = std::make_unique<MgrStatistics>(true);
    currencies_ = std::make_unique<CurrencyManager>();
    roster_ = std::make_unique<CharactersManager>();
    config_ = std::make_unique<CrmConfigMgr>();
    harness_ = std::make_unique<testkit::LevelHarness>();
  }
  void TearDown() override {
    harness_.reset();
    config_.reset();
    roster_.reset();
    currencies_.reset();
    stats_.reset();
    definitions_.reset();
    ActorStateSet::ClearCache();
    library_.reset();
    kiv::scene::ModelLoader::Destroy();
    kiv::anim::AnimationCache::Destroy();
    testkit::GlTechniquesTest::TearDown();
  }

  // The level with Vexil's definition (extra parameters in `definition`) placed at (20, 8, 1).
  bool Load(Record definition) {
    level_.AddToLibrary("lMainCharacters", std::move(definition));
    level_.Add(Record("material", "paint").Text("Shader", "solid.xml"));
    level_.Add(Record("material", "shade").Text("Shader", "shadowcast.xml"));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f));
    level_.Add(Record("MainCharacterDef", "MainCharacterDef").At(20, 8, 1));
    return level_.Load(*harness_);
  }
  static Record Vexil() {
    return Record("MainCharacterDef", "Vexil")
        .Text("ShapeDef", "capsule.xml")
        .Float("Mass", 3.0f)
        .Paths("DefaultAbility", {"run"})
        .Text("AnimStateSet", "hero");
  }
  Character& Runner() { return *MgrCharacterMain::Instance()->character; }

  // Draws the level scene's bucket in one driver frame.
  void DrawBucket(std::uint32_t bucket) {
    ASSERT_TRUE(driver_->BeginFrame());
    harness_->Level().GetLevelScene()->Render(bucket);
    driver_->FlushJobs();
    driver_->Present();
    driver_->EndFrame();
  }
  // The pixels of an RGBA image (row 0 at the bottom) that differ from the square at x 20 to 35,
  // y 8 to 23 from the top in `colour` on black.
  static int WrongPixels(const std::function<std::uint32_t(int, int)>& pixel, std::uint32_t colour) {
    int wrong = 0;
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        const bool inside = x >= 20 && x < 36 && y >= 8 && y < 24;
        const std::uint32_t got = pixel(x, static_cast<int>(kHeight) - 1 - y) & 0xFFFFFFu;
        if (got != (inside ? colour : 0u) && ++wrong <= 5)
          ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << got;
      }
    }
    return wrong;
  }

  std::unique_ptr<StateSetLibrary> library_;
  std::unique_ptr<CollisionDefCache> definitions_;
  std::unique_ptr<MgrStatistics> stats_;
  std::unique_ptr<CurrencyManager> currencies_;
  std::unique_ptr<CharactersManager> roster_;
  std::unique_ptr<CrmConfigMgr> config_;
  std::unique_ptr<testkit::LevelHarness> harness_;
  level_test::RecordLevel level_;
};

TEST_F(GlCharacterVisual, ASkinnedRunnerDrawsAtItsProjectedPixelsAndWritesTheShadowTarget) {
  ASSERT_TRUE(Load(Vexil().Text("Model", "runner.kob").Path("Materials", "paint").Path("MaterialShadow", "shade")));
  CharacterVisual& visual = *Runner().visual;
  std::shared_ptr<kiv::scene::Model> model = visual.GetModel();
  ASSERT_NE(model, nullptr);
  visual.SetStateLabel(2);
  ASSERT_EQ(visual.GetStateLabel(), 2);
  ASSERT_EQ(visual.animator.currentIndex, actor_test::kRun);
  visual.Update(16);  // the model takes the character's place
  GameLevel& level = harness_->Level();
  level.GetMainCamera() = testkit::PixelCamera(kWidth, kHeight);

  Runner().RenderVisual();
  EXPECT_EQ(level.GetLevelScene()->Count(0), 1u);
  DrawBucket(0);
  EXPECT_EQ(WrongPixels([&](int x, int y) { return Pixel(x, y); }, 0x00FF00u), 0);

  Runner().RenderVisualShadow();
  const std::uint32_t shadow = driver_->GetFeatureId(kiv::String("shadowmap"));
  ASSERT_EQ(level.GetLevelScene()->Count(shadow), 1u);
  const auto& target = driver_->GetRenderTarget(kiv::String("shadowtarget"));
  ASSERT_TRUE(target);
  DrawBucket(shadow);
  const std::vector<std::uint8_t> shadowPixels = ReadFramebuffer(target->GetFramebuffer(), 0, 0, kWidth, kHeight);
  EXPECT_EQ(WrongPixels([&](int x, int y) { return testkit::Rgba(shadowPixels, y * kWidth + x); }, 0x0000FFu), 0);

  // Without its shadow the runner stays out of the shadow pass.
  visual.SetCastShadow(false);
  Runner().RenderVisualShadow();
  EXPECT_EQ(level.GetLevelScene()->Count(shadow), 0u);

  // The level's shadow pass reaches the runner as one of its shadow casters.
  visual.SetCastShadow(true);
  ShadowCastable& caster = Runner();
  caster.AddToShadowPass();
  EXPECT_EQ(level.GetLevelScene()->Count(shadow), 1u);
}

TEST_F(GlCharacterVisual, AModelLessRunnerDrawsNothingAndKeepsItsLabels) {
  ASSERT_TRUE(Load(Vexil().Path("Materials", "paint").Path("MaterialShadow", "shade")));
  CharacterVisual& visual = *Runner().visual;
  EXPECT_EQ(visual.GetModel(), nullptr);
  visual.SetStateLabel(2);
  EXPECT_EQ(visual.GetStateLabel(), 2);
  harness_->Level().GetMainCamera() = testkit::PixelCamera(kWidth, kHeight);
  harness_->Frame();
  Runner().RenderVisual();
  Runner().RenderVisualShadow();
  for (std::uint32_t bucket = 0; bucket < LevelScene::kBuckets; ++bucket)
    EXPECT_EQ(harness_->Level().GetLevelScene()->Count(bucket), 0u);
  DrawBucket(0);
  EXPECT_EQ(WrongPixels([&](int x, int y) { return Pixel(x, y); }, 0u), 0);
  EXPECT_EQ(visual.GetStateLabel(), 2);
  EXPECT_EQ(visual.GetRequestedLabel(), 2);
}

}  // namespace
