#pragma once
// A level of enemy records for the enemies' tests: a writer-made model behind the decoration
// "enemyModel", a particle effect "burst" behind the slot "burstSlot", enemy definitions, routes and
// enemies as records, loaded through testkit's LevelHarness (which composes the game's roles). The
// level's runner is a fake the tests steer (its ability, its dash mode and immunity, its x when a
// test gives one) that records every contact request; the level's run records record every
// statistic.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Entities/Base/Parameters.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Enemies/BossAnimator.h"
#include "Entities/Enemies/BaseEnemyEntity.h"
#include "Entities/Enemies/EnemyDef.h"
#include "Entities/Runner.h"
#include "testkit/LevelRecords.h"
#include "testkit/ParticleWriter.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"
#include "testkit/RoleFakes.h"

namespace enemies_test {

using level_test::Record;

class EnemiesLevel : public testkit::MountedDirTest {
 protected:
  // A contact request as the runner's controller received it.
  struct Request {
    std::uint8_t kind = 0;
    GameEntity* producer = nullptr;
    float offset[3] = {0, 0, 0};
  };

  // The fake runner: the fixture's runner entity, ability, dash mode, immunity and x; its contact
  // requests go into the fixture's list.
  class FakeRunner : public testkit::NoRunner {
   public:
    explicit FakeRunner(EnemiesLevel& test) : test_(test) {}
    GameEntity* MainCharacter() const override { return test_.runner_; }
    State CurrentState() const override { return test_.ability_; }
    bool ArmRunCountdown() override {
      ++test_.countdownsArmed_;
      return test_.dash_;
    }
    bool IsImmune() const override { return test_.immune_; }
    bool X(float& x) const override {
      if (!test_.runnerXSource_) return false;
      x = *test_.runnerXSource_;
      return true;
    }
    std::unique_ptr<BossAnimator> MakeBossAnimator(BossEnemyEntity&, const kiv::String& stateSet,
                                                   const kiv::String& initialState) override {
      return test_.MakeBossAnimator(stateSet, initialState);
    }
    void ConnectLife(std::function<void()> died, std::function<void()> revived,
                     kiv::ScopedConnectionList& into) override {
      test_.ConnectRunnerLife(std::move(died), std::move(revived), into);
    }
    void RequestContact(std::unique_ptr<Parameters> payload, std::uint8_t kind) override {
      Request request;
      request.kind = kind;
      if (payload) {
        request.producer = payload->producer;
        std::copy(payload->offset, payload->offset + 3, request.offset);
      }
      test_.requests_.push_back(request);
    }

   private:
    EnemiesLevel& test_;
  };
  // The boss side of the fake runner (BossLevel gives one): no animation states, no runner life.
  virtual std::unique_ptr<BossAnimator> MakeBossAnimator(const kiv::String&, const kiv::String&) { return nullptr; }
  virtual void ConnectRunnerLife(std::function<void()>, std::function<void()>, kiv::ScopedConnectionList&) {}

  EnemiesLevel() {
    kiv::scene::ModelLoader::Destroy();
    File("enemy.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    testkit::ParticleEmitterSpec emitter;
    emitter.shape.count = 200;
    emitter.shape.cycle = 100;
    emitter.shape.windowC = 0;
    emitter.shape.windowD = 100;
    emitter.shape.loop = 0;
    File("burst", testkit::ParticleWriter().Add(emitter).Bytes());
    harness_.UseRunner(fakeRunner_);
    harness_.UseRecords(runRecords_);
  }
  ~EnemiesLevel() override {
    for (GameEntity* enemy : made_) enemy->Unlink();
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
  }

  // A definition showing "enemyModel" with the box (-1, -1, 0) to (1, 1, 2) as the records give it.
  static Record Definition(const std::string& name) {
    return Record("EnemyDef", name)
        .Path("Model", "enemyModel")
        .Floats("VolumeMin", {-1, -1, 0})
        .Floats("VolumeMax", {1, 1, 2})
        .Entities("EventEffects",
                  {Record("EffectAttachment").Text("Name", "DeathEffect").Path("ParticleSystemSlot", "burstSlot")});
  }
  // An enemy record of the definition (the prototype live enemies are copies of).
  static Record Enemy(const std::string& name, const std::string& definition) {
    return Record("Enemy", name).Path("EnemyDef", definition);
  }
  // A live copy of the prototype enemy at (x, y, z), made by the factory as chunks make them,
  // reset and activated.
  EnemyEntity* Make(const char* prototype, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    auto* enemy = kiv::Cast<EnemyEntity>(GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>(prototype)));
    if (!enemy) return nullptr;
    const float at[3] = {x, y, z};
    static_cast<Entity*>(enemy)->SetPosition(at, 1);
    enemy->Reset(1);
    enemy->Activate();
    made_.push_back(enemy);
    return enemy;
  }

  // A straight route from (x0, 0, 0) to (x1, 0, 0), relative to where the route stands.
  static Record Route(const std::string& name, float x0, float x1) {
    return Record("Path", name)
        .Text("InterpType", "Linear")
        .Entities("Points", {Record("PathPoint").At(x0, 0, 0), Record("PathPoint").At(x1, 0, 0)});
  }
  void Add(Record record) { records_.push_back(std::move(record)); }
  // A record of the template library's folder "lObjects" (templates the level spawns copies of).
  void AddToLibrary(Record record) { library_.push_back(std::move(record)); }
  // The model decoration every level has, then the test's records.
  bool Load() {
    level_test::RecordLevel level;
    level.Add(Record("deco", "enemyModel").Text("Model", "enemy.kob"));
    level.Add(Record("ParticleSystem", "burst").Text("Template", "burst"));
    level.Add(Record("ParticleSystemSlot", "burstSlot").Text("Type", "Object").Path("ParticleSystem", "burst"));
    for (const Record& record : records_) level.Add(record);
    for (const Record& record : library_) level.AddToLibrary("lObjects", record);
    return level.Load(harness_);
  }
  EnemyDef* Def(const char* name) { return harness_.Find<EnemyDef>(name); }

  // The composed run records, but for the current mission's zone (the fixture's zone, -1: none) and
  // the statistics, which the fixture keeps.
  class Records : public testkit::RecordsOver {
   public:
    Records(RunRecords& records, EnemiesLevel& test) : RecordsOver(records), test_(test) {}
    bool CurrentZoneIndex(std::int32_t& out) const override {
      out = test_.zone_;
      return test_.zone_ >= 0;
    }
    void AddStat(std::int32_t kind, float amount) override { test_.stats_[kind] += amount; }

   private:
    EnemiesLevel& test_;
  };

  FakeRunner fakeRunner_{*this};
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  std::vector<Record> records_;
  std::vector<Record> library_;
  std::vector<GameEntity*> made_;

  // The fake runner.
  GameEntity* runner_ = nullptr;
  Runner::State ability_ = Runner::State::kRun;
  const float* runnerXSource_ = nullptr;
  bool dash_ = false;
  bool immune_ = false;
  std::int32_t zone_ = -1;
  // What it was asked and credited.
  int countdownsArmed_ = 0;
  std::vector<Request> requests_;
  std::map<std::int32_t, float> stats_;
  Records runRecords_{harness_.Services().Records(), *this};
};

}  // namespace enemies_test
