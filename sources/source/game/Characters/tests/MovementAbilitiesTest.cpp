// The jump, the fall, the two super abilities (extra jumps and the power dash) and the idle states,
// made from writer-made definitions on a loaded level; the controller's physics-step part
// (ProcessQueues) stands in for the character's step, and the tests set the ground flags the motion
// would set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityDashPower.h"
#include "Characters/AbilityFall.h"
#include "Characters/AbilityIdle.h"
#include "Characters/AbilityJump.h"
#include "Characters/AbilityMultiJump.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/CollisionEntity.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"

namespace characters_test {
namespace {

using Names = std::vector<std::string>;

// The tests set the state that the physics would set, call Step and read back the active ability
// and the runner's fields. The runner does not move by itself. Two times exist side by side: Frame
// sets the length of a step and Wait moves the application clock, and neither changes the other.
class MovementAbilitiesTest : public CharacterLevel {
 protected:
  // Runs before the base's destructor and the members' end, so the chunk has left the track by the
  // time the rest is taken down.
  ~MovementAbilitiesTest() override { ReleaseChunk(); }
  // The chunk is the level's template; the chunk manager must not unlink it.
  static void ReleaseChunk() {
    // The manager can be gone already: tests that loop over levels destroy the last one
    // themselves, and then there is nothing to clear.
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
  }

