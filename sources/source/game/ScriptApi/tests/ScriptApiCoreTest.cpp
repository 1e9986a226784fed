// The core script functions on a loaded scene with folders, groups, a movie and markers, called
// from Lua as level scripts call them: registration and the prelude, entity references, folder and
// group contents with their filter, switching targets, wait times, turning and looking, movies,
// attachments and stopping a breakable's scripts.
#include <gtest/gtest.h>

#include <lua.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "testkit/CharacterLevel.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Marker.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/ScriptRunner.h"
#include "ScriptApi/ScriptApi.h"
#include "ScriptApiTestBase.h"
#include "Script/LuaVM.h"
#include "core/Quaternion.h"
#include "mirel/Movie.h"
#include "testkit/LevelHarness.h"
#include "testkit/LogCapture.h"
#include "testkit/SceneWriter.h"

namespace {

using script_test::Number;
using script_test::RunLua;
using script_test::Text;

// The scene: markers at the root ("lamp" at the origin, "ahead" 10 m along -y, "side" 10 m along
// +x and 5 up), the folder "props" ("Lamppost", "crate", its group "props" of
// "barrel", and the sub-folder "inner" with "LAMP_shade" and "barrel"), the group "lights"
// ("lamp", "Lamppost", a path that finds nothing) and the movie "intro" (0 to 1000 ms).
class CoreScriptTest : public testing::Test {
 protected:
  // Each test calls this first, as the helpers below need a loaded level. It returns void because
  // ASSERT_TRUE can only leave a void function; after a failed load the test itself still goes on.
  void Load() {
    testkit::TemplateLibraryWriter library = testkit::LevelHarness::Library();
    library.AddTemplate("Marker");
    testkit::SceneFolder root("level");
    testkit::LevelHarness::AddLevelDef(root);
    // These three stand outside every sub-folder. From "lamp" at the origin, "ahead" lies exactly
    // on the forward axis and "side" at a right angle to it, which gives the angle and distance
    // tests round numbers.
    root.AddEntity("Marker", Body("lamp", 0, 0, 0))
        .AddEntity("Marker", Body("ahead", 0, -10, 0))
        .AddEntity("Marker", Body("side", 10, 0, 5));
    testkit::SceneFolder inner("inner");
    inner.AddEntity("Marker", Body("LAMP_shade", 1, 0, 0)).AddEntity("Marker", Body("barrel", 2, 0, 0));
    testkit::SceneFolder props("props");
    // The group shares its name with the folder, to show which one a reference picks. Its one
    // member, "barrel", lives in the sub-folder and not in the folder itself, so tests can tell
    // group members from direct contents.
    props.AddEntity("Marker", Body("Lamppost", 0, 1, 0))
        .AddEntity("Marker", Body("crate", 0, 2, 0))
        .AddGroup("props", {"barrel"})
        .AddFolder(inner);
    root.AddFolder(props).AddGroup("lights", {"lamp", "Lamppost", "nowhere"});
    testkit::MovieWriter movie("intro", 30, 0, 1000, false);
    root.AddNode('m', movie.Body());
    ASSERT_TRUE(harness_.Load(library.Bytes(), testkit::WriteSceneFile("level", root)));
  }
  static std::string Body(const char* name, float x, float y, float z) {
    testkit::SceneBody body;
    body.name = name;
    body.position[0] = x;
    body.position[1] = y;
    body.position[2] = z;
    return testkit::WriteEntityBody(body);
  }
  // Valid only after Load, since it follows the level's pointer without a test.
  LuaVM& Vm() { return *harness_.Level().GetLuaVM(); }
  GameEntity* Get(const char* name) { return harness_.Find<GameEntity>(name); }
  // A missing entity gives -1 and not 0, because 0 is what the script functions answer for
  // nothing; otherwise a misspelt name in a test could match a failed lookup.
  double Id(const char* name) { return Get(name) ? Get(name)->GetInstanceId() : -1; }
  // The ids of a Lua table global, in index order.
  std::vector<double> Ids(const char* global) {
    std::vector<double> ids;
    lua_State* lua = Vm().state;
    lua_getglobal(lua, global);
    // A soft check, since a function that returns a value cannot use the fatal one. The loop tests
    // the type again, so a global that is no table is reported and read as empty.
    EXPECT_TRUE(lua_istable(lua, -1)) << global;
    // Lua arrays start at 1 and end at the first nil. Each round pops the value it read, and the
    // table itself is popped after the loop, so the stack is left as it was found.
    for (int i = 1; lua_istable(lua, -1); ++i) {
      lua_rawgeti(lua, -1, i);
      if (lua_isnil(lua, -1)) {
        lua_pop(lua, 1);
        break;
      }
      ids.push_back(lua_tonumber(lua, -1));
      lua_pop(lua, 1);
    }
    lua_pop(lua, 1);
    return ids;
  }

