// The level background: background definitions gathering their group, the background entity's
// record (layers split between decoration and render-to-texture layers, fog), its set-up, its
// per-frame placing (scroll, wrap, delayed height, camera advance) and the background manager
// making one background current with the level's fog.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Entities/BackgroundDef.h"
#include "Entities/BackgroundEntity.h"
#include "Entities/BackgroundManager.h"
#include "Entities/Deco.h"
#include "GameLevel/GameLevel.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"

namespace {

using level_test::Record;

// Each test writes records into level_, builds the whole level from them with one Load(), then
// finds the made entities by name and checks their fields. Records have to be added before Load(),
// as the lookups go to what that call made. Most placing tests drive a background by hand: they
// move the main camera, call Update() and read the members' positions, while the last two tests go
// through the manager. Expected positions are worked out from the record's own numbers.
class BackgroundTest : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the level goes down while level_ and harness_ both
  // still exist.
  ~BackgroundTest() override { harness_.DestroyLevel(); }
  bool Load() { return level_.Load(harness_); }
  BackgroundEntity* Background(const char* name) { return harness_.Find<BackgroundEntity>(name); }
  // Looked up as a plain Entity because a definition has no type name of its own (it reports
  // "GameEntity"); From() then tells a definition from other entities and gives null for, say, a
  // decoration.
  BackgroundDef* Def(const char* name) { return BackgroundDef::From(harness_.Find<Entity>(name)); }
  // Goes through all entities of the project, whatever their folder. The first one with the name
  // decides: its cast is returned and no later namesake is tried, so names within a test have to
  // be unique.
  GameEntity* Member(const char* name) {
    mirel::Project& project = harness_.Project();
    for (std::size_t i = 0; i < project.Entities().Size(); ++i) {
      DataEntity* entity = project.Entities().At(i).node;
      if (entity && entity->GetName() == kiv::String(name)) return kiv::Cast<GameEntity>(entity);
    }
    return nullptr;
  }
  // Changes the position only and keeps the rotation. A background follows the camera in Update(),
  // so nothing moves until that is called.
  void MoveCamera(float x, float y, float z) {
    kiv::scene::Camera& camera = harness_.Level().GetMainCamera();
    const float at[3] = {x, y, z};
    camera.SetTransform(at, camera.rotation);
  }

  // Declared before level_ and therefore destroyed after it.
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

// Leading blanks are skipped and reading stops at the first other character, so "256px" gives 256.
// Text with no number in front, "px256" or an empty one, gives 0 instead of failing.
TEST_F(BackgroundTest, TextureSizeTakesTheLeadingDigits) {
  const struct {
    const char* text;
    std::int32_t size;
  } cases[] = {{"512", 512}, {"256px", 256}, {"px256", 0}, {"", 0}, {"  64", 64}};
  for (const auto& c : cases) EXPECT_EQ(BackgroundDef::ParseTextureSize(kiv::String(c.text)), c.size) << c.text;
}

TEST_F(BackgroundTest, ADefinitionGathersItsGroupSubGroupsFirstWithOffsets) {
  // Has to be set before Load(): with the limit at 1 the decoration "detailed", whose RenderLevel
  // is "2-Hight", is not gathered.
  harness_.FrameState().toggles.renderLimitLevel = 1;
  level_.AddToFolder("far", Record("deco", "far_tree").At(30, 5, 1), "hills");
  level_.AddToFolder("hills", Record("deco", "hill").At(12, 4, 0));
  level_.AddToFolder("hills", Record("deco", "detailed").At(1, 1, 1).Text("RenderLevel", "2-Hight"));
  // A marker in the group is no member, whereas the particle system below is one.
  level_.AddToFolder("hills", Record("Marker", "mark").At(2, 2, 2));
  level_.AddToFolder("hills", Record("ParticleSystem", "smoke").At(10, 0, 3));
  // Member offsets are taken from this position: "hill" at (12, 4, 0) less (10, 0, 1) gives (2, 4,
  // -1).
  level_.Add(Record("BackgroundDef", "layer")
                 .At(10, 0, 1)
                 .Path("BackgroundDecos", "/level/hills")
                 .Float("Speed", 0.5f)
                 .Text("TextureSize", "256px"));
  // A path that leads to no group still makes a definition, only one with no members.
  level_.Add(Record("BackgroundDef", "lost").Path("BackgroundDecos", "/level/nowhere"));
  ASSERT_TRUE(Load());

  BackgroundDef* layer = Def("layer");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetTypeName(), std::string("GameEntity"));
  // The group name is the last part of the path "/level/hills".
  EXPECT_EQ(layer->groupName, kiv::String("hills"));
  EXPECT_EQ(layer->speed, 0.5f);
  EXPECT_EQ(layer->textureSize, 256);
  // Stops the test on a wrong count, since the loop below indexes three members.
  ASSERT_EQ(layer->members.size(), 3u);
  const struct {
    const char* name;
    float offset[3];
  } expected[] = {{"far_tree", {20, 5, 0}}, {"hill", {2, 4, -1}}, {"smoke", {0, 0, 2}}};
  // The order counts as well as the offsets: "far_tree" from the sub-group comes before "hill"
  // from the group itself.
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(layer->members[i].entity, Member(expected[i].name));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(layer->members[i].offset[k], expected[i].offset[k]);
  }
  EXPECT_TRUE(Def("lost")->members.empty());
  EXPECT_EQ(BackgroundDef::From(Member("hill")), nullptr);  // a decoration is no definition
}

