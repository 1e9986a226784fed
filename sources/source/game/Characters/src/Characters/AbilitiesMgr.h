#pragma once
// AbilitiesMgr: the main character's ability controller. For now its request queues and touch state:
// requests (an ability event with an optional parameter object, or an ability kind) may come from
// any thread and wait under the controller's lock until the physics step drains them; the abilities
// that carry them out come with the ability framework.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class Character;
class NewAbilityDef;

// The gameplay events posted to the main character.
enum class AbilityEvent : std::int32_t {
  kReviveFlight = 0,
  kCrushed = 12,
  kFellOut = 13,
  kWin = 21,
};

// The parameter object a request may carry; the controller owns it once posted.
class AbilityParameters {
 public:
  virtual ~AbilityParameters() = default;
};

// The revive flight's request: the first flag byte, and the second, which flies the character into
// the bonus level instead of back into the run.
class ReviveFlightParameters : public AbilityParameters {
 public:
  std::uint8_t firstFlag = 0;
  std::uint8_t toBonusLevel = 0;
};

class AbilitiesMgr {
 public:
  struct Request {
    std::int32_t event = 0;
    std::unique_ptr<AbilityParameters> parameters;
  };

  explicit AbilitiesMgr(Character& owner) : owner_(owner) {}
  AbilitiesMgr(const AbilitiesMgr&) = delete;
  AbilitiesMgr& operator=(const AbilitiesMgr&) = delete;

  // Takes the owner's ability definitions, in the owner's order (roles kept).
  void CreateAbilities();
  // The per-frame update; nothing to advance until the abilities exist.
  void Update() {}
  // Drains the queued requests (once per physics step, before the character moves).
  void ProcessQueues();
  // Queues an ability event (from any thread).
  void RequestAbility(AbilityEvent event, std::unique_ptr<AbilityParameters> parameters = nullptr);
  // The character goes on running when grounded, falling otherwise.
  void RequestContinue();
  // The player's touch: pressed between OnPress and OnRelease.
  void OnPress() { pressed_ = true; }
  void OnRelease() { pressed_ = false; }
  bool IsPressed() const { return pressed_; }

  // The events waiting for the next drain, in posting order (a copy under the lock).
  std::vector<std::int32_t> PendingEvents() const;
  bool ContinuePending() const;
  // The parameter object of the pending request at index (null when it has none or there is no such
  // request); valid until the next drain.
  const AbilityParameters* PendingParameters(std::size_t index) const;
  const std::vector<std::pair<NewAbilityDef*, std::int32_t>>& Definitions() const { return definitions_; }
  Character& Owner() const { return owner_; }

 private:
  Character& owner_;
  std::vector<std::pair<NewAbilityDef*, std::int32_t>> definitions_;
  mutable std::mutex mutex_;
  std::vector<Request> queue_;
  bool continuePending_ = false;
  bool pressed_ = false;
};
