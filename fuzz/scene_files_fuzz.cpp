// The template-library and scene-file readers on arbitrary bytes: reads stay inside the data, a
// damaged file stops its own load and leaves what was registered whole, the passes and lookups
// work on whatever was loaded, the same bytes load the same way twice, and unloading releases
// every entity that was made, once.
//
// Input: byte 0 picks what the rest is: even, a template library (loaded with the mask of byte 1);
// odd, a scene file read over a fixed library. Byte 1 also picks the initialisation budget.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "mirel/DataEntity.h"
#include "mirel/Entity.h"
#include "mirel/Prefab.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"
#include "stream/MemoryStream.h"
#include "scene_fuzz_kit.h"
#include "testkit/SceneWriter.h"
#include "fuzz_check.h"

namespace {

using scene_fuzz::Counted;
using scene_fuzz::g_destroyed;
using scene_fuzz::g_made;

class CountedPrefab : public Prefab {
 public:
  explicit CountedPrefab(const EntityTemplate& t) : Entity(t), Prefab(t) { ++g_made; }
  ~CountedPrefab() override { ++g_destroyed; }
};

// A Prefab for "prefab", a registered plain record for "plain", nothing for "refused", an Entity
// for every other template.
class Factory : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& t) override {
    const std::string name = t.name.CStr();
    if (name == "refused") return nullptr;
    if (name == "prefab") return new CountedPrefab(t);
    if (name == "plain") {
      auto* record = new Counted<DataEntity>(t);
      record->SetStateBit6(true);
      return record;
    }
    return new Counted<Entity>(t);
  }
};

// The library the scene files are read over: the templates above, with a float, an embedded
// entity and a path parameter, and one library folder with an entity and a group.
std::string FixedLibrary() {
  testkit::TemplateLibraryWriter library;
  library.AddValueType(2, "float", 3)
      .AddValueType(32, "entities")
      .AddValueType(8, "path")
      .AddTemplate("lamp", {{"Power", 0}})
      .AddTemplate("prefab")
      .AddTemplate("plain", {{"Power", 0}})
      .AddTemplate("refused")
      .AddTemplate("holder", {{"Items", 1}, {"Targets", 2}});
  testkit::SceneBody lamp;
  lamp.name = "libLamp";
  lamp.params = {std::nullopt};
  library.AddFolder(1, testkit::WriteSceneFile("lib", testkit::SceneFolder("libRoot")
                                                          .AddEntity("lamp", testkit::WriteEntityBody(lamp))
                                                          .AddGroup("libGroup", {"/lib/libLamp", "/level/a", "b"})));
  return library.Bytes();
}

// What a load left registered, to compare two loads of the same bytes.
struct Shape {
  std::size_t entities, folders, groups, tables, libraryRoots, sceneRoots;
  bool operator==(const Shape&) const = default;
};

Shape ShapeOf(mirel::Project& project) {
  return {project.Entities().Size(), project.Folders().Size(),      project.Groups().Size(),
          project.Tables().Size(),   project.LibraryRoots().size(), project.SceneRoots().size()};
}

void CheckLookups(mirel::Project& project) {
  for (std::size_t i = 0; i < project.Entities().Size(); ++i) {
    const auto& entry = project.Entities().At(i);
    if (entry.flags & mirel::RegisterById)
      fuzz::Check(project.FindEntityById(entry.node->GetInstanceId()) == entry.node);
    if ((entry.flags & mirel::RegisterByName) && !entry.node->GetName().IsNull()) {
      DataEntity* found = project.FindRootEntity(entry.node->GetName());
      fuzz::Check(found && found->GetName() == entry.node->GetName());
    }
  }
  for (std::size_t i = 0; i < project.Groups().Size(); ++i) {
    const EntityGroup* group = project.Groups().At(i).node;
    fuzz::Check(group->members.size() == group->memberPaths.size());
    for (std::size_t m = 0; m < group->members.size(); ++m) {
      fuzz::Check(group->members[m] == kiv::Cast<Entity>(project.FindEntity(group->memberPaths[m])));
    }
  }
  for (std::size_t i = 0; i < project.Tables().Size(); ++i) {
    const UNode* table = project.Tables().At(i).node;
    fuzz::Check(table->columnEntities.size() == table->columnPaths.size());
    for (const UNode::Row& row : table->rows) fuzz::Check(row.cells.size() == table->columnPaths.size());
  }
}

void RunPasses(mirel::Project& project, std::uint32_t budget) {
  std::uint32_t cursor = 0;
  int calls = 0;
  while (!project.InitEntities(cursor, budget)) fuzz::Check(++calls < 100000);
  cursor = 0;
  while (!project.PostInitEntities(cursor, budget)) fuzz::Check(++calls < 200000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const std::string library = FixedLibrary();
  const bool scene = data[0] & 1;
  const std::uint32_t mask = data[1];
  const std::uint32_t budget = data[1] & 3;
  const std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  g_made = g_destroyed = 0;
  {
    Factory factory;
    mirel::Project project;
    std::uint64_t now = 0;
    project.SetClock([&] { return now++; });
    Shape first{};
    for (int round = 0; round < 2; ++round) {
      bool loaded = false;
      if (scene) {
        kiv::MemoryStream libraryStream(library.data(), static_cast<std::uint32_t>(library.size()));
        if (round == 0) fuzz::Check(project.LoadLibrary(libraryStream, &factory, 1));
        kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        loaded = project.LoadScene(stream, &factory);
        fuzz::Check(loaded == !project.SceneRoots().empty());
        fuzz::Check(project.LibraryRoots().size() == 1);
      } else {
        kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        loaded = project.LoadLibrary(stream, &factory, mask);
      }
      (void)loaded;
      const Shape shape = ShapeOf(project);
      if (round == 0) first = shape;
      fuzz::Check(shape == first);
      RunPasses(project, budget);
      CheckLookups(project);
    }
    project.UnloadAll();
    fuzz::Check(project.SceneRoots().empty());
    if (scene) fuzz::Check(project.FindRootEntity("libLamp") != nullptr);
    project.UnloadAllFolders();
    fuzz::Check(project.Entities().Size() == 0 && project.LibraryRoots().empty());
    fuzz::Check(g_made == g_destroyed);
  }
  return 0;
}
