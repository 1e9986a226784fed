// The buddies in a run level: the buddy records read, the team placed beside the runner at the
// offsets for one and two buddies, the slots' swing while the runner is faster than the chunk, the
// height that follows the slot, and following switched off and on.
#include <gtest/gtest.h>

#include <cmath>

#include "BuddiesLevel.h"
#include "Entities/Deco.h"
#include "scene/Model.h"
#include "testkit/LogCapture.h"

namespace {

using buddies_test::BuddiesLevel;
using buddies_test::Follow;
using level_test::Record;

class BuddiesLevelTest : public BuddiesLevel {
 protected:
  // One buddies update of dt seconds, without the rest of the level (the runner stays where the
  // test puts it).
  void Step(float dt) {
    LevelFrameState& frame = harness_.FrameState();
    frame.frameTimeS = dt;
    frame.unscaledFrameTimeS = dt;
    frame.frameTimeMs = static_cast<std::uint32_t>(dt * 1000.0f);
    buddies_->Update(frame.frameTimeMs);
  }
  // Sets a buddy model's box and reference point.
  void SetBox(const char* name, const float min[3], const float max[3], float referenceY) {
    kiv::scene::Model* model = Buddy(name)->GetModel()->GetModel();
    ASSERT_NE(model, nullptr);
    for (int i = 0; i < 3; ++i) {
      model->boxMin[i] = min[i];
      model->boxMax[i] = max[i];
    }
    model->sphereCentre[1] = referenceY;
  }
  static void ExpectNear3(const float* actual, const float expected[3], const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " [" << i << "]";
  }
};

TEST_F(BuddiesLevelTest, ABuddyRecordGivesItsTypeRarityModelAndAbilityAndRegisters) {
  testkit::LogCapture log;
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "increaseMAGNETradius"), "superRARE");
  AddBuddy("Kib_pocko", Ability("Kib_pocko", "KeepRingsWhenDamaged"), "Legendary");
  level_.Add(Record("Buddy", "stray").Text("Type", "Kib_stray"));
  ASSERT_TRUE(LoadLevel());

  BuddyEntity* pibble = Buddy("Kib_pibble");
  BuddyEntity* pocko = Buddy("Kib_pocko");
  ASSERT_NE(pibble, nullptr);
  ASSERT_NE(pocko, nullptr);
  EXPECT_EQ(pibble->buddyType, 3);
  EXPECT_EQ(pibble->rarity, BuddyEntity::kSuperRare);
  EXPECT_EQ(pocko->rarity, BuddyEntity::kNormal);
  EXPECT_EQ(log.Count("Unknown rarity 'Legendary'"), 1u);
  EXPECT_EQ(log.Count("Can't parse BuddyType from string - 'Kib_stray'"), 1u);
  EXPECT_EQ(harness_.Find<BuddyEntity>("stray")->buddyType, 12);
  EXPECT_EQ(pibble->sortPriority, 1u);
  EXPECT_STREQ(pibble->fxDummyName.CStr(), "fx");
  ASSERT_NE(pibble->GetModel(), nullptr);
  EXPECT_EQ(pibble->GetModel()->GetAttachTarget(), pibble);
  EXPECT_EQ(pibble->GetModel()->rangeControlled, 0);
  EXPECT_EQ(pibble->rangeControlled, 0);
  ASSERT_NE(pibble->GetAbility(), nullptr);
  EXPECT_EQ(pibble->GetAbility()->owner, pibble);
  EXPECT_EQ(pibble->GetAbility()->GetType(), BuddyAbility::kIncreaseMagnetRadius);
  EXPECT_EQ(buddies_->Registered().size(), 3u);
  EXPECT_EQ(buddies_->FindBuddyByName(kiv::String("kib_POCKO")), pocko);

  // Rarity names in any letter case; every other word is Normal.
  struct Case {
    const char* text;
    std::int32_t rarity;
    bool known;
  } cases[] = {
      {"Normal", 0, true}, {"rare", 1, true}, {"SUPERRARE", 2, true}, {"Super Rare", 0, false}, {"", 0, false}};
  for (const Case& c : cases) {
    std::int32_t rarity = 7;
    EXPECT_EQ(BuddyEntity::ParseRarity(c.text, rarity), c.known) << c.text;
    EXPECT_EQ(rarity, c.rarity) << c.text;
  }
}

