// The initial state of the level entities whose constructors give their fields values of their own,
// one row per class: each is built from a bare record (no keys given), and checked as constructed
// and, where a loader runs after the constructor, as loaded. Only the background takes itself out
// of the activity window's hands.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Entities/BackgroundEntity.h"
#include "Entities/Billboard.h"
#include "Entities/BouncingContainer.h"
#include "Entities/CameraCinematicEntity.h"
#include "Entities/Collectibles/CollectibleContainerDef.h"
#include "Entities/Deco.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "core/SmoothedValue.h"
#include "mirel/EntityTemplate.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::Record;

class ConstructorDefaultsTest : public testing::Test {
 protected:
  ~ConstructorDefaultsTest() override { GameEntityFactory::DestroyAllPools(); }

  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

TEST_F(ConstructorDefaultsTest, EachClassStartsFromItsOwnDefaults) {
  struct Row {
    const char* type;
    // Checks an entity built by the factory for the type and never loaded.
    std::function<void(GameEntity&)> constructed;
    // Checks the entity that a bare record of the type loaded into (none: not checked loaded).
    std::function<void(GameEntity&)> loaded;
    // Whether the activity window switches the entity on and off (its flag and initial value).
    std::uint8_t rangeControlled = 1;
  };
  const Row rows[] = {
      {"Billboard",
       [](GameEntity& entity) {
         auto& board = *kiv::Cast<Billboard>(&entity);
         EXPECT_EQ(std::vector<float>(board.alignedAxis, board.alignedAxis + 3), (std::vector<float>{0, 0, 0}));
         EXPECT_EQ(std::vector<float>(board.axisAlignment, board.axisAlignment + 4), (std::vector<float>{0, 0, 0, 1}));
         EXPECT_TRUE(board.alphaScaleBindings.empty());
         EXPECT_TRUE(board.colorScaleBindings.empty());
       },
       [](GameEntity& entity) {
         // Without "FadeTime": shown at full fade level, fading over 100 ms.
         auto& board = *kiv::Cast<Billboard>(&entity);
         EXPECT_EQ(board.fade.current, 1.0f);
         EXPECT_EQ(board.fade.target, 1.0f);
         EXPECT_FALSE(board.fade.running);
         EXPECT_EQ(board.fade.duration, 100);
         board.fade.SetTarget(0.0f);
         board.fade.AdvanceLinear(50);
         EXPECT_FLOAT_EQ(board.fade.current, 0.5f);
         board.fade.AdvanceLinear(50);
         EXPECT_EQ(board.fade.current, 0.0f);
         EXPECT_FALSE(board.fade.running);
       }},
      {"BouncingContainer",
       [](GameEntity& entity) {
         // Already bouncing, with zero velocity and flight time.
         auto& c = *kiv::Cast<BouncingContainer>(&entity);
         EXPECT_EQ(c.bouncing, 1);
         EXPECT_EQ(std::vector<float>(c.velocity, c.velocity + 3), (std::vector<float>{0, 0, 0}));
         EXPECT_EQ(std::vector<float>(c.launchOrigin, c.launchOrigin + 3), (std::vector<float>{0, 0, 0}));
         EXPECT_EQ(c.elapsed, 0.0f);
       },
       [](GameEntity& entity) {
         // Unscaled gravity, full rebound both ways, the measured bounds, at most 10 high.
         auto& c = *kiv::Cast<BouncingContainer>(&entity);
         EXPECT_EQ(c.gravityFactor, 1.0f);
         EXPECT_EQ(c.restitutionX, 1.0f);
         EXPECT_EQ(c.restitutionZ, 1.0f);
         EXPECT_EQ(c.overrideSizeSet, 0);
         EXPECT_EQ(c.overrideSize, 1.0f);
         EXPECT_EQ(c.maxBouncingHeight, 10.0f);
         EXPECT_EQ(c.bouncing, 1);
       }},
      {"Background",
       [](GameEntity& entity) {
         auto& background = *kiv::Cast<BackgroundEntity>(&entity);
         EXPECT_TRUE(background.decorationLayers.empty());
         EXPECT_TRUE(background.renderToTextureLayers.empty());
         EXPECT_EQ(background.controlType, 0);
         EXPECT_FALSE(background.renderToTextureEnabled);
         EXPECT_FALSE(background.layersBaked);
         EXPECT_EQ(background.renderToTextureLayerCount, 0);
         EXPECT_EQ(background.cameraAdvance, 0.0f);
         const SmoothedValue& delay = background.heightDelay;
         EXPECT_EQ(std::vector<float>({delay.from, delay.current, delay.target}), (std::vector<float>{0, 0, 0}));
         EXPECT_EQ(delay.duration, 0);
         EXPECT_FALSE(delay.running);
       },
       [](GameEntity& entity) {
         // No render-texture layers, no fog of its own, opaque black, the followed position unscaled.
         auto& background = *kiv::Cast<BackgroundEntity>(&entity);
         EXPECT_TRUE(background.renderToTextureLayers.empty());
         EXPECT_FALSE(background.renderToTextureEnabled);
         EXPECT_FALSE(background.fogEnabled);
         EXPECT_EQ(background.fogColour, 0xFF000000u);
         EXPECT_EQ(std::vector<float>(background.cameraOffsetMultiplier, background.cameraOffsetMultiplier + 3),
                   (std::vector<float>{1, 1, 1}));
         // On, it stays on wherever the activity window goes, also after a reset.
         background.SetActive(true);
         ASSERT_EQ(background.active, 1);
         background.UpdateActivityByRange(1000, 2000);
         EXPECT_EQ(background.active, 1);
         background.Reset(0);
         EXPECT_EQ(background.rangeControlled, 0);
         background.UpdateActivityByRange(-2000, -1000);
         EXPECT_EQ(background.active, 1);
       },
       0},
      {"CameraCinematic",
       [](GameEntity& entity) {
         auto& camera = *kiv::Cast<CameraCinematicEntity>(&entity);
         EXPECT_EQ(camera.GetDeco(), nullptr);
         EXPECT_EQ(camera.GetCamera(), nullptr);
       },
       nullptr},
      {"CollectiblePathContainerDef",
       [](GameEntity& entity) {
         auto& definition = *kiv::Cast<CollectiblePathContainerDef>(&entity);
         EXPECT_TRUE(definition.components.empty());
         EXPECT_TRUE(definition.offsets.empty());
       },
       nullptr},
  };

  for (const Row& row : rows) level_.Add(Record(row.type, std::string("bare") + row.type));
  ASSERT_TRUE(level_.Load(harness_));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    // Built by the factory for the type, destroyed without ever being loaded.
    EntityTemplate entityTemplate;
    entityTemplate.name = kiv::String(row.type);
    DataEntity* made = GameEntityFactory::CreateByType(entityTemplate);
    GameEntity* fresh = kiv::Cast<GameEntity>(made);
    ASSERT_NE(fresh, nullptr);
    row.constructed(*fresh);
    EXPECT_EQ(fresh->rangeControlled, row.rangeControlled);
    EXPECT_EQ(fresh->initialRangeControlled, row.rangeControlled);
    const std::string typeName = fresh->GetTypeName();
    delete made;

    GameEntity* bare = harness_.Find<GameEntity>((std::string("bare") + row.type).c_str());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetTypeName(), typeName);
    if (row.loaded) row.loaded(*bare);
  }
}

}  // namespace
