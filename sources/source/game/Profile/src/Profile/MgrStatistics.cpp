/*
 * Adds up what happens in a run and carries each report through to the figures that depend on it.
 * AddStat is the centre: it filters the amount, adds it to the map of run figures, then calls
 * itself for derived kinds or posts a goal event. A report can therefore pass through several
 * levels of calls before it returns. FoldRunIntoTotals later moves selected run figures into the
 * lifetime totals, which are what the save record holds. The hooks and the goal listener are
 * process-wide and shared by all instances.
 */
#include "Profile/MgrStatistics.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "Profile/LevelRunInfo.h"
#include "Profile/ProfileRecordIO.h"
#include "core/Log.h"
#include "core/Saturate.h"
#include "mirel/RecordDB.h"

namespace pr = profile_records;

namespace {
MgrStatistics* g_instance = nullptr;

constexpr float kEpsilon = FLT_EPSILON;

// The goal event kinds the statistics post.
enum GoalEventKind : std::int32_t {
  kEventRingsCollected = 0,
  kEventTimeReached = 1,
  kEventDamaged = 2,
  kEventDied = 3,
  kEventLevelFinished = 4,
  kEventDistancePassed = 5,
  kEventFinishLine = 6,
  kEventBossDefeated = 7,
  kEventEnemiesDefeated = 8,
  kEventBonusLevelTriggered = 9,
  kEventCoinsCollected = 10,
  kEventCoinsInLevel = 11,
};

bool NearlyZero(float value) { return std::fabs(value) <= kEpsilon; }

// The tolerance grows with the larger value but never falls below one epsilon, so values near 0
// still compare sensibly.
bool NearlyEqual(float a, float b) {
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1.0f}) * kEpsilon;
}

// Kinds taken while no run counts: the rings held, the bonus level and its progress, and what the
// result screen reports after the level ended.
bool CountsOutsideRun(std::int32_t kind) {
  return kind == MgrStatistics::kRingsHeld || kind == MgrStatistics::kBonusLevel ||
         kind == MgrStatistics::kBonusProgress || kind == MgrStatistics::kPerfectRuns ||
         kind == MgrStatistics::kPerfectBossRuns || kind == MgrStatistics::kStarsEarned;
}

// The sum is formed in 64 bits, so 4294967295 + 1 cannot wrap to 0 before it is limited.
std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b) {
  return kiv::SaturateUint32(static_cast<std::uint64_t>(a) + b);
}

// These strings are the keys in the save record, so changing a name loses the total stored under
// the old one.
std::string TotalKey(std::int32_t index) { return std::string("Statistic ") + MgrStatistics::TotalName(index); }

}  // namespace

std::uint32_t StatToUint32(float value) {
  if (!(value > 0.0f)) return 0;  // negative, zero and NaN
  // 2^32 is exact as a float while 4294967295 is not. The largest float below it is 4294967040, so
  // whatever passes this test fits the cast; 3.9 becomes 3.
  if (value >= 4294967296.0f) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(value);
}

const char* MgrStatistics::TotalName(std::int32_t index) {
  // The order must follow the Total enumeration, which indexes this table.
  static constexpr const char* kNames[kTotalCount] = {"Distance", "Enemies",     "Bosses", "RingsEarned",
                                                      "Perfects", "BonusLevels", "Stars"};
  return index >= 0 && index < kTotalCount ? kNames[index] : "";
}

// The newest instance takes over the process-wide pointer. The destructor clears it only if it is
// still its own, so destroying an older instance leaves a newer one reachable.
MgrStatistics::MgrStatistics(bool counting) : counting(counting) { g_instance = this; }

MgrStatistics::~MgrStatistics() {
  if (g_instance == this) g_instance = nullptr;
}

MgrStatistics* MgrStatistics::Instance() { return g_instance; }

// Looks up without creating an entry; FoldRunIntoTotals relies on an empty map meaning that
// nothing was reported.
float MgrStatistics::GetStat(std::int32_t kind) const {
  auto found = stats_.find(kind);
  return found == stats_.end() ? 0.0f : found->second;
}

void MgrStatistics::PostGoal(std::int32_t eventKind, std::uint32_t count, float amount) {
  if (GoalStatListener* goals = GoalListener()) goals->OnGoalStat(eventKind, count, amount);
}

