// The scene project: registries and their indexes, path lookups through scene and library roots,
// the initialisation passes on a hand-driven clock, unloading, and the references that entity
// parameters resolve through the project.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "mirel/EntityParamReader.h"
#include "mirel/SceneTree.h"

using testkit::SceneChildren;
using testkit::SceneFolder;
using testkit::SceneWriter;

namespace {

// An Entity that counts its passes.
class Counting : public Entity {
 public:
  using Entity::Entity;
  // The count rises before the base call, so a repeated call would show up even if Entity::Init
  // itself did nothing the second time.
  void Init() override {
    ++inits;
    Entity::Init();
  }
  // Counted apart from inits, because the project runs the two passes through separate calls with
  // separate cursors.
  void PostInit() override {
    ++postInits;
    Entity::PostInit();
  }
  int inits = 0;
  int postInits = 0;
};

// Turns a literal into the parsed path that FindEmbeddedEntity takes; the length leaves out the
// terminating zero.
mirel::Path P(const char* text) {
  mirel::Path path;
  path.Parse(text, static_cast<std::uint32_t>(std::strlen(text)));
  return path;
}

// A library folder "lib" with the entity "libLamp" (Power 7), the group "libGroup" of it and the
// scene's "a", and a table node whose row is the scene's "a".
std::string LibraryWithFolderAndGroup() {
  // Both the group and the table name "/level/a", which does not exist while the library is loaded
  // alone. It resolves once a scene file named "level" with an entity "a" is loaded and the
  // initialisation pass has run.
  return TestLibrary()
      .AddFolder(1,
                 testkit::WriteSceneFile("lib", SceneFolder("libRoot")
                                                    .AddEntity("lamp", LampBody("libLamp", 7))
                                                    .AddGroup("libGroup", {"/lib/libLamp", "/level/a"})
                                                    .AddTable("libTable", {"/level/a"}, {"/lib/libLamp", "a"}, {1, 2})))
      .Bytes();
}

}  // namespace

TEST_F(SceneTest, NameAndIdLookupsScanBelow64EntriesAndUseAnIndexFrom64) {
  const EntityTemplate& t = Template("node");
  for (const std::size_t size : {std::size_t{63}, std::size_t{64}}) {
    SCOPED_TRACE(size);
    // The registry holds raw pointers and owns nothing. The vector is declared first, so it is
    // destroyed after the registry and the pointers stay valid for the registry's whole life.
    std::vector<std::unique_ptr<Entity>> entities;
    mirel::Registry<DataEntity> registry;
    for (std::size_t i = 0; i < size; ++i) {
      entities.push_back(std::make_unique<Entity>(t));
      // Entries 10 and 40 share a name.
      entities.back()->SetName(i == 10 || i == 40 ? kiv::String("twin") : kiv::String::Format("e%zu", i));
      registry.Add(entities.back().get(), mirel::RegisterById | mirel::RegisterByName);
    }
    const bool indexed = size >= 64;
    // The two ways of looking up differ for equal names. With 63 entries the scan answers the
    // newest twin, entry 40; with 64 the index answers the oldest, entry 10. The upper-case
    // spelling shows that both ignore case.
    EXPECT_EQ(registry.FindByName("TWIN"), entities[indexed ? 10 : 40].get());
    EXPECT_EQ(registry.HasNameIndex(), indexed);
    EXPECT_EQ(registry.FindById(entities[7]->GetInstanceId()), entities[7].get());
    EXPECT_EQ(registry.HasIdIndex(), indexed);
    // An empty name and the id 0 are valid questions that match no entry, whichever way the lookup
    // goes.
    EXPECT_EQ(registry.FindByName(kiv::String()), nullptr);
    EXPECT_EQ(registry.FindById(0), nullptr);
    EXPECT_EQ(registry.FindByName("missing"), nullptr);

    // With 63 entries there is no index, so the steps below, which are about keeping one up to
    // date, apply to the second round alone.
    if (!indexed) continue;
    // Once the index is there, a node of that name added later is the answer; when it goes, the
    // newest remaining node of that name answers again.
    Entity later(t);
    later.SetName("twin");
    registry.Add(&later, mirel::RegisterById | mirel::RegisterByName);
    EXPECT_EQ(registry.FindByName("twin"), &later);
    EXPECT_EQ(registry.FindById(later.GetInstanceId()), &later);
    // This entity lives in the loop body and dies before the registry does, so it has to be taken
    // out here or the registry would keep a dangling pointer.
    registry.Remove(&later);
    // The answer for "twin" has moved from entry 10 to the later node and now to entry 40.
    // Removing a node does not bring back the answer that the freshly built index gave.
    EXPECT_EQ(registry.FindByName("twin"), entities[40].get());
    EXPECT_EQ(registry.FindById(later.GetInstanceId()), nullptr);
    // Below 64 entries again the scan answers; the index is kept up to date all the same.
    for (std::size_t i = 0; i < 10; ++i) registry.Remove(entities[i].get());
    // 54 entries are left here: 64, plus and minus the later one, minus the first ten. Falling
    // under the limit does not drop the index.
    EXPECT_TRUE(registry.HasNameIndex());
    // The removed entry 3 must be gone and the last entry, 63, must still be found, so removals
    // from the front have not upset the rest.
    EXPECT_EQ(registry.FindByName("e3"), nullptr);
    EXPECT_EQ(registry.FindByName("e63"), entities[63].get());
  }
}