  // A level whose Vexil lists these abilities (default, super, forced), with every definition
  // below, an effect for each effect slot and a current chunk of speed 10; extra records (collision
  // boxes) join it.
  void LoadWith(const Names& defaults, const Names& supers, const Names& forced, std::vector<Record> extra = {}) {
    Record definition = Record("MainCharacterDef", "Vexil")
                            .Text("ShapeDef", "capsule.xml")
                            .Float("Mass", 3.0f)
                            .Float("AirAccelerationFactor", 4.0f)
                            .Text("FXDummy", "fx_root")
                            .Paths("DefaultAbility", defaults);
    // An empty list leaves the property out altogether, which is how a runner without that group
    // is made. The order of the groups decides the places in the ability list, and the super
    // ability is looked up by its place there.
    if (!supers.empty()) definition.Paths("SuperAbility", supers);
    if (!forced.empty()) definition.Paths("ForcedAbilities", forced);
    level_.AddToLibrary("lMainCharacters", definition);
    for (const char* effect : {"jumpFx", "takeOffFx", "multiFx", "multi2Fx", "dashFx", "outFx", "idleFx"}) {
      level_.Add(Record("ParticleSystem", effect));
      // An ability names a slot, and the slot names the effect. Each slot is called after its
      // effect, so "jumpFx" is reached through "jumpFxSlot".
      level_.Add(Record("ParticleSystemSlot", std::string(effect) + "Slot")
                     .Text("Type", "Object")
                     .Path("ParticleSystem", effect));
    }
    level_.Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", 10));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run").Float("fastRunSpeed", 14).Float("dashSpeed", 18));
    // The second slot alone asks for the FX dummy, so the take-off effect hangs on the node
    // "fx_root" named in the character's definition.
    level_.Add(Record("AbilityDef", "jump")
                   .Text("abilityType", "Jump")
                   .Float("height", 2)
                   .Floats("modelOffset", {0, 0, 0.5f})
                   .Path("PSSlot", "jumpFxSlot")
                   .Path("2ndPSSlot", "takeOffFxSlot")
                   .Bool("2ndUseFXDummy", true));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "fall"));
    level_.Add(Record("AbilityDef", "multi")
                   .Text("abilityType", "MultiJump")
                   .Int("jumpsCount", 3)
                   .Path("PSSlot", "multiFxSlot")
                   .Path("2ndPSSlot", "multi2FxSlot"));
    // With steps of 0.1 s the dash lasts 0.5 s. It rises for the first 0.2 s with factor 1 and
    // sinks after that with factor -1. The two ground distances decide how it may end early or
    // turn into a stumble.
    level_.Add(Record("AbilityDef", "dash")
                   .Text("abilityType", "DashPower")
                   .Float("dashPowerSpeedFactor", 2)
                   .Float("dashPowerDisableGravityTime", 0.2f)
                   .Float("dashPowerTime", 0.5f)
                   .Float("dashPowerGravityFactor", -1)
                   .Float("dashPowerUpFactor", 1)
                   .Float("dashPowerGroundDistance", 0.5f)
                   .Float("dashPowerStumbleStartGroundDistance", 0.3f)
                   .Path("PSSlot", "dashFxSlot")
                   .Path("2ndPSSlot", "outFxSlot"));
    level_.Add(Record("AbilityDef", "idle").Text("abilityType", "Idle").Path("PSSlot", "idleFxSlot"));
    level_.Add(Record("AbilityDef", "idleAir").Text("abilityType", "IdleAerial").Path("PSSlot", "idleFxSlot"));
    level_.Add(Record("AbilityDef", "die"));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 9.8f));
    level_.Add(Placement());
    std::vector<std::string> boxes;
    for (Record& record : extra) {
      // The name is copied first, because the next line moves the record away.
      boxes.push_back(record.name);
      level_.Add(std::move(record));
    }
    ASSERT_TRUE(level_.Load(harness_));
    // The boxes join the physics world as their activity window takes them in.
    for (const std::string& box : boxes) {
      CollisionEntity* entity = harness_.Find<CollisionEntity>(box.c_str());
      ASSERT_NE(entity, nullptr) << box;
      // The window from -100 to 100 takes in all the boxes the tests place, around x 2 and 3.
      entity->UpdateActivityByRange(-100.0f, 100.0f);
    }
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    ChunkGridNode* chunk = harness_.Find<ChunkGridNode>("chunk");
    ASSERT_NE(chunk, nullptr);
    // Puts the chunk in as the current one by hand. Its DefaultSpeed of 10 is the speed that the
    // dash multiplies and that the extra jumps return to.
    chunks->CurrentTrack().loaded.push_back(chunk);
    chunks->CurrentTrack().currentIndex = 0;
    // The common start of all tests: on the ground, at the chunk's speed, with steps of 0.1 s.
    Runner().onGround = 1;
    Runner().velocity[0] = 10.0f;
    Frame(0.1f);
  }
  // The usual runner: run, then the super ability, then jump, fall, the idle states and death.
  void LoadRunner(const char* super = "multi", std::vector<Record> extra = {}) {
    // The super ability comes second in the list. "die" has no type and makes no ability, so six
    // are left.
    LoadWith({"run"}, {super}, {"jump", "fall", "idle", "idleAir", "die"}, std::move(extra));
  }

  void Frame(float seconds) {
    harness_.FrameState().frameTimeS = seconds;
    // Half a microsecond is added before the cut, so a float just under the wanted value still
    // gives the right whole number.
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f + 0.5f);
  }
  // Milliseconds on the application clock.
  void Wait(std::int64_t ms) { harness_.FrameState().clockMs += ms; }
  AbilitiesMgr& Abilities() { return *Runner().abilities; }
  // Works off the requests and the state changes of one physics step, without moving the runner.
  // Ground contact is whatever the test last wrote to onGround.
  void Step() { Abilities().ProcessQueues(); }
  Ability* Active() { return Abilities().GetActiveAbility(); }
  template <class T>
  T* Get(AbilityKind kind) {
    // The pointer outlives the temporary shared pointer because the manager's list also holds the
    // ability. The result is null if the ability is of another class.
    return kiv::Cast<T>(Abilities().GetAbility(kind).get());
  }
  // Starts the jump from the run, as a press does.
  AbilityJump* Jump() {
    // The run is requested first because a press means something different in other states: in a
    // jump, for instance, it goes to the super ability. The result is null if the press did not
    // lead to a jump.
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
    Abilities().OnPress();
    return kiv::Cast<AbilityJump>(Active());
  }
  std::int32_t Label() { return Runner().visual->GetRequestedLabel(); }
  ParticleSystemEntity* Effect(const char* name) { return harness_.Find<ParticleSystemEntity>(name); }
  // Shown: activated and attached to the runner with those flags.
  bool Shown(const char* name, std::uint32_t flags) {
    // The flags are compared as a whole, so an effect attached in another way does not count as
    // shown.
    ParticleSystemEntity* effect = Effect(name);
    return effect->activated && effect->GetAttachTarget() == static_cast<Entity*>(&Runner()) &&
           effect->GetAttachment()->flags == flags;
  }
  // Stricter than the opposite of Shown: the effect must be both switched off and detached. An
  // effect that is off but still attached fails both checks.
  bool Hidden(const char* name) { return !Effect(name)->activated && Effect(name)->GetAttachTarget() == nullptr; }
};

