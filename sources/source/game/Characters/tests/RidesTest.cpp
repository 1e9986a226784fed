// The spline abilities on a loaded level with a real character: rides requested as gimmicks request
// them, along writer-made paths, stepped by hand (the controller's update, then the character's
// velocity integrated as its own update would). Speeds and exit velocity, state labels, chained
// rails and terrain runs, dropped requests, the rainbow ring's magnet, swallowed touches and enemy
// contacts, the passing step, the path's end on whole-segment steps and a ride of speed 0.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "testkit/AbilityRecorder.h"
#include "testkit/CharacterLevel.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilitySpline.h"
#include "Characters/AbilityRun.h"
#include "Characters/AbilityStates.h"
#include "Characters/Character.h"
#include "Characters/CharacterVisual.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Collectibles/MagnetDef.h"
#include "Entities/Collectibles/MagnetManager.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "Entities/PathEntity.h"
#include "Paths/Path.h"

namespace characters_test {
namespace {

using Points = std::vector<std::vector<float>>;

Record PathRecord(const std::string& name, const Points& points) {
  std::vector<Record> elements;
  for (const std::vector<float>& p : points) elements.push_back(Record("PathPoint").At(p[0], p[1], p[2]));
  return Record("Path", name).Text("InterpType", "Linear").Entities("Points", elements);
}

class RidesTest : public CharacterLevel {
 protected:
  ~RidesTest() override {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
  }

  void LoadRides(std::vector<Record> extra = {}) {
    level_.AddToLibrary("lMainCharacters",
                        Record("MainCharacterDef", "Vexil")
                            .Text("ShapeDef", "capsule.xml")
                            .Float("Mass", 3.0f)
                            .Paths("DefaultAbility", {"run"})
                            .Paths("ForcedAbilities", {"fall", "spline", "dashRing", "rainbow", "rail", "terrain"}));
    level_.Add(Record("ParticleSystem", "rideFx"));
    level_.Add(Record("ParticleSystemSlot", "rideFxSlot").Text("Type", "Object").Path("ParticleSystem", "rideFx"));
    level_.Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", 10));
    level_.Add(Record("AbilityDef", "run").Text("abilityType", "Run"));
    level_.Add(Record("AbilityDef", "fall").Text("abilityType", "Fall"));
    level_.Add(Record("AbilityDef", "spline").Text("abilityType", "Spline").Float("speed", 20));
    level_.Add(Record("AbilityDef", "dashRing").Text("abilityType", "DashRing").Float("speed", 20));
    level_.Add(Record("AbilityDef", "rainbow").Text("abilityType", "DashRingRainbow").Float("speed", 20));
    level_.Add(Record("AbilityDef", "rail").Text("abilityType", "Rail").Float("speed", 5).Path("PSSlot", "rideFxSlot"));
    level_.Add(Record("AbilityDef", "terrain").Text("abilityType", "TerrainGimmickRun").Float("speed", 5));
    level_.Add(Record("GlobalParams", "settings").Float("LowerBoundary", -50.0f));
    level_.Add(Record("Magnet", "magnet"));
    // Three segments of 10 along x, and a short one.
    level_.Add(PathRecord("line", {{0, 0, 1}, {10, 0, 1}, {20, 0, 1}, {30, 0, 1}}));
    level_.Add(PathRecord("short", {{0, 0, 1}, {10, 0, 1}}));
    level_.Add(Placement());
    for (Record& record : extra) level_.Add(std::move(record));
    ASSERT_TRUE(level_.Load(harness_));
    MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
    ASSERT_NE(chunks, nullptr);
    chunks->CurrentTrack().loaded.push_back(harness_.Find<ChunkGridNode>("chunk"));
    chunks->CurrentTrack().currentIndex = 0;
    Runner().onGround = 1;
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Run});
    Step();
    Place(0, 0, 1);
  }

