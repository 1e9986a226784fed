// The level definition on a loaded level with the real script machine: its settings (music,
// preloaded sounds, culling handed to the level scene, low-detail models, the world map's
// configurations, background), the script glue that turns script parameters into functions of the
// level's Lua state, and the script runner that calls them on behalf of their owner.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Entities/BackgroundEntity.h"
#include "Entities/LevelDef.h"
#include "Entities/MenuMap/MenuMapConfig.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/ScriptRunner.h"
#include "Script/LuaVM.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"

#include <lua.h>

namespace {

using H = testkit::LevelHarness;

// A record's parameters, in template order: name, value type and the block (or none).
struct Record {
  // The declarations go into the template and the blocks into the scene body. They are paired by
  // index, so Add is the one place that appends to them, and it appends to both.
  std::vector<std::pair<std::string, std::uint32_t>> params;
  std::vector<std::optional<std::string>> blocks;
  Record& Text(const std::string& name, std::vector<std::string> values) {
    testkit::SceneWriter w;
    // The header holds the number of values that follow; here it is taken from the list, so a text
    // parameter can carry several.
    w.Header(static_cast<std::uint32_t>(values.size()));
    for (const std::string& v : values) w.Text(v);
    return Add(name, H::kText, w.bytes);
  }
  Record& Float(const std::string& name, float v) {
    return Add(name, H::kFloat, testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, v).bytes);
  }
  Record& Bool(const std::string& name, bool v) {
    return Add(name, H::kByte, testkit::SceneWriter().Header(1).Number(testkit::kStorageInt8, v ? 1 : 0).bytes);
  }
  Record& Int(const std::string& name, int v) {
    return Add(name, H::kInt, testkit::SceneWriter().Header(1).Number(testkit::kStorageInt32, v).bytes);
  }
  // An empty string is still written and counted as a path, which lets a test place an empty entry
  // in the middle of a list.
  Record& Paths(const std::string& name, std::vector<std::string> values) {
    testkit::SceneWriter w;
    w.Header(static_cast<std::uint32_t>(values.size()));
    for (const std::string& v : values) w.Path(v);
    return Add(name, H::kPath, w.bytes);
  }
  // Written like a single text; the value type is what marks it as a script, and the glue makes
  // functions only from such parameters.
  Record& Script(const std::string& name, const std::string& text) {
    return Add(name, H::kScript, testkit::SceneWriter().Header(1).Text(text).bytes);
  }
  // Returns the record itself so that calls can be chained; the order of the chain becomes the
  // order of the template's parameters.
  Record& Add(const std::string& name, std::uint32_t type, const std::string& block) {
    params.emplace_back(name, type);
    blocks.emplace_back(block);
    return *this;
  }
};

class LevelDefTest : public testing::Test {
 protected:
  LevelDefTest() : library_(H::Library()) {}

  // Adds a record of its own template to the scene.
  void Place(const std::string& templateName, const std::string& name, const Record& record) {
    library_.AddTemplate(templateName, record.params);
    testkit::SceneBody body;
    body.name = name;
    body.params = record.blocks;
    scene_.AddEntity(templateName, testkit::WriteEntityBody(body));
  }
  // Adds the level definition and then turns library and scene into bytes. Other records must be
  // placed before this call, since later ones would not be in what was loaded.
  bool Load(const Record& definition) {
    Place("leveldef", "LevelDef", definition);
    return harness_.Load(library_.Bytes(), testkit::WriteSceneFile("level", scene_));
  }
  LevelDef& Definition() { return *LevelDef::Instance(); }
  LuaVM& Lua() { return *harness_.Level().GetLuaVM(); }
  std::string Global(const char* name) {
    // Pushes one value and pops it again, so the Lua stack is left as it was found. The text is
    // copied before the pop, because Lua guarantees the pointer only while the value is on the
    // stack. Numbers are converted too, so a counter of 2 reads as "2"; an unset global gives
    // "<nil>".
    lua_getglobal(Lua().state, name);
    const char* text = lua_tostring(Lua().state, -1);
    std::string out = text ? text : "<nil>";
    lua_pop(Lua().state, 1);
    return out;
  }

