#pragma once
// A level of gimmick records for the gimmicks' tests: a writer-made model behind the decoration
// "ringModel", a particle effect behind the slot "sparkleSlot", two trigger volumes, a straight path
// "ringPath" and a landing marker, loaded through testkit's LevelHarness with the test's own
// records. The level's runner and buddies are fakes (the runner's position, its jump height and its
// buddies' abilities) that record every ability request; a HUD with an action signal the tests
// raise can be made for the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Entities/Base/Parameters.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Gimmicks/GimmickDef.h"
#include "Entities/Gimmicks/GimmickEntity.h"
#include "Entities/Runner.h"
#include "Entities/Triggers/TriggerEntity.h"
#include "GameLevel/LevelGameMode.h"
#include "scene/ModelLoader.h"
#include "testkit/LevelHarness.h"
#include "testkit/LevelRecords.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"
#include "testkit/ParticleWriter.h"
#include "testkit/RoleFakes.h"

namespace gimmicks_test {

using level_test::Record;

// A run's HUD that only has the action signal.
class FakeHud : public LevelGameModeGui {
 public:
  void Update(std::uint32_t) override {}
  kiv::Signal<>* GetActionSignal() override { return &action; }
  kiv::Signal<> action;
};

// A buddy ability the fake buddies answer for its type.
struct FakeBuddy {
  std::int32_t type = 0;
  bool effectActive = false;
  GameEntity* ability = nullptr;
  Entity* effect = nullptr;
};

class GimmicksLevel : public testkit::MountedDirTest {
 protected:
  // An ability request as the runner's controller received it.
  struct Request {
    enum Kind { kPlain, kRide, kLaunch, kBounce };
    Request(Kind kind, std::int32_t id) : kind(kind), id(id) {}
    Kind kind;
    std::int32_t id;
    Runner::PathRide ride;
    Runner::Launch launch;
    float offset[3] = {0, 0, 0};
    std::uint8_t flag = 0;
  };

  // The fake runner: its position and jump height are the fixture's, and it records every request
  // into the fixture's list.
  class FakeRunner : public testkit::NoRunner {
   public:
    explicit FakeRunner(GimmicksLevel& level) : level_(level) {}
    bool Position(float position[3]) const override {
      for (int i = 0; i < 3; ++i) position[i] = level_.runner_[i];
      return true;
    }
    bool JumpTargetOffset(float offset[3]) const override {
      for (int i = 0; i < 3; ++i) offset[i] = level_.jumpHeight_[i];
      return true;
    }
    void RequestAbility(std::int32_t id) override { level_.requests_.emplace_back(Request::kPlain, id); }
    void RequestPathRide(std::int32_t id, const PathRide& ride) override {
      Request request(Request::kRide, id);
      request.ride = ride;
      level_.requests_.push_back(request);
    }
    void RequestLaunch(std::int32_t id, const Launch& launch) override {
      Request request(Request::kLaunch, id);
      request.launch = launch;
      level_.requests_.push_back(request);
    }
    void RequestBounce(std::int32_t id, std::unique_ptr<Parameters> record) override {
      Request request(Request::kBounce, id);
      if (record) {
        for (int i = 0; i < 3; ++i) request.offset[i] = record->offset[i];
        request.flag = record->flag;
      }
      level_.requests_.push_back(request);
    }
    bool ForwardSpeed(float& forwardSpeed, bool& running) const override {
      return level_.RunnerForwardSpeed(forwardSpeed, running);
    }
    void RequestCannon(std::int32_t id, const Cannon& launch) override { level_.RequestCannon(id, launch); }

   private:
    GimmicksLevel& level_;
  };
  // The fake runner's forward speed and cannon (PathGimmicksTest gives them): no speed, no cannon.
  virtual bool RunnerForwardSpeed(float&, bool&) const { return false; }
  virtual void RequestCannon(std::int32_t, const Runner::Cannon&) {}
  // The fake buddies: the fixture's abilities, by type.
  class FakeBuddies : public testkit::QuietBuddies {
   public:
    explicit FakeBuddies(GimmicksLevel& level) : level_(level) {}
    bool ActiveAbility(std::int32_t type, GameEntity*& ability, bool& effectActive, Entity*& effect) override {
      for (const FakeBuddy& buddy : level_.buddies_) {
        if (buddy.type != type) continue;
        ability = buddy.ability;
        effectActive = buddy.effectActive;
        effect = buddy.effect;
        return true;
      }
      return false;
    }

   private:
    GimmicksLevel& level_;
  };