TEST_F(MovementAbilitiesTest, DefinitionsReadTheirTypesParametersAndBecomeTheirAbilities) {
  LoadRunner();
  const NewAbilityDef* jump = harness_.Find<NewAbilityDef>("jump");
  EXPECT_EQ(jump->height, 2.0f);
  EXPECT_EQ(jump->modelOffset[2], 0.5f);
  // The slots hold the effect entities themselves, so the names in the records were resolved
  // during loading.
  EXPECT_EQ(jump->psSlot.effect, Effect("jumpFx"));
  EXPECT_EQ(jump->secondPsSlot.effect, Effect("takeOffFx"));
  EXPECT_TRUE(jump->secondPsSlot.useFxDummy);
  EXPECT_EQ(harness_.Find<NewAbilityDef>("multi")->jumpsCount, 3u);
  const NewAbilityDef* dash = harness_.Find<NewAbilityDef>("dash");
  EXPECT_EQ(dash->dashPowerSpeedFactor, 2.0f);
  EXPECT_EQ(dash->dashPowerDisableGravityTime, 0.2f);
  EXPECT_EQ(dash->dashPowerTime, 0.5f);
  EXPECT_EQ(dash->dashPowerGravityFactor, -1.0f);
  EXPECT_EQ(dash->dashPowerUpFactor, 1.0f);
  EXPECT_EQ(dash->dashPowerGroundDistance, 0.5f);
  EXPECT_EQ(dash->dashPowerStumbleStartGroundDistance, 0.3f);
  EXPECT_EQ(harness_.Find<NewAbilityDef>("idle")->psSlot.effect, Effect("idleFx"));

  // Creation order is the definition's: default, super, forced (the unnamed "die" makes none).
  const auto& list = Abilities().Abilities();
  ASSERT_EQ(list.size(), 6u);
  EXPECT_TRUE(kiv::IsKindOf<AbilityRun>(list[0].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityMultiJump>(list[1].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityJump>(list[2].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityFall>(list[3].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityIdle>(list[4].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityIdleAerial>(list[5].get()));
  // The aerial idle is a class of its own and not a kind of AbilityIdle; a cast to AbilityIdle
  // would miss it.
  EXPECT_FALSE(kiv::IsKindOf<AbilityIdle>(list[5].get()));
  EXPECT_EQ(Abilities().GetAbility(AbilityKind::SuperAbility), list[1]);
  // The multi-jump holds a jump of its own, made from the first "Jump" definition.
  auto* multi = kiv::Cast<AbilityMultiJump>(list[1].get());
  ASSERT_NE(multi->GetJump(), nullptr);
  // The two jumps share a definition but not their state, so the extra jumps cannot disturb the
  // phase of the normal one. Requests from the inner jump go to the multi-jump, which is its
  // owner.
  EXPECT_NE(multi->GetJump().get(), list[2].get());
  EXPECT_EQ(multi->GetJump()->GetDefinition(), jump);
  EXPECT_EQ(multi->GetJump()->GetOwner(), static_cast<AbilitiesController*>(multi));
}

TEST_F(MovementAbilitiesTest, AJumpTakesOffWithItsEffectsArcAndLabelAndLandsInARun) {
  LoadRunner();
  // No vertical speed at the start, so the arc's height of 2 comes from the definition alone.
  Runner().velocity[2] = 0.0f;
  AbilityJump* jump = Jump();
  ASSERT_NE(jump, nullptr);
  EXPECT_EQ(jump->phase, AbilityJump::kTakingOff);
  EXPECT_EQ(Runner().motionMode, 1) << "on a ballistic arc";
  EXPECT_EQ(Runner().arcHeight, 2.0f);
  EXPECT_EQ(Label(), 3);
  EXPECT_EQ(Runner().breakBreakablesForward, 1);
  EXPECT_EQ(Runner().breakBreakablesVertical, 0);
  EXPECT_EQ(Runner().visual->offset[2], 0.5f);
  EXPECT_TRUE(Shown("jumpFx", 14));
  // The take-off slot is the one that uses the FX dummy, and its effect is attached with other
  // flags, 46 instead of 14, and with a node name.
  EXPECT_TRUE(Shown("takeOffFx", 46));
  EXPECT_EQ(Effect("takeOffFx")->GetAttachment()->nodeName, kiv::String("fx_root"));

  // Off the ground: airborne; the ground ahead hides the jump effect and shows the fall.
  Step();
  EXPECT_EQ(jump->phase, AbilityJump::kAirborne);
  AbilityEventRequest ahead{nullptr, AbilityEvent::GroundContact};
  // The ground is near but not reached: the event changes the effect and the label and leaves the
  // jump active. The run follows when onGround is set.
  EXPECT_TRUE(jump->HandleEvent(ahead));
  EXPECT_TRUE(Hidden("jumpFx"));
  EXPECT_EQ(Label(), 6);
  EXPECT_EQ(Active(), jump);

  Runner().onGround = 1;
  Step();
  auto* run = Get<AbilityRun>(AbilityKind::Run);
  EXPECT_EQ(Active(), run);
  // The run begins anew after a landing and does not carry on from an earlier one.
  EXPECT_EQ(run->continued, 0) << "a landing";
  EXPECT_EQ(jump->phase, AbilityJump::kStopped);
  EXPECT_TRUE(Hidden("takeOffFx"));
  EXPECT_EQ(Runner().visual->offset[2], 0.0f);
}

TEST_F(MovementAbilitiesTest, AJumpStillOnTheGroundPassesAPressOnWithin200MsAndRunsAfter) {
  LoadRunner();
  // Within the first 200 ms, before take-off, a press reaches the super ability.
  AbilityJump* jump = Jump();
  // Starting the jump cleared this flag. It is set again to show a jump whose first physics step
  // has not happened yet.
  Runner().onGround = 1;  // the step has not lifted it yet
  Wait(150);
  Step();
  EXPECT_EQ(jump->phase, AbilityJump::kTakingOff);
  Abilities().OnPress();
  EXPECT_EQ(Active(), Get<AbilityMultiJump>(AbilityKind::SuperAbility));
  // The super ability replaces the jump, so the jump has to be stopped and not left running beside
  // it.
  EXPECT_FALSE(jump->IsRunning());

  // A jump that never leaves the ground: still jumping at 200 ms, running after.
  jump = Jump();
  ASSERT_NE(jump, nullptr);
  Runner().onGround = 1;
  // The limit itself still belongs to the jump: at 200 ms it goes on, and at 201 ms a runner that
  // is still on the ground runs.
  Wait(200);
  Step();
  EXPECT_EQ(Active(), jump);
  Runner().onGround = 1;
  Wait(1);
  Step();
  EXPECT_EQ(Active(), Get<AbilityRun>(AbilityKind::Run));
  // Stopped, a jump ignores presses.
  jump->OnPress();
  EXPECT_EQ(Active(), Get<AbilityRun>(AbilityKind::Run));
}

TEST_F(MovementAbilitiesTest, APressWithoutASuperAbilityIsIgnoredAndTheJumpGoesOn) {
  // With one ability there is no second place in the list, so the lookup of a super ability finds
  // nothing.
  LoadWith({"jump"}, {}, {});
  ASSERT_EQ(Abilities().Abilities().size(), 1u);
  // Requested directly, since this runner has no run from which a press could start the jump.
  ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::Jump}));
  auto* jump = kiv::Cast<AbilityJump>(Active());
  ASSERT_NE(jump, nullptr);
  Abilities().OnPress();
  EXPECT_EQ(Active(), jump);
  EXPECT_TRUE(jump->IsRunning());
  EXPECT_EQ(jump->phase, AbilityJump::kTakingOff);
  Step();
  Abilities().OnPress();
  EXPECT_EQ(Active(), jump) << "airborne too";
  EXPECT_EQ(jump->phase, AbilityJump::kAirborne);
}

// A runner without a "SuperAbility" entry has its first forced ability, the jump, second in its list,
// where the super ability's request looks: a press in the air must not start that jump again from
// the current height (taps in a row would lift the runner without end).
TEST_F(MovementAbilitiesTest, APressInTheAirWithoutASuperAbilityDoesNotRestartTheJump) {
  LoadWith({"run"}, {}, {"jump", "fall", "idle", "idleAir", "die"});
  // States the situation the test is about: both kinds lead to the same object. If the order of
  // the list changed, this line would fail before the presses mean anything.
  ASSERT_EQ(Abilities().GetAbility(AbilityKind::SuperAbility), Abilities().GetAbility(AbilityKind::Jump));
  AbilityJump* jump = Jump();
  ASSERT_NE(jump, nullptr);
  Runner().onGround = 0;
  Step();
  ASSERT_EQ(jump->phase, AbilityJump::kAirborne);
  // The jump's base is kept for comparison. A restart would put elapsed back from 0.3 and move the
  // base up to the height of 3 set below.
  const float base = Runner().arcBaseZ;
  Runner().arcElapsed = 0.3f;
  const float high[3] = {5.0f, 0.0f, 3.0f};
  Runner().SetPosition(high);
  for (int press = 0; press < 3; ++press) {
    Abilities().OnPress();
    Step();
    EXPECT_EQ(Active(), jump) << press;
    EXPECT_EQ(jump->phase, AbilityJump::kAirborne) << press;
    EXPECT_FLOAT_EQ(Runner().arcElapsed, 0.3f) << "the arc goes on: " << press;
    EXPECT_FLOAT_EQ(Runner().arcBaseZ, base) << "from the ground it left: " << press;
  }
}

TEST_F(MovementAbilitiesTest, AFallContinuesTheVerticalSpeedJumpsOnAPressAndRunsOnTheGround) {
  LoadRunner();
  Runner().onGround = 0;
  Runner().velocity[2] = 4.9f;
  // In the air, Continue leads to the fall; the runner's flag and its upward speed were set for
  // that.
  ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::Continue}));
  auto* fall = Get<AbilityFall>(AbilityKind::Fall);
  EXPECT_EQ(Active(), fall);
  EXPECT_EQ(Label(), 6);
  EXPECT_EQ(Runner().motionMode, 1);
  // The arc's height is v² / 2g: 4.9 * 4.9 / 19.6 = 1.225, so the runner still rises by that much
  // before it sinks and the motion has no kink.
  EXPECT_FLOAT_EQ(Runner().arcHeight, 4.9f * 4.9f / (2 * 9.8f));
  EXPECT_EQ(Runner().breakBreakablesForward, 1);
  EXPECT_EQ(Runner().breakBreakablesVertical, 0);

  // A press is a jump from the air: no take-off effect.
  Abilities().OnPress();
  auto* jump = Get<AbilityJump>(AbilityKind::Jump);
  EXPECT_EQ(Active(), jump);
  EXPECT_EQ(jump->startedOnGround, 0);
  EXPECT_TRUE(Shown("jumpFx", 14));
  EXPECT_TRUE(Hidden("takeOffFx"));

  // Goes back to the fall from the jump, so that the way from a fall to the run is checked too.
  // One step in the air must not end it.
  ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::Fall}));
  Step();
  EXPECT_EQ(Active(), fall);
  Runner().onGround = 1;
  Step();
  EXPECT_EQ(Active(), Get<AbilityRun>(AbilityKind::Run));
  EXPECT_EQ(Get<AbilityRun>(AbilityKind::Run)->continued, 0);
}

