/*
 * Checks how a character's effect holder keeps its list of trail entries and attaches effect
 * entities to the character. Each test first calls SetUpEffects, which loads a level with the
 * records and then builds the holder on its runner. From there the tests start, hold, stop and
 * update trails, moving one emitter node by hand between calls. Results are read from two sides,
 * the holder's own entries and the number of occupied pool slots, so a slot that is not given back
 * shows even when the list looks right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "testkit/CharacterLevel.h"
#include "Characters/Character.h"
#include "Characters/CharacterEffects.h"
#include "Entities/TraiDef.h"
#include "Trails/Trail.h"
#include "Trails/TrailPool.h"

namespace characters_test {
namespace {

// The effect holder with the model's emitter node "tail" at a position the test moves.
class MovableNodeEffects : public CharacterEffects {
 public:
  using CharacterEffects::CharacterEffects;
  float node[3] = {0, 0, 0};

 protected:
  bool EmitterPosition(const TraiDef& definition, float out[3]) const override {
    // A definition attached to another node gets no position and `out` stays untouched; "nowhere",
    // attached to "wing", takes this path.
    if (definition.attachDummy != kiv::String("tail")) return false;
    std::copy(node, node + 3, out);
    return true;
  }
};

class CharacterEffectsTest : public CharacterLevel {
 protected:
  void SetUpEffects() {
    // The three definitions differ only in name, so the order and front flag of the requests
    // decide which one draws.
    for (const char* name : {"ability", "booster", "other"})
      level_.Add(Record("TrailDef", name).Text("AttachToDummy", "tail").Float("Width", 2).Float("SegmentSize", 0.5f));
    level_.Add(Record("TrailDef", "nowhere").Text("AttachToDummy", "wing"));
    level_.Add(Record("ParticleSystem", "fx"));
    ASSERT_TRUE(Load());
    effects_ = std::make_unique<MovableNodeEffects>(Runner());
  }
  TraiDef* Def(const char* name) { return harness_.Find<TraiDef>(name); }
  CharacterEffects::TrailRequest Request(const char* name, bool front = false) {
    CharacterEffects::TrailRequest request;
    request.definition = Def(name);
    request.front = front;
    return request;
  }
  std::uint32_t InUse() {
    std::uint32_t count = 0;
    for (std::uint32_t slot = 0; slot < TrailPool::kTrailCount; ++slot) count += pool_.InUse(slot) ? 1 : 0;
    return count;
  }
  // Needs at least one entry in the list.
  const CharacterEffects::TrailEntry& Front() { return effects_->Trails().front(); }

  // Declared before effects_, so it is destroyed after the holder, which gives its slots back on
  // destruction.
  TrailPool pool_;
  std::unique_ptr<MovableNodeEffects> effects_;
};

TEST_F(CharacterEffectsTest, AFrontTrailSilencesTheOthersWhichResumeFromTheCurrentNode) {
  SetUpEffects();
  effects_->StartTrail(Request("ability"));
  ASSERT_NE(Front().trail, nullptr);
  effects_->StartTrail(Request("booster", true));
  ASSERT_EQ(effects_->Trails().size(), 2u);
  EXPECT_EQ(Front().definition, Def("booster"));
  EXPECT_NE(Front().trail, nullptr);
  EXPECT_EQ(effects_->Trails()[1].trail, nullptr) << "silenced";
  // Two entries but one slot: the silenced entry has given its trail back.
  EXPECT_EQ(InUse(), 1u);
  // Moved while "ability" is silent, so a lastPoint of 7 can only come from reading the node again
  // on resuming; a remembered start would give 0.
  effects_->node[0] = 7.0f;
  effects_->StopTrail(Def("booster"));
  ASSERT_EQ(effects_->Trails().size(), 1u);
  EXPECT_EQ(Front().definition, Def("ability"));
  EXPECT_NE(Front().trail, nullptr);
  EXPECT_EQ(Front().lastPoint[0], 7.0f);
  // Half of the record's Width of 2.
  EXPECT_EQ(Front().halfWidth, 1.0f);
  EXPECT_EQ(InUse(), 1u);
}

TEST_F(CharacterEffectsTest, OneEntryPerDefinitionAndAHeldTrailOutlivesItsStop) {
  SetUpEffects();
  effects_->StartTrail(Request("ability"));
  effects_->StartTrail(Request("ability"));
  EXPECT_EQ(effects_->Trails().size(), 1u);
  effects_->SetTrailHold(Def("ability"), true);
  // The entry is held, so this stop leaves it in the list; it takes another stop after the hold is
  // lifted to remove it.
  effects_->StopTrail(Def("ability"));
  EXPECT_EQ(effects_->Trails().size(), 1u);
  effects_->SetTrailHold(Def("ability"), false);
  effects_->StopTrail(Def("ability"));
  EXPECT_TRUE(effects_->Trails().empty());
  // Requests for a definition without an entry change nothing.
  effects_->StopTrail(Def("other"));
  effects_->SetTrailHold(Def("other"), true);
  EXPECT_TRUE(effects_->Trails().empty());
  EXPECT_EQ(InUse(), 0u);
}

TEST_F(CharacterEffectsTest, SegmentsOnlyPastTheSegmentSizeAndNoTrailWithoutItsNode) {
  SetUpEffects();
  effects_->StartTrail(Request("ability"));
  const Trail* trail = Front().trail;
  ASSERT_NE(trail, nullptr);
  EXPECT_TRUE(trail->points.empty());
  effects_->node[0] = 0.5f;  // not more than 0.5
  effects_->UpdateTrails();
  EXPECT_TRUE(trail->points.empty());
  // The distance counts from the last point laid, still 0, not from the last update: 0.6 exceeds
  // 0.5, while 0.1 measured from the previous node position would add nothing.
  effects_->node[0] = 0.6f;
  effects_->UpdateTrails();
  ASSERT_EQ(trail->points.size(), 1u);
  // Moving along x the ribbon stands upright, half the width above and below.
  EXPECT_NEAR(trail->points.back().rawA[2], 1.0f, 1e-6f);
  EXPECT_NEAR(trail->points.back().rawB[2], -1.0f, 1e-6f);
  EXPECT_EQ(Front().lastPoint[0], 0.6f);

  // Empties the list so that Front() is the "nowhere" entry, which is kept although it has no
  // trail.
  effects_->ClearTrails();
  effects_->StartTrail(Request("nowhere"));
  EXPECT_EQ(Front().trail, nullptr);
  effects_->UpdateTrails();
  EXPECT_EQ(InUse(), 0u);
}

TEST_F(CharacterEffectsTest, ThePoolCountHoldsOverAThousandCycles) {
  SetUpEffects();
  effects_->StartTrail(Request("ability"));
  for (int cycle = 0; cycle < 1000; ++cycle) {
    // A trail started behind the drawing one sets the front up again; so does a front trail's stop.
    effects_->StartTrail(Request("other"));
    effects_->StopTrail(Def("other"));
    effects_->StartTrail(Request("booster", true));
    effects_->StopTrail(Def("booster"));
  }
  // A slot lost in any cycle would leave the count above one.
  EXPECT_EQ(InUse(), 1u);
  EXPECT_NE(Front().trail, nullptr);
  effects_.reset();
  EXPECT_EQ(InUse(), 0u);
}

TEST_F(CharacterEffectsTest, AnEffectFollowsTheCharacterTurnedBackAndTheKeepListHoldsIt) {
  SetUpEffects();
  GameEntity* fx = harness_.Find<GameEntity>("fx");
  ASSERT_NE(fx, nullptr);
  // Quaternion with w last: a z of -sin(45°) and a w of cos(45°) turn by -90°.
  const float facing[4] = {0.0f, 0.0f, -0.70710677f, 0.70710677f};  // a quarter turn about z
  Runner().SetRotation(facing);
  const float offset[3] = {0, 0, 1};
  effects_->AttachEffect(fx, offset, kiv::String());
  EXPECT_EQ(fx->GetAttachTarget(), &Runner());
  // The offset lies along the turn's axis, so the character's rotation leaves it at 1 above.
  EXPECT_FLOAT_EQ(fx->Entity::GetPosition()[2], Runner().Entity::GetPosition()[2] + 1.0f);
  // The local rotation undoes the character's turn about z: the effect stands unturned.
  EXPECT_NEAR(fx->GetRotation()[2], 0.0f, 1e-5f);
  // Absolute value, because a quaternion and its negative are the same rotation.
  EXPECT_NEAR(std::fabs(fx->GetRotation()[3]), 1.0f, 1e-5f);
  EXPECT_EQ(fx->activated, 1);

  // While listed here the effect ignores DetachEffect; clearing the list does not detach it, so
  // the call is repeated.
  effects_->keepList.push_back(fx);
  effects_->DetachEffect(fx);
  EXPECT_EQ(fx->GetAttachTarget(), &Runner()) << "kept";
  effects_->keepList.clear();
  effects_->DetachEffect(fx);
  EXPECT_EQ(fx->GetAttachTarget(), nullptr);
  EXPECT_EQ(fx->activated, 0);
}

}  // namespace
}  // namespace characters_test
