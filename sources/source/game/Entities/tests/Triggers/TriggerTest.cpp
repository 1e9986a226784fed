// Trigger volumes on a loaded level with the real Bullet world and the level's pair filter: when
// entering and leaving entities are reported, firing once and re-arming, switching a trigger off
// with someone inside (at once, or one update later while an asynchronous step runs), the volume's
// shape from the scale, the clients mask, and owners destroyed inside.
#include <gtest/gtest.h>

#include <lua.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Entities/Triggers/TriggerEntity.h"
#include "PhysicsRecords.h"
#include "Physics/PhysicsShape.h"
#include "Script/LuaVM.h"
#include "thread/Job.h"

namespace physics_test {
namespace {

class TriggerTest : public PhysicsLevel {
 protected:
  // A box trigger of size 4 at the origin reacting to the main character, with scripts that count.
  void AddTrigger(const std::string& name = "gate", const std::string& clients = "MainCharacter") {
    Placement placement;
    placement.scale[0] = placement.scale[1] = placement.scale[2] = 4.0f;
    Add("trigger", name,
        Values()
            .Text("Shape", "box")
            .Text("TriggerClients", clients)
            .Text("OnEnter", "entered = (entered or 0) + 1")
            .Text("OnExit", "exited = (exited or 0) + 1"),
        placement);
  }
  // Loads, activates the trigger and records on which frame (numbered from 1) its signals came.
  TriggerEntity* Start(const std::string& name = "gate") {
    if (!Load()) return nullptr;
    TriggerEntity* trigger = harness_.Find<TriggerEntity>(name.c_str());
    if (!trigger) return nullptr;
    trigger->Activate();
    enter_ = trigger->enterSignal.Connect([this](GameEntity* entity) { enters_.push_back({frame_, entity}); });
    exit_ = trigger->exitSignal.Connect([this](GameEntity* entity) { exits_.push_back({frame_, entity}); });
    return trigger;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      ++frame_;
      // A little over the world's fixed step, so that every frame steps the world once.
      harness_.Frame(16667);
    }
  }
  double Global(const char* name) {
    lua_State* state = Level().GetLuaVM()->state;
    lua_getglobal(state, name);
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    return value;
  }