TEST_F(MovementAbilitiesTest, ThreeExtraJumpsThenPressesWaitForTheLanding) {
  LoadRunner();
  Jump();
  Runner().onGround = 0;
  Step();
  Runner().velocity[0] = 6.0f;
  auto* multi = Get<AbilityMultiJump>(AbilityKind::SuperAbility);
  // Holds the inner jump, so its phase can still be read after the multi-jump has stopped.
  std::shared_ptr<AbilityJump> own = multi->GetJump();
  // The press that starts the multi-jump makes the first extra jump; two more follow.
  for (int press = 1; press <= 4; ++press) {
    SCOPED_TRACE(press);
    const float position[3] = {5.0f, 0.0f, 1.0f + press};
    Runner().SetPosition(position);
    // A mark that no jump would write. A new arc replaces it with the current height, 2 for the
    // first press; without a jump it stays.
    Runner().arcBaseZ = -1.0f;
    Abilities().OnPress();
    EXPECT_EQ(Active(), multi);
    EXPECT_EQ(multi->GetActive(), own.get());
    // The count runs 2, 1, 0, and the fourth press leaves it at 0 without going below.
    EXPECT_EQ(multi->jumpsLeft, press <= 3 ? 3 - press : 0);
    if (press <= 3) {
      EXPECT_EQ(Runner().arcBaseZ, 1.0f + press) << "a new arc from where it is";
      EXPECT_EQ(own->phase, AbilityJump::kTakingOff);
    } else {
      EXPECT_EQ(Runner().arcBaseZ, -1.0f) << "no jump left";
    }
    EXPECT_TRUE(Shown("multiFx", 14));
    EXPECT_TRUE(Shown("multi2Fx", 14));
    // Lets the inner jump leave its take-off phase before the next press.
    Step();
  }
  // The ground ahead: the own jump's effect goes, the visual falls.
  AbilityEventRequest ahead{nullptr, AbilityEvent::GroundContact};
  EXPECT_TRUE(multi->HandleEvent(ahead));
  EXPECT_EQ(Label(), 6);
  // The inner jump is made from the same definition as the normal one, so it shows and hides the
  // same effect.
  EXPECT_TRUE(Hidden("jumpFx"));

  Runner().onGround = 1;
  Step();
  EXPECT_EQ(Active(), Get<AbilityRun>(AbilityKind::Run));
  EXPECT_FALSE(multi->IsRunning());
  EXPECT_FALSE(own->IsRunning());
  EXPECT_TRUE(Hidden("multiFx"));
  // Landed, a new jump and press start the multi-jump afresh.
  Jump();
  Abilities().OnPress();
  EXPECT_EQ(Active(), multi);
  // The three jumps are restored by the new start, and its first press has used one of them.
  EXPECT_EQ(multi->jumpsLeft, 2);
}

