// Entities: construction defaults, the change test and notifications, attachments in absolute and
// follow mode, unlinking, cloning, animation bindings, the body and the saved state.
#include <cmath>
#include <cstring>
#include <optional>

#include "SceneFixture.h"
#include "core/Quaternion.h"

namespace {

using testkit::SceneBody;
using testkit::SceneWriter;

// Counts its hooks and answers for one named node at a transform the test sets.
class Probe : public Entity {
 public:
  using Entity::Entity;
  Probe(const EntityTemplate& t, const char* name) : Entity(t) { SetName(name); }
  void TransformChangedHook(std::uint32_t) override { ++transformHooks; }
  void ApplyAnimation() override { ++animationsApplied; }
  // Only "hand" is answered here, from the two fields a test can change at will. Writing those
  // fields notifies nobody, so an attached entity moves when OnTransformChanged or a setter is
  // called afterwards.
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override {
    if (nodeName != kiv::String("hand")) return Entity::GetNodeTransform(nodeName, outPosition, outRotation);
    std::copy(hand, hand + 3, outPosition);
    std::copy(handRotation, handRotation + 4, outRotation);
    return true;
  }
  int transformHooks = 0;
  int animationsApplied = 0;
  float hand[3] = {0, 0, 0};
  float handRotation[4] = {0, 0, 0, 1};
};

constexpr float kTurnZ[4] = {0, 0, 0.7071068f, 0.7071068f};  // a quarter turn about z

// The length of expected decides how many floats are compared, so actual must point to at least
// that many. The tolerance absorbs the rounding in constants such as 0.7071068.
void ExpectNear(const float* actual, std::vector<float> expected) {
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

class EntityTest : public SceneTest {
 protected:
  const EntityTemplate& plain_ = Template("plain");
};

TEST_F(EntityTest, NewEntityDefaults) {
  // Taking one id first shows that a new entity continues the project's count. The record made
  // later takes the next one, so both types draw on the same counter.
  project_.NewInstanceId();
  const std::uint32_t last = project_.GetLastInstanceId();
  Entity entity(plain_);
  EXPECT_EQ(entity.GetInstanceId(), last + 1);
  EXPECT_EQ(project_.GetLastInstanceId(), last + 1);
  // 28 is 4 + 8 + 16, or 0x1C, the byte that opens the saved state of an entity at rest further
  // down. The two lowest bits are clear until the entity is initialised.
  EXPECT_EQ(entity.GetFlags(), 28);
  ExpectNear(entity.GetPosition(), {0, 0, 0});
  ExpectNear(entity.GetRotation(), {0, 0, 0, 1});
  ExpectNear(entity.GetScale(), {1, 1, 1});
  EXPECT_TRUE(entity.GetName().IsNull());
  EXPECT_EQ(entity.GetAttachment(), nullptr);
  EXPECT_EQ(entity.GetAnimation(), nullptr);
  EXPECT_STREQ(entity.GetTypeName(), "Entity");
  EXPECT_TRUE(kiv::IsKindOf<DataEntity>(&entity));
  DataEntity record(plain_);
  EXPECT_EQ(record.GetFlags(), 0);
  EXPECT_FALSE(kiv::IsKindOf<Entity>(&record));
  EXPECT_EQ(record.GetInstanceId(), last + 2);
}

TEST_F(EntityTest, ChangesBelowTheEpsilonAreNotStoredUnlessForced) {
  Probe probe(plain_);
  const float one[3] = {1, 0, 0};
  probe.SetPosition(one);
  EXPECT_EQ(probe.transformHooks, 1);
  // One float step above 1: within the relative epsilon, so it counts as the same value.
  const float nearly[3] = {std::nextafter(1.0f, 2.0f), 0, 0};
  probe.SetPosition(nearly);
  EXPECT_EQ(probe.transformHooks, 1);
  EXPECT_EQ(probe.GetPosition()[0], 1.0f);
  // A flag of 1 skips the change test, so the value one float step away is stored and the hook
  // runs again. The comparison below is exact, as ExpectNear couldn't tell the two values apart.
  probe.SetPosition(nearly, 1);
  EXPECT_EQ(probe.transformHooks, 2);
  EXPECT_EQ(probe.GetPosition()[0], nearly[0]);
  const float same[4] = {0, 0, 0, 1};
  EXPECT_FALSE(probe.StoreRotation(same, 0));
  const float scale[3] = {2, 2, 2};
  EXPECT_TRUE(probe.StoreScale(scale, 0));
  EXPECT_FALSE(probe.StoreScale(scale, 0));
  EXPECT_TRUE(probe.StoreScale(scale, 4));  // any flag forces a scale
}

TEST_F(EntityTest, ScaleRunsTheHookButDoesNotTravelToAttachedEntities) {
  Probe target(plain_, "target");
  Probe child(plain_, "child");
  // A null node name attaches to the target itself, so the child follows the target's own
  // position.
  ASSERT_TRUE(child.AttachToNode(&target, kiv::String(), 0));
  const float big[3] = {3, 3, 3};
  target.SetScale(big);
  EXPECT_EQ(target.transformHooks, 1);
  EXPECT_EQ(child.transformHooks, 0);
  const float moved[3] = {0, 5, 0};
  target.SetPosition(moved);
  EXPECT_EQ(child.transformHooks, 1);
  ExpectNear(child.GetPosition(), {0, 5, 0});
}

TEST_F(EntityTest, AbsoluteAttachment) {
  struct Case {
    std::uint32_t flags;
    std::vector<float> position;
    std::vector<float> rotation;
  };
  // The node stands at (10, 0, 0) and the local offset is (1, 0, 0). With flag 32 the offset turns
  // with the node to (0, -1, 0), giving (10, -1, 0), and the entity takes the node's rotation.
  // With 0 the offset is added as it is, giving (11, 0, 0).
  const Case cases[] = {
      {32, {10, -1, 0}, {0, 0, 0.7071068f, 0.7071068f}},  // rotated with the node
      {0, {11, 0, 0}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    Probe target(plain_, "target");
    target.hand[0] = 10;
    std::copy(kTurnZ, kTurnZ + 4, target.handRotation);
    Probe entity(plain_, "entity");
    ASSERT_TRUE(entity.AttachToNode(&target, "hand", c.flags));
    const float local[3] = {1, 0, 0};
    // On an attached entity SetPosition takes the local offset, while GetPosition returns the
    // resulting world position.
    entity.SetPosition(local);
    ExpectNear(entity.GetPosition(), c.position);
    ExpectNear(entity.GetRotation(), c.rotation);
    ASSERT_EQ(target.GetLinks().size(), 1u);
    EXPECT_EQ(target.GetLinks()[0].atNode, 1u);
    if (c.flags == 32) {
      // The inverse placement: the local values that put the entity at a world transform.
      float back[3], backRotation[4];
      entity.WorldToNodeLocal(entity.GetPosition(), back);
      ExpectNear(back, {1, 0, 0});
      entity.WorldToNodeLocalRotation(entity.GetRotation(), backRotation);
      ExpectNear(backRotation, {0, 0, 0, 1});
    }
  }
}

TEST_F(EntityTest, MissingNodeKeepsTheTransformAndLogs) {
  Probe target(plain_, "target");
  Probe entity(plain_, "entity");
  const float at[3] = {4, 4, 4};
  entity.SetPosition(at);
  entity.AttachToNode(&target, "foot", 0);
  log_.Clear();
  entity.OnTransformChanged(0);
  ExpectNear(entity.GetPosition(), {4, 4, 4});
  EXPECT_TRUE(
      log_.Contains("error: Entity 'entity' is linked to entity 'target' at node 'foot', but the node is not found."));
  float local[3];
  entity.WorldToNodeLocal(at, local);  // no node: unchanged
  ExpectNear(local, {4, 4, 4});
}

TEST_F(EntityTest, FollowModeMovesByTheWeightedSteps) {
  struct Case {
    const char* label;
    std::uint32_t flags;
    const float* nodeRotation;
    std::vector<float> step;      // the node moves by this, twice
    std::vector<float> expected;  // the entity's position afterwards (local position 0)
  };
  const float identity[4] = {0, 0, 0, 1};
  // In these rows 2 follows the x axis, 4 the y axis, and 16 measures the step in world axes
  // instead of the node's. In the third row the step (0, -1, 0) is +1 along the node's x, so the
  // entity's x grows by 1 twice, to (2, 0, 0).
  const Case cases[] = {
      {"x in world axes", 1 + 2 + 16, identity, {1, 1, 1}, {2, 0, 0}},
      {"x and y in node axes", 1 + 2 + 4, identity, {1, 2, 3}, {2, 4, 0}},
      // A node turned a quarter about z: its x axis is world -y, so a step along -y is followed.
      {"x of a turned node", 1 + 2, kTurnZ, {0, -1, 0}, {2, 0, 0}},
      {"x of a turned node, world step along x", 1 + 2, kTurnZ, {1, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Probe target(plain_, "target");
    std::copy(c.nodeRotation, c.nodeRotation + 4, target.handRotation);
    Probe entity(plain_, "entity");
    ASSERT_TRUE(entity.AttachToNode(&target, "hand", c.flags));
    // Two steps show that each update adds the movement since the last one. Measured from the
    // start, the first row would add 1 and then 2 and end at 3.
    for (int i = 0; i < 2; ++i) {
      for (int k = 0; k < 3; ++k) target.hand[k] += c.step[k];
      entity.OnTransformChanged(0);
    }
    ExpectNear(entity.GetPosition(), c.expected);
  }
}

TEST_F(EntityTest, DestroyingATargetLeavesItsEntitiesDetachedInPlace) {
  Probe a(plain_, "a");
  Probe b(plain_, "b");
  {
    Probe target(plain_, "target");
    const float at[3] = {7, 0, 0};
    target.SetPosition(at);
    a.AttachToNode(&target, kiv::String(), 0);
    b.AttachToNode(&target, kiv::String(), 0);
    const float zero[3] = {0, 0, 0};
    // The position is already zero, so without the forcing 1 the call would count as no change and
    // needn't place the entity at its target.
    a.SetPosition(zero, 1);
    b.SetPosition(zero, 1);
    ExpectNear(a.GetPosition(), {7, 0, 0});
    EXPECT_EQ(target.GetLinks().size(), 2u);
  }
  // The target dies at the end of the block while both entities live on. Their attachment must be
  // cleared by then, or they would keep a pointer to a destroyed object.
  EXPECT_EQ(a.GetAttachment(), nullptr);
  EXPECT_EQ(b.GetAttachTarget(), nullptr);
  ExpectNear(a.GetPosition(), {7, 0, 0});
  // And an attached entity leaves its target's links when it goes.
  Probe target(plain_, "target");
  { Probe(plain_).AttachToNode(&target, kiv::String(), 0); }
  EXPECT_TRUE(target.GetLinks().empty());
}

TEST_F(EntityTest, AttachmentsThatWouldCloseALoopAreRefused) {
  Probe a(plain_, "a"), b(plain_, "b"), c(plain_, "c"), other(plain_, "other");
  ASSERT_TRUE(a.AttachToNode(&b, kiv::String(), 0));
  ASSERT_TRUE(b.AttachToNode(&c, kiv::String(), 0));
  ASSERT_TRUE(c.AttachToNode(&other, kiv::String(), 0));
  log_.Clear();
  // a hangs on b and b on c, so linking c to a would close the ring a, b, c, a, and a change could
  // travel round it without end.
  EXPECT_FALSE(c.AttachToNode(&a, kiv::String(), 0));
  EXPECT_TRUE(log_.Contains("error: Entity 'c' can't be linked to entity 'a'"));
  EXPECT_EQ(c.GetAttachTarget(), &other);  // unchanged
  EXPECT_FALSE(a.AttachToNode(&a, "hand", 0));
  EXPECT_EQ(a.GetAttachTarget(), &b);
  // A change still travels down the chain once and ends.
  const float moved[3] = {1, 1, 1};
  other.SetPosition(moved);
  ExpectNear(a.GetPosition(), {1, 1, 1});
  EXPECT_EQ(a.transformHooks, 1);
  // Detaching is never refused.
  EXPECT_TRUE(c.AttachToNode(nullptr, kiv::String(), 0));
  EXPECT_TRUE(other.GetLinks().empty());
}

TEST_F(EntityTest, CloneFromCopiesTransformParametersAndBinding) {
  Probe ring(plain_, "Ring");
  const float at[3] = {1, 2, 3}, big[3] = {2, 2, 2};
  ring.SetTransform(at, kTurnZ, big);
  ring.SetAnimation("spin", Entity::AnimationSettings{2, 3, 9, 1});
  while (project_.GetLastInstanceId() < 41) project_.NewInstanceId();
  Probe copy(plain_);
  // The loop above brought the last id to 41, so this entity has 42. The name made for a clone
  // given none is the source's name, an underscore and the clone's own id.
  ASSERT_EQ(copy.GetInstanceId(), 42u);
  copy.CloneFrom(&ring, kiv::String());
  EXPECT_STREQ(copy.GetName().CStr(), "Ring_42");
  ExpectNear(copy.GetPosition(), {1, 2, 3});
  ExpectNear(copy.GetRotation(), {0, 0, 0.7071068f, 0.7071068f});
  ExpectNear(copy.GetScale(), {2, 2, 2});
  ASSERT_NE(copy.GetAnimation(), nullptr);
  EXPECT_STREQ(copy.GetAnimation()->name.CStr(), "spin");
  EXPECT_EQ(copy.GetAnimation()->endFrame, 9);
  EXPECT_EQ(copy.transformHooks, 0);  // stored directly
  copy.CloneAndInit(&ring, "named");
  EXPECT_STREQ(copy.GetName().CStr(), "named");
  // The two lowest flag bits mark an initialised entity; LoadState sets them too, as the round
  // trip below checks.
  EXPECT_EQ(copy.GetFlags() & 3, 3);
}

TEST_F(EntityTest, SetAnimationBindsOnlyWhatDiffers) {
  Probe probe(plain_, "p");
  probe.SetAnimation(kiv::String(), Entity::AnimationSettings{});  // (0, 0, -1, no loop): nothing
  EXPECT_EQ(probe.GetAnimation(), nullptr);
  EXPECT_EQ(probe.animationsApplied, 0);
  // Only the loop setting differs from the call above, and that is enough to make a binding even
  // without a name.
  probe.SetAnimation(kiv::String(), Entity::AnimationSettings{0, 0, -1, 1});
  ASSERT_NE(probe.GetAnimation(), nullptr);
  EXPECT_EQ(probe.animationsApplied, 1);
  probe.SetAnimation("Walk", Entity::AnimationSettings{1, 2, 30, 0});
  probe.SetAnimation("WALK", Entity::AnimationSettings{1, 2, 30, 0});  // the same key and settings
  EXPECT_EQ(probe.animationsApplied, 2);
  EXPECT_EQ(probe.GetAnimation()->currentFrame, 2u);
}

TEST_F(EntityTest, BodyIsKeptWholeAndAttachesOnInit) {
  Probe base(plain_, "base");
  base.hand[0] = 100;
  // Attach paths are looked up in the project, so base has to be registered for the third row to
  // find it; "nobody" never is.
  project_.Entities().Add(&base, mirel::RegisterById | mirel::RegisterByName);
  struct Case {
    const char* label;
    const char* animation;
    const char* attachPath;
    bool bound;
    Entity* target;
    std::vector<float> position;  // after PostInit
  };
  const Case cases[] = {
      {"animated", "run", "", true, nullptr, {1, 2, 3}},
      {"no-animation marker", "- NONE -", "", false, nullptr, {1, 2, 3}},
      {"attached at a node", "", "base", false, &base, {101, 2, 3}},
      {"target not found", "", "nobody", false, nullptr, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SceneBody body;
    body.name = "e";
    body.position[0] = 1, body.position[1] = 2, body.position[2] = 3;
    body.animation = c.animation;
    body.startFrame = 5;
    body.endFrame = 20;
    body.loop = 1;
    body.attachPath = c.attachPath;
    body.nodeName = "hand";
    const std::string bytes = testkit::WriteEntityBody(body) + std::string(2, '\0');  // an empty children block
    Probe entity(plain_);
    // The size passed in is that of the body without the two bytes of the children block, yet the
    // block is consumed as well, so the whole string is used up.
    EXPECT_EQ(LoadBody(entity, bytes, static_cast<std::uint32_t>(bytes.size() - 2)), bytes.size());
    ASSERT_EQ(entity.GetAnimation() != nullptr, c.bound);
    if (c.bound) {
      EXPECT_EQ(entity.GetAnimation()->startFrame, 5u);
      EXPECT_EQ(entity.GetAnimation()->currentFrame, 5u);
      EXPECT_EQ(entity.GetAnimation()->endFrame, 20);
      EXPECT_EQ(entity.GetAnimation()->loop, 1);
    }
    // Init resolves the attach path; after PostInit the entity is in place and its animation
    // applied. In the attached row the body's (1, 2, 3) becomes the local offset to the node at x
    // 100, giving (101, 2, 3).
    entity.Init();
    EXPECT_EQ(entity.GetAttachTarget(), c.target);
    if (!c.target) {
      EXPECT_EQ(entity.GetAttachment(), nullptr);
    }
    entity.PostInit();
    ExpectNear(entity.GetPosition(), c.position);
    EXPECT_EQ(entity.animationsApplied, c.bound ? 1 : 0);
    entity.PostInit();
    EXPECT_EQ(entity.animationsApplied, c.bound ? 1 : 0);
  }
}

std::string Save(Entity& entity) {
  kiv::MemoryStream stream;
  EXPECT_TRUE(entity.SaveState(stream));
  return std::string(reinterpret_cast<const char*>(stream.Data()), stream.Content().size);
}

void Restore(Entity& entity, const std::string& state) {
  kiv::MemoryStream stream(state.data(), static_cast<std::uint32_t>(state.size()));
  entity.LoadState(stream);
  // Every state restored through this helper must be read to its end, also when its target can't
  // be found.
  EXPECT_EQ(stream.Tell(), state.size());
}

TEST_F(EntityTest, SavedStateOfAnEntityAtRestIsFiveBytes) {
  Entity entity(plain_);
  // The first four bytes are the flags 28 with the low byte first; one zero byte follows. No float
  // of the resting transform is written. The length is given since the zeros would end a plain
  // literal.
  EXPECT_EQ(Save(entity), std::string("\x1C\0\0\0\0", 5));
}

TEST_F(EntityTest, SavedStateRoundTrips) {
  Probe base(plain_, "base");
  base.hand[0] = 10;
  std::copy(kTurnZ, kTurnZ + 4, base.handRotation);
  // A saved attachment is resolved through the project, so the target must be registered before
  // the state is restored.
  project_.Entities().Add(&base, mirel::RegisterById | mirel::RegisterByName);
  struct Case {
    const char* label;
    bool attach;
    bool render;
  };
  for (const Case& c : {Case{"free", false, true}, Case{"attached", true, false}}) {
    SCOPED_TRACE(c.label);
    Probe entity(plain_, "e");
    const float at[3] = {1, 0, 0}, half[3] = {0.5f, 0.5f, 0.5f};
    if (c.attach) entity.AttachToNode(&base, "hand", 32 + 1 + 2);
    entity.SetTransform(at, kTurnZ, half);
    entity.SetRenderEnabled(c.render);
    const std::string state = Save(entity);
    Probe restored(plain_, "r");
    Restore(restored, state);
    // The bits worth 4 and 8 are carried over and the two lowest are set on restoring. With both
    // kept, flags of 28 give 12 | 3 = 15 in the low four bits.
    EXPECT_EQ(restored.GetFlags() & 0x0F, (entity.GetFlags() & 0x0C) | 3);
    EXPECT_EQ(restored.GetAttachTarget(), entity.GetAttachTarget());
    ExpectNear(restored.GetPosition(), std::vector<float>(entity.GetPosition(), entity.GetPosition() + 3));
    ExpectNear(restored.GetRotation(), std::vector<float>(entity.GetRotation(), entity.GetRotation() + 4));
    ExpectNear(restored.GetScale(), {0.5f, 0.5f, 0.5f});
    if (c.attach) {
      const Entity::Attachment& a = *restored.GetAttachment();
      EXPECT_EQ(a.flags, 35u);
      EXPECT_STREQ(a.nodeName.CStr(), "hand");
      ExpectNear(a.localPosition, {1, 0, 0});
      EXPECT_EQ(Save(restored).substr(4), state.substr(4));  // all but the flags, now initialised
    }
  }
}

TEST_F(EntityTest, RestoringWithAMissingTargetDetachesAndReadsTheWholeState) {
  Probe base(plain_, "gone");
  Probe entity(plain_, "e");
  entity.AttachToNode(&base, kiv::String(), 0);
  const float at[3] = {1, 2, 3};
  entity.SetPosition(at);
  const std::string state = Save(entity);  // base is not registered with the project
  Probe restored(plain_, "r");
  Restore(restored, state);
  EXPECT_EQ(restored.GetAttachment(), nullptr);
  ExpectNear(restored.GetPosition(), {1, 2, 3});  // the local position, now the entity's own
  // A state cut short leaves the rest at rest.
  Probe cut(plain_, "cut");
  const float away[3] = {9, 9, 9};
  cut.SetPosition(away);
  // Seven bytes hold the four of the flags and three more, so the transform can't be read, and the
  // old (9, 9, 9) must not remain. LoadState is called directly because Restore expects the whole
  // state to be consumed.
  kiv::MemoryStream stream(state.data(), 7);
  cut.LoadState(stream);
  ExpectNear(cut.GetPosition(), {0, 0, 0});
}

TEST_F(EntityTest, TransformMatrixMatchesTheQuaternionRotation) {
  Probe entity(plain_, "m");
  const float at[3] = {5, 6, 7}, scale[3] = {2, 3, 4};
  const float q[4] = {0.1825742f, 0.3651484f, 0.5477226f, 0.7302967f};  // normalised (1, 2, 3, 4)
  entity.SetTransform(at, q, scale);
  float m[16];
  entity.GetTransformMatrix(m);
  const float v[3] = {1, -2, 0.5f};
  // The matrix has to scale first, then rotate, then move. The scale differs per axis, so a
  // swapped order would give other numbers.
  const float scaled[3] = {v[0] * scale[0], v[1] * scale[1], v[2] * scale[2]};
  float rotated[3];
  kiv::Quaternion::Rotate(q, scaled, rotated);
  for (int i = 0; i < 3; ++i) {
    // v is multiplied as a row vector: the axes lie in m[0..2], m[4..6] and m[8..10], and the
    // translation in m[12..14].
    EXPECT_NEAR(v[0] * m[i] + v[1] * m[4 + i] + v[2] * m[8 + i] + m[12 + i], rotated[i] + at[i], 1e-5f);
  }
  EXPECT_EQ(m[3], 0.0f);
  EXPECT_EQ(m[15], 1.0f);
}

}  // namespace
