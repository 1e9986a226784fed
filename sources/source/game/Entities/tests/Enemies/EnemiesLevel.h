#pragma once
// A level of enemy records for the enemies' tests: a writer-made model behind the decoration
// "enemyModel", enemy definitions, routes and enemies as records, loaded through testkit's
// LevelHarness (which installs every library's hooks).
#include <string>
#include <utility>
#include <vector>

#include "Entities/Enemies/EnemyDef.h"
#include "LevelRecords.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"

namespace enemies_test {

using level_test::Record;

class EnemiesLevel : public testkit::MountedDirTest {
 protected:
  EnemiesLevel() {
    kiv::scene::ModelLoader::Destroy();
    File("enemy.kob", testkit::WriteModel(testkit::SimpleModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2})));
  }
  ~EnemiesLevel() override {
    harness_.DestroyLevel();
    harness_.Project().UnloadAllFolders();
    kiv::scene::ModelLoader::Destroy();
  }

  // A straight route from (x0, 0, 0) to (x1, 0, 0), relative to where the route stands.
  static Record Route(const std::string& name, float x0, float x1) {
    return Record("Path", name)
        .Text("InterpType", "Linear")
        .Entities("Points", {Record("PathPoint").At(x0, 0, 0), Record("PathPoint").At(x1, 0, 0)});
  }
  void Add(Record record) { records_.push_back(std::move(record)); }
  // The model decoration every level has, then the test's records.
  bool Load() {
    level_test::RecordLevel level;
    level.Add(Record("deco", "enemyModel").Text("Model", "enemy.kob"));
    for (const Record& record : records_) level.Add(record);
    return level.Load(harness_);
  }
  EnemyDef* Def(const char* name) { return harness_.Find<EnemyDef>(name); }

  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  std::vector<Record> records_;
};

}  // namespace enemies_test