  AbilitiesMgr& Abilities() { return *Runner().abilities; }
  void Step() { Abilities().ProcessQueues(); }
  Ability* Active() { return Abilities().GetActiveAbility(); }
  std::int32_t Label() { return Runner().visual->GetRequestedLabel(); }
  void Place(float x, float y, float z) {
    const float at[3] = {x, y, z};
    static_cast<Entity&>(Runner()).SetPosition(at, 1);
  }
  float X() { return static_cast<Entity&>(Runner()).GetPosition()[0]; }
  void SetFrame(float seconds) {
    harness_.FrameState().frameTimeS = seconds;
    harness_.FrameState().frameTimeUs = static_cast<std::uint32_t>(seconds * 1e6f + 0.5f);
  }
  // A path entity of the level, shared with the ride as a gimmick's copy would be.
  std::shared_ptr<PathEntity> PathOf(const char* name) {
    return std::shared_ptr<PathEntity>(harness_.Find<PathEntity>(name), [](PathEntity*) {});
  }
  std::unique_ptr<AbilitySpline::Parameters> Ride(const char* path, float factor = 0.0f) {
    auto parameters = std::make_unique<AbilitySpline::Parameters>();
    parameters->path = PathOf(path);
    parameters->speedFactor = factor;
    return parameters;
  }
  std::unique_ptr<AbilitySpline::Parameters> OwnSpeed(const char* path, float speed, bool chained = false) {
    auto parameters = Ride(path);
    parameters->useOwnSpeed = true;
    parameters->speed = speed;
    parameters->chained = chained;
    return parameters;
  }
  // Posts an event as a gimmick does, and lets the controller take it (the first step runs then).
  void Post(AbilityEvent event, std::unique_ptr<AbilitySpline::Parameters> parameters, float frame = 0.1f) {
    SetFrame(frame);
    Abilities().RequestAbility(event, std::move(parameters));
    Step();
  }
  // The character moves by its velocity over the frame, then one frame of the abilities.
  void Tick(float seconds = 0.1f) {
    float at[3];
    const float* now = static_cast<Entity&>(Runner()).GetPosition();
    for (int k = 0; k < 3; ++k) at[k] = now[k] + Runner().velocity[k] * seconds;
    static_cast<Entity&>(Runner()).SetPosition(at, 1);
    SetFrame(seconds);
    Abilities().Update();
  }
  AbilitySpline* Spline() { return kiv::Cast<AbilitySpline>(Active()); }
};

TEST_F(RidesTest, ADashRingMovesAtTheScaledSpeedAndLeavesAlongTheLastSegmentAtTheUnscaledOne) {
  LoadRides();
  Post(AbilityEvent::DashRing, Ride("line", 1.5f));
  ASSERT_NE(kiv::Cast<AbilityDashRing>(Active()), nullptr);
  EXPECT_FLOAT_EQ(Spline()->ride.speed, 30.0f);
  EXPECT_FLOAT_EQ(Runner().velocity[0], 30.0f) << "3 along the path in the first 0.1 s";
  EXPECT_EQ(Runner().gravityEnabled, 0);
  EXPECT_EQ(Runner().centerOffsetEnabled, 0);
  EXPECT_EQ(Runner().keepBodyRotation, 1);
  EXPECT_EQ(Manager().inputEnabled, 0);
  // The quarter turn about x on the path's identity rotation.
  const float* turn = static_cast<Entity&>(Runner()).GetRotation();
  EXPECT_FLOAT_EQ(turn[0], -0.70710677f);
  EXPECT_FLOAT_EQ(turn[3], 0.70710677f);
  int ticks = 0;
  while (kiv::Cast<AbilityDashRing>(Active()) && ticks < 50) {
    Tick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 9) << "30 units at 3 per step: the tenth step in all ends the ride";
  EXPECT_FLOAT_EQ(Runner().velocity[0], 20.0f);
  EXPECT_FLOAT_EQ(Runner().velocity[1], 0.0f);
  EXPECT_FLOAT_EQ(Runner().velocity[2], 0.0f);
  EXPECT_EQ(Runner().gravityEnabled, 1);
  EXPECT_EQ(Runner().centerOffsetEnabled, 1);
  EXPECT_EQ(Manager().inputEnabled, 1);
  EXPECT_FLOAT_EQ(static_cast<Entity&>(Runner()).GetRotation()[3], 1.0f) << "the rotation of before the ride";
  EXPECT_NE(Active(), nullptr) << "continued in a run or a fall";
}

