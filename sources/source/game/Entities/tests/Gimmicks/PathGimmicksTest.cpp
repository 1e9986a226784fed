// The rail, the terrain piece and the cannon on a loaded level with a fake runner as the
// level's runner (GimmicksLevel): what each posts when its triggers are entered, the terrain's
// speed rule with its script function, the cannon's launch values read from its record, its buddy
// magnet and its rest rotation.
#include <gtest/gtest.h>

#include <lua.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/CollisionEntity.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityCannon.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityRail.h"
#include "Entities/Gimmicks/Specifications/GimmickEntityTerrain.h"
#include "Entities/PathEntity.h"
#include "GameLevel/GameLevel.h"
#include "GimmicksLevel.h"
#include "Paths/Path.h"
#include "Script/LuaVM.h"

namespace gimmicks_test {
namespace {

// Each test loads a small level from records, makes a gimmick from a prototype, enters its
// triggers and reads back what was posted: path rides in requests_, cannon launches in cannons_.
// The fixture overrides two calls of its base class, so what a gimmick learns about the runner's
// speed comes from three fields that a test sets before it enters a trigger. The order matters:
// records are added first, then the level is loaded, and only then can gimmicks be made from it
// and entered. A test that places the runner in a chunk changes the track of the chunk manager,
// which the destructor empties again.
class PathGimmicksTest : public GimmicksLevel {
 protected:
  // The fake runner's forward speed (none while it does not collide) and its cannon launches.
  bool RunnerForwardSpeed(float& speed, bool& running) const override {
    // On false, speed and running stay untouched, so a caller may read them only after true.
    if (!colliding_) return false;
    speed = runnerSpeed_;
    running = runnerRunning_;
    return true;
  }
  void RequestCannon(std::int32_t id, const Runner::Cannon& launch) override {
    // The id and the launch go to the same index of two vectors. Nothing clears them within a
    // test, so a launch is found by counting the entries so far or by taking the last one.
    cannonIds_.push_back(id);
    cannons_.push_back(launch);
  }
  // The track holds the chunk pointer that InChunk() pushed. A derived destructor runs before the
  // members of its base are destroyed, so the list is emptied while harness_ still exists. The
  // check covers a test that ends with no manager.
  ~PathGimmicksTest() override {
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->CurrentTrack().loaded.clear();
  }
  // The runner is in a chunk run at that speed.
  void InChunk(float speed) {
    ChunkGridNode* chunk = harness_.Find<ChunkGridNode>("chunk");
    // A fatal assertion returns from this helper only. The calling test would go on with no chunk
    // added to the track.
    ASSERT_NE(chunk, nullptr);
    chunk->defaultSpeed = speed;
    MgrGridNodeChunks::Instance()->CurrentTrack().loaded.push_back(chunk);
    // Index 0 means the chunk just pushed only if the list was empty before, so this suits one
    // call per test.
    MgrGridNodeChunks::Instance()->CurrentTrack().currentIndex = 0;
  }
  // Reads a number from the level's Lua state, with 0.0 for a global that is not set yet. A test
  // can therefore compare a counter before the script has run for the first time. The pop takes
  // the value off again and leaves the Lua stack as it was.
  double Global(const char* name) {
    lua_State* lua = harness_.Level().GetLuaVM()->state;
    lua_getglobal(lua, name);
    const double value = lua_isnumber(lua, -1) ? lua_tonumber(lua, -1) : 0.0;
    lua_pop(lua, 1);
    return value;
  }

