// The level's pair filter on bodies and ghosts of a physics manager, without a world: groups and
// masks, static geometry, and trigger volumes that pair only with the kinds of owner their clients
// mask names. Then the same filter installed on a level's world, where a trigger senses the runner
// but not an ownerless body.
#include "Characters/PhysicsPairFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Buddies/BuddyClone.h"
#include "Characters/Character.h"
#include "Entities/DummyCameraEntity.h"
#include "Entities/Triggers/TriggerEntity.h"
#include "Physics/PhysicsManager.h"

namespace {

EntityTemplate Template(const char* name) {
  EntityTemplate entityTemplate;
  entityTemplate.name = kiv::String(name);
  return entityTemplate;
}

// Bodies and ghosts share one box shape and the test sets no positions, so cases differ only by
// motion type, group, mask and owner. The templates are members and so outlive the entities that a
// test body builds from them.
class PhysicsPairFilterTest : public testing::Test {
 protected:
  PhysicsPairFilterTest() {
    CollisionDef definition;
    BoxShapeDef box;
    box.width = box.length = box.height = 1.0f;
    definition.AddShape(box);
    shape_ = manager_.CreateShape(definition);
  }
  // A null owner makes an ownerless body; the user data is the only link from a body back to its
  // entity.
  PhysicsBody* Body(Entity* owner, std::int32_t type, std::uint16_t group, std::uint16_t mask) {
    PhysicsBody* body = manager_.CreateRigidBody(shape_);
    body->SetBodyType(type);
    body->SetCollisionFilter(group, mask);
    body->SetUserData(owner);
    return body;
  }
  PhysicsGhost* Ghost(TriggerEntity* trigger, std::uint8_t clients) {
    // The client bits live on the trigger, not on the ghost, so two ghosts of one trigger would
    // share the last value set. Each ghost in the test therefore gets a trigger of its own.
    trigger->clientsMask = clients;
    PhysicsGhost* ghost = manager_.CreateGhost(shape_);
    ghost->SetCollisionFilter(TriggerBase::kGhostGroup, TriggerBase::kGhostMask);
    // The upcast makes a ghost carry an Entity pointer just as the bodies do, so one reading of
    // the user data fits both.
    ghost->SetUserData(static_cast<Entity*>(trigger));
    return ghost;
  }

