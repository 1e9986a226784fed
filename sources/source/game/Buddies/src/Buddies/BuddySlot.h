#pragma once
// BuddySlot: one of the two team slots the buddies manager owns. It remembers the chosen buddy by
// entity name, holds the buddy entity once it exists, and moves it every frame beside the main
// character: the buddy takes the slot's height with a lag, and swings aside and up while the
// character runs faster than the current chunk's speed.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "Entities/CompoundEntity.h"
#include "core/KivString.h"
#include "mirel/BaseRenderable.h"

class BuddyEntity;
struct BuddySettings;

class BuddySlot : public CompoundEntity, public BaseRenderable {
  DECLARE_TYPE_IDENTITY(BuddySlot, "BuddySlot", CompoundEntity, BaseRenderable)
 public:
  enum Phase : std::uint8_t { kIdle = 0, kSwingingOut = 1, kHolding = 2, kSwingingBack = 3 };

  // Made without a record.
  explicit BuddySlot(const EntityTemplate& entityTemplate);
  ~BuddySlot() override;

  // GameEntity's step; the slot never switches off by leaving the activity window.
  void SyncTransformFromNode() override;

  // Clears the slot, then holds the buddy: attached to the slot (position and rotation follow), its
  // name kept, the swing reset; then the buddy is activated.
  void PlaceBuddy(BuddyEntity* buddy);
  // Deactivates and forgets the held buddy; no name, not assigned, the swing reset.
  void Clear();
  // Clear, then the chosen buddy's name.
  void AssignName(const kiv::String& name);
  // Once per frame while the buddies follow (or stay stopped): the swing and the buddy's move.
  virtual void Update();
  using Entity::Update;

  bool IsRenderEnabled() const override { return (GetFlags() & kFlagRender) != 0; }
  void Render() override {}

  bool IsAssigned() const { return assigned_ != 0; }
  bool IsHolding() const { return assigned_ != 0 && buddy_ != nullptr; }
  BuddyEntity* GetBuddy() const { return buddy_; }
  // The chosen buddy's name; the null text when there is none.
  kiv::String GetName() const { return name_ ? *name_ : kiv::String(); }
  // Forgets the held buddy without touching it (it is going away).
  void ForgetBuddy() { buddy_ = nullptr; }

  float offset[3] = {0, 0, 0};
  float shift[3] = {0, 0, 0};
  float shiftStep[3] = {0, 0, 0};
  std::uint8_t phase = kIdle;
  float phaseTimer = 0.0f;
  std::optional<std::array<float, 3>> previousCharacterPosition;

 private:
  // One frame of the swing for the speed excess e, with the settings, over dt seconds.
  void Swing(float excess, float dt, const BuddySettings& settings);

  std::uint8_t assigned_ = 0;
  BuddyEntity* buddy_ = nullptr;
  std::shared_ptr<kiv::String> name_;
};