TEST_F(BuddiesLevelTest, TheTeamSitsBesideTheRunnerAtTheOffsetsForOneAndTwoBuddies) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  AddBuddy("Kib_pocko", Ability("Kib_pocko", "BoostTotalScore"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  ASSERT_TRUE(LoadLevel());
  const float o[3] = {-1.0f, 0.5f, 1.0f};
  const float c = 2.0f * 0.70710677f * 0.5f;
  const float min0[3] = {-0.5f, -1.0f, -2.0f}, max0[3] = {0.5f, 1.0f, 2.0f};   // half 0.5, 1, 2
  const float min1[3] = {-1.0f, -0.25f, 0.0f}, max1[3] = {1.0f, 0.25f, 3.0f};  // half 1, 0.25, 1.5

  // One buddy: (Ox − hx, Oy + hz, Oz + hy).
  SetBox("Kib_pibble", min0, max0, 0.0f);
  buddies_->OnLevelPostInit();
  const float one[3] = {o[0] - 0.5f, o[1] + 2.0f, o[2] + 1.0f};
  ExpectNear3(buddies_->SlotOffset(0), one, "one buddy");
  EXPECT_EQ(buddies_->Slot(0).GetAttachTarget(), &Runner());
  EXPECT_EQ(buddies_->FollowState(), BuddiesManager::kFollowing);

  // Two: the smaller reference y goes first; the y component gets no half extent.
  buddies_->PlaceBuddyInSlot(1, kiv::String("Kib_pocko"));
  struct Case {
    float reference0, reference1;
    int first;
  } cases[] = {{0.0f, 1.0f, 0}, {1.0f, -1.0f, 1}, {0.5f, 0.5f, 0}};
  for (const Case& k : cases) {
    SetBox("Kib_pibble", min0, max0, k.reference0);
    SetBox("Kib_pocko", min1, max1, k.reference1);
    buddies_->OnLevelPostInit();
    const float* half[2] = {nullptr, nullptr};
    const float h0[3] = {0.5f, 1.0f, 2.0f}, h1[3] = {1.0f, 0.25f, 1.5f};
    half[0] = h0;
    half[1] = h1;
    const int second = 1 - k.first;
    const float front[3] = {o[0] + c - half[k.first][0], o[1], o[2] + c + half[k.first][1]};
    const float back[3] = {o[0] - c - half[second][0], o[1], o[2] - c + half[second][1]};
    ExpectNear3(buddies_->SlotOffset(k.first), front, "first");
    ExpectNear3(buddies_->SlotOffset(second), back, "second");
  }
}

TEST_F(BuddiesLevelTest, TwoTeamBuddiesFollowTheRunningCharacterInTheirSlots) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  AddBuddy("Kib_pocko", Ability("Kib_pocko", "BoostTotalScore"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  buddies_->Slot(1).AssignName(kiv::String("Kib_pocko"));
  Follow follow;
  follow.left = 0.0f;
  follow.up = 0.0f;
  ASSERT_TRUE(LoadLevel(follow));
  BuddyEntity* team[2] = {Buddy("Kib_pibble"), Buddy("Kib_pocko")};
  ASSERT_TRUE(buddies_->Slot(0).IsHolding() && buddies_->Slot(1).IsHolding());

  // The real frames of the level: the runner runs (its abilities move it) and the buddies follow.
  const float startX = Runner().Entity::GetPosition()[0];
  for (int frame = 0; frame < 90; ++frame) {
    RunnerAt(Runner().Entity::GetPosition()[0] + 0.2f, 12.0f);
    harness_.Frame();
  }
  EXPECT_GT(Runner().Entity::GetPosition()[0], startX + 15.0f);
  for (int i = 0; i < 2; ++i) {
    const float* runner = Runner().Entity::GetPosition();
    const float* slot = buddies_->Slot(i).Entity::GetPosition();
    const float* buddy = team[i]->Entity::GetPosition();
    // The slot rides at its offset; the buddy takes the slot's x and y and follows its height.
    EXPECT_NEAR(slot[0], runner[0] + buddies_->SlotOffset(i)[0], 1e-3f) << i;
    EXPECT_NEAR(slot[1], runner[1] + buddies_->SlotOffset(i)[1], 1e-3f) << i;
    EXPECT_NEAR(buddy[0], slot[0], 1e-3f) << i;
    EXPECT_NEAR(buddy[1], slot[1], 1e-3f) << i;
    EXPECT_NEAR(buddy[2], slot[2], 0.05f) << i;
    EXPECT_TRUE(team[i]->activated) << i;
    EXPECT_GT(team[i]->velocity[0], 0.0f) << i;
  }
}

TEST_F(BuddiesLevelTest, ASlotSwingsOutHoldsAndSwingsBackWithinItsBounds) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  Follow follow;  // times that add up exactly in binary
  follow.left = 1.0f;
  follow.up = 0.5f;
  follow.forward = 0.5f;
  follow.back = 0.5f;
  follow.hover = 0.25f;
  ASSERT_TRUE(LoadLevel(follow));
  BuddySlot& slot = buddies_->Slot(0);
  const float dt = 0.125f;

  // The first update only records the runner's position, even while it is fast.
  RunnerAt(0.0f, 10.0f);
  Step(dt);
  EXPECT_EQ(slot.phase, BuddySlot::kIdle);
  EXPECT_EQ(slot.shift[0], 0.0f);
  ASSERT_TRUE(slot.previousCharacterPosition.has_value());

  // Faster than the chunk for less than Tf: out by L·dt/Tf aside and U·dt/Tf up per update; the
  // excess back to zero holds the slot at least H, then it swings back over Tb and rests.
  struct Frame {
    float speed;
    std::uint8_t phase;
    float shiftX, shiftZ;
  } frames[] = {{10, BuddySlot::kSwingingOut, 0, 0},
                {10, BuddySlot::kSwingingOut, -0.25f, 0.125f},
                {0, BuddySlot::kHolding, -0.25f, 0.125f},
                {0, BuddySlot::kHolding, -0.25f, 0.125f},
                {0, BuddySlot::kSwingingBack, -0.25f, 0.125f},
                {0, BuddySlot::kSwingingBack, 0, 0},
                {0, BuddySlot::kSwingingBack, 0, 0},
                {0, BuddySlot::kSwingingBack, 0, 0},
                {0, BuddySlot::kIdle, 0, 0}};
  float x = 0.0f;
  int frame = 0;
  for (const Frame& f : frames) {
    x += 1.0f;
    RunnerAt(x, f.speed);
    Step(dt);
    EXPECT_EQ(slot.phase, f.phase) << "frame " << frame;
    EXPECT_FLOAT_EQ(slot.shift[0], f.shiftX) << "frame " << frame;
    EXPECT_FLOAT_EQ(slot.shift[2], f.shiftZ) << "frame " << frame;
    // The buddy is at the slot's x moved by the shift.
    EXPECT_FLOAT_EQ(Buddy("Kib_pibble")->Entity::GetPosition()[0], slot.Entity::GetPosition()[0] + slot.shift[0]);
    ++frame;
  }

  // Fast for long: the shift stops at −L and U and the slot holds.
  for (int i = 0; i < 20; ++i) {
    x += 1.0f;
    RunnerAt(x, 20.0f);
    Step(dt);
    EXPECT_GE(slot.shift[0], -follow.left);
    EXPECT_LE(slot.shift[2], follow.up);
  }
  EXPECT_FLOAT_EQ(slot.shift[0], -0.75f);  // three steps of 0.25 before Tf ran out
  EXPECT_EQ(slot.phase, BuddySlot::kHolding);
}

TEST_F(BuddiesLevelTest, AMirroringTimeOfOneFrameTakesTheSlotsHeightAtOnce) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  Follow follow;
  follow.mirroringTime = 0.1f;
  follow.left = 0.0f;
  follow.up = 0.0f;
  ASSERT_TRUE(LoadLevel(follow));
  BuddyEntity* buddy = Buddy("Kib_pibble");
  RunnerAt(0.0f, 0.0f);
  Step(0.1f);
  const float* runner = Runner().Entity::GetPosition();
  const float raised[3] = {runner[0], runner[1], runner[2] + 3.0f};
  Runner().SetPosition(raised);
  Step(0.1f);
  EXPECT_NEAR(buddy->Entity::GetPosition()[2], buddies_->Slot(0).Entity::GetPosition()[2], 1e-4f);
  // Half a frame's time constant would overshoot: M = 2·dt goes half way.
  const float start = buddy->Entity::GetPosition()[2];
  const float lowered[3] = {runner[0], runner[1], runner[2] - 1.0f};
  Runner().SetPosition(lowered);
  Step(0.05f);
  const float target = buddies_->Slot(0).Entity::GetPosition()[2];
  EXPECT_NEAR(buddy->Entity::GetPosition()[2], start + (target - start) * 0.5f, 1e-4f);
}

