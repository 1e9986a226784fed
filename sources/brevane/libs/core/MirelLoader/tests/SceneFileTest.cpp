// Reading template libraries and scene files: library folders chosen by mask, announced counts
// against the nodes really there, skipped records, stray node bytes, long paths, children blocks,
// and damaged files, which stop their load cleanly.
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "mirel/SceneRecords.h"
#include "mirel/SceneTree.h"
#include "testkit/LittleEndian.h"

using testkit::SceneChildren;
using testkit::SceneFolder;

namespace {

// A library with one folder record of the given mask flags, holding the entity "libLamp".
std::string LibraryWithFolder(std::uint32_t flags) {
  // The loaded entity is found as /lib/libLamp: the path starts with the scene file's name "lib",
  // not with its root folder "libRoot".
  return TestLibrary()
      .AddFolder(flags,
                 testkit::WriteSceneFile("lib", SceneFolder("libRoot").AddEntity("lamp", LampBody("libLamp", 1))))
      .Bytes();
}

}  // namespace

// A folder left out by the mask is no error, so LoadLibrary succeeds in each row. 5 & 4 = 4 loads,
// 5 & 2 = 0 does not, and flags of 0 never match, even against a mask with all bits set.
TEST_F(SceneFileTest, LibraryFoldersLoadWhenTheirFlagsShareABitWithTheMask) {
  const struct {
    std::uint32_t flags, mask;
    bool loaded;
  } cases[] = {
      {0, 0xFFFFFFFFu, false}, {1, 0, false}, {5, 4, true}, {5, 2, false}, {0x80000000u, 0x80000001u, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " mask " << c.mask);
    ASSERT_TRUE(LoadLibrary(LibraryWithFolder(c.flags), c.mask));
    EXPECT_EQ(project_.LibraryRoots().size(), c.loaded ? 1u : 0u);
    EXPECT_EQ(project_.FindRootEntity("libLamp") != nullptr, c.loaded);
    // Power gives -1 when Find comes back empty, so one line covers both outcomes.
    EXPECT_EQ(Power(Find("/lib/libLamp")), c.loaded ? 1.0f : -1.0f);
    // The templates come with the library whatever the mask.
    EXPECT_NE(project_.FindEntityTemplate("holder"), nullptr);
  }
}

TEST_F(SceneFileTest, ValueTypesAndTemplatesAreReadInLibraryOrder) {
  testkit::TemplateLibraryWriter library;
  // A parameter names its value type by position in the library: 0 is "mode", 1 is "small". Types
  // therefore have to be added in the order the templates count on.
  library.AddValueType(kKindEnum, "mode", 0, {"alpha", "beta", "alpha"})
      .AddValueType(kKindNumber, "small", kStorageInt8)
      .AddTemplate("switch", {{"Mode", 0}, {"Count", 1}}, true)
      .AddTemplate("switch", {{"Count", 1}});
  const std::uint32_t before = project_.GetLastInstanceId();
  ASSERT_TRUE(LoadLibrary(library.Bytes()));

  // Value types are found without regard to case: the library spells this one "mode".
  const std::shared_ptr<ValueType> mode = project_.FindValueType("MODE");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->kind, kKindEnum);
  // A name given twice keeps its later position.
  EXPECT_EQ(mode->valueNames.Find("alpha")->value, 2);
  EXPECT_EQ(mode->valueNames.Find("beta")->value, 1);
  EXPECT_EQ(project_.FindValueType("small")->storage, kStorageInt8);

  // A template name given twice finds the later template; each took the next id.
  const EntityTemplate* found = project_.FindEntityTemplate("switch");
  ASSERT_NE(found, nullptr);
  // The two templates take before + 1 and before + 2, so the value types ahead of them use up no
  // ids.
  EXPECT_EQ(found->instanceId, before + 2);
  EXPECT_FALSE(found->flag);
  ASSERT_EQ(found->params.size(), 1u);
  EXPECT_EQ(found->params[0]->type, project_.FindValueType("small"));
}

