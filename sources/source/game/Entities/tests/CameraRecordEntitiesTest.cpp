// The direct, static, fixed and follow camera entities read from their records: the cameras they
// build, the direct camera's screen fit and transform copies, the static camera's rewind when it
// leaves the camera stack, the fixed camera's defaults and turning, the follow camera's required
// keys.
#include <gtest/gtest.h>

#include <cmath>

#include "Cameras/CameraManager.h"
#include "Cameras/DirectCamera.h"
#include "Entities/CameraDirectEntity.h"
#include "Entities/CameraFixedEntity.h"
#include "Entities/CameraFollowEntity.h"
#include "Entities/CameraStaticEntity.h"
#include "mirel/BaseUpdatable.h"
#include "scene/Camera.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"

namespace {

using level_test::Record;

// Records give angles in degrees and the cameras hold radians; expected values are multiplied by
// this.
constexpr float kDegrees = 3.1415927f / 180.0f;

// Loads the records with the level's scene camera at that aspect.
bool LoadAt(testkit::LevelHarness& harness, const level_test::RecordLevel& level, float aspect) {
  // Does the loading by hand because the aspect has to be set between the making of the level and
  // the set-up of its entities. The direct camera's field of view is checked with no frame run, so
  // an aspect set later would not be in it.
  harness.CreateLevel(true);
  harness.Level().GetMainCamera().SetAspect(aspect);
  // Returning early leaves the entities without their set-up steps; the caller asserts on the
  // result before looking for them.
  if (!harness.LoadScene(level.Library().Bytes(), level.Scene())) return false;
  harness.InitEntities();
  harness.PostInitEntities();
  harness.PostInitLevel();
  return true;
}

class CameraRecordEntitiesTest : public testing::Test {
 protected:
  // Runs before the members are destroyed, so the level goes while cover_ still exists. The tests
  // of this fixture load a level first.
  ~CameraRecordEntitiesTest() override { harness_.DestroyLevel(); }

  bool Load() { return level_.Load(harness_); }
  template <class T>
  T* Get(const char* name) {
    return harness_.Find<T>(name);
  }

  // Covers a camera on the stack; outlives the level, whose camera manager may still hold it.
  DirectCamera cover_;
  testkit::LevelHarness harness_;
  level_test::RecordLevel level_;
};

// One screen to fit: the scene camera's aspect, the toggle's offset in whole degrees, and the
// field of view expected in degrees with the offset already in it.
struct FovCase {
  float aspect;
  std::int32_t offsetDegrees;
  float degrees;
};

// The entities are built directly from an empty template, with no record read. The table lists
// which further interface each kind answers to: the direct camera is updatable, the static one
// observes the camera manager, and the other two do neither.
TEST(CameraEntityKinds, EachAnswersTheCommonCameraSetAndOnlyItsOwnFurtherFaces) {
  EntityTemplate entityTemplate;
  CameraDirectEntity direct(entityTemplate);
  CameraStaticEntity staticView(entityTemplate);
  CameraFixedEntity fixed(entityTemplate);
  CameraFollowEntity follow(entityTemplate);
  struct Row {
    const char* name;
    Entity* entity;
    bool updatable;
    bool observer;
  };
  const Row rows[] = {
      {"CameraDirectEntity", &direct, true, false},
      {"CameraStaticEntity", &staticView, false, true},
      {"CameraFixedEntity", &fixed, false, false},
      {"CameraFollowEntity", &follow, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.entity->GetTypeName(), row.name);
    for (kiv::TypeId id : {CameraEntity::StaticTypeId(), GameEntity::StaticTypeId(), CameraTarget::StaticTypeId(),
                           Entity::StaticTypeId()})
      EXPECT_TRUE(row.entity->IsKindOf(id));
    EXPECT_EQ(row.entity->IsKindOf(BaseUpdatable::StaticTypeId()), row.updatable);
    EXPECT_EQ(row.entity->IsKindOf(CameraMgrObserver::StaticTypeId()), row.observer);
    auto* camera = kiv::Cast<CameraEntity>(row.entity);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetCamera(), nullptr);  // nothing before the record is read
  }
  // Cast returns the address of the interface asked for inside the object. With several base
  // classes that can differ from the entity's address, so the expected value is converted to the
  // interface before it becomes a void pointer.
  EXPECT_EQ(staticView.Cast(CameraMgrObserver::StaticTypeId()),
            static_cast<void*>(static_cast<CameraMgrObserver*>(&staticView)));
  EXPECT_EQ(direct.Cast(BaseUpdatable::StaticTypeId()), static_cast<void*>(static_cast<BaseUpdatable*>(&direct)));
}

