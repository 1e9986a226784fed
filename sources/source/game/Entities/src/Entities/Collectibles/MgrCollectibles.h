#pragma once
// MgrCollectibles: the collectibles of the level. It knows every activated collectible and every
// collector and
// - answers each waiting collectible's collection test (a collector within its collection
//   distance);
// - reveals the hidden booster boxes and the bonus item ahead of the runner: a TimeFreeze box after
//   a cooldown that grows with each box revealed, the bonus item once per level after a random
//   delay;
// - runs the conversion effect of the "ConvertCollectiblesRings" booster: a random share of the
//   collectibles is swapped to the booster's definition, nearest to the tracked x first, within the
//   frame's conversion budget, and swapped back when the booster ends.
// Its random draws come from the game's shared generator (kiv::GameRandom).
#include <cstdint>
#include <vector>

#include "GameLevel/LevelManagerBase.h"

class CollectibleDef;
class CollectibleEntity;
class Collector;

class MgrCollectibles : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MgrCollectibles, "MgrCollectibles", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0xC4;
  // A box is revealed only this far ahead of the main character.
  static constexpr float kRevealAhead = 31.0f;

  // Sets the flags and becomes the process-wide manager.
  MgrCollectibles();
  // Clears the process-wide pointer when it is this one.
  ~MgrCollectibles() override;
  MgrCollectibles(const MgrCollectibles&) = delete;
  MgrCollectibles& operator=(const MgrCollectibles&) = delete;

  // The manager of the current level, or null.
  static MgrCollectibles* Instance();

  // An activated collectible: offered to a running conversion first, then listed (booster boxes
  // and bonus items also as icon items).
  void Register(CollectibleEntity* collectible);
  // A deactivated collectible leaves every list it is in.
  void Unregister(CollectibleEntity* collectible);
  // Whether a collector (rings-only ones only for rings) stands within the collectible's
  // collection distance, equality within float precision included.
  bool TestCollection(CollectibleEntity* collectible);

  // A collector entering the level appends itself; one being destroyed removes every occurrence.
  void AddCollector(Collector* collector);
  void RemoveCollector(Collector* collector);

  // Starts converting to the definition with the chance in percent (ignored while a conversion
  // runs, also while it is being undone).
  void StartConversion(CollectibleDef* definition, float chancePercent);
  // Ends the conversion: nothing more is converted, and the update converts back the nearest first.
  void StopConversion();
  // One draw decides; a chosen collectible is queued by its distance from the tracked x.
  void OfferForConversion(CollectibleEntity* collectible);
  // The first call in a level starts the bonus item's countdown between the two times (seconds).
  void ScheduleBonusItem(float a, float b);

  void Update(std::uint32_t elapsedMs) override;

  const std::vector<CollectibleEntity*>& Registered() const { return registered_; }
  const std::vector<CollectibleEntity*>& IconItems() const { return iconItems_; }
  const std::vector<CollectibleEntity*>& ConversionQueue() const { return conversionQueue_; }
  const std::vector<CollectibleEntity*>& Converted() const { return converted_; }
  const std::vector<Collector*>& Collectors() const { return collectors_; }
  bool IsConversionRunning() const { return conversionRunning_ != 0; }
  CollectibleDef* ConversionTemplate() const { return conversionTemplate_; }
  float BonusCountdown() const { return bonusCountdown_; }
  bool IsBonusReady() const { return bonusReady_ != 0; }
  bool IsSpawnPending() const { return spawnPending_ != 0; }
  float SpawnTimer() const { return spawnTimer_; }
  std::uint32_t SpawnCount() const { return spawnCount_; }

 private:
  void UpdateBoosterTimer(float dt, float x);
  void Reveal(float x);
  void RunConversion();

  std::vector<CollectibleEntity*> registered_;
  std::vector<CollectibleEntity*> iconItems_;
  std::vector<CollectibleEntity*> conversionQueue_;
  std::vector<CollectibleEntity*> converted_;
  std::vector<Collector*> collectors_;
  CollectibleDef* conversionTemplate_ = nullptr;
  float conversionChance_ = 0.0f;
  std::uint8_t conversionRunning_ = 0;
  std::uint8_t firstSpawnPending_ = 1;
  float spawnTimer_ = 0.0f;
  std::uint8_t spawnPending_ = 0;
  float lastSpawnX_ = 0.0f;
  std::uint32_t spawnCount_ = 0;
  float bonusCountdown_ = -1.0f;
  std::uint8_t bonusReady_ = 0;
  std::uint8_t bonusScheduled_ = 0;
};
