// The game model loader: prepared names and their plain names, node-name tags, the stamp
// registries (against zlib's crc32, round trips, damaged files), preparing and keeping scenes in
// the Documents folder (a second loader finds them, a deleted registry prepares again, a
// read-only folder and names that would leave it keep the bytes in memory), the queue's priority
// order and a blocking load of a name the worker is preparing.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "GameModelLoader/ContentStampRegistry.h"
#include "GameModelLoader/GameModelLoader.h"
#include "Kob/KobScene.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "scene/Model.h"
#include "scene/ModelLoader.h"
#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/LittleEndian.h"
#include "testkit/LodMeshes.h"
#include "testkit/LogCapture.h"
#include "testkit/GameStage.h"

namespace {

namespace fs = std::filesystem;
using kiv::String;

TEST(GameModelLoaderNames, PreparedAndPlainNames) {
  const struct {
    const char* name;
    bool prepared;
    const char* plain;
  } cases[] = {
      {"car_opt.kob", true, "car.kob"},
      {"CAR_OPT.KOB", true, "CAR.kob"},
      {"props/car_Opt.Kob", true, "props/car.kob"},
      {"_opt.kob", true, ".kob"},
      {"a_opt.kob_opt.kob", true, "a.kob"},  // the first occurrence
      {"car_opt.kobx", true, "car.kob"},
      {"car.kob", false, "car.kob"},
      {"car_opt.ko", false, "car_opt.ko"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GameModelLoader::IsPreparedName(c.name), c.prepared);
    EXPECT_STREQ(GameModelLoader::PlainName(c.name).CStr(), c.plain);
  }
}

// A tree of named nodes under a scene, with a child "x" under each so that merges show.
std::unique_ptr<KobNode> Node(const std::string& name, float x = 0, float y = 0) {
  auto node = std::make_unique<KobNode>();
  node->name = name;
  node->position[0] = x;
  node->position[1] = y;
  return node;
}

std::vector<std::string> Names(KobScene& scene) {
  std::vector<KobNode*> nodes;
  scene.CollectNodes(nodes);
  std::vector<std::string> names;
  for (std::size_t i = 1; i < nodes.size(); ++i) names.push_back(nodes[i]->name);
  return names;
}

TEST(GameModelLoaderNames, NameTagsAreResolved) {
  const struct {
    const char* name;
    const char* cleaned;
    float x;  // the node's x after its tags (merges add offsets, mirrors flip)
  } cases[] = {
      {"plain", "plain", 3},
      {"wheel__R-hub__", "wheel", 3},             // merged with a copy of "hub" (mask 0: no offset)
      {"one__half", "one__half", 3},              // no closing "__": ordinary text
      {"a__R-hub-x__b", "ab", 3},                 // letter "R-hub": not a tag we know
      {"ref__R-nowhere__", "ref", 3},             // no such node: unchanged
      {"pair__C____M-X__", "pair", 3 + 0},        // a copy at the origin, mirrored on x
      {"mirror__M-X__", "mirror", -3},            // mirrors the node itself
      {"unknown__Q-1____r-hub__", "unknown", 3},  // unknown and lower-case letters
      {"axes__A-XZ____R-hub__", "axes", 3 + 10},  // the mask from "A" scales hub's offset in
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KobScene scene;
    scene.AddChild(Node("hub", 10));
    KobNode* node = scene.AddChild(Node(c.name, 3));
    node->AddChild(Node("x", 1));
    GameModelLoader::ResolveNameTags(scene);
    ASSERT_EQ(scene.children.size(), 2u);
    const KobNode& result = *scene.children[1];
    EXPECT_EQ(result.name, c.cleaned);
    EXPECT_FLOAT_EQ(result.position[0], c.x);
  }
}

TEST(GameModelLoaderNames, ReferencesSeeCleanedNamesAndMergesKeepTheirChildren) {
  KobScene scene;
  KobNode* hub = scene.AddChild(Node("hub__C__", 10));  // cleaned to "hub" before references
  hub->AddChild(Node("bolt", 1));
  KobNode* wheel = scene.AddChild(Node("wheel__R-hub__", 2));
  wheel->AddChild(Node("rim", 0));
  GameModelLoader::ResolveNameTags(scene);
  EXPECT_EQ(Names(scene), (std::vector<std::string>{"hub", "bolt", "wheel", "rim", "bolt"}));
  // "hub" merged with a copy of itself at the origin, "wheel" with a copy of "hub" whose "bolt"
  // joined its children; without an "A" mask no offset is added.
  EXPECT_FLOAT_EQ(scene.children[0]->position[0], 10);
  EXPECT_FLOAT_EQ(scene.children[1]->position[0], 2);
}

TEST(GameModelLoaderNames, TagsNeverReachNodesAMergeFoldedAway) {
  // "a" takes a copy of the mesh node "body": the mesh takes a's place and name, and a's child "x"
  // joins the copy's "x". The search of the last node's reference must not look at either.
  KobScene scene;
  auto body = std::make_unique<KobMeshNode>();
  body->name = "body";
  body->AddChild(Node("x", 1));
  scene.AddChild(std::move(body));
  scene.AddChild(Node("a__R-body__", 2))->AddChild(Node("x", 3));
  scene.AddChild(Node("later__R-nothing__"));
  GameModelLoader::ResolveNameTags(scene);
  std::vector<std::string> names = Names(scene);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "body", "later", "x", "x"}));
  const auto a = std::find_if(scene.children.begin(), scene.children.end(),
                              [](const std::unique_ptr<KobNode>& node) { return node->name == "a"; });
  ASSERT_NE(a, scene.children.end());
  EXPECT_TRUE(kiv::IsKindOf<KobMeshNode>(a->get()));
  ASSERT_EQ((*a)->children.size(), 1u);
  EXPECT_EQ((*a)->children[0]->name, "x");
}

