// The cannon, the spring and the bounce, made from writer-made definitions on a loaded level. The
// controller's physics-step part (ProcessQueues) and its frame update stand in for the character's
// step and frame; the tests set the ground flags and vertical speeds the motion would set. The
// camera manager and the buddies' shield are recording fakes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Buddies/BuddyService.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityBounce.h"
#include "Characters/AbilityCannon.h"
#include "Characters/AbilityCommon.h"
#include "Characters/AbilityFall.h"
#include "Characters/AbilityJump.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilitySpring.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/CollisionEntity.h"

namespace characters_test {
namespace {

using Calls = std::vector<std::string>;

constexpr float kPi = 3.1415927f;
constexpr std::int32_t kStatRings = 0;
constexpr std::int32_t kStatHits = 16;

float Radians(float degrees) { return degrees * kPi / 180.0f; }

// The angle (degrees) of a rotation about y alone.
float AngleAboutY(const float q[4]) { return 2.0f * std::atan2(q[1], q[3]) * 180.0f / kPi; }

// Writes a quaternion in x, y, z, w order from half the angle: 60 degrees gives y = 0.5 and w =
// 0.866. The tests expect a positive turn to lift the x axis towards +z and to tilt the z axis
// back towards -x, so a forward spring takes a negative angle.
void AboutY(float degrees, float out[4]) {
  out[0] = 0.0f;
  out[1] = std::sin(Radians(degrees) * 0.5f);
  out[2] = 0.0f;
  out[3] = std::cos(Radians(degrees) * 0.5f);
}

// Loads a level with one runner and drives its abilities by hand. Step and Update run only the
// controller, so a test sets the ground flag, the velocity and the clock itself before it checks a
// reaction to them.
class LaunchAbilitiesTest : public CharacterLevel {
 protected:
  // The run's rules the level reaches: the sequence camera and the side camera's follow recorded in
  // the calls.
  class Mode : public testkit::PassThroughMode {
   public:
    Mode(RunMode& game, Calls& calls) : PassThroughMode(game), calls_(calls) {}
    // Recorded as one string, such as "camera 1 off 500", so that a test compares the calls, their
    // order and their number in one expectation.
    void SetLevelCamera(std::int32_t level, bool on, std::int32_t blend) override {
      calls_.push_back("camera " + std::to_string(level) + (on ? " on " : " off ") + std::to_string(blend));
    }
    void ResetSideCameraFollow() override { calls_.push_back("side camera reset"); }

   private:
    Calls& calls_;
  };

  // The game's buddies, but for the shield: it records what it is asked to take and takes it when
  // the test says so.
  class ShieldBuddies : public BuddyService {
   public:
    explicit ShieldBuddies(LaunchAbilitiesTest& test) : test_(test) {}
    // The entity is recorded before the answer is given, so shielded_ also lists requests that
    // were turned down; an empty list means that nobody asked.
    bool TryShield(Character&, GameEntity* entity) override {
      test_.shielded_.push_back(entity);
      return test_.shieldTakes_;
    }

   private:
    LaunchAbilitiesTest& test_;
  };

  LaunchAbilitiesTest() {
    harness_.UseMode(mode_);
    harness_.UseBuddies(buddies_);
  }
  // LoadRunner puts the chunk into the track by hand, so it is taken out by hand too. This body
  // runs before the base class's members are destroyed, while the level that owns the chunk still
  // stands.
  ~LaunchAbilitiesTest() override {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
  }

