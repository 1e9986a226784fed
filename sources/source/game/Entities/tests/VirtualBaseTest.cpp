// Game entities over the virtual base Entity: type identity through every part of an object, the
// order of construction and destruction, the camera-target answers, and game entities made,
// loaded, found and initialised by the scene project through a factory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Entities/Base/GameEntity.h"
#include "Entities/BaseMovingEntity.h"
#include "Entities/BouncingContainer.h"
#include "Entities/CameraStaticEntity.h"
#include "Entities/Deco.h"
#include "Entities/DirectionalMovingContainer.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "Entities/LightEntity.h"
#include "Entities/PathEntity.h"
#include "Entities/PreRenderConfig.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/PhysicsClient.h"
#include "mirel/Prefab.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/SceneWriter.h"

namespace {

// Test classes shaped like the game's: a prefab entity (Prefab first, GameEntity after, one Entity
// part), a hit definition with two further faces and a waypoint that derives from Entity directly.
// The boss, with BaseUpdatable twice, and the plain path entity are the game's own.
class PrefabEntity : public Prefab, public GameEntity {
  DECLARE_TYPE_IDENTITY(PrefabEntity, "PrefabEntity", Prefab, GameEntity)
 public:
  // Entity is a virtual base, so the most-derived class constructs it. The Entity initialisers
  // inside Prefab and GameEntity are skipped here; without Entity(t) in this list the template
  // would not reach the entity part.
  explicit PrefabEntity(const EntityTemplate& t) : Entity(t), Prefab(t), GameEntity(t) {}
  // Both bases answer these; the prefab's passes reach the children, then the base transform is
  // taken as GameEntity takes it.
  void Init() override {
    Prefab::Init();
    const float* p = GetPosition();
    std::copy(p, p + 3, basePosition);
  }
  // C++ rejects a class in which two bases override the same virtual function of a shared base
  // with no final choice between them. The overrides here make that choice, and each forwards to
  // Prefab.
  void PostInit() override { Prefab::PostInit(); }
  void SetUpdateEnabled(bool on) override { Prefab::SetUpdateEnabled(on); }
  void SetRenderEnabled(bool on) override { Prefab::SetRenderEnabled(on); }
};

// GameEntity stands first, so its part shares the object's address, while the two faces lie
// further in. The tests on addresses below rely on this order.
class RingsHitDef : public GameEntity, public BaseUpdatable, public BaseRenderable {
  DECLARE_TYPE_IDENTITY(RingsHitDef, "RingsHitDef", GameEntity, BaseUpdatable, BaseRenderable)
 public:
  explicit RingsHitDef(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
  // Both switches are read from the flags in the entity part; the faces keep no copy, so a change
  // made through Entity shows at once through either face.
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  void Render() override {}
  std::vector<int> rings, hits;
};

// Derives from Entity without virtual and has no other base, the contrast to the game entities,
// whose entity part lies away from their start.
class Waypoint : public Entity {
  DECLARE_TYPE_IDENTITY(Waypoint, "Waypoint", Entity)
 public:
  using Entity::Entity;
};

class VirtualBaseTest : public testing::Test {
 protected:
  // The project must be there before entities are made, as instance ids come from it. Being a
  // fixture member, it also outlives the objects local to a test.
  mirel::Project project_;
  EntityTemplate entityTemplate_;
};

// Shortens the tables of ids below.
template <class T>
kiv::TypeId Id() {
  return T::StaticTypeId();
}

}  // namespace

TEST_F(VirtualBaseTest, EveryPartOfAPrefabEntityReachesTheOneEntityPart) {
  PrefabEntity object(entityTemplate_);
  // Plain void addresses are compared because typed pointers would be converted to a common type
  // first, which hides the offsets between the parts.
  void* start = &object;
  void* game = static_cast<GameEntity*>(&object);
  void* target = static_cast<CameraTarget*>(&object);
  void* entity = static_cast<Entity*>(&object);
  // If the parts shared one address, a cast that forgot to adjust its pointer would pass
  // unnoticed. These checks make sure that they differ, and that the record part coincides with
  // the entity part.
  ASSERT_NE(game, start);
  ASSERT_NE(entity, start);
  ASSERT_EQ(static_cast<void*>(static_cast<DataEntity*>(&object)), entity);

  // Cast through each part: all answer as the whole object.
  const struct {
    const char* part;
    // Lambdas without captures convert to plain function pointers. Each enters the object by
    // another base, so the virtual call starts from that part's address and has to find its way to
    // the whole object.
    void* (*cast)(PrefabEntity&, kiv::TypeId);
    const char* (*name)(PrefabEntity&);
  } parts[] = {
      {"start", [](PrefabEntity& o, kiv::TypeId id) { return o.Cast(id); },
       [](PrefabEntity& o) { return o.GetTypeName(); }},
      {"Prefab", [](PrefabEntity& o, kiv::TypeId id) { return static_cast<Prefab&>(o).Cast(id); },
       [](PrefabEntity& o) { return static_cast<Prefab&>(o).GetTypeName(); }},
      {"GameEntity", [](PrefabEntity& o, kiv::TypeId id) { return static_cast<GameEntity&>(o).Cast(id); },
       [](PrefabEntity& o) { return static_cast<GameEntity&>(o).GetTypeName(); }},
      {"CameraTarget", [](PrefabEntity& o, kiv::TypeId id) { return static_cast<CameraTarget&>(o).Cast(id); },
       [](PrefabEntity& o) { return static_cast<CameraTarget&>(o).GetTypeName(); }},
      {"Entity", [](PrefabEntity& o, kiv::TypeId id) { return static_cast<Entity&>(o).Cast(id); },
       [](PrefabEntity& o) { return static_cast<Entity&>(o).GetTypeName(); }},
      {"DataEntity", [](PrefabEntity& o, kiv::TypeId id) { return static_cast<DataEntity&>(o).Cast(id); },
       [](PrefabEntity& o) { return static_cast<DataEntity&>(o).GetTypeName(); }},
  };
  // What a cast must give whichever part it starts from. Null stands for a type the object does
  // not have, and the last row asks with a null id, which must be refused as well.
  const struct {
    kiv::TypeId id;
    void* expected;
  } answers[] = {
      {Id<PrefabEntity>(), start},  {Id<Prefab>(), start},          {Id<GameEntity>(), game},
      {Id<ScriptEntity>(), game},   {Id<Entity>(), entity},         {Id<DataEntity>(), entity},
      {Id<CameraTarget>(), target}, {Id<BaseUpdatable>(), nullptr}, {Id<PathEntity>(), nullptr},
      {nullptr, nullptr},
  };
  // Six parts times ten answers: the result may depend on the id alone, never on the part that was
  // asked.
  for (const auto& part : parts) {
    SCOPED_TRACE(part.part);
    EXPECT_STREQ(part.name(object), "PrefabEntity");
    for (const auto& answer : answers) EXPECT_EQ(part.cast(object, answer.id), answer.expected);
  }
}

TEST_F(VirtualBaseTest, FurtherFacesAndPlainClassesAnswerTheirOwnSets) {
  RingsHitDef rings(entityTemplate_);
  PathEntity path(entityTemplate_);
  Waypoint waypoint(entityTemplate_);
  BossEnemyEntity boss(entityTemplate_);
  Deco deco(entityTemplate_);
  LightEntity light(entityTemplate_);
  CameraStaticEntity camera(entityTemplate_);
  PreRenderConfig config(entityTemplate_);

  // Through its Entity part and its renderable face, the hit definition answers its start.
  BaseRenderable& renderable = rings;
  // An ordinary reference conversion finds the virtual base; going back down from it needs Cast,
  // since static_cast cannot leave a virtual base.
  Entity& ringsEntity = rings;
  // GameEntity and ScriptEntity begin where the object begins, so &rings serves as the expected
  // address. BaseUpdatable lies elsewhere and needs the static_cast before its address is taken.
  EXPECT_EQ(renderable.Cast(Id<GameEntity>()), static_cast<void*>(&rings));
  EXPECT_EQ(ringsEntity.Cast(Id<ScriptEntity>()), static_cast<void*>(&rings));
  EXPECT_EQ(ringsEntity.Cast(Id<BaseUpdatable>()), static_cast<void*>(static_cast<BaseUpdatable*>(&rings)));

  // The boss holds BaseUpdatable twice: the cast gives the one of its first base.
  BaseUpdatable* first = static_cast<BaseEnemyEntity*>(&boss);
  // A direct conversion from the boss to BaseUpdatable would be ambiguous, so each copy is reached
  // through the base that holds it.
  BaseMovingEntity* moving = &boss;
  BaseUpdatable* insideMoving = moving;
  ASSERT_NE(first, insideMoving);
  EXPECT_EQ(boss.Cast(Id<BaseUpdatable>()), static_cast<void*>(first));
  // Asked through the second copy, the cast still answers with the first. Code that compares face
  // pointers must therefore not expect a cast to return the pointer it started from.
  EXPECT_EQ(insideMoving->Cast(Id<BaseUpdatable>()), static_cast<void*>(first));
  EXPECT_EQ(boss.Cast(Id<BaseMovingEntity>()), static_cast<void*>(moving));
  // There is one PhysicsClient part, so the direct conversion compiles and needs no detour.
  EXPECT_EQ(boss.Cast(Id<PhysicsClient>()), static_cast<void*>(static_cast<PhysicsClient*>(&boss)));
  EXPECT_STREQ(insideMoving->GetTypeName(), "BossEnemyEntity");

  // The waypoint's Entity part is its start.
  EXPECT_EQ(waypoint.Cast(Id<Entity>()), static_cast<void*>(&waypoint));

  // One row per class: the name it must report, the object seen through its record part, and the
  // types it must and must not answer to.
  const struct {
    const char* name;
    DataEntity* object;
    std::vector<kiv::TypeId> yes, no;
  } rows[] = {
      {"RingsHitDef", &rings, {Id<BaseUpdatable>(), Id<BaseRenderable>(), Id<CameraTarget>()}, {Id<PhysicsClient>()}},
      {"PathEntity", &path, {Id<GameEntity>(), Id<CameraTarget>()}, {Id<BaseUpdatable>(), Id<BaseRenderable>()}},
      {"Waypoint", &waypoint, {Id<Entity>(), Id<DataEntity>()}, {Id<ScriptEntity>(), Id<CameraTarget>()}},
      {"BossEnemyEntity",
       &boss,
       {Id<BaseEnemyEntity>(), Id<BaseMovingEntity>(), Id<PhysicsClient>(), Id<BaseUpdatable>()},
       {Id<BaseRenderable>()}},
      {"Deco",
       &deco,
       {Id<GameEntity>(), Id<BaseUpdatable>(), Id<BaseRenderable>(), Id<CameraTarget>()},
       {Id<PhysicsClient>()}},
      {"LightEntity", &light, {Id<GameEntity>(), Id<BaseUpdatable>()}, {Id<BaseRenderable>(), Id<Deco>()}},
      {"CameraStaticEntity",
       &camera,
       {Id<CameraEntity>(), Id<GameEntity>(), Id<ScriptEntity>(), Id<CameraMgrObserver>()},
       {Id<BaseUpdatable>(), Id<BaseRenderable>()}},
      {"PreRenderConfig", &config, {Id<GameEntity>(), Id<CameraTarget>()}, {Id<BaseUpdatable>(), Id<CameraEntity>()}},
  };
  // IsKindOf and Cast are checked side by side because they have to agree: a type that is answered
  // yields a part, a type that is refused yields null.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.object->GetTypeName(), row.name);
    for (kiv::TypeId id : row.yes) {
      EXPECT_TRUE(row.object->IsKindOf(id));
      EXPECT_NE(row.object->Cast(id), nullptr);
    }
    for (kiv::TypeId id : row.no) {
      EXPECT_FALSE(row.object->IsKindOf(id));
      EXPECT_EQ(row.object->Cast(id), nullptr);
    }
  }
}

