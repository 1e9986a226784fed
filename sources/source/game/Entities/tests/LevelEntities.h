#pragma once
// Game entities made for the level tests: one with every face the level lists, a child whose work
// costs a fixed time on the harness's budget clock, and a container that spawns what the test gives
// it. Their record types and prototype kinds are installed into the entity factory by LevelEntities.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/EntityContainer.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/PhysicsClient.h"
#include "mirel/ShadowCastable.h"
#include "testkit/LevelHarness.h"

namespace level_test {

// Every face the level lists; counts its updates and tells when it goes away.
class Faces : public GameEntity,
              public BaseUpdatable,
              public BaseRenderable,
              public ShadowCastable,
              public PhysicsClient {
  DECLARE_TYPE_IDENTITY(Faces, "Faces", GameEntity, BaseUpdatable, BaseRenderable, ShadowCastable, PhysicsClient)
 public:
  explicit Faces(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
  ~Faces() override {
    if (destroyed) *destroyed = true;
  }
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  bool IsShadowVisible() const override { return IsRenderEnabled(); }
  void Update() override { ++updates; }
  void Render() override { ++renders; }
  void OnPhysicsUpdate() override { ++physicsUpdates; }
  int updates = 0, renders = 0, physicsUpdates = 0;
  bool* destroyed = nullptr;
};

// A child whose reset, activation, deactivation and creation each cost `cost` microseconds of budget clock.
class CostlyChild : public GameEntity {
  DECLARE_TYPE_IDENTITY(CostlyChild, "CostlyChild", GameEntity)
 public:
  static inline std::int64_t cost = 0;
  static inline std::vector<std::string>* journal = nullptr;

  explicit CostlyChild(const EntityTemplate& t) : Entity(t), GameEntity(t) {}
  void OnCreated() override {
    GameEntity::OnCreated();
    Charge();
  }
  void Reset(std::uint8_t argument) override {
    GameEntity::Reset(argument);
    ++resets;
    Note("reset ");
    Charge();
  }
  bool Activate() override {
    const bool done = GameEntity::Activate();
    Note("activate ");
    Charge();
    return done;
  }
  bool Deactivate() override {
    const bool was = GameEntity::Deactivate();
    Charge();
    return was;
  }
  int resets = 0;

 private:
  static void Charge() {
    if (testkit::LevelHarness* harness = testkit::LevelHarness::Current()) harness->Advance(cost);
  }
  void Note(const char* what) {
    if (journal) journal->push_back(what + std::string(GetName().IsNull() ? "" : GetName().CStr()));
  }
};

// A container that spawns the records it is given and says whether a pool may keep it.
class TestContainer : public EntityContainer {
  DECLARE_TYPE_IDENTITY(TestContainer, "TestContainer", EntityContainer)
 public:
  explicit TestContainer(const EntityTemplate& t) : Entity(t), EntityContainer(t) {}
  bool IsPoolable() const override { return poolable; }
  void CollectSpawnRecords(std::vector<SpawnRecord>& out) override {
    out.insert(out.end(), records.begin(), records.end());
  }
  void CountPooledEntities(PooledCounts& counts) override {
    for (const SpawnRecord& record : records) CountPooledEntity(record.definition, counts);
  }
  void InitFromRecord(GameEntity* prototype) override {
    GameEntity::InitFromRecord(prototype);
    if (auto* other = kiv::Cast<TestContainer>(prototype)) {
      records = other->records;
      poolable = other->poolable;
    }
  }
  void OnChildSpawned(GameEntity* child) override {
    spawned.push_back(child);
    EntityContainer::OnChildSpawned(child);
  }
  void Add(GameEntity* definition, float x) {
    SpawnRecord record;
    record.definition = definition;
    record.position[0] = x;
    records.push_back(record);
  }

  bool poolable = false;
  std::vector<SpawnRecord> records;
  std::vector<GameEntity*> spawned;
};

// The templates of the three classes, and their rows in the entity factory.
struct LevelEntities {
  LevelEntities() {
    for (const char* name : {"Faces", "CostlyChild", "TestContainer"}) {
      auto t = std::make_unique<EntityTemplate>();
      t->name = kiv::String(name);
      templates.push_back(std::move(t));
    }
    GameEntityFactory::InstallRecordType(
        "Faces", [](const EntityTemplate& t) -> DataEntity* { return static_cast<Entity*>(new Faces(t)); });
    GameEntityFactory::InstallRecordType(
        "CostlyChild", [](const EntityTemplate& t) -> DataEntity* { return static_cast<Entity*>(new CostlyChild(t)); });
    GameEntityFactory::InstallRecordType("TestContainer", [](const EntityTemplate& t) -> DataEntity* {
      return static_cast<Entity*>(new TestContainer(t));
    });
    GameEntityFactory::InstallPrototypeKind("CostlyChild", [](GameEntity* prototype) -> GameEntity* {
      auto* entity = new CostlyChild(prototype->GetTemplate());
      entity->Create(prototype);
      return entity;
    });
    GameEntityFactory::InstallPrototypeKind("Faces", [](GameEntity* prototype) -> GameEntity* {
      auto* entity = new Faces(prototype->GetTemplate());
      entity->Create(prototype);
      return entity;
    });
    GameEntityFactory::InstallPrototypeKind("TestContainer", [](GameEntity* prototype) -> GameEntity* {
      auto* entity = new TestContainer(prototype->GetTemplate());
      entity->Create(prototype);
      return entity;
    });
  }
  ~LevelEntities() {
    for (const char* name : {"Faces", "CostlyChild", "TestContainer"}) {
      GameEntityFactory::InstallRecordType(name, nullptr);
      GameEntityFactory::InstallPrototypeKind(name, nullptr);
    }
    CostlyChild::cost = 0;
    CostlyChild::journal = nullptr;
  }
  const EntityTemplate& Template(int i) const { return *templates[static_cast<std::size_t>(i)]; }
  const EntityTemplate& FacesTemplate() const { return Template(0); }
  const EntityTemplate& ChildTemplate() const { return Template(1); }
  const EntityTemplate& ContainerTemplate() const { return Template(2); }

  std::vector<std::unique_ptr<EntityTemplate>> templates;
};

}  // namespace level_test