  // A Vexil that runs, has the super ability given (none for an empty name) and the launch
  // abilities, on a current chunk of speed 10; a 2 x 2 x 2 box at (20, 0, 1) stands for the cannon.
  void LoadRunner(const char* super = "jump") {
    Record definition = Record("MainCharacterDef", "Vexil")
                            .Text("ShapeDef", "capsule.xml")
                            .Float("Mass", 3.0f)
                            .Float("AirAccelerationFactor", 4.0f)
                            .Paths("DefaultAbility", {"run"})
                            .Paths("ForcedAbilities", {"jump", "fall", "spring", "cannon", "bounce"});
    if (*super) definition.Paths("SuperAbility", {super});
    level_.AddToLibrary("lMainCharacters", definition);
    level_.Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", 10.0f));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run").Float("fastRunSpeed", 14).Float("dashSpeed", 18));
    level_.Add(Record("AbilityDef", "jump").Text("abilityType", "Jump").Float("height", 2));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("AbilityDef", "spring")
                   .Text("abilityType", "Spring")
                   .Int("cameraDisableTime", 400)
                   .Float("verticalModeAngleLimit", 30.0f)
                   .Float("springSpeedMultiplier", 2.0f));
    level_.Add(
        Record("AbilityDef", "cannon").Text("abilityType", "Cannon").Int("cameraDisableTime", 500).Float("length", 2));
    level_.Add(Record("AbilityDef", "bounce")
                   .Text("abilityType", "Bounce")
                   .Float("speed", 1.0f)
                   .Float("heightMul", 0.5f)
                   .Float("heightJump", 1.0f)
                   .Float("maxHeightJump", 1.2f)
                   .Floats("modelOffset", {0, 0, 0.25f}));
    level_.Add(Record("Collision", "cannonBox").Text("CollisionShape", "Box").At(20, 0, 1).Scaled(2, 2, 2));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -5.0f).Float("Gravity", 10.0f));
    level_.Add(Placement());
    ASSERT_TRUE(level_.Load(harness_));
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    chunk_ = harness_.Find<ChunkGridNode>("chunk");
    ASSERT_NE(chunk_, nullptr);
    // Together with index 0 this makes the chunk the current one. Its speed of 10 then enters the
    // expected results: a spring's landing speed and a bounce's duration are worked out from it.
    chunks->CurrentTrack().loaded.push_back(chunk_);
    chunks->CurrentTrack().currentIndex = 0;
    Runner().onGround = 1;
    Runner().velocity[0] = 10.0f;
    Frame(0.1f);
    SetRings(currencies_, 100);
    // The run is requested after the ground flag, the speed and the frame time are set, so each
    // test starts from a runner on the ground at speed 10. The calls are cleared last, so that
    // those made while loading don't count.
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
    calls_.clear();
  }

  // Sets only the length of a frame, in both units; it runs nothing and leaves clockMs alone. The
  // added 0.5 rounds to the nearest microsecond instead of cutting off: 0.1 s becomes 100000.
  void Frame(float seconds) {
    harness_.FrameState().frameTimeS = seconds;
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f + 0.5f);
  }
  AbilitiesMgr& Abilities() { return *Runner().abilities; }
  void Step() { Abilities().ProcessQueues(); }
  void Update(int frames = 1) {
    for (int i = 0; i < frames; ++i) Abilities().Update();
  }
  Ability* Active() { return Abilities().GetActiveAbility(); }
  // The bare pointer does not keep the ability alive; it is good for as long as the controller
  // holds the ability.
  template <class T>
  T* Get(AbilityKind kind) {
    return kiv::Cast<T>(Abilities().GetAbility(kind).get());
  }
  std::int32_t Label() { return Runner().visual->GetRequestedLabel(); }
  GameEntity* CannonBox() { return harness_.Find<CollisionEntity>("cannonBox"); }
  // The ring count is reset and then added to, so it is exactly the given number whatever an
  // earlier hit left. A test that finds 5 rings after Hit(5) therefore knows that this hit took
  // none.
  void Hit(float rings, GameEntity* by = nullptr) {
    stats_.ResetStat(kStatRings);
    stats_.AddStat(kStatRings, rings);
    auto payload = std::make_unique<AbilityBounce::Parameters>();
    payload->enemy = by;
    Abilities().RequestAbility(AbilityEvent::Hit, std::move(payload));
  }
  void Enemy(GameEntity* enemy = nullptr) {
    auto payload = std::make_unique<AbilityBounce::Parameters>();
    payload->enemy = enemy;
    Abilities().RequestAbility(AbilityEvent::EnemyContact, std::move(payload));
  }
  // Starts again from the first entry on each turn, because a removal changes the container being
  // read. Tests call it when a hit must be stopped by the ability and not by invincibility left
  // from an earlier one.
  void DropInvincibility() {
    while (Abilities().IsInvincible()) Abilities().RemoveInvincibility(Abilities().Invincibility().begin()->first);
  }

  // A cannon ride into the box that swings from 10 to 60 degrees over 2000 ms; it is aiming once
  // the first frame has hopped in (no hop time).
  AbilityCannon* EnterCannon() {
    auto launch = std::make_unique<AbilityCannon::Parameters>();
    launch->cannon = CannonBox();
    launch->outOfControlTime = 500;
    launch->jumpLength = 10.0f;
    launch->rotationPeriod = 2000;
    launch->rotationStart = Radians(10.0f);
    launch->rotationEnd = Radians(60.0f);
    Abilities().RequestAbility(AbilityEvent::Cannon, std::move(launch));
    // Null when the request did not make the cannon the active ability; then no frame is run, and
    // the caller gets the null to check.
    auto* cannon = kiv::Cast<AbilityCannon>(Active());
    if (cannon) Update();
    return cannon;
  }

  // A jump spring's launch from (10, 0, 0) turned about y by the angle, 6 long over 500 ms.
  AbilitySpring* Spring(float degreesAboutY, float multiplier = 1.5f) {
    // The flight goes along the turned up axis, 6 units in 0.5 s. The multiplier applies to the
    // chunk's speed for a vertical launch: 1.5 x 10 gives 15.
    auto launch = std::make_unique<AbilitySpring::Parameters>();
    launch->position[0] = 10.0f;
    AboutY(degreesAboutY, launch->rotation);
    launch->flyLength = 6.0f;
    launch->flyDuration = 500;
    launch->fallHeight = 1.0f;
    launch->fallHorizontalSpeedMultiplier = multiplier;
    Abilities().RequestAbility(AbilityEvent::JumpSpring, std::move(launch));
    return kiv::Cast<AbilitySpring>(Active());
  }
  // Frames (update and step) until the straight flight is over.
  void FlyOut(AbilitySpring& spring) {
    // The limit of 20 turns lets a flight that never ends fail in the test's next expectation
    // instead of hanging. At 0.1 s a frame, a 500 ms flight needs far fewer.
    for (int i = 0; i < 20 && spring.launching; ++i) {
      Update();
      Step();
    }
  }

  ChunkGridNode* chunk_ = nullptr;
  Calls calls_;
  std::vector<GameEntity*> shielded_;
  bool shieldTakes_ = false;
  // Declared after calls_, which it refers to. It takes the harness's current mode here, before
  // the constructor's body installs mode_ itself, so it wraps the earlier mode and not itself.
  Mode mode_{harness_.Services().Mode(), calls_};
  ShieldBuddies buddies_{*this};
};

