// The level camera manager on a loaded level: its priority levels against the level's real camera
// stack with cameras that record their resets, the timed release, side-box cameras following the
// announced main character, the camera body, the camera script functions and the teardown.
#include <gtest/gtest.h>

#include <lua.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "testkit/LevelRecords.h"
#include "Cameras/BaseCamera.h"
#include "Cameras/CameraManager.h"
#include "Entities/Base/GameEntity.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/SideBoxCamera.h"
#include "Entities/SideCameraTarget.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/PhysicsWorldHolder.h"
#include "GameModes/CameraMgr.h"
#include "Physics/CollisionDef.h"
#include "Physics/PhysicsManager.h"
#include "Script/LuaVM.h"
#include "testkit/LevelHarness.h"

namespace {

using level_test::Record;

// A scene camera that stays where it is put and counts its resets.
class FakeCamera : public BaseCamera {
 public:
  // The x position tells one fake from another when a test reads back the view.
  explicit FakeCamera(float x = 0.0f) : position{x, 0, 0} {}
  void GetPosition(float out[3]) const override {
    for (int i = 0; i < 3; ++i) out[i] = position[i];
  }
  void GetRotation(float out[4]) const override {
    for (int i = 0; i < 4; ++i) out[i] = rotation[i];
  }
  float GetFov() const override { return 1.0f; }
  void Update(std::uint32_t) override {}
  // Only counts, so a test can tell a camera that was pushed and reset from one that was only
  // pushed.
  void Reset() override { ++resets; }

  float position[3];
  float rotation[4] = {0, 0, 0, 1};
  int resets = 0;
};

// A runner: a level entity that side-view cameras can follow.
class Runner : public GameEntity, public SideCameraTarget {
  DECLARE_TYPE_IDENTITY(Runner, "Runner", GameEntity, SideCameraTarget)
 public:
  // Entity is a virtual base, so this most derived class has to initialise it itself.
  explicit Runner(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
  void GetPosition(float out[3]) const override {
    // The qualifier is needed: the GetPosition declared in this class hides the inherited one that
    // returns a pointer.
    const float* p = Entity::GetPosition();
    for (int i = 0; i < 3; ++i) out[i] = p[i];
  }
  // The motion answers are fixed, so MoveTo is the one thing that changes what a following camera
  // sees.
  void GetVelocity(float out[3]) const override { out[0] = out[1] = out[2] = 0; }
  bool IsOnGround() const override { return true; }
  bool HasSecondContact() const override { return false; }
  bool IsColliding() const override { return true; }
  void MoveTo(float x, float y, float z) {
    const float p[3] = {x, y, z};
    Entity::SetPosition(p);
  }
};

// A level entity that no camera follows.
class Bystander : public GameEntity {
 public:
  explicit Bystander(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
};

// Gives each test its own harness, record level and three fake cameras at x 0, 10 and 80. A test
// calls Load first, since the helpers below work on the loaded level.
class CameraMgrTest : public testing::Test {
 protected:
  // Loads a level whose scene holds the records given (and the level definition).
  void Load(const std::vector<Record>& records = {}, const char* sceneName = "mvl_01.bmirel") {
    // The records have to be added before the level is loaded, because the load builds the scene
    // from them.
    for (const Record& record : records) level_.Add(record);
    ASSERT_TRUE(level_.Load(harness_));
    harness_.Level().SetSceneFileName(kiv::String(sceneName));
  }
  // The cast result is dereferenced unchecked, so this needs a loaded level whose camera observer
  // is a CameraMgr.
  CameraMgr& Manager() { return *kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver()); }
  CameraManager& Stack() { return *harness_.Level().GetCameraManager(); }
  // The top of the camera stack as (camera, blend).
  std::pair<BaseCamera*, std::uint32_t> Top() {
    const auto& stack = Stack().Stack();
    if (stack.empty()) return {nullptr, 0};
    return {stack.back().camera, stack.back().blendMs};
  }
  // Level 0 holds the gameplay camera and is enabled, as a run is prepared.
  void PrepareRun() {
    Manager().SetCameraAtPriorityChecked(0, &gameplay_, 0);
    Manager().SetCameraAtPriority(0, true, 0);
  }
  // DoString gives 0 on success, and a failing script is printed with its text. A fatal assertion
  // in a helper leaves only the helper, not the test that called it.
  void Script(const std::string& text) {
    ASSERT_EQ(harness_.Level().GetLuaVM()->DoString(kiv::String(text.c_str())), 0) << text;
  }
  // The returned pointer is the test's own share of the runner, so resetting it can stand for the
  // character's end.
  std::shared_ptr<Runner> MakeRunner(float x) {
    auto runner = std::make_shared<Runner>(template_);
    runner->MoveTo(x, 0, 1);
    return runner;
  }

  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
  EntityTemplate template_;
  FakeCamera gameplay_{0}, sequence_{10}, menu_{80};
};

TEST_F(CameraMgrTest, ATopLevelChangePushesItsCameraWithTheBlendOfTheCall) {
  Load();
  PrepareRun();
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&gameplay_), 0u));
  EXPECT_EQ(gameplay_.resets, 1);

  // The blend stored with the camera is not the one used.
  Manager().SetCameraAtPriorityChecked(1, &sequence_, 50);
  EXPECT_EQ(Stack().Stack().size(), 1u) << "level 1 is not enabled";
  // The blend of 50 given with the camera is replaced by the 800 given here, and 800 is what
  // arrives on the stack.
  Manager().SetCameraAtPriority(1, true, 800);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&sequence_), 800u));
  EXPECT_EQ(sequence_.resets, 1);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 1);

  // Enabling the level on top again is only recorded.
  const std::size_t depth = Stack().Stack().size();
  Manager().SetCameraAtPriority(1, true, 300);
  EXPECT_EQ(Stack().Stack().size(), depth);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&sequence_), 800u));
  EXPECT_EQ(sequence_.resets, 1);
  // The slot takes the new 300 while the stack entry keeps its 800, which shows that the call was
  // stored without a new push.
  EXPECT_EQ(Manager().GetSlot(1).blend, 300);
}

