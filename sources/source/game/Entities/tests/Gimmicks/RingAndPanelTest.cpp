// The ring and panel gimmicks against a fake runner that records the ability requests: the dash
// and rainbow rings' rides (their path copy placed on the ring, the speed multiplier, the trigger
// index, the rainbow ring's magnet), the jump spring's launch, and the jump panel's wait for the
// HUD's action signal with its three outcomes (a touch strictly inside the success trigger, a touch
// elsewhere, leaving without a touch) and the buddies' magnet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Deco.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityDashRing.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpPanel.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityJumpSpring.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRainbowRing.h"
#include "Entities/Marker.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/PathEntity.h"
#include "GimmicksLevel.h"
#include "scene/Model.h"

namespace gimmicks_test {
namespace {

// The tests enter, touch and leave gimmicks and then read the recorded requests in the order they
// were posted. requests_ grows through a test, so an index into it counts everything posted so
// far, and the table tests clear it before each case. Records are added first, then the level is
// loaded, and only then are gimmicks made and entered. The runner's place, its jump height and the
// buddies are plain fixture state that has to be set before the entry or touch that uses it. The
// panel tests build on the ring tests' fixture and add the HUD's action signal as the player's
// touch.
class RingAndPanelTest : public GimmicksLevel {
 protected:
  // The model's animation stopped away from its start, to see it restarted.
  static void StopModel(GimmickEntity& gimmick) {
    kiv::scene::AnimPlayer& player = gimmick.model->GetModel()->PrimaryPlayer();
    // Both values differ from those of a restarted animation, so a restart has to write both of
    // them.
    player.playing = 0;
    player.frame = 3;
  }
  static bool ModelRestarted(GimmickEntity& gimmick) {
    const kiv::scene::AnimPlayer& player = gimmick.model->GetModel()->PrimaryPlayer();
    // Checking playing alone would also accept an animation that merely resumed at frame 3.
    return player.playing == 1 && player.frame == 0;
  }
};

TEST_F(RingAndPanelTest, DashRingsRideTheirPathCopyFromEitherTriggerWithTheSpeedOfTheirDefinition) {
  Add(Definition("ringDef", "Dash_Ring").Path("Trigger2nd", "ringTrigger2").Path("PathRef", "ringPath"));
  // The override is switched on without a multiplier here, while "ringDef" has no override at all.
  // The two rings tell the two defaults apart: 1.0 for this one and 0.0 for the other.
  Add(Definition("fastDef", "Dash_Ring").Path("PathRef", "ringPath").Bool("OverrideSpeedEnabled", true));
  Add(Gimmick("ring", "ringDef"));
  Add(Gimmick("fast", "fastDef"));
  ASSERT_TRUE(Load());
  const float turn[4] = {0, 0, 0.70710677f, 0.70710677f};
  auto* ring = Make<GimmickEntityDashRing>("ring", 30, 2, 0);
  ASSERT_NE(ring, nullptr);
  ASSERT_TRUE(ring->path);
  EXPECT_NE(ring->path.get(), harness_.Find<PathEntity>("ringPath"));
  // The ring is turned after its path copy has been made, so the turn checked on the copy below
  // cannot date from the copy's creation.
  static_cast<Entity*>(ring)->SetRotation(turn, 1);

  // The second trigger first: ride 8 from trigger 1, no effect, no sound.
  StopModel(*ring);
  Enter(ring->secondTrigger);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].kind, Request::kRide);
  EXPECT_EQ(requests_[0].id, 8);
  EXPECT_EQ(requests_[0].ride.triggerIndex, 1);
  EXPECT_EQ(requests_[0].ride.speedMultiplier, 0.0f);  // no override: the ability's own speed
  EXPECT_EQ(requests_[0].ride.path, ring->path);
  EXPECT_EQ(ring->particleEffect->activated, 0);
  EXPECT_TRUE(ModelRestarted(*ring));
  // The copy stands on the ring, turned as it is.
  EXPECT_FLOAT_EQ(ring->path->Entity::GetPosition()[0], 30.0f);
  EXPECT_FLOAT_EQ(ring->path->Entity::GetPosition()[1], 2.0f);
  EXPECT_FLOAT_EQ(ring->path->Entity::GetRotation()[2], turn[2]);
  // The second trigger is used up now, but the first is not: the entry further down still posts.
  Enter(ring->secondTrigger);
  EXPECT_EQ(requests_.size(), 1u);