TEST_F(LaunchAbilitiesTest, DefinitionsReadTheLaunchParametersAndBecomeTheirAbilities) {
  LoadRunner();
  const NewAbilityDef* spring = harness_.Find<NewAbilityDef>("spring");
  EXPECT_EQ(spring->cameraDisableTime, 400u);
  // The limit is written in degrees but kept as a cosine: 30 degrees is stored as about 0.866.
  EXPECT_FLOAT_EQ(spring->verticalModeAngleCosine, std::cos(Radians(30.0f)));
  EXPECT_EQ(spring->springSpeedMultiplier, 2.0f);
  const NewAbilityDef* cannon = harness_.Find<NewAbilityDef>("cannon");
  EXPECT_EQ(cannon->cameraDisableTime, 500u);
  EXPECT_EQ(cannon->length, 2.0f);
  EXPECT_NE(Get<AbilitySpring>(AbilityKind::Spring), nullptr);
  // The cannon falls with a private fall of its own, made from the "Fall" definition.
  auto* ride = Get<AbilityCannon>(AbilityKind::Cannon);
  ASSERT_NE(ride, nullptr);
  ASSERT_NE(ride->fall, nullptr);
  EXPECT_NE(static_cast<Ability*>(ride->fall.get()), Abilities().GetAbility(AbilityKind::Fall).get());
  EXPECT_EQ(ride->fall->GetDefinition(), harness_.Find<NewAbilityDef>("fall"));
  // The cannon is itself a controller, and it owns the private fall. The fall shares its
  // definition with the character's own fall but is a separate object.
  EXPECT_EQ(ride->fall->GetOwner(), static_cast<AbilitiesController*>(ride));
}

