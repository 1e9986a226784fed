#pragma once
// A level for the boss tests: the enemies' level (a model, a particle slot, a fake runner at x 0)
// with a boss definition whose every effect is a particle entity of its own, a boss prototype, a
// flat chunk "arena" (track height 2, run speed 10, x 0 to 100) set as the chunk streaming's
// current chunk, and library templates the boss drops and launches: bouncing containers "drop",
// "drop10" and "bomb", a directional moving container "wall" and a plain marker "spot". The run's
// rules and the HUD the level reaches record what the boss tells the game, its animation states
// are the timed stand-in with durations the test sets, and the runner's death and revival are
// signals the test emits. The C library's generator is seeded by each test.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EnemiesLevel.h"
#include "Entities/BouncingContainer.h"
#include "Entities/Chunks/ChunkGridNode.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Enemies/BossAnimator.h"
#include "Entities/Enemies/BossEnemyDef.h"
#include "Entities/Enemies/BossEnemyEntity.h"
#include "GameLevel/MissionBossDef.h"
#include "testkit/RoleFakes.h"
#include "core/Signal.h"

namespace enemies_test {

class BossLevel : public EnemiesLevel {
 protected:
  static constexpr std::uint32_t kFrameUs = 10000;  // 0.01 s
  static constexpr float kTrackHeight = 2.0f;
  static constexpr float kRunSpeed = 10.0f;

  BossLevel() {
    harness_.UseMode(mode_);
    harness_.UseHud(hud_);
  }
  // The fake runner's boss side: the timed animation states (their set recorded), and the runner's
  // death and revival as the fixture's signals.
  std::unique_ptr<BossAnimator> MakeBossAnimator(const kiv::String& set, const kiv::String& initial) override {
    stateSets_.push_back(std::string(set.IsNull() ? "" : set.CStr()) + "/" + (initial.IsNull() ? "" : initial.CStr()));
    auto animator = std::make_unique<TimedBossAnimator>();
    animator->durations = durations_;
    return animator;
  }
  void ConnectRunnerLife(std::function<void()> died, std::function<void()> revived,
                         kiv::ScopedConnectionList& into) override {
    into += runnerDied_.Connect([died] { died(); });
    into += runnerRevived_.Connect([revived] { revived(); });
  }
  ~BossLevel() override {
    // The chunk is the level's; the chunk streaming must not unlink it.
    if (MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) chunks->GetTrack(0).loaded.clear();
  }

  // The record builders, also for other fixtures.
 public:
  static Record Effect(const std::string& name) {
    return Record("EffectAttachment").Text("Name", name).Path("ParticleSystemSlot", "burstSlot");
  }
  // The boss definition: flight height 5 over the track, 10 ahead of the runner, speeds of 10.
  static Record BossDefinition(const std::string& name, const std::string& container10 = "drop10") {
    return Record("BossEnemyDef", name)
        .Path("Model", "enemyModel")
        .Floats("VolumeMin", {-1, -1, -1})
        .Floats("VolumeMax", {1, 1, 1})
        .Float("FlightHeight", 5)
        .Float("RammingHeight", 1)
        .Float("InitialDistanceFromMC", 20)
        .Float("DefaultDistanceFromMC", 10)
        .Float("InitialMoveSpeed", 10)
        .Float("DefaultMoveSpeed", 10)
        .Float("RammingMoveDownSpeed", 20)
        .Float("RammingSpeedFactor", 2)
        .Float("RammingDistance", 15)
        .Float("RammingReturnHeight", 8)
        .Float("RestTime", 0.5f)
        .Float("GettingDamageReturnSpeed", 10)
        .Text("AnimationStateSet", "boss_set")
        .Text("InitialAnimationState", "boss_idle")
        .Floats("CollectiblesInitialVelocity", {2, 0, 6})
        .Float("CollectiblesVelocityDeviation", 0)
        .Float("CollectiblesVelocityAngleDeviation", 0)
        .Float("DyingSpeed", 10)
        .Floats("DyingFinishPosition", {0, 0, 4})
        .Path("CollectibleContainer", "drop")
        .Path("CollectibleContainer10", container10)
        .Entities("EventEffects", {Effect("CharacterDamageEffect"), Effect("BombDamageEffect"), Effect("DyingEffect"),
                                   Effect("FlightFireEffect"), Effect("FlightBoostEffect"), Effect("SpawnEffect")});
  }

