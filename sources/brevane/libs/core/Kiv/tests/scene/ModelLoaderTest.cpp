// The model loader: one read per name, shared data, release rules, remembered failures, the
// time-budgeted preparation pass, trimming, purging, clearing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ModelFixture.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "scene/SubMesh.h"
#include "stream/MemoryStream.h"
#include "testkit/FakeVideo.h"
#include "testkit/LogCapture.h"
#include "testkit/ModelWriter.h"
#include "testkit/MountedDir.h"

using kiv::String;
using kiv::scene::Model;
using kiv::scene::ModelData;
using kiv::scene::ModelLoader;
using kiv::scene::ModelLoadParams;
using kiv::scene::SubMesh;

namespace {

std::string Triangle(float x = 0) {
  return testkit::WriteModel(testkit::SimpleModel({x, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
}

std::unique_ptr<kiv::IStream> MemoryOf(const std::string& bytes) {
  return std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Parameters without the default technique: the materials' masks are set by the tests.
ModelLoadParams Bare() {
  ModelLoadParams params;
  params.defaultTechnique = 0;
  params.loadTextures = 0;
  return params;
}

SubMesh& FirstSubMesh(const ModelData& data) { return *data.meshes[0].levels[1]->subMeshes[0]; }

// Whether the model's mesh node holds its sub-mesh prepared for drawing (PrepareGpu made it).
bool HasBinding(Model& model) { return model.meshes[0].levels[1]->HoldsSubMesh(0); }

// Gives every material of the model a technique that asks for positions.
void WantPositions(Model& model) { models_test::UseTechnique(model, models_test::StreamTechnique({"positions"})); }

class ModelLoaderTest : public testkit::MountedDirTest {
 protected:
  ModelLoaderTest() { ModelLoader::Destroy(); }
  ~ModelLoaderTest() override { ModelLoader::Destroy(); }

  ModelLoader& Loader() { return ModelLoader::Instance(); }

  void RemoveFile(const std::string& name) {
    std::filesystem::remove(dir_.Path() / name);
    kiv::StreamManager::Instance().RefreshAll();
  }

  // count models over distinct data "m0".."m<count-1>", read from memory, prepared for positions.
  std::vector<Model*> LoadMany(int count) {
    std::vector<Model*> models;
    for (int i = 0; i < count; ++i) {
      Model* model =
          Loader().LoadFromStream(String::Format("m%d", i), MemoryOf(Triangle(static_cast<float>(i))), Bare());
      EXPECT_NE(model, nullptr);
      if (!model) continue;
      WantPositions(*model);
      models.push_back(model);
    }
    return models;
  }

  // LoadMany, then one preparation pass without a budget.
  std::vector<Model*> LoadPrepared(int count) {
    std::vector<Model*> models = LoadMany(count);
    std::uint32_t cursor = 0;
    EXPECT_TRUE(Loader().Update(cursor, 0));
    return models;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(video_.driver.BeginFrame());
      video_.driver.EndFrame();
    }
  }

  testkit::FakeVideo video_;
  testkit::LogCapture log_;
};

TEST_F(ModelLoaderTest, SameNameReadsTheFileOnceAndSharesTheData) {
  File("car.mdl", Triangle());
  Model* first = Loader().Load("car.mdl");
  ASSERT_NE(first, nullptr);
  // The file is gone: a second request can only be served from the cache.
  RemoveFile("car.mdl");
  Model* second = Loader().Load("car.mdl");
  ASSERT_NE(second, nullptr);
  Model* third = Loader().Load("CAR.MDL");  // names compare without case
  ASSERT_NE(third, nullptr);

  EXPECT_NE(first, second);
  EXPECT_EQ(first->data, second->data);
  EXPECT_EQ(first->data, third->data);
  EXPECT_EQ(first->data->instances.size(), 3u);
  EXPECT_EQ(first->data->params.defaultTechnique, 1);
  EXPECT_EQ(Loader().GetCache().size(), 1u);
  ASSERT_EQ(Loader().Live().size(), 3u);
  EXPECT_EQ(Loader().Live()[0].get(), first);
  EXPECT_EQ(Loader().Live()[2].get(), third);
}

TEST_F(ModelLoaderTest, DataLeavesTheCacheWithItsLastInstance) {
  File("a.mdl", Triangle());
  File("b.mdl", Triangle(2));
  Model* a1 = Loader().Load("a.mdl");
  Model* a2 = Loader().Load("a.mdl");
  Model* b = Loader().Load("b.mdl");
  ASSERT_TRUE(a1 && a2 && b);
  std::weak_ptr<ModelData> aData = a1->data;
  std::weak_ptr<ModelData> bData = b->data;

  Loader().Release(a1);
  EXPECT_EQ(Loader().GetCache().count("a.mdl"), 1u);
  EXPECT_EQ(aData.lock()->instances, std::vector<Model*>{a2});

  Loader().Release(b);
  EXPECT_EQ(Loader().GetCache().count("b.mdl"), 0u);
  EXPECT_TRUE(bData.expired());
  EXPECT_EQ(video_.driver.presents, 0u);  // a model is still live: nothing waits

  EXPECT_FALSE(Loader().Load("missing.mdl"));
  EXPECT_EQ(Loader().GetCache().size(), 2u);
  Loader().Release(a2);
  EXPECT_TRUE(Loader().Live().empty());
  EXPECT_TRUE(Loader().GetCache().empty());  // the failed entry went too
  EXPECT_TRUE(aData.expired());
  EXPECT_EQ(video_.driver.presents, 1u);
}

TEST_F(ModelLoaderTest, ReleaseKeepsDataStillUsedByAHeldModel) {
  File("a.mdl", Triangle());
  Model* other = Loader().Load("a.mdl");
  std::shared_ptr<Model> held = Loader().LoadModel("a.mdl", Bare());
  ASSERT_TRUE(other && held);
  Loader().Release(held.get());
  Loader().Release(held.get());  // a second release finds nothing and changes nothing
  EXPECT_EQ(Loader().Live().size(), 1u);
  EXPECT_EQ(held->data->instances.size(), 2u);
  EXPECT_EQ(Loader().GetCache().count("a.mdl"), 1u);
}

TEST_F(ModelLoaderTest, FailedNamesAreRememberedWithoutLogOrLookup) {
  struct Case {
    const char* name;
    std::string firstContent;  // empty: no file at the first request
    const char* message;
  };
  const Case cases[] = {
      {"missing.mdl", "", "ERROR: cannot find stream 'missing.mdl'"},
      {"broken.mdl", "not a model file", "ERROR: could not init or load model"},
      {"truncated.mdl", Triangle().substr(0, 30), "ERROR: could not init or load model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModelLoader::Destroy();
    log_.Clear();
    if (!c.firstContent.empty()) File(c.name, c.firstContent);
    EXPECT_EQ(Loader().Load(c.name), nullptr);
    EXPECT_EQ(log_.Count(c.message), 1u);
    ASSERT_EQ(Loader().GetCache().count(c.name), 1u);
    EXPECT_EQ(Loader().GetCache().at(c.name), nullptr);

    // A good file now exists under the name; the remembered failure still answers.
    File(c.name, Triangle());
    EXPECT_EQ(Loader().Load(c.name), nullptr);
    EXPECT_EQ(Loader().LoadFromStream(c.name, MemoryOf(Triangle()), Bare()), nullptr);
    EXPECT_EQ(log_.Count("ERROR:"), 1u);
    EXPECT_TRUE(Loader().Live().empty());

    // Once the entry goes the name is read again.
    ModelLoader::Destroy();
    EXPECT_NE(Loader().Load(c.name), nullptr);
  }
}

TEST_F(ModelLoaderTest, EmptyNameAndMissingStreamAreRefused) {
  EXPECT_EQ(Loader().Load(""), nullptr);
  EXPECT_EQ(Loader().LoadModel("", Bare()), nullptr);
  EXPECT_EQ(Loader().LoadFromStream("", MemoryOf(Triangle()), Bare()), nullptr);
  EXPECT_EQ(log_.Count("ERROR: empty model name"), 3u);
  EXPECT_EQ(Loader().LoadFromStream("x.mdl", std::unique_ptr<kiv::IStream>(), Bare()), nullptr);
  EXPECT_EQ(log_.Count("ERROR: invalid model stream for 'x.mdl'"), 1u);
  EXPECT_TRUE(Loader().GetCache().empty());
  EXPECT_TRUE(Loader().Live().empty());
}

TEST_F(ModelLoaderTest, StreamsAreTakenOnlyWhenDataIsReadFromThem) {
  const std::string bytes = Triangle(5);
  std::unique_ptr<kiv::IStream> stream = MemoryOf(bytes);
  Model* model = Loader().LoadFromStream("scene.mdl", stream, Bare());
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(stream, nullptr);  // the data reads its vertices from it later
  EXPECT_EQ(model->data->params.defaultTechnique, 0);
  EXPECT_FALSE(model->data->GetStream()->IsOpen());

  // Cached: neither the stream handed in nor the registry is used.
  std::unique_ptr<kiv::IStream> unused = MemoryOf("garbage");
  Model* again = Loader().LoadFromStream("scene.mdl", unused, Bare());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(unused, nullptr);
  EXPECT_EQ(again->data, model->data);
  EXPECT_EQ(Loader().Load("scene.mdl")->data, model->data);

  // A stream that holds no model goes back to the caller, closed.
  std::unique_ptr<kiv::IStream> bad = MemoryOf("garbage");
  EXPECT_EQ(Loader().LoadFromStream("bad.mdl", bad, Bare()), nullptr);
  ASSERT_NE(bad, nullptr);
  EXPECT_FALSE(bad->IsOpen());
  EXPECT_EQ(log_.Count("ERROR: could not init or load model"), 1u);
}

TEST_F(ModelLoaderTest, UpdatePreparesWithinTheBudget) {
  struct Case {
    std::uint32_t budgetMs;
    std::uint64_t clockStep;             // the fake clock moves this much at every reading
    std::vector<std::uint32_t> cursors;  // after each call
  };
  const Case cases[] = {
      {0, 100, {5}},            // no limit
      {1, 1, {1, 2, 3, 4, 5}},  // one model per call
      {3, 1, {3, 5}},
      {1, 0, {5}},  // the clock stands still: the budget is never used up
      {2, 1000, {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "budget " << c.budgetMs << " step " << c.clockStep);
    ModelLoader::Destroy();
    std::uint64_t now = 5000;
    Loader().SetClock([&now, &c] { return now += c.clockStep; });
    std::vector<Model*> models = LoadMany(5);
    ASSERT_EQ(models.size(), 5u);

    std::uint32_t cursor = 0;
    for (std::size_t call = 0; call < c.cursors.size(); ++call) {
      const bool done = Loader().Update(cursor, c.budgetMs);
      EXPECT_EQ(cursor, c.cursors[call]);
      EXPECT_EQ(done, cursor == 5u);
      for (std::uint32_t m = 0; m < 5; ++m) EXPECT_EQ(HasBinding(*models[m]), m < cursor) << "model " << m;
    }
    EXPECT_TRUE(Loader().Update(cursor, c.budgetMs));
    EXPECT_EQ(cursor, 5u);
  }
}

TEST_F(ModelLoaderTest, UpdateRebuildsMasksFromTheCurrentMaterials) {
  std::vector<Model*> models = LoadPrepared(2);
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(FirstSubMesh(*models[1]->data).requestedMask, SubMesh::kPositions);
  ASSERT_NE(FirstSubMesh(*models[1]->data).geometry, nullptr);

  // The second model's material no longer asks for anything: a new pass from cursor 0 leaves its
  // sub-mesh without a geometry, while the first is prepared again.
  for (auto& material : models[1]->materials) material.attributeMask = 0;
  ++models[1]->materialVersion;
  std::uint32_t cursor = 0;
  EXPECT_TRUE(Loader().Update(cursor, 0));
  EXPECT_EQ(FirstSubMesh(*models[1]->data).requestedMask, 0u);
  EXPECT_EQ(FirstSubMesh(*models[1]->data).geometry, nullptr);
  EXPECT_NE(FirstSubMesh(*models[0]->data).geometry, nullptr);
  EXPECT_TRUE(HasBinding(*models[0]));

  // Without live models there is nothing to do.
  ModelLoader::Destroy();
  cursor = 0;
  EXPECT_TRUE(Loader().Update(cursor, 1));
  EXPECT_EQ(cursor, 0u);
}

TEST_F(ModelLoaderTest, TrimMemoryWaitsForItsCountdownWhileEnabled) {
  std::vector<Model*> models = LoadPrepared(2);
  ASSERT_EQ(models.size(), 2u);
  Frames(6);
  Loader().trimAge = 5;

  for (int i = 0; i < 20; ++i) Loader().TrimMemory(1000);
  EXPECT_EQ(Loader().trimCountdown, 10);  // disabled: not even counted
  EXPECT_TRUE(HasBinding(*models[0]));

  Loader().trimEnabled = 1;
  for (int i = 0; i < 9; ++i) Loader().TrimMemory(1000);
  EXPECT_EQ(Loader().trimCountdown, 1);
  EXPECT_TRUE(HasBinding(*models[0]));
  EXPECT_TRUE(HasBinding(*models[1]));

  Loader().TrimMemory(1000);
  EXPECT_EQ(Loader().trimCountdown, 10);
  for (Model* model : models) {
    EXPECT_FALSE(HasBinding(*model));
    EXPECT_EQ(FirstSubMesh(*model->data).geometry, nullptr);
  }
}

TEST_F(ModelLoaderTest, TrimMemoryCountsObjectsThatGaveSomethingBack) {
  struct Case {
    std::uint32_t amount;
    std::vector<bool> bindingsLeft;  // per model
    std::size_t geometriesLeft;      // among the two data objects
    std::uint32_t age;
  };
  const Case cases[] = {
      {0, {false, true}, 2, 5},  // the first model is always asked
      {1, {false, true}, 2, 5},     {2, {false, false}, 2, 5},
      {3, {false, false}, 1, 5},                                  // then the cache, one data object
      {1000, {false, false}, 0, 5}, {1000, {true, true}, 2, 50},  // nothing idle that long
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "amount " << c.amount << " age " << c.age);
    ModelLoader::Destroy();
    std::vector<Model*> models = LoadPrepared(2);
    ASSERT_EQ(models.size(), 2u);
    Frames(6);
    Loader().trimEnabled = 1;
    Loader().trimAge = c.age;
    Loader().trimCountdown = 0;
    Loader().TrimMemory(c.amount);
    for (std::size_t m = 0; m < 2; ++m) EXPECT_EQ(HasBinding(*models[m]), c.bindingsLeft[m]) << "model " << m;
    std::size_t geometries = 0;
    for (Model* model : models) geometries += FirstSubMesh(*model->data).geometry != nullptr;
    EXPECT_EQ(geometries, c.geometriesLeft);
  }
}

TEST_F(ModelLoaderTest, PurgeDropsOnlyUnusedData) {
  File("used.mdl", Triangle());
  File("unused.mdl", Triangle(1));
  ASSERT_NE(Loader().Load("used.mdl"), nullptr);
  EXPECT_EQ(Loader().Load("missing.mdl"), nullptr);
  std::shared_ptr<Model> held = Loader().LoadModel("unused.mdl", Bare());
  ASSERT_NE(held, nullptr);
  std::weak_ptr<ModelData> unused = held->data;
  Loader().Release(held.get());
  Loader().Purge();
  EXPECT_EQ(Loader().GetCache().size(), 3u);  // the held model still uses its data
  held.reset();

  Loader().Purge();
  EXPECT_TRUE(unused.expired());
  EXPECT_EQ(Loader().GetCache().size(), 2u);
  EXPECT_EQ(Loader().GetCache().count("used.mdl"), 1u);
  EXPECT_EQ(Loader().GetCache().count("missing.mdl"), 1u);
  EXPECT_EQ(Loader().Live().size(), 1u);
}

TEST_F(ModelLoaderTest, ReleaseGpuDropsEveryGpuResource) {
  std::vector<Model*> models = LoadPrepared(2);
  ASSERT_EQ(models.size(), 2u);
  Loader().ReleaseGpu();
  EXPECT_EQ(video_.driver.presents, 1u);
  for (Model* model : models) {
    EXPECT_FALSE(HasBinding(*model));
    EXPECT_EQ(FirstSubMesh(*model->data).geometry, nullptr);
  }
  // With nothing live there is nothing to wait for.
  ModelLoader::Destroy();
  EXPECT_EQ(Loader().Load("missing.mdl"), nullptr);
  Loader().ReleaseGpu();
  EXPECT_EQ(video_.driver.presents, 1u);
}

TEST_F(ModelLoaderTest, ClearReleasesEverythingOnlyWhenModelsAreLive) {
  EXPECT_EQ(Loader().Load("missing.mdl"), nullptr);
  Loader().Clear();
  EXPECT_EQ(Loader().GetCache().size(), 1u);  // nothing live: nothing at all happens
  EXPECT_EQ(video_.driver.presents, 0u);

  std::vector<Model*> models = LoadMany(2);
  ASSERT_EQ(models.size(), 2u);
  std::weak_ptr<ModelData> data = models[0]->data;
  Loader().Clear();
  EXPECT_TRUE(Loader().Live().empty());
  EXPECT_TRUE(Loader().GetCache().empty());
  EXPECT_TRUE(data.expired());
  EXPECT_EQ(video_.driver.presents, 2u);
}

TEST_F(ModelLoaderTest, ReleasingAForeignModelChangesNothing) {
  File("a.mdl", Triangle());
  Model* ours = Loader().Load("a.mdl");
  ASSERT_NE(ours, nullptr);
  Model foreign(ours->data);  // same data, not handed out by the loader
  Loader().Release(&foreign);
  Loader().Release(nullptr);
  EXPECT_EQ(Loader().Live().size(), 1u);
  EXPECT_EQ(Loader().GetCache().size(), 1u);
  EXPECT_EQ(ours->data->instances.size(), 2u);
  EXPECT_EQ(video_.driver.presents, 0u);
}

TEST_F(ModelLoaderTest, WorksWithoutADriver) {
  File("a.mdl", Triangle());
  kiv::video::Driver::SetInstance(nullptr);
  Model* model = Loader().Load("a.mdl");
  ASSERT_NE(model, nullptr);
  std::uint32_t cursor = 0;
  EXPECT_TRUE(Loader().Update(cursor, 0));
  Loader().ReleaseGpu();
  Loader().Release(model);
  EXPECT_TRUE(Loader().GetCache().empty());
  kiv::video::Driver::SetInstance(&video_.driver);
  EXPECT_EQ(video_.driver.presents, 0u);
}

TEST_F(ModelLoaderTest, DestroyStartsAFreshLoader) {
  File("a.mdl", Triangle());
  ModelLoader& first = Loader();
  first.trimEnabled = 1;
  first.trimAge = 10;
  first.trimCountdown = 0;
  Model* model = first.Load("a.mdl");
  ASSERT_NE(model, nullptr);
  std::weak_ptr<ModelData> data = model->data;
  ModelLoader::Destroy();
  EXPECT_TRUE(data.expired());
  ModelLoader& fresh = Loader();
  EXPECT_EQ(fresh.trimEnabled, 0);
  EXPECT_EQ(fresh.trimAge, 1000u);
  EXPECT_EQ(fresh.trimCountdown, 10);
  EXPECT_TRUE(fresh.Live().empty());
  EXPECT_TRUE(fresh.GetCache().empty());
}

}  // namespace