  // The first trigger: the effect plays and the ride comes from trigger 0, placed where the ring
  // is now.
  const float moved[3] = {40, 0, 0};
  static_cast<Entity*>(ring)->SetPosition(moved, 1);
  Enter(ring->trigger);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].ride.triggerIndex, 0);
  EXPECT_EQ(ring->particleEffect->activated, 1);
  // The copy stood at x = 30 for the first ride, so 40 shows that it does not keep the place of an
  // earlier ride.
  EXPECT_FLOAT_EQ(ring->path->Entity::GetPosition()[0], 40.0f);

  // The override without a multiplier rides at 1.0.
  auto* fast = Make<GimmickEntityDashRing>("fast");
  ASSERT_NE(fast, nullptr);
  Enter(fast->trigger);
  ASSERT_EQ(requests_.size(), 3u);
  EXPECT_EQ(requests_[2].ride.speedMultiplier, 1.0f);
}

TEST_F(RingAndPanelTest, RainbowRingsHandTheirMagnetAndARingWithoutAPathPostsNothing) {
  Add(Record("Magnet", "pull"));
  Add(Definition("rainbowDef", "Rainbow_Ring")
          .Path("PathRef", "ringPath")
          .Bool("UseMagnet", true)
          .Float("MagnetPathStart", 0.3f)
          .Path("Magnet", "pull"));
  Add(Definition("lostDef", "Dash_Ring").Path("PathRef", "noSuchPath"));
  // Written as a plain record that names neither a model nor a magnet, so the ring made from it
  // has to do without both.
  Add(Record("GimmickDef", "barenessDef")
          .Text("Type", "Rainbow_Ring")
          .Path("Trigger", "ringTrigger")
          .Path("PathRef", "ringPath")
          .Path("ParticleSystemSlot", "sparkleSlot"));
  Add(Gimmick("bare", "barenessDef"));
  Add(Gimmick("rainbow", "rainbowDef"));
  Add(Gimmick("lost", "lostDef"));
  ASSERT_TRUE(Load());
  auto* rainbow = Make<GimmickEntityRainbowRing>("rainbow");
  ASSERT_NE(rainbow, nullptr);
  Enter(rainbow->trigger);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].id, 10);
  EXPECT_FLOAT_EQ(requests_[0].ride.magnetPathStart, 0.3f);
  ASSERT_NE(harness_.Find<MagnetDef>("pull"), nullptr);
  EXPECT_EQ(requests_[0].ride.magnet, static_cast<Entity*>(harness_.Find<MagnetDef>("pull")));
  EXPECT_EQ(requests_[0].ride.path, rainbow->path);

  // Cleared after loading, so the line looked for below can only come from making this one ring.
  log_.Clear();
  auto* lost = Make<GimmickEntityDashRing>("lost");
  ASSERT_NE(lost, nullptr);
  EXPECT_FALSE(lost->path);
  // The text stops at "lost_", which leaves open how the name of the made entity goes on.
  EXPECT_TRUE(log_.Contains("[GimmickEntityDashRing] Didn't find PathEntity by ref 'noSuchPath' from entity 'lost_"));
  Enter(lost->trigger);
  EXPECT_EQ(lost->particleEffect->activated, 1);  // the entry still shows
  // The count is still the one from the rainbow ring. A missing path stops only the request, not
  // the effect.
  EXPECT_EQ(requests_.size(), 1u);

  // Without a model the effect keeps its own turn and no animation restarts; the ride goes.
  auto* bare = Make<GimmickEntityRainbowRing>("bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->model, nullptr);
  ASSERT_NE(bare->particleEffect, nullptr);
  Enter(bare->trigger);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].id, 10);
  EXPECT_EQ(requests_[1].ride.magnet, nullptr);
}