TEST(GameModelLoaderNames, CopiesStopWhereTheFileEnds) {
  // "mid" takes a copy of its parent "top" forty times: each copy brings top's 2100 nodes one
  // level deeper, so forty would pass the 32767 nodes a Kob file holds.
  testkit::LogCapture log;
  KobScene scene;
  KobNode* top = scene.AddChild(Node("top"));
  for (int i = 0; i < 100; ++i) {
    KobNode* c = top->AddChild(Node("c" + std::to_string(i)));
    for (int j = 0; j < 20; ++j) c->AddChild(Node("d" + std::to_string(j)));
  }
  std::string name = "mid";
  for (int i = 0; i < 40; ++i) name += "__R-top__";
  top->AddChild(Node(name));
  GameModelLoader::ResolveNameTags(scene);
  std::vector<KobNode*> all;
  scene.CollectNodes(all);
  // A copy is never larger than the scene it is taken from: the one refused would have passed
  // the bound, so the scene stops above half of it.
  EXPECT_LE(all.size(), KobScene::kMaxNodes + 1);
  EXPECT_GT(all.size(), KobScene::kMaxNodes / 2);
  EXPECT_EQ(log.Count("name tags would copy it past 32767 nodes"), 1u);
  EXPECT_EQ(top->children.back()->name, "mid");
}

// A fresh game stage (Documents folder, stream registry) with a source folder mounted with "*";
// the loader mounts the Documents folder itself.
class ModelCacheTest : public testkit::GameStage {
 protected:
  ModelCacheTest() {
    kiv::scene::ModelLoader::Destroy();
    std::filesystem::create_directories(Sources());
    kiv::StreamManager::Instance().Mount(String(Sources().string().c_str()), "*");
    params_.defaultTechnique = 0;
    params_.loadTextures = 0;
  }
  ~ModelCacheTest() override {
    fs::permissions(Documents(), fs::perms::owner_all, fs::perm_options::add);
    kiv::scene::ModelLoader::Destroy();
  }
  fs::path Sources() const { return dir_.Path() / "sources"; }

  // A source scene: a mesh node "body" (a quad at x) and a node carrying an "R" tag to it.
  void WriteSource(const std::string& name, float x = 0) {
    KobScene scene;
    scene.tag = 100;
    scene.sceneTag = 100;
    auto body = std::make_unique<KobMeshNode>();
    body->name = "body";
    body->tag = 100;
    body->meshTag = 100;
    KobMeshLevel level;
    level.mesh.tag = 100;
    KobSubMesh quad = testkit::Grid(2, 2, "quad");  // one unit square, moved to x
    for (auto& position : quad.positions) position[0] += x;
    quad.tag = 100;
    quad.ComputeBounds();
    level.mesh.subMeshes.push_back(quad);
    level.mesh.ComputeBounds();
    body->levels.push_back(level);
    scene.AddChild(std::move(body));
    auto copy = std::make_unique<KobNode>();
    copy->name = "copy__R-body__";
    copy->tag = 100;
    scene.AddChild(std::move(copy));
    kiv::MemoryStream bytes;
    ASSERT_TRUE(scene.Write(bytes, KobWriteOptions{}));
    dir_.Write("sources/" + name, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.GetSize()));
    kiv::StreamManager::Instance().RefreshAll();
  }
  bool InDocuments(const std::string& name) const { return fs::exists(Documents() / name); }
  std::size_t Processed() { return log_.Count("processing model:"); }

  testkit::LogCapture log_;
  kiv::scene::ModelLoadParams params_;
};