TEST_F(BuddiesLevelTest, WithoutAMirroringTimeTheBuddyTakesTheSlotsHeightAtOnce) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  Follow follow;
  follow.mirroringTime = 0.0f;  // as the demo level gives it
  ASSERT_TRUE(LoadLevel(follow));
  RunnerAt(0.0f, 0.0f);
  Step(0.1f);
  const float* runner = Runner().Entity::GetPosition();
  const float raised[3] = {runner[0], runner[1], runner[2] + 2.0f};
  Runner().SetPosition(raised);
  Step(0.1f);
  const float height = Buddy("Kib_pibble")->Entity::GetPosition()[2];
  EXPECT_TRUE(std::isfinite(height));
  EXPECT_NEAR(height, buddies_->Slot(0).Entity::GetPosition()[2], 1e-4f);
}

TEST_F(BuddiesLevelTest, FollowingOffStoresTheStopOnceAndOnRejoinsOverTheBackTime) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  Follow follow;
  follow.back = 0.4f;
  ASSERT_TRUE(LoadLevel(follow));
  BuddySlot& slot = buddies_->Slot(0);

  RunnerAt(0.0f, 0.0f);
  buddies_->SetBuddiesFollowing(false);
  EXPECT_EQ(buddies_->FollowState(), BuddiesManager::kStopped);
  EXPECT_EQ(slot.GetAttachTarget(), nullptr);
  const float left = slot.Entity::GetPosition()[0];
  RunnerAt(5.0f, 0.0f);
  buddies_->SetBuddiesFollowing(false);  // already stopped: the stop position stays at x 0
  Step(0.1f);
  EXPECT_FLOAT_EQ(slot.Entity::GetPosition()[0], left);  // left behind

  RunnerAt(10.0f, 0.0f);
  buddies_->SetBuddiesFollowing(true);
  EXPECT_EQ(buddies_->FollowState(), BuddiesManager::kRejoining);
  Step(0.1f);  // measures the displacement from the stop: 10
  const float before = slot.Entity::GetPosition()[0];
  Step(0.1f);  // the runner stands: the slot moves by 10 · dt · (T − t) / (T √T) with t = 0.1
  const float t = 0.1f, T = 0.4f;
  EXPECT_NEAR(slot.Entity::GetPosition()[0] - before, 10.0f * 0.1f * (T - t) / (T * std::sqrt(T)), 1e-4f);
  for (int i = 0; i < 4; ++i) Step(0.1f);
  EXPECT_EQ(buddies_->FollowState(), BuddiesManager::kFollowing);
  EXPECT_EQ(slot.GetAttachTarget(), &Runner());
  EXPECT_NEAR(slot.Entity::GetPosition()[0], 10.0f + buddies_->SlotOffset(0)[0], 1e-4f);
}