// The spring covers the values read from a definition, and the pit differs in one flag alone.
TEST_F(RingAndPanelTest, JumpSpringsLaunchFromTheirPlaceAndAPitMakesKindOne) {
  Add(Definition("springDef", "Jump_Spring")
          .Float("FlyLength", 7.0f)
          .Int("FlyDuration", 400)
          .Float("FallHeight", 2.0f)
          .Float("FallHorizontalSpeedMultiplier", 0.5f));
  Add(Definition("pitDef", "Jump_Spring").Bool("IsPit", true));
  Add(Gimmick("spring", "springDef"));
  Add(Gimmick("pit", "pitDef"));
  ASSERT_TRUE(Load());
  auto* spring = Make<GimmickEntityJumpSpring>("spring", 12, 1, 3);
  ASSERT_NE(spring, nullptr);
  StopModel(*spring);
  Enter(spring->trigger);
  ASSERT_EQ(requests_.size(), 1u);
  const Runner::Launch& launch = requests_[0].launch;
  EXPECT_EQ(requests_[0].kind, Request::kLaunch);
  EXPECT_EQ(requests_[0].id, 11);
  // The launch starts from the spring's own place, and as the spring is not turned, the
  // orientation is the identity quaternion with w last.
  EXPECT_EQ(std::vector<float>(launch.target, launch.target + 3), (std::vector<float>{12, 1, 3}));
  EXPECT_EQ(std::vector<float>(launch.orientation, launch.orientation + 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(launch.flyLength, 7.0f);
  EXPECT_EQ(launch.flyDuration, 400u);
  EXPECT_FLOAT_EQ(launch.fallHeight, 2.0f);
  EXPECT_FLOAT_EQ(launch.fallHorizontalSpeedMultiplier, 0.5f);
  EXPECT_EQ(launch.jumpKind, 0u);
  EXPECT_TRUE(ModelRestarted(*spring));

  auto* pit = Make<GimmickEntityJumpSpring>("pit");
  Enter(pit->trigger);
  // The flag changes jumpKind from 0 to 1. The panel's launch below uses 2, so the three can be
  // told apart.
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].launch.jumpKind, 1u);
}

// Entering a panel posts the plain request 4 and, with a HUD, begins a wait for its action signal.
// The wait ends in one of two ways: request 5 is the launch after a good touch, request 6 the
// bounce towards the landing marker after a miss.
class JumpPanelTest : public RingAndPanelTest {
 protected:
  // A panel of the definition "panelDef" (the first trigger at (0, 0, 1), 2 wide) at x = 20 with
  // the landing marker at (4, 0, 0).
  bool LoadPanel(bool withHud = true, bool withMarker = true) {
    Add(Definition("panelDef", "Jump_Panel").Int("FlyDuration", 250));
    Record panel = Gimmick("panel", "panelDef");
    if (withMarker) panel.Path("UnsuccessfulJumpTargetMarker", "landing");
    Add(panel);
    return Load(withHud);
  }
  GimmickEntityJumpPanel* Panel() { return Make<GimmickEntityJumpPanel>("panel", 20, 0, 0); }
  // Emits the signal whether or not a panel is connected, so a touch that comes too late can be
  // tried as well. It needs a level loaded with the HUD.
  void Touch() { hud_->action.Emit(); }
};