TEST_F(ModelCacheTest, StampsMatchZlibAndRegistriesRoundTrip) {
  const std::string content = "stamped content \x01\x02\x03";
  dir_.Write("sources/a.bin", content);
  kiv::StreamManager::Instance().RefreshAll();
  ContentStampRegistry registry;
  EXPECT_EQ(registry.Check("a.bin"), 2);    // not recorded
  EXPECT_EQ(registry.Refresh("a.bin"), 2);  // appended
  ASSERT_EQ(registry.entries.size(), 1u);
  const auto zlib = static_cast<std::uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
  EXPECT_EQ(registry.entries[0].stamp, zlib);
  EXPECT_EQ(registry.Check("a.bin"), 0);
  EXPECT_EQ(registry.Refresh("a.bin"), 0);
  dir_.Write("sources/a.bin", content + "!");
  EXPECT_EQ(registry.Check("a.bin"), 1);
  EXPECT_EQ(registry.Refresh("a.bin"), 1);
  EXPECT_EQ(registry.Refresh("missing.bin"), 2);
  EXPECT_EQ(registry.entries.size(), 1u);  // nothing recorded for a missing file
  registry.entries.push_back({"second", 0xDEADBEEFu});

  registry.SaveToFile(String((Sources() / "copy.rrg").string().c_str()));
  kiv::StreamManager::Instance().RefreshAll();
  ContentStampRegistry back;
  ASSERT_TRUE(back.LoadFromFile("copy.rrg"));
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[0].name, String("a.bin"));
  EXPECT_EQ(back.entries[1].stamp, 0xDEADBEEFu);
  const std::string bytes = dir_.Read("sources/copy.rrg");
  EXPECT_EQ(testkit::Get32(bytes, 0), 2u);  // count, then stamp and name per entry
  EXPECT_EQ(testkit::Get32(bytes, 4), registry.entries[0].stamp);
  EXPECT_EQ(bytes.substr(8, 7), std::string("\x05\x00"
                                            "a.bin",
                                            7));

  // Damaged registries read as empty ones.
  const struct {
    const char* what;
    std::string bytes;
  } damaged[] = {{"short count", bytes.substr(0, 3)},
                 {"cut in a name", bytes.substr(0, 12)},
                 {"count past the end", std::string("\xFF\xFF\xFF\x0F", 4) + bytes.substr(4)},
                 {"name past the end", bytes.substr(0, 8) + std::string("\xFF\x00", 2) + "a.bin"}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.what);
    kiv::MemoryStream stream(d.bytes.data(), static_cast<std::uint32_t>(d.bytes.size()));
    EXPECT_FALSE(back.Read(stream));
    EXPECT_TRUE(back.entries.empty());
  }
}

