#pragma once
// Booster: one running booster, made by the booster manager from a copy of its type's prototype.
// Its start and stop share a common part (the active table, the buddy lengthening, the start and end
// effects, the trail and the sound) that each kind extends:
//   BoosterMagnet                   hands its magnet to the runner's collector
//   BoosterSpring                   shows the spring-only generators and counts its charges
//   BoosterInvincible               an untimed entry of the runner's invincibility table
//   BoosterTimeFreeze               holds a countdown freeze token of the game mode
//   BoosterConvertCollectiblesRings converts a share of the collectibles into its template
//   BoosterConvertEnemies           converts the enemies of the current chunk grid
//   BoosterInvincibilityMagnet      the magnet and the invincibility together
#include <cstdint>
#include <memory>

#include "Boosters/BoosterParams.h"
#include "core/TypeIdentity.h"

class BuddyAbility;

class Booster {
  DECLARE_ROOT_TYPE_IDENTITY(Booster, "Booster")
 public:
  explicit Booster(std::shared_ptr<BoosterParams> params) : params(std::move(params)) {}
  virtual ~Booster() = default;
  Booster(const Booster&) = delete;
  Booster& operator=(const Booster&) = delete;

  virtual void SetSource(std::uint8_t source) { params->source = source; }
  // The common start: joins the active table, is lengthened by a buddy, shows its effect and trail
  // when it is the only active booster of its type, plays its sound.
  virtual void Start();
  // The common stop: the end effect when it is the only active one of its type, the buddy ability
  // released, inactive; with remove it leaves the active table and is destroyed (nothing may touch
  // it afterwards).
  virtual void Stop(bool remove);
  // A timed booster's time; past its duration it stops (without removal).
  virtual void Update(std::uint32_t elapsedMs);
  virtual bool IsTimed() const { return params->timed; }
  // Elapsed ÷ duration within 0..1; 0 when untimed.
  virtual float GetProgress() const;

  std::int32_t GetType() const;

  std::shared_ptr<BoosterParams> params;
  BuddyAbility* buddyAbility = nullptr;  // the buddy ability that lengthened it, not owned

 protected:
  // How many boosters of this one's type are active (this one included).
  std::size_t ActiveOfType() const;
};

class BoosterMagnet : public Booster {
  DECLARE_TYPE_IDENTITY(BoosterMagnet, "BoosterMagnet", Booster)
 public:
  using Booster::Booster;
  void Start() override;
  void Stop(bool remove) override;
};

class BoosterSpring : public Booster {
  DECLARE_TYPE_IDENTITY(BoosterSpring, "BoosterSpring", Booster)
 public:
  using Booster::Booster;
  void Start() override;
  void Stop(bool remove) override;
  // One charge used; with none left the unit is used up (button or automatic boosters) and the
  // booster ends and is removed.
  void UseCharge();
};

class BoosterInvincible : public Booster {
  DECLARE_TYPE_IDENTITY(BoosterInvincible, "BoosterInvincible", Booster)
 public:
  using Booster::Booster;
  void Start() override;
  void Stop(bool remove) override;
  // The HUD shows an invincibility as timed even while it runs untimed.
  bool IsTimed() const override { return true; }
};

class BoosterTimeFreeze : public Booster {
  DECLARE_TYPE_IDENTITY(BoosterTimeFreeze, "BoosterTimeFreeze", Booster)
 public:
  using Booster::Booster;
  void Start() override;
  void Stop(bool remove) override;
  // Its time moves only while no other holder freezes the game mode's countdown.
  void Update(std::uint32_t elapsedMs) override;
};

class BoosterConvertCollectibles : public Booster {
  DECLARE_TYPE_IDENTITY(BoosterConvertCollectibles, "BoosterConvertCollectibles", Booster)
 public:
  using Booster::Booster;
};

class BoosterConvertCollectiblesRings : public BoosterConvertCollectibles {
  DECLARE_TYPE_IDENTITY(BoosterConvertCollectiblesRings, "BoosterConvertCollectiblesRings", BoosterConvertCollectibles)
 public:
  using BoosterConvertCollectibles::BoosterConvertCollectibles;
  void Start() override;
  void Stop(bool remove) override;
};

class BoosterConvertEnemies : public Booster {
  DECLARE_TYPE_IDENTITY(BoosterConvertEnemies, "BoosterConvertEnemies", Booster)
 public:
  using Booster::Booster;
  void Start() override;
  void Stop(bool remove) override;
};

class BoosterInvincibilityMagnet : public Booster {
  DECLARE_TYPE_IDENTITY(BoosterInvincibilityMagnet, "BoosterInvincibilityMagnet", Booster)
 public:
  using Booster::Booster;
  void Start() override;
  void Stop(bool remove) override;
};