TEST_F(SceneTest, EntriesAreFoundOnlyByWhatTheirFlagsAllow) {
  const EntityTemplate& t = Template("node");
  std::vector<std::unique_ptr<Entity>> entities;
  mirel::Registry<DataEntity> registry;
  for (int i = 0; i < 70; ++i) {
    entities.push_back(std::make_unique<Entity>(t));
    entities.back()->SetName(kiv::String::Format("e%d", i));
    // Even entries are registered by name alone and odd ones by id alone. 70 entries put the
    // registry over the limit of 64, so indexes come into play.
    registry.Add(entities.back().get(), i % 2 ? mirel::RegisterById : mirel::RegisterByName);
  }
  for (const bool indexed : {false, true}) {
    SCOPED_TRACE(indexed);
    if (indexed) {
      // Fill both indexes, then look again.
      registry.FindByName("e0");
      registry.FindById(1);
      ASSERT_TRUE(registry.HasNameIndex() && registry.HasIdIndex());
    }
    // Entry 2 has a name and an id like its neighbours, but its id was not offered for lookup, and
    // for entry 3 it is the name. The flags given to Add decide, not what the node itself carries.
    EXPECT_EQ(registry.FindByName("e2"), entities[2].get());
    EXPECT_EQ(registry.FindByName("e3"), nullptr);
    EXPECT_EQ(registry.FindById(entities[3]->GetInstanceId()), entities[3].get());
    EXPECT_EQ(registry.FindById(entities[2]->GetInstanceId()), nullptr);
  }
}

TEST_F(SceneFileTest, PathsWalkFoldersPrefabsAndEmbeddedEntities) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  testkit::SceneBody holder;
  holder.name = "H";
  // The first parameter slot is read back as "Items" and the second, left out here, as "Targets".
  // Header takes the number of entries that follow, two embedded lamps, addressed later as [0] and
  // [1].
  holder.params = {
      SceneWriter().Header(2).Embedded("lamp", LampBody("e0", 10)).Embedded("lamp", LampBody("e1", 11)).bytes,
      std::nullopt};
  SceneChildren prefabChildren;
  // Two children answer to "C": one nested in Q with Power 1 and one directly under P with Power
  // 2. Q is listed first, so a depth-first search meets the nested one first, while a search level
  // by level would answer 2.
  prefabChildren.AddEntity("prefab", LampBody("Q"), SceneChildren().AddEntity("lamp", LampBody("C", 1)))
      .AddEntity("lamp", LampBody("C", 2));
  SceneFolder a("A");
  a.AddEntity("lamp", LampBody("B", 3))
      .AddEntity("prefab", LampBody("P"), prefabChildren)
      .AddEntity("lamp", LampBody("E", 4))
      .AddEntity("holder", testkit::WriteEntityBody(holder));
  ASSERT_TRUE(LoadScene("level", SceneFolder("root").AddFolder(a)));

  const struct {
    const char* path;
    float power;  // -1: nothing found
  } cases[] = {
      {"/level/A/B", 3},
      {"/level/A/P/C", 1},  // depth first: Q's child before P's own C
      {"/level/A/E/C", 4},  // an entity that is not a prefab answers itself
      {"/level/A/missing", -1},
      {"/level/missing/B", -1},
      {"/other/A/B", -1},
      {"/level", -1},
      {"B", 3},
      {"B/x", -1},  // a relative path needs two components after the root entity
      {"H/Items/[1]", 11},
      {"H/Items/[2]", -1},
      {"/level/A/H/Items/[0]", 10},
      {"level/A/B", -1},  // not absolute: "level" names no root entity
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The Power values differ between the entities, so comparing the number alone tells which
    // entity a path reached.
    EXPECT_EQ(Power(Find(c.path)), c.power);
  }
  // A nested prefab's own name finds its Entity part.
  DataEntity* q = Find("/level/A/P/Q");
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(q->IsKindOf(Prefab::StaticTypeId()));
  // Prefab children are not registered.
  EXPECT_EQ(project_.FindRootEntity("C"), nullptr);
  EXPECT_EQ(project_.FindRootEntity("Q"), nullptr);
}

