// The stumbles, the death and the revive flight, made from writer-made definitions on a loaded
// level. The controller's physics-step part (ProcessQueues) and its frame update stand in for the
// character's step and frame; the tests set the ground flags the motion would set. The run's rules,
// screens, boosters, buddies and HUD are recording fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Cameras/CameraManager.h"
#include "Buddies/BuddyService.h"
#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityBounce.h"
#include "Characters/AbilityDie.h"
#include "Characters/AbilityFall.h"
#include "Characters/AbilityJump.h"
#include "Characters/AbilityMultiJump.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStumble.h"
#include "Characters/AbilityStumbleJumpPanel.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/MoveHelper.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "GameLevel/LevelDefinition.h"
#include "Profile/MissionManager.h"
#include "testkit/RoleFakes.h"
#include "testkit/SoundLayer.h"

namespace characters_test {
namespace {

using Names = std::vector<std::string>;
using Calls = std::vector<std::string>;

// Indices into the run's statistics, passed to GetStat, AddStat and ResetStat. kStatRings is the
// count that Hit sets; the number of rings picked up has an index of its own in the ring test.
constexpr std::int32_t kStatRings = 0;
constexpr std::int32_t kStatHits = 16;
constexpr std::int32_t kStatDeaths = 17;
// Serves twice in LoadRunner, as the chunk's default speed and as the revive flight's speed. Most
// expected speeds and times in the tests are worked out from 10, so changing it means recomputing
// those literals.
constexpr float kChunkSpeed = 10.0f;

// Loads one runner on one chunk and swaps the level's services for fakes that write into a single
// shared list, calls_. Because boosters, HUD, screens and mode share that list, one comparison
// checks the order of calls across all of them. A test triggers an event with Hit or a request,
// moves time with Frame plus Update or Step, or with Wait, and then looks at the active ability,
// the runner's fields and the calls.
class DamageAbilitiesTest : public CharacterLevel {
 protected:
  // The boosters the level reaches, their stops, switches and starts recorded in the calls.
  class Boosters : public testkit::QuietBoosters {
   public:
    // Keeps a reference to the fixture's list and owns nothing, so the list has to exist before
    // the fake and outlast it.
    explicit Boosters(Calls& calls) : calls_(calls) {}
    void StopBoosters(std::int32_t mode) override { calls_.push_back("stop boosters " + std::to_string(mode)); }
    void SetBoostersEnabled(bool on) override { calls_.push_back(on ? "boosters on" : "boosters off"); }
    // Writes type, source and whole seconds, the fraction being cut off by the cast: type 0 from
    // source 4 for 3.0 s becomes "booster 0 4 3".
    void ActivateBooster(std::int32_t type, std::int32_t source, float seconds) override {
      calls_.push_back("booster " + std::to_string(type) + " " + std::to_string(source) + " " +
                       std::to_string(static_cast<int>(seconds)));
    }

   private:
    Calls& calls_;
  };

  // The HUD the level reaches: its timer, buttons and end fade recorded in the calls.
  class Hud : public testkit::RecordingHud {
   public:
    explicit Hud(Calls& calls) : calls_(calls) {}
    void SetBoosterTimerVisible(bool on) override { calls_.push_back(on ? "timer shown" : "timer hidden"); }
    void UpdateBoosterButtons(bool on) override { calls_.push_back(on ? "buttons allowed" : "buttons disallowed"); }
    void BeginEndFade() override { calls_.push_back("end fade"); }

   private:
    Calls& calls_;
  };

  // The screens the level reaches: the revive pop-up recorded in the calls.
  class Screens : public testkit::RecordingScreens {
   public:
    explicit Screens(Calls& calls) : calls_(calls) {}
    void OpenRevivePopUp(const ReviveOffer& offer) override {
      calls_.push_back("revive pop-up " + std::to_string(offer.kind));
    }

   private:
    Calls& calls_;
  };

  // The run's rules the level reaches: the countdown freezes and the sequence camera recorded in the
  // calls (the camera's level 1 counts as enabled), the bonus level's start once a test asks.
  class Mode : public testkit::PassThroughMode {
   public:
    // Takes the whole fixture and not just the list, because the freezes also need the fixture's
    // token counter. Calls that are not overridden go on to the given game mode.
    Mode(RunMode& game, DamageAbilitiesTest& test) : PassThroughMode(game), test_(test) {}
    // Writes the token before raising the counter, so the text and the returned value agree: the
    // first freeze of a test writes "freeze 7" and returns 7, the next one 8. A matching "unfreeze
    // 7" then proves that the same freeze was given back.
    std::int32_t AddTimerFreeze() override {
      test_.calls_.push_back("freeze " + std::to_string(test_.nextToken_));
      return test_.nextToken_++;
    }
    void RemoveTimerFreeze(std::int32_t token) override { test_.calls_.push_back("unfreeze " + std::to_string(token)); }
    void SetLevelCamera(std::int32_t level, bool on, std::int32_t blend) override {
      test_.calls_.push_back("camera " + std::to_string(level) + (on ? " on " : " off ") + std::to_string(blend));
    }
    // With camera 1 alone reported as enabled, code that switches off the enabled cameras leaves
    // exactly one trace, "camera 1 off" and its blend.
    bool IsLevelCameraEnabled(std::int32_t level) const override { return level == 1; }
    // Goes to the real mode unless a test sets recordBonusLevel; with the flag set the start is
    // written down and does not happen, so the level under test stays loaded.
    void StartFlyBonusLevel() override {
      if (recordBonusLevel)
        test_.calls_.push_back("bonus level");
      else
        PassThroughMode::StartFlyBonusLevel();
    }
    bool recordBonusLevel = false;

   private:
    DamageAbilitiesTest& test_;
  };

  // The game's buddies, but for the ability the test makes fire.
  class Buddies : public BuddyService {
   public:
    // Bound to the fixture's effectiveBuddy_ by reference, so a test changes the effective ability
    // between cases by assigning that field, without installing a new fake.
    explicit Buddies(const std::int32_t& effective) : effective_(effective) {}
    bool IsAbilityEffective(std::int32_t type) override { return type == effective_; }

   private:
    const std::int32_t& effective_;
  };

  // The members are already built when this body runs, and no level is loaded yet, so the level
  // meets the fakes from its first call on.
  DamageAbilitiesTest() {
    harness_.UseBoosters(boosters_);
    harness_.UseHud(hud_);
    harness_.UseScreens(screens_);
    harness_.UseMode(mode_);
    harness_.UseBuddies(buddies_);
  }
  // LoadRunner puts a chunk of the level into the track's list. This body runs before the members
  // and the base class are destroyed, so the list is empty by the time the level goes. The
  // instance is tested for null because a test may end with no level.
  ~DamageAbilitiesTest() override {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
  }

