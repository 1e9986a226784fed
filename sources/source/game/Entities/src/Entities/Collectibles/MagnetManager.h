#pragma once
// MagnetManager: the magnets of the collectors (the runner and its buddies). It keeps every
// activated collectible that a magnet may pull, and for each collector the magnets in force, each
// with the collectibles it is pulling. Once per frame each magnet takes the pullable collectibles
// within its reach and moves every pulled one towards its collector with a critically damped
// spring whose smoothing time shrinks as the pull goes on. It never collects anything: a pulled
// ring is collected by its own collection test once it comes near enough.
//
// Those who hand out magnets (boosters, buddy abilities, launch abilities) stop an earlier use of
// the definition (RemoveMagnet, immediate) while its magnet id is not 0, then AddCollector.
#include <cstdint>
#include <functional>
#include <vector>

#include "GameLevel/LevelManagerBase.h"

class Collector;
class MagnetDef;
class Magnetizable;

class MagnetManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(MagnetManager, "MagnetManager", LevelManagerBase)
 public:
  static constexpr std::uint8_t kFlags = 0x44;
  static constexpr std::size_t kReservedMagnetizables = 1000;

  // A magnet in force and the collectibles it pulls (no duplicates).
  struct MagnetEntry {
    MagnetDef* magnet = nullptr;  // not owned
    std::vector<Magnetizable*> pulled;
    std::uint8_t done = 0;  // takes nothing more; removed once its pulled list is empty
  };
  // A collector with at least one magnet (an entry is removed once it has none).
  struct CollectorEntry {
    Collector* collector = nullptr;    // not owned
    std::vector<MagnetEntry> magnets;  // largest radius first
  };

  // Sets the flags, reserves the list and becomes the process-wide manager.
  MagnetManager();
  // Clears the process-wide pointer when it is this one.
  ~MagnetManager() override;
  MagnetManager(const MagnetManager&) = delete;
  MagnetManager& operator=(const MagnetManager&) = delete;

  // The manager of the current level, or null.
  static MagnetManager* Instance();

  // Attaches the magnet to the collector: a new collector entry takes the radius bonus of the
  // buddies' "IncreaseMagnetRadius" ability and starts the collector's magnet time; the magnet
  // gets the next magnet id; the collector's magnets are ordered by radius, largest first.
  void AddCollector(Collector* collector, MagnetDef* magnet);
  // Not immediate: the first entry with the magnet's id stops taking and is removed once its
  // pulled list is empty (the id stays). Immediate: every entry with that id is removed at once,
  // collectors left without magnets end their magnet time, and the id becomes 0.
  void RemoveMagnet(MagnetDef* magnet, bool immediate);
  // Hands the magnet to the collector: a magnet in force (its id not 0) is first taken off every
  // collector at once, then AddCollector (nothing more without a collector). Nothing without a
  // manager.
  static void AttachCollector(MagnetDef* magnet, Collector* collector);
  // Ends a magnet in force, at once with removeNow (its id becomes 0), else at the manager's next
  // update (RemoveMagnet); a magnet not in force is left alone.
  static void SetCollectorMagnet(MagnetDef* magnet, bool removeNow);
  // Adds a pullable object unless it is listed already.
  void RegisterMagnetizable(Magnetizable* object);
  // Removes every occurrence, then DropFromMagnets.
  void UnregisterMagnetizable(Magnetizable* object);
  // Takes the object out of every magnet's pulled list and clears its pull state (not pulled,
  // magnet mask 1, no velocity, no pull time).
  void DropFromMagnets(Magnetizable* object);
  // Takes and pulls, given the frame's elapsed milliseconds (the frame time in seconds comes from
  // the level's frame state).
  void Update(std::uint32_t elapsedMs) override;
  // Removes every collector entry without magnets, in order, ending its magnet time; with a radius
  // ability set and no entry left, one charge of that ability is used.
  void RemoveFinishedCollectors();

  const std::vector<Magnetizable*>& Magnetizables() const { return magnetizables_; }
  const std::vector<CollectorEntry>& Collectors() const { return collectors_; }
  float RadiusBonus() const { return radiusBonus_; }

  // The last magnet id handed out (process-wide; tests reset it).
  static std::int32_t& MagnetIdCounter();

 private:
  void RunFrame(std::uint32_t elapsedMs, float dt);

  std::vector<Magnetizable*> magnetizables_;
  std::vector<CollectorEntry> collectors_;
  float radiusBonus_ = 0.0f;
  // Uses one charge of the buddies' radius ability that gave the bonus; empty without one.
  std::function<void()> radiusAbility_;
};