TEST_F(LaunchAbilitiesTest, ACannonSwingsBetweenItsAnglesAndATouchShootsAlongTheBarrel) {
  LoadRunner();
  AbilityCannon* cannon = EnterCannon();
  ASSERT_NE(cannon, nullptr);
  ASSERT_EQ(cannon->state, AbilityCannon::kAim);
  EXPECT_FALSE(Runner().IsRenderEnabled()) << "hidden in the barrel";
  EXPECT_FALSE(Runner().visual->castShadow);
  const std::int64_t start = harness_.FrameState().clockMs;
  struct Case {
    std::int64_t ms;
    float degrees;
  };
  // From 1000 ms on, the rows follow 35 + 25 x sin(pi x ms / 2000): 60 at 1000, 35 at 2000, 10 at
  // 3000. One rotationPeriod is thus half of the full swing, which takes 4000 ms. The row at 0 ms
  // expects the start angle itself.
  for (const Case& c : {Case{0, 10.0f}, Case{1000, 60.0f}, Case{2000, 35.0f}, Case{3000, 10.0f}, Case{4000, 35.0f},
                        Case{5000, 60.0f}}) {
    harness_.FrameState().clockMs = start + c.ms;
    Update();
    EXPECT_NEAR(AngleAboutY(CannonBox()->Entity::GetRotation()), c.degrees, 1e-3f) << c.ms << " ms";
  }

  // The clock goes back from 5000 to 1500 ms. One update is enough, because the angle comes from
  // the time since aiming began and not from steps added up.
  harness_.FrameState().clockMs = start + 1500;
  Update();
  const float angle = cannon->aimAngle;
  // At 1500 ms the phase is 0.75 pi, with a sine of 0.707, so the swing is 0.854 of the way
  // through its 50 degrees: about 52.7 degrees. Taking an angle between the ends makes a mixed-up
  // sine and cosine show in the shot's direction.
  EXPECT_NEAR(angle, Radians(10.0f + 50.0f * (0.5f + 0.5f * std::sin(0.75f * kPi))), 1e-5f);
  Abilities().OnPress();
  ASSERT_EQ(cannon->state, AbilityCannon::kShot);
  const float* from = cannon->move->start;
  const float* to = cannon->move->target;
  // Along the barrel, (1, 0, 0) turned up by the angle, for the shot's length, from the muzzle.
  EXPECT_NEAR((to[0] - from[0]) / 10.0f, std::cos(angle), 1e-5f);
  EXPECT_NEAR(to[1] - from[1], 0.0f, 1e-5f);
  EXPECT_NEAR((to[2] - from[2]) / 10.0f, std::sin(angle), 1e-5f);
  EXPECT_GT(from[0], 20.0f) << "past the cannon's middle";
  // The launch's outOfControlTime is the shot's duration, and its jumpLength of 10 is the distance
  // divided out above.
  EXPECT_EQ(cannon->move->duration, 500u);
  EXPECT_TRUE(Runner().IsRenderEnabled());
  EXPECT_TRUE(Runner().visual->castShadow);
  EXPECT_EQ(Label(), 8);
  EXPECT_EQ(Runner().keepBodyRotation, 1);
  EXPECT_EQ(calls_, Calls{"camera 1 off 500"});
  // A second touch during the shot does nothing.
  Abilities().OnPress();
  EXPECT_EQ(cannon->state, AbilityCannon::kShot);

  // After the shot the private fall takes over; a touch then jumps.
  Update(6);
  EXPECT_EQ(cannon->state, AbilityCannon::kFall);
  EXPECT_EQ(cannon->GetActive(), cannon->fall.get());
  EXPECT_EQ(Runner().gravityEnabled, 1);
  EXPECT_EQ(Runner().keepBodyRotation, 0);
  Abilities().OnPress();
  EXPECT_EQ(Active(), Abilities().GetAbility(AbilityKind::Jump).get());
}

