// The fly super ability and the mini-game flight, made from writer-made definitions on a loaded
// level. The controller's physics-step part (ProcessQueues) stands in for the character's step; the
// tests set the heights, ground flags and speeds the motion would set. The sound layer is real, with
// the flight's sound; the mini-game's state is a fake run rule.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityCommon.h"
#include "Characters/AbilityFly.h"
#include "Characters/AbilityMiniGameFly.h"
#include "Characters/AbilityRun.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "testkit/SoundLayer.h"

namespace characters_test {
namespace {

// The sound layer comes after the character's level; the level goes first (see the destructor).
class FlyAbilitiesTest : public CharacterLevel, public testkit::SoundLayer {
 protected:
  // The run's rules the level reaches: the mini-game runs while the test says so.
  class Mode : public testkit::PassThroughMode {
   public:
    // The flag is held by reference, so a test that flips miniGameRunning_ changes what the level
    // reads from its next query on, with no need to install the mode again.
    Mode(RunMode& game, const bool& running) : PassThroughMode(game), running_(running) {}
    bool MiniGameRunning() const override { return running_; }

   private:
    const bool& running_;
  };

  FlyAbilitiesTest() : testkit::SoundLayer({{"mc_flyJump_2", 0.5}}) { harness_.UseMode(mode_); }
  // The level must be torn down in this body: afterwards mode_ goes first and then the sound
  // layer, as members die before bases and bases in reverse order, and the level uses both.
  ~FlyAbilitiesTest() override {
    // LoadFlyer put the chunk into the list by hand, so it is taken out again before the teardown.
    // The instance is null when no level came up.
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
    if (harness_.HasLevel()) harness_.DestroyLevel();
  }

  // A flying Vexil (run, then the fly as its super ability, the mini-game flight) on a current
  // chunk of speed 10 at y 3 whose ground lies at 0; gravity 10.
  void LoadFlyer(float gasPeriod) {
    level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                               .Text("ShapeDef", "capsule.xml")
                                               .Float("Mass", 3.0f)
                                               .Float("AirAccelerationFactor", 4.0f)
                                               .Paths("DefaultAbility", {"run"})
                                               .Paths("SuperAbility", {"fly"})
                                               .Paths("ForcedAbilities", {"flight"}));
    level_.Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", 10.0f).At(0, 3, 0));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run").Float("fastRunSpeed", 14).Float("dashSpeed", 18));
    // The gas period is the whole tank in seconds, and the starting press already takes 0.6 of it:
    // a period of 1 leaves 0.4, 0.5 leaves -0.1 and 2 leaves 1.4. Each test picks its period by
    // that remainder.
    level_.Add(Record("AbilityDef", "fly")
                   .Text("abilityType", "Fly")
                   .Float("flyGasPeriod", gasPeriod)
                   .Float("flyGasDecreaseEveryTouch", 0.6f)
                   .Float("flyLimitHeightFromChunkGround", 3.0f)
                   .Float("flySpeedUpInitWhenTouch", 3.0f)
                   .Float("flyAccelerationUp", 10.0f)
                   .Float("flySpeedUpMax", 5.0f)
                   .Float("flyGravityFactor", 0.5f)
                   .Float("flySpeedDownMax", 4.0f)
                   .Float("flySpeedFactor", 1.5f));
    level_.Add(Record("AbilityDef", "flight")
                   .Text("abilityType", "MiniGameFly")
                   .Float("miniGameFlyUpMaxSpeed", 6.0f)
                   .Float("miniGameFlyUpAcceleration", 20.0f)
                   .Float("miniGameFlyDownMaxSpeed", 8.0f)
                   .Float("miniGameFlyDownAcceleration", 10.0f));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 10.0f));
    level_.Add(Placement());
    ASSERT_TRUE(level_.Load(harness_));
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    ChunkGridNode* chunk = harness_.Find<ChunkGridNode>("chunk");
    ASSERT_NE(chunk, nullptr);
    chunks->CurrentTrack().loaded.push_back(chunk);
    chunks->CurrentTrack().currentIndex = 0;
    // With the ground at 0, the flight's height limit of 3 above the ground is simply z 3, which
    // the tests rely on when they place the runner.
    ASSERT_EQ(ChunkGroundAt(2.0f), 0.0f);
    Runner().onGround = 1;
    Runner().velocity[0] = 10.0f;
    // Every expected speed below rests on this frame of 0.1 s: gravity 10 amounts to 1 per step,
    // and an acceleration of 20 to 2 per step.
    Frame(0.1f);
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
  }

  // Sets the frame's length only; no level frame runs. The half added before the cast rounds to
  // the nearest microsecond, so 0.1 s becomes 100000.
  void Frame(float seconds) {
    harness_.FrameState().frameTimeS = seconds;
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f + 0.5f);
  }
  AbilitiesMgr& Abilities() { return *Runner().abilities; }
  // Runs the abilities without any motion: height, ground flag and speed stay as the test or the
  // last step left them, and no gravity is taken off the speed between two steps.
  void Step() { Abilities().ProcessQueues(); }
  Ability* Active() { return Abilities().GetActiveAbility(); }
  void PlaceAt(float z) {
    const float* at = Runner().Entity::GetPosition();
    const float position[3] = {at[0], at[1], z};
    Runner().SetPosition(position);
  }
  // The flight starts (airborne) as the super ability.
  AbilityFly* Fly() {
    // The ground flag has to be cleared first, since a flight that finds the runner on the ground
    // in its step ends in a run. The result is null if the fly did not become the active ability.
    Runner().onGround = 0;
    Abilities().RequestAbilityKind({nullptr, AbilityKind::SuperAbility});
    return kiv::Cast<AbilityFly>(Active());
  }
  // Looks for the name among the sounds the manager has cached, so it tells that the sound was
  // requested, not that it is still audible. A false result means something only while soundsReady
  // holds.
  bool Played(const char* name) {
    for (const auto& [uid, sound] : soundManager->GetCache())
      if (sound.name == kiv::String(name)) return true;
    return false;
  }

  bool miniGameRunning_ = true;
  // Wraps the mode the harness has at this moment. The constructor's body installs mode_ only
  // afterwards, so calls that are passed through reach the harness's own mode.
  Mode mode_{harness_.Services().Mode(), miniGameRunning_};
};