void MgrStatistics::AddStat(std::int32_t kind, float amount) {
  // Derived reports pass this same test. Outside a run, rings still change the rings held and the
  // run record, but the rings collected, booster charge and score that follow from them are
  // dropped.
  if (!counting && !CountsOutsideRun(kind)) return;
  if (std::isnan(amount)) {
    KIV_LOG(kiv::kLogError, "[MgrStatistics] statistic %d: a NaN amount is refused", kind);
    return;
  }
  // Map entries stay where they are while others are inserted, so the reference outlives the
  // reports this one leads to.
  float& stat = stats_[kind];
  float v = amount;
  switch (kind) {
    case kRingsHeld:
      if (RingsFilter()) v = RingsFilter()(stat, v);
      break;
    case kRunTime:
      // Tested before the addition, while stat still has the old value: only a report of 0 on a
      // time of 0 is a restart. A missing entry was just created as 0 and counts too.
      if (NearlyZero(stat) && NearlyZero(v)) {
        if (GoalStatListener* goals = GoalListener()) goals->OnRunTimeRestarted();
      }
      break;
    case kEnemies:
      if (EnemiesFilter()) v = EnemiesFilter()(v);
      break;
    default:
      break;
  }
  // A filter may answer NaN even though the reported amount was checked; it becomes 0 and the
  // kind's effects still run.
  if (std::isnan(v)) v = 0.0f;
  // Limits the amount to the room left below the largest float. The limited v, not the reported
  // amount, is what the derived statistics receive.
  v = std::min(v, FLT_MAX - stat);
  stat += v;
  // A copy, because effects below can reset this very entry through the map, as the booster charge
  // does.
  const float s = stat;

  switch (kind) {
    case kRingsHeld: {
      if (InventoryMgr* inventory = InventoryMgr::Instance()) {
        // The run record's rings held: soft currency of the rings held now.
        LevelRunInfo& run = inventory->GetRunInfo();
        // The rings held are overwritten with the new sum s, while the bonus-level rings below
        // grow by the amount v of this report.
        run.ringsHeld = RewardData{RewardData::kSoftCurrencyKind, RewardData::kNoCharacter, kiv::String(),
                                   RewardData::kNoBooster, kiv::SaturateInt32(StatToUint32(s))};
        if (FlyBonusLevelRunning() && FlyBonusLevelRunning()())
          run.AddBonusLevelRings(kiv::SaturateInt32(StatToUint32(v)));
      }
      // The filtered amount is passed on. If 3 rings are reported and the filter answers 5, the
      // rings collected grow by 5 and the base score by 50.
      AddStat(kRingsCollected, v);
      if (!RingsChargeBooster() || RingsChargeBooster()()) AddStat(kBoosterCharge, v);
      AddStat(kBaseScore, v * 10.0f);
      break;
    }
    case kRingsBanked:
      if (InventoryMgr* inventory = InventoryMgr::Instance())
        inventory->GetRunInfo().AddBankedRings(kiv::SaturateInt32(StatToUint32(v)));
      // The reset alone would change only the map. Adding 0 afterwards runs the rings-held
      // effects, which write the emptied count into the run record.
      ResetStat(kRingsHeld);
      AddStat(kRingsHeld, 0.0f);
      break;
    case kRingsCollected:
      PostGoal(kEventRingsCollected, StatToUint32(s), s);
      break;
    case kCoinsCollected:
      PostGoal(kEventCoinsCollected, StatToUint32(s), s);
      break;
    case kCoinsInLevel:
      PostGoal(kEventCoinsInLevel, StatToUint32(s), s);
      break;
    case kEnemies:
      PostGoal(kEventEnemiesDefeated, StatToUint32(s), s);
      break;
    case kDistance:
      PostGoal(kEventDistancePassed, StatToUint32(s), s);
      break;
    case kRunTime:
      PostGoal(kEventTimeReached, StatToUint32(s), s);
      break;
    case kBonusLevel:
      PostGoal(kEventBonusLevelTriggered, 0, 0.0f);
      break;
    case kDamaged:
      PostGoal(kEventDamaged, 0, 0.0f);
      break;
    case kDied:
      PostGoal(kEventDied, 0, 0.0f);
      break;
    case kFinishLine:
      PostGoal(kEventFinishLine, 0, 0.0f);
      break;
    case kBossDefeated:
      PostGoal(kEventBossDefeated, 0, 0.0f);
      break;
    case kBoosterCharge:
      // The whole charge so far is offered, not just this amount. The reset reports the charge
      // again with 0, and the test for s > 0 ends the recursion there.
      if (s > 0.0f && ActivateBoosterWithCharge() && ActivateBoosterWithCharge()(StatToUint32(s))) ResetBoosterCharge();
      break;
    case kBaseScore: {
      // Each report is cut to a whole number by itself: two base scores of 2.5 give 2 + 2 = 4
      // before any filter. A negative one gives 0.
      std::uint32_t score = StatToUint32(v);
      if (ScoreFilter()) score = ScoreFilter()(score);
      AddStat(kScore, static_cast<float>(score));
      break;
    }
    case kStartOffset:
    case kRunPosition: {
      // The metres run: the runner's position past the start offset, once it is past it.
      const float start = GetStat(kStartOffset), position = GetStat(kRunPosition);
      if (position > start) {
        ResetStat(kDistance);
        AddStat(kDistance, position - start);
      }
      break;
    }
    case kLevelEnd:
      // Posted before OnLevelEnded, because the goals hear of nothing after that call.
      if (NearlyEqual(s, 1.0f) || NearlyEqual(s, 2.0f)) PostGoal(kEventLevelFinished, 0, 0.0f);
      if (GoalStatListener* goals = GoalListener()) goals->OnLevelEnded();
      break;
    default:
      break;
  }
}

