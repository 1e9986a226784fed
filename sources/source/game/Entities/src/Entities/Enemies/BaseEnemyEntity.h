#pragma once
// BaseEnemyEntity: the base of the level's enemies (the ordinary enemy, the boss and the enemies the
// boss aims at). It is bound to an enemy definition (the record's "EnemyDef", or its zone's entry of
// "LocationDef"), shows its own copy of the definition's model as its one child, takes the
// definition's box and reads the definition's effects into a table of its own.
//
// The runner's contact is handled once per life (touched): an invincible definition sends contact
// kind 2; otherwise the enemy decides its own defeat from the runner's ability and sends kind 3. A
// defeat is only marked at contact and carried out in the enemy's next update: the "DeathEffect"
// plays, the enemy leaves range control and is hidden, and the defeated signal names it. A reset
// (the pools' reuse) brings it back.
//
// An enemy whose definition cannot be found, or whose definition has no model, is skipped: it is
// logged once, has no model, and the factory makes no live copies of it.
//
// EnemyEntity: the ordinary enemy (record type "Enemy"). Its model may move along a private copy
// of the definition's route, placed so that the route's midpoint lies on the enemy: the model
// passes the enemy's place when the runner (or what the side camera follows) is level with it, and
// lies ahead or behind in proportion to the distance, scaled by the definition's movement ratio.
// While the runner dies a moving model drifts on by its last step. It may name a bounce target
// (a Marker) whose offset its contact payload carries, plays its idle sound once each time it comes
// fully into view, and wears the definition's conversion material while the enemy-conversion
// booster runs on its grid.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Entities/Base/Parameters.h"
#include "Entities/CompoundEntity.h"
#include "Entities/ParticleSystem/EffectContainer.h"
#include "Math/Aabb.h"
#include "Paths/Path.h"
#include "core/KivString.h"
#include "core/Signal.h"
#include "mirel/BaseUpdatable.h"
#include "mirel/Path.h"
#include "pell.h"

class BaseEnemyDef;
class Deco;
class EnemyDef;
class Marker;
class MaterialEntity;
class PathEntity;

class BaseEnemyEntity : public CompoundEntity, public BaseUpdatable {
  DECLARE_TYPE_IDENTITY(BaseEnemyEntity, "BaseEnemyEntity", CompoundEntity, BaseUpdatable)
 public:
  static const kiv::String kDeathEffect;  // "DeathEffect"
  static const kiv::String kEnemyDef;     // "EnemyDef"
  // The contact request's kinds.
  static constexpr std::uint8_t kContactInvincible = 2;
  static constexpr std::uint8_t kContact = 3;

  explicit BaseEnemyEntity(const EntityTemplate& entityTemplate);
  // Unlinks the effect table's entities; the model goes with the children.
  ~BaseEnemyEntity() override;

  // The definition (the zone's entry of "LocationDef", else "EnemyDef"), the model clone (unless
  // the enemy has its model already), the definition's box and effects, then GameEntity's creation.
  void OnCreated() override;
  // The compound's reset; a dead enemy stops its "DeathEffect"; it is alive and untouched again,
  // with no defeat pending.
  void Reset(std::uint8_t argument) override;
  const Aabb& GetLocalBounds() const override { return localBox; }
  // The model's node when there is a model, else the entity's own.
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override;
  // The model follows the enemy wherever it is placed.
  void TransformChangedHook(std::uint32_t flags) override;

  // BaseUpdatable: the update bit; the update carries out a pending defeat.
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  using Entity::Update;
  void Update() override;

  // A copy of the prototype: its record and transform, its definition and a copy of its model.
  virtual void CopyFrom(BaseEnemyEntity* prototype);
  // CopyFrom, both transforms synchronised, then both creations (the copied model stays the one
  // model child).
  virtual void CreateFromPrototype(BaseEnemyEntity* prototype);
  // The model at the enemy's transform composed with the template model's.
  virtual void PlaceModel();
  // The runner touched the enemy (once per life; see above).
  virtual void OnRunnerContact();
  // Marks the defeat for the next update (the runner's contact, buddies, boosters, bosses).
  virtual void MarkDefeated(GameEntity* source);
  // The defeat itself.
  virtual void Defeat();
  // The contact payload: the enemy as its producer, none once it is dead or its defeat is pending.
  virtual std::unique_ptr<Parameters> CreateContactParameters();

  // Appends the enemy's collision boxes in world space: its world bounds, or the four boxes of its
  // sweep while a moving container carries it (BaseMovingEntity::GetSweepBoxes).
  virtual void GetWorldCollisionBoxes(std::vector<Aabb>& out) const;

  Deco* GetModel() const { return model; }

  // The slots receive the enemy's instance id when it is defeated.
  std::shared_ptr<kiv::Signal<std::uint32_t>> defeatedSignal;
  // Set by the first contact with the runner in a life; the runner's sweep skips touched enemies.
  std::uint8_t touched = 0;
  Aabb localBox = Aabb::Unit();
  BaseEnemyDef* definition = nullptr;  // not owned
  Deco* model = nullptr;               // the one model child
  std::uint8_t dead = 0;
  std::uint8_t pendingDefeat = 0;
  EffectContainer effects;
};

class EnemyEntity : public BaseEnemyEntity {
  DECLARE_TYPE_IDENTITY(EnemyEntity, "EnemyEntity", BaseEnemyEntity)
 public:
  static const kiv::String kRecordType;  // "Enemy"
  enum BouncingType : std::int32_t { kBounceNone = 0, kBounceEnemy = 1, kBounceMarker = 2 };
  using MaterialEntry = std::pair<kiv::String, MaterialEntity*>;

  explicit EnemyEntity(const EntityTemplate& entityTemplate);
  // Unlinks the route copy.
  ~EnemyEntity() override;

  // The base creation, then "BouncingType" ("NextEnemyRef" or "BounceTargetMarker"), the route
  // copy placed on the enemy, and "IdleSound" ("none" in any case: none).
  void OnCreated() override;
  // The base reset; an enemy that is not activated takes its converted look off; the route is
  // placed on the enemy again.
  void Reset(std::uint8_t argument) override;
  // The base placement, then the route.
  void PlaceModel() override;
  // A pending defeat, the model's movement along the route, the idle sound.
  void Update() override;
  // The base defeat, run statistic 14 raised by 1, and (unless invincible or suppressed) an animal
  // released at the enemy.
  void Defeat() override;
  // The base payload; a marker bounce adds the offset from the runner to the target.
  std::unique_ptr<Parameters> CreateContactParameters() override;
  // On: the model's materials are kept aside and all become the first conversion material. Off:
  // the kept materials are given back.
  virtual void SetConverted(bool on);

  // The route copy moved so that its midpoint lies on the enemy.
  void PlacePathAtEnemy();

  EnemyDef* enemyDefinition = nullptr;  // not owned
  std::uint8_t modelPositionKnown = 0;
  float lastModelPosition[3] = {0, 0, 0};
  float lastModelStep[3] = {0, 0, 0};
  std::int32_t bouncingType = kBounceNone;
  std::unique_ptr<mirel::Path> nextEnemy;
  Marker* bounceTarget = nullptr;      // not owned
  PathEntity* movementPath = nullptr;  // owned (released through Unlink)
  PathPosition pathMidpoint;
  std::optional<std::vector<MaterialEntry>> savedMaterials;
  pell::EmitterHandle idleSoundHandle;
  kiv::String idleSoundName;
  std::uint8_t fullyInView = 0;

 private:
  void ReleaseMovementPath();
};