// A folder of many entities answers from its table by name as a scan would: any spelling of a
// name, the first of two equal names, and after renames, the names as they are now.
TEST_F(SceneFileTest, ManyEntitiesOfAFolderAreFoundByTheirNamesAsTheyAreNow) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  SceneFolder a("A");
  for (int i = 0; i < 40; ++i) {
    // Entities 5 and 20 take the shared name, so no "e5" or "e20" exists, and the loop over the
    // plain names below has to skip them.
    const std::string name = i == 5 || i == 20 ? "Dup" : "e" + std::to_string(i);
    a.AddEntity("lamp", LampBody(name, static_cast<float>(i)));
  }
  ASSERT_TRUE(LoadScene("level", SceneFolder("root").AddFolder(a)));
  for (int i = 0; i < 40; ++i) {
    if (i == 5 || i == 20) continue;
    EXPECT_EQ(Power(Find("/level/A/e" + std::to_string(i))), static_cast<float>(i)) << i;
  }
  // Entity 5 comes before 20 in the folder, so it answers. This is the reverse of the registry's
  // scan, which prefers the newest of equal names.
  EXPECT_EQ(Power(Find("/level/A/dup")), 5.0f);
  EXPECT_EQ(Power(Find("/level/A/E7")), 7.0f);
  EXPECT_EQ(Find("/level/A/e40"), nullptr);

  // The lookups above have already gone through the folder by name, so a rename from here on must
  // also reach whatever the folder remembers. Entity 3 stands before 5 and 20 and becomes the
  // first of three equal names.
  Find("/level/A/e3")->SetName("dup");  // now before the first "Dup"
  Find("/level/A/e7")->SetName("seven");
  EXPECT_EQ(Power(Find("/level/A/DUP")), 3.0f);
  // A renamed entity must stop answering to its old name as well as start answering to the new
  // one; its neighbour e8 must not be affected.
  EXPECT_EQ(Find("/level/A/e7"), nullptr);
  EXPECT_EQ(Power(Find("/level/A/seven")), 7.0f);
  EXPECT_EQ(Power(Find("/level/A/e8")), 8.0f);
}

TEST_F(SceneFileTest, ASceneRootWinsOverALibraryRootOfTheSameName) {
  ASSERT_TRUE(
      LoadLibrary(TestLibrary()
                      .AddFolder(1, testkit::WriteSceneFile("shared", SceneFolder("libRoot")
                                                                          .AddEntity("lamp", LampBody("lamp", 1))
                                                                          .AddEntity("lamp", LampBody("libOnly", 5))))
                      .Bytes()));
  // Checked before the scene is loaded, to show that the library root does answer while no scene
  // root has its name.
  EXPECT_EQ(Power(Find("/shared/lamp")), 1.0f);
  ASSERT_TRUE(LoadScene("shared", SceneFolder("sceneRoot").AddEntity("lamp", LampBody("lamp", 2))));
  EXPECT_EQ(Power(Find("/SHARED/lamp")), 2.0f);
  // Only the scene root of that name is searched.
  EXPECT_EQ(Find("/shared/libOnly"), nullptr);
  // Without a leading slash the text is looked up as the name of a registered entity, not through
  // a root, so the library's entity is found although its root is hidden for absolute paths.
  EXPECT_EQ(Power(Find("libOnly")), 5.0f);
  // The library folder is found by the name of its top folder, "libRoot", and not by "shared", the
  // name that absolute paths begin with.
  EXPECT_EQ(project_.FindLibraryFolder("libroot"), &project_.LibraryRoots()[0]->folder);
  EXPECT_EQ(project_.FindLibraryFolder("sceneRoot"), nullptr);
}