  // Unless a test changes these, the runner collides and counts as running, but at speed 0.
  bool colliding_ = true;
  float runnerSpeed_ = 0.0f;
  bool runnerRunning_ = true;
  std::vector<std::int32_t> cannonIds_;
  std::vector<Runner::Cannon> cannons_;
};

// The entry speed has to come from the chunk: runnerSpeed_ stays 0 here, and both requests still
// carry 12.
TEST_F(PathGimmicksTest, ARailSendsItsPathWithTheRailLabelsAndTheChunksSpeedFromEitherTrigger) {
  Add(Definition("rail", "Rail")
          .Path("Trigger2nd", "ringTrigger2")
          .Path("PathRef", "ringPath")
          .Bool("OverrideSpeedEnabled", true)
          .Float("OverrideSpeedMultiplier", 1.5f));
  Add(Gimmick("railProto", "rail"));
  Add(Record("NodeGrid", "chunk").Float("DefaultSpeed", 12));
  ASSERT_TRUE(Load());
  InChunk(12);
  auto* rail = Make<GimmickEntityRail>("railProto", 40, 2, 0);
  ASSERT_NE(rail, nullptr);
  ASSERT_NE(rail->path, nullptr);
  EXPECT_NE(rail->path.get(), harness_.Find<PathEntity>("ringPath")) << "a private copy";
  Enter(rail->trigger);
  Enter(rail->trigger);  // one-shot
  Enter(rail->secondTrigger);
  // Three entries make two requests. The repeated entry of the first trigger adds nothing, while
  // the second trigger still has its own shot.
  ASSERT_EQ(requests_.size(), 2u);
  // The loop index is also the expected trigger index, because the first trigger was entered
  // first. All the other values must be the same for both triggers.
  for (std::uint8_t index = 0; index < 2; ++index) {
    const Request& request = requests_[index];
    EXPECT_EQ(request.id, 20);
    EXPECT_EQ(request.ride.path, rail->path);
    EXPECT_EQ(request.ride.entryBytes[0], 2) << "the end label: run";
    EXPECT_EQ(request.ride.entryBytes[1], 11) << "the start label: rail";
    ASSERT_TRUE(request.ride.entrySpeed.has_value());
    EXPECT_FLOAT_EQ(*request.ride.entrySpeed, 12.0f);
    EXPECT_FLOAT_EQ(request.ride.speedMultiplier, 1.5f);
    EXPECT_EQ(request.ride.triggerIndex, index);
  }
  // The copy stands on the rail when it is handed over.
  ASSERT_NE(rail->path->GetPath(), nullptr);
  // The first two path points lie 10 apart in x, so with the rail made at x = 40 they read 40 and
  // 50.
  EXPECT_FLOAT_EQ(rail->path->GetPath()->Point(0)[0], 40.0f);
  EXPECT_FLOAT_EQ(rail->path->GetPath()->Point(1)[0], 50.0f);
}

TEST_F(PathGimmicksTest, ARailWithoutItsPathLogsItAndPostsNothing) {
  // No record is called "nowhere", so the lookup fails while the rail is made. The rail itself
  // still comes into being, with a null path, and the log line is there before any trigger is
  // entered.
  Add(Definition("rail", "Rail").Path("PathRef", "nowhere"));
  Add(Gimmick("railProto", "rail"));
  ASSERT_TRUE(Load());
  auto* rail = Make<GimmickEntityRail>("railProto");
  ASSERT_NE(rail, nullptr);
  EXPECT_EQ(rail->path, nullptr);
  EXPECT_TRUE(log_.Contains("[GimmickEntityRail] Didn't find PathEntity by ref"));
  Enter(rail->trigger);
  EXPECT_TRUE(requests_.empty());
}

TEST_F(PathGimmicksTest, ATerrainRunNeedsItsMinimumSpeedWhileRunningAndCallsItsScriptWithTheRequest) {
  struct Case {
    const char* what;
    std::optional<float> minimum;
    float speed;
    bool running;
    bool colliding;
    bool starts;
  };
  // The minimum is inclusive and also asks for a running runner: 9.5 against 10 fails, 10 against
  // 10 starts, and 12 in the air fails. Without a minimum neither slowness nor being in the air
  // matters, but a runner that does not collide gives no speed and so no ride.
  const Case cases[] = {
      {"slower than the minimum", 10.0f, 9.5f, true, true, false},
      {"at the minimum", 10.0f, 10.0f, true, true, true},
      {"fast but in the air", 10.0f, 12.0f, false, true, false},
      {"no minimum, slow, in the air", std::nullopt, 1.0f, false, true, true},
      {"no colliding runner", std::nullopt, 1.0f, true, false, false},
  };
  // The minimum belongs to the definition, so each case gets a definition and a prototype of its
  // own, numbered by its place in the table.
  int index = 0;
  for (const Case& c : cases) {
    Record definition = Definition("terrain" + std::to_string(index), "Terrain")
                            .Path("PathRef", "ringPath")
                            .Bool("OverrideSpeedEnabled", true)
                            .Float("OverrideSpeedMultiplier", 2.0f)
                            .Bool("UseMagnet", true)
                            .Float("MagnetPathStart", 0.25f)
                            .Path("Magnet", "magnet")
                            .Script("OnSuccessful", "terrainRuns = (terrainRuns or 0) + 1");
    // A case without a minimum leaves both fields out of the record instead of writing false or 0.
    if (c.minimum) definition.Bool("UseSpeedMin", true).Float("SpeedMin", *c.minimum);
    Add(definition);
    Add(Gimmick("terrainProto" + std::to_string(index), "terrain" + std::to_string(index)));
    ++index;
  }
  Add(Record("Magnet", "magnet"));
  ASSERT_TRUE(Load());
  // The count restarts so that the second loop meets the prototypes in the order in which the
  // first one named them.
  index = 0;
  // The script counts in one Lua global for the whole level, so the expected number adds up over
  // the cases: 0, 1, 1, 2, 2.
  double runs = 0;
  for (const Case& c : cases) {
    auto* terrain = Make<GimmickEntityTerrain>(("terrainProto" + std::to_string(index++)).c_str());
    ASSERT_NE(terrain, nullptr) << c.what;
    requests_.clear();
    runnerSpeed_ = c.speed;
    runnerRunning_ = c.running;
    colliding_ = c.colliding;
    Enter(terrain->trigger);
    EXPECT_EQ(requests_.size(), c.starts ? 1u : 0u) << c.what;
    if (c.starts) runs += 1;
    EXPECT_EQ(Global("terrainRuns"), runs) << c.what;
    // Cases without a ride end here. It also keeps the reads below off an empty vector when an
    // expected request did not come, which the size check has already reported.
    if (requests_.empty()) continue;
    const Request& request = requests_[0];
    EXPECT_EQ(request.id, 9) << c.what;
    EXPECT_EQ(request.ride.path, terrain->path) << c.what;
    ASSERT_TRUE(request.ride.entrySpeed.has_value());
    // Unlike the rail, the terrain passes on the runner's own speed, and both of its entry labels
    // are 0.
    EXPECT_FLOAT_EQ(*request.ride.entrySpeed, c.speed) << c.what;
    EXPECT_FLOAT_EQ(request.ride.speedMultiplier, 2.0f) << c.what;
    EXPECT_EQ(request.ride.entryBytes[0], 0) << c.what;
    EXPECT_EQ(request.ride.entryBytes[1], 0) << c.what;
    EXPECT_FLOAT_EQ(request.ride.magnetPathStart, 0.25f) << c.what;
    EXPECT_EQ(request.ride.magnet, harness_.Find<Entity>("magnet")) << c.what;
  }
}

TEST_F(PathGimmicksTest, ATerrainCarriesItsOwnCollisionAndItsSecondTriggerContinuesTheRun) {
  Add(Record("Collision", "ground").Text("CollisionShape", "Box").At(1, 0, -1));
  Add(Definition("terrain", "Terrain")
          .Path("Trigger2nd", "ringTrigger2")
          .Path("PathRef", "ringPath")
          .Bool("UseCollision", true)
          .Path("Collision", "ground"));
  Add(Gimmick("terrainProto", "terrain"));
  ASSERT_TRUE(Load());
  auto* terrain = Make<GimmickEntityTerrain>("terrainProto", 20, 0, 0);
  ASSERT_NE(terrain, nullptr);
  ASSERT_NE(terrain->collision, nullptr);
  EXPECT_EQ(terrain->collision->parent, terrain);
  EXPECT_NE(terrain->collision, harness_.Find<CollisionEntity>("ground"));
  // The record "ground" stands at x = 1, but that does not show in the copy: with the terrain made
  // at 20 it reads 20, not 21.
  EXPECT_FLOAT_EQ(terrain->collision->GetPosition()[0], 20.0f) << "it sits on the gimmick";
  const float there[3] = {30, 0, 0};
  static_cast<Entity*>(terrain)->SetPosition(there);
  EXPECT_FLOAT_EQ(terrain->collision->GetPosition()[0], 30.0f) << "and moves with it";
  runnerSpeed_ = 4;
  // The second trigger works without the first having been entered. The definition sets no
  // minimum, so a speed of 4 is enough.
  Enter(terrain->secondTrigger);
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].ride.triggerIndex, 1);
}