// Render-to-texture layers are taken from the end of the list. With three entries and an amount of
// 1 the first two stay decoration layers and "c" is baked; an amount of 5 over two entries is cut
// to 2 and leaves no decoration layer.
TEST_F(BackgroundTest, LayersSplitBetweenDecorationAndRenderToTextureAndClampToTheEntries) {
  level_.Add(Record("BackgroundDef", "a"));
  level_.Add(Record("BackgroundDef", "b"));
  level_.Add(Record("BackgroundDef", "c"));
  // The amount of 2 has no effect while render to texture is off.
  level_.Add(Record("Background", "off")
                 .Bool("RenderToTextureEnabled", false)
                 .Int("RenderToTextureLayersAmount", 2)
                 .Paths("BackgroundDecos", {"a", "b", "c"}));
  // The entry "missing" names no definition but keeps its slot as a layer with a null entity, so
  // the later entries do not move up.
  level_.Add(Record("Background", "last")
                 .Bool("RenderToTextureEnabled", true)
                 .Int("RenderToTextureLayersAmount", 1)
                 .Paths("BackgroundDecos", {"a", "missing", "c"}));
  level_.Add(Record("Background", "many")
                 .Bool("RenderToTextureEnabled", true)
                 .Int("RenderToTextureLayersAmount", 5)
                 .Paths("BackgroundDecos", {"a", "b"}));
  ASSERT_TRUE(Load());

  // A nullptr in the table stands for a layer whose definition was not found.
  const struct {
    const char* name;
    std::vector<const char*> decorations, baked;
  } cases[] = {
      {"off", {"a", "b", "c"}, {}},
      {"last", {"a", nullptr}, {"c"}},
      {"many", {}, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackgroundEntity* background = Background(c.name);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->decorationLayers.size(), c.decorations.size());
    ASSERT_EQ(background->renderToTextureLayers.size(), c.baked.size());
    for (std::size_t i = 0; i < c.decorations.size(); ++i)
      EXPECT_EQ(background->decorationLayers[i].entity, c.decorations[i] ? Def(c.decorations[i]) : nullptr);
    for (std::size_t i = 0; i < c.baked.size(); ++i) {
      EXPECT_EQ(background->renderToTextureLayers[i].entity, Def(c.baked[i]));
      // The target is named after the definition with "RT_" in front, so "c" gets "RT_c".
      EXPECT_EQ(background->renderToTextureLayers[i].targetName,
                kiv::String((std::string("RT_") + c.baked[i]).c_str()));
    }
    // The stored count is the one after clamping, 2 for "many" and not the 5 of its record.
    EXPECT_EQ(background->renderToTextureLayerCount, c.baked.size());
  }
}