TEST_F(BuddiesLevelTest, AMenuSceneSortsItsBuddiesByTheirSignedPriorityAndPlacesNoTeam) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  level_.Add(Record("Buddy", "Kib_pocko").Text("Type", "Kib_pocko").Int("Sort Prio", 2));
  level_.Add(Record("Buddy", "Kib_whirlet").Text("Type", "Kib_whirlet").Int("Sort Prio", -5));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pocko"));
  ASSERT_TRUE(LoadLevel(Follow(), false));
  ASSERT_EQ(buddies_->Registered().size(), 3u);
  EXPECT_EQ(buddies_->Registered()[0], Buddy("Kib_whirlet"));
  EXPECT_EQ(buddies_->Registered()[1], Buddy("Kib_pibble"));  // "Sort Prio" 1
  EXPECT_EQ(buddies_->Registered()[2], Buddy("Kib_pocko"));
  EXPECT_EQ(buddies_->Slot(0).GetAttachTarget(), nullptr);
}

TEST_F(BuddiesLevelTest, NoBuddyMovesWhileAnInLevelScreenHoldsTheRun) {
  AddBuddy("Kib_pibble", Ability("Kib_pibble", "BoostTotalScore"));
  buddies_->Slot(0).AssignName(kiv::String("Kib_pibble"));
  ASSERT_TRUE(LoadLevel());
  RunnerAt(0.0f, 10.0f);
  Step(0.1f);
  harness_.FrameState().inLevelScreen = true;
  RunnerAt(1.0f, 10.0f);
  Step(0.1f);
  EXPECT_EQ(buddies_->Slot(0).phase, BuddySlot::kIdle);
  EXPECT_FLOAT_EQ((*buddies_->Slot(0).previousCharacterPosition)[0], 0.0f);
  harness_.FrameState().inLevelScreen = false;
  Step(0.1f);
  EXPECT_EQ(buddies_->Slot(0).phase, BuddySlot::kSwingingOut);
}

}  // namespace
