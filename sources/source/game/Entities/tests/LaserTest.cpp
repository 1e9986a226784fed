// The laser on a loaded level, on the game clock of the frame state and a recording painter: the
// beam's growth over the shoot time, the end effect and the hang counted down by frames, the far end
// held while hanging, the node queries of its two ends, and the one camera-facing quad it draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Laser.h"
#include "Entities/LaserDef.h"
#include "Entities/Marker.h"
#include "Entities/MiniGameConfigEntity.h"
#include "Entities/ParticleSystem/ParticleSystemEntity.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "testkit/FakeVideo.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"
#include "testkit/PainterRecord.h"
#include "testkit/ParticleWriter.h"
#include "video/Painter.h"

namespace {

using level_test::Record;

// Builds one attachment for a laser definition. The name is the key under which the laser later
// stores the effect, and the point is the node name the laser itself answers for one of its ends.
// Both effects go through the same slot, yet each gets a particle system of its own.
Record Effect(const std::string& name, const std::string& point) {
  return Record("EffectAttachment")
      .Text("Name", name)
      .Path("ParticleSystemSlot", "burstSlot")
      .Text("AttachmentType", "AttachPoint")
      .Text("AttachPointName", point);
}

class LaserTest : public testkit::MountedDirTest {
 protected:
  // Builds the whole scene once for each test. The particle file is written before the level is
  // loaded, since the "burst" record refers to it by its template name.
  LaserTest() {
    testkit::ParticleEmitterSpec emitter;
    emitter.shape.count = 20;
    emitter.shape.cycle = 100;
    emitter.shape.windowC = 0;
    emitter.shape.windowD = 100;
    File("burst", testkit::ParticleWriter().Add(emitter).Bytes());
    level_test::RecordLevel level;
    level.Add(Record("ParticleSystem", "burst").Text("Template", "burst"));
    level.Add(Record("ParticleSystemSlot", "burstSlot").Text("Type", "Object").Path("ParticleSystem", "burst"));
    level.Add(Record("material", "beamMaterial"));
    level.Add(Record("LaserDef", "beam")
                  .Path("Materials", "beamMaterial")
                  .Float("Width", 2.0f)
                  .Entities("EventEffects",
                            {Effect("StartPointEffect", "StartPoint"), Effect("EndPointEffect", "EndPoint")}));
    // Has no effects and a different width; the copy test uses it as a definition that can be told
    // apart from "beam".
    level.Add(Record("LaserDef", "plainBeam").Path("Materials", "beamMaterial").Float("Width", 4.0f));
    level.Add(Record("Laser", "laser").Path("LaserDef", "beam"));
    // The empty path resolves to nothing, which leaves this laser with a null definition.
    level.Add(Record("Laser", "undefined").Path("LaserDef", ""));
    level.Add(Record("Marker", "from"));
    level.Add(Record("Marker", "to").At(10, 0, 0));
    // A fatal assertion cannot be used in a constructor, so the result is kept and each test that
    // uses the level asserts it before touching any entity.
    loaded_ = level.Load(harness_);
    LevelFrameState::Instance().painter2D = &painter_;
    // Base of the times in the tests: a laser fired now starts at 1000, so an update at 1250 comes
    // 250 ms into the shot.
    LevelFrameState::Instance().clockMs = 1000;
    // The camera 10 in front of the beam (towards -y).
    const float eye[3] = {0, -10, 0};
    const float identity[4] = {0, 0, 0, 1};
    harness_.Level().GetMainCamera().SetTransform(eye, identity);
  }
  ~LaserTest() override {
    // The frame state points at the painter, a member of this fixture, so it is reset before the
    // members go. The level is then destroyed before the folders its resources came from are
    // unloaded.
    LevelFrameState::Reset();
    harness_.DestroyLevel();
    harness_.Project().UnloadAllFolders();
  }