TEST_F(ModelCacheTest, ASecondLoaderFindsTheKeptSceneAndADeletedRegistryPreparesAgain) {
  WriteSource("car_opt.kob");
  {
    GameModelLoader loader;
    kiv::scene::Model* model = loader.LoadModel("car_opt.kob", params_);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Processed(), 1u);
    EXPECT_TRUE(InDocuments("car.kob"));
    EXPECT_TRUE(InDocuments("src_opt.rrg"));
    EXPECT_TRUE(InDocuments("dst_opt.rrg"));
    const GameModelLoader::CacheEntry* entry = loader.FindCached("car_opt.kob");
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->storedAsFile);
    EXPECT_TRUE(entry->bytes.empty());
    EXPECT_STREQ(entry->fileName.CStr(), "car.kob");
    // The kept scene has the reference resolved: "copy" became a mesh node.
    KobScene kept;
    ASSERT_TRUE(kept.Load("car.kob"));
    ASSERT_EQ(kept.children.size(), 2u);
    EXPECT_EQ(kept.children[1]->name, "copy");
    EXPECT_TRUE(kiv::IsKindOf<KobMeshNode>(kept.children[1].get()));
    // Non-prepared names, the plain name included, go to the engine's loader as they are.
    EXPECT_NE(loader.LoadModel("car.kob", params_), nullptr);
    EXPECT_EQ(Processed(), 1u);
  }
  {
    GameModelLoader loader;  // a later start: the stamps match, nothing is prepared
    EXPECT_NE(loader.LoadModel("car_opt.kob", params_), nullptr);
    EXPECT_EQ(Processed(), 1u);
  }
  fs::remove(Documents() / "dst_opt.rrg");
  {
    GameModelLoader loader;
    EXPECT_NE(loader.LoadModel("car_opt.kob", params_), nullptr);
    EXPECT_EQ(Processed(), 2u);
  }
  WriteSource("car_opt.kob", 5);  // a changed source
  {
    GameModelLoader loader;
    EXPECT_NE(loader.LoadModel("car_opt.kob", params_), nullptr);
    EXPECT_EQ(Processed(), 3u);
  }
}

TEST_F(ModelCacheTest, TheKeptSceneIsStampedAndLoadedFromDocumentsWhenTheDataHasItsName) {
  WriteSource("car_opt.kob");
  WriteSource("car.kob", 7);  // the data's own car.kob, found first: its tags are not resolved
  const auto keptStamp = [this](const GameModelLoader& loader) -> std::uint32_t {
    for (const ContentStampRegistry::Entry& entry : loader.CacheRegistry().entries) {
      if (entry.name == String("car.kob")) return entry.stamp;
    }
    ADD_FAILURE() << "car.kob is not stamped";
    return 0;
  };
  std::uint32_t stamp = 0;
  {
    GameModelLoader loader;
    kiv::scene::Model* model = loader.LoadModel("car_opt.kob", params_);
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->FindNode("copy"), nullptr);
    EXPECT_EQ(model->FindNode("copy__R-body__"), nullptr);
    const std::string kept = dir_.Read("documents/car.kob");
    stamp = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(kept.data()), static_cast<uInt>(kept.size())));
    EXPECT_EQ(keptStamp(loader), stamp);
  }
  kiv::scene::ModelLoader::Destroy();
  {
    GameModelLoader loader;  // a later start takes the kept file, from the Documents folder
    kiv::scene::Model* model = loader.LoadModel("car_opt.kob", params_);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Processed(), 1u);
    EXPECT_NE(model->FindNode("copy"), nullptr);
    EXPECT_EQ(keptStamp(loader), stamp);
  }
}

TEST_F(ModelCacheTest, AFailedPreparationIsKeptAndNotTriedAgain) {
  GameModelLoader loader;
  EXPECT_EQ(loader.LoadModel("gone_opt.kob", params_), nullptr);
  EXPECT_EQ(loader.LoadModel("gone_opt.kob", params_), nullptr);
  EXPECT_EQ(Processed(), 1u);
  const GameModelLoader::CacheEntry* entry = loader.FindCached("gone_opt.kob");
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->Usable());
}

TEST_F(ModelCacheTest, AReadOnlyDocumentsFolderKeepsTheBytesInMemory) {
  WriteSource("car_opt.kob");
  // Read-only for a plain user; the superuser writes anyway, so a folder in the file's place
  // makes the write fail for every user.
  fs::create_directories(Documents() / "car.kob");
  fs::permissions(Documents(), fs::perms::owner_read | fs::perms::owner_exec);
  GameModelLoader loader;
  EXPECT_NE(loader.LoadModel("car_opt.kob", params_), nullptr);
  const GameModelLoader::CacheEntry* entry = loader.FindCached("car_opt.kob");
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(entry->storedAsFile);
  EXPECT_FALSE(entry->bytes.empty());
  EXPECT_TRUE(fs::is_directory(Documents() / "car.kob"));
  EXPECT_FALSE(InDocuments("src_opt.rrg"));
  EXPECT_TRUE(loader.SourceRegistry().entries.empty());  // untouched: the next start prepares again
}

