/*
 * Keeps the registered collectibles and the collectors, answers whether a collectible is close
 * enough to be taken, and each frame advances three timed jobs. These are the bonus item
 * countdown, the time-freeze box timer, and the conversion of collectibles within a time budget.
 * The first two only raise a flag, which Reveal spends on a hidden item ahead of the runner. A
 * conversion passes from the queue to the converted list, and StopConversion turns it round so
 * that the converted ones are worked off again.
 */
#include "Entities/Collectibles/MgrCollectibles.h"

#include <algorithm>
#include <cmath>

#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Collectibles/Collector.h"
#include "Entities/Runner.h"
#include "GameLevel/BoosterControl.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/RunRecords.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/RunMode.h"
#include "core/GameRandom.h"

namespace {

MgrCollectibles* g_instance = nullptr;

constexpr std::int32_t kBoosterTimeFreeze = 3;

// A uniform value in [0, 1) from one draw of the game's generator.
float Draw() {
  // Only the low 16 bits count, so the values are steps of 1/65536: 16384 gives 0.25 and the
  // largest is 65535/65536, just below 1.
  const std::int64_t w = kiv::GameRandom::Instance().Next() & 0x7FFFFFFF;
  return static_cast<float>(w & 65535) / 65536.0f;
}

float TrackedX() {
  GameLevel* level = GameLevel::Current();
  return level ? level->GetTrackedX() : 0.0f;
}

// Measured along x alone. The cast selects Entity's GetPosition, which returns the stored
// position.
float DistanceFrom(const CollectibleEntity* collectible, float x) {
  return std::fabs(static_cast<const Entity*>(collectible)->GetPosition()[0] - x);
}

const LevelDefinition* CurrentLevelDefinition() {
  const GameLevel* level = GameLevel::Current();
  return level ? level->Records().CurrentLevelDefinition() : nullptr;
}

// An item without a definition is never listed, which is why Reveal can read the definition
// without a test.
bool IsIconItem(const CollectibleEntity* collectible) {
  const CollectibleDef* def = collectible->GetDefinition();
  return def && (def->type == CollectibleTypeDef::kBoosterConcrete || def->type == CollectibleTypeDef::kBonusItem);
}

}  // namespace

MgrCollectibles::MgrCollectibles() : LevelManagerBase(kFlags) { g_instance = this; }

MgrCollectibles::~MgrCollectibles() {
  if (g_instance == this) g_instance = nullptr;
}

MgrCollectibles* MgrCollectibles::Instance() { return g_instance; }

void MgrCollectibles::AddCollector(Collector* collector) {
  // Duplicates are not filtered here, but RemoveCollector takes out every occurrence. It must run
  // before the collector is destroyed, as TestCollection calls each one.
  if (collector) collectors_.push_back(collector);
}

void MgrCollectibles::RemoveCollector(Collector* collector) { std::erase(collectors_, collector); }

void MgrCollectibles::Register(CollectibleEntity* collectible) {
  if (!collectible) return;
  // A collectible that appears during a conversion gets the same chance as those present at its
  // start. Once the conversion is being undone the template is null and newcomers are left as they
  // are.
  if (conversionRunning_ && conversionTemplate_) OfferForConversion(collectible);
  registered_.push_back(collectible);
  if (IsIconItem(collectible)) iconItems_.push_back(collectible);
}

void MgrCollectibles::Unregister(CollectibleEntity* collectible) {
  std::erase(registered_, collectible);
  if (conversionRunning_) {
    if (conversionTemplate_) {
      std::erase(conversionQueue_, collectible);
    } else {
      std::erase(converted_, collectible);
    }
  }
  std::erase(iconItems_, collectible);
}

