// Breakables in a loaded level with the real Bullet world and the level's game clock: a crate model
// with two fragment bones and a node hidden and one shown at the break, its collision definition
// (an intact box and one box per bone), a definition record and a placed breakable. The runner's
// side (the touch's request and the breaker's speeds) is recorded by a fake runner.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>
#include <lua.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Entities/BreakableDef.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "GameLevel/GameLevel.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "Physics/PhysicsObject.h"
#include "Script/LuaVM.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"
#include "testkit/RoleFakes.h"

namespace {

using level_test::Record;

// Rest positions of the crate's bones, from its origin.
const float kBone0[3] = {-0.5f, 0.0f, 0.5f};
// The second bone in the list rests here. CrateModel also bases the bones after it on this
// position.
const float kBone1[3] = {0.5f, 0.0f, 0.5f};

// A model: the root, the crate's body, the bones "Bone<n>" of the numbers given (each at rest one
// unit further along x), a lid hidden at the break and a crack shown at the break (each with a mesh).
std::string CrateModel(const std::vector<int>& bones) {
  // A unit square made of two triangles. The lid and the crack below carry copies of this mesh
  // under nodes of their own, which is how MeshVisible tells them apart.
  testkit::ModelFile file = testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {0, 1, 2, 2, 1, 3});
  for (std::size_t i = 0; i < bones.size(); ++i) {
    testkit::ModelFileNode bone;
    bone.name = "Bone" + std::to_string(bones[i]);
    bone.parent = 0;
    // The place in the list picks the rest position, not the bone's number: for {0, 2} the bone
    // "Bone2" rests at kBone1. From the third entry on, i is added to the three coordinates, so i
    // = 2 gives (2.5, 2, 2.5).
    const float* rest = i == 0 ? kBone0 : kBone1;
    for (int k = 0; k < 3; ++k) bone.position[k] = rest[k] + (i > 1 ? static_cast<float>(i) : 0.0f);
    file.nodes.push_back(bone);
  }
  // The suffixes are spelled in different case, which lets the set-up test check that the match
  // ignores case.
  for (const char* name : {"lid_HideOnBreak", "Crack_showonbreak"}) {
    testkit::ModelFileNode node;
    node.name = name;
    node.flags = 1;
    node.parent = 0;
    file.nodes.push_back(node);
    testkit::ModelFileMesh mesh = file.meshes[0];
    // The node has just been appended, so it holds the last index. Read before the push_back, the
    // same expression would name the previous node.
    mesh.node = static_cast<std::uint32_t>(file.nodes.size() - 1);
    file.meshes.push_back(mesh);
  }
  return testkit::WriteModel(file);
}

// The collision definition: the intact box and a box per fragment number given.
std::string CrateShapes(const std::vector<int>& fragments) {
  // Centred at z 1 with height 2, the intact box stands on the crate's origin and spans z 0 to 2.
  std::string xml =
      "<def><shape type=\"box\" name=\"Total_COL\" width=\"2\" length=\"2\" height=\"2\" "
      "position=\"0 0 1\"/>";
  for (int n : fragments) {
    // Box n is centred at (n, 0, 0.5) in the crate's frame, not at its bone: box 0 lies at x 0
    // while bone 0 rests at x -0.5. The break test relies on this difference to see that the
    // shapes are moved into the bone's frame.
    xml += "<shape type=\"box\" name=\"Bone" + std::to_string(n) +
           "_col\" width=\"0.5\" length=\"0.5\" height=\"0.5\" position=\"" + std::to_string(n) + " 0 0.5\"/>";
  }
  return xml + "</def>";
}

// Fixture with one crate and one runner. The constructor only writes the files and installs the
// fake runner; Load builds the level. A test can therefore change overrideScript_, a toggle, the
// library or the files first, and those changes have to come before Load to be seen.
class BreakablesTest : public testkit::MountedDirTest {
 protected:
  // The runner's side of a touch: dying while the test says so, the breaks it is asked for
  // recorded, and the test's two speeds.
  class FakeRunner : public testkit::NoRunner {
   public:
    // Keeps a reference to the fixture and reads its fields at the moment of the call, so a test
    // can change dying_ between two touches without installing another fake.
    explicit FakeRunner(BreakablesTest& test) : test_(test) {}
    bool IsDying(GameEntity&) const override { return test_.dying_; }
    // The payload is destroyed when this returns, so its breakable pointer is copied out now. A
    // null payload is recorded as a null breakable and makes the test's comparison fail instead of
    // crashing here.
    void RequestBreak(GameEntity& runner, std::unique_ptr<BreakableParameters> payload) override {
      test_.requests_.push_back({&runner, payload ? payload->breakable : nullptr});
    }
    bool BreakerSpeeds(GameEntity&, float& a, float& b) const override {
      a = test_.speeds_[0];
      b = test_.speeds_[1];
      return true;
    }

