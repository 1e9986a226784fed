#pragma once
// MgrStatistics: the run statistics (rings, distance, score and the others, by kind). For now the
// plain values: a kind without an entry counts as 0, and an amount adds to its kind; the metres
// passed follow from the start offset and the runner's position. One instance, reachable
// process-wide while it exists.
#include <cstdint>
#include <functional>
#include <map>

class MgrStatistics {
 public:
  // Becomes the process-wide instance.
  MgrStatistics();
  // Clears the process-wide pointer when it is this one.
  ~MgrStatistics();
  MgrStatistics(const MgrStatistics&) = delete;
  MgrStatistics& operator=(const MgrStatistics&) = delete;

  static MgrStatistics* Instance();

  float GetStat(std::int32_t kind) const;
  // Adds to the kind; the rings held (kind 0) first pass the rings filter when one is installed.
  void AddStat(std::int32_t kind, float amount);
  // Run figures are set by resetting an entry and adding the value.
  void ResetStat(std::int32_t kind) { stats_[kind] = 0.0f; }
  // Every statistic back to 0 (a run starts).
  void Clear() { stats_.clear(); }

  // The lifetime totals by index (3: the soft currency earned): an absent total is 0; adding
  // saturates at the uint32 maximum.
  std::uint32_t GetTotal(std::int32_t index) const;
  void AddToTotal(std::int32_t index, std::uint32_t amount);

  // Statistics are counted while a run runs: set at its start, cleared at its end.
  bool counting = false;

  // The rings held grow through this filter: given the rings held and the amount added, it answers
  // the amount to add (a team buddy's "BoostCollectedRings" adds its carried extra rings); it also
  // hears of a loss (0 added to 0). Installed by the buddies; empty adds the amount as it is.
  static constexpr std::int32_t kRingsHeld = 0;
  // The distance: a change of the start offset (9, set once a run) or of the runner's position along
  // the run (10) sets the metres passed (11) to position - offset while that is above 0.
  static constexpr std::int32_t kStartOffset = 9;
  static constexpr std::int32_t kRunPosition = 10;
  static constexpr std::int32_t kDistance = 11;
  static std::function<float(float held, float amount)>& RingsFilter();

 private:
  std::map<std::int32_t, float> stats_;
  std::map<std::int32_t, std::uint32_t> totals_;
};