bool MgrCollectibles::TestCollection(CollectibleEntity* collectible) {
  const CollectibleDef* def = collectible ? collectible->GetDefinition() : nullptr;
  if (!def) return false;
  float p[3];
  collectible->ReadPosition(p);
  const float reach = def->collectionDistance;
  // Beyond three times the larger of the reach and 1, neither test below can pass (d - reach is
  // then over two thirds of d, far above its tolerance), so most pairs end without the root.
  const float far = 3.0f * std::max(std::fabs(reach), 1.0f);
  const float farSquared = far * far;
  for (Collector* collector : collectors_) {
    if (collector->ringsOnly && def->type != CollectibleTypeDef::kRing) continue;
    float c[3];
    collector->GetPosition(0.0f, c);
    const float dx = c[0] - p[0], dy = c[1] - p[1], dz = c[2] - p[2];
    const float squared = dx * dx + dy * dy + dz * dz;
    if (squared > farSquared) continue;
    const float d = std::sqrt(squared);
    if (d < reach) return true;
    const float scale = std::max({std::fabs(d), std::fabs(reach), 1.0f});
    // Counts a distance equal to the reach as a hit even when rounding puts it a hair above; for a
    // reach of 2 the allowance is about 2.4e-7.
    if (std::fabs(d - reach) <= scale * 1.1920929e-7f) return true;
  }
  return false;
}

void MgrCollectibles::StartConversion(CollectibleDef* definition, float chancePercent) {
  // The flag also stays set while an earlier conversion is being undone, so a new one is refused
  // until RunConversion has emptied the converted list.
  if (conversionRunning_) return;
  conversionRunning_ = 1;
  conversionTemplate_ = definition;
  conversionChance_ = chancePercent;
  // Offering may not change the registered list, but a copy keeps the walk safe either way.
  const std::vector<CollectibleEntity*> offered = registered_;
  for (CollectibleEntity* collectible : offered) OfferForConversion(collectible);
}

void MgrCollectibles::OfferForConversion(CollectibleEntity* collectible) {
  if (!collectible) return;
  const float r = Draw();
  // The draw stays below 1, so a chance of 100 admits everything and a chance of 0 nothing; 25
  // admits draws below 0.25.
  if (!(r * 100.0f < conversionChance_)) return;
  const float tracked = TrackedX();
  const float own = DistanceFrom(collectible, tracked);
  // Keeps the queue nearest first, as seen from the tracked x now. With distances 5, 12 and 20
  // queued, a new 12 goes behind the equal one and before 20.
  const auto at = std::find_if(conversionQueue_.begin(), conversionQueue_.end(),
                               [&](const CollectibleEntity* queued) { return DistanceFrom(queued, tracked) > own; });
  conversionQueue_.insert(at, collectible);
}

void MgrCollectibles::StopConversion() {
  if (!conversionRunning_) return;
  // Those still waiting are dropped unconverted. The null template switches RunConversion to
  // undoing, and the running flag stays set until that is finished.
  conversionQueue_.clear();
  conversionTemplate_ = nullptr;
  const float tracked = TrackedX();
  // The nearest are undone first; the stable sort keeps equal distances in the order they were
  // converted.
  std::stable_sort(converted_.begin(), converted_.end(),
                   [tracked](const CollectibleEntity* a, const CollectibleEntity* b) {
                     return DistanceFrom(a, tracked) < DistanceFrom(b, tracked);
                   });
}

void MgrCollectibles::ScheduleBonusItem(float a, float b) {
  if (bonusScheduled_) return;
  bonusScheduled_ = 1;
  // The bounds may come in either order: 10 and 4 with a draw of 0.5 give 7 seconds.
  const float low = std::min(a, b), high = std::max(a, b);
  bonusCountdown_ = low + Draw() * (high - low);
  bonusReady_ = 0;
}

void MgrCollectibles::Update(std::uint32_t /*elapsedMs*/) {
  const float dt = LevelFrameState::Instance().frameTimeS;
  const LevelDefinition* level = CurrentLevelDefinition();
  // A negative countdown is at rest, so one schedule raises the ready flag only once. On a boss
  // level the countdown stands still and keeps its value.
  if (!(level && level->levelType == LevelDefinition::kBoss) && bonusCountdown_ >= 0.0f) {
    bonusCountdown_ -= dt;
    if (bonusCountdown_ < 0.0f) bonusReady_ = 1;
  }
  float x = 0.0f;
  const Runner* runner = LevelRunner();
  const bool hasRunner = runner && runner->X(x);
  if (hasRunner) {
    // The timer runs before Reveal, so a box that falls due can appear in the same frame. Without
    // a runner position both are left out, but a conversion still goes on.
    UpdateBoosterTimer(dt, x);
    Reveal(x);
  }
  if (conversionRunning_) RunConversion();
}

