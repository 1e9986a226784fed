#pragma once
// CollectibleEntity: one pick-up placed in a chunk, bound to its CollectibleDef. It shows its own
// copy of the definition's model (spinning it when the definition says so), waits until the
// collectibles manager finds a collector within the collection distance (or a magnet has pulled
// it there), then collects itself: the sound, the collect effect, the model hidden or swapped for
// the collected one on a repeated loop, and the run credited by kind. Booster boxes, skill boxes
// and bonus items are drawn as screen icons and start hidden until the manager reveals them.
//
// States: 0 hidden (icon kinds), 1 waiting, 2 pulled (collected on the next update), 3 collected
// on a repeated loop showing its collected model, 4 collected with its effect playing, 5 collected
// and finished. A reset with `active` brings it back to 1 (0 for the icon kinds).
//
// Its position as a Magnetizable is its model's (its own without one), kept as the Magnetizable's
// position source each time the model changes; Entity::GetPosition stays the entity's own.
#include <cstdint>

#include "Entities/Collectibles/CollectibleDef.h"
#include "Entities/Collectibles/Magnetizable.h"
#include "Entities/CompoundEntity.h"
#include "Math/Aabb.h"
#include "mirel/BaseRenderable.h"
#include "mirel/BaseUpdatable.h"

class Deco;
class ParticleSystemEntity;

class CollectibleEntity : public CompoundEntity, public BaseUpdatable, public BaseRenderable, public Magnetizable {
  DECLARE_TYPE_IDENTITY(CollectibleEntity, "CollectibleEntity", CompoundEntity, BaseUpdatable, BaseRenderable,
                        Magnetizable)
 public:
  enum State : std::int32_t {
    kHidden = 0,
    kWaiting = 1,
    kAttracted = 2,
    kCollectedOnLoop = 3,
    kCollectedPlaying = 4,
    kCollectedDone = 5,
  };
  // Which of the entity's decos CreateDeco replaces.
  enum DecoSlot : std::uint8_t { kObjectDecoSlot, kCollectedDecoSlot };

  explicit CollectibleEntity(const EntityTemplate& entityTemplate);
  ~CollectibleEntity() override;

  // Releases its decos and effect, then the compound.
  void Destroy() override;
  // The model, the collected model on a Looped level, the effect, the initial state and the magnet
  // mask from the definition (not for a library prototype), then GameEntity's creation.
  void OnCreated() override;
  // Back to waiting (hidden for the icon kinds) when `active`, converted back, the model put back
  // in place and shown, the pull state cleared.
  void Reset(std::uint8_t argument) override;
  // Activates the children and registers with the magnet and collectibles managers.
  bool Activate() override;
  // Deactivates the tree, unregisters from both managers and stops the effect.
  bool Deactivate() override;
  const Aabb& GetLocalBounds() const override { return localBounds_; }

  // BaseRenderable: the icon of a revealed box or bonus item, projected at its place.
  void Render() override;
  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  bool IsRenderable() const override { return definition && IsIconCollectibleType(definition->type); }
  // BaseUpdatable: spinning, then the state's work.
  using Entity::Update;
  void Update() override;
  void Update(std::uint32_t) override { Update(); }
  bool IsUpdateEnabled() const override { return (GetFlags() & kFlagUpdate) != 0; }

  // Magnetizable.
  bool CanBeAttracted() override;
  void GetPosition(float out[3]) override;
  void SetPosition(const float position[3]) override;
  void OnAttracted() override;
  void SetAttracted() override { state = kAttracted; }

  // Collects the entity (nothing while collection is disabled).
  void Collect();
  // Swaps a waiting entity to another definition, or back to its home one with null; false when it
  // may not.
  bool Convert(CollectibleDef* definition);
  // Replaces the deco in the slot by a new copy of the template (with its animation binding).
  void CreateDeco(Deco* templateDeco, DecoSlot slot);
  // Attaches the deco to the entity (flags 46) at the entity's position and adds it as a child.
  void AttachDeco(Deco* deco);

  CollectibleDef* GetDefinition() const { return definition; }

  CollectibleDef* definition = nullptr;      // in force; not owned
  CollectibleDef* homeDefinition = nullptr;  // the one to return to after a conversion
  std::int32_t state = kWaiting;
  Deco* objectDeco = nullptr;
  Deco* collectedDeco = nullptr;
  ParticleSystemEntity* collectEffect = nullptr;
  Deco* savedObjectDeco = nullptr;
  Deco* savedCollectedDeco = nullptr;
  ParticleSystemEntity* savedCollectEffect = nullptr;
  std::int32_t boosterType = 0;
  std::uint8_t registered = 1;      // activation registers with the collectibles manager
  std::uint8_t collectEnabled = 1;  // collection does nothing while clear

 private:
  void ReleaseDecos();
  // Points the position source at the current model's position (the entity's own without one);
  // run after every change of objectDeco.
  void FollowObjectDeco();
  void CreateCollectedDecoOnLoop();
  void ResetPullState();

  Aabb localBounds_;
};