TEST_F(SceneFileTest, UnloadAllKeepsTheLibraryAndUnloadAllFoldersEmptiesEverything) {
  ASSERT_TRUE(LoadLibrary(
      TestLibrary()
          .AddFolder(1, testkit::WriteSceneFile(
                            "lib", SceneFolder("libRoot")
                                       .AddFolder(SceneFolder("libSub").AddEntity("lamp", LampBody("libLamp", 1)))
                                       .AddGroup("libGroup", {"/lib/libSub/libLamp"})))
          .Bytes()));
  ASSERT_TRUE(LoadScene("level", SceneFolder("root")
                                     .AddFolder(SceneFolder("sub").AddEntity("lamp", LampBody("lamp", 2)))
                                     .AddGroup("group", {"/level/sub/lamp"})));
  // The ids are noted now because the entities are deleted by the unloading below and must not be
  // read afterwards.
  const std::uint32_t libId = project_.FindRootEntity("libLamp")->GetInstanceId();
  const std::uint32_t sceneId = project_.FindRootEntity("lamp")->GetInstanceId();
  const int made = factory_.made;

  project_.UnloadAll();
  // Comparing a multiset of ids catches three faults at once: an entity left alive, one deleted
  // twice, and a library entity deleted along with the scene.
  EXPECT_EQ(factory_.destroyed.ids, (std::multiset<std::uint32_t>{sceneId}));
  EXPECT_EQ(Power(Find("/lib/libSub/libLamp")), 1.0f);
  EXPECT_NE(project_.FindEntityById(libId), nullptr);
  EXPECT_NE(project_.FindFolderByName("libSub"), nullptr);
  EXPECT_NE(project_.FindGroupByName("libGroup"), nullptr);
  EXPECT_EQ(project_.FindRootEntity("lamp"), nullptr);
  EXPECT_EQ(project_.FindEntityById(sceneId), nullptr);
  EXPECT_EQ(project_.FindFolderByName("sub"), nullptr);
  EXPECT_EQ(project_.FindGroupByName("group"), nullptr);
  // Value types come with the library, so they outlast the scene and go only with UnloadAllFolders
  // further down.
  EXPECT_NE(project_.FindValueType("float"), nullptr);

  project_.UnloadAllFolders();
  // Whatever the factory made, in the library and in the scene, has been destroyed by now; a count
  // above this would mean a double delete.
  EXPECT_EQ(static_cast<int>(factory_.destroyed.ids.size()), made);
  EXPECT_EQ(Find("/lib/libSub/libLamp"), nullptr);
  EXPECT_EQ(project_.FindRootEntity("libLamp"), nullptr);
  EXPECT_EQ(project_.FindEntityById(libId), nullptr);
  EXPECT_EQ(project_.FindFolderByName("libSub"), nullptr);
  EXPECT_EQ(project_.FindGroupByName("libGroup"), nullptr);
  EXPECT_EQ(project_.FindLibraryFolder("libRoot"), nullptr);
  EXPECT_EQ(project_.FindValueType("float"), nullptr);
  EXPECT_EQ(project_.FindEntityTemplate("lamp"), nullptr);
}

TEST_F(SceneFileTest, InstanceIdsKeepRisingAcrossLoads) {
  const std::string library = LibraryWithFolderAndGroup();
  ASSERT_TRUE(LoadLibrary(library));
  ASSERT_TRUE(LoadScene("level", SceneFolder("root").AddEntity("lamp", LampBody("a", 1))));
  // The highest id given out so far. Everything loaded later must lie above it, so an id noted
  // from an unloaded entity cannot come to mean a new one.
  std::uint32_t last = project_.GetLastInstanceId();
  for (int round = 0; round < 2; ++round) {
    // The first round loads the scene again over the one already there; the second empties the
    // project beforehand, library included. The counter must survive both.
    if (round == 1) {
      project_.UnloadAllFolders();
      ASSERT_TRUE(LoadLibrary(library));
      EXPECT_GT(project_.FindRootEntity("libLamp")->GetInstanceId(), last);
    }
    ASSERT_TRUE(LoadScene("level", SceneFolder("root").AddEntity("lamp", LampBody("a", 1))));
    EXPECT_GT(project_.FindRootEntity("a")->GetInstanceId(), last);
    // Folders draw ids too. In the first round this also shows that the earlier root has been
    // replaced, because an old root still at the front would have an id no higher than the last
    // one.
    EXPECT_GT(project_.SceneRoots()[0]->folder.instanceId, last);
    last = project_.GetLastInstanceId();
  }
}