// The moving containers hold BaseUpdatable twice: the container's face answers for the object and
// is the one the level lists; the moving part's is reached only through BaseMovingEntity.
TEST_F(VirtualBaseTest, MovingContainersAnswerBaseUpdatableWithTheContainersFace) {
  // Both containers inherit from a container and from a moving entity, and each of these brings a
  // BaseUpdatable of its own.
  BouncingContainer bouncing(entityTemplate_);
  DirectionalMovingContainer directional(entityTemplate_);
  // Stores the same object twice, converted while its full type is still known. From either
  // pointer the way to BaseUpdatable is unambiguous.
  const struct {
    const char* name;
    EntityContainer* container;
    BaseMovingEntity* moving;
  } rows[] = {{"BouncingContainer", &bouncing, &bouncing}, {"DirectionalMovingContainer", &directional, &directional}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Entity& entity = *row.container;
    BaseUpdatable* containerFace = row.container;
    BaseUpdatable* movingFace = row.moving;
    // Were the two faces one, the checks below could not tell which of them a cast returned.
    ASSERT_NE(containerFace, movingFace);
    EXPECT_STREQ(entity.GetTypeName(), row.name);
    EXPECT_STREQ(movingFace->GetTypeName(), row.name);
    EXPECT_EQ(entity.Cast(Id<BaseUpdatable>()), static_cast<void*>(containerFace));
    // The moving part's face names the container's face, not itself, so either starting point
    // leads to the same updatable.
    EXPECT_EQ(movingFace->Cast(Id<BaseUpdatable>()), static_cast<void*>(containerFace));
    EXPECT_EQ(entity.Cast(Id<BaseMovingEntity>()), static_cast<void*>(row.moving));
    EXPECT_EQ(entity.Cast(Id<PhysicsClient>()), static_cast<void*>(static_cast<PhysicsClient*>(row.moving)));
    for (kiv::TypeId id :
         {Id<EntityContainer>(), Id<CompoundEntity>(), Id<GameEntity>(), Id<CameraTarget>(), Id<Entity>(),
          Id<DataEntity>(), Id<BaseUpdatable>(), Id<PhysicsClient>(), Id<BaseMovingEntity>()})
      EXPECT_TRUE(entity.IsKindOf(id));
    EXPECT_FALSE(entity.IsKindOf(Id<BaseRenderable>()));
    // Both faces run the container's frame, and the physics order is the moving entities'.
    EXPECT_TRUE(containerFace->IsUpdatable());
    // Asked through the moving part's copy, the answer must be the same, as both faces belong to
    // one object.
    EXPECT_TRUE(movingFace->IsUpdatable());
    EXPECT_EQ(static_cast<PhysicsClient*>(row.moving)->physicsOrder, 2000);
    EXPECT_TRUE(row.container->IsPoolable());
  }
}