  struct Event {
    int frame;
    GameEntity* entity;
    bool operator==(const Event& other) const { return frame == other.frame && entity == other.entity; }
  };
  int frame_ = 0;
  std::vector<Event> enters_, exits_;
  kiv::ScopedConnection enter_, exit_;
  EntityTemplate characterTemplate_ = CharacterTemplate();
};

TEST_F(TriggerTest, AnEntityInsideIsReportedOnceOnEntryAndOnceOnExitEachTwoUpdatesAfterTheStep) {
  AddTrigger();
  TriggerEntity* trigger = Start();
  ASSERT_NE(trigger, nullptr) << LogText();
  trigger->fireOnce = 0;
  ASSERT_TRUE(trigger->IsInWorld());
  Character runner(characterTemplate_, nullptr);
  PhysicsBody* body = MakeBody(&runner, 0, 0, 0);

  // The step of frame 1 sees the contact; update 2 marks it, update 3 reports it.
  Frames(6);
  EXPECT_EQ(enters_, (std::vector<Event>{{3, &runner}}));
  EXPECT_TRUE(exits_.empty());
  EXPECT_EQ(Global("entered"), 1);
  EXPECT_EQ(Level().GetLuaVM()->other, runner.GetInstanceId());

  // Out before frame 7: its step finds nothing, update 8 marks that, update 9 reports it.
  MoveBody(body, 50, 0, 0);
  Frames(6);
  EXPECT_EQ(exits_, (std::vector<Event>{{9, &runner}}));
  EXPECT_EQ(Global("exited"), 1);
  ASSERT_EQ(trigger->Overlaps().size(), 1u);

  // Back again: the same entry serves.
  MoveBody(body, 0, 0, 1);
  Frames(4);
  EXPECT_EQ(enters_.size(), 2u);
  EXPECT_EQ(trigger->Overlaps().size(), 1u);
}

TEST_F(TriggerTest, AFireOnceTriggerReportsEntryAndExitTogetherThenIgnoresEveryoneUntilReset) {
  AddTrigger();
  TriggerEntity* trigger = Start();
  ASSERT_NE(trigger, nullptr) << LogText();
  Character runner(characterTemplate_, nullptr);
  PhysicsBody* body = MakeBody(&runner, 0, 0, 0);

  Frames(3);
  EXPECT_EQ(enters_, (std::vector<Event>{{3, &runner}}));
  EXPECT_EQ(exits_, (std::vector<Event>{{3, &runner}}));
  EXPECT_TRUE(trigger->fired);
  EXPECT_FALSE(trigger->IsInWorld());

  MoveBody(body, 50, 0, 0);
  Frames(3);
  MoveBody(body, 0, 0, 0);
  Frames(5);
  EXPECT_EQ(enters_.size(), 1u);

  // A reset arms it; the activity window shows it again.
  trigger->Reset(1);
  EXPECT_FALSE(trigger->fired);
  trigger->UpdateActivityByRange(-100.0f, 100.0f);
  ASSERT_TRUE(trigger->IsInWorld());
  Frames(3);
  EXPECT_EQ(enters_.size(), 2u);
}

// Switching a trigger off with an entity inside reports the entity as leaving: at once between
// synchronous steps, in the next update while an asynchronous step runs (the world does not change
// during the step). Switched on again after the entity has gone, it reports nothing.
struct SwitchOff {
  bool async;
  bool deactivate;  // else the update switch goes off
};

class TriggerSwitchOffTest : public TriggerTest, public testing::WithParamInterface<SwitchOff> {
 protected:
  TriggerSwitchOffTest() {
    if (GetParam().async) {
      jobs_ = std::make_unique<kiv::thread::JobManager>();
      jobs_->CreateWorkers();
    }
    harness_.FrameState().physicsThreads = GetParam().async;
  }
  ~TriggerSwitchOffTest() override {
    // The level waits for its last step on the job system's worker.
    harness_.DestroyLevel();
  }
  std::unique_ptr<kiv::thread::JobManager> jobs_;
};

TEST_P(TriggerSwitchOffTest, ReportsTheEntityInsideAsLeaving) {
  AddTrigger();
  TriggerEntity* trigger = Start();
  ASSERT_NE(trigger, nullptr) << LogText();
  ASSERT_EQ(Level().IsAsyncPhysics(), GetParam().async);
  trigger->fireOnce = 0;
  Character runner(characterTemplate_, nullptr);
  PhysicsBody* body = MakeBody(&runner, 0, 0, 0);
  Frames(3);
  ASSERT_EQ(enters_.size(), 1u);
  ASSERT_TRUE(exits_.empty());
  EXPECT_EQ(Level().IsPhysicsStepRunning(), GetParam().async);

  if (GetParam().deactivate)
    trigger->Deactivate();
  else
    trigger->SetUpdateEnabled(false);
  if (GetParam().async) {
    // The step of frame 3 still runs: nothing changes yet.
    EXPECT_TRUE(exits_.empty());
    EXPECT_TRUE(trigger->IsInWorld());
    Frames(1);
    EXPECT_EQ(exits_, (std::vector<Event>{{4, &runner}}));
  } else {
    EXPECT_EQ(exits_, (std::vector<Event>{{3, &runner}}));
  }
  EXPECT_EQ(Global("exited"), 1);
  EXPECT_FALSE(trigger->IsInWorld());
  Frames(3);
  EXPECT_EQ(exits_.size(), 1u);

  // The runner has gone when the trigger comes back: no stale visit is reported.
  MoveBody(body, 50, 0, 0);
  Frames(1);
  if (GetParam().deactivate)
    trigger->Activate();
  else
    trigger->SetUpdateEnabled(true);
  Frames(4);
  EXPECT_TRUE(trigger->IsInWorld());
  EXPECT_EQ(enters_.size(), 1u);
  EXPECT_EQ(exits_.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Steps, TriggerSwitchOffTest,
                         testing::Values(SwitchOff{false, true}, SwitchOff{false, false}, SwitchOff{true, true},
                                         SwitchOff{true, false}),
                         [](const testing::TestParamInfo<SwitchOff>& info) {
                           return std::string(info.param.async ? "Async" : "Sync") +
                                  (info.param.deactivate ? "Deactivated" : "UpdateOff");
                         });

TEST_F(TriggerTest, TheVolumeIsSizedByTheScaleInEveryShape) {
  struct Case {
    const char* shape;
    float scale[3];
    ShapeDef::Kind kind;
    float radius;  // or the box's width
    float height;  // capsules, cylinders and boxes
  };
  const Case cases[] = {
      {"sphere", {2, 4, 6}, ShapeDef::kSphere, 3, 0},   {"SPHERE", {2, 4, 6}, ShapeDef::kSphere, 3, 0},
      {"capsule", {2, 4, 6}, ShapeDef::kCapsule, 2, 6}, {"Cylinder", {4, 2, 3}, ShapeDef::kCylinder, 2, 3},
      {"Box", {2, 4, 6}, ShapeDef::kBox, 2, 6},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Placement placement;
    std::copy(cases[i].scale, cases[i].scale + 3, placement.scale);
    Add("trigger", "t" + std::to_string(i),
        Values().Text("Shape", cases[i].shape).Text("TriggerClients", "MainCharacter"), placement);
  }
  Add("trigger", "cone", Values().Text("Shape", "cone").Text("TriggerClients", "MainCharacter"));
  ASSERT_TRUE(Load());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].shape);
    TriggerEntity* trigger = harness_.Find<TriggerEntity>(("t" + std::to_string(i)).c_str());
    ASSERT_NE(trigger, nullptr);
    ASSERT_NE(trigger->GetGhost(), nullptr);
    const CollisionDef& definition = trigger->GetGhost()->GetShape()->GetDefinition();
    ASSERT_EQ(definition.shapes.size(), 1u);
    const ShapeDef& shape = *definition.shapes[0];
    ASSERT_EQ(shape.GetKind(), cases[i].kind);
    switch (shape.GetKind()) {
      case ShapeDef::kSphere:
        EXPECT_FLOAT_EQ(static_cast<const SphereShapeDef&>(shape).radius, cases[i].radius);
        break;
      case ShapeDef::kCapsule:
        EXPECT_FLOAT_EQ(static_cast<const CapsuleShapeDef&>(shape).radius, cases[i].radius);
        EXPECT_FLOAT_EQ(static_cast<const CapsuleShapeDef&>(shape).height, cases[i].height);
        break;
      case ShapeDef::kCylinder:
        EXPECT_FLOAT_EQ(static_cast<const CylinderShapeDef&>(shape).radius, cases[i].radius);
        EXPECT_FLOAT_EQ(static_cast<const CylinderShapeDef&>(shape).height, cases[i].height);
        break;
      default:
        EXPECT_FLOAT_EQ(static_cast<const BoxShapeDef&>(shape).width, cases[i].radius);
        EXPECT_FLOAT_EQ(static_cast<const BoxShapeDef&>(shape).height, cases[i].height);
        break;
    }
    EXPECT_EQ(trigger->GetGhost()->GetCollisionGroup(), 2);
    EXPECT_EQ(trigger->GetGhost()->GetCollisionMask(), 20);
    EXPECT_EQ(trigger->GetTemplateName(), kiv::String("triggerBase"));
  }
  TriggerEntity* cone = harness_.Find<TriggerEntity>("cone");
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->GetGhost(), nullptr);
  EXPECT_NE(LogText().find("[TriggerBase] Wrong 'Shape' parameter -'cone'"), std::string::npos);
  // Without a volume it stays out of the world whatever happens to it.
  cone->Activate();
  cone->Deactivate();
  EXPECT_FALSE(cone->IsInWorld());
  // The level collects every trigger as a trigger base.
  EXPECT_EQ(Level().TriggerBases().size(), std::size(cases) + 1);
}