TEST_F(FlyAbilitiesTest, TheDefinitionsReadTheirFlightValues) {
  LoadFlyer(1.0f);
  const NewAbilityDef* fly = harness_.Find<NewAbilityDef>("fly");
  EXPECT_EQ(fly->flyGasPeriod, 1.0f);
  EXPECT_EQ(fly->flyGasDecreaseEveryTouch, 0.6f);
  EXPECT_EQ(fly->flyLimitHeightFromChunkGround, 3.0f);
  EXPECT_EQ(fly->flySpeedUpInitWhenTouch, 3.0f);
  EXPECT_EQ(fly->flyAccelerationUp, 10.0f);
  EXPECT_EQ(fly->flySpeedUpMax, 5.0f);
  EXPECT_EQ(fly->flyGravityFactor, 0.5f);
  EXPECT_EQ(fly->flySpeedDownMax, 4.0f);
  EXPECT_EQ(fly->flySpeedFactor, 1.5f);
  const NewAbilityDef* flight = harness_.Find<NewAbilityDef>("flight");
  EXPECT_EQ(flight->miniGameFlyUpMaxSpeed, 6.0f);
  EXPECT_EQ(flight->miniGameFlyUpAcceleration, 20.0f);
  EXPECT_EQ(flight->miniGameFlyDownMaxSpeed, 8.0f);
  EXPECT_EQ(flight->miniGameFlyDownAcceleration, 10.0f);
  EXPECT_NE(kiv::Cast<AbilityFly>(Abilities().GetAbility(AbilityKind::SuperAbility).get()), nullptr);
  EXPECT_NE(kiv::Cast<AbilityMiniGameFly>(Abilities().GetAbility(AbilityKind::MiniGameFly).get()), nullptr);
}