  // Declared before the harness, so it is built first and destroyed last and spans the whole life
  // of the level.
  testkit::LogCapture log_;
  testkit::LevelHarness harness_;
};

// The script names in the order in which they must be registered; the test compares them position
// by position, so moving an entry fails even if the set stays the same.
const std::vector<std::string> kCoreOrder = {
    "Print",          "StopScript",          "GetEntityId",  "GetFolderContents", "GetGroupContents", "Enable",
    "Disable",        "IsEnabled",           "IsVisible",    "GetWaitTime",       "GetDistance",      "Rotate",
    "Align",          "IsLookingAt",         "PlayMovie",    "PauseMovie",        "SetMovieTime",     "SetMovieLoop",
    "OnWait",         "StartDialog",         "IsDialogOpen", "ShowMessage",       "HideMessage",      "EndLevel",
    "CheckMovieTime", "IsTimeSpeedChanging", "AttachEntity", "DetachEntity"};

// Entries that start with an underscore belong to functions that scripts reach through a wrapper
// of the same name without it.
const std::vector<std::string> kGameOrder = {"ShowHUD",
                                             "HideHUD",
                                             "Show",
                                             "Hide",
                                             "LookAt",
                                             "StartLookAt",
                                             "StopLookAt",
                                             "_StartSlowMotion",
                                             "_StopSlowMotion",
                                             "SetFogColor",
                                             "SetFogDepth",
                                             "EnableFog",
                                             "SetDistanceCulling",
                                             "SetScreenRadiusCulling",
                                             "SetUniformFloat",
                                             "SetPostFX",
                                             "SetCameraTarget",
                                             "SetCameraSpeedFactor",
                                             "SetDefaultVignette",
                                             "Autopilot",
                                             "ShowSkipEndRaceButton",
                                             "SetCamera",
                                             "SetMenuCamera",
                                             "SetCameraNear",
                                             "SetCameraFar",
                                             "SetCameraFarImmediate",
                                             "ShakeCamera",
                                             "FadeOut",
                                             "FadeIn",
                                             "SetSubMaterial",
                                             "SetAllMaterials",
                                             "PlayTexAnim",
                                             "PlayAnim",
                                             "PlayAnimI",
                                             "PlayAnimNI",
                                             "ChangeAnim",
                                             "ChangeAnimI",
                                             "ChangeAnimNI",
                                             "PauseAnim",
                                             "ResumeAnim",
                                             "SetAnimSpeed",
                                             "SetTexAnimSpeed",
                                             "SetAnimTime",
                                             "GetAnimDuration",
                                             "PlayMusic",
                                             "StopMusic",
                                             "PlaySound",
                                             "StopSound",
                                             "GetSoundDuration",
                                             "GetMusicDuration",
                                             "CheckAnimTime",
                                             "SetMusicVolumePercent",
                                             "StartMusicTrack",
                                             "StopMusicTrack",
                                             "EnableMotionDevice",
                                             "Buddies_EnableFollowing",
                                             "MainCharacter_Jump",
                                             "MainCharacter_EnableInput",
                                             "MainCharacter_Fall",
                                             "MainCharacter_Damage",
                                             "MainCharacter_Death",
                                             "MainCharacter_Complete",
                                             "BonusLevel_Complete",
                                             "CinematicStart",
                                             "CinematicEnd",
                                             "OnTriggerLastRoadSignGimmick",
                                             "EnableSequenceCamera",
                                             "DisableSequenceCamera",
                                             "TransformMovie",
                                             "TransformEntity",
                                             "AllowMiniGamesTriggering",
                                             "StartMiniGame",
                                             "SetCameraDisableTime",
                                             "SetCameraGameplayFreeze",
                                             "ShowNextStateLabel",
                                             "IsLastLap",
                                             "SetCameraZoomOut",
                                             "ShowTutoriaPopup",
                                             "ShowBoosterTutoriaPopup",
                                             "HideTutoriaPopup",
                                             "ShowTutoriaTapHint",
                                             "ShowGimmickTutorialPopup",
                                             "TimeOverride",
                                             "OverrideSkillActivation"};

// The global names of a state.
std::set<std::string> Globals(lua_State* lua) {
  std::set<std::string> names;
  // A nil key asks lua_next for the first entry. After that each call takes the previous key from
  // the stack and replaces it with the next pair.
  lua_pushnil(lua);
  while (lua_next(lua, LUA_GLOBALSINDEX) != 0) {
    // Pops just the value; the key must stay on top for the next step.
    lua_pop(lua, 1);
    // The type is tested before the conversion because lua_tostring changes a number key in place,
    // which would confuse lua_next.
    if (lua_type(lua, -1) == LUA_TSTRING) names.insert(lua_tostring(lua, -1));
  }
  return names;
}

// Compares the names first, then watches the set of globals grow step by step, so that a function
// that is missing, doubled or left over shows as a wrong count.
TEST(ScriptApiRegistration, BothSetsRegisterInOrderAndThePreludeRunsTwiceWithoutChange) {
  // These two are fatal because the loops below index the lists by the API's counts and would read
  // past the end of a shorter list.
  ASSERT_EQ(kCoreOrder.size(), static_cast<std::size_t>(ScriptApi::kCoreFunctionCount));
  ASSERT_EQ(kGameOrder.size(), static_cast<std::size_t>(ScriptApi::kGameFunctionCount));
  for (int i = 0; i < ScriptApi::kCoreFunctionCount; ++i) EXPECT_EQ(ScriptApi::CoreFunctionName(i), kCoreOrder[i]);
  for (int i = 0; i < ScriptApi::kGameFunctionCount; ++i) EXPECT_EQ(ScriptApi::GameFunctionName(i), kGameOrder[i]);

  LuaVM vm;
  // The Lua library's own names are recorded first, so the later counts measure just what the
  // registration adds.
  const std::set<std::string> before = Globals(vm.state);
  ScriptApi::RegisterCoreFunctions(vm);
  const std::set<std::string> afterCore = Globals(vm.state);
  for (const std::string& name : kCoreOrder) EXPECT_TRUE(afterCore.count(name)) << name;
  // These four are no C functions from the list; they come from the prelude, which is Lua code.
  for (const char* name : {"Wait", "ShowDialog", "StartSlowMotion", "StopSlowMotion"})
    EXPECT_TRUE(afterCore.count(name) && !before.count(name)) << name;
  // An exact total: 28 core names plus the 4 of the prelude make 32 more than before. A helper
  // global leaked by the prelude would break it.
  EXPECT_EQ(afterCore.size(), before.size() + kCoreOrder.size() + 4);

  ScriptApi::RegisterGameFunctions(vm);
  const std::set<std::string> afterGame = Globals(vm.state);
  // The game set adds its own names and nothing else. The sum also proves that no game name
  // repeats a core name.
  EXPECT_EQ(afterGame.size(), afterCore.size() + kGameOrder.size());
  for (const std::string& name : kGameOrder) {
    lua_getglobal(vm.state, name.c_str());
    // The name must still hold the C function and not a Lua function that the prelude put in its
    // place.
    EXPECT_TRUE(lua_iscfunction(vm.state, -1)) << name;
    lua_pop(vm.state, 1);
  }
  // A third run of the prelude changes nothing either, and the waiting functions still work.
  ASSERT_EQ(vm.DoString(kiv::String(ScriptApi::kPrelude)), 0);
  EXPECT_EQ(Globals(vm.state), afterGame);
  // The flag is set after ShowDialog returns. It is read right after the start, with no frame run
  // in between, so it can be true only if the script did not stop to wait.
  ASSERT_TRUE(RunLua(vm, "function Dialog() ShowDialog('hello', 1, 2) done = true end"));
  ASSERT_EQ(vm.StartScript(vm.GetGlobalRef(kiv::String("Dialog")), {}), LuaVM::StartResult::Started);
  EXPECT_EQ(Text(vm, "done"), "true");  // "IsDialogOpen" is false: no wait at all
}

// Goes through the kinds of argument a reference can be: a name, an instance id, the negative
// special ids, and values that name nothing and must answer 0 instead of raising an error.
TEST_F(CoreScriptTest, EntityReferencesResolveByPathIdSpecialIdAndNothingElse) {
  Load();
  // The nested call feeds an id back in as a reference, which must give the same id again.
  ASSERT_TRUE(RunLua(Vm(),
                     "byName = GetEntityId('lamp') byId = GetEntityId(GetEntityId('crate'))"
                     "none = GetEntityId(-5) nilRef = GetEntityId(nil) missing = GetEntityId()"
                     "table = GetEntityId({}) unknown = GetEntityId('nowhere') bool = GetEntityId(true)"
                     "owner = GetEntityId(-1)"));
  EXPECT_EQ(Number(Vm(), "byName"), Id("lamp"));
  EXPECT_EQ(Number(Vm(), "byId"), Id("crate"));
  for (const char* zero : {"none", "nilRef", "missing", "table", "unknown", "bool", "owner"})
    EXPECT_EQ(Number(Vm(), zero), 0) << zero;  // outside a script -1 has no slot to read

  // Inside a script the special ids read the slot's context.
  ASSERT_TRUE(
      RunLua(Vm(), "function Who() owner = GetEntityId(-1) other = GetEntityId(-3) third = GetEntityId(-4) end"));
  // Owner and other are set before the start, because the script reads both while it runs inside
  // that call.
  Vm().SetOwner(Get("crate"));
  Vm().SetOther(Get("ahead"));
  ASSERT_EQ(Vm().StartScript(Vm().GetGlobalRef(kiv::String("Who")), {}), LuaVM::StartResult::Started);
  EXPECT_EQ(Number(Vm(), "owner"), Id("crate"));
  EXPECT_EQ(Number(Vm(), "other"), Id("ahead"));
  // No third entity was given, so its special id answers 0 like any other reference that finds
  // nothing.
  EXPECT_EQ(Number(Vm(), "third"), 0);
}

// The arguments after the folder name are a text filter, a flag for sub-folders and a flag for
// groups. Results are compared in order, since scripts walk these tables by index.
TEST_F(CoreScriptTest, FolderContentsFollowTheFlagsAndTheFilterAndGroupsAnswerTablesAlways) {
  Load();
  ASSERT_TRUE(RunLua(Vm(),
                     "own = GetFolderContents('props')"
                     "deep = GetFolderContents('props', '', true)"
                     "grouped = GetFolderContents('props', nil, false, 1)"
                     "lamps = GetFolderContents('props', 'lAmP', true, true)"
                     "partial = GetFolderContents('props', 'lampz', true, true)"
                     "none = GetFolderContents('nowhere')"
                     "group = GetGroupContents('lights')"
                     "groupLamps = GetGroupContents('lights', 'post')"
                     "noGroup = GetGroupContents('nowhere', 'x')"));
  // By default the answer holds just the folder's direct entities: "barrel" is missing although
  // the folder's group names it.
  EXPECT_EQ(Ids("own"), (std::vector<double>{Id("Lamppost"), Id("crate")}));
  // The sub-folder's entities follow the folder's own.
  EXPECT_EQ(Ids("deep"), (std::vector<double>{Id("Lamppost"), Id("crate"), Id("LAMP_shade"), Id("barrel")}));
  // With the group flag, here given as 1 in place of true, the group's members come before the
  // folder's own entities. The nil filter lets everything through.
  EXPECT_EQ(Ids("grouped"), (std::vector<double>{Id("barrel"), Id("Lamppost"), Id("crate")}));
  // The filter ignores case: "lAmP" finds both "Lamppost" and "LAMP_shade", while "crate" and
  // "barrel" drop out.
  EXPECT_EQ(Ids("lamps"), (std::vector<double>{Id("Lamppost"), Id("LAMP_shade")}));
  // The whole filter text must occur in the name; sharing the first four letters of "lampz" is not
  // enough.
  EXPECT_TRUE(Ids("partial").empty());
  EXPECT_TRUE(Ids("none").empty());
  // The member path that finds nothing is left out.
  EXPECT_EQ(Ids("group"), (std::vector<double>{Id("lamp"), Id("Lamppost")}));
  // "post" matches at the end of "Lamppost", so the filter may match anywhere in a name and not
  // just at its start.
  EXPECT_EQ(Ids("groupLamps"), (std::vector<double>{Id("Lamppost")}));
  // An unknown group or folder must still give an empty table, so that a script can loop over it
  // without a test. Ids would report a nil as a failure.
  EXPECT_TRUE(Ids("noGroup").empty());
}

// Uses the update and render flags to see exactly which entities a switch reached, with "barrel"
// for the group and "crate" for the folder of the same name.
TEST_F(CoreScriptTest, SwitchingANameThatIsAGroupAndAFolderActsOnTheGroupOnly) {
  Load();
  ASSERT_TRUE(RunLua(Vm(), "Disable('props')"));
  EXPECT_FALSE(Get("barrel")->GetFlags() & DataEntity::kFlagUpdate);
  // "crate" is in the folder but not in the group, so it would be off had the folder been
  // switched.
  EXPECT_TRUE(Get("crate")->GetFlags() & DataEntity::kFlagUpdate);
  // A folder's walk covers its groups and its nested sub-folders.
  ASSERT_TRUE(RunLua(Vm(), "Enable('props') Hide('inner')"));
  // Enabling the group brings "barrel" back. Hiding "inner" then clears just its render flag,
  // which shows that the two flags are independent.
  EXPECT_TRUE(Get("barrel")->GetFlags() & DataEntity::kFlagUpdate);
  EXPECT_FALSE(Get("barrel")->GetFlags() & DataEntity::kFlagRender);
  EXPECT_FALSE(Get("LAMP_shade")->GetFlags() & DataEntity::kFlagRender);
  EXPECT_TRUE(Get("crate")->GetFlags() & DataEntity::kFlagRender);
  // "barrel" is still hidden from the step before. The unknown name must answer false and not nil.
  ASSERT_TRUE(RunLua(Vm(), "Disable('lamp') a = IsEnabled('lamp') b = IsVisible('barrel') c = IsEnabled('nowhere')"));
  EXPECT_EQ(Text(Vm(), "a"), "false");
  EXPECT_EQ(Text(Vm(), "b"), "false");
  EXPECT_EQ(Text(Vm(), "c"), "false");
  // A name that is only a top-level folder hides its whole tree.
  ASSERT_TRUE(RunLua(Vm(), "Hide('level')"));
  // One name for each depth: the root, the folder, and the sub-folder inside it.
  for (const char* name : {"lamp", "crate", "Lamppost", "barrel"})
    EXPECT_FALSE(Get(name)->GetFlags() & DataEntity::kFlagRender) << name;
}

TEST_F(CoreScriptTest, WaitTimeIsTheFirstMultipleOfTheFrameTimeAboveTheWait) {
  Load();
  struct Case {
    std::uint32_t frameUs;
    int wait;
    double expected;
  };
  // The frame time is cut to whole milliseconds, and the answer is the first multiple above the
  // wait. 16666 us counts as 16 ms: six frames make 96, seven make 112, so a wait of 100 gives
  // 112. 500 us would be 0 ms and counts as 1, giving 101. In the fourth case 99 is itself three
  // frames of 33, and the answer has to lie above it, so it is 132.
  for (const Case& c :
       {Case{16666, 100, 112}, Case{500, 100, 101}, Case{16666, 0, 16}, Case{33333, 99, 132}, Case{1000, 7, 8}}) {
    // Set by hand so that the result does not depend on how fast the test runs.
    harness_.FrameState().frameTimeUs = c.frameUs;
    ASSERT_TRUE(RunLua(Vm(), "t = GetWaitTime(" + std::to_string(c.wait) + ")"));
    EXPECT_EQ(Number(Vm(), "t"), c.expected) << c.frameUs << " " << c.wait;
  }
}

TEST_F(CoreScriptTest, RotateTurnsTheForwardAxisTowardTheTargetOnTheGround) {
  Load();
  // "side" is 5 m up, yet the turn must stay level. The second distance call lacks its other
  // entity on purpose.
  ASSERT_TRUE(RunLua(Vm(), "Rotate('lamp', 'side') d = GetDistance('lamp', 'ahead') n = GetDistance('lamp')"));
  const float axis[3] = {0, -1, 0};
  float forward[3];
  // Turns the model's forward axis, -y, by the new rotation. It must end on +x with no upward
  // part, since the height of "side" is left out.
  kiv::Quaternion::Rotate(Get("lamp")->GetRotation(), axis, forward);
  EXPECT_NEAR(forward[0], 1.0f, 1e-5f);
  EXPECT_NEAR(forward[1], 0.0f, 1e-5f);
  EXPECT_NEAR(forward[2], 0.0f, 1e-5f);
  // Turning in place does not move "lamp", so the 10 m to "ahead" still hold after the rotation.
  EXPECT_DOUBLE_EQ(Number(Vm(), "d"), 10.0);
  // With one entity missing there is no distance, and the answer is nil and not 0, which would
  // read as touching.
  EXPECT_EQ(Text(Vm(), "n"), "<nil>");
}

TEST_F(CoreScriptTest, LookingAtComparesTheHalfAngleInTheGroundPlaneOrIn3D) {
  Load();
  // "lamp" faces -y; "ahead" lies on that axis; "side" is 90 degrees off and 5 m up.
  struct Case {
    const char* call;
    bool expected;
  };
  // The angle is that of the whole cone, so half of it is compared. "side" is 90 degrees off: 179
  // allows 89.5 and fails, 181 allows 90.5 and passes. An unknown target fails even with a full
  // circle.
  const Case cases[] = {
      {"IsLookingAt('lamp', 'ahead')", true},      {"IsLookingAt('lamp', 'side', 179)", false},
      {"IsLookingAt('lamp', 'side', 181)", true},  {"IsLookingAt('lamp', 'nowhere', 360)", false},
      {"IsLookingAt('ahead', 'lamp', 90)", false},  // "ahead" faces -y too: "lamp" is behind it
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(RunLua(Vm(), std::string("r = ") + c.call));
    EXPECT_EQ(Text(Vm(), "r"), c.expected ? "true" : "false") << c.call;
  }
  // Up in the air: the ground plane sees it straight ahead, the 3-D test (1.5 degrees) does not.
  float high[3] = {0, -10, 3};
  // From the origin the target now stands at atan(3/10), about 16.7 degrees, above the forward
  // axis, while its direction on the ground is unchanged.
  Get("ahead")->SetPosition(high);
  // The flat test passes even with an angle of 0, as the height is ignored. In 3D the 16.7 degrees
  // exceed the default of 1.5 but fit in the 30 degrees that an angle of 60 allows.
  ASSERT_TRUE(RunLua(Vm(),
                     "flat = IsLookingAt('lamp', 'ahead', 0) solid = IsLookingAt('lamp', 'ahead', true)"
                     "wide = IsLookingAt('lamp', 'ahead', 60, 1)"));
  EXPECT_EQ(Text(Vm(), "flat"), "true");
  EXPECT_EQ(Text(Vm(), "solid"), "false");
  EXPECT_EQ(Text(Vm(), "wide"), "true");
}

TEST_F(CoreScriptTest, AlignCopiesWhatTheExactModeSays) {
  Load();
  struct Case {
    const char* mode;
    bool position;
    bool rotation;
  };
  // A quarter turn about the vertical axis. Its z part is far from 0, so one component is enough
  // to tell a copied rotation from the identity.
  const float turned[4] = {0, 0, 0.70710677f, 0.70710677f};
  // The mode must match exactly: "Position" with a capital copies nothing. A mode left out, or one
  // that is no text, such as a table, counts as both.
  for (const Case& c :
       {Case{"", true, true}, Case{", 'both'", true, true}, Case{", 'position'", true, false},
        Case{", 'rotation'", false, true}, Case{", 'Position'", false, false}, Case{", {}", true, true}}) {
    const float origin[3] = {0, 0, 0};
    const float identity[4] = {0, 0, 0, 1};
    // Puts "lamp" back to the start before each case, since the previous one may have moved or
    // turned it.
    Get("lamp")->SetPositionRotation(origin, identity);
    Get("side")->SetRotation(turned);
    ASSERT_TRUE(RunLua(Vm(), std::string("Align('lamp', 'side'") + c.mode + ")"));
    // Compared exactly and not with a tolerance, because the values are copied and not computed.
    EXPECT_EQ(Get("lamp")->GetPosition()[0], c.position ? 10.0f : 0.0f) << c.mode;
    EXPECT_EQ(Get("lamp")->GetRotation()[2], c.rotation ? turned[2] : 0.0f) << c.mode;
  }
}

TEST_F(CoreScriptTest, MoviesPlayFromTheStartAndTheTimeCheckSeesAWrap) {
  Load();
  Movie* movie = harness_.Project().FindMovieByName(kiv::String("intro"));
  ASSERT_NE(movie, nullptr);
  // The check directly after the start asks for the window from 0 to 1, which the movie's first
  // moment must satisfy. PlayMovie answers the length, so an unknown movie gives nil while the
  // time check gives false.
  ASSERT_TRUE(RunLua(Vm(),
                     "length = PlayMovie('intro') early = CheckMovieTime('intro', 0, 1) "
                     "none = CheckMovieTime('nowhere', 0, 1) noLength = PlayMovie('nowhere')"));
  EXPECT_EQ(Number(Vm(), "length"), 1000);
  EXPECT_EQ(Text(Vm(), "early"), "true");
  EXPECT_EQ(Text(Vm(), "none"), "false");
  EXPECT_EQ(Text(Vm(), "noLength"), "<nil>");
  EXPECT_EQ(movie->clock.playing, 1);
  // Starting puts the previous time before 0, so that the very first moment counts as newly
  // reached.
  EXPECT_EQ(movie->clock.previousTime, -1);

  // 1500 is cut to the end at 1000, which lies in the window from 900 to 1001. Going to 200 then
  // looks like a loop: the time fell from 1000 to 200, so the window from 500 to 600 counts as
  // passed. The last window ends before it starts and stays false.
  ASSERT_TRUE(RunLua(Vm(),
                     "SetMovieTime('intro', 1500) a = CheckMovieTime('intro', 900, 1001)"
                     "SetMovieTime('intro', 200) b = CheckMovieTime('intro', 500, 600)"
                     "c = CheckMovieTime('intro', 500, 150)"));
  EXPECT_EQ(movie->clock.currentTime, 200);
  EXPECT_EQ(movie->clock.previousTime, 1000);  // clamped to the end before
  EXPECT_EQ(Text(Vm(), "a"), "true");
  EXPECT_EQ(Text(Vm(), "b"), "true");  // the time went back past the start of the window
  EXPECT_EQ(Text(Vm(), "c"), "false");
  // Clearing the loop and pausing act on separate fields of the clock, and both are read back.
  ASSERT_TRUE(RunLua(Vm(), "SetMovieLoop('intro', 0) PauseMovie('intro')"));
  EXPECT_EQ(movie->clock.loop, 0);
  EXPECT_EQ(movie->clock.playing, 0);
}

TEST_F(CoreScriptTest, EntitiesAttachOnlyToMarkersAndDetach) {
  Load();
  // "LevelDef" is a real entity of this scene, so it is the class of the target that is refused
  // and not an unknown name.
  ASSERT_TRUE(RunLua(Vm(), "AttachEntity('crate', 'LevelDef')"));
  EXPECT_EQ(Get("crate")->GetAttachTarget(), nullptr);  // the level definition is no marker
  ASSERT_TRUE(RunLua(Vm(), "AttachEntity('crate', 'side')"));
  EXPECT_EQ(Get("crate")->GetAttachTarget(), Get("side"));
  // Pins the exact set of flags a script attachment is made with, so that a change to any of them
  // is noticed.
  EXPECT_EQ(Get("crate")->GetAttachment()->flags, 46u);
  // The second call names nothing and must pass without an error; RunLua would report one.
  ASSERT_TRUE(RunLua(Vm(), "DetachEntity('crate') DetachEntity('nowhere')"));
  EXPECT_EQ(Get("crate")->GetAttachTarget(), nullptr);
}

// Runs two endless scripts on one breakable and counts the busy script slots after each call,
// which shows how many scripts it really stopped.
TEST_F(CoreScriptTest, StopScriptStopsABreakablesFunctionOrAllItsScripts) {
  Load();
  // A breakable with a script runner, as its set-up gives it one.
  EntityTemplate breakableTemplate;
  // The template is declared before the entity built from it, so it is destroyed after it.
  breakableTemplate.name = kiv::String("Breakable");
  auto vase = std::make_unique<BreakableEntity>(breakableTemplate);
  // The breakable is not part of the loaded scene, so it is registered by hand; a script can then
  // find it by its id. The unique pointer here stays the owner.
  harness_.Project().Entities().Add(vase.get(), mirel::RegisterById);
  const std::string id = std::to_string(vase->GetInstanceId());
  // Neither function ever ends by itself, and Wait gives control back each time, so both keep a
  // slot until they are stopped.
  ASSERT_TRUE(
      RunLua(Vm(), "function Spin() while true do Wait(10) end end function Glow() while true do Wait(10) end end"));
  vase->scripts = std::make_unique<ScriptRunner>(vase.get(), &Vm());
  // The runner looks functions up by name, and StopScript uses these same names to pick one out.
  vase->scripts->functions[kiv::String("Spin")] = Vm().GetGlobalRef(kiv::String("Spin"));
  vase->scripts->functions[kiv::String("Glow")] = Vm().GetGlobalRef(kiv::String("Glow"));
  auto busy = [&] {
    int count = 0;
    // A slot that is not free holds a script that has not finished, also while it waits.
    for (std::uint32_t i = 0; i < LuaVM::kSlotCount; ++i) count += Vm().Slot(i).IsFree() ? 0 : 1;
    return count;
  };
  ASSERT_TRUE(vase->scripts->CallFunction(kiv::String("Spin")));
  ASSERT_TRUE(vase->scripts->CallFunction(kiv::String("Glow")));
  // Fatal, because the counts that follow mean nothing unless both scripts are running.
  ASSERT_EQ(busy(), 2);
  // Neither call may stop anything: "crate" is a marker and not a breakable, and "Unknown" names
  // no running function.
  ASSERT_TRUE(RunLua(Vm(), "StopScript('crate') StopScript(" + id + ", 'Unknown')"));
  EXPECT_EQ(busy(), 2);
  // With a name just that function stops, so one slot is freed and "Glow" runs on.
  ASSERT_TRUE(RunLua(Vm(), "StopScript(" + id + ", 'Spin')"));
  EXPECT_EQ(busy(), 1);
  // Without a name all remaining scripts of the entity stop.
  ASSERT_TRUE(RunLua(Vm(), "StopScript(" + id + ")"));
  EXPECT_EQ(busy(), 0);
  // Must come before the end of the test, where the entity is destroyed; the project would
  // otherwise keep a pointer to a dead object.
  harness_.Project().Entities().Remove(vase.get());
}

// RunLua succeeds only if no Lua error was raised. This matters because an error inside a level
// script would end that script in the middle.
TEST_F(CoreScriptTest, WrongTypesReadAsNothingAndRaiseNoError) {
  Load();
  // Every core function with arguments of every wrong kind.
  for (const std::string& name : kCoreOrder) {
    // The values cover the awkward kinds in one call: a table, a function, a boolean, a number far
    // outside the integer range, a NaN and plain text.
    const std::string call = name + "({}, function() end, true, -1e300, 0/0, 'x')";
    EXPECT_TRUE(RunLua(Vm(), call)) << call;
    // Then with no arguments at all, where each read finds an empty place on the stack.
    EXPECT_TRUE(RunLua(Vm(), name + "()")) << name;
  }
}

// The other fixture's scene has markers but no main character, so this test needs a level that
// contains one.
class MainCharacterScriptTest : public characters_test::CharacterLevel {};

TEST_F(MainCharacterScriptTest, TheMainCharacterIsMinusTwo) {
  ASSERT_TRUE(Load());
  LuaVM& vm = *harness_.Level().GetLuaVM();
  // The second reference is a negative id without a meaning, to show that -2 is special and that
  // not every negative number finds the character.
  ASSERT_TRUE(RunLua(vm, "me = GetEntityId(-2) none = GetEntityId(-5)"));
  EXPECT_EQ(Number(vm, "me"), Runner().GetInstanceId());
  // Guards the line above: two ids of 0 would be equal as well, although nothing was found.
  EXPECT_NE(Number(vm, "me"), 0);
  EXPECT_EQ(Number(vm, "none"), 0);
}

}  // namespace