TEST_F(MovementAbilitiesTest, ExtraJumpsReturnTheForwardSpeedToTheChunksWhileJumpsAreLeft) {
  LoadRunner();
  Jump();
  Runner().onGround = 0;
  // The press makes the first extra jump and leaves two, the state in which the speed is brought
  // back.
  Abilities().OnPress();
  Runner().velocity[0] = 6.0f;
  // 4 a second for 0.1 s toward 10.
  Step();
  // AirAccelerationFactor 4 times 0.1 s is 0.4, so 6 becomes 6.4.
  EXPECT_FLOAT_EQ(Runner().velocity[0], 6.4f);
  Runner().velocity[0] = 9.9f;
  Step();
  // Another 0.4 would make 10.3, so the last part is cut at 10.
  EXPECT_FLOAT_EQ(Runner().velocity[0], 10.0f) << "never past the chunk's speed";
  // Two presses use up the two jumps left; after that the same step must leave the speed alone.
  Abilities().OnPress();
  Abilities().OnPress();
  Runner().velocity[0] = 6.0f;
  Step();
  EXPECT_EQ(Runner().velocity[0], 6.0f) << "no jump left";
}

TEST_F(MovementAbilitiesTest, APowerDashFliesWithoutGravityAndAnEnemyLengthensIt) {
  LoadRunner("dash");
  Jump();
  Runner().onGround = 0;
  Step();
  // Cleared so that the check further down sees the dash take a boost that was set there.
  Runner().springBoostPending = 0;
  Abilities().OnPress();
  auto* dash = Get<AbilityDashPower>(AbilityKind::SuperAbility);
  ASSERT_EQ(Active(), dash);
  EXPECT_EQ(Label(), 4);
  EXPECT_EQ(Runner().gravityEnabled, 0);
  EXPECT_EQ(Runner().motionMode, 0);
  EXPECT_EQ(Runner().passThroughBreakablesForward, 1);
  EXPECT_EQ(Runner().passThroughBreakablesVertical, 1);
  // The chunk's 10 times the factor 2.
  EXPECT_EQ(Runner().velocity[0], 20.0f);
  EXPECT_TRUE(Shown("dashFx", 14));

  // Up until 0.2 s, then down; an enemy at 0.4 s starts the 0.5 s again.
  const float expectedZ[] = {1, -1, -1, -1};
  for (float z : expectedZ) {
    Step();
    // The first step ends at 0.1 s and still climbs; the second reaches 0.2 s, and from there on
    // the runner sinks.
    EXPECT_EQ(Runner().velocity[2], z) << dash->elapsed;
  }
  AbilityEventRequest enemy{nullptr, AbilityEvent::EnemyContact};
  EXPECT_TRUE(dash->HandleEvent(enemy));
  EXPECT_EQ(dash->elapsed, 0.0f);
  // Without the new start this would be 0.8 s, well past the end. Counted from the enemy it is 0.4
  // s of 0.5.
  for (int i = 0; i < 4; ++i) Step();
  EXPECT_EQ(dash->phase, AbilityDashPower::kDashing) << "0.4 s after the enemy";
  EXPECT_EQ(Runner().gravityEnabled, 0);
  // An obstacle too, and it takes a pending spring boost.
  Runner().springBoostPending = 1;
  AbilityEventRequest obstacle{nullptr, AbilityEvent::ObstacleContact};
  EXPECT_TRUE(dash->HandleEvent(obstacle));
  EXPECT_EQ(dash->elapsed, 0.0f);
  EXPECT_EQ(Runner().springBoostPending, 0);

  // Over: its own fall, once.
  for (int i = 0; i < 6; ++i) Step();
  EXPECT_EQ(dash->phase, AbilityDashPower::kFalling);
  ASSERT_NE(dash->GetFall(), nullptr);
  // The dash stays the active ability and runs a fall of its own inside, so the manager's list
  // shows no change here.
  EXPECT_EQ(dash->GetActive(), dash->GetFall().get());
  EXPECT_EQ(Runner().gravityEnabled, 1);
  EXPECT_EQ(Runner().velocity[0], 10.0f);
  EXPECT_TRUE(Hidden("dashFx"));
  EXPECT_EQ(Label(), 6);
  // The update adds 250 ms to the inner fall, and the step after it must not set that back to 0. A
  // fall started in each step would never grow older.
  Frame(0.25f);
  dash->Update();
  Step();
  EXPECT_EQ(dash->GetFall()->TimeInState(), 250u) << "not started again";
  // Events of the dash do nothing after it.
  EXPECT_FALSE(dash->HandleEvent(enemy));

  Runner().onGround = 1;
  Step();
  EXPECT_EQ(Active(), Get<AbilityRun>(AbilityKind::Run));
  EXPECT_FALSE(dash->IsRunning());
}