  // A Vexil that runs, has the super ability given (none for an empty name) and all the forced
  // abilities listed, on a current chunk of speed 10 whose ground lies at 0.
  void LoadRunner(const char* super = "multi",
                  Names forced = {"jump", "fall", "stumble", "stumbleJump", "panel", "die", "revive"}) {
    // All records have to be in level_ before Load reads them. The void return type is needed as
    // well: the ASSERT macros below expand to a plain return and do not compile in a function that
    // returns a value.
    Record definition = Record("MainCharacterDef", "Vexil")
                            .Text("ShapeDef", "capsule.xml")
                            .Float("Mass", 3.0f)
                            .Paths("DefaultAbility", {"run"})
                            .Paths("ForcedAbilities", forced);
    // The test reads the first character, so an empty string leaves the SuperAbility entry out
    // altogether; a null pointer is not accepted.
    if (*super) definition.Paths("SuperAbility", {super});
    level_.AddToLibrary("lMainCharacters", definition);
    level_.Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", kChunkSpeed));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "jump").Text("abilityType", "Jump").Float("height", 2));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("AbilityDef", "multi").Text("abilityType", "MultiJump").Int("jumpsCount", 3));
    level_.Add(Record("AbilityDef", "stumble")
                   .Text("abilityType", "Stumble")
                   .Float("stumbleTime", 1.5f)
                   .Float("stumbleSpeedFactor", 0.5f)
                   .Float("stumbleUntouchTime", 0.3f));
    level_.Add(Record("AbilityDef", "stumbleJump")
                   .Text("abilityType", "StumbleJump")
                   .Float("stumbleJumpHeight", 1.5f)
                   .Float("stumbleJumpHorizontalSpeedReturnTime", 0.5f));
    level_.Add(Record("AbilityDef", "panel")
                   .Text("abilityType", "StumbleJumpPanel")
                   .Float("speed", 1.0f)
                   .Float("stumbleUntouchTime", 0.2f)
                   .Float("heightMul", 0.5f)
                   .Float("heightJump", 1.0f)
                   .Float("maxHeightJump", 3.0f)
                   .Int("cameraDisableTime", 700));
    // These figures drive the death tests: a knock-back of 10 * 0.5 = 5 backwards, a stop after
    // 300 ms when no throw-up is made, a sideways goal of 3, and an end after 1000 ms.
    level_.Add(Record("AbilityDef", "die")
                   .Text("abilityType", "Die")
                   .Float("dieThrowUpHeight", 2.0f)
                   .Float("dieDuration", 1000.0f)
                   .Float("dieDurationSpeed0", 300.0f)
                   .Float("dieSpeedMultiplier", 0.5f)
                   .Float("diePositionFrontal", 3.0f));
    // With the ground at 0 the flight height is 4, so a rise from 0 at 8 per second takes half a
    // second. The magnet's 3 s decide how far the level flight goes.
    level_.Add(Record("AbilityDef", "revive")
                   .Text("abilityType", "ReviveFlight")
                   .Float("speed", kChunkSpeed)
                   .Float("reviveFlightHeightFromTheGround", 4.0f)
                   .Float("reviveFlightResurrectionSpeed", 8.0f)
                   .Float("reviveFlightMagnetTime", 3.0f)
                   .Float("reviveFlightInvincibilityTime", 2.0f));
    // The lower boundary is the lowest height a revive starts from, gravity sets how long the fall
    // from the flight height lasts, and the fade period is taken off the rise to time the fade
    // into the bonus level.
    level_.Add(Record("GlobalParams", "settings")
                   .Float("LowerBoundary", -5.0f)
                   .Float("Gravity", 10.0f)
                   .Int("GUIWinFadeScreenPeriod", 100));
    level_.Add(Placement());
    ASSERT_TRUE(level_.Load(harness_));
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    ChunkGridNode* chunk = harness_.Find<ChunkGridNode>("chunk");
    ASSERT_NE(chunk, nullptr);
    // Makes the chunk the current one by hand: it is the first entry of the track's list and the
    // index points at it. The destructor and Reload take it out again.
    chunks->CurrentTrack().loaded.push_back(chunk);
    chunks->CurrentTrack().currentIndex = 0;
    // The revive tests place the death at 30. Ground height 0 there is what makes the flight
    // height of 4 above the ground also the absolute height 4 they expect.
    ASSERT_EQ(chunk->EvaluateAt(30.0f), 0.0f);
    // Starts on the ground at the chunk's speed with a frame of 0.1 s. Tests that never call Frame
    // themselves, such as the stumble jump's, rely on that 0.1 s in their numbers.
    Runner().onGround = 1;
    Runner().velocity[0] = kChunkSpeed;
    Frame(0.1f);
    // The price of 10 is covered by a purse of 100. This purse is separate from the run's ring
    // count, which Hit sets and which decides between a stumble and a death.
    config_.revivePrices = {10};
    SetRings(currencies_, 100);
    // Every test starts out of the run. The list is cleared last so that nothing recorded during
    // the set-up shows up in a test's expected calls.
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
    calls_.clear();
  }

  // Sets the frame time in both units and lets no time pass itself; the value holds for every
  // later Update and Step until the next Frame. Adding 0.5 rounds to the nearest microsecond,
  // where the bare cast would cut a value just below a whole one down by one.
  void Frame(float seconds) {
    harness_.FrameState().frameTimeS = seconds;
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f + 0.5f);
  }
  // Milliseconds on the application clock.
  void Wait(std::int64_t ms) { harness_.FrameState().clockMs += ms; }
  AbilitiesMgr& Abilities() { return *Runner().abilities; }
  // The physics step's part, and the frame's.
  void Step() { Abilities().ProcessQueues(); }
  // Runs the frame update alone: no Step, and the application clock stands still. Abilities that
  // count in Step or by the clock need Step or Wait instead.
  void Update(int frames = 1) {
    for (int i = 0; i < frames; ++i) Abilities().Update();
  }
  Ability* Active() { return Abilities().GetActiveAbility(); }
  // Gives a bare pointer that owns nothing; the manager's list holds the ability. Fetch it again
  // after Reload, which replaces the level.
  template <class T>
  T* Get(AbilityKind kind) {
    return kiv::Cast<T>(Abilities().GetAbility(kind).get());
  }
  std::int32_t Label() { return Runner().visual->GetRequestedLabel(); }
  // Resets before adding, since AddStat adds to what is there, so the run holds exactly the given
  // rings when the hit lands. For a runner that is not invincible and whose active ability lets
  // hits through, more than 0 leads to a stumble and 0 to the death.
  void Hit(float rings) {
    stats_.ResetStat(kStatRings);
    stats_.AddStat(kStatRings, rings);
    Abilities().RequestAbility(AbilityEvent::Hit);
  }
  // A fresh level (the chunk goes back to it first).
  void Reload() {
    // The track's list is emptied while the level still stands, then the level is destroyed, and a
    // new empty record set replaces the old one. The HasLevel check lets a loop call this before
    // its first load.
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
    if (harness_.HasLevel()) harness_.DestroyLevel();
    level_ = level_test::RecordLevel();
  }
  // Takes the first entry's key afresh in each round, because removing an entry changes the
  // container. Tests call it between hits, as the invincibility from one hit would otherwise
  // swallow the next.
  void DropInvincibility() {
    while (Abilities().IsInvincible()) Abilities().RemoveInvincibility(Abilities().Invincibility().begin()->first);
  }
  // The qualified name picks the Entity overload without arguments; Character has another
  // GetPosition that takes a float and fills an array.
  const float* Position() { return Runner().Entity::GetPosition(); }
  void PlaceAt(float x, float y, float z) {
    const float position[3] = {x, y, z};
    Runner().SetPosition(position);
  }

