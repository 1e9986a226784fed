// Collectible definitions and entities on a loaded level: the record's texts (sounds, kinds, the
// mask that falls back on the score), the collection test at its distance, spinning by whole
// milliseconds, what each kind credits the run with, the collected model on a repeated loop, the
// collect effect, conversion between definitions, the position the magnets read, the magnet's face
// and a reset for reuse.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "testkit/CollectiblesLevel.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/Deco.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/LevelFrameState.h"

namespace collectibles_test {
namespace {

class CollectibleEntityTest : public CollectiblesLevel {
 protected:
  // A collector added to the collectibles manager at x.
  FakeCollector& CollectorAt(float x, float y = 0.0f, float z = 0.0f) {
    collector_.position = {x, y, z};
    if (Manager().Collectors().empty()) Manager().AddCollector(&collector_);
    return collector_;
  }
  FakeCollector collector_{1000, 0, 0};
};

TEST_F(CollectibleEntityTest, TheDefinitionReadsItsSoundKindAndMaskTexts) {
  struct Case {
    const char* name;
    const char* sound;
    const char* type;
    const char* expectedSound;
    CollectibleTypeDef expectedType;
  };
  const Case cases[] = {
      {"a", "none", "Ring", "", CollectibleTypeDef::kRing},
      {"b", "NONE", "ringscarlet", "", CollectibleTypeDef::kRingScarlet},
      {"c", "NoNe", "BONUSITEM", "", CollectibleTypeDef::kBonusItem},
      {"d", "ring_get", "SkillBox", "ring_get", CollectibleTypeDef::kSkillBox},
      {"e", "nonesuch", "RingEnemies", "nonesuch", CollectibleTypeDef::kRingEnemies},
      {"f", "none ", "Coin", "none ", CollectibleTypeDef::kRing},
  };
  for (const Case& c : cases) {
    Add(Record("CollectibleTemplate", c.name)
            .Text("CollectionSound", c.sound)
            .Text("Type", c.type)
            .Int("MagnetMask", 4));
  }
  // No "MagnetMask": the score read before it stands in, with a line naming the record.
  Add(Record("CollectibleTemplate", "scored").Text("Type", "Ring").Int("Score", 7));
  // No "Type" at all.
  Add(Record("CollectibleTemplate", "untyped").Int("MagnetMask", 0));
  ASSERT_TRUE(Load());
  for (const Case& c : cases) {
    CollectibleDef* def = Def(c.name);
    ASSERT_NE(def, nullptr) << c.name;
    EXPECT_EQ(std::string(def->collectionSound.IsNull() ? "" : def->collectionSound.CStr()), c.expectedSound)
        << c.sound;
    EXPECT_EQ(def->type, c.expectedType) << c.type;
    EXPECT_EQ(def->magnetMask, 4u);
  }
  EXPECT_TRUE(log_.Contains("[CollectibleTypeDef] Name of value is wrong or unhandled. Value - 'Coin'."));
  EXPECT_TRUE(log_.Contains("[CollectibleTypeDef] Name of value is wrong or unhandled. Value - ''."));
  EXPECT_EQ(Def("untyped")->type, CollectibleTypeDef::kRing);
  EXPECT_EQ(Def("scored")->magnetMask, 7u);
  EXPECT_EQ(Def("scored")->score, 7u);
  EXPECT_TRUE(log_.Contains("[CollectibleDef] 'scored' has no 'MagnetMask'"));
}

TEST_F(CollectibleEntityTest, TheCollectionDistanceIncludesItsOwnLengthWithinFloatPrecision) {
  Add(Ring("ring"));
  Add(Ring("exact", "Ring", 10, 0.0f));
  ASSERT_TRUE(Load());
  CollectibleEntity* ring = Make("ring", 10.0f);
  CollectibleEntity* exact = Make("exact", 20.0f);
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(exact, nullptr);
  struct Case {
    CollectibleEntity* collectible;
    float collectorX;
    bool collected;
  };
  const Case cases[] = {
      {ring, 10.999f, true}, {ring, 11.0f, true},     {ring, 9.0f, true},      {ring, 11.001f, false},
      {exact, 20.0f, true},  {exact, 20.001f, false}, {exact, 19.999f, false},
  };
  for (const Case& c : cases) {
    CollectorAt(c.collectorX);
    EXPECT_EQ(Manager().TestCollection(c.collectible), c.collected) << "collector at " << c.collectorX;
  }
  // A ring with distance 0 is collected by a collector standing exactly on it.
  CollectorAt(20.001f);
  exact->Update();
  EXPECT_EQ(exact->state, CollectibleEntity::kWaiting);
  CollectorAt(20.0f);
  exact->Update();
  EXPECT_EQ(exact->state, CollectibleEntity::kCollectedDone);
}

TEST_F(CollectibleEntityTest, SpinningAdvancesByWholeMillisecondsOfTheFrame) {
  Add(Ring("ring").Float("RotationSpeed", 90.0f));
  ASSERT_TRUE(Load());
  CollectibleEntity* ring = Make("ring");
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(ring->objectDeco, nullptr);
  LevelFrameState& frame = LevelFrameState::Instance();
  frame.frameTimeUs = 999;  // under a millisecond: no turn
  ring->Update();
  EXPECT_EQ(ring->objectDeco->GetRotation()[2], 0.0f);
  EXPECT_EQ(ring->objectDeco->GetRotation()[3], 1.0f);
  frame.frameTimeUs = 1999;  // one whole millisecond: 0.09 degrees about z
  ring->Update();
  const float half = 90.0f * 3.1415927f / 180.0f * 0.001f * 0.5f;
  EXPECT_NEAR(ring->objectDeco->GetRotation()[2], std::sin(half), 1e-7f);
  frame.frameTimeUs = 1000000;  // a second more: a further quarter turn
  ring->Update();
  EXPECT_NEAR(ring->objectDeco->GetRotation()[2], std::sin(half + 3.1415927f / 4.0f), 1e-5f);
}

TEST_F(CollectibleEntityTest, EachKindCreditsTheRunAsItShould) {
  Add(Ring("ring"));
  Add(Ring("special", "RingScarlet", 5));
  Add(Ring("specialZero", "RingScarlet", 0));
  Add(Ring("enemyRing", "RingEnemies", 7));
  Add(Ring("bonus", "BonusItem"));
  Add(Ring("box", "BoosterConcrete").Text("BoosterType", "TimeFreeze"));
  Add(Ring("skill", "SkillBox"));
  ASSERT_TRUE(Load());
  auto collect = [this](const char* name, std::int32_t boosterType = 0) {
    CollectibleEntity* c = Make(name);
    c->boosterType = boosterType;
    c->state = CollectibleEntity::kWaiting;
    c->Collect();
    return c;
  };
  collect("ring");
  collect("ring");
  EXPECT_EQ(stats_[3], 2.0f);
  EXPECT_EQ(stats_[0], 20.0f);

  collect("specialZero");
  EXPECT_EQ(specialRings_, 0u);
  ASSERT_EQ(earnings_.size(), 1u);
  EXPECT_EQ(earnings_[0], std::make_tuple(1, 1, 1));
  collect("special");
  EXPECT_EQ(specialRings_, 5u);
  EXPECT_EQ(earnings_.size(), 2u);

  collect("enemyRing");
  EXPECT_EQ(stats_[14], 7.0f);
  collect("bonus");
  EXPECT_EQ(stats_[15], 1.0f);
  EXPECT_EQ(stats_[3], 2.0f);  // only rings count as rings

  // A box of a booster that is not activated "Manual" is recorded, without a run reward.
  EXPECT_EQ(Def("box")->boosterType, 3);
  collect("box", 3);
  EXPECT_TRUE(boosterRewards_.empty());
  EXPECT_EQ(equipped_, (std::vector<std::int32_t>{3}));
  manualBooster_ = 3;
  collect("box", 3);
  EXPECT_EQ(boosterRewards_, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(equipped_, (std::vector<std::int32_t>{3, 3}));

  collect("skill", 6);
  ASSERT_EQ(activated_.size(), 1u);
  EXPECT_EQ(activated_[0], std::make_tuple(6, 5, 0.0f));

  // Collection does nothing while it is disabled.
  CollectibleEntity* off = Make("ring");
  off->collectEnabled = 0;
  off->Collect();
  EXPECT_EQ(off->state, CollectibleEntity::kWaiting);
  EXPECT_EQ(stats_[3], 2.0f);
}

TEST_F(CollectibleEntityTest, ARingCollectedInARepeatedLoopOfALoopedLevelShowsItsCollectedModel) {
  LevelDefinition looped;
  looped.levelType = LevelDefinition::kLooped;
  missions_.SetCurrentLevelDefinition(looped);
  Add(Ring("ring").Path("CollectedDeco", "ringCollected").Path("ParticleSystemSlot", "sparkleSlot"));
  ASSERT_TRUE(Load());
  CollectibleEntity* ring = Make("ring", 5.0f);
  ASSERT_NE(ring->collectedDeco, nullptr);  // made for a Looped level, not shown yet
  EXPECT_EQ(ring->collectedDeco->parent, nullptr);

  // First pass: not in a repeated stretch, so the effect plays.
  ring->Collect();
  EXPECT_EQ(ring->state, CollectibleEntity::kCollectedPlaying);
  EXPECT_FALSE(ring->objectDeco->activated);
  EXPECT_EQ(ring->collectedDeco->parent, nullptr);

  // The chunk is reused in a repeated stretch: the ring comes back and shows its collected model.
  MgrGridNodeChunks::Instance()->CurrentTrack().loopFlag = 1;
  ring->Reset(1);
  EXPECT_EQ(ring->state, CollectibleEntity::kWaiting);
  EXPECT_TRUE(ring->objectDeco->activated);
  EXPECT_FALSE(ring->collectEffect->activated);
  ring->Collect();
  EXPECT_EQ(ring->state, CollectibleEntity::kCollectedOnLoop);
  EXPECT_EQ(ring->collectedDeco->parent, ring);
  EXPECT_FALSE(ring->objectDeco->activated);
  EXPECT_EQ(stats_[3], 2.0f);

  // Reused again: the collected model is taken off.
  ring->Reset(1);
  EXPECT_EQ(ring->collectedDeco->parent, nullptr);
  EXPECT_EQ(ring->collectedDeco->GetAttachTarget(), nullptr);
}

// A chunk answers the rings near a point that still wait (state 1), below an x: the rings a buddy
// may pull in. Pulled, collected and hidden ones are not among them.
TEST_F(CollectibleEntityTest, AChunkFindsOnlyTheWaitingRingsNearAPoint) {
  Add(Ring("ring").Path("ParticleSystemSlot", "sparkleSlot"));
  Add(Record("NodeGrid", "chunk").Floats("Size", {10, 1}).Floats("AttachIn", {0, 0}).Floats("AttachOut", {4, 0}));
  ASSERT_TRUE(Load());
  auto* chunk = harness_.Find<ChunkGridNode>("chunk");
  ASSERT_NE(chunk, nullptr);
  CollectibleEntity* waiting = Make("ring", 1.0f);
  CollectibleEntity* pulled = Make("ring", 2.0f);
  CollectibleEntity* playing = Make("ring", 3.0f);
  CollectibleEntity* finished = Make("ring", 3.5f, false);
  CollectibleEntity* hidden = Make("ring", 4.0f);
  CollectibleEntity* ahead = Make("ring", 9.0f);
  CollectibleEntity* far = Make("ring", -20.0f);
  pulled->SetAttracted();
  playing->Collect();
  ASSERT_EQ(playing->state, CollectibleEntity::kCollectedPlaying);
  finished->state = CollectibleEntity::kCollectedDone;
  hidden->state = CollectibleEntity::kHidden;
  for (CollectibleEntity* ring : {waiting, pulled, playing, finished, hidden, ahead, far})
    chunk->collectibles.push_back(ring);
  const float point[3] = {2.0f, 0.0f, 0.0f};
  EXPECT_EQ(chunk->FindCollectiblesNear(point, 8.0f, 5.0f), std::vector<CollectibleEntity*>{waiting});
  EXPECT_EQ(chunk->FindCollectiblesNear(point, 8.0f, 10.0f), (std::vector<CollectibleEntity*>{waiting, ahead}));
  EXPECT_TRUE(chunk->FindCollectiblesNear(point, 0.5f, 10.0f).empty());
  chunk->collectibles.clear();
}

TEST_F(CollectibleEntityTest, TheCollectEffectPlaysAtTheRingWithItsOffsetAndFinishesTheCollection) {
  Add(Ring("ring").Path("ParticleSystemSlot", "sparkleSlot").Floats("ParticlesOffset", {0, 0, 2}));
  Add(Ring("plain"));
  ASSERT_TRUE(Load());
  ASSERT_NE(Def("ring")->collectEffect, nullptr);
  EXPECT_EQ(Def("plain")->collectEffect, nullptr);
  EXPECT_EQ(Def("ring")->particlesOffset[2], 2.0f);
  CollectibleEntity* ring = Make("ring", 4.0f);
  CollectibleEntity* plain = Make("plain", 8.0f);
  ASSERT_NE(ring->collectEffect, nullptr);
  CollectorAt(4.0f);
  ring->Update();
  EXPECT_EQ(ring->state, CollectibleEntity::kCollectedPlaying);
  EXPECT_TRUE(ring->collectEffect->activated);
  const float* at = static_cast<Entity*>(ring->collectEffect)->GetPosition();
  EXPECT_FLOAT_EQ(at[0], 4.0f);
  EXPECT_FLOAT_EQ(at[2], 2.0f);
  ring->collectEffect->Deactivate();  // the effect has run out
  ring->Update();
  EXPECT_EQ(ring->state, CollectibleEntity::kCollectedDone);

  // Without an effect the collection ends at once; a dying runner collects nothing.
  dying_ = true;
  CollectorAt(8.0f);
  plain->Update();
  EXPECT_EQ(plain->state, CollectibleEntity::kWaiting);
  dying_ = false;
  plain->Update();
  EXPECT_EQ(plain->state, CollectibleEntity::kCollectedDone);
}

TEST_F(CollectibleEntityTest, OnlyAWaitingConvertibleCollectibleConvertsAndItComesBackToItsHome) {
  Add(Ring("ring"));
  Add(Ring("fixed", "Ring", 10, 1.0f, false));
  Add(Ring("special", "RingScarlet", 10, 2.0f));
  ASSERT_TRUE(Load());
  CollectibleDef* special = Def("special");
  const std::int32_t refused[] = {CollectibleEntity::kHidden, CollectibleEntity::kAttracted,
                                  CollectibleEntity::kCollectedOnLoop, CollectibleEntity::kCollectedPlaying,
                                  CollectibleEntity::kCollectedDone};
  for (std::int32_t state : refused) {
    CollectibleEntity* ring = Make("ring");
    ring->state = state;
    Deco* deco = ring->objectDeco;
    EXPECT_FALSE(ring->Convert(special)) << "state " << state;
    EXPECT_EQ(ring->definition, Def("ring"));
    EXPECT_EQ(ring->objectDeco, deco);
    EXPECT_EQ(ring->homeDefinition, nullptr);
  }
  EXPECT_FALSE(Make("fixed")->Convert(special));

  // A ring a magnet is pulling is still waiting, and converts.
  CollectibleEntity* ring = Make("ring", 3.0f);
  ring->beingPulled = 1;
  Deco* own = ring->objectDeco;
  const std::size_t registered = Manager().Registered().size();
  ASSERT_TRUE(ring->Convert(special));
  EXPECT_EQ(ring->definition, special);
  EXPECT_EQ(ring->homeDefinition, Def("ring"));
  EXPECT_EQ(ring->savedObjectDeco, own);
  EXPECT_NE(ring->objectDeco, own);
  EXPECT_TRUE(ring->activated);
  EXPECT_EQ(Manager().Registered().size(), registered);  // not registered twice
  EXPECT_FLOAT_EQ(ring->GetLocalBounds().max[0], 2.0f);

  ASSERT_TRUE(ring->Convert(nullptr));
  EXPECT_EQ(ring->definition, Def("ring"));
  EXPECT_EQ(ring->homeDefinition, nullptr);
  EXPECT_EQ(ring->objectDeco, own);
  EXPECT_EQ(own->parent, ring);
  EXPECT_FALSE(ring->Convert(nullptr));  // nothing to go back to
}

// The magnets read a collectible's position without asking it: the read must follow the model in
// force through a conversion and back, and be the entity's own without a model.
TEST_F(CollectibleEntityTest, TheMagnetsReadTheModelInForceOrWithoutOneTheEntitysOwnPosition) {
  Add(Ring("ring"));
  Add(Ring("special", "RingScarlet", 10, 2.0f));
  Add(Record("CollectibleTemplate", "bare").Float("CollectionDistance", 1.0f).Text("Type", "Ring"));
  ASSERT_TRUE(Load());
  const auto expectRead = [](CollectibleEntity* collectible, float x, float y) {
    float read[3], asked[3];
    collectible->ReadPosition(read);
    collectible->GetPosition(asked);
    EXPECT_FLOAT_EQ(read[0], x);
    EXPECT_FLOAT_EQ(read[1], y);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read[i], asked[i]) << i;
  };
  CollectibleEntity* ring = Make("ring", 3.0f);
  Deco* own = ring->objectDeco;
  ASSERT_NE(own, nullptr);
  expectRead(ring, 3.0f, 0.0f);

  ASSERT_TRUE(ring->Convert(Def("special")));
  const float moved[3] = {7.0f, 1.0f, 0.0f};
  ring->SetPosition(moved);
  expectRead(ring, 7.0f, 1.0f);
  EXPECT_FLOAT_EQ(own->GetPosition()[0], 3.0f);  // the set-aside model is not the one read

  ASSERT_TRUE(ring->Convert(nullptr));  // the special model is released
  const float back[3] = {4.0f, 2.0f, 0.0f};
  ring->SetPosition(back);
  expectRead(ring, 4.0f, 2.0f);

  CollectibleEntity* bare = Make("bare", 8.0f);
  ASSERT_EQ(bare->objectDeco, nullptr);
  expectRead(bare, 8.0f, 0.0f);
  const float entity[3] = {9.0f, 0.5f, 0.0f};
  static_cast<Entity*>(bare)->SetPosition(entity, 1);
  expectRead(bare, 9.0f, 0.5f);
}

TEST_F(CollectibleEntityTest, TheMagnetFaceMovesTheModelAndActivationRegistersWithBothManagers) {
  Add(Ring("ring").Path("ParticleSystemSlot", "sparkleSlot"));
  Add(Ring("special", "RingScarlet"));
  ASSERT_TRUE(Load());
  CollectibleEntity* ring = Make("ring", 6.0f);
  CollectibleEntity* special = Make("special", 9.0f);
  MagnetManager& magnets = *MagnetManager::Instance();
  EXPECT_EQ(magnets.Magnetizables().size(), 2u);
  EXPECT_EQ(Manager().Registered().size(), 2u);
  EXPECT_TRUE(ring->CanBeAttracted());
  EXPECT_FALSE(special->CanBeAttracted());  // only rings are pulled

  const float to[3] = {5.0f, 1.0f, 0.5f};
  ring->SetPosition(to);
  float at[3];
  ring->GetPosition(at);
  EXPECT_FLOAT_EQ(at[0], 5.0f);
  EXPECT_FLOAT_EQ(at[1], 1.0f);
  EXPECT_FLOAT_EQ(static_cast<Entity*>(ring)->GetPosition()[0], 6.0f);  // the entity stays
  ring->OnAttracted();
  EXPECT_EQ(ring->objectDeco->rangeControlled, 0);
  ring->SetAttracted();
  EXPECT_EQ(ring->state, CollectibleEntity::kAttracted);
  EXPECT_FALSE(ring->CanBeAttracted());
  ring->Update();  // pulled: collected on the next update
  EXPECT_EQ(ring->state, CollectibleEntity::kCollectedPlaying);

  ASSERT_TRUE(ring->Deactivate());
  EXPECT_EQ(magnets.Magnetizables().size(), 1u);
  EXPECT_EQ(Manager().Registered().size(), 1u);
  EXPECT_FALSE(ring->collectEffect->activated);

  // Reused: waiting again, its model back at its place, its pull state cleared.
  ring->beingPulled = 1;
  ring->pullTime = 3.0f;
  ring->Reset(1);
  ring->GetPosition(at);
  EXPECT_FLOAT_EQ(at[0], 6.0f);
  EXPECT_EQ(ring->state, CollectibleEntity::kWaiting);
  EXPECT_EQ(ring->beingPulled, 0);
  EXPECT_EQ(ring->pullTime, 0.0f);
  EXPECT_EQ(ring->magnetMask, 1u);
}

TEST_F(CollectibleEntityTest, IconKindsStartHiddenAndAreDrawnOnlyAsIcons) {
  Add(Ring("box", "BoosterConcrete").Text("BoosterType", "TimeFreeze"));
  Add(Ring("skill", "SkillBox"));
  Add(Ring("bonus", "BonusItem"));
  Add(Ring("ring"));
  ASSERT_TRUE(Load());
  for (const char* name : {"box", "skill", "bonus"}) {
    CollectibleEntity* icon = Make(name);
    EXPECT_EQ(icon->state, CollectibleEntity::kHidden) << name;
    EXPECT_TRUE(icon->IsRenderable()) << name;
    EXPECT_FALSE(Manager().TestCollection(icon) && icon->state != CollectibleEntity::kHidden);
    icon->state = CollectibleEntity::kWaiting;
    icon->Reset(1);
    EXPECT_EQ(icon->state, CollectibleEntity::kHidden) << name;
  }
  EXPECT_FALSE(Make("ring")->IsRenderable());
  // Only booster boxes and bonus items are the manager's icon items.
  EXPECT_EQ(Manager().IconItems().size(), 2u);
}

}  // namespace
}  // namespace collectibles_test