// Uses levels 0, 1 and 8 with a different blend in each call, so the blend on top shows which call
// caused the last push.
TEST_F(CameraMgrTest, OnlyTheHighestEnabledLevelDecidesWhatIsShown) {
  Load();
  PrepareRun();
  Manager().SetCameraAtPriorityChecked(1, &sequence_, 0);
  Manager().SetCameraAtPriorityChecked(8, &menu_, 0);
  Manager().SetCameraAtPriority(1, true, 100);
  Manager().SetCameraAtPriority(8, true, 200);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&menu_), 200u));
  const std::size_t depth = Stack().Stack().size();
  // The sum over the three cameras catches a reset of any one of them in the next step.
  const int resets = gameplay_.resets + sequence_.resets + menu_.resets;

  // Level 1 lies below the enabled level 8, so switching it off must leave the stack alone; a
  // blend of 999 on top would give a wrong push away.
  Manager().SetCameraAtPriority(1, false, 999);
  EXPECT_EQ(Stack().Stack().size(), depth);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&menu_), 200u));
  EXPECT_EQ(gameplay_.resets + sequence_.resets + menu_.resets, resets);

  // Level 1 is off already, so the view falls from 8 straight to 0 with the blend of this call.
  // The second reset of gameplay_ comes from this return; the first was PrepareRun's.
  Manager().SetCameraAtPriority(8, false, 250);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&gameplay_), 250u));
  EXPECT_EQ(gameplay_.resets, 2);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 0);

  // Replacing the camera of the level on top pushes the new one at once, without a reset.
  FakeCamera other(5);
  Manager().SetCameraAtPriorityChecked(0, &other, 40);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&other), 40u));
  EXPECT_EQ(other.resets, 0);
  // A level out of 0..8 is nobody's.
  Manager().SetCameraAtPriority(9, true, 0);
  Manager().SetCameraAtPriorityChecked(-1, &menu_, 0);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 0);
}

TEST_F(CameraMgrTest, TheTimedReleaseFiresOnlyOnceTheCountedTimeExceedsTheDuration) {
  Load();
  PrepareRun();
  Manager().SetCameraAtPriorityChecked(1, &sequence_, 0);
  Manager().SetCameraAtPriority(1, true, 800);
  // The arguments are the time to wait and the blend of the release: after more than 2000 ms,
  // level 1 is switched off with a blend of 500.
  Script("SetCameraDisableTime(2000, 500)");
  EXPECT_TRUE(Manager().GetTimedRelease().active);
  Manager().Update(1000);
  Manager().Update(1000);
  EXPECT_EQ(Manager().GetTimedRelease().elapsed, 2000u);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 1) << "exactly the duration does not fire";
  // One more millisecond makes 2001, which is above 2000. The release then disarms itself and sets
  // its count back to 0.
  Manager().Update(1);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 0);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&gameplay_), 500u));
  EXPECT_FALSE(Manager().GetTimedRelease().active);
  EXPECT_EQ(Manager().GetTimedRelease().elapsed, 0u);
}