  MissionManager missions_;
  // Stands before the fakes because they keep references to it. Members are built in this order
  // and destroyed in reverse, so the list outlives every fake declared after it.
  Calls calls_;
  Boosters boosters_{calls_};
  Hud hud_{calls_};
  Screens screens_{calls_};
  std::int32_t nextToken_ = 7;
  std::int32_t effectiveBuddy_ = -1;
  // Fetches the harness's own mode while that is still the one served; the constructor's body
  // installs this wrapper afterwards. Fetched later, the call would no longer give the mode to
  // pass on to.
  Mode mode_{harness_.Services().Mode(), *this};
  Buddies buddies_{effectiveBuddy_};
};

TEST_F(DamageAbilitiesTest, DefinitionsReadTheirParametersAndBecomeTheirAbilities) {
  LoadRunner();
  const NewAbilityDef* stumble = harness_.Find<NewAbilityDef>("stumble");
  EXPECT_EQ(stumble->stumbleTime, 1.5f);
  EXPECT_EQ(stumble->stumbleSpeedFactor, 0.5f);
  EXPECT_EQ(stumble->stumbleUntouchTime, 0.3f);
  const NewAbilityDef* hop = harness_.Find<NewAbilityDef>("stumbleJump");
  EXPECT_EQ(hop->stumbleJumpHeight, 1.5f);
  EXPECT_EQ(hop->stumbleJumpHorizontalSpeedReturnTime, 0.5f);
  const NewAbilityDef* panel = harness_.Find<NewAbilityDef>("panel");
  EXPECT_EQ(panel->stumbleUntouchTime, 0.2f);
  EXPECT_EQ(panel->heightMul, 0.5f);
  EXPECT_EQ(panel->heightJump, 1.0f);
  EXPECT_EQ(panel->maxHeightJump, 3.0f);
  // LoadRunner writes 700 for the panel, so the 0 here shows that the entry is passed over for
  // this type. The same 0 appears as the blend in the panel test's "camera 1 off 0".
  EXPECT_EQ(panel->cameraDisableTime, 0u) << "not read for the panel: the default blend";
  const NewAbilityDef* die = harness_.Find<NewAbilityDef>("die");
  EXPECT_EQ(die->dieThrowUpHeight, 2.0f);
  EXPECT_EQ(die->dieDuration, 1000.0f);
  EXPECT_EQ(die->dieDurationSpeed0, 300.0f);
  EXPECT_EQ(die->dieSpeedMultiplier, 0.5f);
  EXPECT_EQ(die->diePositionFrontal, 3.0f);
  const NewAbilityDef* revive = harness_.Find<NewAbilityDef>("revive");
  EXPECT_EQ(revive->reviveFlightHeightFromTheGround, 4.0f);
  EXPECT_EQ(revive->reviveFlightResurrectionSpeed, 8.0f);
  EXPECT_EQ(revive->reviveFlightMagnetTime, 3.0f);
  EXPECT_EQ(revive->reviveFlightInvincibilityTime, 2.0f);
  // The stumble's parameters belong to its type alone.
  EXPECT_EQ(harness_.Find<NewAbilityDef>("die")->stumbleTime, 0.0f);

  const auto& list = Abilities().Abilities();
  // One default ability, one super ability and seven forced ones. Jump and fall head the forced
  // list, which puts the stumble at index 4 and the others after it in the order given to
  // LoadRunner.
  ASSERT_EQ(list.size(), 9u);
  EXPECT_TRUE(kiv::IsKindOf<AbilityStumble>(list[4].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityStumbleJump>(list[5].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityStumbleJumpPanel>(list[6].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityDie>(list[7].get()));
  EXPECT_TRUE(kiv::IsKindOf<AbilityReviveFlight>(list[8].get()));
  EXPECT_EQ(Abilities().GetAbility(AbilityKind::Bounce), list[6]) << "the panel is a bounce";
}

TEST_F(DamageAbilitiesTest, AStumblePressedBeforeItsUntouchTimeGoesOnAndAfterItJumps) {
  LoadRunner();
  Hit(5);
  auto* stumble = Get<AbilityStumble>(AbilityKind::Stumble);
  ASSERT_EQ(Active(), stumble);
  // The stumble is active within the request itself, with no Update needed, and the speed drops
  // from 10 to 5 at the same moment.
  EXPECT_FLOAT_EQ(Runner().velocity[0], kChunkSpeed * 0.5f);
  EXPECT_EQ(Label(), 7);
  EXPECT_EQ(stats_.GetStat(kStatRings), 0.0f);

  // From here each Update is 0.1 s. Two of them give 0.2 s, short of the untouch time of 0.3 s;
  // the third reaches it and the next press counts.
  Frame(0.1f);
  Update(2);
  Abilities().OnPress();
  EXPECT_EQ(Active(), stumble) << "0.2 s: too early";
  Update();
  Abilities().OnPress();
  EXPECT_EQ(Active(), Get<AbilityJump>(AbilityKind::Jump)) << "0.3 s: a jump";
  EXPECT_FALSE(stumble->IsRunning());
  EXPECT_FLOAT_EQ(Runner().velocity[0], kChunkSpeed) << "the chunk's speed back";

  // The hit's own second of invincibility is gone; the stumble's runs its 1.5 s.
  Update(8);
  // Eleven updates since the hit: three before the jump and eight after. The invincibility lives
  // on although the press has already ended the stumble that gave it.
  EXPECT_TRUE(Abilities().IsInvincible()) << "1.1 s";
  Update(3);
  EXPECT_TRUE(Abilities().IsInvincible()) << "1.4 s";
  Update(2);
  EXPECT_FALSE(Abilities().IsInvincible()) << "1.6 s";
}

TEST_F(DamageAbilitiesTest, AStumbleConsumesHitsAndEnemiesThenRunsOnAfterItsTime) {
  LoadRunner();
  // The runner has no plain bounce of its own. Adding one gives the enemy contact below something
  // it could start, so the check that it is not running tests the stumble's consuming and not a
  // missing ability.
  auto bounce = std::make_shared<AbilityBounce>(nullptr, &Runner(), &Abilities());
  Abilities().AddAbility(bounce);
  Hit(5);
  auto* stumble = Get<AbilityStumble>(AbilityKind::Stumble);
  ASSERT_EQ(Active(), stumble);
  // Without invincibility a second hit with no rings would kill, and an enemy would bounce.
  DropInvincibility();
  Hit(0);
  Abilities().RequestAbility(AbilityEvent::EnemyContact, std::make_unique<AbilityBounce::Parameters>());
  EXPECT_EQ(Active(), stumble);
  EXPECT_EQ(stats_.GetStat(kStatHits), 1.0f) << "the first hit only";
  EXPECT_FALSE(bounce->IsRunning());

  // An eighth of a second is exact in binary, so twelve frames add up to exactly 1.5 s without
  // rounding drift. The stumble is still active at that limit and ends with the thirteenth frame,
  // at 1.625 s.
  Frame(0.125f);
  // Ending on the ground is what makes the run follow; a Continue in the air leads to the fall, as
  // the revive flight's test shows.
  Runner().onGround = 1;
  Update(12);
  EXPECT_EQ(Active(), stumble) << "1.5 s";
  Update();
  auto* run = Get<AbilityRun>(AbilityKind::Run);
  EXPECT_EQ(Active(), run);
  // The run tells the two ways of entering it apart: 1 here for a Continue, 0 when it starts from
  // the stumble jump's landing.
  EXPECT_EQ(run->continued, 1) << "a Continue";
}

// The runner moves at 7 and the chunk at 10, so the expected speeds show which one is used. In the
// finite level the stumble runs at 5, half of the chunk's 10 and not half of 7, and the jump takes
// up 10. In the boss level 7 stays throughout.
TEST_F(DamageAbilitiesTest, ABossMissionKeepsTheSpeedThroughAStumble) {
  struct Case {
    std::int32_t levelType;
    float during, after;
  };
  for (const Case& c : {Case{LevelDefinition::kBoss, 7.0f, 7.0f}, Case{LevelDefinition::kFinite, 5.0f, 10.0f}}) {
    SCOPED_TRACE(c.levelType);
    Reload();
    LevelDefinition definition;
    definition.levelType = c.levelType;
    // The mission's definition is set before the load, so the level type is in place when the
    // runner is made.
    missions_.SetCurrentLevelDefinition(definition);
    LoadRunner();
    Runner().velocity[0] = 7.0f;
    Hit(5);
    ASSERT_EQ(Active(), Get<AbilityStumble>(AbilityKind::Stumble));
    EXPECT_FLOAT_EQ(Runner().velocity[0], c.during);
    // One frame of 0.4 s passes the untouch time of 0.3 s, so the single press below already
    // jumps.
    Frame(0.4f);
    Update();
    Abilities().OnPress();
    ASSERT_EQ(Active(), Get<AbilityJump>(AbilityKind::Jump));
    EXPECT_FLOAT_EQ(Runner().velocity[0], c.after);
  }
}

// Two clocks matter here. How long the hop has lasted follows the application clock, moved by
// Wait, while the speed comes back by the frame time in each Step.
TEST_F(DamageAbilitiesTest, AStumbleJumpRunsAt201MsOnTheGroundOrOnItsFirstLanding) {
  LoadRunner();
  ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::StumbleJump}));
  auto* hop = Get<AbilityStumbleJump>(AbilityKind::StumbleJump);
  ASSERT_EQ(Active(), hop);
  EXPECT_EQ(Runner().velocity[0], 0.0f);
  EXPECT_EQ(Runner().motionMode, 1);
  EXPECT_EQ(Runner().arcHeight, 1.5f);
  EXPECT_EQ(Label(), 7);
  EXPECT_EQ(hop->phase, AbilityStumbleJump::kTakingOff);

  // Never off the ground: still hopping at 200 ms, running at 201; the speed comes back at 10 / 0.5 s.
  Runner().onGround = 1;
  Wait(200);
  Step();
  EXPECT_EQ(Active(), hop);
  // 10 over 0.5 s is 20 per second, and one step of 0.1 s gives 2. The 200 ms of Wait do not enter
  // this number: at 20 per second they would have made it 4.
  EXPECT_FLOAT_EQ(Runner().velocity[0], 2.0f);
  Wait(1);
  Step();
  auto* run = Get<AbilityRun>(AbilityKind::Run);
  ASSERT_EQ(Active(), run);
  EXPECT_EQ(run->continued, 0) << "a landing";
  // The limit is passed at 201 ms and not at 200, and the hop ends in kStopped, from where the
  // next request starts it again.
  EXPECT_EQ(hop->phase, AbilityStumbleJump::kStopped);

  // Off the ground: airborne until the first frame back on it, however long that takes.
  ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::StumbleJump}));
  // Leaving the ground once moves the hop to kAirborne. From then on the 200 ms limit no longer
  // ends it, which the wait of 1000 ms below shows.
  Runner().onGround = 0;
  Step();
  EXPECT_EQ(hop->phase, AbilityStumbleJump::kAirborne);
  Wait(1000);
  Step();
  Abilities().RequestAbility(AbilityEvent::EnemyContact, std::make_unique<AbilityBounce::Parameters>());
  EXPECT_EQ(Active(), hop) << "an enemy's touch is consumed";
  Runner().onGround = 1;
  Step();
  EXPECT_EQ(Active(), run);
  // Three steps at 2 each would have brought back just 6, so the full 10 comes with the end of the
  // hop and not from the gradual return.
  EXPECT_FLOAT_EQ(Runner().velocity[0], kChunkSpeed);

  // A press hands on to the super ability.
  ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::StumbleJump}));
  // No time passes between the request and the press: unlike the stumble and the panel, the hop
  // has no untouch time to wait for.
  Abilities().OnPress();
  EXPECT_EQ(Active(), Get<AbilityMultiJump>(AbilityKind::SuperAbility));
}