TEST_F(VirtualBaseTest, FacesAnswerFromTheEntityBits) {
  Deco deco(entityTemplate_);
  // Goes down to the entity part first and back up through the type identity, so the faces are
  // found without help from the static type Deco.
  BaseUpdatable* updatable = kiv::Cast<BaseUpdatable>(static_cast<Entity*>(&deco));
  BaseRenderable* renderable = kiv::Cast<BaseRenderable>(static_cast<Entity*>(&deco));
  ASSERT_TRUE(updatable && renderable);
  // A game entity starts with both bits set.
  EXPECT_TRUE(updatable->IsUpdatable() && updatable->IsUpdateEnabled());
  EXPECT_TRUE(renderable->IsRenderable() && renderable->IsRenderEnabled());
  EXPECT_EQ(updatable->updateOrder, 0);
  EXPECT_EQ(renderable->renderOrder, 0);
  // The record's switches, through the Entity part, reach GameEntity's answers.
  static_cast<DataEntity&>(deco).SetUpdateEnabled(false);
  // The update bit went off alone; the render bit beside it must be untouched.
  EXPECT_FALSE(updatable->IsUpdateEnabled());
  EXPECT_TRUE(renderable->IsRenderEnabled());
  // Enable acts on both switches: update was off already, and render now follows.
  deco.Enable(false);
  EXPECT_FALSE(renderable->IsRenderEnabled());
  EXPECT_FALSE(deco.IsEnabled());
  // Being switched off does not take away the permission to be pooled.
  EXPECT_TRUE(deco.IsPoolable());
}