TEST_F(PathGimmicksTest, ACannonReadsItsLaunchFromItsRecordWhenEntered) {
  Add(Definition("cannon", "Cannon")
          .Int("OutOfControlTime", 300)
          .Float("JumpLength", 12.5f)
          .Int("JumpInDuration", 250)
          .Float("JumpInHeight", 1.5f)
          .Int("RotationPeriod", 900)
          .Float("RotationStart", 90)
          .Float("RotationEnd", -45)
          .Text("ShootSound", "boom"));
  // This definition gives none of the launch values, to show what a missing one turns into: 0 for
  // the time and the rotation, a null or empty string for the sound.
  Add(Definition("bareCannon", "Cannon"));
  Add(Gimmick("cannonProto", "cannon"));
  Add(Gimmick("bareProto", "bareCannon"));
  ASSERT_TRUE(Load());
  auto* cannon = Make<GimmickEntityCannon>("cannonProto");
  ASSERT_NE(cannon, nullptr);
  Enter(cannon->trigger);
  ASSERT_EQ(cannons_.size(), 1u);
  EXPECT_EQ(cannonIds_[0], 7);
  const Runner::Cannon& launch = cannons_[0];
  EXPECT_EQ(launch.cannon, cannon);
  EXPECT_EQ(launch.outOfControlTime, 300u);
  EXPECT_FLOAT_EQ(launch.jumpLength, 12.5f);
  EXPECT_EQ(launch.jumpInDuration, 250u);
  EXPECT_FLOAT_EQ(launch.jumpInHeight, 1.5f);
  EXPECT_EQ(launch.rotationPeriod, 900u);
  // The record holds degrees and the launch radians: 90 becomes 1.5707964 and -45 becomes
  // -0.78539819. The start is compared exactly, the end within the few units in the last place
  // that EXPECT_FLOAT_EQ allows.
  EXPECT_EQ(launch.rotationStart, 1.5707964f);
  EXPECT_FLOAT_EQ(launch.rotationEnd, -0.78539819f);
  EXPECT_EQ(launch.shootSound, kiv::String("boom"));
  EXPECT_EQ(launch.magnetBuddyAbility, nullptr);
  EXPECT_TRUE(requests_.empty()) << "no path ride";

  auto* bare = Make<GimmickEntityCannon>("bareProto");
  Enter(bare->trigger);
  ASSERT_EQ(cannons_.size(), 2u);
  EXPECT_EQ(cannons_[1].outOfControlTime, 0u);
  EXPECT_EQ(cannons_[1].rotationStart, 0.0f);
  EXPECT_TRUE(cannons_[1].shootSound.IsNull() || cannons_[1].shootSound.Length() == 0);
}