TEST_F(DamageAbilitiesTest, AStumbleJumpPressWithoutASuperAbilityIsIgnored) {
  LoadRunner("", {});
  // Alone in the list, the run has no second ability to name.
  Reload();
  // A runner whose whole list is the stumble jump, given as the default ability. With no super
  // ability there is nothing a press could hand on to.
  level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                             .Text("ShapeDef", "capsule.xml")
                                             .Float("Mass", 3.0f)
                                             .Paths("DefaultAbility", {"stumbleJump"}));
  level_.Add(Record("AbilityDef", "stumbleJump").Text("abilityType", "StumbleJump").Float("stumbleJumpHeight", 1.5f));
  level_.Add(Placement());
  ASSERT_TRUE(level_.Load(harness_));
  // Pins the premise of the test: any second ability in the list could change what the press does.
  ASSERT_EQ(Abilities().Abilities().size(), 1u);
  ASSERT_TRUE(Abilities().RequestAbilityKind({nullptr, AbilityKind::StumbleJump}));
  auto* hop = kiv::Cast<AbilityStumbleJump>(Active());
  ASSERT_NE(hop, nullptr);
  Abilities().OnPress();
  EXPECT_EQ(Active(), hop);
  // The press must not stop the hop half-way either, so the running flag and the phase are checked
  // besides the active ability.
  EXPECT_TRUE(hop->IsRunning());
  EXPECT_EQ(hop->phase, AbilityStumbleJump::kTakingOff);
}