TEST(CameraDirectEntity, ItFitsItsFieldOfViewBetweenTheFourByThreeAndSixteenByNineValues) {
  // "Fov" 60 holds for 16:9 and wider, "Fov34" 70 for 4:3 and narrower. The aspect 1.5555556 is
  // 14:9, midway between 12:9 and 16:9, so it gives 65. The offset is added after the fit: 60 + 5
  // is 65 and 70 - 10 is 60.
  const FovCase cases[] = {
      {1.3333334f, 0, 70}, {1.0f, 0, 70},       {1.7777778f, 0, 60},   {2.3333333f, 0, 60},
      {1.5555556f, 0, 65}, {1.7777778f, 5, 65}, {1.3333334f, -10, 60},
  };
  level_test::RecordLevel level;
  level.Add(Record("CameraDirect", "fitted").Float("Fov", 60).Bool("OverrideFov", true).Float("Fov34", 70));
  // "Fov34" counts only with "OverrideFov".
  level.Add(Record("CameraDirect", "plain").Float("Fov", 60).Float("Fov34", 70));
  for (const FovCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << ", offset " << c.offsetDegrees);
    // A new harness for each case, since the aspect counts while the entities are set up. The
    // records do not change and are shared.
    testkit::LevelHarness harness;
    harness.FrameState().toggles.directCameraFovMod = c.offsetDegrees;
    ASSERT_TRUE(LoadAt(harness, level, c.aspect));
    auto* fitted = harness.Find<CameraDirectEntity>("fitted");
    ASSERT_NE(fitted, nullptr);
    ASSERT_NE(fitted->GetCamera(), nullptr);
    EXPECT_NEAR(fitted->GetCamera()->GetFov(), c.degrees * kDegrees, 1e-5f);
    // The entity holds the fitted value too, offset included and in radians, not the 60 of its
    // record.
    EXPECT_NEAR(fitted->fieldOfView, c.degrees * kDegrees, 1e-5f);
    auto* plain = harness.Find<CameraDirectEntity>("plain");
    ASSERT_NE(plain->GetCamera(), nullptr);
    // Without "OverrideFov" the aspect has no influence: 60 degrees plus the offset, so 50 for the
    // case with -10.
    EXPECT_NEAR(plain->GetCamera()->GetFov(), static_cast<float>(60 + c.offsetDegrees) * kDegrees, 1e-5f);
    if (c.aspect == 1.3333334f && c.offsetDegrees == 0) {
      // 70 degrees written out in radians, which checks the result without going through kDegrees.
      EXPECT_FLOAT_EQ(fitted->GetCamera()->GetFov(), 1.2217305f);
    }
    harness.DestroyLevel();
  }
}

TEST_F(CameraRecordEntitiesTest, ADirectCameraWithoutFovHasNoCameraAndOneWithItStandsAtTheEntity) {
  // "Fov" is the key that decides whether a camera is made. An override and a "Fov34" without it
  // are not enough.
  level_.Add(Record("CameraDirect", "none").Bool("OverrideFov", true).Float("Fov34", 70));
  // The rotation is a quaternion in x, y, z, w order; (0, 0, 1, 0) is a half turn about z.
  level_.Add(Record("CameraDirect", "placed").Float("Fov", 50).At(1, 2, 3).Turned(0, 0, 1, 0));
  ASSERT_TRUE(Load());
  auto* none = Get<CameraDirectEntity>("none");
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->GetCamera(), nullptr);
  none->Update();  // nothing to copy into

  auto* placed = Get<CameraDirectEntity>("placed");
  ASSERT_NE(placed->GetCamera(), nullptr);
  float position[3], rotation[4];
  // No frame has run since the load, so the entity's place and rotation were copied into the
  // camera during it.
  placed->GetCamera()->GetPosition(position);
  placed->GetCamera()->GetRotation(rotation);
  EXPECT_EQ(position[0], 1.0f);
  EXPECT_EQ(position[1], 2.0f);
  EXPECT_EQ(position[2], 3.0f);
  EXPECT_EQ(rotation[2], 1.0f);
  EXPECT_EQ(rotation[3], 0.0f);
}