  GimmicksLevel() {
    kiv::scene::ModelLoader::Destroy();
    File("ring.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
    testkit::ParticleEmitterSpec emitter;
    emitter.shape.count = 20;
    emitter.shape.cycle = 100;
    emitter.shape.windowC = 0;
    emitter.shape.windowD = 100;
    emitter.shape.loop = 0;
    File("sparkle", testkit::ParticleWriter().Add(emitter).Bytes());
    harness_.UseRunner(fakeRunner_);
    harness_.UseBuddies(fakeBuddies_);
  }
  ~GimmicksLevel() override {
    for (GameEntity* gimmick : made_) gimmick->Unlink();
    harness_.DestroyLevel();
    GameEntityFactory::DestroyAllPools();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
  }

  // A definition of the type with the model, the first trigger, the effect and the sound given.
  static Record Definition(const std::string& name, const std::string& type) {
    return Record("GimmickDef", name)
        .Text("Type", type)
        .Path("Model", "ringModel")
        .Path("Trigger", "ringTrigger")
        .Path("ParticleSystemSlot", "sparkleSlot")
        .Text("OnTriggerSound", "ring");
  }
  // A gimmick record of the definition (the prototype live gimmicks are copies of).
  static Record Gimmick(const std::string& name, const std::string& definition) {
    return Record("GimmickEntity", name).Path("GimmickDef", definition);
  }
  void Add(Record record) { records_.push_back(std::move(record)); }
  void AddToLibrary(Record record) { library_.push_back(std::move(record)); }
  // The shared records, then the test's; with run set the level starts a run with the fake HUD.
  bool Load(bool withHud = false) {
    level_test::RecordLevel level;
    level.Add(Record("deco", "ringModel").Text("Model", "ring.kob").At(0, 0, 1));
    level.Add(Record("ParticleSystem", "sparkle").Text("Template", "sparkle"));
    level.Add(Record("ParticleSystemSlot", "sparkleSlot").Text("Type", "Object").Path("ParticleSystem", "sparkle"));
    level.Add(
        Record("trigger", "ringTrigger").Text("Shape", "box").Text("TriggerClients", "MainCharacter").At(0, 0, 1));
    level.Add(
        Record("trigger", "ringTrigger2").Text("Shape", "box").Text("TriggerClients", "MainCharacter").At(3, 0, 1));
    level.Add(Record("Path", "ringPath")
                  .Text("InterpType", "Linear")
                  .Entities("Points", {Record("PathPoint").At(0, 0, 0), Record("PathPoint").At(10, 0, 0)}));
    level.Add(Record("Marker", "landing").At(4, 0, 0));
    for (const Record& record : records_) level.Add(record);
    for (const Record& record : library_) level.AddToLibrary("gimmickLibrary", record);
    if (withHud) {
      harness_.UseHud(huds_);
      harness_.UseGameMode();
    }
    if (!level.Load(harness_)) return false;
    if (withHud) harness_.Level().StartRun();
    return true;
  }
  // Run records the levels loaded from now on take; they live as long as the fixture.
  template <class T>
  T& UseRecords(std::unique_ptr<T> records) {
    T& used = *records;
    harness_.UseRecords(used);
    runRecords_ = std::move(records);
    return used;
  }
  GimmickDef* Def(const char* name) { return harness_.Find<GimmickDef>(name); }
  // A live copy of the prototype gimmick at (x, y, z), made by the factory as chunks make them,
  // reset and activated, cast to T (null when the factory made none or another class).
  template <class T = GimmickEntity>
  T* Make(const char* prototype, float x = 0.0f, float y = 0.0f, float z = 0.0f) {
    GameEntity* made = GameEntityFactory::CreateFromTemplate(harness_.Find<GameEntity>(prototype));
    if (!made) return nullptr;
    made_.push_back(made);
    const float at[3] = {x, y, z};
    static_cast<Entity*>(made)->SetPosition(at, 1);
    made->Reset(1);
    made->Activate();
    return kiv::Cast<T>(made);
  }
  // The runner passes through a trigger of the gimmick: its enter signal, then its exit signal.
  static void Enter(TriggerEntity* trigger) { trigger->enterSignal.Emit(static_cast<GameEntity*>(nullptr)); }
  static void Leave(TriggerEntity* trigger) { trigger->exitSignal.Emit(static_cast<GameEntity*>(nullptr)); }

  // The run statistics some tests fill.
  FakeRunner fakeRunner_{*this};
  FakeBuddies fakeBuddies_{*this};
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  std::unique_ptr<RunRecords> runRecords_;
  std::vector<Record> records_;
  std::vector<Record> library_;
  std::vector<GameEntity*> made_;
  testkit::HudMaking<FakeHud> huds_;
  FakeHud*& hud_ = huds_.made;

  // The fake runner and what it was asked.
  float runner_[3] = {0, 0, 0};
  float jumpHeight_[3] = {0, 0, 0};
  std::vector<FakeBuddy> buddies_;
  std::vector<Request> requests_;
};

}  // namespace gimmicks_test