TEST_F(SceneFileTest, AnnouncedCountsDecideTheRecordsAndEveryKindStaysWithinItsArray) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  // Two sub-folders and one entity announced; one 'f' and two 'e' nodes carried.
  SceneFolder root("root");
  // The announced numbers add up to 2 + 1 = 3, and that sum decides how many nodes are read:
  // first, a and b. Which kinds they turn out to be is settled node by node.
  root.AddFolder(SceneFolder("first").AddEntity("lamp", LampBody("inner", 3)))
      .AddEntity("lamp", LampBody("a", 1))
      .Announce(2, 1, 0, 0, 0);
  // The announced three nodes are read; the fourth is never reached.
  root.AddEntity("lamp", LampBody("b", 2)).AddEntity("lamp", LampBody("never", 9));
  ASSERT_TRUE(LoadScene("level", root));

  const Folder& folder = project_.SceneRoots()[0]->folder;
  // The sub-folder array has the announced size of 2 although one 'f' node came. The entities,
  // announced as 1, hold the two that were read.
  ASSERT_EQ(folder.subFolders.size(), 2u);
  EXPECT_EQ(folder.subFolders[0].name, kiv::String("first"));
  // The second record stays empty but has its own id and is registered like the first.
  const Folder& empty = folder.subFolders[1];
  EXPECT_TRUE(empty.name.IsNull());
  EXPECT_EQ(empty.instanceId, folder.subFolders[0].instanceId + 1);
  EXPECT_EQ(project_.FindFolderById(empty.instanceId), &empty);
  EXPECT_EQ(project_.Folders().Size(), 2u);
  ASSERT_EQ(folder.entities.size(), 2u);
  EXPECT_EQ(Power(Find("/level/a")), 1.0f);
  EXPECT_EQ(Power(Find("/level/b")), 2.0f);
  EXPECT_EQ(Find("/level/never"), nullptr);
  EXPECT_EQ(Power(Find("/level/first/inner")), 3.0f);
}

// In the first three rows the announced total lets a node be read whose own kind was announced as
// 0. The "node count" row promises 65535 nodes and carries one, so the reader runs out of data.
TEST_F(SceneFileTest, MoreNodesOfAKindThanAnnouncedStopTheLoad) {
  ASSERT_TRUE(LoadLibrary(LibraryWithFolder(1)));
  const struct {
    const char* kind;
    SceneFolder folder;
  } cases[] = {
      {"sub-folder", SceneFolder("root").AddFolder(SceneFolder("f")).Announce(0, 1, 0, 0, 0)},
      {"group", SceneFolder("root").AddGroup("g", {"a"}).Announce(0, 1, 0, 0, 0)},
      {"table", SceneFolder("root").AddTable("t", {"a"}, {"b"}, {7}).Announce(0, 0, 1, 0, 0)},
      {"node count", SceneFolder("root").AddEntity("lamp", LampBody("a", 1)).Announce(0, 0, 65535, 0, 0)},
      {"movie", SceneFolder("root").AddNode('m', "anything")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The log is emptied for each row, or the lines of the row before would satisfy these checks.
    log_.Clear();
    EXPECT_FALSE(LoadScene("level", c.folder));
    // The two messages name different things: 'root' is the folder in which the fault was met,
    // 'level' the scene as a whole.
    EXPECT_TRUE(log_.Contains("Devs: Damaged scene data in 'root'"));
    EXPECT_TRUE(log_.Contains("Devs: Scene 'level' is damaged and is not loaded"));
    EXPECT_TRUE(project_.SceneRoots().empty());
    // The sum is 0 only when each of the three registries is empty, so nothing of the damaged
    // scene stays registered.
    EXPECT_EQ(project_.Groups().Size() + project_.Tables().Size() + project_.Folders().Size(), 0u);
    // What the library registered stays whole.
    EXPECT_EQ(project_.Entities().Size(), 1u);
    EXPECT_EQ(Power(Find("/lib/libLamp")), 1.0f);
  }
}

TEST_F(SceneFileTest, RecordsWithoutAnEntitySkipTheirBodyAndChildren) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  SceneChildren nested;
  // Children two levels deep, so that skipping a record also has to get past a block inside a
  // block. "kept" behind them is read properly only if the reader stops at exactly the right byte.
  nested.AddEntity("lamp", LampBody("deep", 4), SceneChildren().AddEntity("lamp", LampBody("deeper", 5)));
  SceneFolder root("root");
  root.AddEntity("nowhere", LampBody("lost", 1), nested)
      .AddEntity("refused", LampBody("refusedOne"), nested)
      .AddEntity("lamp", LampBody("kept", 2));
  ASSERT_TRUE(LoadScene("level", root));
  const Folder& folder = project_.SceneRoots()[0]->folder;
  // A skipped record leaves no empty place in the folder's entities.
  ASSERT_EQ(folder.entities.size(), 1u);
  EXPECT_EQ(Power(folder.entities[0].get()), 2.0f);
  // One entity was made in all, so the lamps inside the skipped blocks were not built either.
  EXPECT_EQ(factory_.made, 1);
  EXPECT_FALSE(log_.Contains("Devs:"));
}