TEST_F(VirtualBaseTest, TeardownStepIsDoneAtOnceAndLeavesTheBudget) {
  PathEntity path(entityTemplate_);
  Deco deco(entityTemplate_);
  CameraStaticEntity camera(entityTemplate_);
  // The casts give the list one element type, as the compiler cannot deduce it from three
  // different pointer types.
  for (GameEntity* entity :
       {static_cast<GameEntity*>(&path), static_cast<GameEntity*>(&deco), static_cast<GameEntity*>(&camera)}) {
    // Ample time, none left and already overdrawn: with nothing to tear down in steps, the budget
    // must not matter.
    for (const std::int32_t budget : {1000, 0, -1}) {
      SCOPED_TRACE(testing::Message() << entity->GetTypeName() << " with " << budget << " us");
      // TeardownStep receives a variable it could reduce, so every round starts from a fresh copy
      // that is then compared with the budget.
      std::int32_t left = budget;
      EXPECT_TRUE(entity->TeardownStep(left));
      EXPECT_EQ(left, budget);
    }
  }
}

TEST_F(VirtualBaseTest, CameraTargetAnswersFromTheEntityPart) {
  PathEntity path(entityTemplate_);
  CameraTarget* target = kiv::Cast<CameraTarget>(static_cast<Entity*>(&path));
  ASSERT_NE(target, nullptr);
  // The camera target's part lies at another address than the object, so its answers have to be
  // fetched from the entity part.
  ASSERT_NE(static_cast<void*>(target), static_cast<void*>(&path));
  // The radius is half the length of the scale vector: {0, 3, 4} has length 5 and gives 2.5, and
  // {1, 1, 1} gives sqrt(3) / 2. The sign of a scale drops out, and a zero scale gives 0 rather
  // than an error.
  const struct {
    float scale[3];
    float radius;
  } cases[] = {{{1, 1, 1}, 0.8660254f}, {{2, 0, 0}, 1.0f}, {{-2, 0, 0}, 1.0f}, {{0, 0, 0}, 0.0f}, {{0, 3, 4}, 2.5f}};
  for (const auto& c : cases) {
    path.SetScale(c.scale);
    EXPECT_FLOAT_EQ(target->GetTargetRadius(), c.radius);
  }
  const float position[3] = {1, 2, 3};
  // A unit quaternion, 0.5 + 0.5 = 1 when squared and summed, so normalising would have next to
  // nothing to change.
  const float rotation[4] = {0, 0, 0.70710677f, 0.70710677f};
  path.SetPositionRotation(position, rotation);
  float p[3], aim[3], q[4];
  target->GetTargetPosition(p);
  target->GetTargetAimPosition(aim);
  target->GetTargetRotation(q);
  for (int i = 0; i < 3; ++i) {
    // Compared exactly: the values are handed on, not computed. The aim point is the position
    // itself, with no offset.
    EXPECT_EQ(p[i], position[i]);
    EXPECT_EQ(aim[i], position[i]);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], rotation[i]);
}

