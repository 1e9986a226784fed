#pragma once
// BuddyEntity: one buddy as the designers placed it (record type "Buddy"): its buddy type, its own
// copy of its model, rarity, names and the BuddyAbility that carries its power. In the menu scene
// every buddy exists once; in a run level the chosen buddies ride along in the team slots. It
// registers with the buddies manager when its record is read and leaves it when destroyed.
#include <cstdint>
#include <memory>
#include <string_view>

#include "Entities/Base/GameEntity.h"
#include "Entities/Collectibles/Collector.h"
#include "core/KivString.h"
#include "core/Signal.h"
#include "mirel/BaseUpdatable.h"

class ActorAnimator;
class BuddyAbility;
class Deco;

class BuddyEntity : public GameEntity, public BaseUpdatable, public Collector {
  DECLARE_TYPE_IDENTITY(BuddyEntity, "BuddyEntity", GameEntity, BaseUpdatable, Collector)
 public:
  static const kiv::String kRecordType;  // "Buddy"
  enum Rarity : std::int32_t { kNormal = 0, kRare = 1, kSuperRare = 2 };

  // Never switched off by leaving the activity window.
  explicit BuddyEntity(const EntityTemplate& entityTemplate);
  ~BuddyEntity() override;

  // The buddy of an identifier, ignoring ASCII case; false (12 in out) for none.
  static bool ParseBuddyName(std::string_view text, std::int32_t& out);
  // The rarity of a text ("Normal", "Rare", "SuperRare", ignoring ASCII case); false for any
  // other text, which gives Normal.
  static bool ParseRarity(std::string_view text, std::int32_t& out);

  // GameEntity's step, then the record: type, model, rarity, names, ability; then registers.
  void SyncTransformFromNode() override;
  // The animator (when the ability names a state set), then GameEntity's creation.
  void OnCreated() override;
  bool Activate() override;
  bool Deactivate() override;
  void RefreshTexts() override;
  // An empty name: the entity's own transform; otherwise the model's first mesh node of that name.
  bool GetNodeTransform(const kiv::String& nodeName, float outPosition[3], float outRotation[4]) override;

  // Advances the animator by the frame's unscaled milliseconds.
  using Entity::Update;
  void Update() override;
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }
  // GameEntity's copy of the source, then a model of its own built from the source's model.
  void CopyFrom(BuddyEntity* source);
  using DataEntity::CopyFrom;
  // CopyFrom, then the record read and creation finished.
  void CreateCopy(BuddyEntity* source);
  // Where the buddy will be after t seconds at its velocity.
  void PredictPosition(float seconds, float out[3]) const;
  void GetPosition(float lookAheadSeconds, float out[3]) override { PredictPosition(lookAheadSeconds, out); }
  using Entity::GetPosition;

  BuddyAbility* GetAbility() const { return ability_; }
  Deco* GetModel() const { return model_; }
  ActorAnimator* GetAnimator() const { return animator_.get(); }

  std::int32_t buddyType = 12;
  std::int32_t rarity = kNormal;
  kiv::String fxDummyName;
  std::uint32_t sortPriority = 0;
  kiv::String nameKey;
  // Written by the team slot every frame.
  float velocity[3] = {0, 0, 0};

 private:
  void BuildModel(Deco* record);

  Deco* model_ = nullptr;
  BuddyAbility* ability_ = nullptr;
  GameEntityHandle abilityHandle_;
  kiv::String displayName_;
  std::unique_ptr<ActorAnimator> animator_;
  kiv::ScopedConnection abilityHandler_;
};