TEST_F(ModelCacheTest, NamesThatWouldLeaveTheFolderKeepTheirBytesInMemory) {
  fs::create_directories(Sources() / "deep");
  WriteSource("x_opt.kob");
  for (const char* name : {"../x_opt.kob", "deep/../../x_opt.kob", "/tmp/x_opt.kob"}) {
    SCOPED_TRACE(name);
    GameModelLoader loader;
    kiv::MemoryStream bytes;
    bytes.Write("scene", 5);
    const GameModelLoader::CacheEntry& entry = loader.StoreResult(name, &bytes);
    EXPECT_FALSE(entry.storedAsFile);
    EXPECT_EQ(entry.bytes.size(), 5u);
  }
  EXPECT_FALSE(fs::exists(dir_.Path() / "x.kob"));
  EXPECT_FALSE(fs::exists(Documents().parent_path().parent_path() / "x.kob"));
  EXPECT_TRUE(fs::is_empty(Documents()));
}

// Records what a loader tells its listeners.
class Recorder : public GameModelLoader::Listener {
 public:
  void OnModelReady(const String& name) override { events.push_back(std::string("ready ") + name.CStr()); }
  void OnModelFailed(const String& name) override { events.push_back(std::string("failed ") + name.CStr()); }
  std::vector<std::string> events;
};

TEST_F(ModelCacheTest, TheQueueServesSmallerPrioritiesFirstAndTellsListeners) {
  for (const char* name : {"b_opt.kob", "c_opt.kob", "d_opt.kob"}) WriteSource(name);
  GameModelLoader loader;
  Recorder recorder;
  // Plain names are ready before QueueModel returns.
  loader.QueueModel("plain.kob", 0, &recorder);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"ready plain.kob"}));
  recorder.events.clear();

  // Everything is queued before the worker takes any request.
  loader.PauseWorker(true);
  loader.QueueModel("b_opt.kob", 3, &recorder);
  loader.QueueModel("c_opt.kob", 0, &recorder);
  loader.QueueModel("d_opt.kob", 5, &recorder);
  loader.QueueModel("d_opt.kob", 1, nullptr);  // lowered: one request with priority 1
  loader.QueueModel("d_opt.kob", 7, nullptr);  // a larger priority changes nothing
  loader.QueueModel("gone_opt.kob", 2, &recorder);
  using Queued = std::vector<std::pair<String, std::int32_t>>;
  EXPECT_EQ(loader.QueuedRequests(),
            (Queued{{"b_opt.kob", 3}, {"c_opt.kob", 0}, {"d_opt.kob", 1}, {"gone_opt.kob", 2}}));
  EXPECT_TRUE(recorder.events.empty());
  loader.PauseWorker(false);
  for (std::uint32_t handed = 0; handed < 4;) handed += loader.Update();
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"ready c_opt.kob", "ready d_opt.kob", "failed gone_opt.kob", "ready b_opt.kob"}));
  EXPECT_FALSE(loader.IsPending("b_opt.kob"));
  // A cached name, ready or failed, tells its listener at once.
  recorder.events.clear();
  loader.QueueModel("b_opt.kob", 0, &recorder);
  loader.QueueModel("gone_opt.kob", 0, &recorder);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"ready b_opt.kob", "failed gone_opt.kob"}));
}

// Also run under ThreadSanitizer (scripts/tsan.sh picks suites named ...Thread...).
class ModelLoaderThreadTest : public ModelCacheTest {};

TEST_F(ModelLoaderThreadTest, ABlockingLoadOfAPendingNameReturns) {
  WriteSource("car_opt.kob");
  WriteSource("bus_opt.kob");
  GameModelLoader loader;
  // Nothing is served until the load has started waiting: its first poll lets the worker go.
  int polls = 0;
  loader.SetPollWait([&](std::uint32_t ms) {
    EXPECT_EQ(ms, GameModelLoader::kPollMs);
    if (polls++ == 0) loader.PauseWorker(false);
    std::this_thread::yield();
  });
  loader.PauseWorker(true);
  loader.QueueModel("bus_opt.kob", 0, nullptr);
  loader.QueueModel("car_opt.kob", 1, nullptr);
  ASSERT_TRUE(loader.IsPending("car_opt.kob"));
  EXPECT_NE(loader.LoadModel("car_opt.kob", params_), nullptr);  // waits for the worker
  EXPECT_GE(polls, 1);
  EXPECT_FALSE(loader.IsPending("car_opt.kob"));
  EXPECT_NE(loader.LoadModel("bus_opt.kob", params_), nullptr);
  EXPECT_EQ(Processed(), 2u);
}

}  // namespace