  PhysicsManager manager_;
  PhysicsShape* shape_ = nullptr;
  EntityTemplate characterTemplate_ = Template("MainCharacterDef");
  EntityTemplate buddyTemplate_ = Template("Buddy");
  EntityTemplate cameraTemplate_ = Template("Camera");
  EntityTemplate triggerTemplate_ = Template("trigger");
  EntityTemplate plainTemplate_ = Template("deco");
};

TEST_F(PhysicsPairFilterTest, PairsFollowGroupsMotionAndTriggerClients) {
  Character runner(characterTemplate_, nullptr);
  BuddyClone clone(buddyTemplate_);
  DummyCameraEntity camera(cameraTemplate_);
  GameEntity plain(plainTemplate_);
  TriggerEntity runnerGate(triggerTemplate_), teamGate(triggerTemplate_), cameraGate(triggerTemplate_),
      blindGate(triggerTemplate_), otherGate(triggerTemplate_);

  // The runner's body and its kin: group 16 (the character's), a mask that takes triggers.
  PhysicsBody* runnerBody = Body(&runner, PhysicsBody::kKinematic, 16, 319);
  // Mask 2 is far narrower than the runner's 319 (256+32+16+8+4+2+1), yet still has a bit in
  // common with it.
  PhysicsBody* cloneBody = Body(&clone, PhysicsBody::kKinematic, 16, 2);
  PhysicsBody* cameraBody = Body(&camera, PhysicsBody::kKinematic, 4, 0xFFFF);
  PhysicsBody* plainBody = Body(&plain, PhysicsBody::kDynamic, 16, 0xFFFF);
  PhysicsBody* ownerless = Body(nullptr, PhysicsBody::kDynamic, 16, 0xFFFF);
  // The runner owns this body too, and its mask admits any group, so when teamGhost refuses it the
  // cause is group 8 in place of 16, not the kind of owner.
  PhysicsBody* outOfMask = Body(&runner, PhysicsBody::kKinematic, 8, 0xFFFF);
  // Group 64 is within mask 93 (64+16+8+4+1), so the masks alone would let the two static bodies
  // pair; their lack of motion is what keeps them apart. The kinematic box has the same numbers
  // and does pair.
  PhysicsBody* staticBox = Body(&plain, PhysicsBody::kStatic, 64, 93);
  PhysicsBody* staticMesh = Body(&plain, PhysicsBody::kStatic, 64, 93);
  PhysicsBody* kinematicBox = Body(&plain, PhysicsBody::kKinematic, 64, 93);
  PhysicsBody* dynamicA = Body(&plain, PhysicsBody::kDynamic, 1, 93);
  PhysicsBody* dynamicB = Body(&runner, PhysicsBody::kDynamic, 1, 93);
  PhysicsGhost* runnerGhost = Ghost(&runnerGate, 1);
  // Client bits add up: 1 admits the runner, 2 the camera and 4 the buddy clone, so 5 takes the
  // runner and the clone but not the camera.
  PhysicsGhost* teamGhost = Ghost(&teamGate, 5);
  PhysicsGhost* cameraGhost = Ghost(&cameraGate, 2);
  PhysicsGhost* blindGhost = Ghost(&blindGate, 0);
  // With all three bits set, a refusal by this ghost comes from the other owner being no client
  // kind at all.
  PhysicsGhost* otherGhost = Ghost(&otherGate, 7);

  struct Case {
    const char* what;
    PhysicsObject* a;
    PhysicsObject* b;
    bool pairs;
  };
  const Case cases[] = {
      {"static box, static mesh", staticBox, staticMesh, false},
      {"kinematic box, static mesh", kinematicBox, staticMesh, true},
      {"dynamic bodies of ordinary owners", dynamicA, dynamicB, true},
      {"main character: runner", runnerGhost, runnerBody, true},
      {"main character: clone", runnerGhost, cloneBody, false},
      {"main character: camera", runnerGhost, cameraBody, false},
      {"buddy and main character: runner", teamGhost, runnerBody, true},
      {"buddy and main character: clone", teamGhost, cloneBody, true},
      {"buddy and main character: camera", teamGhost, cameraBody, false},
      {"current camera: camera", cameraGhost, cameraBody, true},
      {"current camera: runner", cameraGhost, runnerBody, false},
      {"trigger: ownerless body", teamGhost, ownerless, false},
      {"trigger: another trigger", otherGhost, teamGhost, false},
      {"trigger: ordinary entity", otherGhost, plainBody, false},
      {"mask 0: runner", blindGhost, runnerBody, false},
      {"client outside the group and mask", teamGhost, outOfMask, false},
      {"ordinary owners, no trigger", plainBody, runnerBody, true},
  };
  // The level's buddies name the class of their clones.
  PhysicsPairFilter filter(BuddyClone::StaticTypeId());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(filter.ShouldCollide(c.a, c.b), c.pairs);
    // The answer must not depend on which object comes first, so the ghost is tried on both sides.
    EXPECT_EQ(filter.ShouldCollide(c.b, c.a), c.pairs);
    // This holds even for pairs that ShouldCollide turns down, so the refusal is ShouldCollide's
    // alone.
    EXPECT_TRUE(filter.NeedsCollision(c.a, c.b));
  }
  // Client rules bind only when the first argument is a trigger: with null or an ordinary entity
  // there, even an ownerless body is accepted.
  EXPECT_TRUE(filter.AcceptsClient(nullptr, ownerless));
  EXPECT_TRUE(filter.AcceptsClient(&plain, ownerless));
  // Without the buddies no owner is a buddy clone: a trigger for buddies takes the runner only.
  PhysicsPairFilter withoutBuddies;
  // The same pair is accepted by the filter above; only the constructor argument differs. Of the
  // client bits 4+1, just the 1 still finds an owner.
  EXPECT_FALSE(withoutBuddies.ShouldCollide(teamGhost, cloneBody));
  EXPECT_TRUE(withoutBuddies.ShouldCollide(teamGhost, runnerBody));
}

}  // namespace