TEST_F(RidesTest, EachRideSetsItsStartAndEndLabels) {
  struct Case {
    const char* what;
    AbilityEvent event;
    std::uint8_t start, end;
    std::int32_t expectedStart, expectedEnd;
  };
  const std::int32_t kBefore = 12;
  const Case cases[] = {
      {"rail", AbilityEvent::Rail, 11, 2, 11, 2},
      {"dash ring", AbilityEvent::DashRing, 0, 0, 10, 6},
      {"rainbow ring", AbilityEvent::DashRingRainbow, 0, 0, 10, 6},
      {"terrain", AbilityEvent::TerrainGimmickRun, 0, 0, kBefore, kBefore},
  };
  LoadRides();
  for (const Case& c : cases) {
    Abilities().SwitchTo(Abilities().GetAbility(AbilityKind::Run));
    Runner().visual->SetStateLabel(kBefore);
    Place(0, 0, 1);
    auto parameters = Ride("short");
    parameters->startState = c.start;
    parameters->endState = c.end;
    Post(c.event, std::move(parameters));
    ASSERT_NE(Spline(), nullptr) << c.what;
    EXPECT_EQ(Label(), c.expectedStart) << c.what;
    // Stopped before the end by an ability that sets no label of its own: the end label all the same.
    AbilityRecorder::Install(Runner());
    EXPECT_EQ(Spline(), nullptr) << c.what;
    EXPECT_EQ(Label(), c.expectedEnd) << c.what;
  }
}