 protected:
  // The level: the runner, the arena, the boss, its templates; `definition` may be changed first.
  bool LoadBossLevel(Record definition = BossDefinition("bossDef")) {
    Add(Record("Marker", "runner"));
    Add(Record("NodeGrid", "arena")
            .At(0, 0, kTrackHeight)
            .Floats("Size", {10, 1})
            .Floats("AttachIn", {0, 0})
            .Floats("AttachOut", {10, 0})
            .Float("DefaultSpeed", kRunSpeed));
    Add(std::move(definition));
    Add(Record("BossEnemy", "bossProto").Path("EnemyDef", "bossDef"));
    AddToLibrary(Record("RespawnPoint", "spot"));
    AddToLibrary(Record("BouncingContainer", "drop").Path("Entity", "spot"));
    AddToLibrary(Record("BouncingContainer", "drop10").Path("Entity", "spot"));
    AddToLibrary(Record("BouncingContainer", "bomb").Path("Entity", "spot").Float("GravityFactor", 2));
    AddToLibrary(Record("DirectionalMovingContainer", "wall").Path("Entity", "spot"));
    if (!Load()) return false;
    runner_ = harness_.Find<GameEntity>("runner");
    arena_ = harness_.Find<ChunkGridNode>("arena");
    if (!runner_ || !arena_) return false;
    MgrGridNodeChunks& chunks = *MgrGridNodeChunks::Instance();
    chunks.GetTrack(0).loaded.push_back(arena_);
    chunks.GetTrack(0).currentIndex = 0;
    return true;
  }
  // A live boss made from the prototype at (x, 0, z), activated, and made the current boss.
  BossEnemyEntity* MakeBoss(float x = 10.0f, float z = kTrackHeight + 5.0f) {
    auto* boss =
        kiv::Cast<BossEnemyEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>("bossProto")));
    if (!boss) return nullptr;
    const float at[3] = {x, 0, z};
    static_cast<Entity*>(boss)->SetPosition(at, 1);
    boss->Reset(1);
    boss->Activate();
    made_.push_back(boss);
    currentBoss_ = boss;
    return boss;
  }
  // A configuration with the health, drops and ramming period given, no patterns, no boss run.
  static std::shared_ptr<MissionBossDef> Config(std::uint32_t health, std::uint32_t ringsPerHit = 0,
                                                std::uint32_t rings10PerHit = 0, float rammingPeriod = 100.0f) {
    auto config = std::make_shared<MissionBossDef>();
    config->health = health;
    config->ringsPerHit = ringsPerHit;
    config->rings10PerHit = rings10PerHit;
    config->rammingPeriod = rammingPeriod;
    return config;
  }

 public:
  // A pattern of attacks given as (root name, height, wait).
  struct Attack {
    const char* name;
    float height;
    float wait;
  };
  static std::shared_ptr<const BossAttackPatternRef> Pattern(float weight, const std::vector<Attack>& attacks) {
    auto pattern = std::make_shared<BossAttackPatternRef>();
    pattern->weight = weight;
    for (const Attack& a : attacks) {
      auto attack = std::make_shared<BossAttack>();
      attack->name = kiv::String(a.name);
      attack->height = a.height;
      attack->timeWait = a.wait;
      pattern->attacks.push_back(attack);
    }
    return pattern;
  }

 protected:
  // The arena's children of a template class, in spawn order.
  template <class T>
  std::vector<T*> Spawned() {
    std::vector<T*> out;
    arena_->ForEachChild([&out](GameEntity* child) {
      if (T* found = kiv::Cast<T>(child)) out.push_back(found);
    });
    return out;
  }
  // Unlinks the arena's children (drops and attacks), back to their pools.
  void ClearArena() {
    std::vector<GameEntity*> children;
    arena_->ForEachChild([&children](GameEntity* child) { children.push_back(child); });
    for (GameEntity* child : children) child->Unlink();
  }
  // The particle entity of one of the boss's effects, or null.
  static ParticleSystemEntity* EffectOf(BossEnemyEntity& boss, const char* name) {
    auto found = boss.effects.entries.find(kiv::String(name));
    return found == boss.effects.entries.end() ? nullptr : found->second.particleSystem;
  }
  // Frames until the condition holds, at most `limit`; answers whether it held.
  bool FramesUntil(const std::function<bool()>& condition, int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (condition()) return true;
      harness_.Frame(kFrameUs);
    }
    return condition();
  }

  ChunkGridNode* arena_ = nullptr;
  BossEnemyEntity* currentBoss_ = nullptr;
  std::map<std::int32_t, float> durations_;
  std::vector<std::string> stateSets_;
  kiv::Signal<> runnerDied_;
  kiv::Signal<> runnerRevived_;
  int dyingCalls_ = 0;
  int defeatedCalls_ = 0;
  std::vector<std::uint32_t> healthShown_;

 private:
  // The run's rules: the boss is the test's currentBoss, its dying and defeat are counted.
  class Mode : public testkit::PassThroughMode {
   public:
    Mode(RunMode& game, BossLevel& test) : PassThroughMode(game), test_(test) {}
    BossEnemyEntity* CurrentBoss() const override { return test_.currentBoss_; }
    void BossDying() override { ++test_.dyingCalls_; }
    void BossDefeated() override { ++test_.defeatedCalls_; }

   private:
    BossLevel& test_;
  };
  // The HUD: the boss bar's health recorded.
  class Hud : public testkit::RecordingHud {
   public:
    explicit Hud(std::vector<std::uint32_t>& shown) : shown_(shown) {}
    void ShowBossHealth(std::uint32_t health, std::uint32_t) override { shown_.push_back(health); }

   private:
    std::vector<std::uint32_t>& shown_;
  };
  Mode mode_{harness_.Services().Mode(), *this};
  Hud hud_{healthShown_};
};

}  // namespace enemies_test