void MgrCollectibles::UpdateBoosterTimer(float dt, float x) {
  // The timer rests while a box is due but not yet revealed, and then until the runner reaches the
  // x of the last one revealed.
  if (spawnPending_ || x < lastSpawnX_) return;
  // An active time freeze pauses the timer without resetting it.
  if (const GameLevel* current = GameLevel::Current();
      current && current->Boosters().HasActiveBooster(BoosterControl::kTimeFreeze))
    return;
  if (const GameLevel* current = GameLevel::Current(); current && current->Mode().GoalsMode() == 1) return;
  const LevelDefinition* level = CurrentLevelDefinition();
  const float firstDelay = level ? level->timeFreezeCooldownInitial : 0.0f;
  const float interval = level ? level->timeFreezeCooldownAnother : 0.0f;
  const float growth = level ? level->timeFreezeCooldownIncrease : 0.0f;
  spawnTimer_ += dt;
  if (firstSpawnPending_) {
    if (spawnTimer_ >= firstDelay) {
      spawnTimer_ = 0.0f;
      firstSpawnPending_ = 0;
      spawnPending_ = 1;
    }
  } else if (spawnTimer_ >= interval + growth * static_cast<float>(spawnCount_)) {
    // The wait grows with the boxes revealed so far: interval 20, growth 5 and a count of 2 make
    // 30 seconds.
    spawnTimer_ = 0.0f;
    spawnPending_ = 1;
  }
}

// Shows at most one bonus item and one box per call. The list is in order of registration, so the
// first match is taken, which need not be the nearest.
void MgrCollectibles::Reveal(float x) {
  bool bonusRevealed = false;
  bool boxRevealed = false;
  for (CollectibleEntity* item : iconItems_) {
    if (bonusRevealed && boxRevealed) break;
    const float itemX = static_cast<const Entity*>(item)->GetPosition()[0];
    // Only items further ahead than kRevealAhead qualify, so nothing switches on close to the
    // runner or behind it.
    if (!(itemX > x + kRevealAhead) || item->state != CollectibleEntity::kHidden) continue;
    const CollectibleDef* def = item->GetDefinition();
    if (def->type == CollectibleTypeDef::kBonusItem) {
      if (bonusReady_ && !bonusRevealed) {
        item->state = CollectibleEntity::kWaiting;
        bonusReady_ = 0;
        bonusRevealed = true;
      }
    } else if (def->boosterType == kBoosterTimeFreeze && spawnPending_ && !boxRevealed) {
      // The flag is spent only when a box is found; until then it stays set and later frames look
      // again. The stored x and the count feed the next wait in UpdateBoosterTimer.
      spawnPending_ = 0;
      lastSpawnX_ = itemX;
      ++spawnCount_;
      item->boosterType = kBoosterTimeFreeze;
      item->state = CollectibleEntity::kWaiting;
      boxRevealed = true;
    }
  }
}

void MgrCollectibles::RunConversion() {
  // The budget is charged after each conversion, so the last one may overrun it, and with at least
  // 1 to spend a frame always handles one waiting collectible.
  std::int64_t budget = LevelFrameState::Instance().collectibleConversionBudgetUs;
  if (conversionTemplate_) {
    while (!conversionQueue_.empty() && budget >= 1) {
      BudgetMeter meter;
      CollectibleEntity* collectible = conversionQueue_.front();
      conversionQueue_.erase(conversionQueue_.begin());
      collectible->Convert(conversionTemplate_);
      converted_.push_back(collectible);
      meter.Charge(budget);
      if (budget <= 0) break;
    }
    // The conversion stays running with an empty queue, so that collectibles registered later are
    // still offered.
    return;
  }
  while (!converted_.empty() && budget >= 1) {
    BudgetMeter meter;
    CollectibleEntity* collectible = converted_.front();
    converted_.erase(converted_.begin());
    collectible->Convert(nullptr);
    meter.Charge(budget);
    if (budget <= 0) break;
  }
  // Only now can StartConversion begin another one; if the budget ran out first, the rest follows
  // in later frames.
  if (converted_.empty()) conversionRunning_ = 0;
}
