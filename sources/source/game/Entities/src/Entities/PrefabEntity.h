#pragma once
// PrefabEntity: the game entity of a prefab instance (record type "PrefabTemplate"): the scene
// database's Prefab with its children, and a GameEntity. Its initialisation passes are the
// prefab's (its own, then every child's); activation and rendering reach the children that are game
// entities; its saved state holds the children's states after its own.
#include <cstdint>

#include "Entities/Base/GameEntity.h"
#include "mirel/Prefab.h"

class PrefabEntity : public Prefab, public GameEntity {
  DECLARE_TYPE_IDENTITY(PrefabEntity, "PrefabEntity", Prefab, GameEntity)
 public:
  static const kiv::String kRecordType;  // "PrefabTemplate"

  explicit PrefabEntity(const EntityTemplate& entityTemplate)
      : Entity(entityTemplate), Prefab(entityTemplate), GameEntity(entityTemplate) {}

  // The object model's passes are the prefab's.
  void Init() override { SyncTransformFromNode(); }
  void PostInit() override { OnCreated(); }
  void SyncTransformFromNode() override { Prefab::Init(); }
  void OnCreated() override { Prefab::PostInit(); }
  void SetUpdateEnabled(bool on) override { Prefab::SetUpdateEnabled(on); }
  // When the render bit changes: the GameEntity behaviour, then every child's render setter.
  void SetRenderEnabled(bool on) override;
  // GameEntity::Activate; when it activated, every child that is a game entity is activated.
  bool Activate() override;
  // When activated: inactive (forced), no longer activated, every game-entity child deactivated.
  bool Deactivate() override;
  // The Entity state, the child count (u32), then each child's state in order; stops at the first
  // child that fails.
  bool SaveState(kiv::IWritableStream& stream) override;
  // Reads what SaveState wrote: the children's states go to the children in order (a count above
  // the prefab's children leaves the rest unread).
  void LoadState(kiv::IStream& stream) override;
};