   private:
    BreakablesTest& test_;
  };

  // The files have to exist before Load names them in its records, and the harness gets the fake
  // before a level is made.
  BreakablesTest() {
    File("crate.kob", CrateModel({0, 1}));
    File("crate.xml", CrateShapes({0, 1}));
    harness_.UseRunner(fakeRunner_);
  }
  // The level may be absent if a test stopped early, hence the check. It is destroyed before the
  // factory's pools. One test switches useBreakables off, so the toggle is set back here for
  // whatever reads that state next.
  ~BreakablesTest() override {
    if (harness_.HasLevel()) harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    harness_.FrameState().toggles.useBreakables = true;
  }

  // The definition (its model, shapes and numbers as given) and a crate placed at x 10, activated.
  void Load(const std::string& model = "crate.kob", const std::string& shapes = "crate.xml") {
    // The three records form a chain by name: the placed crate's "Def" leads to crateDef, whose
    // "Collision" leads to crateShapes, whose "ShapeDef" is the XML file. Renaming one means
    // changing the record that refers to it.
    level_.AddToLibrary("lObjects", Record("Collision", "crateShapes")
                                        .Text("CollisionShape", "ShapeDef")
                                        .Text("ShapeDef", shapes)
                                        .Text("CollisionMaterial", "coll_breakable"));
    // The tests' expected values come from these numbers: mass 2 for the intact body and 1 for a
    // fragment, speed factors 2 and 0.5, and 3000 ms of fragments followed by 1000 ms of blinking,
    // so 4000 ms from break to switch-off.
    level_.AddToLibrary("lObjects", Record("BreakableDef", "crateDef")
                                        .Text("Model", model)
                                        .Float("Mass", 2)
                                        .Float("Friction", 0.5f)
                                        .Float("FragmentSpeedHorizontalFactor", 2)
                                        .Float("FragmentSpeedVerticalFactor", 0.5f)
                                        .Int("FragmentsDuration", 3000)
                                        .Int("BlinkingDuration", 1000)
                                        .Float("TransferLinVelocity", 1)
                                        .Float("FragmentsMass", 1)
                                        .Float("FragmentsFriction", 0.3f)
                                        .Path("Collision", "crateShapes")
                                        .Script("OnBreak", "def_broke = (def_broke or 0) + 1"));
    // The crate's script and the definition's script count in different Lua globals, own_broke and
    // def_broke. Reading both shows which one ran and that the other did not.
    level_.Add(Record("Breakable", "crate")
                   .Path("Def", "crateDef")
                   .Bool("OverrideScript", overrideScript_)
                   .Script("OnBreak", "own_broke = (own_broke or 0) + 1")
                   .At(10, 0, 0));
    // A plain deco is enough as the runner: whether it is dying and how fast it moves come from
    // FakeRunner, not from the entity.
    level_.Add(Record("deco", "runner"));
    // A fatal assertion in here ends Load, not the test that called it.
    ASSERT_TRUE(level_.Load(harness_));
    crate_ = harness_.Find<BreakableEntity>("crate");
    runner_ = harness_.Find<GameEntity>("runner");
    ASSERT_NE(crate_, nullptr);
    ASSERT_NE(runner_, nullptr);
    crate_->Activate();
  }
  PhysicsManager& Manager() { return harness_.Level().GetPhysics().GetManager(); }
  // Counts the collision objects of the whole Bullet world, not just the crate's, so the tests
  // compare two readings instead of expecting a fixed number.
  int WorldObjects() { return harness_.Level().GetPhysics().GetWorld()->GetDynamicsWorld()->getNumCollisionObjects(); }
  // Clock readings are in milliseconds, while Frame takes microseconds: the 100000 passed in RunTo
  // is 100 ms.
  std::int64_t Now() { return harness_.FrameState().clockMs; }
  // Frames of 100 ms until the level's clock is at least ms.
  void RunTo(std::int64_t ms) {
    while (Now() < ms) harness_.Frame(100000);
  }
  // lua_tostring gives null for a global that was not set, reported as "<nil>", and turns a number
  // into text on the stack. The text belongs to Lua, so it is copied into the string before the
  // pop releases it.
  std::string Global(const char* name) {
    lua_State* lua = harness_.Level().GetLuaVM()->state;
    lua_getglobal(lua, name);
    const char* text = lua_tostring(lua, -1);
    std::string value = text ? text : "<nil>";
    lua_pop(lua, 1);
    return value;
  }
  // Looks for the first mesh attached to the named node. If there is none it records a failure and
  // returns false, so an EXPECT_FALSE on a misspelled name still fails the test.
  bool MeshVisible(const char* node) {
    kiv::scene::Model* model = crate_->GetModel();
    const std::int32_t index = model->data->FindNode(kiv::String(node));
    for (const kiv::scene::ModelMesh& mesh : model->meshes)
      if (mesh.nodeIndex == index) return mesh.visible != 0;
    ADD_FAILURE() << "no mesh on " << node;
    return false;
  }

