// Gimmick entities and their factory: the classes the prototype kinds and the definition types
// make, copies at the origin and independent of their prototype, the definition by location, the
// parts built from the definition, the one-shot listeners armed again by a reset, and the
// library's (folder-disabled) gimmicks without triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "Entities/BreakableEntity.h"
#include "Entities/Collectibles/CollectibleContainer.h"
#include "Entities/Deco.h"
#include "Entities/Gimmicks/GimmicksFactory.h"
#include "Entities/Gimmicks/MgrGimmicks.h"
#include "Entities/Gimmicks/Specifications/GimmickDefSpecification.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityCannon.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityDashRing.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpPanel.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpSpring.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRainbowRing.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GimmicksLevel.h"
#include "testkit/SoundLayer.h"
#include "scene/Model.h"

namespace gimmicks_test {
namespace {

class GimmickEntityTest : public GimmicksLevel {};

TEST_F(GimmickEntityTest, PrototypeKindsAndDefinitionTypesChooseTheClassOfTheCopy) {
  Add(Definition("springDef", "Jump_Spring"));
  Add(Definition("ringDef", "Dash_Ring").Path("PathRef", "ringPath"));
  Add(Definition("rainbowDef", "Rainbow_Ring").Path("PathRef", "ringPath"));
  Add(Definition("panelDef", "jump_panel"));
  Add(Definition("cannonDef", "Cannon"));
  Add(Definition("oddDef", "Jump Spring"));
  Add(Gimmick("spring", "springDef").At(5, 6, 7));
  Add(Gimmick("ring", "ringDef"));
  Add(Gimmick("rainbow", "rainbowDef"));
  Add(Gimmick("panel", "panelDef"));
  Add(Gimmick("cannon", "cannonDef"));
  Add(Gimmick("odd", "oddDef"));
  Add(Gimmick("orphan", "nowhere"));
  Add(Record("CollectiblePathContainer", "pathGroup").At(2, 0, 0));
  Add(Record("CollectibleContainer", "group"));
  ASSERT_TRUE(Load());
  // Breakable records are still plain entities until the breakables come: the kind is tried on one
  // made by hand.
  EntityTemplate breakableTemplate;
  breakableTemplate.name = kiv::String("Breakable");
  BreakableEntity crate(breakableTemplate);

  const struct {
    const char* prototype;
    kiv::TypeId made;  // null: nothing is made
    const char* line;
  } cases[] = {
      {"spring", GimmickEntityJumpSpring::StaticTypeId(), nullptr},
      {"ring", GimmickEntityDashRing::StaticTypeId(), nullptr},
      {"rainbow", GimmickEntityRainbowRing::StaticTypeId(), nullptr},
      {"panel", GimmickEntityJumpPanel::StaticTypeId(), nullptr},
      {"pathGroup", CollectibleContainer::StaticTypeId(), nullptr},
      {"group", CollectibleContainer::StaticTypeId(), nullptr},
      {"odd", nullptr, "[GimmicksFactory] Unhandled gimmick type - ''"},
      {"orphan", nullptr, "[GimmicksFactory] Unhandled gimmick type - ''"},
      {"cannon", GimmickEntityCannon::StaticTypeId(), nullptr},
      {"ringModel", Deco::StaticTypeId(), nullptr},
      {"landing", nullptr, "[GameEntityFactory] Unhandled game entity type - 'Marker'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prototype);
    log_.Clear();
    GameEntity* prototype = harness_.Find<GameEntity>(c.prototype);
    ASSERT_NE(prototype, nullptr);
    GameEntity* made = GameEntityFactory::CreateFromTemplate(prototype);
    if (made) made_.push_back(made);
    if (!c.made) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(log_.Count(c.line), 1u);
      continue;
    }
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(c.made));
    EXPECT_EQ(made->GetTypeId(), c.made);
    // Every copy starts at the origin, whatever its prototype's place.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<Entity*>(made)->GetPosition()[i], 0.0f);
    EXPECT_EQ(made->activated, 0);
  }
  GameEntity* breakable = GameEntityFactory::CreateFromTemplate(&crate);
  ASSERT_NE(breakable, nullptr);
  EXPECT_EQ(breakable->GetTypeId(), BreakableEntity::StaticTypeId());
  breakable->Destroy();
}

TEST_F(GimmickEntityTest, ACopyBuildsItsOwnPartsAndOutlivesItsPrototype) {
  Add(Definition("ringDef", "Dash_Ring").Path("Trigger2nd", "ringTrigger2").At(0, 0, 0.5f));
  Add(Gimmick("proto", "ringDef"));
  ASSERT_TRUE(Load());
  auto* prototype = harness_.Find<GimmickEntity>("proto");
  ASSERT_NE(prototype, nullptr);
  ASSERT_TRUE(prototype->model && prototype->trigger && prototype->secondTrigger && prototype->particleEffect);

  // The factory's copy builds its parts from the definition.
  GimmickEntity* copy = Make("proto", 10, 0, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->model, prototype->model);
  EXPECT_NE(copy->trigger, prototype->trigger);
  EXPECT_EQ(copy->definition, Def("ringDef"));
  EXPECT_EQ(copy->children.Count(), 3u);
  // The model sits at its place relative to the definition: (0, 0, 1) - (0, 0, 0.5), on the copy.
  EXPECT_FLOAT_EQ(copy->model->Entity::GetPosition()[0], 10.0f);
  EXPECT_FLOAT_EQ(copy->model->Entity::GetPosition()[2], 0.5f);
  // The trigger keeps its own place, not reduced by the definition's.
  EXPECT_FLOAT_EQ(copy->trigger->Entity::GetPosition()[2], 1.0f);
  ASSERT_NE(copy->model->GetModel(), nullptr);
  EXPECT_EQ(copy->model->GetModel()->updateMode, 0);

  // A deep copy takes its prototype's own parts and goes on working once that prototype is gone.
  auto* deep = new GimmickEntityDashRing(prototype->GetTemplate());
  made_.push_back(deep);
  deep->CopyFrom(copy, true);
  ASSERT_TRUE(deep->model && deep->trigger && deep->secondTrigger);
  EXPECT_NE(deep->trigger, copy->trigger);
  EXPECT_NE(deep->model, copy->model);
  made_.erase(std::find(made_.begin(), made_.end(), copy));
  copy->Unlink();
  deep->Reset(1);
  deep->Activate();
  ASSERT_NE(deep->model->GetModel(), nullptr);
  const float at[3] = {3, 0, 0};
  static_cast<Entity*>(deep)->SetPosition(at, 1);
  EXPECT_FLOAT_EQ(deep->trigger->Entity::GetPosition()[0], 3.0f);
  EXPECT_FLOAT_EQ(deep->model->Entity::GetPosition()[0], 3.0f);
  Enter(deep->trigger);
  EXPECT_EQ(requests_.size(), 0u);  // no path copy made: nothing to ride

  // A prototype with only a model: only the model is copied.
  auto* bare = new GimmickEntity(deep->GetTemplate());
  made_.push_back(bare);
  GimmickEntity modelOnly(deep->GetTemplate());
  modelOnly.model = deep->model;
  bare->CopyFrom(&modelOnly, true);
  modelOnly.model = nullptr;
  EXPECT_NE(bare->model, nullptr);
  EXPECT_EQ(bare->trigger, nullptr);
  EXPECT_EQ(bare->secondTrigger, nullptr);
}

TEST_F(GimmickEntityTest, ALocationEntryAppliesInItsZoneOnlyAndAnUnknownMissionFallsBack) {
  Add(Definition("plainDef", "Jump_Spring"));
  Add(Definition("desertDef", "Jump_Spring"));
  Add(Gimmick("zoned", "plainDef").NamedPaths("LocationDef", {{"MVL", "nowhere"}, {"PYX", "desertDef"}}));
  // The composed records, but for the current mission's zone once the test names one.
  class ZoneRecords : public testkit::RecordsOver {
   public:
    using RecordsOver::RecordsOver;
    bool CurrentZoneIndex(std::int32_t& out) const override {
      if (!zone) return RecordsOver::CurrentZoneIndex(out);
      out = *zone;
      return *zone >= 0;
    }
    std::optional<std::int32_t> zone;
  };
  ZoneRecords& records = UseRecords(std::make_unique<ZoneRecords>(harness_.Services().Records()));
  ASSERT_TRUE(Load());
  const struct {
    std::int32_t zone;  // -1: no mission
    const char* definition;
  } cases[] = {{2, "desertDef"}, {0, "plainDef"}, {1, "plainDef"}, {3, "plainDef"}, {-1, "plainDef"}, {7, "plainDef"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    records.zone = c.zone;
    GimmickEntity* gimmick = Make("zoned");
    ASSERT_NE(gimmick, nullptr);
    EXPECT_EQ(gimmick->definition, Def(c.definition));
  }
}

class GimmickEffectTest : public testkit::SoundLayer, public GimmicksLevel {
 protected:
  GimmickEffectTest() : testkit::SoundLayer({{"ring", 1.0, 440, true}}) {}
  // Emitters made for the definition's sound so far.
  std::int32_t RingPlays() {
    CachedSound* sound = soundManager->GetCachedSound(kiv::String("ring"));
    return sound ? sound->emitterCount.load() : 0;
  }
};

TEST_F(GimmickEffectTest, TheFirstTriggerPlaysTheEffectAndSoundOnceUntilAReset) {
  ASSERT_TRUE(soundsReady);
  Add(Definition("springDef", "Jump_Spring"));
  Add(Gimmick("spring", "springDef"));
  ASSERT_TRUE(Load());
  auto* spring = Make<GimmickEntityJumpSpring>("spring");
  ASSERT_NE(spring, nullptr);
  ASSERT_NE(spring->particleEffect, nullptr);
  EXPECT_EQ(spring->particleEffect->activated, 0);

  Enter(spring->trigger);
  EXPECT_EQ(spring->particleEffect->activated, 1);
  EXPECT_EQ(RingPlays(), 1);
  ASSERT_EQ(requests_.size(), 1u);
  // The second entry finds the listener gone: no effect restart, no sound, no request.
  spring->particleEffect->Deactivate();
  Enter(spring->trigger);
  EXPECT_EQ(spring->particleEffect->activated, 0);
  EXPECT_EQ(RingPlays(), 1);
  EXPECT_EQ(requests_.size(), 1u);

  // A reset arms the listeners again.
  spring->Reset(1);
  Enter(spring->trigger);
  EXPECT_EQ(spring->particleEffect->activated, 1);
  EXPECT_EQ(RingPlays(), 2);
  EXPECT_EQ(requests_.size(), 2u);
  // Deactivated, it listens to nothing and its effect stops.
  spring->Reset(1);
  spring->Deactivate();
  EXPECT_EQ(spring->particleEffect->activated, 0);
  Enter(spring->trigger);
  EXPECT_EQ(requests_.size(), 2u);
}

TEST_F(GimmickEntityTest, ALibraryGimmickHasModelAndEffectButNoTriggersAndNeverReacts) {
  AddToLibrary(Definition("springDef", "Jump_Spring"));
  AddToLibrary(Gimmick("shelved", "springDef"));
  ASSERT_TRUE(Load());
  auto* shelved = harness_.Find<GimmickEntity>("shelved");
  ASSERT_NE(shelved, nullptr);
  EXPECT_NE(shelved->model, nullptr);
  EXPECT_NE(shelved->particleEffect, nullptr);
  EXPECT_EQ(shelved->trigger, nullptr);
  EXPECT_EQ(shelved->secondTrigger, nullptr);
  shelved->Reset(1);
  shelved->Activate();
  Enter(Def("springDef")->trigger);  // the definition's trigger is no part of it
  EXPECT_TRUE(requests_.empty());
}

TEST_F(GimmickEntityTest, ADefinitionWithoutAKindRecordIgnoresItsTriggers) {
  Add(Record("GimmickDef", "untyped").Path("Trigger", "ringTrigger").Path("Model", "ringModel"));
  Add(Gimmick("mute", "untyped"));
  ASSERT_TRUE(Load());
  // No "Type" keeps type 0: a jump spring whose definition has nothing to launch with.
  auto* mute = Make<GimmickEntityJumpSpring>("mute");
  ASSERT_NE(mute, nullptr);
  ASSERT_NE(mute->trigger, nullptr);
  EXPECT_FALSE(mute->triggerEnter.IsConnected());
  Enter(mute->trigger);
  EXPECT_TRUE(requests_.empty());
}

}  // namespace
}  // namespace gimmicks_test

