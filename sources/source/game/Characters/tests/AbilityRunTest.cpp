/*
 * Checks the running ability's speed, mode, animation label and transitions with numbers from
 * small definition records. The set-up puts the runner on flat ground on a chunk with speed 10,
 * under a controller holding the run, the panel run-up, the jump and the fall. A test sets the
 * forward velocity, switches to an ability and calls Step, which lets the active ability adjust
 * the speed or hand over to another. Update is separate and counts the dash delay down by the
 * frame time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"

namespace characters_test {
namespace {

// A runner whose abilities are a running ability (chunk speed 10, fast run 14, dash 18), a jump
// panel run-up and stand-ins for the jump and the fall, on a current chunk.
class AbilityRunTest : public CharacterLevel {
 protected:
  ~AbilityRunTest() override { ReleaseChunk(); }
  // The chunk is the level's template; the chunk manager must not unlink it.
  static void ReleaseChunk() {
    // The manager may not exist, for instance when loading failed. Emptying the list only forgets
    // the chunk, which stays with the level.
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
  }
  void SetUpRun(std::uint32_t dashDelay = 0) {
    // The records have to be in place before Load, which builds the definitions and the chunk that
    // are looked up by name below.
    level_.Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", 10));
    level_.Add(Record("AbilityDef", "runner")
                   .Text("abilityType", "Run")
                   .Float("slopeSpeed", 16)
                   .Float("accelerationFactor", 5)
                   .Float("decelerationFactor", 10)
                   .Float("fastRunSpeed", 14)
                   .Float("dashSpeed", 18)
                   .Int("dashDelay", static_cast<std::int32_t>(dashDelay)));
    level_.Add(Record("AbilityDef", "panel")
                   .Text("abilityType", "JumpPanelRun")
                   .Float("fastRunSpeed", 14)
                   .Float("dashSpeed", 18));
    ASSERT_TRUE(Load());
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    ChunkGridNode* chunk = harness_.Find<ChunkGridNode>("chunk");
    ASSERT_NE(chunk, nullptr);
    chunks->CurrentTrack().loaded.push_back(chunk);
    // Index 0 picks the chunk just pushed, which makes it the current one whose default speed the
    // run follows.
    chunks->CurrentTrack().currentIndex = 0;
    ASSERT_EQ(chunks->GetCurrentChunk()->defaultSpeed, 10.0f);

    Character& runner = Runner();
    runner.abilities = std::make_shared<AbilitiesMgr>(runner);
    AbilitiesMgr& abilities = *runner.abilities;
    run_ = std::make_shared<AbilityRun>(harness_.Find<NewAbilityDef>("runner"), &runner, &abilities);
    panel_ = std::make_shared<AbilityJumpPanelRun>(harness_.Find<NewAbilityDef>("panel"), &runner, &abilities);
    jump_ = std::make_shared<AbilityJump>(nullptr, &runner, &abilities);
    fall_ = std::make_shared<AbilityFall>(nullptr, &runner, &abilities);
    // The explicit conversions give the list a single element type; four different pointer types
    // could not be deduced.
    for (const std::shared_ptr<Ability>& ability : {std::shared_ptr<Ability>(run_), std::shared_ptr<Ability>(panel_),
                                                    std::shared_ptr<Ability>(jump_), std::shared_ptr<Ability>(fall_)})
      abilities.AddAbility(ability);
    runner.onGround = 1;
    runner.slopeState = 0;
    runner.slopeSpeedFactor = 1.0f;
    // A tenth of a second makes round steps: speed changes of 1 or 2 a frame, and 100 ms for each
    // Update.
    Frame(0.1f);
  }
  void Frame(float seconds) {
    harness_.FrameState().frameTimeS = seconds;
    // Adding 0.5 rounds to the nearest microsecond where the cast alone would cut off.
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f + 0.5f);
  }
  // One physics step of the controller: its queues, then the active ability's transition check.
  void Step() { Runner().abilities->ProcessQueues(); }
  float Speed() { return Runner().velocity[0]; }
  std::int32_t State() { return Runner().visual->GetRequestedLabel(); }

  std::shared_ptr<AbilityRun> run_;
  std::shared_ptr<AbilityJumpPanelRun> panel_;
  std::shared_ptr<AbilityJump> jump_;
  std::shared_ptr<AbilityFall> fall_;
};

TEST_F(AbilityRunTest, TheSpeedCatchesUpWithTheChunkAndSlowsFromADashThroughTheModes) {
  SetUpRun();
  Runner().velocity[0] = 8.0f;
  Runner().abilities->SwitchTo(run_);
  Step();
  // Below the chunk's speed the runner is brought up to it in one step, from 8 to 10, not by the
  // gradual climb used downhill.
  EXPECT_EQ(Speed(), 10.0f);
  EXPECT_EQ(run_->mode, AbilityRun::kRun);
  EXPECT_EQ(State(), 2);

  // Stopping first makes the switch a new start, which picks its mode from the speed of 20.
  Runner().abilities->StopAll();
  Runner().velocity[0] = 20.0f;
  Runner().abilities->SwitchTo(run_);
  EXPECT_EQ(State(), 9) << "dash at 20";
  struct Expect {
    float speed;
    std::int32_t state;
  };
  // 2 x 10 x 0.1 = 2 a frame.
  for (const Expect& e : {Expect{18, 9}, Expect{16, 5}, Expect{14, 5}, Expect{12, 2}, Expect{10, 2}, Expect{10, 2}}) {
    Step();
    EXPECT_FLOAT_EQ(Speed(), e.speed);
    // The limits belong to the faster mode: 18 still shows the dash (9) and 14 the fast run (5),
    // while 12 is back to the run (2). At 10 the slowing ends.
    EXPECT_EQ(State(), e.state) << e.speed;
  }
}

TEST_F(AbilityRunTest, DownhillItClimbsToTheSlopeSpeedAndNoFurther) {
  SetUpRun();
  // With this state the target is the slope speed of 16 and no longer the chunk's 10, so six steps
  // climb and the seventh changes nothing.
  Runner().slopeState = 1;
  Runner().velocity[0] = 10.0f;
  Runner().abilities->SwitchTo(run_);
  // 2 x 5 x 0.1 = 1 a frame, up to 16.
  for (float expected : {11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 16.0f}) {
    Step();
    EXPECT_FLOAT_EQ(Speed(), expected);
  }
}

TEST_F(AbilityRunTest, AnEnemyContactHoldsTheSpeedForTheDashDelay) {
  SetUpRun(250);
  Runner().velocity[0] = 12.0f;
  Runner().abilities->SwitchTo(run_);
  run_->dashDelay = 250;  // armed by the enemy's contact
  Step();
  // Without the delay this step would already slow the runner from 12 to the chunk's 10.
  EXPECT_FLOAT_EQ(Speed(), 12.0f);
  run_->Update();  // 100 ms
  run_->Update();
  Step();
  EXPECT_FLOAT_EQ(Speed(), 12.0f) << "50 ms left";
  // Step does not count the delay, Update does: 250 - 100 - 100 leaves 50, and this third call
  // uses it up, so the next step slows down.
  run_->Update();
  Step();
  EXPECT_FLOAT_EQ(Speed(), 10.0f);
}

TEST_F(AbilityRunTest, EnemyAndObstacleContactsByMode) {
  struct Case {
    const char* what;
    float speed;
    bool invincible;
    AbilityEvent event;
    bool consumed;
    float ringsAfter;
  };
  for (const Case& c : {Case{"dashing through an enemy", 20, false, AbilityEvent::EnemyContact, true, 5},
                        Case{"running into an enemy", 10, false, AbilityEvent::EnemyContact, true, 0},
                        Case{"invincible: the controller bounces", 10, true, AbilityEvent::EnemyContact, false, 5},
                        Case{"dashing through an obstacle", 20, false, AbilityEvent::ObstacleContact, true, 5},
                        Case{"running into an obstacle", 10, false, AbilityEvent::ObstacleContact, false, 5},
                        Case{"another event", 10, false, AbilityEvent::GroundContact, false, 5}}) {
    SetUpRun();
    stats_.Clear();
    stats_.AddStat(0, 5);
    Runner().velocity[0] = c.speed;
    Runner().abilities->SwitchTo(run_);
    if (c.invincible) Runner().abilities->AddInvincibility({false, 0});
    AbilityEventRequest request{nullptr, c.event};
    // The event goes straight to the ability, past the controller. False means that the ability
    // leaves it alone, so the rings stay at 5 in those cases.
    EXPECT_EQ(run_->HandleEvent(request), c.consumed) << c.what;
    // Only running into an enemy costs the rings; at dash speed both contacts are consumed without
    // loss.
    EXPECT_EQ(stats_.GetStat(0), c.ringsAfter) << c.what;
    // The chunk has to leave the manager's list before the level that owns it is destroyed.
    ReleaseChunk();
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(AbilityRunTest, TheAnimationPlaysAtTheSpeedOverTheModesReference) {
  SetUpRun();
  CharacterVisual& visual = *Runner().visual;
  Runner().velocity[0] = 12.0f;
  Runner().abilities->SwitchTo(run_);  // a fresh player: base 1.0
  // The playback speed is fixed point with 65536 as normal: 12 / 8 = 1.5 gives 98304.
  EXPECT_EQ(visual.GetPlaybackSpeed(), static_cast<std::int32_t>(12.0f / 8.0f * 65536.0f + 0.5f));
  Runner().slopeSpeedFactor = 2.0f;
  run_->SetSpeedMode(12.0f);
  // The slope factor scales the reference from 8 to 16, so the same speed now plays at 0.75, which
  // is 49152.
  EXPECT_EQ(visual.GetPlaybackSpeed(), static_cast<std::int32_t>(12.0f / 16.0f * 65536.0f + 0.5f));
  // The fast run takes the player's speed as its base the first time it shows.
  Runner().slopeSpeedFactor = 1.0f;
  visual.SetPlaybackSpeed(65536 / 2);
  run_->SetSpeedMode(14.0f);
  EXPECT_EQ(run_->animBase[AbilityRun::kFastRun], 0.5f);
  // At 14 the speed matches the fast run's reference, so the ratio is 1 and the playback stays at
  // the base of 0.5.
  EXPECT_EQ(visual.GetPlaybackSpeed(), 65536 / 2);
}

TEST_F(AbilityRunTest, ATouchJumpsFromARunButNotFromAJumpPanelRunUp) {
  SetUpRun();
  Runner().velocity[0] = 10.0f;
  Runner().abilities->SwitchTo(run_);
  Runner().abilities->OnPress();
  // No step is needed: the touch reaches the run at once and the jump takes over.
  EXPECT_EQ(Runner().abilities->GetActiveAbility(), jump_.get());
  Runner().abilities->SwitchTo(panel_);
  Runner().abilities->OnPress();
  EXPECT_EQ(Runner().abilities->GetActiveAbility(), panel_.get());
  EXPECT_TRUE(panel_->IsRunning());
}

TEST_F(AbilityRunTest, LosingTheGroundFallsInTheSameStep) {
  SetUpRun();
  Runner().velocity[0] = 10.0f;
  Runner().abilities->SwitchTo(run_);
  Runner().onGround = 0;
  // One call is enough for the whole handover: the run notices the lost ground, stops with its
  // mode cleared, and the fall becomes active.
  Step();
  EXPECT_EQ(Runner().abilities->GetActiveAbility(), fall_.get());
  EXPECT_FALSE(run_->IsRunning());
  EXPECT_EQ(run_->mode, AbilityRun::kNone);
}

}  // namespace
}  // namespace characters_test
