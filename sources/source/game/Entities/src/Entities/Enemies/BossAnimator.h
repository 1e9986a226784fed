#pragma once
// BossAnimator: the boss's animation states as the boss drives them (ids of the actor-state table:
// 18 "boss_entry_point", 19 "boss_basic_flight", 20 "boss_projectile_attack", 21 "boss_pre_attack",
// 22 "boss_rammin_attack", 23 "boss_get_damage", 24 "boss_death"). A request makes the state
// current; when a state ends the next one starts; each change is reported as (ended, started).
//
// The characters library gives the boss its state set over the model (Runner::MakeBossAnimator).
// Without it the boss keeps TimedBossAnimator: every state but the basic flight plays for its
// duration (0 unless set) and then gives way to the basic flight, which loops.
#include <cstdint>
#include <functional>
#include <map>

class BossAnimator {
 public:
  static constexpr std::int32_t kEntryPoint = 18;
  static constexpr std::int32_t kBasicFlight = 19;
  static constexpr std::int32_t kProjectileAttack = 20;
  static constexpr std::int32_t kPreAttack = 21;
  static constexpr std::int32_t kRammingAttack = 22;
  static constexpr std::int32_t kGetDamage = 23;
  static constexpr std::int32_t kDeath = 24;

  BossAnimator() = default;
  BossAnimator(const BossAnimator&) = delete;
  BossAnimator& operator=(const BossAnimator&) = delete;
  virtual ~BossAnimator() = default;

  // Advances the states by the frame's milliseconds.
  virtual void Advance(std::uint32_t ms) = 0;
  // Makes the state current.
  virtual void Request(std::int32_t state) = 0;
  // The length of the state's animation in seconds; 0 for a state without one.
  virtual float StateDuration(std::int32_t state) const = 0;

  // Called at every change with the ended and the started state.
  std::function<void(std::int32_t ended, std::int32_t started)> stateChanged;
};

class TimedBossAnimator : public BossAnimator {
 public:
  explicit TimedBossAnimator(std::int32_t initial = kBasicFlight) : current_(initial) {}

  void Advance(std::uint32_t ms) override;
  void Request(std::int32_t state) override;
  float StateDuration(std::int32_t state) const override;

  std::int32_t Current() const { return current_; }
  // Seconds per state (a state not listed lasts 0).
  std::map<std::int32_t, float> durations;

 private:
  void Change(std::int32_t next);

  std::int32_t current_;
  float elapsed_ = 0.0f;
};