TEST_F(CameraMgrTest, TheReleaseWithoutArgumentsFiresOnTheFirstFrameWithTimeAndKeepsTheCountedTime) {
  Load();
  PrepareRun();
  Manager().SetCameraAtPriorityChecked(1, &sequence_, 0);
  Manager().SetCameraAtPriority(1, true, 800);
  Script("SetCameraDisableTime()");
  // Without arguments both duration and blend are 0. A frame of 0 ms leaves the count at 0, which
  // does not exceed 0; the frame of 16 ms does.
  Manager().Update(0);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 1);
  Manager().Update(16);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 0);
  EXPECT_EQ(Top(), std::make_pair(static_cast<BaseCamera*>(&gameplay_), 0u));

  // Arming again keeps the time already counted; texts are not numbers.
  Manager().SetCameraAtPriority(1, true, 0);
  Script("SetCameraDisableTime(1000, 300)");
  Manager().Update(600);
  Script("SetCameraDisableTime(1000, 'slow')");
  EXPECT_EQ(Manager().GetTimedRelease().elapsed, 600u);
  // The count goes on from 600 to 1001 and passes 1000; had the second call restarted it, 401
  // would not be enough. The text given as the blend counts as 0, not as the earlier 300.
  Manager().Update(401);
  EXPECT_EQ(Manager().GetHighestEnabledLevel(), 0);
  EXPECT_EQ(Top().second, 0u);
}

TEST_F(CameraMgrTest, AChangeOfTheTopLevelCancelsThePendingRelease) {
  Load();
  PrepareRun();
  Manager().SetCameraAtPriorityChecked(1, &sequence_, 0);
  Manager().SetCameraAtPriorityChecked(8, &menu_, 0);
  Manager().SetCameraAtPriority(1, true, 0);
  Script("SetCameraDisableTime(2000, 500)");
  Manager().Update(1500);
  // Level 8 becomes the top with 1500 of the 2000 ms counted. That drops the release and its
  // count, so the 5000 ms that follow switch nothing off.
  Manager().SetCameraAtPriority(8, true, 0);
  EXPECT_FALSE(Manager().GetTimedRelease().active);
  EXPECT_EQ(Manager().GetTimedRelease().elapsed, 0u);
  Manager().Update(5000);
  // The slot is checked directly, because the menu camera would be on top whether or not level 1
  // had been released.
  EXPECT_TRUE(Manager().GetSlot(1).enabled);
  EXPECT_EQ(Top().first, &menu_);
}

TEST_F(CameraMgrTest, ANewSideBoxCameraOnTopFollowsTheMainCharacterWithoutAReset) {
  Load();
  PrepareRun();
  std::shared_ptr<Runner> runner = MakeRunner(5);
  // The runner is announced before the camera is placed, so the placing itself has to hand over
  // the target.
  harness_.Level().NotifyManagers(runner);
  ASSERT_EQ(Manager().GetObserverTarget().get(), static_cast<SideCameraTarget*>(runner.get()));

  SideBoxCamera side;
  // Open altitude limits and no smoothing: the focus altitude is the runner's at every update.
  GameplayCameraParams params;
  params.upperTargetDistanceHardLimit = 100.0f;
  params.lowerTargetDistanceHardLimit = -100.0f;
  side.SetParams(params);
  Manager().SetCameraAtPriorityChecked(0, &side, 0);
  EXPECT_EQ(side.GetTarget().get(), static_cast<SideCameraTarget*>(runner.get()));
  EXPECT_EQ(Top().first, &side);
  float position[3];
  side.GetPosition(position);
  EXPECT_EQ(position[0], 0.0f) << "no reset: the follow has not restarted at the runner";

  runner->MoveTo(7, 0, 2);
  // The first frame updates the camera: its focus moves from 0 to the runner's x 7 and z 2.
  harness_.Frame();
  side.GetPosition(position);
  EXPECT_EQ(position[0], 7.0f);
  EXPECT_EQ(position[2], 2.0f);
  float x = 0;
  ASSERT_TRUE(Manager().GetTrackedTargetX(x));
  EXPECT_EQ(x, 7.0f);
  // The camera body is placed before the stack's update: it stands at the previous frame's view.
  float body[3];
  Manager().GetCameraBody()->GetPosition(body);
  EXPECT_EQ(body[0], 0.0f);
  harness_.Frame();
  Manager().GetCameraBody()->GetPosition(body);
  EXPECT_EQ(body[0], 7.0f);
  EXPECT_EQ(body[2], 2.0f);
}