// transformPending remembers a move made while there was no camera to receive it. It starts at 1,
// stays so through the early move, and is cleared by the first update that has a camera.
TEST(CameraDirectEntity, AMoveBeforeTheCameraExistsIsCopiedAtTheFirstUpdateAndLaterOnesAtOnce) {
  EntityTemplate entityTemplate;
  CameraDirectEntity entity(entityTemplate);
  const float early[3] = {5, 6, 7};
  const float turned[4] = {0, 0, 1, 0};
  entity.SetPositionRotation(early, turned);
  EXPECT_EQ(entity.transformPending, 1);

  entity.SetDirectCamera(std::make_unique<DirectCamera>());
  // The entity owns the camera; this pointer is borrowed and valid until the camera is replaced or
  // the entity goes.
  auto* camera = static_cast<DirectCamera*>(entity.GetCamera());
  EXPECT_EQ(camera->position[0], 0.0f);  // not before the update
  entity.Update();
  EXPECT_EQ(entity.transformPending, 0);
  EXPECT_EQ(camera->position[0], 5.0f);
  EXPECT_EQ(camera->position[2], 7.0f);
  EXPECT_EQ(camera->rotation[2], 1.0f);

  // Later moves at once; an update with nothing pending leaves a camera moved by others alone.
  const float later[3] = {-1, 0, 2};
  entity.SetPosition(later);
  EXPECT_EQ(camera->position[0], -1.0f);
  EXPECT_EQ(entity.transformPending, 0);
  // Moves the camera behind the entity's back. An update that copied without a pending move would
  // put it back at -1.
  camera->position[0] = 40;
  entity.Update();
  EXPECT_EQ(camera->position[0], 40.0f);
}