TEST_F(TriggerTest, TheClientsTextSetsTheMaskAndAnUnknownTextLeavesItEmpty) {
  const std::pair<const char*, int> cases[] = {
      {"MainCharacter", 1}, {"currentcamera", 2}, {"BuddyAndMainCharacter", 5}, {"Everyone", 0}, {"", 0}};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    Add("trigger", "t" + std::to_string(i), Values().Text("Shape", "box").Text("TriggerClients", cases[i].first));
  ASSERT_TRUE(Load());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].first);
    TriggerEntity* trigger = harness_.Find<TriggerEntity>(("t" + std::to_string(i)).c_str());
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->clientsMask, cases[i].second);
  }
  EXPECT_NE(LogText().find("[TriggerEntity] Unhandled 'TriggerClients' param value -'Everyone'. Entity name - 't3'"),
            std::string::npos);

  // A trigger with an empty mask reacts to nobody.
  TriggerEntity* blind = harness_.Find<TriggerEntity>("t3");
  blind->fireOnce = 0;
  blind->Activate();
  int enters = 0;
  kiv::ScopedConnection connection = blind->enterSignal.Connect([&](GameEntity*) { ++enters; });
  Character runner(characterTemplate_, nullptr);
  MakeBody(&runner, 0, 0, 0);
  Frames(5);
  EXPECT_EQ(enters, 0);
  EXPECT_TRUE(blind->Overlaps().empty());
}

// An owner destroyed inside is dropped: no exit, no signal, no script sees it; an entity made at
// the same address afterwards is a new visitor.
TEST_F(TriggerTest, AnOwnerDestroyedInsideIsDroppedAndItsAddressMeansANewVisitor) {
  AddTrigger();
  TriggerEntity* trigger = Start();
  ASSERT_NE(trigger, nullptr) << LogText();
  trigger->fireOnce = 0;

  alignas(Character) unsigned char storage[sizeof(Character)];
  Character* first = new (storage) Character(characterTemplate_, nullptr);
  PhysicsBody* body = MakeBody(first, 0, 0, 0);
  Frames(4);
  ASSERT_EQ(enters_.size(), 1u);

  // The body goes, then its owner, between two frames (the step saw the contact).
  DropBody(body);
  first->~Character();
  Frames(4);
  EXPECT_TRUE(exits_.empty());
  EXPECT_TRUE(trigger->Overlaps().empty());
  EXPECT_EQ(Global("exited"), 0);

  Character* second = new (storage) Character(characterTemplate_, nullptr);
  ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
  MakeBody(second, 0, 0, 0);
  Frames(3);
  ASSERT_EQ(enters_.size(), 2u);
  EXPECT_EQ(enters_[1].frame, frame_);
  EXPECT_EQ(trigger->Overlaps().size(), 1u);
  for (auto& [b, s] : bodies_) {
    World().RemoveObject(b);
    Manager().DestroyRigidBody(b);
    Manager().DestroyShape(s);
  }
  bodies_.clear();
  second->~Character();
}

}  // namespace
}  // namespace physics_test