TEST_F(BackgroundTest, TheRecordGivesTheFogControlAndDelay) {
  level_.Add(Record("Background", "foggy")
                 .Bool("FogEnabled", true)
                 .Float("FogStartDepth", 12)
                 .Float("FogEndDepth", 80)
                 .Floats("FogColor", {255, 128, 0.9f, 64})
                 .Int("ControlType", 1)
                 .Floats("CameraOffsetMultiplier", {2, 2, 2})
                 .Int("MoveDelayer", 500));
  level_.Add(Record("Background", "clear")
                 .Floats("FogColor", {1, 2, 3, 4})
                 .Float("FogStartDepth", 12)
                 .Floats("CameraOffsetMultiplier", {0.5f, 1, 3}));
  // 300 becomes 255, -4 becomes 0, the NaN becomes 0 and 128 is kept as the alpha, which packs to
  // 0x80FF0000.
  level_.Add(Record("Background", "wild").Bool("FogEnabled", true).Floats("FogColor", {300, -4, std::nanf(""), 128}));
  ASSERT_TRUE(Load());
  // Channels outside 0-255 are held to it (not a number: 0).
  EXPECT_EQ(Background("wild")->fogColour, 0x80FF0000u);
  const BackgroundEntity& foggy = *Background("foggy");
  EXPECT_TRUE(foggy.fogEnabled);
  EXPECT_EQ(foggy.fogStartDepth, 12.0f);
  EXPECT_EQ(foggy.fogEndDepth, 80.0f);
  // Packed as alpha, red, green, blue from a record in the order red, green, blue, alpha: 64 is
  // 0x40, 255 is 0xFF, 128 is 0x80, and 0.9 loses its fraction and becomes 0.
  EXPECT_EQ(foggy.fogColour, 0x40FF8000u);
  EXPECT_EQ(foggy.controlType, 1);
  EXPECT_EQ(foggy.cameraOffsetMultiplier[0], 1.0f);  // read only for control type 0
  EXPECT_EQ(foggy.heightDelay.duration, 500);
  const BackgroundEntity& clear = *Background("clear");
  EXPECT_FALSE(clear.fogEnabled);
  EXPECT_EQ(clear.fogColour, 0xFF000000u);  // fog keys are read only with the fog on
  EXPECT_EQ(clear.fogStartDepth, 0.0f);
  // "clear" gives no ControlType, yet its multiplier is read, so a missing key counts as type 0.
  EXPECT_EQ(clear.cameraOffsetMultiplier[0], 0.5f);
  EXPECT_EQ(clear.cameraOffsetMultiplier[2], 3.0f);
}

TEST_F(BackgroundTest, SetUpSpreadsTheLayersInDepthAndTakesTheirMembersOutOfTheWindow) {
  level_.AddToFolder("near", Record("deco", "bush").At(3, 0, 0));
  level_.Add(Record("BackgroundDef", "a").Path("BackgroundDecos", "near"));
  level_.Add(Record("BackgroundDef", "b"));
  // The y scale of 30 is the depth to spread over, and the z of 4 is where the height delay
  // starts.
  level_.Add(Record("Background", "bg").At(0, 7, 4).Scaled(1, 30, 1).Paths("BackgroundDecos", {"a", "missing", "b"}));
  ASSERT_TRUE(Load());
  const BackgroundEntity& bg = *Background("bg");
  ASSERT_EQ(bg.decorationLayers.size(), 3u);
  // Gives 0, 3.75 and 7.5. The layer without a definition takes its step too, so "b" lies at 7.5
  // and not at 3.75.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(bg.decorationLayers[i].offset[1], i * 30 * 0.5f / 4) << i;
  GameEntity* bush = Member("bush");
  ASSERT_NE(bush, nullptr);
  EXPECT_EQ(bush->startActive, 0);
  EXPECT_EQ(bush->rangeControlled, 0);
  // Cleared along with rangeControlled, because a reset copies the initial value back and would
  // put the member under the activity window again.
  EXPECT_EQ(bush->initialRangeControlled, 0);
  EXPECT_EQ(bush->active, 0);
  EXPECT_EQ(bg.heightDelay.current, 4.0f);
  EXPECT_EQ(bg.activated, 0);  // not current yet
  // The layer without a definition is passed over when placing.
  MoveCamera(1, 0, 4);
  Background("bg")->Update();
  // The layer has no Speed, so nothing is scrolled off and the bush stays at its offset of 3 from
  // the camera's x of 1.
  EXPECT_FLOAT_EQ(bush->GetPosition()[0], 1.0f + 3.0f);
}

