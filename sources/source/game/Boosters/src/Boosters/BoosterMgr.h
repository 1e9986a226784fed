#pragma once
// BoosterMgr: the boosters of a run. For now the least of it that the level and the collectibles
// reach: which boosters run, starting one (with where it came from and its duration in seconds),
// and the units picked up during the run by type. One instance, reachable process-wide while it
// exists.
#include <cstdint>
#include <map>
#include <vector>

class BoosterMgr {
 public:
  struct Activation {
    std::int32_t type = 0;
    std::int32_t source = 0;
    float duration = 0.0f;
  };

  BoosterMgr();
  ~BoosterMgr();
  BoosterMgr(const BoosterMgr&) = delete;
  BoosterMgr& operator=(const BoosterMgr&) = delete;

  static BoosterMgr* Instance();

  bool HasActiveBooster(std::int32_t type) const;
  void ActivateBooster(std::int32_t type, std::int32_t source, float duration);
  // The booster of that type ends.
  void StopBooster(std::int32_t type);
  // One more unit of the type for this run (free: picked up, not bought).
  void AddEquippedBooster(std::int32_t type, bool free);
  std::int32_t EquippedCount(std::int32_t type) const;
  const std::vector<Activation>& Activations() const { return activations_; }

  // The count the HUD's skill-activation widget shows when no override is set, and the override
  // the level script sets (0: none).
  std::uint32_t skillActivationCount = 0;
  std::uint32_t activationOverride = 0;

 private:
  std::vector<Activation> activations_;
  std::vector<std::int32_t> active_;
  std::map<std::int32_t, std::int32_t> equipped_;
};
