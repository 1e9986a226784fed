#pragma once
// MgrStatistics: what happens during a run, counted by kind (rings, score, time, distance, enemies,
// bosses, special coins, the end of the level, stars), and seven lifetime totals kept in the save
// game. Every report goes through AddStat, which applies the buddies' and boosters' effects on the
// counts, keeps the run record's rings (held, banked, bonus level), derives the statistics that
// follow from the reported one (rings give the rings collected, the booster charge and the score; the start offset and
// the runner's position give the metres passed; banked rings empty the rings held) and tells the goals of every change
// a star goal can watch. The profile sits below the goals, buddies and boosters: they reach the statistics through the
// hooks and the goal listener they install here. One instance, reachable process-wide while it exists; main thread
// only.
#include <cstdint>
#include <functional>
#include <map>

#include "Profile/ProfileParts.h"

class RecordDB;

// A statistic as a whole unsigned number: negative values and NaN give 0, values above the range
// give 4294967295, the rest is cut to its whole part. Every conversion of a statistic to a count
// goes through it (a plain cast of those values is undefined).
std::uint32_t StatToUint32(float value);

// Told of the statistics a star goal watches (the goals library's manager listens while a level
// runs). The goal event kinds and what they carry: 0 rings collected, 8 enemies defeated, 10 special
// coins collected, 11 special coins in the level (count); 1 run time in seconds, 5 metres passed
// (amount); 2 damaged, 3 died, 4 level finished, 6 finish line, 7 boss defeated, 9 bonus level
// triggered (neither).
class GoalStatListener {
 public:
  virtual ~GoalStatListener() = default;
  virtual void OnGoalStat(std::int32_t eventKind, std::uint32_t count, float amount) = 0;
  // The run time started again at 0: the timed goals that failed are open again.
  virtual void OnRunTimeRestarted() = 0;
  // The level-end statistic arrived: no goal hears of anything afterwards.
  virtual void OnLevelEnded() = 0;
};

class MgrStatistics : public RecordSerializable {
  DECLARE_TYPE_IDENTITY(MgrStatistics, "MgrStatistics", RecordSerializable)
 public:
  // The kinds the statistics derive something from or that the game reads by name.
  static constexpr std::int32_t kRingsHeld = 0;
  static constexpr std::int32_t kRingsBanked = 1;
  static constexpr std::int32_t kRingsCollected = 2;
  static constexpr std::int32_t kCoinsCollected = 3;
  static constexpr std::int32_t kCoinsInLevel = 4;
  static constexpr std::int32_t kBoosterCharge = 5;
  static constexpr std::int32_t kBaseScore = 6;
  static constexpr std::int32_t kScore = 7;
  static constexpr std::int32_t kBonusLevel = 8;
  static constexpr std::int32_t kStartOffset = 9;
  static constexpr std::int32_t kRunPosition = 10;
  static constexpr std::int32_t kDistance = 11;
  static constexpr std::int32_t kBonusProgress = 12;
  static constexpr std::int32_t kRunTime = 13;
  static constexpr std::int32_t kEnemies = 14;
  static constexpr std::int32_t kBonusTokens = 15;
  static constexpr std::int32_t kDamaged = 16;
  static constexpr std::int32_t kDied = 17;
  static constexpr std::int32_t kLevelEnd = 18;
  static constexpr std::int32_t kFinishLine = 19;
  static constexpr std::int32_t kBossDefeated = 20;
  static constexpr std::int32_t kPerfectRuns = 21;
  static constexpr std::int32_t kPerfectBossRuns = 22;
  static constexpr std::int32_t kStarsEarned = 23;

  // The lifetime totals by index, saved as "Statistic " and the name.
  enum Total : std::int32_t {
    kTotalDistance = 0,
    kTotalEnemies = 1,
    kTotalBosses = 2,
    kTotalRingsEarned = 3,
    kTotalPerfects = 4,
    kTotalBonusLevels = 5,
    kTotalStars = 6,
    kTotalCount = 7,
  };
  static const char* TotalName(std::int32_t index);