TEST_F(SceneFileTest, ASecondSceneLoadResolvesLibraryGroupsAndTablesAfresh) {
  ASSERT_TRUE(LoadLibrary(LibraryWithFolderAndGroup()));
  for (const float power : {1.0f, 2.0f}) {
    SCOPED_TRACE(power);
    ASSERT_TRUE(LoadScene("level", SceneFolder("root").AddEntity("lamp", LampBody("a", power))));
    // The group and the table belong to the library and outlive the scene, so the pointers they
    // got in the first round refer to a deleted "a". Initialising again after each load renews
    // them.
    InitAll();
    const EntityGroup* group = project_.FindGroupByName("libGroup");
    ASSERT_EQ(group->members.size(), 2u);
    EXPECT_EQ(Power(group->members[0]), 7.0f);
    EXPECT_EQ(Power(group->members[1]), power);
    const UNode* table = project_.Tables().At(0).node;
    // Still two in the second round: the column entities were resolved into a fresh list.
    // Appending to the old one would give four.
    EXPECT_EQ(table->columnEntities.size(), 2u);
    EXPECT_EQ(Power(table->rows[0].entity), power);
  }
}

TEST_F(SceneFileTest, EmbeddedEntitiesWithBit6AreFoundByIdOnly) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  testkit::SceneBody holder;
  holder.name = "H";
  holder.params = {
      SceneWriter().Header(2).Embedded("plain", LampBody("registered", 1)).Embedded("lamp", LampBody("not", 2)).bytes,
      std::nullopt};
  ASSERT_TRUE(LoadScene("level", SceneFolder("root").AddEntity("holder", testkit::WriteEntityBody(holder))));
  DataEntity* h = project_.FindRootEntity("H");
  ASSERT_NE(h, nullptr);
  // The path starts at the parameter here, because the search begins at the holder itself; through
  // the project the same entity would be "H/Items/[0]".
  DataEntity* registered = h->FindEmbeddedEntity(P("Items/[0]"));
  DataEntity* notRegistered = h->FindEmbeddedEntity(P("Items/[1]"));
  ASSERT_TRUE(registered && notRegistered);
  EXPECT_EQ(project_.FindEntityById(registered->GetInstanceId()), registered);
  // Registration of an embedded entity covers its id but not its name, so its name cannot hide or
  // be mistaken for that of a folder's entity.
  EXPECT_EQ(project_.FindRootEntity("registered"), nullptr);
  EXPECT_EQ(project_.FindEntityById(notRegistered->GetInstanceId()), nullptr);
  // Every entity of the tree is owned by the scene root (bit 5 clear: not a library root).
  EXPECT_EQ(registered->GetOwner(), project_.SceneRoots()[0].get());
  EXPECT_EQ(registered->GetFlags() & DataEntity::kFlagLibrary, 0);
  // The two are the holder and the embedded record with bit 6; the embedded lamp is reachable
  // through its holder alone.
  EXPECT_EQ(project_.Entities().Size(), 2u);

  project_.UnloadAll();
  EXPECT_EQ(project_.Entities().Size(), 0u);
}

TEST_F(SceneFileTest, LibraryEntitiesCarryBit5) {
  ASSERT_TRUE(LoadLibrary(LibraryWithFolderAndGroup()));
  const DataEntity* lamp = project_.FindRootEntity("libLamp");
  EXPECT_NE(lamp->GetFlags() & DataEntity::kFlagLibrary, 0);
  EXPECT_EQ(lamp->GetOwner(), project_.LibraryRoots()[0].get());
}

TEST_F(SceneFileTest, AnUnregisteredEntityLeavesItsFolderAndIsNotDeleted) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  ASSERT_TRUE(LoadScene(
      "level", SceneFolder("root").AddFolder(
                   SceneFolder("sub").AddEntity("lamp", LampBody("a", 1)).AddEntity("lamp", LampBody("b", 2)))));
  // The test takes ownership here, since unregistering hands the entity back without deleting it.
  // It must be unregistered before this pointer lets go at the end of the test, or the project
  // would be left with a deleted entity.
  std::unique_ptr<DataEntity> a(project_.FindRootEntity("a"));
  project_.UnregisterEntity(a.get());
  EXPECT_EQ(project_.FindRootEntity("a"), nullptr);
  EXPECT_EQ(Find("/level/sub/a"), nullptr);
  EXPECT_EQ(Power(Find("/level/sub/b")), 2.0f);
  // Had the project deleted the entity, its id would be in this list, and the pointer above would
  // delete it a second time.
  EXPECT_TRUE(factory_.destroyed.ids.empty());
  EXPECT_EQ(Power(a.get()), 1.0f);
}