TEST_F(JumpPanelTest, ATouchStrictlyInsideTheSuccessTriggerLaunchesAndOneAtItsEdgesMisses) {
  ASSERT_TRUE(LoadPanel());
  // The success trigger is 2 wide around the panel's x of 20, so it reaches from 19 to 21 with
  // both edges left out: 19.01 still launches, 19.0 and 21.0 miss, and 25 is well outside.
  const struct {
    float runnerX;
    std::int32_t outcome;  // the request after 4
  } cases[] = {{20.5f, 5}, {19.01f, 5}, {19.0f, 6}, {21.0f, 6}, {25.0f, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.runnerX);
    requests_.clear();
    auto* panel = Panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->successTrigger, nullptr);
    // The success trigger is not in the world. The outcome follows from the runner's x set below,
    // and the only trigger entered is the first one.
    EXPECT_FALSE(panel->successTrigger->IsInWorld());
    runner_[0] = c.runnerX;
    Enter(panel->trigger);
    // The state already reads as a miss at the entry, before any touch has come.
    EXPECT_EQ(panel->jumpState, GimmickEntityJumpPanel::kUnsuccessful);
    EXPECT_EQ(panel->waiting, 1);
    EXPECT_TRUE(panel->actionConnection.IsConnected());
    Touch();
    EXPECT_EQ(panel->waiting, 0);
    // The first touch also drops the connection, so the second one below finds no listener and
    // posts nothing.
    EXPECT_FALSE(panel->actionConnection.IsConnected());
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[0].kind, Request::kPlain);
    EXPECT_EQ(requests_[0].id, 4);
    EXPECT_EQ(requests_[1].id, c.outcome);
    Touch();  // nothing waits any more
    EXPECT_EQ(requests_.size(), 2u);
  }
}

TEST_F(JumpPanelTest, TheLaunchAimsAboveTheSuccessTriggerWithTheTurnedLaunchAndTheDefinitionsFlight) {
  ASSERT_TRUE(LoadPanel());
  auto* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // A height other than zero makes its share visible in the target's z, which comes to 1.0 + 0.6 +
  // 0.5 = 2.1.
  jumpHeight_[2] = 0.6f;
  runner_[0] = 20.0f;
  StopModel(*panel);
  Enter(panel->trigger);
  Touch();
  ASSERT_EQ(requests_.size(), 2u);
  const Runner::Launch& launch = requests_[1].launch;
  EXPECT_EQ(requests_[1].kind, Request::kLaunch);
  EXPECT_EQ(launch.jumpKind, 2u);
  // The panel + the success trigger's place + the runner's jump height + half the panel's height.
  EXPECT_FLOAT_EQ(launch.target[0], 20.0f);
  EXPECT_FLOAT_EQ(launch.target[2], 1.0f + 0.6f + 0.5f);
  // A quaternion and its negative describe the same rotation, but the comparison goes component by
  // component, so the negative sign of w matters here.
  const float turn[4] = {0.49999997f, 0.49999997f, 0.49999997f, -0.49999997f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(launch.orientation[i], turn[i]);
  EXPECT_FLOAT_EQ(launch.flyLength, 2.85f);
  // The 250 is the FlyDuration that LoadPanel() writes into the definition.
  EXPECT_EQ(launch.flyDuration, 250u);
  EXPECT_FLOAT_EQ(launch.fallHeight, 3.0f);
  EXPECT_FLOAT_EQ(launch.fallHorizontalSpeedMultiplier, 1.0f);
  EXPECT_TRUE(ModelRestarted(*panel));
}

TEST_F(JumpPanelTest, LeavingWithoutATouchMissesOnceAndALaterTouchDoesNothing) {
  ASSERT_TRUE(LoadPanel());
  auto* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // With the runner at 19 the bounce offset in x is 5, which differs from the marker's own 4 and
  // so shows that the distance to the panel is part of it.
  runner_[0] = 19.0f;
  Enter(panel->trigger);
  Leave(panel->trigger);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[1].kind, Request::kBounce);
  EXPECT_EQ(requests_[1].id, 6);
  // The panel - the runner + the marker: (20 - 19 + 4, 0, 0).
  EXPECT_EQ(std::vector<float>(requests_[1].offset, requests_[1].offset + 3), (std::vector<float>{5, 0, 0}));
  EXPECT_EQ(requests_[1].flag, 1);
  EXPECT_EQ(panel->jumpState, GimmickEntityJumpPanel::kIdle);
  // The miss has been posted and the panel is idle, so neither a late touch nor a second leaving
  // adds a request.
  Touch();
  Leave(panel->trigger);
  EXPECT_EQ(requests_.size(), 2u);
  // A reset arms the panel for the next pass.
  panel->Reset(1);
  Enter(panel->trigger);
  // The third request belongs to the new pass, since the two before it are the entry and the miss
  // of the first one.
  EXPECT_EQ(requests_.size(), 3u);
  EXPECT_EQ(panel->waiting, 1);
}