  // Becomes the process-wide instance; with counting a run counts from the start (what tests and
  // tools that play a run without a game mode want).
  MgrStatistics() : MgrStatistics(false) {}
  explicit MgrStatistics(bool counting);
  // Clears the process-wide pointer when it is this one.
  ~MgrStatistics() override;
  MgrStatistics(const MgrStatistics&) = delete;
  MgrStatistics& operator=(const MgrStatistics&) = delete;

  static MgrStatistics* Instance();

  // A run statistic (0 for a kind without an entry).
  float GetStat(std::int32_t kind) const;
  // Adds to a run statistic and runs the kind's effects. While no run counts (before a level
  // starts, after its end), only the rings held (0), the bonus level (8), its progress (12) and the
  // result screen's kinds 21 to 23 are taken. The sum stops at the largest float; a NaN amount is
  // refused with a log line.
  void AddStat(std::int32_t kind, float amount);
  // Run figures are set by resetting an entry and adding the value.
  void ResetStat(std::int32_t kind) { stats_[kind] = 0.0f; }
  // Every run statistic gone (a run starts).
  void Clear() { stats_.clear(); }
  // The booster charge (5) back to 0, announced.
  void ResetBoosterCharge();
  const std::map<std::int32_t, float>& Stats() const { return stats_; }

  // A lifetime total (0 when it has none).
  std::uint32_t GetTotal(std::int32_t index) const;
  // Adds to a total, stopping at 4294967295 (the currencies add the soft currency earned to 3).
  void AddToTotal(std::int32_t index, std::uint32_t amount);
  // Once after a run, after the result screen's reports and rewards: the metres (11), enemies (14),
  // bosses (20), perfect runs (21 and 22), bonus levels (8) and stars (23) of the run join their
  // totals, each counted with StatToUint32 and added saturating. Nothing without run statistics.
  void FoldRunIntoTotals();
  const std::map<std::int32_t, std::uint32_t>& Totals() const { return totals_; }

  // The totals as int32 records "Statistic Distance" … "Statistic Stars" (a total above the int32
  // range keeps its bits). Load: a present record sets its total (a record of another type sets
  // 0); an absent one leaves it.
  void SaveToRecord(RecordDB& records) override;
  void LoadFromRecord(RecordDB& records) override;
  // A new game: no run statistics, no totals.
  void OnProfileReset() override;

  // Statistics are counted while a run runs: set at its start, cleared right after the game mode
  // reports the level end.
  bool counting = false;

  // The hooks of the libraries above, each empty until one is installed (an empty hook has no
  // effect). The rings held grow through the rings filter: given the rings held and the amount
  // added, it answers the amount to add (a team buddy's "BoostCollectedRings" adds its carried extra
  // rings); it also hears of a loss (0 added to 0).
  static std::function<float(float held, float amount)>& RingsFilter();
  // The score a base score gives (a team buddy's "BoostTotalScore").
  static std::function<std::uint32_t(std::uint32_t baseScore)>& ScoreFilter();
  // The enemies a defeat counts (an active ConvertEnemies booster multiplies them).
  static std::function<float(float enemies)>& EnemiesFilter();
  // Whether collected rings charge the equipped booster now (it is not running, no bonus level
  // flies, no buddy's last dash runs); empty: they do.
  static std::function<bool()>& RingsChargeBooster();
  // Offers the charge to the equipped booster; true when it started (the charge then empties).
  static std::function<bool(std::uint32_t charge)>& ActivateBoosterWithCharge();
  // Whether the flying bonus level runs (its rings also count as the run record's bonus-level
  // rings).
  static std::function<bool()>& FlyBonusLevelRunning();
  // The goals of the running level, or null.
  static GoalStatListener*& GoalListener();

 private:
  void PostGoal(std::int32_t eventKind, std::uint32_t count, float amount);

  std::map<std::int32_t, float> stats_;
  std::map<std::int32_t, std::uint32_t> totals_;
};
