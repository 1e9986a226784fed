#pragma once
// A level of collectible records for the collectibles' tests: particle effects written by the
// particle writer, decos, collectible definitions and containers as records, the mission's level
// definition, run records recording what the run is credited with, and a fake runner. Collectibles
// are made from their definitions through the entity factory, as chunks make them.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "testkit/CollectiblesFakes.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Collectibles/CollectibleDef.h"
#include "Entities/Collectibles/CollectibleEntity.h"
#include "Entities/Collectibles/MgrCollectibles.h"
#include "testkit/LevelRecords.h"
#include "Particles/ParticleMgr.h"
#include "Profile/MissionManager.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/MountedDir.h"
#include "testkit/ParticleWriter.h"
#include "testkit/RoleFakes.h"

namespace collectibles_test {

using level_test::Record;

class CollectiblesLevel : public testkit::MountedDirTest {
 protected:
  // The boosters the level reaches: the manual type, the picked-up units and the started boosters
  // recorded in the fixture; the type names "TimeFreeze" (3) and "Magnet" (0); the running types
  // and the spawnable icons as a test sets them.
  // The run records the level reaches: the composed ones for the mission, but what the run is
  // credited with recorded in the fixture.
  class Records : public testkit::RecordsOver {
   public:
    Records(RunRecords& records, CollectiblesLevel& test) : RecordsOver(records), test_(test) {}
    void AddStat(std::int32_t kind, float amount) override { test_.stats_[kind] += amount; }
    void EarnCurrency(std::int32_t type, std::int32_t amount, std::int32_t reason) override {
      test_.earnings_.emplace_back(type, amount, reason);
    }
    void AddSpecialRings(std::uint32_t score) override { test_.specialRings_ += score; }
    void AddBoosterReward(std::int32_t type) override { test_.boosterRewards_.push_back(type); }

   private:
    CollectiblesLevel& test_;
  };

  class Boosters : public testkit::QuietBoosters {
   public:
    explicit Boosters(CollectiblesLevel& test) : test_(test) {}
    bool HasActiveBooster(std::int32_t type) const override { return running.count(type) != 0; }
    bool IsManualBooster(std::int32_t type) const override { return type == test_.manualBooster_; }
    std::vector<Icon> SpawnableBoosterIcons() const override { return icons; }
    bool ParseBoosterType(const kiv::String& text, std::int32_t& type) const override {
      type = text == kiv::String("TimeFreeze") ? 3 : text == kiv::String("Magnet") ? 0 : 8;
      return type != 8;
    }
    void AddEquippedBooster(std::int32_t type, bool free) override {
      test_.equipped_.push_back(type);
      EXPECT_TRUE(free);
    }
    void ActivateBooster(std::int32_t type, std::int32_t source, float duration) override {
      test_.activated_.emplace_back(type, source, duration);
    }

    std::set<std::int32_t> running;
    std::vector<Icon> icons;

   private:
    CollectiblesLevel& test_;
  };

  // The run's rules of the game, with the goals manager's mode as the fixture sets it.
  class Mode : public testkit::PassThroughMode {
   public:
    Mode(RunMode& game, const std::int32_t& goalsMode) : PassThroughMode(game), goalsMode_(goalsMode) {}
    std::int32_t GoalsMode() const override { return goalsMode_; }

   private:
    const std::int32_t& goalsMode_;
  };

  // The level's runner: dying while the test says so, at the test's runnerXSource_ when it points at one
  // (else without an x).
  class FakeRunner : public testkit::NoRunner {
   public:
    explicit FakeRunner(CollectiblesLevel& test) : test_(test) {}
    State CurrentState() const override { return test_.dying_ ? State::kDie : State::kNone; }
    bool X(float& x) const override {
      if (!test_.runnerXSource_) return false;
      x = *test_.runnerXSource_;
      return true;
    }

   private:
    CollectiblesLevel& test_;
  };