TEST_F(RidesTest, AChainedRailStartsInTheSameStepWithTheLeftoverTimeAndItsOwnSpeed) {
  LoadRides();
  Post(AbilityEvent::Rail, OwnSpeed("short", 30));
  AbilityRail* rail = kiv::Cast<AbilityRail>(Active());
  ASSERT_NE(rail, nullptr);
  int ended = 0;
  kiv::ScopedConnection connection = rail->rideEnded.Connect([&ended] { ++ended; });
  EXPECT_EQ(Runner().collisionEnabled, 0);
  // The next rail's link trigger.
  Abilities().RequestAbility(AbilityEvent::Rail, OwnSpeed("line", 7, true));
  Step();
  ASSERT_NE(rail->queued, nullptr);
  EXPECT_EQ(rail->ride.path, PathOf("short")) << "the running ride goes on";
  Tick();  // 6
  Tick();  // 9
  EXPECT_EQ(rail->ride.path, PathOf("short"));
  Tick();  // 12: 2 past the end, two thirds of the step left
  EXPECT_EQ(Active(), rail);
  EXPECT_EQ(rail->ride.path, PathOf("line"));
  EXPECT_EQ(rail->queued, nullptr);
  EXPECT_FLOAT_EQ(rail->ride.speed, 7.0f);
  EXPECT_NEAR(rail->carryTime, 0.1f * 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(rail->ride.segment, 0);
  EXPECT_NEAR(rail->ride.param, 7.0f * 0.1f * 2.0f / 30.0f, 1e-5f) << "the leftover time's distance along the new rail";
  EXPECT_EQ(ended, 0) << "no stop between the two rails";
  EXPECT_EQ(Runner().gravityEnabled, 0);
}

TEST_F(RidesTest, AChainedTerrainRunKeepsTheSpeedAndDampsItByItsFactor) {
  LoadRides();
  Post(AbilityEvent::TerrainGimmickRun, OwnSpeed("short", 50));
  auto* terrain = kiv::Cast<AbilityTerrainGimmickRun>(Active());
  ASSERT_NE(terrain, nullptr);
  float expected = 50.0f;
  for (const float factor : {2.0f, 1.0f}) {
    auto next = OwnSpeed("short", 99, true);
    next->speedFactor = factor;
    Abilities().RequestAbility(AbilityEvent::TerrainGimmickRun, std::move(next));
    Step();
    Runner().onGround = 0;
    while (terrain->queued && Active() == terrain) Tick();
    expected *= 0.84f * factor;
    EXPECT_EQ(Active(), terrain);
    EXPECT_NEAR(terrain->ride.speed, expected, 1e-4f) << factor;
    EXPECT_EQ(Runner().onGround, 0) << "on the ground at the end, then the new ride starts off it";
  }
}

TEST_F(RidesTest, UnchainedRidesDuringARideAndChainedOnesWithoutOneAreDropped) {
  LoadRides();
  // A chained rail while running: nothing starts.
  Abilities().RequestAbility(AbilityEvent::Rail, OwnSpeed("line", 5, true));
  Step();
  EXPECT_NE(kiv::Cast<AbilityRun>(Active()), nullptr);
  Post(AbilityEvent::Rail, OwnSpeed("short", 5));
  AbilityRail* rail = kiv::Cast<AbilityRail>(Active());
  ASSERT_NE(rail, nullptr);
  Abilities().RequestAbility(AbilityEvent::Rail, OwnSpeed("line", 5));
  Step();
  EXPECT_EQ(Active(), rail);
  EXPECT_EQ(rail->queued, nullptr);
  EXPECT_EQ(rail->ride.path, PathOf("short"));
  // Another kind's chained event is not the rail's to queue either.
  Abilities().RequestAbility(AbilityEvent::TerrainGimmickRun, OwnSpeed("line", 5, true));
  Step();
  EXPECT_EQ(rail->queued, nullptr);
  // A chained rail received before a ride starts is not taken at that ride's end.
  Abilities().RequestAbility(AbilityEvent::Rail, OwnSpeed("line", 5, true));
  Step();
  ASSERT_NE(rail->queued, nullptr);
  Post(AbilityEvent::DashRing, Ride("short"));
  ASSERT_NE(kiv::Cast<AbilityDashRing>(Active()), nullptr);
  Post(AbilityEvent::Rail, OwnSpeed("short", 1000));
  EXPECT_NE(Active(), rail) << "the earlier continuation does not carry this ride on";
}

TEST_F(RidesTest, ARainbowRingAttachesItsMagnetOnceAtItsShareOfThePathAndReleasesItOnAnyStop) {
  LoadRides();
  MagnetDef* magnet = harness_.Find<MagnetDef>("magnet");
  ASSERT_NE(magnet, nullptr);
  MagnetManager& magnets = *MagnetManager::Instance();
  for (const bool interrupted : {false, true}) {
    Place(0, 0, 1);
    auto parameters = Ride("line");
    parameters->magnet = magnet;
    parameters->magnetStart = 0.5f;
    Post(AbilityEvent::DashRingRainbow, std::move(parameters));  // 2 of 30
    auto* rainbow = kiv::Cast<AbilityDashRingRainbow>(Active());
    ASSERT_NE(rainbow, nullptr);
    // 2 more per step: 14 of 30 after the sixth tick, 16 after the seventh.
    for (int tick = 1; tick <= 7; ++tick) {
      EXPECT_FALSE(rainbow->magnetHandedOver) << tick;
      EXPECT_EQ(magnet->magnetId, 0) << tick;
      Tick();
    }
    EXPECT_TRUE(rainbow->magnetHandedOver);
    const std::int32_t id = magnet->magnetId;
    EXPECT_NE(id, 0);
    ASSERT_EQ(magnets.Collectors().size(), 1u);
    EXPECT_EQ(magnets.Collectors()[0].collector, static_cast<Collector*>(&Runner()));
    Tick();
    EXPECT_EQ(magnet->magnetId, id) << "handed over once per ride";
    if (interrupted) {
      Abilities().RequestAbilityKind({nullptr, AbilityKind::Fall});
      Step();
    } else {
      while (Active() == rainbow) Tick();
    }
    ASSERT_FALSE(magnets.Collectors().empty());
    EXPECT_EQ(magnets.Collectors()[0].magnets[0].done, 1) << "released when the ride ends";
    magnets.RemoveMagnet(magnet, true);
  }
  // A dash ring without a magnet hands nothing over.
  Post(AbilityEvent::DashRing, Ride("short"));
  while (kiv::Cast<AbilityDashRing>(Active())) Tick();
  EXPECT_TRUE(magnets.Collectors().empty());
}

TEST_F(RidesTest, TouchesDoNothingAndEnemyContactsAreSwallowedDuringEveryRide) {
  LoadRides();
  const AbilityEvent rides[] = {AbilityEvent::DashRing, AbilityEvent::DashRingRainbow, AbilityEvent::Rail,
                                AbilityEvent::TerrainGimmickRun};
  for (const AbilityEvent event : rides) {
    Place(0, 0, 1);
    Post(event, Ride("line"));
    Ability* riding = Active();
    ASSERT_NE(kiv::Cast<AbilitySpline>(riding), nullptr);
    Manager().ForwardPress();
    Manager().ForwardRelease();
    Abilities().RequestAbility(AbilityEvent::EnemyContact, nullptr);
    Step();
    EXPECT_EQ(Active(), riding) << static_cast<int>(event);
    Abilities().RequestAbilityKind({nullptr, AbilityKind::Fall});
    Step();
  }
  // A breakable touched on a dash ring's path does not hurt.
  Post(AbilityEvent::DashRing, Ride("line"));
  Ability* ring = Active();
  Abilities().RequestAbility(AbilityEvent::ObstacleContact, nullptr);
  Step();
  EXPECT_EQ(Active(), ring);
}

TEST_F(RidesTest, ThePassingStepAimsAtTheLastPointAndWholeSegmentStepsReachTheEndNotBefore) {
  LoadRides();
  // 10 per step on segments of 10: the steps land on points 1, 2 and 3; only the last ends it.
  Post(AbilityEvent::Rail, OwnSpeed("line", 100));
  AbilityRail* rail = kiv::Cast<AbilityRail>(Active());
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(rail->ride.segment, 1);
  EXPECT_FLOAT_EQ(rail->ride.param, 0.0f);
  float aimed = 0.0f;
  kiv::ScopedConnection connection = rail->rideEnded.Connect([&] { aimed = Runner().velocity[0]; });
  Tick();
  EXPECT_EQ(Active(), rail) << "a step of exactly one segment is not the end";
  EXPECT_EQ(rail->ride.segment, 2);
  // Off course a little: the last step still aims at the last point.
  Place(18, 0, 1);
  SetFrame(0.1f);
  Abilities().Update();
  EXPECT_NE(Active(), rail) << "the step onto the last point ends the ride";
  EXPECT_FLOAT_EQ(aimed, 120.0f) << "from 18 to 30 in 0.1 s";
  EXPECT_FLOAT_EQ(Runner().velocity[0], 100.0f) << "then it leaves at the ride speed";
}

TEST_F(RidesTest, ARideOfSpeedZeroEndsAtOnceAndHandsOnNoTime) {
  LoadRides();
  Post(AbilityEvent::Rail, OwnSpeed("line", 0));
  EXPECT_EQ(kiv::Cast<AbilityRail>(Active()), nullptr);
  auto* rail = kiv::Cast<AbilityRail>(Abilities().GetAbility(AbilityKind::Rail).get());
  ASSERT_NE(rail, nullptr);
  EXPECT_FALSE(std::isnan(rail->carryTime));
  EXPECT_EQ(rail->carryTime, 0.0f);
  EXPECT_EQ(Runner().gravityEnabled, 1);
  // A request without a path has nothing to ride either: it ends at once, leaving straight on.
  auto pathless = OwnSpeed("line", 5);
  pathless->path.reset();
  Post(AbilityEvent::Rail, std::move(pathless));
  EXPECT_EQ(kiv::Cast<AbilityRail>(Active()), nullptr);
  EXPECT_EQ(Runner().gravityEnabled, 1);
  EXPECT_FLOAT_EQ(Runner().velocity[0], 5.0f);
  EXPECT_EQ(Manager().inputEnabled, 1);
}

TEST_F(RidesTest, TheExitDirectionSkipsPointsTooCloseToTheLastOne) {
  struct Case {
    const char* path;
    float x, y, z;
  };
  const Case cases[] = {
      {"up", 0, 1, 0},    // the last segment
      {"stub", 0, 1, 0},  // the last point 0.01 past the one before: the earlier point counts
      {"dot", 1, 0, 0},   // every point within reach of the last: straight on
  };
  LoadRides({PathRecord("up", {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}}),
             PathRecord("stub", {{0, 0, 0}, {0, 5, 0}, {0, 5, 0.01f}}), PathRecord("dot", {{0, 0, 0}, {0.01f, 0, 0}})});
  for (const Case& c : cases) {
    Post(AbilityEvent::Rail, OwnSpeed(c.path, 0.5f));
    if (kiv::Cast<AbilityRail>(Active())) {
      Abilities().RequestAbilityKind({nullptr, AbilityKind::Fall});
      Step();
    }
    EXPECT_EQ(kiv::Cast<AbilityRail>(Active()), nullptr) << c.path;
    EXPECT_NEAR(Runner().velocity[0], c.x * 0.5f, 1e-3f) << c.path;
    EXPECT_NEAR(Runner().velocity[1], c.y * 0.5f, 1e-3f) << c.path;
    EXPECT_NEAR(Runner().velocity[2], c.z * 0.5f, 1e-3f) << c.path;
  }
}

}  // namespace
}  // namespace characters_test