TEST_F(CameraMgrTest, ANewMainCharacterRetargetsEverySideBoxCameraButNotInTheMenuScene) {
  for (const char* scene : {"mvl_01.bmirel", "menu.bmirel2", "MENU.BMIREL", "Menu.bMirel"}) {
    SCOPED_TRACE(scene);
    // The length stands for the expected result: the two spellings of the plain menu name have 11
    // characters, while "menu.bmirel2" has 12 and "mvl_01.bmirel" 13. So letter case does not
    // matter, but the whole name has to match.
    const bool menu = std::string(scene).size() == 11;
    level_ = level_test::RecordLevel();
    Load({}, scene);
    std::shared_ptr<Runner> first = MakeRunner(1), second = MakeRunner(2);
    SideBoxCamera onTop, idle;
    // Cameras placed before any announcement have no target to take.
    Manager().SetCameraAtPriorityChecked(0, &onTop, 0);
    // Level 5 is not enabled in this test, so its camera shows that retargeting reaches cameras
    // that are not on view.
    Manager().SetCameraAtPriorityChecked(5, &idle, 0);
    Manager().SetCameraAtPriority(0, true, 0);
    EXPECT_EQ(onTop.GetTarget(), nullptr);

    harness_.Level().NotifyManagers(first);
    // The second announcement must replace the first runner; a camera that took a target only once
    // would still follow it.
    harness_.Level().NotifyManagers(second);
    for (SideBoxCamera* camera : {&onTop, &idle}) {
      EXPECT_EQ(camera->GetTarget().get(), menu ? nullptr : static_cast<SideCameraTarget*>(second.get()));
    }
    // The level goes while the cameras and runners of this pass still exist, and the next pass
    // loads a new one.
    harness_.DestroyLevel();
  }
}

TEST_F(CameraMgrTest, TheObserverTargetSharesTheEntityAndIsNoneForOthersOrWhenGone) {
  Load();
  std::shared_ptr<Runner> runner = MakeRunner(1);
  harness_.Level().NotifyManagers(runner);
  std::shared_ptr<SideCameraTarget> target = Manager().GetObserverTarget();
  ASSERT_NE(target, nullptr);
  // The two shares are the test's runner and the target just returned. The level and its manager
  // therefore hold none, and the target shares ownership with the entity.
  EXPECT_EQ(runner.use_count(), 2);
  // This share has to go first, or the runner would live on after the reset below and the target
  // would not become null.
  target.reset();

  SideBoxCamera side;
  Manager().SetCameraAtPriorityChecked(0, &side, 0);
  runner.reset();
  EXPECT_EQ(Manager().GetObserverTarget(), nullptr);
  EXPECT_EQ(side.GetTarget(), nullptr);
  // A camera whose target is gone stays where it is.
  side.focus[0] = 3;
  side.Update(16);
  side.Reset();
  EXPECT_EQ(side.focus[0], 3.0f);

  harness_.Level().NotifyManagers(std::make_shared<Bystander>(template_));
  EXPECT_EQ(Manager().GetObserverTarget(), nullptr);
}