// Follows three records: "plain" without zoom settings, "zooming" with a full band, and "halfBand"
// with just the upper limit and neither "Fov" nor focus target.
TEST_F(CameraRecordEntitiesTest, AStaticCameraComesBackFromBeingCoveredWithTheEntitysBand) {
  level_.Add(Record("deco", "focus").At(0, -10, 0));
  level_.Add(Record("CameraStatic", "plain").Float("Fov", 40).Path("FocusTarget", "focus"));
  level_.Add(Record("CameraStatic", "zooming")
                 .Float("Fov", 40)
                 .Path("FocusTarget", "focus")
                 .Bool("AutoZoom", true)
                 .Int("ZoomDelay", 250)
                 .Int("MinScreenSizePercent", 30)
                 .Int("MaxScreenSizePercent", 60));
  level_.Add(Record("CameraStatic", "halfBand").Bool("AutoZoom", true).Int("MaxScreenSizePercent", 90));
  ASSERT_TRUE(Load());

  auto* plain = Get<CameraStaticEntity>("plain");
  ASSERT_NE(plain, nullptr);
  StaticCamera* camera = plain->GetStaticCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(plain->GetCamera(), camera);
  // The target is held as a CameraTarget pointer, so the entity is converted to that base before
  // the comparison.
  EXPECT_EQ(camera->target, static_cast<CameraTarget*>(Get<GameEntity>("focus")));
  // Until it has been on the stack the camera keeps its own settings.
  EXPECT_FALSE(camera->autoZoom);
  EXPECT_FLOAT_EQ(camera->minScreenSize, 0.7f);
  EXPECT_FLOAT_EQ(camera->maxScreenSize, 1.0f);

  // Shown, zoomed, covered by another camera: when it leaves the stack it is rewound.
  CameraManager* manager = harness_.Level().GetCameraManager();
  ASSERT_NE(manager, nullptr);
  manager->PushCamera(camera, 0);
  // These three lines put the camera in a state the record did not ask for: 0.3 radians instead of
  // 40 degrees, about 0.698, and zooming switched on. The rewind has to undo all three.
  camera->fovTween.current = 0.3f;
  camera->fovTween.target = 0.3f;
  camera->autoZoom = true;
  manager->PushCamera(&cover_, 0);
  // Pushing the cover alone is not what the test relies on: the rewind is expected after the
  // manager's update.
  manager->Update(16);
  EXPECT_FALSE(camera->autoZoom);
  // The record gives no percentages, so these are the entity's defaults, 0.2 and 0.7. They replace
  // the 0.7 and 1.0 the camera started with.
  EXPECT_FLOAT_EQ(camera->minScreenSize, 0.2f);
  EXPECT_FLOAT_EQ(camera->maxScreenSize, 0.7f);
  EXPECT_FLOAT_EQ(camera->fovTween.current, 40 * kDegrees);
  EXPECT_FLOAT_EQ(camera->fovTween.target, 40 * kDegrees);
  // The record has no "ZoomDelay", so the tween gets the default of 500 ms.
  EXPECT_EQ(camera->fovTween.duration, 500);
  EXPECT_FALSE(camera->fovTween.running);

  auto* zooming = Get<CameraStaticEntity>("zooming");
  StaticCamera* zoomCamera = zooming->GetStaticCamera();
  // This test does not push this camera, so its settings come from the load. With "AutoZoom" in
  // the record the band reaches the camera at once, whereas plain's camera got its band at the
  // rewind.
  EXPECT_TRUE(zoomCamera->autoZoom);
  // Percentages become fractions: 30 is held as 0.3 and 60 as 0.6.
  EXPECT_FLOAT_EQ(zoomCamera->minScreenSize, 0.3f);
  EXPECT_FLOAT_EQ(zoomCamera->maxScreenSize, 0.6f);
  EXPECT_EQ(zoomCamera->fovTween.duration, 250);
  EXPECT_FLOAT_EQ(zoomCamera->fovTween.current, 40 * kDegrees);
  // A camera that is not its own leaves it alone.
  zoomCamera->minScreenSize = 0.5f;
  zooming->OnCameraRemoved(camera);
  EXPECT_FLOAT_EQ(zoomCamera->minScreenSize, 0.5f);

  // An absent percentage keeps the fraction already held; an absent "Fov" keeps 45 degrees.
  StaticCamera* half = Get<CameraStaticEntity>("halfBand")->GetStaticCamera();
  // 0.2 is the entity's default seen above with plain; the 90 percent given replaces the upper
  // limit alone.
  EXPECT_FLOAT_EQ(half->minScreenSize, 0.2f);
  EXPECT_FLOAT_EQ(half->maxScreenSize, 0.9f);
  EXPECT_FLOAT_EQ(half->GetFov(), 0.7853982f);
  EXPECT_EQ(half->target, nullptr);

  // The camera moves with its entity.
  const float moved[3] = {3, 4, 5};
  plain->SetPosition(moved);
  float position[3];
  camera->GetPosition(position);
  EXPECT_EQ(position[0], 3.0f);
  EXPECT_EQ(position[2], 5.0f);
}

// Three ways to have no target: the key absent, the path empty, and a path that leads nowhere. The
// first two log a line, in different words for the static and the fixed camera.
TEST_F(CameraRecordEntitiesTest, CameraEntitiesWithoutAFocusTargetLogTheirLine) {
  // Made before the load, because the messages are written while the records are read.
  testkit::LogCapture log;
  level_.Add(Record("CameraStatic", "lonely"));
  level_.Add(Record("CameraFixed", "alone").Path("FocusTarget", ""));
  level_.Add(Record("CameraFixed", "lost").Path("FocusTarget", "missing"));
  ASSERT_TRUE(Load());
  EXPECT_TRUE(log.Contains("[CameraStaticEntity] 'FocusTarget' param is empty! Camera name - 'lonely'"));
  EXPECT_TRUE(log.Contains("[CameraFixedEntity] Empty focus target path. Name - 'alone'"));
  // A path that finds nothing gives no target, without a message.
  EXPECT_FALSE(log.Contains("Name - 'lost'"));
  EXPECT_EQ(Get<CameraFixedEntity>("lost")->focusTarget, nullptr);
  EXPECT_NE(Get<CameraFixedEntity>("lost")->GetCamera(), nullptr);
}