  // Declared before the harness, so messages written during loading are captured and can be
  // counted afterwards.
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
  testkit::TemplateLibraryWriter library_;
  testkit::SceneFolder scene_{"level"};
};

TEST_F(LevelDefTest, SettingsComeFromTheRecordAndNoneMeansNoName) {
  Place("Background", "bg", Record());
  ASSERT_TRUE(Load(Record()
                       .Text("LevelName", {"forest"})
                       .Text("LevelMusic", {"NONE"})
                       .Text("PreLoadedSounds", {"birds", "None", "wind"})
                       .Bool("DOFEnabled", true)
                       .Float("DOFFocusDepthCenter", 12.5f)
                       .Paths("MiniGames", {"missing", "", "bg"})
                       .Paths("Background", {"bg"})));
  LevelDef& definition = Definition();
  EXPECT_STREQ(definition.levelName.CStr(), "forest");
  EXPECT_TRUE(definition.levelMusic.IsNull());
  // Three names were given and "None" is dropped, so the list closes up and holds no null entry.
  ASSERT_EQ(definition.preloadedSounds.size(), 2u);
  EXPECT_STREQ(definition.preloadedSounds[0].CStr(), "birds");
  EXPECT_STREQ(definition.preloadedSounds[1].CStr(), "wind");
  EXPECT_TRUE(definition.dofEnabled);
  EXPECT_FLOAT_EQ(definition.dofFocusDepthCenter, 12.5f);
  EXPECT_EQ(definition.defaultEvent, -1);  // no "DefaultEvent"
  // Unresolved and wrong-class paths give null entries; empty ones are skipped.
  EXPECT_EQ(definition.miniGames, (std::vector<MiniGameConfigEntity*>{nullptr, nullptr}));
  EXPECT_EQ(definition.background, harness_.Find<BackgroundEntity>("bg"));
  // Without this, the comparison above would also pass if both sides were null.
  EXPECT_NE(definition.background, nullptr);
}

TEST_F(LevelDefTest, EachCullingNeedsAllItsValuesAndGoesToTheLevelScene) {
  // The coefficients are set before loading because the definition's distances are scaled by them
  // on the way to the scene: 100 * 2 = 200 and 8 * 0.5 = 4.
  harness_.FrameState().toggles.distantObjectDistCoeff = 2.0f;
  harness_.FrameState().toggles.distantObjectHeightPixelsCoeff = 0.5f;
  ASSERT_TRUE(Load(Record()
                       .Bool("UseDistanceCulling", true)
                       .Float("DistanceCullRadius", 3.0f)
                       .Bool("UseScreenRadiusCulling", false)
                       .Float("ScreenCullRadius", 9.0f)
                       .Bool("UseDistantObjectCulling", true)
                       .Float("DistantObjectDist", 100.0f)
                       .Float("DistantObjectHeightPixels", 8.0f)));
  LevelScene* scene = harness_.Level().GetLevelScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->camera, &harness_.Level().GetMainCamera());
  // Distance culling lacks its distance: untouched. Screen culling is off. Distant objects: flag 4.
  EXPECT_EQ(scene->flags, 1u | kiv::scene::RenderQueue::kSizeCulling);
  // An incomplete or disabled culling hands over nothing at all: neither the radius of 3 nor the 9
  // given in the record arrives.
  EXPECT_EQ(scene->smallRadius, 0.0f);
  EXPECT_EQ(scene->minSize, 0.0f);
  EXPECT_FLOAT_EQ(scene->sizeFarDistance, 200.0f);
  EXPECT_FLOAT_EQ(scene->farMinSize, 4.0f);
}