namespace {

// Global because the entries from destructors are written when the object that logs them is
// already going away. The test clears it before use.
std::vector<std::string> g_events;

// A further base and a member that note their construction and destruction, taking instance ids.
struct Probe {
  // Takes an id from the project's running counter, so the number in the log tells when this part
  // was built relative to the entity part.
  explicit Probe(const char* what) : what_(what) {
    g_events.push_back(std::string(what_) + " " + std::to_string(mirel::Project::Instance()->NewInstanceId()));
  }
  ~Probe() { g_events.push_back(std::string("~") + what_); }

 private:
  // Keeps the pointer, not a copy, so the text must outlive the probe; the string literals passed
  // here do.
  const char* what_;
};

// The middle layer: its log entries show what the object answers while Leaf's part is not yet
// built or already gone.
class Mid : public GameEntity {
  DECLARE_TYPE_IDENTITY(Mid, "Mid", GameEntity)
 public:
  // Entity(t) takes effect when a Mid itself is made. As part of a Leaf it is skipped, because
  // Leaf constructs the virtual base.
  explicit Mid(const EntityTemplate& t) : Entity(t), GameEntity(t) {
    // During this body the object is a Mid as far as virtual calls go, so the name logged is "Mid"
    // even when a Leaf is being made.
    g_events.push_back(std::string("Mid body answers ") + GetTypeName() + ", entity part " +
                       std::to_string(GetInstanceId()) + ", range controlled " + std::to_string(rangeControlled));
  }
  ~Mid() override {
    // Reads the name and the links from the entity part, which works because a virtual base is
    // destroyed after the classes built on it.
    g_events.push_back(std::string("~Mid answers ") + GetTypeName() + ", entity part '" + GetName().CStr() + "' with " +
                       std::to_string(GetLinks().size()) + " link");
  }
};

// Bases are built in the order declared here, Mid and then Probe, with the member after them;
// destruction runs the other way. Probe is not in the type identity because it has none of its
// own.
class Leaf : public Mid, public Probe {
  DECLARE_TYPE_IDENTITY(Leaf, "Leaf", Mid)
 public:
  explicit Leaf(const EntityTemplate& t) : Entity(t), Mid(t), Probe("further base"), member_("member") {
    g_events.push_back(std::string("Leaf body answers ") + GetTypeName());
  }
  ~Leaf() override { g_events.push_back(std::string("~Leaf answers ") + GetTypeName()); }
  // Logs that SetRenderEnabled, called from outside, arrives at the most-derived override, then
  // lets GameEntity do the actual work.
  void SetRenderFlag(bool on) override {
    g_events.push_back("Leaf::SetRenderFlag");
    GameEntity::SetRenderFlag(on);
  }