// The entity joins the manager's observers in its constructor and leaves in its destructor. Had it
// stayed listed, the manager would notify a destroyed object at the next removal.
TEST_F(CameraRecordEntitiesTest, AStaticCameraLeavesTheCameraManagersObserversWhenDestroyed) {
  ASSERT_TRUE(Load());
  CameraManager* manager = harness_.Level().GetCameraManager();
  // Read after the load, so that observers the level already has do not matter; the test looks at
  // the change.
  const std::size_t before = manager->Size();
  {
    // The inner block ends the entity's life before the last check.
    EntityTemplate entityTemplate;
    CameraStaticEntity entity(entityTemplate);
    EXPECT_TRUE(manager->Contains(&entity));
    EXPECT_EQ(manager->Size(), before + 1);
    EXPECT_EQ(entity.referenceCount, 1);
  }
  EXPECT_EQ(manager->Size(), before);
}

// Three fixed cameras on the same focus: one with the defaults, one that sets its own angle and
// distance, and one that follows the target's rotation.
TEST_F(CameraRecordEntitiesTest, AFixedCameraTakesItsDefaultsAndTurnsAtOnceUnlessRelativeToItsTarget) {
  level_.Add(Record("deco", "focus").At(0, 0, 1));
  level_.Add(Record("CameraFixed", "defaults").Path("FocusTarget", "focus"));
  level_.Add(Record("CameraFixed", "absolute")
                 .Path("FocusTarget", "focus")
                 .Float("Angle", 90)
                 .Float("Fov", 30)
                 .Float("Distance", 4)
                 .Float("Height", 0)
                 .Bool("RelativeToTarget", false)
                 .Int("RotationDelay", 2000));
  level_.Add(Record("CameraFixed", "relative")
                 .Path("FocusTarget", "focus")
                 .Bool("RelativeToTarget", true)
                 .Int("RotationDelay", 2000)
                 .Bool("TestCollisions", true));
  ASSERT_TRUE(Load());

  FixedCollisionCamera* defaults = Get<CameraFixedEntity>("defaults")->GetFixedCamera();
  ASSERT_NE(defaults, nullptr);
  EXPECT_FLOAT_EQ(defaults->yaw, -0.02741557f);
  // Distance 10, height 3 and a field of view of 45 degrees apply when the record leaves the keys
  // out.
  EXPECT_FLOAT_EQ(defaults->horizontal, 10.0f);
  EXPECT_FLOAT_EQ(defaults->height, 3.0f);
  EXPECT_FLOAT_EQ(defaults->GetFov(), 0.7853982f);
  EXPECT_FALSE(defaults->followTargetRotation);
  EXPECT_FALSE(defaults->testCollisions);
  EXPECT_EQ(defaults->collisionGroup, 9);
  EXPECT_EQ(defaults->target, static_cast<CameraTarget*>(Get<GameEntity>("focus")));

  // "RotationDelay" counts only with "RelativeToTarget": the first update turns it all the way.
  FixedCollisionCamera* absolute = Get<CameraFixedEntity>("absolute")->GetFixedCamera();
  EXPECT_FLOAT_EQ(absolute->yaw, 90 * kDegrees);
  EXPECT_FLOAT_EQ(absolute->GetFov(), 30 * kDegrees);
  // The record asks for 2000 ms, yet the duration is 0 because "RelativeToTarget" is false.
  EXPECT_EQ(absolute->orientation.duration, 0);
  absolute->Update(16);
  // Compared exactly, not nearly: with a duration of 0 the current rotation is the target itself
  // after one update.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(absolute->orientation.current[i], absolute->orientation.target[i]) << i;
  float rotation[4];
  absolute->GetRotation(rotation);
  // A quarter turn about z has the z component sin(45 degrees), about 0.707. The sign is dropped
  // because a quaternion and its negative describe the same turn.
  EXPECT_NEAR(std::fabs(rotation[2]), std::sin(45 * kDegrees), 1e-5f);  // a quarter turn about z

  FixedCollisionCamera* relative = Get<CameraFixedEntity>("relative")->GetFixedCamera();
  EXPECT_TRUE(relative->followTargetRotation);
  EXPECT_TRUE(relative->testCollisions);
  EXPECT_EQ(relative->orientation.duration, 2000);
  relative->Update(16);
  // 16 ms of 2000 have passed, so the turn has started and is far from its end.
  EXPECT_TRUE(relative->orientation.running);
  EXPECT_NE(relative->orientation.current[0], relative->orientation.target[0]);
}