TEST_F(DamageAbilitiesTest, AStumbleJumpPanelBouncesStumblingAndAPressAfterItsUntouchTimeJumps) {
  LoadRunner();
  auto parameters = std::make_unique<AbilityBounce::Parameters>();
  // The panel is to carry the runner 4 units forward. Both the arc's time and its height below are
  // checked against this distance.
  parameters->offset[0] = 4.0f;
  parameters->clearArcOnCancel = 1;
  Abilities().RequestAbility(AbilityEvent::StumbleJumpPanel, std::move(parameters));
  auto* panel = Get<AbilityStumbleJumpPanel>(AbilityKind::StumbleJumpPanel);
  ASSERT_EQ(Active(), panel);
  EXPECT_EQ(panel->mode, AbilityBounce::kArc);
  EXPECT_FLOAT_EQ(panel->duration, 0.4f) << "4 units at 10 per second";
  // Agrees with the distance of 4 times heightMul 0.5, which stays below maxHeightJump 3. The
  // runner's bounceHeight below equals heightJump.
  EXPECT_FLOAT_EQ(panel->arcHeight, 2.0f);
  EXPECT_EQ(Runner().bounceHeight, 1.0f);
  EXPECT_EQ(Label(), 7) << "stumbling, not jumping";
  EXPECT_EQ(calls_, (Calls{"camera 1 off 0"}));

  Abilities().RequestAbility(AbilityEvent::EnemyContact, std::make_unique<AbilityBounce::Parameters>());
  EXPECT_EQ(Active(), panel);
  Frame(0.1f);
  // The panel counts its time in Step, where the stumble counts in Update. One step of 0.1 s is
  // too early for a press; the second reaches the untouch time of 0.2 s.
  Step();
  EXPECT_FLOAT_EQ(Runner().velocity[0], 10.0f);
  Abilities().OnPress();
  EXPECT_EQ(Active(), panel) << "0.1 s: too early";
  Step();
  Abilities().OnPress();
  EXPECT_EQ(Active(), Get<AbilityJump>(AbilityKind::Jump)) << "0.2 s: a jump";
}

// Follows one death from the hit to the revive offer: the state set at once, the throw-up and
// slide while it runs, and what is undone when its 1000 ms are over.
TEST_F(DamageAbilitiesTest, ADefeatKnocksBackThrowsUpAndOpensTheReviveOfferAfterItsDuration) {
  LoadRunner();
  bool died = false;
  Manager().died->Connect([&] { died = true; });
  // Index 0 is the way forward, 1 the sideways place and 2 the height. Starting sideways at 0
  // makes the drift towards diePositionFrontal, 3, easy to read.
  PlaceAt(12.0f, 0.0f, 0.5f);
  Hit(0);
  auto* die = Get<AbilityDie>(AbilityKind::Die);
  ASSERT_EQ(Active(), die);
  EXPECT_TRUE(died);
  EXPECT_EQ(Manager().inputEnabled, 0);
  EXPECT_EQ(Manager().deathPosition[0], 12.0f);
  EXPECT_EQ(Runner().idle, 1);
  EXPECT_EQ(Label(), 13);
  EXPECT_FLOAT_EQ(Runner().velocity[0], -5.0f) << "knocked back at half the chunk's speed";
  EXPECT_EQ(Runner().motionMode, 1);
  EXPECT_EQ(Runner().arcHeight, 2.0f);
  EXPECT_EQ(Runner().breakBreakablesForward, 0);
  EXPECT_EQ(stats_.GetStat(kStatDeaths), 1.0f);
  // The order is part of the check, and 7 is the first token the fake mode gives out. The same
  // token has to come back when the death ends.
  EXPECT_EQ(calls_, (Calls{"stop boosters 0", "freeze 7", "boosters off", "timer hidden", "buttons disallowed"}));
  CameraManager* cameras = CameraManager::Instance();
  ASSERT_NE(cameras, nullptr);
  EXPECT_TRUE(cameras->IsGameplayFreeze());
  // Every event is the death's.
  Abilities().RequestAbility(AbilityEvent::LevelWon);
  // The death holds on to an event that would otherwise end the run's play, so the later checks
  // still find it active.
  EXPECT_EQ(Active(), die);

  // Half-way through the throw-up's rise the drift is half done; the knock-back holds on the ground
  // only for the first frame.
  Frame(0.1f);
  // arcTimeOffset is negative and its negated value is the time of the rise, so the test places
  // the arc by writing arcElapsed: half of the rise here, three times the rise further down.
  Runner().arcElapsed = -Runner().arcTimeOffset / 2.0f;
  Update();
  // 0.75 is a quarter of the way from 0 to 3. With the arc far past its rise the second frame
  // stands at the full 3 and does not overshoot.
  EXPECT_FLOAT_EQ(Position()[1], 0.75f);
  EXPECT_FLOAT_EQ(Runner().velocity[0], -5.0f);
  Runner().arcElapsed = -Runner().arcTimeOffset * 3.0f;
  Runner().onGround = 1;
  Update();
  EXPECT_FLOAT_EQ(Position()[1], 3.0f);
  EXPECT_FLOAT_EQ(Runner().velocity[0], 0.0f) << "sliding on the ground";
  // The runner has not moved forward or back although its velocity was -5, since nothing in this
  // test turns velocity into movement.
  EXPECT_EQ(Position()[0], 12.0f);

  // Cleared so that the list below holds just what the end of the death does.
  calls_.clear();
  // Two frames went before, so seven more make 900 ms; the tenth reaches dieDuration, 1000 ms, and
  // ends the death.
  Update(7);
  EXPECT_EQ(Active(), die) << "900 ms";
  Update();
  EXPECT_EQ(Active(), nullptr) << "nothing follows until the revive";
  // The countdown is released before the pop-up opens, and input and the camera are given back as
  // well, so the offer appears with the death fully undone.
  EXPECT_EQ(calls_, (Calls{"unfreeze 7", "revive pop-up 0"}));
  EXPECT_EQ(Manager().inputEnabled, 1);
  EXPECT_FALSE(cameras->IsGameplayFreeze());
}

