#pragma once
// AbilitiesMgr: the main character's ability controller. It builds one ability per ability
// definition of the character, switches between them on requests (a kind) and events, keeps the
// invincibility registry and applies the hit rule.
//
// Requests, events and touches may come from any thread. While the level's physics step runs, or
// while earlier entries wait, they are queued under the lock and the next ProcessQueues (the
// manager's part of the physics step) carries them out: the touches first, then every queued
// request, then every queued event. Otherwise they act at once on the calling thread. Code reached
// while the manager carries a request out (an ability stopping, a listener, a script) may post
// again: such a post, on the thread that holds the lock, is appended without taking it and is taken
// in order by the running drain.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Characters/Ability.h"

class NewAbilityDef;

class AbilitiesMgr : public AbilitiesController {
  DECLARE_TYPE_IDENTITY(AbilitiesMgr, "AbilitiesMgr", AbilitiesController)
 public:
  struct InvincibilityEntry {
    bool timed = false;
    float remainingSeconds = 0.0f;
  };

  explicit AbilitiesMgr(Character& owner) : owner_(owner) {}
  // Drops what is still queued, with the parameter objects.
  ~AbilitiesMgr();
  AbilitiesMgr(const AbilitiesMgr&) = delete;
  AbilitiesMgr& operator=(const AbilitiesMgr&) = delete;

  // One ability per definition of the owner, in the owner's order, then InitAll.
  void CreateAbilities();
  // The ability a definition names by "abilityType" (none for a type without an ability).
  std::shared_ptr<Ability> CreateAbilityStates(NewAbilityDef* definition);

  // Takes the parameter object. Any thread.
  bool RequestAbility(AbilityEventRequest request, bool forceQueue = false);
  bool RequestAbility(AbilityEvent event, std::unique_ptr<AbilityParameters> parameters = nullptr,
                      bool forceQueue = false);
  bool RequestAbilityKind(AbilityRequest request);
  void RequestContinue() { RequestAbilityKind({nullptr, AbilityKind::Continue}); }
  void OnPress() { PostInput(1); }
  void OnRelease() { PostInput(0); }

  // The invincibility timers, then the active ability's Update (under the lock).
  void Update();
  // Once per physics step: drains the queues, then the active ability's transition check.
  void ProcessQueues();

  bool ProcessAbilityRequest(AbilityRequest request);
  bool ProcessEvent(AbilityEventRequest request);
  bool ProcessRequest(AbilityRequest request) override { return ProcessAbilityRequest(request); }

  std::shared_ptr<Ability> GetAbility(AbilityKind kind) const;
  Ability* GetActiveAbility() const { return active_; }

  // The damage rule: true when the hit was handled.
  bool TakeHit(bool withStumble);
  // The bonus mode's effect on the character (while run statistic 15 counts), and off again.
  void StartBonusEffect();
  void StopBonusEffect();
  std::uint32_t AddInvincibility(InvincibilityEntry entry);
  void RemoveInvincibility(std::uint32_t id) { invincibility_.erase(id); }
  bool IsInvincible() const { return !invincibility_.empty(); }
  const std::map<std::uint32_t, InvincibilityEntry>& Invincibility() const { return invincibility_; }

  Character& Owner() const { return owner_; }

 private:
  // The lock is taken unless the calling thread already holds it (a post from inside a drain).
  class Guard;
  bool PhysicsStepRunning() const;
  void PostInput(std::uint8_t pressed);
  // Steps 2 to 4 of a drain: queued requests, then queued events, until both are empty.
  void DrainRequestsAndEvents();
  static void Destroy(AbilityParameters*& parameters);

  Character& owner_;
  std::deque<AbilityRequest> requests_;
  std::deque<AbilityEventRequest> events_;
  std::deque<std::uint8_t> inputs_;
  std::mutex mutex_;
  std::atomic<std::thread::id> lockHolder_{};
  bool parametersPending_ = false;
  std::map<std::uint32_t, InvincibilityEntry> invincibility_;
};