 private:
  Probe member_;
};

}  // namespace

TEST_F(VirtualBaseTest, TheEntityPartIsBuiltFirstAndDestroyedLast) {
  g_events.clear();
  // The ids expected below are counted from here, so the test does not depend on how many the
  // project has given out before.
  const std::uint32_t before = project_.GetLastInstanceId();
  // Made with new because the test deletes it through a base pointer.
  auto* leaf = new Leaf(entityTemplate_);
  leaf->SetName("leaf");
  Entity follower(entityTemplate_);
  // Attaching the follower gives the leaf its one link, which ~Mid must still find.
  ASSERT_TRUE(follower.AttachToNode(leaf, kiv::String(), 0));
  // From its own constructor body on, the most-derived class's operations apply.
  leaf->SetRenderEnabled(false);
  // Destroyed through the record part, as a folder destroys its entities.
  delete static_cast<DataEntity*>(leaf);

  // The entity part takes the first id, the further base the second and the member the third,
  // which proves the order of construction. The second half mirrors the first: leaf body, member,
  // further base, Mid, with name and link still intact at the end.
  const std::vector<std::string> expected = {
      "Mid body answers Mid, entity part " + std::to_string(before + 1) + ", range controlled 1",
      "further base " + std::to_string(before + 2),
      "member " + std::to_string(before + 3),
      "Leaf body answers Leaf",
      "Leaf::SetRenderFlag",
      "~Leaf answers Leaf",
      "~member",
      "~further base",
      "~Mid answers Mid, entity part 'leaf' with 1 link",
  };
  EXPECT_EQ(g_events, expected);
  // Entity's destructor ran after all of them and let the follower go.
  EXPECT_EQ(follower.GetAttachTarget(), nullptr);
}