TEST_F(BackgroundTest, MembersScrollByTheLayerFactorAndWrapRoundItsWidth) {
  level_.AddToFolder("row", Record("deco", "post").At(2, 1, 0.5f));
  // The x scale of 10 is the layer's width, so members wrap at half of it, 5, to the left of the
  // camera.
  level_.Add(Record("BackgroundDef", "layer").Scaled(10, 1, 1).Path("BackgroundDecos", "row").Float("Speed", 1));
  level_.Add(Record("Background", "bg").At(0, 20, 0).Paths("BackgroundDecos", {"layer"}));
  ASSERT_TRUE(Load());
  BackgroundEntity& bg = *Background("bg");
  GameEntity* post = Member("post");
  ASSERT_NE(post, nullptr);
  // Camera x, and where the post lands: x + (2 - x) until that passes -5; then 10 further on, so a
  // member just past -5 comes back just short of +5.
  const struct {
    // At camera 7 the offset is 2 - 7 = -5, which does not wrap yet; at 7.5 it is -5.5, becomes
    // 4.5 and puts the post at 12. At 14.5 it is -12.5, and one width further on makes it -2.5,
    // again 12.
    float camera, x;
  } cases[] = {{0, 2}, {6, 2}, {7, 2}, {7.5f, 7.5f + 4.5f}, {8, 12}, {14.5f, 14.5f - 2.5f}};
  // The cases share one background whose scroll builds up from frame to frame, so they have to
  // stay in order of growing camera x.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.camera);
    MoveCamera(c.camera, -10, 3);
    bg.Update();
    EXPECT_FLOAT_EQ(post->GetPosition()[0], c.x);
    EXPECT_FLOAT_EQ(post->GetPosition()[1], 20.0f + 1.0f);  // the background's y, the member's offset
    EXPECT_FLOAT_EQ(post->GetPosition()[2], 3.0f + 0.5f);   // no delay: the camera's height at once
  }
}

// With a width of 0 the offset just keeps falling: 2 - 50 = -48 from a camera at 50, which leaves
// the post at its own x of 2.
TEST_F(BackgroundTest, ALayerWithoutWidthNeverWrapsItsMembers) {
  level_.AddToFolder("row", Record("deco", "post").At(2, 0, 0));
  level_.Add(Record("BackgroundDef", "layer").Scaled(0, 1, 1).Path("BackgroundDecos", "row").Float("Speed", 1));
  level_.Add(Record("Background", "bg").Paths("BackgroundDecos", {"layer"}));
  ASSERT_TRUE(Load());
  MoveCamera(50, 0, 0);
  Background("bg")->Update();
  EXPECT_FLOAT_EQ(Member("post")->GetPosition()[0], 50.0f + 2.0f - 50.0f);
}

TEST_F(BackgroundTest, TheScrollGrowsOnlyWhileTheCameraAdvancesAndTheHeightFollowsTheDelay) {
  level_.Add(Record("BackgroundDef", "layer").Float("Speed", 2));
  level_.Add(Record("Background", "bg").Paths("BackgroundDecos", {"layer"}).Int("MoveDelayer", 1000));
  ASSERT_TRUE(Load());
  BackgroundEntity& bg = *Background("bg");
  // 100 ms per frame, a tenth of the 1000 ms delay.
  harness_.FrameState().frameTimeUs = 100000;
  MoveCamera(10, 0, 5);
  bg.Update();
  const float scroll = bg.decorationLayers[0].scroll;
  // The camera's advance of 10, times 0.01, times the layer's speed of 2: 0.2.
  EXPECT_FLOAT_EQ(scroll, 10 * 0.01f * 2);
  EXPECT_NEAR(bg.anchor[2], 0.5f, 1e-5f);  // a tenth of the way from 0 to 5
  MoveCamera(4, 0, 5);                     // backwards
  bg.Update();
  // From 10 back to 4 the advance is held at 0 instead of becoming -6, so the scroll does not run
  // back.
  EXPECT_EQ(bg.cameraAdvance, 0.0f);
  EXPECT_EQ(bg.decorationLayers[0].scroll, scroll);
  // The second step is as long as the first, 0.5; a tenth of the remaining way would have given
  // 0.95.
  EXPECT_NEAR(bg.anchor[2], 1.0f, 1e-5f);
  MoveCamera(5, 0, 5);
  bg.Update();
  // Measured from the last frame's 4, not from the farthest point 10, so moving forward again
  // scrolls at once.
  EXPECT_FLOAT_EQ(bg.cameraAdvance, 1.0f);
  EXPECT_FLOAT_EQ(bg.decorationLayers[0].scroll, scroll + 0.02f);
}