  // Both pointers are borrowed from the level and serve for comparison with crate_ and runner_.
  struct Request {
    GameEntity* runner;
    BreakableEntity* breakable;
  };
  // Declared before harness_, so it is built earlier and destroyed later than the harness that was
  // given it. Storing a reference to the unfinished fixture is fine because the constructor does
  // not use it.
  FakeRunner fakeRunner_{*this};
  CollisionDefCache definitions_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
  testkit::LogCapture log_;
  // Found by Load and owned by the level; the fixture does not delete it.
  BreakableEntity* crate_ = nullptr;
  GameEntity* runner_ = nullptr;
  std::vector<Request> requests_;
  bool dying_ = false;
  // Load writes this into the crate's record, so setting it after Load has no effect on the
  // entity.
  bool overrideScript_ = false;
  // With these speeds the length is 5, which keeps the expected break velocity in round numbers.
  float speeds_[2] = {3, 4};
};

// Everything here is checked straight after Load, without a frame, so the model, the fragments and
// the intact body have to come from loading and activation.
TEST_F(BreakablesTest, ASetUpCrateHasItsModelBonesNodesAndIntactBodyInTheWorld) {
  Load();
  ASSERT_NE(crate_->definition, nullptr);
  EXPECT_EQ(crate_->definition, harness_.Find<BreakableDef>("crateDef"));
  ASSERT_NE(crate_->GetModel(), nullptr);
  EXPECT_EQ(crate_->GetModel()->updateMode, 2);
  ASSERT_EQ(crate_->fragments.size(), 2u);
  EXPECT_FLOAT_EQ(crate_->fragments[1].position[0], kBone1[0]);
  EXPECT_EQ(crate_->hideOnBreak.size(), 1u);
  EXPECT_EQ(crate_->showOnBreak.size(), 1u) << "names are matched ignoring case";
  EXPECT_TRUE(MeshVisible("lid_HideOnBreak"));
  EXPECT_FALSE(MeshVisible("Crack_showonbreak"));
  PhysicsBody* body = crate_->GetIntactBody();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(crate_->IsIntactInWorld());
  EXPECT_EQ(body->GetCollisionGroup(), 8);
  EXPECT_EQ(body->GetCollisionMask(), 16);
  EXPECT_FLOAT_EQ(body->GetMass(), 2.0f);
  // The user data is a void pointer made from an Entity pointer. With several base classes that
  // address can differ from the crate's own, so the test converts through the same type, and code
  // reading it back has to cast to Entity first.
  EXPECT_EQ(body->GetUserData(), static_cast<void*>(static_cast<Entity*>(crate_)));
  float at[3];
  body->GetPosition(at);
  EXPECT_FLOAT_EQ(at[0], 10.0f);
  // The intact shapes' box is the local box.
  EXPECT_FLOAT_EQ(crate_->GetLocalBounds().min[0], -1.0f);
  // The box reaches from z 0 to 2 and starts at x -1. The crate stands at x 10, but that is not
  // part of the bounds because they are local.
  EXPECT_FLOAT_EQ(crate_->GetLocalBounds().max[2], 2.0f);
  // Switched off, the body leaves the world; on again, it comes back.
  crate_->SetUpdateFlag(false);
  EXPECT_FALSE(crate_->IsIntactInWorld());
  crate_->SetUpdateFlag(true);
  EXPECT_TRUE(crate_->IsIntactInWorld());
}