TEST_F(FlyAbilitiesTest, AStartingPressWithGasClimbsAndSoundsTheFlight) {
  ASSERT_TRUE(soundsReady);
  LoadFlyer(1.0f);
  AbilityFly* fly = Fly();
  ASSERT_NE(fly, nullptr);
  EXPECT_NEAR(fly->gas, 0.4f, 1e-6f);
  EXPECT_TRUE(fly->holding);
  EXPECT_TRUE(Played("mc_flyJump_2"));
  EXPECT_EQ(Runner().visual->GetRequestedLabel(), 4);
  PlaceAt(1.0f);
  Runner().velocity[2] = 0.0f;
  // G = 0.1 s x 10: the speed the physics step takes away this frame.
  Step();
  // The net climb is 3 + 1 = 4; the ability adds the 1 that gravity will take away, which gives 5.
  EXPECT_FLOAT_EQ(Runner().velocity[2], 1.0f + 4.0f) << "from 3, plus 10 x 0.1, net";
  // Holding burns gas by the frame's time: 0.4 - 0.1 = 0.3.
  EXPECT_NEAR(fly->gas, 0.3f, 1e-6f);
  Step();
  // Another 1 brings the net climb to its maximum of 5, and with gravity's share the speed reads
  // 6.
  EXPECT_FLOAT_EQ(Runner().velocity[2], 1.0f + 5.0f) << "at most 5 net";
  // The target is the chunk's speed 10 times the factor 1.5. Each frame adds 4 x 0.1 = 0.4, so two
  // frames make 10.8.
  EXPECT_FLOAT_EQ(Runner().velocity[0], 10.8f) << "toward 15 at 4 per second, two frames";
}

TEST_F(FlyAbilitiesTest, APressWithTooLittleGasCostsGasButNeitherClimbsNorSounds) {
  ASSERT_TRUE(soundsReady);
  LoadFlyer(0.5f);
  AbilityFly* fly = Fly();
  ASSERT_NE(fly, nullptr);
  EXPECT_NEAR(fly->gas, -0.1f, 1e-6f) << "the press still costs its gas";
  EXPECT_FALSE(Played("mc_flyJump_2"));
  PlaceAt(1.0f);
  Runner().velocity[2] = -1.0f;
  Step();
  // Half of gravity's 1 is given back, so once the physics step has taken its full share the
  // runner is only 0.5 faster downward.
  EXPECT_FLOAT_EQ(Runner().velocity[2], -1.0f + 0.5f) << "it sinks with half the gravity";
}

TEST_F(FlyAbilitiesTest, AtTheHeightLimitAHoldingFlightHovers) {
  // A period of 2 leaves 1.4 after the press, far more than the two steps burn, so it is the
  // height and not an empty tank that stops the climb.
  LoadFlyer(2.0f);
  AbilityFly* fly = Fly();
  PlaceAt(3.0f);
  Runner().velocity[2] = 2.0f;
  Step();
  // The upward speed of 2 is cut to exactly 0, without the gravity share a climb gets.
  EXPECT_EQ(Runner().velocity[2], 0.0f);
  EXPECT_TRUE(fly->holding);
  Step();
  EXPECT_EQ(Runner().velocity[2], 0.0f);
  EXPECT_EQ(Active(), fly);
}

TEST_F(FlyAbilitiesTest, ReleasedTheFlightSinksBoundedlyAndLandsInARun) {
  LoadFlyer(2.0f);
  AbilityFly* fly = Fly();
  Abilities().OnRelease();
  EXPECT_FALSE(fly->holding);
  PlaceAt(2.0f);
  struct Case {
    float before, after;
  };
  // Slower than the sink limit: half the gravity; faster: held at the limit.
  for (const Case& c : {Case{-1.0f, -0.5f}, Case{-6.0f, 1.0f - 4.0f}}) {
    Runner().velocity[2] = c.before;
    Step();
    EXPECT_FLOAT_EQ(Runner().velocity[2], c.after) << c.before;
  }
  EXPECT_EQ(Active(), fly);
  // Only the ground flag ends the flight here; the release alone left it active through both steps
  // above.
  Runner().onGround = 1;
  Step();
  EXPECT_NE(kiv::Cast<AbilityRun>(Active()), nullptr);
  EXPECT_EQ(kiv::Cast<AbilityRun>(Active())->continued, 0);
}

TEST_F(FlyAbilitiesTest, ObstaclesAreFlownThroughUnlessTheCharacterIsInvincible) {
  LoadFlyer(2.0f);
  AbilityFly* fly = Fly();
  AbilityEventRequest obstacle{nullptr, AbilityEvent::ObstacleContact};
  // True means the flight has dealt with the event itself, so the request through the manager
  // below must leave it active.
  EXPECT_TRUE(fly->HandleEvent(obstacle));
  Abilities().RequestAbility(AbilityEvent::ObstacleContact, std::make_unique<ObstacleContactParameters>());
  EXPECT_EQ(Active(), fly) << "no death";
  Abilities().AddInvincibility({false, 0.0f});
  EXPECT_FALSE(fly->HandleEvent(obstacle)) << "the usual handling";
  // The runner is still invincible at this point, and the enemy's contact is left to the usual
  // handling as well.
  AbilityEventRequest enemy{nullptr, AbilityEvent::EnemyContact};
  EXPECT_FALSE(fly->HandleEvent(enemy));
}