TEST_F(LaunchAbilitiesTest, AHitDuringTheShotCostsRingsOnceAndTheRideSwallowsLaterContacts) {
  LoadRunner();
  AbilityCannon* cannon = EnterCannon();
  ASSERT_NE(cannon, nullptr);
  // Before the shot hits and enemies pass on: a hit with rings stumbles (it is not the cannon's).
  Enemy();
  EXPECT_NE(Active(), cannon) << "an enemy bounces the character out of the barrel";
  // The enemy ended the first ride, so a new one is needed before the shot can be tested.
  cannon = EnterCannon();
  Abilities().OnPress();
  ASSERT_EQ(cannon->state, AbilityCannon::kShot);
  Hit(5);
  EXPECT_EQ(Active(), cannon) << "no stumble";
  EXPECT_TRUE(cannon->hitDuringShot);
  EXPECT_EQ(stats_.GetStat(kStatHits), 1.0f);
  EXPECT_EQ(stats_.GetStat(kStatRings), 0.0f);
  EXPECT_EQ(Label(), 7);
  // Hit puts the rings back to 5 first, so only the hit count can show that the second hit cost
  // nothing.
  Hit(5);
  EXPECT_EQ(stats_.GetStat(kStatHits), 1.0f) << "once";
  Update(6);
  ASSERT_EQ(cannon->state, AbilityCannon::kFall);
  EXPECT_EQ(Label(), 7) << "the stumble shows at the end of the shot";
  // With invincibility gone, only the ride itself can be what stops the hit and the enemy that
  // follow.
  DropInvincibility();
  Hit(5);
  Enemy();
  EXPECT_EQ(Active(), cannon);
  EXPECT_EQ(stats_.GetStat(kStatHits), 1.0f);
  EXPECT_EQ(stats_.GetStat(kStatRings), 5.0f) << "swallowed";
  EXPECT_FALSE(Get<AbilityBounce>(AbilityKind::Bounce)->IsRunning());
}

TEST_F(LaunchAbilitiesTest, TheShieldTakesAHitDuringTheShotWithoutCost) {
  LoadRunner();
  AbilityCannon* cannon = EnterCannon();
  Abilities().OnPress();
  shieldTakes_ = true;
  Hit(5, CannonBox());
  // The shield is asked about the entity named in the hit's payload, and asked once.
  EXPECT_EQ(shielded_, std::vector<GameEntity*>{CannonBox()});
  EXPECT_FALSE(cannon->hitDuringShot);
  EXPECT_EQ(stats_.GetStat(kStatHits), 0.0f);
  EXPECT_EQ(stats_.GetStat(kStatRings), 5.0f);
}

TEST_F(LaunchAbilitiesTest, TheControllerAsksTheShieldForHitsObstaclesAndTheRunsEnemies) {
  LoadRunner();
  Ability* run = Active();
  shieldTakes_ = true;
  Hit(5, CannonBox());
  Enemy(CannonBox());
  Abilities().RequestAbility(AbilityEvent::ObstacleContact, std::make_unique<ObstacleContactParameters>());
  EXPECT_EQ(Active(), run) << "no stumble, bounce or death";
  EXPECT_EQ(stats_.GetStat(kStatHits), 0.0f);
  // An obstacle without a breakable names nothing to shield.
  EXPECT_EQ(shielded_, (std::vector<GameEntity*>{CannonBox(), CannonBox()}));
  shieldTakes_ = false;
  // The same hit as before, now with the shield refusing, does count; so it was the shield that
  // held off the first one.
  Hit(5, CannonBox());
  EXPECT_EQ(stats_.GetStat(kStatHits), 1.0f);
}