TEST_F(PathGimmicksTest, ACannonTakesTheMagnetOfItsOwnBuddyAbilityBeforeThePanelAndCannonOne) {
  // There are no objects at these addresses. They are only handed through and compared, so nothing
  // on the way from the buddy to the launch may dereference them.
  GameEntity* own = reinterpret_cast<GameEntity*>(0x1000);
  GameEntity* shared = reinterpret_cast<GameEntity*>(0x2000);
  Entity* effect = reinterpret_cast<Entity*>(0x3000);
  struct Case {
    const char* what;
    std::vector<FakeBuddy> buddies;
    GameEntity* expected;
  };
  // A type 6 buddy settles the matter even when it is inactive: the result is then null although
  // an active type 7 is there too. Type 7 counts only in the cases that have no type 6.
  const std::vector<Case> cases = {
      {"none", {}, nullptr},
      {"type 6 active", {{6, true, own, effect}, {7, true, shared, effect}}, own},
      {"type 6 inactive, 7 active", {{6, false, own, effect}, {7, true, shared, effect}}, nullptr},
      {"only type 7 active", {{7, true, shared, effect}}, shared},
      {"only type 7 inactive", {{7, false, shared, effect}}, nullptr},
  };
  Add(Definition("cannon", "Cannon"));
  Add(Gimmick("cannonProto", "cannon"));
  ASSERT_TRUE(Load());
  for (const Case& c : cases) {
    buddies_ = c.buddies;
    auto* cannon = Make<GimmickEntityCannon>("cannonProto");
    Enter(cannon->trigger);
    ASSERT_FALSE(cannons_.empty()) << c.what;
    // Launches of earlier cases are still in the vector, so the newest one is at the back.
    EXPECT_EQ(cannons_.back().magnetBuddyAbility, c.expected) << c.what;
    // The ability and its effect go together: where no ability is expected, the effect must be
    // null as well.
    EXPECT_EQ(cannons_.back().magnetBuddyEffect, c.expected ? effect : nullptr) << c.what;
  }
}

TEST_F(PathGimmicksTest, AResetTurnsTheCannonBackToItsRestRotation) {
  Add(Definition("cannon", "Cannon"));
  // A quarter turn about z, with w as the last component. A rest rotation other than the identity
  // shows that the reset restores the cannon's own turn and does not just clear it.
  Add(Gimmick("cannonProto", "cannon").Turned(0, 0, 0.70710677f, 0.70710677f));
  ASSERT_TRUE(Load());
  auto* cannon = Make<GimmickEntityCannon>("cannonProto");
  ASSERT_NE(cannon, nullptr);
  // The four numbers are copied out before the cannon is turned, so the comparison after the reset
  // has the old rotation to go by.
  const float rest[4] = {cannon->GetRotation()[0], cannon->GetRotation()[1], cannon->GetRotation()[2],
                         cannon->GetRotation()[3]};
  EXPECT_FLOAT_EQ(cannon->restRotation[2], rest[2]);
  // This is 45 degrees about x, which differs from the rest rotation in all the components that
  // are not zero.
  const float aimed[4] = {0.38268343f, 0, 0, 0.92387953f};
  static_cast<Entity*>(cannon)->SetRotation(aimed);
  cannon->arrowShown = 1;
  cannon->Reset(1);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(cannon->GetRotation()[i], rest[i]) << i;
  EXPECT_TRUE(cannon->IsKindOf(BaseRenderable::StaticTypeId()));
}

}  // namespace
}  // namespace gimmicks_test