TEST_F(JumpPanelTest, WithoutAHudTheEntryMissesAtOnceAndWithoutAMarkerAMissPostsNothing) {
  ASSERT_TRUE(LoadPanel(false, true));
  auto* panel = Panel();
  ASSERT_NE(panel, nullptr);
  // The entry alone posts both requests, 4 and then 6, with no touch or leaving in between, and no
  // wait stays open.
  Enter(panel->trigger);
  ASSERT_EQ(requests_.size(), 2u);
  EXPECT_EQ(requests_[0].id, 4);
  EXPECT_EQ(requests_[1].id, 6);
  EXPECT_EQ(panel->waiting, 0);
}

TEST_F(JumpPanelTest, AMissWithoutATargetMarkerPostsNothing) {
  ASSERT_TRUE(LoadPanel(true, false));
  auto* panel = Panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->unsuccessfulTargetMarker, nullptr);
  // x = 0 lies far outside the span from 19 to 21, so the touch is sure to be a miss.
  runner_[0] = 0.0f;
  Enter(panel->trigger);
  Touch();
  // The one request is the 4 from the entry. The touch adds no 6, because there is no marker to
  // bounce to.
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].id, 4);
}

TEST_F(JumpPanelTest, TheBuddiesMagnetGoesWithTheLaunchFromThePanelsKindFirst) {
  ASSERT_TRUE(LoadPanel());
  // Entities that the level has anyway serve as magnets and abilities. Only their addresses are
  // compared, so what matters is that the four differ from each other.
  Entity* const magnetOf5 = harness_.Find<Entity>("landing");
  Entity* const magnetOf7 = harness_.Find<Entity>("ringModel");
  GameEntity* const ability5 = harness_.Find<GameEntity>("ringTrigger");
  GameEntity* const ability7 = harness_.Find<GameEntity>("ringTrigger2");
  // Kind 5 is the panel's and 7 the cannon's. A 5 that is present decides even when inactive,
  // giving null for both fields although an active 7 is there. The 7 is used only where there is
  // no 5. The cannon follows the same rule with 6 in place of 5.
  const struct {
    const char* name;
    std::vector<FakeBuddy> buddies;
    GameEntity* ability;
    Entity* effect;
  } cases[] = {
      {"none", {}, nullptr, nullptr},
      {"the panel's kind, active",
       {{5, true, ability5, magnetOf5}, {7, true, ability7, magnetOf7}},
       ability5,
       magnetOf5},
      {"the panel's kind inactive hides the cannon's",
       {{5, false, ability5, magnetOf5}, {7, true, ability7, magnetOf7}},
       nullptr,
       nullptr},
      {"only the cannon's kind", {{7, true, ability7, magnetOf7}}, ability7, magnetOf7},
      {"only the cannon's kind, inactive", {{7, false, ability7, magnetOf7}}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    requests_.clear();
    buddies_ = c.buddies;
    auto* panel = Panel();
    // The middle of the success trigger, so each case ends in a launch, the request whose magnet
    // fields are read below.
    runner_[0] = 20.0f;
    Enter(panel->trigger);
    Touch();
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[1].launch.magnetBuddyAbility, c.ability);
    EXPECT_EQ(requests_[1].launch.magnetBuddyEffect, c.effect);
  }
}

}  // namespace
}  // namespace gimmicks_test