TEST_F(SceneFileTest, InitialisationBudgetsReadTheProjectsClock) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  SceneFolder root("root");
  for (int i = 0; i < 5; ++i) root.AddEntity("lamp", LampBody("e" + std::to_string(i), static_cast<float>(i)));
  ASSERT_TRUE(LoadScene("level", root));
  std::uint64_t now = 1000;
  std::uint64_t step = 0;
  // Each reading moves the clock on by one step, so time passes by the number of readings and the
  // test does not depend on real speed. The step is captured by reference, and each case below can
  // change it.
  project_.SetClock([&] { return now += step; });

  const struct {
    std::uint32_t budget;
    std::uint64_t step;
    std::vector<std::uint32_t> cursors;  // after each call, the last one answering done
  } cases[] = {
      {0, 5, {5}},              // no limit
      {1, 0, {5}},              // the clock stands still
      {1, 1, {1, 2, 3, 4, 5}},  // one entity, then the budget is spent
      {3, 1, {3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "budget " << c.budget << " step " << c.step);
    // The entities are shared by all cases, so from the second case on they have already been
    // through both passes. The cursor still stops at the same places: entities that need no work
    // are counted against the budget too.
    step = c.step;
    for (const bool post : {false, true}) {
      // The cursor is the whole memory of a pass between calls. With budget 3 and step 1 the first
      // call stops at 3, and the second carries on from there through the remaining two.
      std::uint32_t cursor = 0;
      for (std::size_t call = 0; call < c.cursors.size(); ++call) {
        const bool done = post ? project_.PostInitEntities(cursor, c.budget) : project_.InitEntities(cursor, c.budget);
        EXPECT_EQ(cursor, c.cursors[call]);
        // The call that handles the last entity answers done itself, even if its budget is spent
        // at that moment; no extra empty call is needed.
        EXPECT_EQ(done, call + 1 == c.cursors.size());
      }
      // Done stays done, and reads no clock.
      const std::uint64_t before = now;
      EXPECT_TRUE(post ? project_.PostInitEntities(cursor, c.budget) : project_.InitEntities(cursor, c.budget));
      EXPECT_EQ(now, before);
    }
  }
}

TEST_F(SceneTest, EachPassRunsOncePerEntityAndTheFirstCallResolvesGroupsEvenWithoutEntities) {
  const EntityTemplate& t = Template("node");
  EntityGroup group;
  group.memberPaths.resize(1);
  group.memberPaths[0].Parse("first", 5);
  project_.Groups().Add(&group, mirel::RegisterById | mirel::RegisterByName);
  std::uint32_t cursor = 0;
  // There are no entities yet, so nothing is initialised, but the group is still resolved.
  EXPECT_TRUE(project_.InitEntities(cursor, 0));
  ASSERT_EQ(group.members.size(), 1u);
  // A member path that finds nothing keeps its place as a null, so members stay in step with
  // memberPaths and users of a group must expect nulls.
  EXPECT_EQ(group.members[0], nullptr);

  Counting first(t), second(t);
  first.SetName("first");
  project_.Entities().Add(&first, mirel::RegisterById | mirel::RegisterByName);
  project_.Entities().Add(&second, mirel::RegisterById | mirel::RegisterByName);
  // Initialised by hand before the project gets to it. The pass must notice and skip it, or its
  // count would reach 2.
  second.Init();
  cursor = 0;
  EXPECT_TRUE(project_.InitEntities(cursor, 0));
  // The null from the first run has been replaced, not followed by a second entry, so resolving
  // starts from an empty list.
  EXPECT_EQ(group.members, (std::vector<Entity*>{&first}));
  // A second run from a later cursor resolves nothing and initialises nobody again.
  group.members.clear();
  // The cursor is past both entities now. Only a call that starts at 0 resolves groups, which is
  // why the cursor was reset by hand before the previous one.
  EXPECT_TRUE(project_.InitEntities(cursor, 0));
  EXPECT_TRUE(group.members.empty());
  cursor = 0;
  EXPECT_TRUE(project_.PostInitEntities(cursor, 0));
  cursor = 0;
  // Started from 0 again, so both entities are visited a second time; the counts below show that
  // they were not run again.
  EXPECT_TRUE(project_.PostInitEntities(cursor, 0));
  EXPECT_EQ(first.inits, 1);
  EXPECT_EQ(second.inits, 1);
  EXPECT_EQ(first.postInits, 1);
  EXPECT_EQ(second.postInits, 1);
}