TEST_F(LaunchAbilitiesTest, AVerticalSpringLandsAtTheChunkSpeedTimesItsFactorATiltedOneKeepsItsSpeed) {
  struct Case {
    float degrees;
    bool vertical;
    float landingSpeed;
  };
  // A negative turn about y tilts the up axis forward.
  const float tilted = 6.0f * std::sin(Radians(45.0f)) / 0.5f;
  // The definition's limit is 30 degrees, so 0 and 25 count as vertical and 45 does not. The
  // vertical ones land at 15, the chunk's 10 times the launch's 1.5; the definition's own
  // multiplier of 2 would have given 20.
  for (const Case& c : {Case{0.0f, true, 15.0f}, Case{-25.0f, true, 15.0f}, Case{-45.0f, false, tilted}}) {
    SCOPED_TRACE(c.degrees);
    // LoadRunner adds its records again for each case, so the old level and its records must go
    // first. The track is emptied before that, while the chunk it points to still exists.
    if (harness_.HasLevel()) {
      MgrGridNodeChunks::Instance()->CurrentTrack().loaded.clear();
      harness_.DestroyLevel();
      level_ = level_test::RecordLevel();
    }
    LoadRunner();
    AbilitySpring* spring = Spring(c.degrees);
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->verticalLaunch, c.vertical);
    EXPECT_EQ(Runner().gravityEnabled, 0);
    EXPECT_EQ(Label(), 8);
    FlyOut(*spring);
    ASSERT_FALSE(spring->launching);
    EXPECT_NEAR(Runner().velocity[0], c.landingSpeed, 1e-3f);
    EXPECT_EQ(Runner().gravityEnabled, 1);
    EXPECT_EQ(Runner().motionMode, 1) << "the hop";
    // The 400 is the definition's cameraDisableTime and not the flight's 500 ms. Comparing the
    // whole list also shows that each call was made once and in this order.
    EXPECT_EQ(calls_, (Calls{"camera 1 off 400", "side camera reset"}));
    // Landing after 201 ms runs.
    Runner().onGround = 1;
    Update();
    Step();
    EXPECT_EQ(Active(), Abilities().GetAbility(AbilityKind::Run).get());
  }
}