TEST_F(FlyAbilitiesTest, ABreakableAheadStopsTheFlightsForwardMotionUntilItEnds) {
  LoadFlyer(2.0f);
  Fly();
  PlaceAt(1.0f);
  Runner().lastForwardHitKind = AbilityFly::kBreakableHit;
  Step();
  EXPECT_EQ(Runner().velocity[0], 0.0f);
  // The hit kind is still set when the flight lands, so the speed of 10 shows that the stop
  // belongs to the flight and does not carry over into the run.
  Runner().onGround = 1;
  Abilities().OnRelease();
  Step();
  EXPECT_EQ(Runner().velocity[0], 10.0f) << "the chunk's speed again";
}

TEST_F(FlyAbilitiesTest, AMiniGameFlightTakesTheChunksLaneAndRisesAndSinksWithinItsLimits) {
  LoadFlyer(1.0f);
  Runner().clampHeight = 1;
  Runner().minHeight = 0.0f;
  Runner().maxHeight = 5.0f;
  // Height 2 lies clear of both bounds, and as no motion runs the runner stays there, so only the
  // speed limits shape the values below.
  PlaceAt(2.0f);
  Abilities().RequestAbility(AbilityEvent::EnterMiniGameFly);
  auto* flight = kiv::Cast<AbilityMiniGameFly>(Active());
  ASSERT_NE(flight, nullptr);
  EXPECT_EQ(Runner().Entity::GetPosition()[1], 3.0f) << "the chunk's lane";
  EXPECT_EQ(Runner().gravityEnabled, 0);
  EXPECT_EQ(Runner().visual->GetRequestedLabel(), 15);
  Abilities().OnPress();
  // Each step adds 20 x 0.1 = 2 until the maximum of 6 holds. Gravity is off during this flight,
  // so no share of it is added as in the fly ability.
  for (float expected : {2.0f, 4.0f, 6.0f, 6.0f}) {
    Step();
    EXPECT_FLOAT_EQ(Runner().velocity[2], expected);
  }
  Abilities().OnRelease();
  Step();
  // Sinking starts from the speed reached: 6 - 10 x 0.1 = 5, so a released flight still rises for
  // a while.
  EXPECT_FLOAT_EQ(Runner().velocity[2], 5.0f);
  // Outside the running state it stands still.
  miniGameRunning_ = false;
  Step();
  EXPECT_EQ(Runner().velocity[2], 0.0f);
  EXPECT_EQ(flight->verticalSpeed, 0.0f);
  Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
  EXPECT_EQ(Runner().gravityEnabled, 1) << "gravity again at the stop";
}

TEST_F(FlyAbilitiesTest, AMiniGamePressAtTheLowerBoundLeavesItOnTheNextFrame) {
  LoadFlyer(1.0f);
  Runner().clampHeight = 1;
  Runner().minHeight = 0.0f;
  Runner().maxHeight = 5.0f;
  PlaceAt(0.0f);
  Abilities().RequestAbility(AbilityEvent::EnterMiniGameFly);
  auto* flight = kiv::Cast<AbilityMiniGameFly>(Active());
  ASSERT_NE(flight, nullptr);
  Step();
  EXPECT_EQ(Runner().velocity[2], 0.0f) << "resting on the bound";
  EXPECT_TRUE(flight->atBound);
  Abilities().OnPress();
  Step();
  // The bound flag from the step before must not hold the runner down: the press gives the full
  // first step of 20 x 0.1 = 2.
  EXPECT_FLOAT_EQ(Runner().velocity[2], 2.0f) << "rising at once";
  EXPECT_FALSE(flight->atBound);

  // Holding at the upper bound it stops there.
  PlaceAt(5.0f);
  Step();
  // Still holding, the flight would otherwise have gone from 2 to 4; at the bound its speed drops
  // to 0 instead.
  EXPECT_EQ(Runner().velocity[2], 0.0f);
  EXPECT_TRUE(flight->atBound);
  Abilities().OnRelease();
  Step();
  // The stop left no upward speed to work off, so the first step after the release is already 0 -
  // 10 x 0.1 = -1.
  EXPECT_FLOAT_EQ(Runner().velocity[2], -1.0f) << "released, it sinks at once";
}

}  // namespace
}  // namespace characters_test