  CollectiblesLevel() {
    testkit::ParticleEmitterSpec emitter;
    emitter.shape.count = 200;
    emitter.shape.cycle = 100;
    emitter.shape.windowC = 0;
    emitter.shape.windowD = 100;
    emitter.shape.loop = 0;
    File("burst", testkit::ParticleWriter().Add(emitter).Bytes());
    LevelDefinition definition;
    definition.levelType = LevelDefinition::kFinite;
    missions_.SetCurrentLevelDefinition(definition);
    harness_.UseBoosters(boosters_);
    harness_.UseRecords(runRecords_);
    harness_.UseMode(mode_);
    harness_.UseRunner(runner_);
  }
  ~CollectiblesLevel() override {
    for (CollectibleEntity* collectible : made_) collectible->Unlink();
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    CollectibleDef::ReleaseIcons();
  }

  // A collectible definition showing the deco "ringModel" (a record gives each key once).
  static Record Ring(const std::string& name, const std::string& type = "Ring", std::int32_t score = 10,
                     float distance = 1.0f, bool canConvert = true) {
    return Record("CollectibleTemplate", name)
        .Path("ObjectDeco", "ringModel")
        .Float("CollectionDistance", distance)
        .Text("CollectionSound", "none")
        .Int("Score", score)
        .Text("Type", type)
        .Bool("IsCanConvert", canConvert)
        .Int("MagnetMask", 1);
  }
  static Record Effect() { return Record("ParticleSystem", "sparkle").Text("Template", "burst"); }
  static Record Slot() {
    return Record("ParticleSystemSlot", "sparkleSlot").Text("Type", "Object").Path("ParticleSystem", "sparkle");
  }
  // The decos and effect every level has, then the test's records.
  bool Load() {
    RecordLevel all;
    all.Add(Record("deco", "ringModel")).Add(Record("deco", "ringCollected")).Add(Effect()).Add(Slot());
    for (const Record& record : records_) all.Add(record);
    return all.Load(harness_);
  }
  void Add(Record record) { records_.push_back(std::move(record)); }

  CollectibleDef* Def(const char* name) { return harness_.Find<CollectibleDef>(name); }
  // A collectible of the definition at x, made by the factory; activated when asked.
  CollectibleEntity* Make(const char* definition, float x = 0.0f, bool activate = true) {
    GameEntity* made = GameEntityFactory::CreateFromTemplate(Def(definition));
    auto* collectible = kiv::Cast<CollectibleEntity>(made);
    if (!collectible) return nullptr;
    const float at[3] = {x, 0, 0};
    static_cast<Entity*>(collectible)->SetPosition(at, 1);
    collectible->Reset(1);
    if (activate) collectible->Activate();
    made_.push_back(collectible);
    return collectible;
  }
  MgrCollectibles& Manager() { return *MgrCollectibles::Instance(); }

  using RecordLevel = level_test::RecordLevel;

  ps::ParticleMgr particles_;
  testkit::LogCapture log_;
  MissionManager missions_;
  testkit::LevelHarness harness_;
  std::vector<Record> records_;
  std::vector<CollectibleEntity*> made_;

  // What the run was credited with.
  std::map<std::int32_t, float> stats_;
  std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> earnings_;
  std::uint32_t specialRings_ = 0;
  std::vector<std::int32_t> boosterRewards_;
  std::vector<std::int32_t> equipped_;
  std::vector<std::tuple<std::int32_t, std::int32_t, float>> activated_;
  std::int32_t manualBooster_ = -1;
  bool dying_ = false;
  const float* runnerXSource_ = nullptr;
  std::int32_t goalsMode_ = 0;
  Boosters boosters_{*this};
  Records runRecords_{harness_.Services().Records(), *this};
  Mode mode_{harness_.Services().Mode(), goalsMode_};
  FakeRunner runner_{*this};
};

}  // namespace collectibles_test