TEST_F(MovementAbilitiesTest, APressJumpsOutOfThePowerDashOnce) {
  LoadRunner("dash");
  Jump();
  Runner().onGround = 0;
  Abilities().OnPress();
  auto* dash = Get<AbilityDashPower>(AbilityKind::SuperAbility);
  Step();
  Abilities().OnPress();
  // As with the fall, the jump is the dash's own, and the dash remains the active ability around
  // it.
  EXPECT_EQ(dash->phase, AbilityDashPower::kJumpedOut);
  EXPECT_EQ(dash->GetActive(), dash->GetJump().get());
  EXPECT_EQ(Runner().gravityEnabled, 1);
  EXPECT_EQ(Runner().velocity[0], 10.0f);
  EXPECT_TRUE(Shown("outFx", 14));
  EXPECT_TRUE(Hidden("dashFx"));
  EXPECT_EQ(Runner().motionMode, 1);
  // A mark below any real height: a second jump would overwrite it.
  Runner().arcBaseZ = -3.0f;
  Abilities().OnPress();
  EXPECT_EQ(Runner().arcBaseZ, -3.0f) << "a second press does nothing";

  AbilityEventRequest enemy{nullptr, AbilityEvent::EnemyContact};
  // An enemy lengthens a dash that is under way; after the jump out there is nothing to lengthen.
  // The ground event still passes to the inner jump.
  EXPECT_FALSE(dash->HandleEvent(enemy));
  AbilityEventRequest ahead{nullptr, AbilityEvent::GroundContact};
  EXPECT_TRUE(dash->HandleEvent(ahead));
  EXPECT_EQ(Label(), 6);
  // This step makes the inner jump airborne. The clock has not moved since the take-off, so ground
  // contact without this step would still count as a jump not yet lifted.
  Step();
  Runner().onGround = 1;
  Step();
  EXPECT_EQ(Active(), Get<AbilityRun>(AbilityKind::Run));
}