namespace {

// Makes the shaped classes for the templates of the same names, and an Entity for any other.
class GameFactory : public EntityFactory {
 public:
  // The return converts each new object to its record part, whose address can differ from the
  // object's start.
  DataEntity* Create(const EntityTemplate& t) override {
    const std::string name = t.name.CStr();
    if (name == "prefab") return new PrefabEntity(t);
    if (name == "rings") return new RingsHitDef(t);
    if (name == "waypoint") return new Waypoint(t);
    if (name == "deco") return new Deco(t);
    return new Entity(t);
  }
};

// The x coordinate is the one value that varies, and the test uses it to tell whose base position
// was taken.
std::string Body(const std::string& name, float x) {
  testkit::SceneBody body;
  body.name = name;
  body.position[0] = x;
  return testkit::WriteEntityBody(body);
}

}  // namespace

TEST_F(VirtualBaseTest, TheProjectLoadsFindsAndInitialisesGameEntitiesThroughTheirEntityPart) {
  GameFactory factory;
  // A named string keeps the bytes in place while the stream reads them; the stream gets just a
  // pointer and a size.
  const std::string library = testkit::TemplateLibraryWriter()
                                  .AddTemplate("prefab")
                                  .AddTemplate("rings")
                                  .AddTemplate("waypoint")
                                  .AddTemplate("deco")
                                  .Bytes();
  kiv::MemoryStream libraryStream(library.data(), static_cast<std::uint32_t>(library.size()));
  // The library is loaded before the scene, because the scene's entities refer to its templates by
  // name.
  ASSERT_TRUE(project_.LoadLibrary(libraryStream, &factory, 1));
  testkit::SceneChildren children;
  // Both children go under the prefab, not under the folder, so they must be reached by way of
  // their parent.
  children.AddEntity("rings", Body("ring", 2)).AddEntity("waypoint", Body("point", 3));
  const std::string scene = testkit::WriteSceneFile(
      "level",
      testkit::SceneFolder("root").AddEntity("prefab", Body("P", 1), children).AddEntity("deco", Body("tree", 4)));
  kiv::MemoryStream sceneStream(scene.data(), static_cast<std::uint32_t>(scene.size()));
  ASSERT_TRUE(project_.LoadScene(sceneStream, &factory));

  // One call has to finish the whole pass, hence the assertion on its result.
  std::uint32_t cursor = 0;
  ASSERT_TRUE(project_.InitEntities(cursor, 0));
  // The second pass must begin at the first entity again, not where the first pass may have left
  // the cursor.
  cursor = 0;
  ASSERT_TRUE(project_.PostInitEntities(cursor, 0));

  mirel::Path path;
  // The number is the length of the path text: 13 characters here and 14 for "/level/P/point"
  // below.
  path.Parse("/level/P/ring", 13);
  RingsHitDef* ring = kiv::Cast<RingsHitDef>(project_.FindEntity(path));
  ASSERT_NE(ring, nullptr);
  // The prefab's pass reached its child through the child's Entity part: GameEntity took the base
  // transform there.
  EXPECT_EQ(ring->basePosition[0], 2.0f);
  // The two lowest flag bits must both be set after loading and both passes.
  EXPECT_EQ(ring->GetFlags() & 3, 3);
  PrefabEntity* prefab = kiv::Cast<PrefabEntity>(project_.FindRootEntity("P"));
  ASSERT_NE(prefab, nullptr);
  EXPECT_EQ(prefab->basePosition[0], 1.0f);
  // Prefab and GameEntity are sibling bases, so the cast has to cross from one to the other
  // through the whole object.
  EXPECT_EQ(kiv::Cast<GameEntity>(static_cast<Prefab*>(prefab)), static_cast<GameEntity*>(prefab));
  path.Parse("/level/P/point", 14);
  // A waypoint is no game entity, yet it is loaded, found by path and recognised through its
  // entity part alone.
  EXPECT_NE(kiv::Cast<Waypoint>(project_.FindEntity(path)), nullptr);
  Deco* tree = kiv::Cast<Deco>(project_.FindRootEntity("tree"));
  ASSERT_NE(tree, nullptr);
  // Placed directly in the folder, the deco has its base position taken without a prefab in
  // between.
  EXPECT_EQ(tree->basePosition[0], 4.0f);
}