// The collectibles ask whether the runner is dying through the level's runner, which the characters
// library serves (as in the game, so in the harness): a ring within reach stays
// waiting while the death runs, and is collected once it is over.
TEST_F(DamageAbilitiesTest, ADyingRunnerCollectsNothingUntilItsDeathIsOver) {
  // Added ahead of LoadRunner, which keeps what is already in level_ and loads everything
  // together.
  level_.Add(Record("deco", "ringModel"));
  level_.Add(Record("CollectibleTemplate", "ring")
                 .Path("ObjectDeco", "ringModel")
                 .Float("CollectionDistance", 2.0f)
                 .Text("CollectionSound", "none")
                 .Int("Score", 10)
                 .Text("Type", "Ring")
                 .Bool("IsCanConvert", false)
                 .Int("MagnetMask", 1));
  LoadRunner();
  PlaceAt(12.0f, 0.0f, 0.5f);
  auto* ring =
      kiv::Cast<CollectibleEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<CollectibleDef>("ring")));
  ASSERT_NE(ring, nullptr);
  float at[3];
  Runner().GetPosition(0.0f, at);
  // The cast reaches Entity's SetPosition with the extra flag. The ring stands exactly on the
  // runner, well within its collection distance of 2, so distance cannot be why it is not
  // collected.
  static_cast<Entity*>(ring)->SetPosition(at, 1);
  ring->Reset(1);
  ASSERT_TRUE(ring->Activate());
  // A different statistic from kStatRings: Hit resets that one, while this one counts the rings
  // picked up and stays 0 until the ring is really collected.
  constexpr std::int32_t kStatRingsPicked = 3;

  Hit(0);
  ASSERT_EQ(Active(), Get<AbilityDie>(AbilityKind::Die));
  ring->Update();
  EXPECT_EQ(ring->state, CollectibleEntity::kWaiting) << "the dying runner collects nothing";
  // The second route to being collected: the ring is put into the attracted state by hand, and the
  // dying runner must hold it there too.
  ring->SetAttracted();
  ring->Update();
  EXPECT_EQ(ring->state, CollectibleEntity::kAttracted) << "nor a ring a magnet pulled in";
  EXPECT_EQ(stats_.GetStat(kStatRingsPicked), 0.0f);

  Frame(0.1f);
  // Ten frames of 0.1 s make up the whole dieDuration, after which a single update of the ring
  // collects it.
  Update(10);
  ASSERT_EQ(Active(), nullptr) << "the death is over";
  ring->Update();
  EXPECT_NE(ring->state, CollectibleEntity::kAttracted);
  EXPECT_EQ(stats_.GetStat(kStatRingsPicked), 1.0f);
  ring->Unlink();
}

TEST_F(DamageAbilitiesTest, AKnockBackInTheAirWithoutAThrowUpStopsAfterItsSpeedTime) {
  LoadRunner();
  // In the air the knock-back lasts for dieDurationSpeed0, 300 ms. On the ground it would be over
  // after the first frame, as the defeat test shows.
  Runner().onGround = 0;
  ASSERT_TRUE(Abilities().RequestAbilityKind({new AbilityDie::Parameters(1, 0, 0), AbilityKind::Die}));
  ASSERT_EQ(Active(), Get<AbilityDie>(AbilityKind::Die));
  EXPECT_EQ(Runner().motionMode, 0) << "no throw-up arc";
  Frame(0.1f);
  // Two frames make 200 ms with the speed still at -5; the third reaches 300 ms and sets it to 0.
  Update(2);
  EXPECT_FLOAT_EQ(Runner().velocity[0], -5.0f) << "200 ms";
  Update();
  EXPECT_EQ(Runner().velocity[0], 0.0f) << "300 ms";
  EXPECT_EQ(Position()[1], 0.0f) << "no drift without a throw-up";
}

TEST_F(DamageAbilitiesTest, KeepRingsWhenDamagedKeepsTheRingsOfAHitThatStillCounts) {
  LoadRunner();
  struct Case {
    std::int32_t buddy;
    float rings;
    float after;
    const char* what;
  } cases[] = {
      {16, 5, 5, "the buddy's shield keeps them"},
      {-1, 5, 0, "without it they are lost"},
      {20, 5, 0, "another buddy ability keeps nothing"},
  };
  for (const Case& c : cases) {
    // Compared with the ability type the buddies are asked about: 16 is the one that keeps the
    // rings, 20 is a different one, and -1 stands for none.
    effectiveBuddy_ = c.buddy;
    // Both lines prepare the next hit. Invincibility left by the case before would swallow it, and
    // so would a stumble still running, hence the return to the run.
    DropInvincibility();
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
    // The count runs on through the cases, so each one compares with its own starting value. Index
    // 16 is kStatHits.
    const float hits = stats_.GetStat(16);
    Hit(c.rings);
    EXPECT_EQ(stats_.GetStat(kStatRings), c.after) << c.what;
    EXPECT_EQ(stats_.GetStat(16), hits + 1) << c.what;
    EXPECT_TRUE(Abilities().IsInvincible()) << c.what;
    EXPECT_NE(kiv::Cast<AbilityStumble>(Active()), nullptr) << c.what << ": the hit still stumbles";
  }
}

// Three ends of the same death: with no buddy ability the revive is offered and input comes back;
// with 20 the revive flight starts at once and input stays off; with 18 nothing follows, the last
// call is the unfreeze and input stays off.
TEST_F(DamageAbilitiesTest, BuddyAbilitiesDecideWhatFollowsADeath) {
  struct Case {
    std::int32_t buddy;
    bool flight;
    const char* last;  // the last call
    std::uint8_t input;
  };
  LoadRunner();
  for (const Case& c :
       {Case{-1, false, "revive pop-up 0", 1}, Case{20, true, "camera 1 off 0", 0}, Case{18, false, "unfreeze", 0}}) {
    SCOPED_TRACE(c.buddy);
    effectiveBuddy_ = c.buddy;
    // Leaves whatever the case before ended in, a flight or no ability at all, so that the next
    // hit finds the run.
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
    Hit(0);
    ASSERT_EQ(Active(), Get<AbilityDie>(AbilityKind::Die));
    calls_.clear();
    // One frame of a full second reaches dieDuration, 1000 ms, in a single update.
    Frame(1.0f);
    Update();
    EXPECT_EQ(Active(), c.flight ? Get<AbilityReviveFlight>(AbilityKind::ReviveFlight) : nullptr);
    ASSERT_FALSE(calls_.empty());
    // rfind with position 0 finds a match at the very start or none, so this is a prefix test. It
    // is needed because the freeze tokens go on counting through the cases, and the number after
    // "unfreeze" differs from the first 7.
    EXPECT_EQ(calls_.back().rfind(c.last, 0), 0u) << calls_.back();
    const auto popUps = std::count_if(calls_.begin(), calls_.end(),
                                      [](const std::string& call) { return call.find("pop-up") != std::string::npos; });
    // Looks through all the calls and not just the last, so a pop-up opened and followed by other
    // calls would be noticed too.
    EXPECT_EQ(popUps, c.buddy == -1 ? 1 : 0);
    EXPECT_EQ(Manager().inputEnabled, c.input);
    DropInvincibility();
  }
}