// Adding 0 after the reset sends the kind through AddStat once more; with a charge of 0 no booster
// is offered anything.
void MgrStatistics::ResetBoosterCharge() {
  ResetStat(kBoosterCharge);
  AddStat(kBoosterCharge, 0.0f);
}

std::uint32_t MgrStatistics::GetTotal(std::int32_t index) const {
  auto found = totals_.find(index);
  return found == totals_.end() ? 0u : found->second;
}

void MgrStatistics::AddToTotal(std::int32_t index, std::uint32_t amount) {
  std::uint32_t& total = totals_[index];
  total = SaturatingAdd(total, amount);
}

// The run figures are not cleared here, so a second call for the same run would count it twice.
// The rings-earned total is not touched.
void MgrStatistics::FoldRunIntoTotals() {
  if (stats_.empty()) return;
  const auto run = [this](std::int32_t kind) { return StatToUint32(GetStat(kind)); };
  AddToTotal(kTotalDistance, run(kDistance));
  AddToTotal(kTotalEnemies, run(kEnemies));
  AddToTotal(kTotalBosses, run(kBossDefeated));
  AddToTotal(kTotalPerfects, SaturatingAdd(run(kPerfectRuns), run(kPerfectBossRuns)));
  AddToTotal(kTotalBonusLevels, run(kBonusLevel));
  AddToTotal(kTotalStars, run(kStarsEarned));
}

void MgrStatistics::SaveToRecord(RecordDB& records) {
  for (std::int32_t index = 0; index < kTotalCount; ++index) {
    // All seven totals are written, zeros included. 3000000000 is stored as -1294967296, and the
    // cast in LoadFromRecord turns it back.
    pr::Put(records, TotalKey(index).c_str(), RecordDB::Record::Int32(static_cast<std::int32_t>(GetTotal(index))));
  }
}

void MgrStatistics::LoadFromRecord(RecordDB& records) {
  for (std::int32_t index = 0; index < kTotalCount; ++index) {
    const std::string key = TotalKey(index);
    // Without this test the default of 0 would wipe a total whose record is absent.
    if (!pr::Exists(records, key.c_str())) continue;
    totals_[index] = static_cast<std::uint32_t>(pr::Int32(records, key.c_str(), 0));
  }
}

void MgrStatistics::OnProfileReset() {
  stats_.clear();
  totals_.clear();
}

// The hook lives in a function-local static, so it is built at first use and can be installed
// during static initialisation. Callers install it by assigning to the returned reference; the
// accessors below work the same way.
std::function<float(float held, float amount)>& MgrStatistics::RingsFilter() {
  static std::function<float(float, float)> filter;
  return filter;
}

std::function<std::uint32_t(std::uint32_t)>& MgrStatistics::ScoreFilter() {
  static std::function<std::uint32_t(std::uint32_t)> filter;
  return filter;
}

std::function<float(float)>& MgrStatistics::EnemiesFilter() {
  static std::function<float(float)> filter;
  return filter;
}

std::function<bool()>& MgrStatistics::RingsChargeBooster() {
  static std::function<bool()> hook;
  return hook;
}

std::function<bool(std::uint32_t)>& MgrStatistics::ActivateBoosterWithCharge() {
  static std::function<bool(std::uint32_t)> hook;
  return hook;
}

std::function<bool()>& MgrStatistics::FlyBonusLevelRunning() {
  static std::function<bool()> hook;
  return hook;
}

GoalStatListener*& MgrStatistics::GoalListener() {
  static GoalStatListener* listener = nullptr;
  return listener;
}