// Checks the body's set-up, then its movement, then its removal. The set-up covers the collision
// group and mask, the owner pointer and the sphere of radius 0.5.
TEST_F(CameraMgrTest, TheCameraBodyIsASmallGhostOfTheDummyCameraThatFollowsTheView) {
  Load();
  PhysicsGhost* body = Manager().GetCameraBody();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(Manager().IsBodyInWorld());
  EXPECT_EQ(body->GetWorld(), PhysicsWorldHolder::Instance()->GetWorld());
  EXPECT_EQ(body->GetCollisionGroup(), 4);
  EXPECT_EQ(body->GetCollisionMask(), 2);
  // The pointer goes through Entity* before it becomes void*, since the address of a base can
  // differ from that of the whole object. Code that reads the user data has to cast back to
  // Entity*.
  EXPECT_EQ(body->GetUserData(), static_cast<void*>(static_cast<Entity*>(Manager().GetDummyCamera())));
  const CollisionDef& shape = body->GetShape()->GetDefinition();
  // These two checks are fatal because the static cast below is valid only for a single shape that
  // is a sphere.
  ASSERT_EQ(shape.shapes.size(), 1u);
  ASSERT_EQ(shape.shapes[0]->GetKind(), ShapeDef::kSphere);
  EXPECT_EQ(static_cast<const SphereShapeDef&>(*shape.shapes[0]).radius, 0.5f);

  // No view yet: the body stays; then it follows each view.
  Manager().Update(16);
  float position[3];
  body->GetPosition(position);
  EXPECT_EQ(position[0], 0.0f);
  FakeCamera far(40);
  PrepareRun();
  // Level 0 is on top, so the far camera replaces the one from PrepareRun at once.
  Manager().SetCameraAtPriorityChecked(0, &far, 0);
  harness_.Frames(2);  // the view of the first frame, placed in the second
  body->GetPosition(position);
  EXPECT_EQ(position[0], 40.0f);

  PhysicsManager& physics = PhysicsWorldHolder::Instance()->GetManager();
  // The counts are taken just before the removal and compared as differences, so other ghosts and
  // shapes in the world do not matter.
  const std::size_t ghosts = physics.GhostCount(), shapes = physics.ShapeCount();
  Manager().DestroyCameraBody();
  EXPECT_EQ(physics.GhostCount(), ghosts - 1);
  EXPECT_EQ(physics.ShapeCount(), shapes - 1);
  EXPECT_EQ(Manager().GetCameraBody(), nullptr);
  EXPECT_EQ(Manager().GetDummyCamera(), nullptr);
  EXPECT_FALSE(Manager().IsBodyInWorld());
}

TEST_F(CameraMgrTest, ScriptsPlaceCameraEntitiesAtTheirLevels) {
  Load({Record("CameraGameplay", "gameplay"), Record("CameraGameplay", "sequence"), Record("GlobalParams", "plain")});
  auto* gameplay = harness_.Find<CameraGameplayEntity>("gameplay");
  auto* sequence = harness_.Find<CameraGameplayEntity>("sequence");
  auto* plain = harness_.Find<GameEntity>("plain");
  ASSERT_TRUE(gameplay && sequence && plain);
  ASSERT_NE(gameplay->GetCamera(), nullptr);
  // The scripts name an entity by its instance id, so the id is written into the script text.
  auto id = [](Entity* e) { return std::to_string(e->GetInstanceId()); };

  // An entity without a camera does not enable the sequence level.
  Script("EnableSequenceCamera(" + id(plain) + ", 100)");
  Script("EnableSequenceCamera(nil, 100)");
  EXPECT_FALSE(Manager().GetSlot(1).enabled);
  EXPECT_EQ(Manager().GetSlot(1).camera, nullptr);

  Script("SetCamera(" + id(gameplay) + ", 0)");
  Script("SetCamera(" + id(sequence) + ", 0)");
  EXPECT_EQ(Manager().GetGameplayCameraEntity(), gameplay) << "the first one is kept";
  EXPECT_EQ(Manager().GetSlot(0).camera, sequence->GetCamera()) << "the last one is placed";
  // Puts the first camera back on level 0, so that the fall-back after the sequence ends can be
  // recognised.
  Script("SetCamera(" + id(gameplay) + ", 0)");
  Manager().SetCameraAtPriority(0, true, 0);

  // One call both places the camera on level 1 and enables the level with the blend of 700.
  // SetMenuCamera below only places its camera, and level 8 stays off.
  Script("EnableSequenceCamera(" + id(sequence) + ", 700)");
  EXPECT_TRUE(Manager().GetSlot(1).enabled);
  EXPECT_EQ(Top(), std::make_pair(sequence->GetCamera(), 700u));
  Script("SetMenuCamera(" + id(sequence) + ", 0)");
  EXPECT_EQ(Manager().GetSlot(8).camera, sequence->GetCamera());
  EXPECT_FALSE(Manager().GetSlot(8).enabled);
  Script("DisableSequenceCamera(250)");
  EXPECT_FALSE(Manager().GetSlot(1).enabled);
  EXPECT_EQ(Top(), std::make_pair(gameplay->GetCamera(), 250u));
  // Only gameplay camera entities go to level 0 through "SetCamera".
  Script("SetCamera(" + id(plain) + ", 0)");
  EXPECT_EQ(Manager().GetSlot(0).camera, gameplay->GetCamera());
}