TEST_F(LaunchAbilitiesTest, ASpringEndingBehindItsStartKeepsTheHalfTurnThroughTheWholeAbility) {
  LoadRunner();
  const float before[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  Runner().Entity::SetRotation(before);
  // At 60 degrees the up axis leans back by 0.866, so a flight of 6 from x = 10 ends near x = 4.8,
  // behind its start.
  AbilitySpring* spring = Spring(60.0f);
  ASSERT_TRUE(spring->backwards);
  EXPECT_EQ(Runner().keepBodyRotation, 1);
  // Ten frames cover 1000 ms, so the turn is checked during the 500 ms flight and also after it,
  // while the ability is still running.
  for (int frame = 0; frame < 10; ++frame) {
    Update();
    Step();
    const float* q = Runner().Entity::GetRotation();
    // A half turn about z has z = 1 or -1 and w = 0. Both signs are the same rotation, hence the
    // absolute value.
    EXPECT_NEAR(std::fabs(q[2]), 1.0f, 1e-6f) << frame;
    EXPECT_NEAR(q[3], 0.0f, 1e-6f) << frame;
  }
  EXPECT_FALSE(spring->launching);
  EXPECT_TRUE(spring->IsRunning());
  // A forward spring does not turn.
  Runner().onGround = 1;
  Step();
  Runner().Entity::SetRotation(before);
  AbilitySpring* forward = Spring(-20.0f);
  EXPECT_FALSE(forward->backwards);
  Update();
  Step();
  EXPECT_EQ(Runner().Entity::GetRotation()[3], 1.0f);
}

TEST_F(LaunchAbilitiesTest, ATouchDuringTheFlightDoesNothingAndAfterItJumps) {
  LoadRunner();
  AbilitySpring* spring = Spring(0.0f);
  Abilities().OnPress();
  EXPECT_EQ(Active(), spring);
  FlyOut(*spring);
  Abilities().OnPress();
  EXPECT_EQ(Active(), Abilities().GetAbility(AbilityKind::Jump).get());
}

TEST_F(LaunchAbilitiesTest, AnEnemyDuringTheRiseIsSwallowedAfterItBouncesUnlessTheShieldTakesIt) {
  LoadRunner();
  AbilitySpring* spring = Spring(0.0f);
  Enemy(CannonBox());
  EXPECT_EQ(Active(), spring) << "rising";
  EXPECT_TRUE(shielded_.empty()) << "the shield is not asked while rising";
  FlyOut(*spring);
  // The fall begins when a step sees a downward speed, not when the straight flight ends, so the
  // speed is set by hand before the step.
  Runner().velocity[2] = -1.0f;
  Step();
  ASSERT_TRUE(spring->falling);
  EXPECT_EQ(Label(), 6);
  shieldTakes_ = true;
  Enemy(CannonBox());
  EXPECT_EQ(Active(), spring) << "the shield took it";
  EXPECT_EQ(shielded_, std::vector<GameEntity*>{CannonBox()});
  // The same contact is repeated with the shield refusing, so the bounce comes only from the
  // changed answer.
  shieldTakes_ = false;
  Enemy(CannonBox());
  EXPECT_EQ(Active(), Abilities().GetAbility(AbilityKind::Bounce).get());
}

TEST_F(LaunchAbilitiesTest, ABounceArcLastsItsLengthOverTheChunkSpeedAndPeaksHalfWay) {
  LoadRunner();
  auto* bounce = Get<AbilityBounce>(AbilityKind::Bounce);
  NewAbilityDef* definition = harness_.Find<NewAbilityDef>("bounce");
  struct Case {
    float heightMul, maxHeight, peak;
  };
  // The peak is heightMul times the length, held to the maximum: 0.5 x 3 = 1.5 is cut to 1.2,
  // while 0.3 x 3 = 0.9 stays. The values are changed in the definition, so each new bounce must
  // read them again.
  for (const Case& c : {Case{0.5f, 1.2f, 1.2f}, Case{0.3f, 1.2f, 0.9f}}) {
    SCOPED_TRACE(c.heightMul);
    definition->heightMul = c.heightMul;
    definition->maxHeightJump = c.maxHeight;
    Runner().onGround = 1;
    // Back to the run, so that the second case starts a new bounce and does not meet the one
    // before.
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
    auto* payload = new AbilityBounce::Parameters();
    payload->offset[0] = 3.0f;
    Abilities().RequestAbilityKind({payload, AbilityKind::Bounce});
    ASSERT_EQ(Active(), bounce);
    EXPECT_EQ(bounce->mode, AbilityBounce::kArc);
    // The offset of 3 over the chunk's speed of 10.
    EXPECT_NEAR(bounce->duration, 0.3f, 1e-6f);
    EXPECT_FLOAT_EQ(bounce->arcHeight, c.peak);
    Frame(0.05f);
    const float* p = Runner().Entity::GetPosition();
    for (int i = 0; i < 3; ++i) Step();
    // Half-way: the character's next step takes it to the middle of the line, the peak above it.
    EXPECT_NEAR(p[0] + Runner().velocity[0] * 0.05f, bounce->startPosition[0] + 1.5f, 1e-4f);
    EXPECT_NEAR(p[2] + Runner().velocity[2] * 0.05f, bounce->startPosition[2] + c.peak, 1e-4f);
    // The sixth step reaches 0.3 s and still belongs to the arc; the seventh ends it.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(Active(), bounce) << "0.3 s";
    Step();
    EXPECT_NE(Active(), bounce) << "over";
    Frame(0.1f);
  }
}

TEST_F(LaunchAbilitiesTest, ABounceInAStandingChunkHopsAndLandsRunning) {
  LoadRunner();
  // An arc's duration is its length over the chunk's speed, and 3 / 0 would not be finite. At
  // speed 0 the bounce is therefore a hop, which ends on the ground flag and not on time.
  chunk_->defaultSpeed = 0.0f;
  auto* payload = new AbilityBounce::Parameters();
  payload->offset[0] = 3.0f;
  Abilities().RequestAbilityKind({payload, AbilityKind::Bounce});
  auto* bounce = Get<AbilityBounce>(AbilityKind::Bounce);
  ASSERT_EQ(Active(), bounce);
  EXPECT_EQ(bounce->mode, AbilityBounce::kHop);
  EXPECT_TRUE(std::isfinite(bounce->duration));
  Runner().onGround = 0;
  // Ten steps of 0.1 s are a full second in the air, well past the 0.3 s that the same offset
  // takes at speed 10.
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(Active(), bounce) << "a hop lasts until it lands";
  Runner().onGround = 1;
  Step();
  EXPECT_EQ(Active(), Abilities().GetAbility(AbilityKind::Run).get());
}

TEST_F(LaunchAbilitiesTest, ABouncePressHandsOnToTheSuperAbility) {
  LoadRunner();
  Abilities().RequestAbilityKind({new AbilityBounce::Parameters(), AbilityKind::Bounce});
  ASSERT_EQ(Active(), Get<AbilityBounce>(AbilityKind::Bounce));
  Abilities().OnPress();
  EXPECT_EQ(Active(), Abilities().GetAbility(AbilityKind::SuperAbility).get());
}

TEST_F(LaunchAbilitiesTest, ABouncePressWithoutASuperAbilityIsIgnored) {
  // Alone in the list, the bounce has no second ability to name.
  level_.AddToLibrary("lMainCharacters", Record("MainCharacterDef", "Vexil")
                                             .Text("ShapeDef", "capsule.xml")
                                             .Float("Mass", 3.0f)
                                             .Paths("DefaultAbility", {"bounce"}));
  level_.Add(Record("AbilityDef", "bounce").Text("abilityType", "Bounce").Float("speed", 1.0f));
  level_.Add(Placement());
  ASSERT_TRUE(level_.Load(harness_));
  // The level is built here without LoadRunner, whose list of forced abilities would give the
  // bounce company.
  ASSERT_EQ(Abilities().Abilities().size(), 1u);
  ASSERT_TRUE(Abilities().RequestAbilityKind({new AbilityBounce::Parameters(), AbilityKind::Bounce}));
  auto* bounce = kiv::Cast<AbilityBounce>(Active());
  ASSERT_NE(bounce, nullptr);
  Abilities().OnPress();
  // The press must leave the bounce active and running: it neither ends it nor starts it again as
  // its own successor.
  EXPECT_EQ(Active(), bounce);
  EXPECT_TRUE(bounce->IsRunning());
}

TEST_F(LaunchAbilitiesTest, TheForwardSpeedApproachesItsTargetWithoutPassingIt) {
  LoadRunner();
  struct Case {
    float speed, target, rate, seconds, expected;
  };
  // One step is rate x seconds, here 2 for a rate of 20. From 9.5 that would reach 11.5 and from
  // 10.5 it would reach 8.5; both stop at 10.
  const Case cases[] = {
      {5.0f, 10.0f, 20.0f, 0.1f, 7.0f},                // up by rate x dt
      {12.0f, 10.0f, 5.0f, 0.1f, 11.5f},               // down by rate x dt
      {9.5f, 10.0f, 20.0f, 0.1f, 10.0f},               // never past the target
      {10.5f, 10.0f, 20.0f, 0.1f, 10.0f},              // nor below it
      {10.0000005f, 10.0f, 20.0f, 0.1f, 10.0000005f},  // equal within rounding: left alone
  };
  AbilitySub& ability = *Active();
  for (const Case& c : cases) {
    Runner().velocity[0] = c.speed;
    Frame(c.seconds);
    ApproachForwardSpeed(ability, c.target, c.rate);
    EXPECT_FLOAT_EQ(Runner().velocity[0], c.expected) << c.speed << " -> " << c.target;
  }
}

}  // namespace
}  // namespace characters_test