  // Dereferences the search result directly, so it may be called only once the load is known to
  // have succeeded.
  Laser& TheLaser() { return *harness_.Find<Laser>("laser"); }
  Entity* From() { return harness_.Find<Entity>("from"); }
  Entity* To() { return harness_.Find<Entity>("to"); }
  static void MoveTo(Entity* entity, float x, float y, float z) {
    const float at[3] = {x, y, z};
    entity->SetPosition(at, 1);
  }
  // One update at the game clock `ms` after a frame of `seconds`.
  static void UpdateAt(Laser& laser, std::int64_t ms, float seconds = 0.0f) {
    // The two times drive different things: the clock decides how far the beam has grown, the
    // frame time is what the hang loses. With the default of 0 seconds an update can move the beam
    // without using up any hang.
    LevelFrameState::Instance().clockMs = ms;
    LevelFrameState::Instance().frameTimeS = seconds;
    laser.Update();
  }
  // The quad the laser draws now (empty when it draws nothing).
  std::vector<testkit::RecordedVertex> Drawn(Laser& laser) {
    // The painter gathers commands over the whole test, so the last command alone could be an
    // older quad. Only a count that grew during Render shows that this call drew something, and
    // the record is taken anew afterwards to see it.
    const std::size_t before = testkit::PainterRecord(painter_).commands.size();
    laser.Render();
    const testkit::PainterRecord record(painter_);
    if (record.commands.size() == before) return {};
    return record.commands.back().vertices;
  }
  static ParticleSystemEntity* EffectOf(Laser& laser, const char* name) {
    // Looks the effect up by the "Name" of its attachment; at() throws if the definition did not
    // supply it.
    return laser.effects.entries.at(kiv::String(name)).particleSystem;
  }