TEST_F(SceneFileTest, EntitiesAndPlainRecordsStepOverTheirChildrenBlock) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  // An entity steps over it itself; a plain record's block is stepped over by its folder.
  const struct {
    const char* kind;
    const char* holder;
  } cases[] = {{"lamp", "parent"}, {"plain", "root"}};
  for (const auto& [kind, holder] : cases) {
    SCOPED_TRACE(kind);
    log_.Clear();
    SceneChildren children;
    // The block mixes a child with its own children, a node that is not an entity and a child of a
    // kind the library does not have. Just the 'g' leads to a message.
    children.AddEntity("lamp", LampBody("child", 7), SceneChildren().AddEntity("lamp", LampBody("grandchild", 8)))
        .AddOther('g')
        .AddEntity("nowhere", LampBody("x"));
    SceneFolder root("root");
    root.AddEntity(kind, LampBody("parent", 1), children).AddEntity("lamp", LampBody("next", 2));
    ASSERT_TRUE(LoadScene("level", root));
    EXPECT_EQ(Power(Find("/level/parent")), 1.0f);
    EXPECT_EQ(Power(Find("/level/next")), 2.0f);
    // Only a prefab keeps children.
    EXPECT_EQ(Find("/level/parent/child"), Find("/level/parent"));
    EXPECT_EQ(project_.Entities().Size(), 2u);
    EXPECT_EQ(log_.Count("Only entity must be as child"), 1u);
    EXPECT_TRUE(log_.Contains(std::string("Devs: Illegal node type found in folder '") + holder +
                              "' - 'g'. Only entity must be as child"));
  }
}

TEST_F(SceneFileTest, AStrayNodeByteIsLoggedAndTakesOneAnnouncedNode) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  SceneFolder root("root");
  // Two nodes are announced and three carried. 'x' uses up the first place and "first" the second,
  // so "second" is never reached.
  root.AddNode('x')
      .AddEntity("lamp", LampBody("first", 1))
      .AddEntity("lamp", LampBody("second", 2))
      .Announce(0, 2, 0, 0, 0);
  ASSERT_TRUE(LoadScene("level", root));
  EXPECT_TRUE(log_.Contains("Devs: Illegal node type found in folder 'root' - 'x'"));
  // The longer wording belongs to children blocks; directly in a folder the line ends after the
  // node's letter.
  EXPECT_FALSE(log_.Contains("Only entity"));
  EXPECT_EQ(Power(Find("/level/first")), 1.0f);
  EXPECT_EQ(Find("/level/second"), nullptr);
}