TEST_F(LevelDefTest, LowDetailMultipliersNeedTheFirstAndServeOnlyTheListedModels) {
  ASSERT_TRUE(Load(Record().Float("lowLOD2mult", 0.5f).Text("lowModels", {"Tree_A", "rock"})));
  LevelDef& definition = Definition();
  float out[3] = {7, 7, 7};
  // The listed name is "Tree_A", so the match ignores case. A listed model gets its multipliers
  // written even when they are all still 0, which is why the 7s disappear.
  definition.GetLowLodMultipliers(kiv::String("tree_a"), out);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);  // "lowLOD2mult" without "lowLOD1mult" is not read
  float unlisted[3] = {7, 7, 7};
  definition.GetLowLodMultipliers(kiv::String("bush"), unlisted);
  // For a model that is not in the list the output is left untouched, so the caller must fill it
  // with its own defaults first.
  EXPECT_EQ(unlisted[1], 7.0f);
}

TEST_F(LevelDefTest, AllThreeLowDetailMultipliersAreReadWithTheFirst) {
  // The second multiplier is left out on purpose: once the first is present, each of the others is
  // read by itself and a gap does not stop the third.
  ASSERT_TRUE(Load(Record().Float("lowLOD1mult", 1.5f).Float("lowLOD3mult", 3.5f).Text("lowModels", {"rock"})));
  float out[3] = {7, 7, 7};
  Definition().GetLowLodMultipliers(kiv::String("ROCK"), out);
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], 0.0f);  // absent: stays 0
  EXPECT_EQ(out[2], 3.5f);
}

TEST_F(LevelDefTest, TheWorldMapKeepsTheLaterOfTwoConfigurationsWithOneLocationNumber) {
  Place("MenuMapConfig", "first", Record().Text("Location", {"vqt"}));
  Place("MenuMapConfig", "second", Record().Text("Location", {"VQT"}));
  Place("MenuMapConfig", "other", Record().Text("Location", {"dnw"}));
  ASSERT_TRUE(Load(Record()
                       .Bool("MenuLevel", true)
                       .Paths("LocationConfigArray", {"first", "", "other", "second", "nowhere"})
                       .Float("MissionAnimationDuration", 2.0f)));
  auto* first = harness_.Find<MenuMapConfig>("first");
  auto* second = harness_.Find<MenuMapConfig>("second");
  auto* other = harness_.Find<MenuMapConfig>("other");
  // Created because "MenuLevel" is set; it has to be checked before the reference below is taken.
  ASSERT_NE(Definition().menuLevel, nullptr);
  const MenuLevelConfig& menu = *Definition().menuLevel;
  // The location text is turned into a number that ignores case, so "vqt" and "VQT" both give 3.
  // "second" stands later in the array and replaces "first"; the empty path and "nowhere" leave no
  // entry.
  EXPECT_EQ(menu.locationConfigs, (std::map<std::int32_t, MenuMapConfig*>{{1, other}, {3, second}}));
  EXPECT_NE(first, second);
  EXPECT_FLOAT_EQ(menu.missionAnimationDuration, 2.0f);
  // The record does not give this duration, so the default remains.
  EXPECT_FLOAT_EQ(menu.starsObtainingGapDuration, 0.35f);
  // The index in the message counts from 0, and the empty path is the second entry of the array.
  EXPECT_EQ(log_.Count("Empty path to location config (index - 1)."), 1u);
  EXPECT_EQ(log_.Count("[LevelDef] Didn't find param 'MainCharacterConfigsList'."), 1u);
}