  // Members are destroyed in reverse order, so the video and the log capture outlive the harness,
  // and the painter goes before it.
  testkit::FakeVideo video_{800, 600};
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  kiv::video::Painter painter_{4096, 64, 64};
  bool loaded_ = false;
};

TEST_F(LaserTest, TheBeamGrowsOverTheShootTimeThenTheEndEffectPlaysAndTheHangBegins) {
  ASSERT_TRUE(loaded_);
  Laser& laser = TheLaser();
  EXPECT_EQ(laser.state, Laser::kIdle);
  EXPECT_EQ(laser.definition, harness_.Find<LaserDef>("beam"));
  // The times are passed in seconds and the shoot time is kept in milliseconds: 0.5 becomes 500,
  // counted from the clock value 1000.
  laser.Fire(From(), To(), 0.5f, 1.0f);
  EXPECT_EQ(laser.state, Laser::kShooting);
  EXPECT_FLOAT_EQ(laser.shootDurationMs, 500.0f);
  EXPECT_EQ(laser.startTime, 1000);
  EXPECT_TRUE(laser.activated);
  // Firing starts the effect at the start point at once; the one at the end point waits until the
  // beam arrives.
  EXPECT_TRUE(EffectOf(laser, "StartPointEffect")->activated);
  EXPECT_FALSE(EffectOf(laser, "EndPointEffect")->activated);

  UpdateAt(laser, 1250, 0.25f);
  // (1250 - 1000) / 500 = 0.5.
  EXPECT_FLOAT_EQ(laser.Progress(), 0.5f);
  EXPECT_EQ(laser.state, Laser::kShooting);
  EXPECT_FALSE(EffectOf(laser, "EndPointEffect")->activated);
  const std::vector<testkit::RecordedVertex> half = Drawn(laser);
  ASSERT_EQ(half.size(), 4u);
  // The first vertex lies on the far end of the beam: 0 + 0.5 * (10 - 0) = 5.
  EXPECT_FLOAT_EQ(half[0].x, 5.0f) << "half way from the start point towards the end point";

  // 500 ms have now passed, which is the full shoot time, so this same update changes the state
  // and starts the end effect.
  UpdateAt(laser, 1500, 0.25f);
  EXPECT_EQ(laser.state, Laser::kHanging);
  EXPECT_TRUE(EffectOf(laser, "EndPointEffect")->activated);
  // The far end is held as an offset from the start point. It equals the world position here only
  // because the start marker stands at the origin.
  EXPECT_FLOAT_EQ(laser.endOffset[0], 10.0f);
  // The end effect sits on the beam's far end.
  EXPECT_FLOAT_EQ(EffectOf(laser, "EndPointEffect")->GetPosition()[0], 10.0f);
}

TEST_F(LaserTest, TheHangIsCountedDownByTheFrameTimeFromTheUpdateThatReachesTheEnd) {
  ASSERT_TRUE(loaded_);
  Laser& laser = TheLaser();
  laser.Fire(From(), To(), 0.25f, 1.0f);
  // Updates every 0.25 s; the first one reaches the end and already counts its frame.
  const std::int32_t expected[] = {Laser::kHanging, Laser::kHanging, Laser::kHanging, Laser::kDone, Laser::kDone};
  // The hang of 1 s goes 0.75, 0.5, 0.25, 0 over the first four updates, so the fourth one
  // finishes the beam and the fifth changes nothing.
  for (int i = 0; i < 5; ++i) {
    UpdateAt(laser, 1250 + 250 * i, 0.25f);
    EXPECT_EQ(laser.state, expected[i]) << "update " << i + 1;
  }
  EXPECT_FLOAT_EQ(laser.hangDuration, 0.0f) << "the countdown stops at exactly 0";
  EXPECT_EQ(Drawn(laser).size(), 4u) << "a finished beam keeps drawing";

  // Firing again restarts the sequence; a shoot time of 0 reaches the end in the next update.
  laser.Fire(From(), To(), 0.0f, 0.5f);
  EXPECT_EQ(laser.state, Laser::kShooting);
  // A zero duration counts as full progress already, yet the state stays at shooting until an
  // update looks at it.
  EXPECT_FLOAT_EQ(laser.Progress(), 1.0f);
  UpdateAt(laser, 2500, 0.25f);
  // The reaching update takes 0.25 of the 0.5 s hang, so the beam is still hanging.
  EXPECT_EQ(laser.state, Laser::kHanging);
}

TEST_F(LaserTest, TheFarEndFollowsWhileShootingAndHoldsWhileHanging) {
  ASSERT_TRUE(loaded_);
  Laser& laser = TheLaser();
  laser.Fire(From(), To(), 1.0f, 5.0f);
  // 500 ms of the 1000 ms shoot time, so progress is 0.5 for both of the next two draws.
  UpdateAt(laser, 1500);
  ASSERT_EQ(laser.state, Laser::kShooting);
  EXPECT_FLOAT_EQ(Drawn(laser)[0].x, 5.0f);
  MoveTo(To(), 20, 0, 0);
  // No update runs between the move and the draw, so the quad must be worked out from the marker's
  // current position: 0.5 * 20 = 10.
  EXPECT_FLOAT_EQ(Drawn(laser)[0].x, 10.0f) << "shooting: half way to where the end point is now";
  // The beam arrives while the end marker is at 20, and that is the offset held from here on.
  UpdateAt(laser, 2000, 0.1f);
  ASSERT_EQ(laser.state, Laser::kHanging);
  EXPECT_FLOAT_EQ(Drawn(laser)[0].x, 20.0f);
  MoveTo(To(), 40, 0, 0);
  EXPECT_FLOAT_EQ(Drawn(laser)[0].x, 20.0f) << "hanging: the far end stays where it reached the end";
  // The start point still carries the beam along.
  MoveTo(From(), 1, 0, 0);
  // The new start plus the held offset, 1 + 20; the end marker at 40 no longer counts.
  EXPECT_FLOAT_EQ(Drawn(laser)[0].x, 21.0f);
  // Only 0.2 s of the 5 s hang are used up, so the laser is still hanging. The effect's position
  // is checked after an update that follows the move of the start marker.
  UpdateAt(laser, 2100, 0.1f);
  EXPECT_FLOAT_EQ(EffectOf(laser, "StartPointEffect")->GetPosition()[0], 1.0f) << "effects follow the points";
}

TEST_F(LaserTest, TheQuadFacesTheCameraWithItsVerticesTextureCoordinatesAndColour) {
  ASSERT_TRUE(loaded_);
  Laser& laser = TheLaser();
  MoveTo(From(), 2, 0, 1);
  MoveTo(To(), 12, 0, 1);
  // The camera straight in front of the start point.
  const float eye[3] = {2, -10, 1};
  const float identity[4] = {0, 0, 0, 1};
  harness_.Level().GetMainCamera().SetTransform(eye, identity);
  // With a shoot time of 0 the beam has its full length at once, so no update is needed before
  // drawing.
  laser.Fire(From(), To(), 0.0f, 1.0f);
  const std::vector<testkit::RecordedVertex> quad = Drawn(laser);
  ASSERT_EQ(quad.size(), 4u);
  // D = (10, 0, 0); towards the camera V = (0, -1, 0) (normalised); W = D x V = (0, 0, -10),
  // normalised and times half the width: (0, 0, -1).
  struct Expected {
    float x, y, z, u, v;
  };
  // The beam runs at z = 1 and is 2 wide, so its edges lie at 1 - 1 = 0 and 1 + 1 = 2. The far end
  // comes first with u = 0, the start point last with u = 1; v is 1 on the lower edge and 0 on the
  // upper one.
  const Expected expected[] = {{12, 0, 0, 0, 1}, {12, 0, 2, 0, 0}, {2, 0, 2, 1, 0}, {2, 0, 0, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    // Positions pass through normalisation and so get a tolerance.
    EXPECT_NEAR(quad[k].x, expected[k].x, 1e-5f) << k;
    EXPECT_NEAR(quad[k].y, expected[k].y, 1e-5f) << k;
    EXPECT_NEAR(quad[k].z, expected[k].z, 1e-5f) << k;
    EXPECT_FLOAT_EQ(quad[k].u, expected[k].u) << k;
    EXPECT_FLOAT_EQ(quad[k].v, expected[k].v) << k;
    EXPECT_EQ(quad[k].Argb(), 0xFFFFFFFFu) << k;
  }
}

TEST_F(LaserTest, EndsAnswerTheirNodeNamesOnlyOnceFired) {
  ASSERT_TRUE(loaded_);
  Laser& laser = TheLaser();
  float position[3] = {-1, -1, -1}, rotation[4] = {0, 0, 0, 1};
  // Never fired: no points to answer for and nothing to draw.
  EXPECT_FALSE(laser.GetNodeTransform(kiv::String("StartPoint"), position, rotation));
  EXPECT_FALSE(laser.GetNodeTransform(kiv::String("EndPoint"), position, rotation));
  EXPECT_TRUE(Drawn(laser).empty());
  // Updating a laser that was never fired has to be harmless, since it has no end points yet.
  laser.Update();
  EXPECT_EQ(laser.state, Laser::kIdle);

  MoveTo(From(), 1, 2, 3);
  laser.Fire(From(), To(), 1.0f, 1.0f);
  struct Case {
    const char* name;
    bool answers;
    float x;
  };
  // Names match in any case but only as a whole, so the shorter "Start" and the longer
  // "StartPointX" are both refused. "ENDPOINT" gives x = 10 although the clock has not moved since
  // firing: the query answers with the end marker, not with the tip of the growing beam.
  const Case cases[] = {{"startpoint", true, 1}, {"StartPoint", true, 1}, {"ENDPOINT", true, 10},
                        {"Start", false, 0},     {"", false, 0},          {"StartPointX", false, 0}};
  for (const Case& c : cases) {
    // Reset for each case, so a value written by an earlier one cannot make a later check pass.
    position[0] = -1;
    EXPECT_EQ(laser.GetNodeTransform(kiv::String(c.name), position, rotation), c.answers) << c.name;
    if (c.answers) {
      EXPECT_FLOAT_EQ(position[0], c.x) << c.name;
    }
  }
  EXPECT_FLOAT_EQ(rotation[3], 1.0f) << "only the position is written";

  // A laser without a definition never draws.
  Laser* undefined = harness_.Find<Laser>("undefined");
  ASSERT_NE(undefined, nullptr);
  EXPECT_EQ(undefined->definition, nullptr);
  undefined->Fire(From(), To(), 0.0f, 1.0f);
  EXPECT_TRUE(Drawn(*undefined).empty());
}

TEST_F(LaserTest, ACopyKeepsItsPrototypesDefinitionUnlessItsRecordNamesOne) {
  ASSERT_TRUE(loaded_);
  Laser& prototype = TheLaser();
  Laser copy(prototype.GetTemplate());
  // Copying takes over the definition but makes no effects; those appear only when InitFrom runs.
  copy.CopyFrom(&prototype);
  EXPECT_EQ(copy.definition, prototype.definition);
  EXPECT_TRUE(copy.effects.entries.empty()) << "the effects come with the parameter step";
  copy.InitFrom(&prototype);
  EXPECT_EQ(copy.definition, prototype.definition);
  EXPECT_EQ(copy.effects.entries.size(), 2u);
  // Each laser has its own particle systems, so starting or moving an effect on the copy leaves
  // the prototype's alone.
  EXPECT_NE(EffectOf(copy, "EndPointEffect"), EffectOf(prototype, "EndPointEffect"));

  // The record's own reference wins over the prototype's definition.
  Laser* undefined = harness_.Find<Laser>("undefined");
  Laser other(undefined->GetTemplate());
  // Set by hand beforehand, so the null found after InitFrom shows that the old value was replaced
  // and not merely never set.
  other.definition = harness_.Find<LaserDef>("plainBeam");
  other.InitFrom(undefined);
  EXPECT_EQ(other.definition, nullptr) << "an empty reference keeps the prototype's (none)";
  undefined->definition = harness_.Find<LaserDef>("plainBeam");
  other.InitFrom(&prototype);
  EXPECT_EQ(other.definition, harness_.Find<LaserDef>("beam"));
}

TEST(LaserRecordTest, RecordTypesMakeTheirClassesAndNearMissesPlainEntities) {
  struct Case {
    const char* type;
    const char* typeName;
  };
  // Type names are matched as a whole and in any case; a type that is not known, such as "Lasers",
  // still gives an object, a plain Entity. The class name may differ from the record type, as with
  // "Platform" and PlatformEntity.
  const Case cases[] = {{"Laser", "Laser"},
                        {"LASER", "Laser"},
                        {"Lasers", "Entity"},
                        {"Platform", "PlatformEntity"},
                        {"PlatformDef", "PlatformDef"},
                        {"BossMiniGameConfig", "BossMiniGameConfigEntity"},
                        {"MiniGameConfig", "MiniGameConfigEntity"}};
  for (const Case& c : cases) {
    EntityTemplate entityTemplate;
    entityTemplate.name = kiv::String(c.type);
    // The caller owns the object that is returned, so each one is deleted after its check.
    DataEntity* made = GameEntityFactory::CreateByType(entityTemplate);
    ASSERT_NE(made, nullptr) << c.type;
    EXPECT_STREQ(made->GetTypeName(), c.typeName) << c.type;
    delete made;
  }
  EntityTemplate boss;
  boss.name = kiv::String("BossMiniGameConfig");
  DataEntity* made = GameEntityFactory::CreateByType(boss);
  // The boss configuration must also pass for each of these base kinds, because a lookup by kind
  // would otherwise miss it.
  EXPECT_TRUE(made->IsKindOf(MiniGameConfigEntity::StaticTypeId()));
  EXPECT_TRUE(made->IsKindOf(GameEntity::StaticTypeId()));
  EXPECT_TRUE(made->IsKindOf(CameraTarget::StaticTypeId()));
  delete made;
}

}  // namespace