TEST_F(SceneFileTest, GroupsAndTableNodesKeepTheirPathsAndCells) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  // A path text of 3000 bytes names a folder whose name is nearly as long.
  const std::string longName(2985, 'n');
  const std::string longPath = "/level/" + longName + "/lamp";
  // 7 for "/level/", 2985 for the name and 5 for "/lamp" make 2997; the "///" added in the group
  // brings the text to 3000. The closing slashes add no parts, so the path still counts three
  // components.
  ASSERT_EQ(longPath.size(), 2997u);
  SceneFolder root("root");
  root.AddFolder(SceneFolder(longName).AddEntity("lamp", LampBody("lamp", 6)))
      .AddEntity("lamp", LampBody("a", 1))
      .AddEntity("lamp", LampBody("c", 3))
      .AddGroup("lights", {"/level/a", "/level/missing", "/level/c", longPath + "///"})
      .AddTable("grid", {"/level/a", "/level/nothing"}, {"/level/c", "a", "/level/a"}, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(LoadScene("level", root));
  // Members, rows and columns are compared with live entities from here on, so the objects must
  // have been through their init first.
  InitAll();

  EntityGroup* group = project_.FindGroupByName("LIGHTS");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(project_.FindGroupById(group->instanceId), group);
  ASSERT_EQ(group->members.size(), 4u);
  EXPECT_EQ(group->members[0], Find("/level/a"));
  // A path that leads nowhere keeps its place as null, so members and memberPaths still match
  // index by index.
  EXPECT_EQ(group->members[1], nullptr);
  EXPECT_EQ(group->members[2], Find("/level/c"));
  EXPECT_EQ(Power(group->members[3]), 6.0f);
  EXPECT_EQ(group->memberPaths[3].components.Count(), 3u);

  const UNode& table = project_.SceneRoots()[0]->folder.tables[0];
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].cells, (std::vector<std::uint32_t>{1, 2, 3}));
  EXPECT_EQ(table.rows[1].cells, (std::vector<std::uint32_t>{4, 5, 6}));
  EXPECT_EQ(table.rows[0].entity, Find("/level/a"));
  EXPECT_EQ(table.rows[1].entity, nullptr);
  // The relative "a" looks for a registered root entity of that name.
  EXPECT_EQ(table.columnEntities,
            (std::vector<Entity*>{kiv::Cast<Entity>(Find("/level/c")), kiv::Cast<Entity>(Find("/level/a")),
                                  kiv::Cast<Entity>(Find("/level/a"))}));
}

// The scene holds a sub-folder, a prefab with children, a plain record with a children block, a
// group and a table, so the cuts fall inside each of these kinds of node.
TEST_F(SceneFileTest, EveryCutOfTheFilesStopsTheLoadAndKeepsWhatWasRegistered) {
  SceneChildren children;
  children.AddEntity("lamp", LampBody("child", 2), SceneChildren().AddEntity("plain", LampBody("grandchild", 3)));
  SceneFolder root("root");
  root.AddFolder(SceneFolder("sub").AddEntity("lamp", LampBody("inner", 1)))
      .AddEntity("prefab", LampBody("p"), children)
      .AddEntity("plain", LampBody("record", 4), SceneChildren().AddEntity("lamp", LampBody("dropped")))
      .AddGroup("g", {"/level/sub/inner", "p"})
      .AddTable("t", {"/level/p/child"}, {"p", "record"}, {8, 9});
  const std::string scene = testkit::WriteSceneFile("level", root);
  const std::string library = LibraryWithFolder(1);

  ASSERT_TRUE(LoadLibrary(library));
  // The loop stops short of the full size, so at least the last byte is missing each time. The
  // whole file is loaded afterwards to show that it was sound.
  for (std::size_t cut = 0; cut < scene.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_FALSE(LoadScene(scene.substr(0, cut)));
    EXPECT_TRUE(project_.SceneRoots().empty());
    // The one entity is the library's lamp. ASSERT ends the test at the first cut that breaks
    // this, since the later counts build on it.
    ASSERT_EQ(project_.Entities().Size(), 1u);
    EXPECT_EQ(project_.Folders().Size() + project_.Groups().Size() + project_.Tables().Size(), 0u);
  }
  // Everything that was made for the damaged scenes has been released.
  EXPECT_EQ(factory_.destroyed.ids.size(), static_cast<std::size_t>(factory_.made - 1));
  ASSERT_TRUE(LoadScene(scene));
  EXPECT_EQ(Power(Find("/level/p/child")), 2.0f);

  for (std::size_t cut = 0; cut < library.size(); ++cut) {
    SCOPED_TRACE(cut);
    // A new library load gives up what was there before: even at cut 0 the earlier library's lamp
    // and the entities of the scene just loaded are gone.
    EXPECT_FALSE(LoadLibrary(library.substr(0, cut)));
    EXPECT_TRUE(project_.LibraryRoots().empty());
    EXPECT_EQ(project_.Entities().Size(), 0u);
  }
}