// Both cases end in kTouched, so a dying runner's touch changes the state too; what is missing is
// the request. The second touch finds the crate no longer intact and adds nothing.
TEST_F(BreakablesTest, ATouchAsksOnceAndNotForADyingRunner) {
  Load();
  struct Case {
    const char* name;
    bool dying;
    std::size_t requests;
  };
  const Case cases[] = {{"running", false, 1}, {"dying", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left the crate touched, and without the reset the next touches would be
    // ignored.
    crate_->Reset(0);
    ASSERT_EQ(crate_->state, BreakableEntity::kIntact);
    requests_.clear();
    dying_ = c.dying;
    crate_->OnTouched(*runner_);
    crate_->OnTouched(*runner_);  // before the abilities answer
    EXPECT_EQ(crate_->state, BreakableEntity::kTouched);
    ASSERT_EQ(requests_.size(), c.requests);
    if (c.requests > 0) {
      EXPECT_EQ(requests_[0].breakable, crate_);
      EXPECT_EQ(requests_[0].runner, runner_);
    }
  }
}

TEST_F(BreakablesTest, TheBreakFlingsTheFragmentsAtTheBreakersSpeedsAndRunsTheScript) {
  // Set before Load, so that the assertion after it proves the record's "OverrideScript" reaches
  // the entity. The loop then sets the entity's field directly and uses one level for both cases.
  overrideScript_ = true;
  Load();
  EXPECT_EQ(crate_->overrideScript, 1);
  struct Case {
    const char* name;
    bool overrideScript;
    const char* ran;
    const char* skipped;
  };
  const Case cases[] = {{"the breakable's own script", true, "own_broke", "def_broke"},
                        {"the definition's script", false, "def_broke", "own_broke"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reset after a break switches the crate off until the activity window takes it in again.
    crate_->Reset(0);
    crate_->UpdateActivityByRange(0, 100);
    ASSERT_EQ(crate_->active, 1);
    crate_->overrideScript = c.overrideScript ? 1 : 0;
    // Break only stores the request and the velocity. The bodies are exchanged in OnPhysicsUpdate,
    // which is why the intact body is still there a few lines below.
    crate_->Break(*runner_);
    EXPECT_EQ(crate_->state, BreakableEntity::kBreakRequested);
    // The breaker's speeds are (3, 4). The horizontal factor 2 makes them 6 and 8, and the
    // vertical factor 0.5 times their length 5 gives 2.5 upwards.
    EXPECT_FLOAT_EQ(crate_->breakVelocity[0], 6.0f);
    EXPECT_FLOAT_EQ(crate_->breakVelocity[1], 8.0f);
    EXPECT_FLOAT_EQ(crate_->breakVelocity[2], 2.5f);
    EXPECT_NE(crate_->GetIntactBody(), nullptr) << "carried out at the next physics update";

    // The crate's physics update as the level runs it after a step (no step since: the velocities
    // are the ones given).
    const std::string ranBefore = Global(c.ran), skippedBefore = Global(c.skipped);
    crate_->OnPhysicsUpdate();
    EXPECT_EQ(crate_->state, BreakableEntity::kBroken);
    EXPECT_EQ(crate_->broken, 1);
    EXPECT_EQ(crate_->GetIntactBody(), nullptr);
    EXPECT_FALSE(MeshVisible("lid_HideOnBreak"));
    EXPECT_TRUE(MeshVisible("Crack_showonbreak"));
    ASSERT_EQ(crate_->GetFragmentBodies().size(), 2u);
    EXPECT_TRUE(crate_->AreFragmentsInWorld());
    for (std::size_t n = 0; n < 2; ++n) {
      PhysicsBody* body = crate_->GetFragmentBodies()[n].body;
      ASSERT_NE(body, nullptr) << n;
      EXPECT_EQ(body->GetCollisionGroup(), 8);
      // The fragments keep group 8 but have mask 64, where the intact body had 16.
      EXPECT_EQ(body->GetCollisionMask(), 64);
      EXPECT_FLOAT_EQ(body->GetMass(), 1.0f);
      // Turned about z by a random angle: the horizontal speed and the upward one stay.
      float velocity[3];
      body->GetLinearVelocity(velocity);
      // The length of (6, 8) is 10 whatever the random angle is. A check on x or y alone would
      // depend on the angle drawn.
      EXPECT_NEAR(std::hypot(velocity[0], velocity[1]), 10.0f, 1e-3f);
      EXPECT_NEAR(velocity[2], 2.5f, 1e-3f);
      // Its shapes sit in its bone's rest frame: fragment n's box at (n, 0, 0.5) is at the bone.
      const CollisionDef& shapes = body->GetShape()->GetDefinition();
      ASSERT_EQ(shapes.shapes.size(), 1u);
      const float* rest = n == 0 ? kBone0 : kBone1;
      // For fragment 0 this is 0 - (-0.5) and for fragment 1 it is 1 - 0.5, so both boxes sit 0.5
      // along x from their bone. In z, 0.5 - 0.5 leaves 0.
      EXPECT_NEAR(shapes.shapes[0]->position[0], static_cast<float>(n) - rest[0], 1e-5f);
      EXPECT_NEAR(shapes.shapes[0]->position[2], 0.0f, 1e-5f);
    }
    EXPECT_EQ(Global(c.ran), ranBefore == "<nil>" ? "1" : "2");
    EXPECT_EQ(Global(c.skipped), skippedBefore);
    // The bones follow their bodies (the world has stepped once more since the copy).
    harness_.Frames(5);
    float bodyAt[3];
    crate_->GetFragmentBodies()[1].body->GetPosition(bodyAt);
    // The node's position is compared with the body's world position without adding the crate's x
    // 10, so a flying bone holds world coordinates. Reset has to put it back under its parent for
    // the rest position to be right again.
    const float* boneAt = crate_->fragments[1].node->GetPosition();
    EXPECT_GT(std::fabs(boneAt[0] - kBone1[0]), 1.0f) << "the bone left its rest place";
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(boneAt[k], bodyAt[k], 0.3f) << k;
  }
}

// Follows one break along the clock. Frames last 100 ms and broke is itself a clock reading, so
// RunTo lands exactly on the times named.
TEST_F(BreakablesTest, FragmentsBlinkAfterTheirDurationAndTheCrateSwitchesOffAfterTheBlinking) {
  Load();
  crate_->Break(*runner_);
  // The break asked for above is carried out in this frame, and breakTimeMs takes this frame's
  // clock, not the time of the request.
  harness_.Frame(100000);
  const std::int64_t broke = crate_->breakTimeMs;
  EXPECT_EQ(broke, Now());
  RunTo(broke + 2900);
  for (std::uint32_t frame = 0; frame < 4; ++frame) EXPECT_FALSE(crate_->IsBlinkHidden(frame)) << frame;
  RunTo(broke + 3100);
  // Two frames shown, two hidden: hidden where the frame counter's bit of value 2 is set.
  const bool hidden[8] = {false, false, true, true, false, false, true, true};
  // Frame 2 is binary 010 and hidden, frame 5 is 101 and shown.
  for (std::uint32_t frame = 0; frame < 8; ++frame) EXPECT_EQ(crate_->IsBlinkHidden(frame), hidden[frame]) << frame;
  // 3000 ms of fragments and 1000 ms of blinking have passed exactly, and the crate is still
  // broken: the switch-off comes after this moment, not on it.
  RunTo(broke + 4000);
  EXPECT_EQ(crate_->state, BreakableEntity::kBroken) << "not before the blinking is over";
  RunTo(broke + 4100);
  EXPECT_EQ(crate_->state, BreakableEntity::kFinished);
  EXPECT_EQ(crate_->active, 0);
  // With the range control off, the activity window does not switch the finished crate on again.
  // Reset turns the control back on, as the next test shows.
  EXPECT_EQ(crate_->rangeControlled, 0);
  EXPECT_TRUE(crate_->GetFragmentBodies().empty());
  // Frame 2 was hidden during the blinking, so this shows that the blinking ended with the state.
  EXPECT_FALSE(crate_->IsBlinkHidden(2));
}

TEST_F(BreakablesTest, AResetWhileBlinkingRestoresTheIntactCrateAtOnce) {
  Load();
  // Read while the intact body is in the world, so that the reset has to remove both fragments and
  // bring one body back to reach the same count.
  const int intact = WorldObjects();
  crate_->Break(*runner_);
  // The break happens in the first 100 ms frame, so the fragments are 3400 ms old at the end,
  // inside the blinking from 3000 to 4000 ms.
  RunTo(Now() + 3500);
  ASSERT_EQ(crate_->state, BreakableEntity::kBroken);
  ASSERT_GT(std::fabs(crate_->fragments[0].node->GetPosition()[2] - kBone0[2]), 0.1f) << "the bone fell";
  crate_->Reset(0);
  EXPECT_EQ(crate_->state, BreakableEntity::kIntact);
  EXPECT_EQ(crate_->broken, 0);
  for (std::size_t n = 0; n < 2; ++n) {
    const float* rest = n == 0 ? kBone0 : kBone1;
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(crate_->fragments[n].node->GetPosition()[k], rest[k]) << n;
    EXPECT_EQ(crate_->fragments[n].node->parent, crate_->GetModel()->GetNode(0)) << "back under its parent";
  }
  EXPECT_TRUE(MeshVisible("lid_HideOnBreak"));
  EXPECT_FALSE(MeshVisible("Crack_showonbreak"));
  EXPECT_NE(crate_->GetIntactBody(), nullptr);
  EXPECT_TRUE(crate_->GetFragmentBodies().empty());
  EXPECT_EQ(WorldObjects(), intact);
  EXPECT_EQ(crate_->rangeControlled, 1) << "back under the activity window";
}

// A second break of a broken crate is accepted and makes new fragments, so the old ones have to go
// first. The world's objects and the manager's bodies are counted separately, since a body can
// have left the world and still be held by the manager.
TEST_F(BreakablesTest, BreakingTwiceKeepsTheWorldsBodyCount) {
  Load();
  crate_->Break(*runner_);
  harness_.Frame();
  const int objects = WorldObjects();
  const std::size_t bodies = Manager().BodyCount();
  crate_->Break(*runner_);
  harness_.Frame();
  EXPECT_EQ(crate_->state, BreakableEntity::kBroken);
  EXPECT_EQ(WorldObjects(), objects) << "the first fragments went";
  EXPECT_EQ(Manager().BodyCount(), bodies);
}

TEST_F(BreakablesTest, AnIntactBodyRejoinsTheWorldAtRestWhereTheCrateStands) {
  Load();
  PhysicsBody* body = crate_->GetIntactBody();
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(crate_->IsIntactInWorld());
  // Out of the world it fell away (a pooled copy, a chunk not yet under it).
  crate_->SetPhysicsActive(false);
  const float falling[3] = {0, 0, -14};
  const float below[3] = {10, 0, -20};
  const float fallingQuaternion[4] = {0, 0, 0, 1};
  body->SetLinearVelocity(falling);
  body->SetTransform(below, fallingQuaternion);
  crate_->SetPhysicsActive(true);
  float at[3], velocity[3];
  body->GetPosition(at);
  body->GetLinearVelocity(velocity);
  // The qualified call names Entity's own GetPosition, without virtual dispatch, as the place the
  // body has to return to.
  EXPECT_FLOAT_EQ(at[2], crate_->Entity::GetPosition()[2]);
  EXPECT_FLOAT_EQ(at[0], 10.0f);
  EXPECT_EQ(velocity[2], 0.0f);
}

TEST_F(BreakablesTest, WithoutTheSwitchABreakableHasNothingAndNeverBreaks) {
  // Has to come before Load, because the checks right after it expect a crate that was given no
  // definition, model or body.
  harness_.FrameState().toggles.useBreakables = false;
  Load();
  EXPECT_EQ(crate_->definition, nullptr);
  EXPECT_EQ(crate_->GetModel(), nullptr);
  EXPECT_EQ(crate_->GetIntactBody(), nullptr);
  const std::size_t bodies = Manager().BodyCount();
  crate_->Break(*runner_);
  harness_.Frames(3);
  EXPECT_NE(crate_->state, BreakableEntity::kBroken);
  EXPECT_TRUE(crate_->GetFragmentBodies().empty());
  EXPECT_EQ(Manager().BodyCount(), bodies);
  // Reset brings back the intact body of a normal crate, so it must not create one here either.
  crate_->Reset(0);
  EXPECT_EQ(crate_->GetIntactBody(), nullptr);
}

TEST_F(BreakablesTest, AFragmentWithoutShapesGetsNoBody) {
  // Bones 0 and 2: the second fragment's shapes are looked up as "Bone1".
  File("gap.kob", CrateModel({0, 2}));
  File("gap.xml", CrateShapes({0, 2}));
  Load("gap.kob", "gap.xml");
  crate_->Break(*runner_);
  harness_.Frame();
  // The list keeps an entry for the fragment without shapes, with a null body, so that its indices
  // still match those of the fragments. Code walking the list has to check for null.
  ASSERT_EQ(crate_->GetFragmentBodies().size(), 2u);
  EXPECT_NE(crate_->GetFragmentBodies()[0].body, nullptr);
  EXPECT_EQ(crate_->GetFragmentBodies()[1].body, nullptr);
  EXPECT_TRUE(log_.Contains("Fragment 1 of 'crate' has no shapes"));
  EXPECT_EQ(crate_->state, BreakableEntity::kBroken);
}

// "Bone1" is also the beginning of "Bone10". A match on the beginning alone would give fragment 1
// two shapes, its own and that of fragment 10, so the test expects exactly one shape per body.
TEST_F(BreakablesTest, FragmentOneTakesNotTheShapesOfFragmentTen) {
  std::vector<int> eleven;
  for (int n = 0; n <= 10; ++n) eleven.push_back(n);
  File("many.kob", CrateModel(eleven));
  File("many.xml", CrateShapes(eleven));
  Load("many.kob", "many.xml");
  crate_->Break(*runner_);
  harness_.Frame();
  ASSERT_EQ(crate_->GetFragmentBodies().size(), 11u);
  for (std::size_t n = 0; n < 11; ++n) {
    PhysicsBody* body = crate_->GetFragmentBodies()[n].body;
    ASSERT_NE(body, nullptr) << n;
    EXPECT_EQ(body->GetShape()->GetDefinition().shapes.size(), 1u) << n;
  }
}

TEST_F(BreakablesTest, APrototypeInTheLibraryIsNotSetUpButItsCopiesAre) {
  // Added before Load, so the prototype is read from the library together with the definition it
  // names.
  level_.AddToLibrary("lObjects", Record("Breakable", "libraryCrate").Path("Def", "crateDef"));
  Load();
  auto* prototype = harness_.Find<BreakableEntity>("libraryCrate");
  ASSERT_NE(prototype, nullptr);
  EXPECT_EQ(prototype->GetIntactBody(), nullptr);
  EXPECT_EQ(prototype->GetModel(), nullptr);
  // The copy is set up as it is created: its definition, body and fragments are checked without a
  // frame or an Activate call.
  GameEntity* copy = GameEntityFactory::CreateFromTemplate(prototype);
  auto* breakable = kiv::Cast<BreakableEntity>(copy);
  ASSERT_NE(breakable, nullptr);
  EXPECT_EQ(breakable->definition, harness_.Find<BreakableDef>("crateDef"));
  EXPECT_NE(breakable->GetIntactBody(), nullptr);
  EXPECT_EQ(breakable->fragments.size(), 2u);
  copy->Unlink();
}

TEST_F(BreakablesTest, TheFactoryMakesBothRecordTypesAndSetUpCopiesOfAPlacedBreakable) {
  Load();
  // Here the template is a crate that already has a model and a body, unlike the library prototype
  // of the previous test.
  GameEntity* copy = GameEntityFactory::CreateFromTemplate(crate_);
  ASSERT_NE(copy, nullptr);
  auto* breakable = kiv::Cast<BreakableEntity>(copy);
  ASSERT_NE(breakable, nullptr);
  EXPECT_EQ(breakable->definition, crate_->definition);
  EXPECT_NE(breakable->GetIntactBody(), nullptr);
  EXPECT_NE(breakable->GetModel(), nullptr);
  copy->Unlink();
  EXPECT_TRUE(harness_.Find<BreakableDef>("crateDef")->IsKindOf(GameEntity::StaticTypeId()));
  EXPECT_STREQ(crate_->GetTypeName(), "BreakableEntity");
  EXPECT_TRUE(crate_->IsKindOf(Deco::StaticTypeId()));
  EXPECT_TRUE(crate_->IsKindOf(PhysicsClient::StaticTypeId()));
  BreakableParameters parameters(crate_);
  // The break's payload answers to ParametersBase but not to Parameters, so a cast to Parameters
  // does not accept it.
  EXPECT_TRUE(parameters.IsKindOf(ParametersBase::StaticTypeId()));
  EXPECT_FALSE(parameters.IsKindOf(Parameters::StaticTypeId()));
}

}  // namespace