TEST_F(LevelDefTest, ScriptParametersBecomeFunctionsNamedAfterTheirOwner) {
  Place("Door", "Door-1",
        Record()
            .Script("OnStart", "opened = (opened or 0) + 1")
            .Script("OnEnter", " entered_by = who")
            .Script("Empty", "")
            .Script("Broken", "this is not lua")
            .Float("Width", 2.0f));
  ASSERT_TRUE(Load(Record().Script("Initialize", "initialised = 'yes'").Script("GlobalScript", "global_ran = 'yes'")));
  Entity* door = harness_.Find<Entity>("Door-1");
  ASSERT_NE(door, nullptr);

  ScriptRunner runner(nullptr, &Lua());
  // The last argument names the parameters of single functions: "OnEnter" takes "who", while the
  // others take none.
  LevelDef::GenerateScriptGlue(runner, door, door, {{kiv::String("OnEnter"), kiv::String("who")}});
  EXPECT_EQ(runner.owner, door);
  // A dash cannot stand in a Lua identifier, so "Door-1" appears as "Door_1". The instance id at
  // the end keeps the functions of entities with equal names apart.
  const std::string prefix = "X_Door_1_" + std::to_string(door->GetInstanceId());
  // "OnStart", "OnEnter" and "Broken" make three; "Width" is a number and is passed over. The
  // script that fails to compile keeps its entry, marked with -1.
  EXPECT_EQ(runner.functions.size(), 3u);  // the empty script defines nothing
  EXPECT_EQ(runner.functions.count(kiv::String("Empty")), 0u);
  EXPECT_EQ(runner.functions.at(kiv::String("Broken")), -1);  // does not compile
  // The functions are also Lua globals under their long name, while the runner finds them by the
  // bare parameter name.
  lua_getglobal(Lua().state, (prefix + "_OnStart").c_str());
  EXPECT_TRUE(lua_isfunction(Lua().state, -1));
  lua_pop(Lua().state, 1);

  EXPECT_TRUE(runner.CallFunction(kiv::String("OnStart")));
  EXPECT_TRUE(runner.CallFunction(kiv::String("onstart")));  // parameter names ignore case
  // The first call gives 0 + 1 and the second 1 + 1, so both spellings reached the same function.
  EXPECT_EQ(Global("opened"), "2");
  // The argument list: the function takes "who", called here from Lua with a value.
  ASSERT_EQ(Lua().DoString(kiv::String((prefix + "_OnEnter('runner')").c_str())), 0);
  EXPECT_EQ(Global("entered_by"), "runner");

  // The level's own script: "Initialize" when a run begins, the global script on request.
  Definition().RunInitialize();
  Definition().RunGlobalScript();
  EXPECT_EQ(Global("initialised"), "yes");
  EXPECT_EQ(Global("global_ran"), "yes");
}

// The owner a script runs for, as the script sees it.
LuaVM* g_vm = nullptr;
// Called by Lua as a plain function, so it cannot reach the fixture and goes through the global
// pointer. It pushes "none" when there is no slot or no owner, and returns 1, the number of
// results left on the stack.
int OwnerName(lua_State* lua) {
  ScriptSlot* slot = g_vm ? g_vm->CurrentSlot() : nullptr;
  Entity* owner = slot ? slot->GetOwner() : nullptr;
  lua_pushstring(lua, owner ? owner->GetName().CStr() : "none");
  return 1;
}

TEST_F(LevelDefTest, TheRunnerCallsOnlyKnownFunctionsAndSetsTheirOwner) {
  Place("Door", "gate", Record().Script("OnOpen", "seen_owner = OwnerName()"));
  ASSERT_TRUE(Load(Record()));
  // Must be set before any script calls OwnerName, and is cleared at the end of the test because
  // the machine goes away with the harness.
  g_vm = &Lua();
  Lua().RegisterFunction(kiv::String("OwnerName"), OwnerName);
  Entity* gate = harness_.Find<Entity>("gate");
  ScriptRunner runner(nullptr, &Lua());
  LevelDef::GenerateScriptGlue(runner, gate, gate, {});
  // Stands for a script that did not compile, with the same mark the glue leaves for one.
  runner.functions[kiv::String("Gone")] = -1;

  EXPECT_FALSE(runner.CallFunction(kiv::String()));
  EXPECT_FALSE(runner.CallFunction(kiv::String("Unknown")));
  EXPECT_FALSE(runner.CallFunction(kiv::String("Gone")));
  // None of the three refused calls ran the script; otherwise the global would hold a text by now.
  EXPECT_EQ(Global("seen_owner"), "<nil>");
  // Clears the current owner first, so the "gate" seen below can come only from the call itself.
  Lua().SetOwner(nullptr);
  EXPECT_TRUE(runner.CallFunction(kiv::String("OnOpen")));
  EXPECT_EQ(Global("seen_owner"), "gate");
  g_vm = nullptr;
}

}  // namespace