TEST_F(MovementAbilitiesTest, ThePowerDashEndsByWhatLiesBelowAndAhead) {
  struct Case {
    const char* what;
    std::vector<Record> boxes;
    // None stands for a dash that ends by its time and goes on as its own fall; the other values
    // name the ability it hands over to.
    AbilityKind expected;  // None: its own fall
  };
  // The runner stands at (2, 0, 1); the boxes' full size is their scale.
  const auto box = [](const char* name, float x, float z, float sx, float sz) {
    return Record("Collision", name)
        .Text("CollisionShape", "Box")
        .Text("CollisionMaterial", "coll_ground")
        .At(x, 0, z)
        .Scaled(sx, 4, sz);
  };
  // A box reaches half its height above its centre. The first floor's top is 0.4 + 0.2 = 0.6,
  // which is 0.4 below the runner's 1 and inside the limit of 0.5; the second's is 0.3, or 0.7
  // below. The low step reaches from 0.8 to 1.2, the wall from 0 to 4.
  const Case cases[] = {
      {"ground 0.4 below", {box("floor", 2, 0.4f, 20, 0.4f)}, AbilityKind::Fall},
      {"ground 0.7 below is too far", {box("floor", 2, 0.1f, 20, 0.4f)}, AbilityKind::None},
      {"a low obstacle ahead", {box("step", 3, 1.0f, 1.5f, 0.4f)}, AbilityKind::StumbleJump},
      {"a wall ahead", {box("wall", 3, 2.0f, 1.5f, 4)}, AbilityKind::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadRunner("dash", c.boxes);
    // The stumble jump's movement is its own; a stand-in of its class receives the request.
    auto stumble = std::make_shared<AbilityStumbleJump>(nullptr, &Runner(), &Abilities());
    Abilities().AddAbility(stumble);
    Jump();
    Runner().onGround = 0;
    Abilities().OnPress();
    auto* dash = Get<AbilityDashPower>(AbilityKind::SuperAbility);
    ASSERT_EQ(Active(), dash);
    // Near ground ends a dash that has just begun, so that case starts at 0. The others start at
    // 0.5, so the next step is past the dash's time and what lies ahead decides how it goes on.
    dash->elapsed = c.expected == AbilityKind::Fall ? 0.0f : 0.5f;
    Step();
    if (c.expected == AbilityKind::None) {
      EXPECT_EQ(Active(), dash);
      EXPECT_EQ(dash->phase, AbilityDashPower::kFalling);
    } else {
      EXPECT_EQ(Active(), Abilities().GetAbility(c.expected).get());
      EXPECT_FALSE(dash->IsRunning());
      // The dash switched gravity off and has to switch it on again on whichever way it ends.
      EXPECT_EQ(Runner().gravityEnabled, 1);
    }
    // The chunk leaves the track first, then the level goes. The new RecordLevel is needed because
    // the next LoadRunner adds the same records again.
    ReleaseChunk();
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

TEST_F(MovementAbilitiesTest, EnteringIdleAgainRestartsItAndPressesDoNothing) {
  struct Case {
    AbilityEvent event;
    AbilityKind kind;
    std::int32_t label;
  };
  for (const Case& c : {Case{AbilityEvent::EnterIdle, AbilityKind::Idle, 1},
                        Case{AbilityEvent::EnterIdleAerial, AbilityKind::IdleAerial, 6}}) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    LoadRunner();
    ASSERT_TRUE(Abilities().RequestAbility(c.event));
    Ability* idle = Abilities().GetAbility(c.kind).get();
    ASSERT_EQ(Active(), idle);
    EXPECT_EQ(Runner().idle, 1);
    EXPECT_EQ(Label(), c.label);
    EXPECT_TRUE(Shown("idleFx", 14));
    Abilities().Update();
    // One update of a 0.1 s frame. A time other than zero is needed here, or the restart below
    // could not be seen.
    EXPECT_EQ(idle->TimeInState(), 100u);

    // Set to another value so that the label after the second request can come from nothing but
    // the restart.
    Runner().visual->SetStateLabel(0);
    ASSERT_TRUE(Abilities().RequestAbility(c.event));
    EXPECT_EQ(Active(), idle);
    EXPECT_EQ(idle->TimeInState(), 0u) << "restarted";
    EXPECT_EQ(Label(), c.label);
    // A restart leaves the state and enters it again, so the flag and the effect must be set once
    // more at its end.
    EXPECT_EQ(Runner().idle, 1);
    EXPECT_TRUE(Shown("idleFx", 14));

    Abilities().OnPress();
    Step();
    EXPECT_EQ(Active(), idle);
    // A press cannot end the idle state, but a request for the run does, and leaving it clears the
    // flag and the effect.
    ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::Run}));
    EXPECT_EQ(Runner().idle, 0);
    EXPECT_TRUE(Hidden("idleFx"));
    ReleaseChunk();
    harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
}

}  // namespace
}  // namespace characters_test
