// Absolute path lookups in a loaded scene: mirel::Project::FindEntity on 100 000 paths (parsed
// beforehand, as entity parameters hold them) in a scene of 20 000 entities that the scene writer
// made (20 folders of 10 sub-folders of 100 entities), against the same lookups by path text in a
// std::unordered_map<std::string, Entity*>.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "mirel/Entity.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/SceneWriter.h"

namespace {

// The fixture, the path text and both benchmarks share these sizes, so raising one changes the
// scene, the random ranges and the reported item count together.
constexpr int kFolders = 20;
constexpr int kSubFolders = 10;
constexpr int kPerFolder = 100;
constexpr int kLookups = 100000;

class EntityMaker : public EntityFactory {
 public:
  // Every template becomes an Entity, the type the fixture's map later casts to; the factory keeps
  // no pointer to what it makes.
  DataEntity* Create(const EntityTemplate& t) override { return new Entity(t); }
};

// For f = 3, s = 7, e = 42 this gives "/level/f3/s7/e42". The names must match those the fixture
// gives its folders and entities, and "level" is the name passed to WriteSceneFile; the "root"
// folder does not appear in the path.
std::string EntityPath(int f, int s, int e) {
  return "/level/f" + std::to_string(f) + "/s" + std::to_string(s) + "/e" + std::to_string(e);
}

struct Fixture {
  Fixture() {
    const std::string library = testkit::TemplateLibraryWriter().AddTemplate("node").Bytes();
    kiv::MemoryStream libraryStream(library.data(), static_cast<std::uint32_t>(library.size()));
    // The library goes in before the scene because the scene's entities name its "node" template.
    project.LoadLibrary(libraryStream, &maker, 1);
    testkit::SceneFolder root("root");
    for (int f = 0; f < kFolders; ++f) {
      testkit::SceneFolder folder("f" + std::to_string(f));
      for (int s = 0; s < kSubFolders; ++s) {
        testkit::SceneFolder sub("s" + std::to_string(s));
        for (int e = 0; e < kPerFolder; ++e) {
          testkit::SceneBody body;
          body.name = "e" + std::to_string(e);
          sub.AddEntity("node", testkit::WriteEntityBody(body));
        }
        folder.AddFolder(sub);
      }
      root.AddFolder(folder);
    }
    const std::string scene = testkit::WriteSceneFile("level", root);
    kiv::MemoryStream sceneStream(scene.data(), static_cast<std::uint32_t>(scene.size()));
    project.LoadScene(sceneStream, &maker);

    // A fixed seed repeats the same picks on each run with the same standard library. The
    // distribution bounds are inclusive, hence the - 1. With 100 000 draws over 20 000 entities,
    // each is looked up about five times on average.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pickFolder(0, kFolders - 1), pickSub(0, kSubFolders - 1),
        pickEntity(0, kPerFolder - 1);
    for (int i = 0; i < kLookups; ++i) {
      const std::string text = EntityPath(pickFolder(random), pickSub(random), pickEntity(random));
      mirel::Path path;
      path.Parse(text.c_str(), static_cast<std::uint32_t>(text.size()));
      // Both lists grow in step, so the two benchmarks look up the same entities in the same
      // order.
      paths.push_back(path);
      texts.push_back(text);
    }
    for (int f = 0; f < kFolders; ++f) {
      for (int s = 0; s < kSubFolders; ++s) {
        for (int e = 0; e < kPerFolder; ++e) {
          const std::string text = EntityPath(f, s, e);
          mirel::Path path;
          path.Parse(text.c_str(), static_cast<std::uint32_t>(text.size()));
          // The value comes from FindEntity itself, so a path it could not resolve would still get
          // a key, but with a null pointer.
          map[text] = kiv::Cast<Entity>(project.FindEntity(path));
        }
      }
    }
  }
  EntityMaker maker;
  mirel::Project project;
  std::vector<mirel::Path> paths;
  std::vector<std::string> texts;
  std::unordered_map<std::string, Entity*> map;
};

// Built on the first call, which both benchmarks make before their timed loop, then shared by
// them; it is never deleted, so no teardown runs at exit.
Fixture& TheFixture() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

void BM_ProjectFindEntity(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    std::size_t found = 0;
    for (const mirel::Path& path : f.paths) found += f.project.FindEntity(path) != nullptr;
    if (found != f.paths.size()) state.SkipWithError("a path found nothing");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_ProjectFindEntity)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapFind(benchmark::State& state) {
  Fixture& f = TheFixture();
  for (auto _ : state) {
    std::size_t found = 0;
    for (const std::string& text : f.texts) {
      auto it = f.map.find(text);
      // Finding the key is not enough: a null value also counts as a miss.
      found += it != f.map.end() && it->second != nullptr;
    }
    if (found != f.texts.size()) state.SkipWithError("a path found nothing");
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_UnorderedMapFind)->Unit(benchmark::kMillisecond);

}  // namespace