TEST_F(SceneFileTest, ReferenceReadersResolveThroughTheScene) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  testkit::SceneBody holder;
  holder.name = "H";
  // The second argument of Header marks entries that carry a name, so each path is preceded by
  // one. The middle path is deliberately one that finds nothing.
  holder.params = {std::nullopt, SceneWriter()
                                     .Header(3, true)
                                     .Name("one")
                                     .Path("/level/sub/a")
                                     .Name("two")
                                     .Path("/level/sub/nothing")
                                     .Name("three")
                                     .Path("b")
                                     .bytes};
  testkit::SceneBody single;
  single.name = "S";
  single.params = {std::nullopt, SceneWriter().Header(1).Path("/level/nowhere/a").bytes};
  ASSERT_TRUE(LoadScene(
      "level",
      SceneFolder("root")
          .AddFolder(SceneFolder("sub").AddEntity("lamp", LampBody("a", 1)).AddEntity("lamp", LampBody("b", 2)))
          .AddEntity("holder", testkit::WriteEntityBody(holder))
          .AddEntity("holder", testkit::WriteEntityBody(single))));
  const DataEntity& h = *project_.FindRootEntity("H");
  const DataEntity& s = *project_.FindRootEntity("S");
  Entity* a = kiv::Cast<Entity>(Find("/level/sub/a"));
  Entity* b = kiv::Cast<Entity>(Find("b"));

  std::vector<std::pair<kiv::String, Entity*>> list;
  EntityParamReader::ReadList(h, list, "Targets", true);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], std::make_pair(kiv::String("one"), a));
  // An unresolved entry keeps its name and its place with a null entity, so the result has as many
  // entries as the parameter.
  EXPECT_EQ(list[1], std::make_pair(kiv::String("two"), static_cast<Entity*>(nullptr)));
  EXPECT_EQ(list[2], std::make_pair(kiv::String("three"), b));

  list.clear();
  EntityParamReader::ReadList(h, list, "Targets", false);
  // Without names the three targets give a single pair, the first target under an empty name.
  EXPECT_EQ(list, (std::vector<std::pair<kiv::String, Entity*>>{{kiv::String(), a}}));
  list.clear();
  EntityParamReader::ReadList(s, list, "Targets", false);
  // In this form an unresolved target adds nothing at all, unlike the named form, which adds a
  // null.
  EXPECT_TRUE(list.empty());

  // Starts out non-null so that the next check can tell a reference that was reset from one that
  // was left alone.
  Entity* ref = b;
  EntityParamReader::ReadRef(s, ref, "Targets");
  // The parameter is there but its path finds nothing, which clears the reference. A parameter
  // that is absent, as "Items" is below, leaves it unchanged.
  EXPECT_EQ(ref, nullptr);
  EntityParamReader::ReadRef(h, ref, "Targets");
  // Of the three targets listed under the parameter, a single reference takes the first.
  EXPECT_EQ(ref, a);
  // A missing parameter leaves the reference alone.
  EntityParamReader::ReadRef(h, ref, "Items");
  EXPECT_EQ(ref, a);
}

TEST_F(SceneFileTest, ClearingAFolderReleasesPlainRecordsToo) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  ASSERT_TRUE(LoadScene(
      "level", SceneFolder("root").AddEntity("plain", LampBody("r1", 1)).AddEntity("plain", LampBody("r2", 2))));
  // Plain records come from the same factory as lamps, so their destruction is recorded in the
  // same list that is checked at the end.
  ASSERT_EQ(factory_.made, 2);
  const std::uint32_t r1 = project_.FindRootEntity("r1")->GetInstanceId();
  const std::uint32_t r2 = project_.FindRootEntity("r2")->GetInstanceId();
  project_.UnloadAll();
  // Each id must appear exactly once: the folder has to release records that are not of type
  // Entity, and release them a single time.
  EXPECT_EQ(factory_.destroyed.ids, (std::multiset<std::uint32_t>{r1, r2}));
}