TEST_F(SceneFileTest, InconsistentLibrariesKeepWhatWasReadBeforeTheFault) {
  const std::string good =
      testkit::WriteSceneFile("good", SceneFolder("goodRoot").AddEntity("lamp", LampBody("goodLamp", 1)));
  const std::string other =
      testkit::WriteSceneFile("other", SceneFolder("otherRoot").AddEntity("lamp", LampBody("otherLamp", 2)));

  // The second folder's size runs past the end of the file.
  EXPECT_FALSE(LoadLibrary(TestLibrary().AddFolder(1, good).AddFolder(1, other, 100000).Bytes()));
  // The first folder was complete before the fault and stays usable, although the load as a whole
  // reports failure.
  EXPECT_EQ(Power(Find("/good/goodLamp")), 1.0f);
  EXPECT_EQ(project_.FindRootEntity("otherLamp"), nullptr);

  // The second folder's size is shorter than its record: that record is damaged.
  log_.Clear();
  EXPECT_FALSE(LoadLibrary(
      TestLibrary().AddFolder(1, good).AddFolder(1, other, static_cast<std::uint32_t>(other.size() - 3)).Bytes()));
  // Folders are counted from 1 in the message.
  EXPECT_TRUE(log_.Contains("Devs: Library folder 2 of 2 is damaged"));
  EXPECT_EQ(project_.LibraryRoots().size(), 1u);
  EXPECT_EQ(project_.Entities().Size(), 1u);

  // A parameter names a value type past the two there are: the types and the first template stay.
  testkit::TemplateLibraryWriter bad;
  // The two types have positions 0 and 1, so the 2 given for "Broken" is the first one out of
  // range.
  bad.AddValueType(kKindNumber, "float", kStorageFloat)
      .AddValueType(kKindPath, "path")
      .AddTemplate("first", {{"Power", 0}})
      .AddTemplate("second", {{"Power", 0}, {"Broken", 2}})
      .AddFolder(1, good);
  log_.Clear();
  EXPECT_FALSE(LoadLibrary(bad.Bytes()));
  EXPECT_TRUE(log_.Contains("Devs: Damaged scene data in 'second'"));
  EXPECT_NE(project_.FindValueType("path"), nullptr);
  EXPECT_NE(project_.FindEntityTemplate("first"), nullptr);
  EXPECT_EQ(project_.FindEntityTemplate("second"), nullptr);
  // The good folder comes after the templates in the library, so the load stops before reaching
  // it.
  EXPECT_TRUE(project_.LibraryRoots().empty());
}

TEST_F(SceneFileTest, PrefabsNestedTooDeepStopTheLoad) {
  ASSERT_TRUE(LoadLibrary(TestLibrary().Bytes()));
  // The permitted depth has to run first: the log is not cleared between the turns, and the
  // message from the deeper scene would otherwise still be there.
  for (const int depth : {mirel::kMaxChildDepth, mirel::kMaxChildDepth + 1}) {
    SCOPED_TRACE(depth);
    SceneChildren nested;
    nested.AddEntity("lamp", LampBody("leaf", 1));
    // Each turn wraps the block in one more prefab. For a depth of 3 the result is top, p2, p1,
    // leaf, which puts three children blocks below "top".
    for (int i = 1; i < depth; ++i)
      nested = SceneChildren().AddEntity("prefab", LampBody("p" + std::to_string(i)), nested);
    const bool loaded = LoadScene("level", SceneFolder("root").AddEntity("prefab", LampBody("top"), nested));
    EXPECT_EQ(loaded, depth <= mirel::kMaxChildDepth);
    EXPECT_EQ(log_.Contains("prefabs nested too deep"), !loaded);
  }
}