namespace gimmicks_test {
namespace {

TEST(GimmickIdentity, GimmickClassesAnswerTheirBasesAndDefinitionsAreNoLevelEntities) {
  EntityTemplate any;
  any.name = kiv::String("GimmickEntity");
  GimmickEntityJumpPanel panel(any);
  for (kiv::TypeId base : {GimmickEntity::StaticTypeId(), CompoundEntity::StaticTypeId(), GameEntity::StaticTypeId(),
                           CameraTarget::StaticTypeId(), Entity::StaticTypeId(), DataEntity::StaticTypeId()})
    EXPECT_TRUE(panel.IsKindOf(base));
  EXPECT_FALSE(panel.IsKindOf(GimmickEntityDashRing::StaticTypeId()));
  EXPECT_STREQ(panel.GetTypeName(), "GimmickEntityJumpPanel");
  EXPECT_EQ(kiv::Cast<Entity>(static_cast<GimmickEntity*>(&panel)), static_cast<Entity*>(&panel));

  GimmickDef definition(any);
  EXPECT_TRUE(definition.IsKindOf(ScriptDef::StaticTypeId()));
  EXPECT_TRUE(definition.IsKindOf(ScriptEntity::StaticTypeId()));
  EXPECT_FALSE(definition.IsKindOf(GameEntity::StaticTypeId()));
  GimmickDefSpecificationTerrain terrain(definition);
  EXPECT_TRUE(terrain.IsKindOf(GimmickDefSpecification::StaticTypeId()));
  EXPECT_FALSE(terrain.IsKindOf(GimmickDefSpecificationDashRing::StaticTypeId()));
  MgrGimmicks gimmicks;
  EXPECT_TRUE(gimmicks.IsKindOf(LevelManagerBase::StaticTypeId()));
  EXPECT_EQ(MgrGimmicks::Instance(), &gimmicks);
}

}  // namespace
}  // namespace gimmicks_test