// Follows the flight through its parts: the rise at the place of the death, the level flight under
// the boosters, a last short leg back to the runner's line, and the fall that takes over.
TEST_F(DamageAbilitiesTest, AReviveRisesFliesLevelWithItsBoostersAndComesDownToRun) {
  LoadRunner();
  bool started = false, revived = false;
  Manager().reviveStarted->Connect([&] { started = true; });
  Manager().revived->Connect([&] { revived = true; });
  // The place and the state that a death leaves are written by hand, because the flight is
  // requested here without dying first. The checks below show that the flight clears idle itself
  // but gives input back at its end.
  Manager().deathPosition[0] = 30.0f;
  Manager().deathPosition[1] = 0.5f;
  Manager().deathPosition[2] = 0.0f;
  Manager().inputEnabled = 0;
  Runner().idle = 1;
  Abilities().RequestAbility(AbilityEvent::ReviveFlight, std::make_unique<AbilityReviveFlight::Parameters>());
  auto* flight = Get<AbilityReviveFlight>(AbilityKind::ReviveFlight);
  ASSERT_EQ(Active(), flight);
  EXPECT_TRUE(started);
  EXPECT_EQ(Runner().idle, 0);
  EXPECT_EQ(Runner().collisionEnabled, 0);
  EXPECT_EQ(Runner().gravityEnabled, 0);
  EXPECT_EQ(Label(), 14);
  EXPECT_EQ(flight->phase, AbilityReviveFlight::kRising);
  EXPECT_EQ(Position()[0], 30.0f);
  EXPECT_EQ(Position()[1], -2.0f);
  EXPECT_EQ(Position()[2], 0.0f);
  ASSERT_NE(flight->move, nullptr);
  EXPECT_EQ(flight->move->duration, 500u) << "4 up at 8 per second";
  EXPECT_EQ(flight->move->target[2], 4.0f);
  // The rise's 500 ms less the fade period of 100 ms. The countdown is set for a plain revive too,
  // though the calls below show no fade.
  EXPECT_EQ(flight->fadeCountdownMs, 400);
  EXPECT_EQ(calls_, (Calls{"freeze 7", "boosters off", "buttons disallowed", "camera 1 off 0"}));

  calls_.clear();
  Frame(0.1f);
  // Five frames complete the 500 ms move, yet the phase is still kRising: the change to the level
  // flight comes with the next update.
  Update(5);
  EXPECT_EQ(flight->phase, AbilityReviveFlight::kRising);
  EXPECT_TRUE(flight->move->IsFinished());
  Update();
  EXPECT_EQ(flight->phase, AbilityReviveFlight::kLevelFlight);
  // The boosters are switched on before any is started. Type 0 runs for the magnet's 3 s; types 2
  // and 1 are started with 0 seconds.
  EXPECT_EQ(calls_, (Calls{"unfreeze 7", "boosters on", "booster 0 4 3", "booster 2 4 0", "booster 1 4 0"}));
  EXPECT_EQ(Runner().springBoostPending, 1);
  EXPECT_EQ(Runner().keepBodyRotation, 1);
  // The level flight ends 1 before where a fall from 4 at 10 per second lands by the magnet's end.
  const float landing = 30.0f + 30.0f - 10.0f * std::sqrt(0.8f);
  EXPECT_FLOAT_EQ(flight->pointC[0], landing - 1.0f);
  // Distance over 10 per second, in milliseconds, is the distance times 100: from 30 to about
  // 50.06 makes 2005 ms after the cast cuts the fraction off.
  EXPECT_EQ(flight->move->duration, static_cast<std::uint32_t>((landing - 1.0f - 30.0f) * 100.0f));
  EXPECT_TRUE(kiv::IsKindOf<InterpolatedPathZMoveHelper>(flight->move.get()));

  while (flight->phase == AbilityReviveFlight::kLevelFlight) {
    // Stops the test after 10 s in the state, so a flight that never changes phase fails here and
    // does not loop for ever.
    ASSERT_LT(flight->TimeInState(), 10000u);
    Update();
  }
  EXPECT_EQ(Runner().keepBodyRotation, 0);
  EXPECT_EQ(flight->move->target[0], landing);
  EXPECT_EQ(flight->move->target[1], 0.5f) << "back to the lateral line of the death";
  // The last leg keeps the height of 4: it covers the final unit forward while moving sideways,
  // and the way down is left to the fall.
  EXPECT_EQ(flight->move->target[2], 4.0f);
  while (Active() == flight) {
    ASSERT_LT(flight->TimeInState(), 10000u);
    Update();
  }
  EXPECT_TRUE(revived);
  EXPECT_EQ(Manager().inputEnabled, 1);
  // When the flight ends the runner stands sideways at 0, not at the 0.5 the last leg aimed for.
  EXPECT_EQ(Position()[1], 0.0f);
  EXPECT_EQ(Runner().velocity[0], kChunkSpeed);
  EXPECT_EQ(Runner().collisionEnabled, 1);
  EXPECT_EQ(Runner().gravityEnabled, 1);
  EXPECT_EQ(Active(), Get<AbilityFall>(AbilityKind::Fall)) << "a Continue in the air";
}

TEST_F(DamageAbilitiesTest, AReviveRisesFromTheDeathPlaneAtLeastAndForAtLeast10Ms) {
  struct Case {
    float deathZ;
    float fromZ;
    std::uint32_t ms;
    std::int32_t label;
  };
  LoadRunner();
  // From -20 the start is lifted to the boundary -5, and 9 up at 8 per second take 1125 ms. From
  // 3.9995 the way is 0.0005, well under 1 ms, so 10 ms are used; at 4.0 the way is 0 and the same
  // minimum holds. From 6 it goes 2 down in 250 ms. Label 14 belongs to a start below 4, label 6
  // to one at 4 or above.
  for (const Case& c : {Case{-20.0f, -5.0f, 1125, 14}, Case{3.9995f, 3.9995f, 10, 14}, Case{4.0f, 4.0f, 10, 6},
                        Case{6.0f, 6.0f, 250, 6}}) {
    SCOPED_TRACE(c.deathZ);
    Manager().deathPosition[0] = 30.0f;
    Manager().deathPosition[2] = c.deathZ;
    // Each case asks for the flight while the one before is still active, and the new request
    // starts it over from the new place.
    Abilities().RequestAbility(AbilityEvent::ReviveFlight, std::make_unique<AbilityReviveFlight::Parameters>());
    auto* flight = Get<AbilityReviveFlight>(AbilityKind::ReviveFlight);
    ASSERT_EQ(Active(), flight);
    EXPECT_EQ(flight->pointA[2], c.fromZ);
    EXPECT_EQ(Position()[2], c.fromZ);
    EXPECT_EQ(flight->move->duration, c.ms);
    EXPECT_EQ(Label(), c.label);
  }
}