TEST_F(BackgroundTest, TheManagerMakesOneBackgroundCurrentWithItsFogAtOnce) {
  level_.AddToFolder("trees", Record("deco", "tree"));
  level_.Add(Record("BackgroundDef", "layer").Path("BackgroundDecos", "trees"));
  level_.Add(Record("Background", "foggy")
                 .Paths("BackgroundDecos", {"layer"})
                 .Bool("FogEnabled", true)
                 .Float("FogStartDepth", 12)
                 .Float("FogEndDepth", 80)
                 .Floats("FogColor", {255, 0, 51, 255}));
  level_.Add(Record("Background", "clear"));
  ASSERT_TRUE(Load());
  BackgroundManager* manager = BackgroundManager::Instance();
  ASSERT_NE(manager, nullptr);
  GameLevel& level = harness_.Level();
  BackgroundEntity* foggy = Background("foggy");
  GameEntity* tree = Member("tree");

  // A long fade time on purpose: the checks for a full intensity that is not running would fail if
  // the manager faded the fog in.
  level.FogIntensity().duration = 2000;
  manager->SetActiveBackground(foggy);
  EXPECT_EQ(manager->GetActiveBackground(), foggy);
  EXPECT_EQ(foggy->activated, 1);
  // Making a background current activates the members of its layers too.
  EXPECT_EQ(tree->activated, 1);
  EXPECT_EQ(level.FogIntensity().current, 1.0f);
  EXPECT_FALSE(level.FogIntensity().running);
  EXPECT_EQ(level.FogDepth().current[0], 12.0f);
  EXPECT_EQ(level.FogDepth().current[1], 80.0f);
  EXPECT_FLOAT_EQ(level.FogColor().current[0], 1.0f);
  // Colour channels are brought from 0-255 to 0-1: 51 / 255 = 0.2.
  EXPECT_FLOAT_EQ(level.FogColor().current[2], 0.2f);

  // The same background again: deactivated, then activated again (its fog set anew).
  level.FogIntensity().current = level.FogIntensity().target = 0.25f;
  // Switched off by hand so that the next call has something to restore; if the manager returned
  // early for the same background, the tree would stay at 0.
  tree->Deactivate();
  manager->SetActiveBackground(foggy);
  EXPECT_EQ(level.FogIntensity().current, 1.0f);
  EXPECT_EQ(tree->activated, 1);

  // Another one without fog: the fog goes off at once, its range and colour stay.
  manager->SetActiveBackground(Background("clear"));
  EXPECT_EQ(foggy->activated, 0);
  // The members go off together with the background they belong to.
  EXPECT_EQ(tree->activated, 0);
  EXPECT_EQ(level.FogIntensity().current, 0.0f);
  EXPECT_EQ(level.FogDepth().current[1], 80.0f);
  EXPECT_FLOAT_EQ(level.FogColor().current[0], 1.0f);

  // Null is allowed: it deactivates the current background and leaves none in its place.
  manager->SetActiveBackground(nullptr);
  EXPECT_EQ(manager->GetActiveBackground(), nullptr);
  EXPECT_EQ(Background("clear")->activated, 0);
  EXPECT_EQ(level.FogIntensity().current, 0.0f);
}

TEST_F(BackgroundTest, TheManagerUpdatesTheCurrentBackgroundAndBakesNothingWithoutLayers) {
  level_.Add(Record("BackgroundDef", "layer"));
  level_.Add(Record("Background", "bg").Paths("BackgroundDecos", {"layer"}).Bool("RenderToTextureEnabled", true));
  ASSERT_TRUE(Load());
  BackgroundManager& manager = *BackgroundManager::Instance();
  BackgroundEntity* bg = Background("bg");
  manager.SetActiveBackground(bg);
  MoveCamera(3, 0, 0);
  manager.Update(16);
  // Shows that the manager passed the update on: the background has stored the camera's x of 3 for
  // its next advance.
  EXPECT_EQ(bg->previousCamera[0], 3.0f);
  // Render to texture without render-to-texture layers: one pass that bakes nothing, then none.
  EXPECT_TRUE(manager.BakePending());
  EXPECT_TRUE(bg->layersBaked);
  // Nothing is called between the two queries, so the first one itself uses up the pending pass. A
  // further BakePending() before it would change the result.
  EXPECT_FALSE(manager.BakePending());
}

}  // namespace