TEST_F(CameraMgrTest, TheGameplayCameraEntityGoesWithTheMainCharacterAndTheTeardownIsClean) {
  Load({Record("CameraGameplay", "gameplay")});
  auto* gameplay = harness_.Find<CameraGameplayEntity>("gameplay");
  ASSERT_NE(gameplay, nullptr);
  std::shared_ptr<Runner> runner = MakeRunner(3);
  harness_.Level().NotifyManagers(runner);
  Script("SetCamera(" + std::to_string(gameplay->GetInstanceId()) + ", 0)");
  Manager().SetCameraAtPriority(0, true, 0);
  // A camera on another level shows that the deletion clears only the slots that hold the deleted
  // camera.
  Manager().SetCameraAtPriorityChecked(8, &menu_, 0);
  auto* side = static_cast<SideBoxCamera*>(Manager().GetSlot(0).camera);
  EXPECT_EQ(side->GetTarget().get(), static_cast<SideCameraTarget*>(runner.get()));

  // The runner is released before nobody is announced, as when a character has really gone.
  runner.reset();
  harness_.Level().NotifyManagers(nullptr);
  EXPECT_EQ(Manager().GetGameplayCameraEntity(), nullptr);
  // Looked up by name again, because the gameplay pointer from above may no longer be used once
  // the entity is deleted.
  EXPECT_EQ(harness_.Find<CameraGameplayEntity>("gameplay"), nullptr);
  EXPECT_EQ(Manager().GetSlot(0).camera, nullptr) << "the deleted camera is no level's";
  EXPECT_EQ(Manager().GetSlot(8).camera, &menu_);
  // Announcing nobody again finds nothing more to delete.
  harness_.Level().NotifyManagers(nullptr);
  harness_.DestroyLevel();
}

class CameraMgrCharacterTest : public characters_test::CharacterLevel {};

// Repeats the follow check with the character that the level itself announces. Runner() in here is
// the fixture's function, not the class above, since names of the class scope are found first.
TEST_F(CameraMgrCharacterTest, TheLevelsMainCharacterIsFollowedAndOutlivesNoCameraAtTeardown) {
  ASSERT_TRUE(Load());
  auto& manager = *kiv::Cast<CameraMgr>(harness_.Level().GetCameraObserver());
  std::shared_ptr<SideCameraTarget> target = manager.GetObserverTarget();
  EXPECT_EQ(target.get(), static_cast<SideCameraTarget*>(&Runner()));
  // This share has to be given up, or it would keep the character alive past the level and the
  // last check would still find a target.
  target.reset();
  SideBoxCamera side;
  manager.SetCameraAtPriorityChecked(0, &side, 0);
  manager.SetCameraAtPriority(0, true, 0);
  harness_.Frames(3);
  float x = 0;
  ASSERT_TRUE(manager.GetTrackedTargetX(x));
  EXPECT_EQ(x, Runner().Entity::GetPosition()[0]);
  // The level's tracked x has to agree with the manager's, which in turn is the character's own x.
  EXPECT_EQ(harness_.Level().GetTrackedX(), x);
  // The level goes with its character; the camera is still the test's.
  harness_.DestroyLevel();
  EXPECT_EQ(side.GetTarget(), nullptr);
}

}  // namespace

namespace {

// Goes through the refusals one by one: no entity, an entity of another kind, and a camera entity
// that has no camera yet. None of them may place anything on level 1.
TEST_F(CameraMgrTest, AScriptCameraNeedsACameraEntityThatHasACamera) {
  Load();
  std::shared_ptr<Runner> runner = MakeRunner(0.0f);
  CameraGameplayEntity entity(template_);
  EXPECT_FALSE(Manager().SetScriptCamera(nullptr, 1, 0));
  EXPECT_FALSE(Manager().SetScriptCamera(runner.get(), 1, 0));  // not a camera entity
  EXPECT_FALSE(Manager().SetScriptCamera(&entity, 1, 0));       // no camera yet
  EXPECT_EQ(Manager().GetSlot(1).camera, nullptr);

  // OnCreated is what gives the entity its camera, so the same call that failed before now
  // succeeds and stores the camera with its blend of 120.
  entity.OnCreated();
  EXPECT_TRUE(Manager().SetScriptCamera(&entity, 1, 120));
  EXPECT_EQ(Manager().GetSlot(1).camera, entity.GetCamera());
  EXPECT_EQ(Manager().GetSlot(1).blend, 120);
}

}  // namespace