TEST_F(DamageAbilitiesTest, AReviveAtTheCurrentPositionSkipsTheRise) {
  LoadRunner();
  PlaceAt(20.0f, 1.0f, 1.0f);
  auto parameters = std::make_unique<AbilityReviveFlight::Parameters>();
  parameters->atCurrentPosition = 1;
  Abilities().RequestAbility(AbilityEvent::ReviveFlight, std::move(parameters));
  auto* flight = Get<AbilityReviveFlight>(AbilityKind::ReviveFlight);
  ASSERT_EQ(Active(), flight);
  EXPECT_EQ(flight->phase, AbilityReviveFlight::kLevelFlight);
  EXPECT_EQ(Position()[0], 20.0f);
  // The height jumps from 1 to 4 with the request, while the place along the track stays at 20.
  EXPECT_EQ(Position()[2], 4.0f);
  // Without a rise there is no freeze to release and the boosters are never switched off. The
  // camera call comes last here because the level flight has already started its boosters within
  // the request.
  EXPECT_EQ(calls_, (Calls{"boosters on", "booster 0 4 3", "booster 2 4 0", "booster 1 4 0", "camera 1 off 0"}));
}

TEST_F(DamageAbilitiesTest, ARiseIntoTheBonusLevelFadesOutAndStartsItOnceTheFadeIsOpaque) {
  LoadRunner();
  bool& opaque = hud_.fadeOpaque;
  // Set before the flight so that the start is written down instead of replacing the level in the
  // middle of the test.
  mode_.recordBonusLevel = true;
  Manager().deathPosition[0] = 30.0f;
  Manager().deathPosition[2] = 0.0f;
  auto parameters = std::make_unique<AbilityReviveFlight::Parameters>();
  parameters->toBonusLevel = 1;
  Abilities().RequestAbility(AbilityEvent::ReviveFlight, std::move(parameters));
  auto* flight = Get<AbilityReviveFlight>(AbilityKind::ReviveFlight);
  ASSERT_EQ(Active(), flight);
  EXPECT_EQ(flight->fadeCountdownMs, 400) << "the 500 ms rise less the 100 ms fade";
  calls_.clear();

  // The fade starts as the countdown turns negative, with the rise's last step.
  Frame(0.1f);
  // Four frames bring the countdown from 400 to exactly 0, which does not start the fade yet; the
  // fifth takes it below 0.
  Update(4);
  EXPECT_TRUE(calls_.empty());
  Update();
  EXPECT_EQ(calls_, (Calls{"end fade"}));
  EXPECT_TRUE(flight->move->IsFinished());
  // The risen character waits for the opaque fade, then the bonus level starts once.
  Update(2);
  EXPECT_EQ(calls_, (Calls{"end fade"}));
  opaque = true;
  // Puts the runner off the middle line, so that the sideways 0 checked below can only come from
  // the update that starts the bonus level.
  PlaceAt(30.0f, -2.0f, 4.0f);
  // The first of these updates sees the opaque fade; the other two are there to show that the
  // start is not repeated.
  Update(3);
  EXPECT_EQ(calls_, (Calls{"end fade", "bonus level"}));
  EXPECT_EQ(Position()[1], 0.0f);
  EXPECT_EQ(flight->phase, AbilityReviveFlight::kRising) << "the bonus level takes the character over";
  EXPECT_EQ(Runner().springBoostPending, 0);
}

// Falling out here leads straight to the revive flight, where the same event outside such a chunk
// leads to the death, as the sound test shows.
TEST_F(DamageAbilitiesTest, AFallOutInAWowChunkFliesBackFromWhereTheCharacterIsWithTheMagnetOnly) {
  LoadRunner();
  Manager().SetInWowChunk(true);
  // A decoy: had the flight used the stored place of death, it would start at 5 and not at 30. The
  // height of -1 lies above the boundary of -5 and is therefore kept as it is.
  Manager().deathPosition[0] = 5.0f;
  PlaceAt(30.0f, 0.0f, -1.0f);
  Abilities().RequestAbility(AbilityEvent::FellOut);
  auto* flight = Get<AbilityReviveFlight>(AbilityKind::ReviveFlight);
  ASSERT_EQ(Active(), flight);
  EXPECT_EQ(flight->pointA[0], 30.0f) << "from where the character is, not where it last died";
  EXPECT_EQ(flight->pointA[2], -1.0f);
  calls_.clear();
  Frame(0.1f);
  while (flight->phase == AbilityReviveFlight::kRising) {
    ASSERT_LT(flight->TimeInState(), 10000u);
    Update();
  }
  // The flight after a revive also starts boosters 2 and 1 and sets springBoostPending; this one
  // does neither.
  EXPECT_EQ(calls_, (Calls{"unfreeze 7", "boosters on", "booster 0 4 3"}));
  EXPECT_EQ(Runner().springBoostPending, 0);
}

// The sound layer with the character's death sounds, made after the character's level.
class DamageSoundTest : public DamageAbilitiesTest, public testkit::SoundLayer {
 protected:
  // The base classes are built in the order they are listed and destroyed in reverse, so the sound
  // layer is gone before the character's level is.
  DamageSoundTest() : testkit::SoundLayer({{"mc_fall", 0.5}, {"mc_death", 0.5}, {"mc_hit", 0.5}}) {}
  // Looks for the name in the sound manager's cache, not for a sound that is being heard now. The
  // check that mc_death is absent therefore has to come before the defeat that brings it in.
  bool Played(const char* name) {
    for (const auto& [uid, sound] : soundManager->GetCache())
      if (sound.name == kiv::String(name)) return true;
    return false;
  }
};

TEST_F(DamageSoundTest, AFallOutPlaysTheFallNotTheDeathAndStopsForwardMotion) {
  ASSERT_TRUE(soundsReady);
  LoadRunner();
  Runner().onGround = 0;
  Runner().velocity[0] = kChunkSpeed;
  Abilities().RequestAbility(AbilityEvent::FellOut);
  auto* die = Get<AbilityDie>(AbilityKind::Die);
  ASSERT_EQ(Active(), die);
  EXPECT_EQ(die->parameters.fellOut, 1);
  EXPECT_TRUE(Played("mc_fall"));
  EXPECT_FALSE(Played("mc_death"));
  EXPECT_EQ(Runner().motionMode, 0) << "no throw-up";
  // One short frame of 16 ms, far below the 300 ms that an ordinary knock-back in the air lasts,
  // so the speed of 0 cannot come from that timer.
  Frame(0.016f);
  Update();
  EXPECT_EQ(Runner().velocity[0], 0.0f) << "at once";

  // A defeat plays the death.
  Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
  // The same name was absent after the fall-out, so finding it now shows that this defeat brought
  // it in.
  Hit(0);
  EXPECT_TRUE(Played("mc_death"));
}

}  // namespace
}  // namespace characters_test
