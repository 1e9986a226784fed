// The small record entities of a level read from their records: item spawn markers and their
// definitions, pre-render configurations, trail definitions, laser definitions, path points and
// occluders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/CameraStaticEntity.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Deco.h"
#include "Entities/ItemSpawnMarker.h"
#include "Entities/LaserDef.h"
#include "Entities/LightEntity.h"
#include "Entities/Occluder.h"
#include "Entities/PathPoint.h"
#include "Entities/PreRenderConfig.h"
#include "Entities/TraiDef.h"
#include "testkit/LevelRecords.h"
#include "scene/RenderQueue.h"
#include "testkit/LevelHarness.h"

namespace {

using level_test::Record;

// Each fixture test adds records to level_, loads them once through the harness and compares the
// fields of the resulting entities with the values written. Records may refer to each other by
// name, and the tests mix good references with empty, unknown and wrongly typed ones to pin down
// what each turns into. Keys left out show the defaults. The colour packing is also tested alone,
// without a level.
class RecordEntitiesTest : public testing::Test {
 protected:
  // The level goes first, while the harness and the records are still alive; members are destroyed
  // only after this body has run.
  ~RecordEntitiesTest() override { harness_.DestroyLevel(); }

  bool Load() { return level_.Load(harness_); }
  template <class T>
  T* Get(const char* name) {
    return harness_.Find<T>(name);
  }

  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(RecordEntitiesTest, SpawnListsSkipEmptyPathsAndKeepUnresolvedOnesAsNull) {
  level_.Add(Record("RailPoint", "item"));
  level_.Add(Record("ItemSpawnMarkerDef", "def")
                 .Paths("NormalModeList", {"", "item", "missing"})
                 .Paths("TimeTrialList", {"item"}));
  level_.Add(Record("ItemSpawnMarkerDef", "other"));
  level_.Add(Record("ItemSpawnMarker", "marker").Path("Template", "def"));
  level_.Add(Record("ItemSpawnMarker", "unnamed").Path("Template", ""));
  ASSERT_TRUE(Load());
  auto* def = Get<ItemSpawnMarkerDef>("def");
  ASSERT_NE(def, nullptr);
  auto* item = Get<GameEntity>("item");
  // Three paths give two entries: the empty one is skipped, while "missing" keeps its place as
  // null. Code that walks such a list must expect null.
  EXPECT_EQ(def->normalMode, (std::vector<GameEntity*>{item, nullptr}));
  EXPECT_TRUE(def->timeAttack.empty());
  EXPECT_EQ(def->timeTrial, (std::vector<GameEntity*>{item}));
  auto* marker = Get<ItemSpawnMarker>("marker");
  EXPECT_EQ(marker->definition, def);
  EXPECT_EQ(Get<ItemSpawnMarker>("unnamed")->definition, nullptr);

  // A copy takes the source's definition as it is now; "Template" is not resolved again.
  marker->definition = Get<ItemSpawnMarkerDef>("other");
  // The marker's record still names "def", so resolving it again would give that one; only a copy
  // of the field gives "other".
  ItemSpawnMarker copy(marker->GetTemplate());
  copy.Create(marker);
  EXPECT_EQ(copy.definition, Get<ItemSpawnMarkerDef>("other"));
}

TEST_F(RecordEntitiesTest, APreRenderConfigurationReadsItsEntitiesAndScalesItsPage) {
  // Has to be set before Load, because the page size is scaled while the record is read.
  harness_.FrameState().toggles.PrerenderProfileFactor = 2.0f;
  level_.Add(Record("CameraStatic", "camera"));
  level_.Add(Record("Light", "light"));
  level_.Add(Record("deco", "icon"));
  level_.Add(Record("PreRenderConfig", "page")
                 .Path("Camera", "camera")
                 .Path("Target", "icon")
                 .Path("Light", "light")
                 .Floats("PageSize", {255.6f, 100.4f})
                 .Paths("Components", {"icon", "", "missing", "light"}));
  // Each entity of another class than its key asks for gives null.
  level_.Add(Record("PreRenderConfig", "crossed").Path("Camera", "light").Path("Light", "icon").Path("Target", ""));
  ASSERT_TRUE(Load());
  auto* page = Get<PreRenderConfig>("page");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->camera, Get<CameraStaticEntity>("camera"));
  EXPECT_EQ(page->target, Get<Entity>("icon"));
  EXPECT_EQ(page->light, Get<LightEntity>("light"));
  // Scaling comes before rounding to the nearest whole number: 255.6 * 2 = 511.2 gives 511 and
  // 100.4 * 2 = 200.8 gives 201. Rounding first would give 512 and 200.
  EXPECT_EQ(page->pageSize[0], 511u);
  EXPECT_EQ(page->pageSize[1], 201u);
  // Four paths give three entries: the empty one is skipped, "missing" is null because nothing has
  // that name, and "light" is null because it is no Deco.
  EXPECT_EQ(page->components, (std::vector<Deco*>{Get<Deco>("icon"), nullptr, nullptr}));
  auto* crossed = Get<PreRenderConfig>("crossed");
  EXPECT_EQ(crossed->camera, nullptr);
  EXPECT_EQ(crossed->light, nullptr);
  EXPECT_EQ(crossed->target, nullptr);
  // Without "PageSize" both the size and the component list stay at zero and empty.
  EXPECT_EQ(crossed->pageSize[0], 0u);
  EXPECT_TRUE(crossed->components.empty());
}

TEST_F(RecordEntitiesTest, ATrailDefinitionStartsFromItsDefaultsAndRepeatsAMissingColour) {
  level_.Add(Record("TrailDef", "plain"));
  // Both ways of fading get a distance and a time, so the flag alone decides which is read: the
  // fade-in takes 4.5 and ignores 250, the fade-out takes 300 and ignores 9.
  level_.Add(Record("TrailDef", "metres")
                 .Bool("FadeInIsInMeters", true)
                 .Float("FadeInEnd", 4.5f)
                 .Int("FadeInSpeed", 250)
                 .Int("FadeOutSpeed", 300)
                 .Float("FadeOutEnd", 9.0f)
                 .Floats("Color1", {1.0f, 0.5f, 0.0f, 1.0f})
                 .Floats("FadeInColor", {0.0f, 0.0f, 1.0f, 0.5f})
                 .Float("Width", 0.25f)
                 .Text("AttachToDummy", "tail"));
  ASSERT_TRUE(Load());
  const TrailSettings& plain = *Get<TraiDef>("plain")->settings;
  EXPECT_EQ(plain.colour1, 0u);  // every colour is the (0, 0, 0, 0) the reading starts from
  EXPECT_EQ(plain.colour2, 0u);
  EXPECT_EQ(plain.fadeInMs, 1000u);
  EXPECT_EQ(plain.fadeOutMs, 1000u);
  EXPECT_EQ(plain.lengthReduction, 1.0f);
  EXPECT_FALSE(plain.fadeInInMeters);

  auto* metres = Get<TraiDef>("metres");
  const TrailSettings& s = *metres->settings;
  EXPECT_TRUE(s.fadeInInMeters);
  EXPECT_EQ(s.fadeInEndDistance, 4.5f);
  EXPECT_EQ(s.fadeInMs, 1000u);  // by distance: the time is not read
  EXPECT_FALSE(s.fadeOutInMeters);
  EXPECT_EQ(s.fadeOutMs, 300u);
  EXPECT_EQ(s.fadeOutEndDistance, 0.0f);
  EXPECT_EQ(s.colour1, 0xFFFF7F00u);  // alpha 255, red 255, green 127, blue 0
  EXPECT_EQ(s.colour2, s.colour1);    // no "Color2": colour 1 again
  // Half alpha is 0.5 * 255 = 127.5, cut to 127 or 0x7F, in the top byte; full blue is 0xFF in the
  // lowest.
  EXPECT_EQ(s.fadeInColour, 0x7F0000FFu);
  EXPECT_EQ(s.fadeOutColour, s.fadeInColour);
  EXPECT_EQ(metres->width, 0.25f);
  EXPECT_EQ(metres->attachDummy, kiv::String("tail"));
  EXPECT_EQ(metres->materialEntity, nullptr);
}

// Truncation shows in the second case: 0.999 * 255 = 254.7 gives 0xFE, 0.003 * 255 = 0.77 gives 0
// and 0.004 * 255 = 1.02 gives 1. Rounding would give 0xFF, 1 and 1.
TEST(TrailColours, EachChannelIsScaledTo255AndTruncated) {
  const struct {
    float rgba[4];
    std::uint32_t packed;
  } cases[] = {
      {{1, 0.5f, 0, 1}, 0xFFFF7F00u},
      {{0.999f, 0.003f, 0.004f, 0}, 0x00FE0001u},
      {{2, -1, 0, 1}, 0xFFFF0000u},  // out of range: clamped
      {{0, 0, 0, 0}, 0u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rgba[0] << " " << c.rgba[1] << " " << c.rgba[2] << " " << c.rgba[3]);
    EXPECT_EQ(TrailSettings::Pack(c.rgba), c.packed);
  }
}

TEST_F(RecordEntitiesTest, AbsentWidthsAreZero) {
  level_.Add(Record("material", "beam").Text("Shader", "none.xml"));
  // A single path under "Materials" is enough and gives a list of one; the material entity is the
  // second half of the pair.
  level_.Add(Record("LaserDef", "laser").Path("Materials", "beam"));
  level_.Add(Record("LaserDef", "wide").Float("Width", 2.5f));
  level_.Add(Record("PathPoint", "p0"));
  level_.Add(Record("PathPoint", "p1").Float("NodeWidth", 3.0f));
  ASSERT_TRUE(Load());
  auto* laser = Get<LaserDef>("laser");
  ASSERT_NE(laser, nullptr);
  EXPECT_EQ(laser->width, 0.0f);
  ASSERT_EQ(laser->materials.size(), 1u);
  EXPECT_EQ(laser->materials[0].second, Get<MaterialEntity>("beam"));
  EXPECT_EQ(Get<LaserDef>("wide")->width, 2.5f);
  EXPECT_EQ(Get<PathPoint>("p0")->nodeWidth, 0.0f);
  EXPECT_EQ(Get<PathPoint>("p1")->nodeWidth, 3.0f);
}

TEST_F(RecordEntitiesTest, AnOccluderIsABoxOfTheEntitysScaleAtItsPlace) {
  // The three scales differ, so swapped axes would show.
  level_.Add(Record("Occluder", "wall").At(1, 2, 3).Turned(0, 0, 1, 0).Scaled(4, 0.5f, 6));
  ASSERT_TRUE(Load());
  auto* wall = Get<Occluder>("wall");
  ASSERT_NE(wall, nullptr);
  kiv::scene::BoundsNode* box = wall->GetBox();
  ASSERT_NE(box, nullptr);
  const float size[3] = {4, 0.5f, 6}, position[3] = {1, 2, 3}, rotation[4] = {0, 0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(box->size[i], size[i]);
    EXPECT_EQ(box->position[i], position[i]);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(box->rotation[i], rotation[i]);
  float centre[3], radius = 0;
  box->GetSphere(centre, radius);
  // The radius is half the largest side, 6 / 2 = 3, and not half the diagonal, which would be
  // about 3.6.
  EXPECT_EQ(radius, 3.0f);
}

}  // namespace