TEST_F(CameraRecordEntitiesTest, AFollowCameraLackingARequiredKeyHasNoCameraAndIsNotCreated) {
  level_.Add(Record("deco", "runner").At(2, 0, 0));
  // Gives a record with the required keys and a focus target. The incomplete records below are
  // written out so that the missing key can be seen.
  auto complete = [](const char* name) {
    return Record("CameraFollow", name)
        .Float("Distance", 8)
        .Float("Height", 2)
        .Float("Fov", 50)
        .Path("FocusTarget", "runner")
        .Floats("FocusOffset", {0, 0, 1})
        .Bool("TestCollisions", false);
  };
  level_.Add(complete("full"));
  level_.Add(Record("CameraFollow", "noOffset")
                 .Float("Distance", 8)
                 .Float("Height", 2)
                 .Float("Fov", 50)
                 .Path("FocusTarget", "runner")
                 .Bool("TestCollisions", false));
  // This record lacks "FocusTarget" as well, but "noTarget" below shows that a camera is made
  // without one. What stops it is the missing "TestCollisions".
  level_.Add(Record("CameraFollow", "noCollisions")
                 .Float("Distance", 8)
                 .Float("Height", 2)
                 .Float("Fov", 50)
                 .Floats("FocusOffset", {0, 0, 1}));
  level_.Add(Record("CameraFollow", "noTarget")
                 .Float("Distance", 8)
                 .Float("Height", 2)
                 .Float("Fov", 50)
                 .Floats("FocusOffset", {0, 0, 1})
                 .Bool("TestCollisions", true));
  ASSERT_TRUE(Load());

  auto* full = Get<CameraFollowEntity>("full");
  ASSERT_NE(full, nullptr);
  FollowCameraEx* camera = full->GetFollowCamera();
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(full->GetCamera(), camera);
  EXPECT_TRUE(camera->IsKindOf(FollowCameraEx::StaticTypeId()));
  EXPECT_FALSE(camera->testCollisions);
  // Set up to probe the four corners against collision mask 9, at its whole distance.
  EXPECT_EQ(camera->probeMask, 480u);
  EXPECT_EQ(camera->probeFilter, 9u);
  // 1 stands for the whole distance. Starting the current value, the target and lastPullIn there
  // means the camera does not begin with a move outwards.
  EXPECT_EQ(camera->pullIn.current, 1.0f);
  EXPECT_EQ(camera->pullIn.target, 1.0f);
  EXPECT_EQ(camera->pullIn.duration, 0);
  EXPECT_EQ(camera->lastPullIn, 1.0f);
  EXPECT_FLOAT_EQ(camera->distance, 8.0f);
  EXPECT_FLOAT_EQ(camera->height, 2.0f);
  EXPECT_FLOAT_EQ(camera->GetFov(), 50 * kDegrees);
  EXPECT_EQ(camera->target, static_cast<CameraTarget*>(Get<GameEntity>("runner")));
  EXPECT_EQ(camera->focusOffset[2], 1.0f);
  // The creation step ran to its end, which sets this flag; the records below that lack a key are
  // told apart by it.
  EXPECT_NE(full->GetFlags() & DataEntity::kFlagPostInitialised, 0u);

  for (const char* name : {"noOffset", "noCollisions"}) {
    SCOPED_TRACE(name);
    auto* entity = Get<CameraFollowEntity>(name);
    // The entity itself exists and can be found in the level. It has no camera, so code that asks
    // for one has to expect null.
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetCamera(), nullptr);
    // The creation step stopped before the game entity's own: the record never activates it.
    EXPECT_EQ(entity->GetFlags() & DataEntity::kFlagPostInitialised, 0u);
  }
  // The focus target is optional and silent.
  auto* untargeted = Get<CameraFollowEntity>("noTarget");
  ASSERT_NE(untargeted->GetFollowCamera(), nullptr);
  EXPECT_EQ(untargeted->GetFollowCamera()->target, nullptr);
  EXPECT_TRUE(untargeted->testCollisions);
  EXPECT_TRUE(untargeted->GetFollowCamera()->testCollisions) << "the record's collision tests reach the camera";
}

}  // namespace
