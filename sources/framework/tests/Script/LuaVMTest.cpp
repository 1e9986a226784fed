// The script machine on real Lua coroutines: slots and keys, waits counted down by updates,
// stopping by owner (also from inside the running script), the context held as instance ids,
// the silent "print", the panic lines, the line a failing script writes, the missing process, file,
// loading and debug functions, and a failing native function that unwinds its C++ objects.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include "Script/LuaVM.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "mirel/Entity.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/SceneWriter.h"

namespace {

LuaVM* g_vm = nullptr;

// The script API's wait: yields its arguments (the first one is the wait in milliseconds).
int Wait(lua_State* lua) { return lua_yield(lua, lua_gettop(lua)); }

// Stops every script of the running script's owner.
int StopOwn(lua_State*) {
  g_vm->StopScripts(g_vm->CurrentSlot()->GetOwner(), -1);
  return 0;
}

// Starts the script whose registry reference is in the global "otherKey".
int StartOther(lua_State* lua) {
  lua_getfield(lua, LUA_GLOBALSINDEX, "otherKey");
  const int key = static_cast<int>(lua_tointeger(lua, -1));
  lua_pop(lua, 1);
  g_vm->StartScript(key, {});
  return 0;
}

kiv::String* g_held = nullptr;

// Holds a text handle and a heap block, then raises a script error through them.
int RaiseHolding(lua_State* lua) {
  const kiv::String copy = *g_held;
  const std::vector<int> block(256, 7);
  return luaL_error(lua, "raised holding %s (%d)", copy.CStr(), block[3]);
}

class LuaVMTest : public testing::Test {
 protected:
  void SetUp() override {
    g_vm = &vm_;
    vm_.RegisterFunction("Wait", Wait);
    vm_.RegisterFunction("StopOwn", StopOwn);
    vm_.RegisterFunction("StartOther", StartOther);
    vm_.RegisterFunction("RaiseHolding", RaiseHolding);
  }
  void TearDown() override { g_vm = nullptr; }

  // Defines a script function "name" with the body and answers its reference.
  int Define(const std::string& name, const std::string& body) {
    EXPECT_EQ(vm_.DoString(("function " + name + "() " + body + " end").c_str()), 0);
    return vm_.GetGlobalRef(name.c_str());
  }
  // A global as a number, or -1 when it is not one.
  double Global(const char* name) {
    lua_getfield(vm_.state, LUA_GLOBALSINDEX, name);
    const double value = lua_isnumber(vm_.state, -1) ? lua_tonumber(vm_.state, -1) : -1;
    lua_pop(vm_.state, 1);
    return value;
  }
  std::uint32_t BusySlots() {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < LuaVM::kSlotCount; ++i) n += vm_.Slot(i).IsFree() ? 0 : 1;
    return n;
  }
  // Loads a scene with entities of these names (template "lamp") and answers them in order.
  std::vector<Entity*> LoadEntities(const std::vector<std::string>& names) {
    testkit::TemplateLibraryWriter library;
    library.AddTemplate("lamp");
    const std::string libraryBytes = library.Bytes();
    kiv::MemoryStream libraryStream(libraryBytes.data(), static_cast<std::uint32_t>(libraryBytes.size()));
    EXPECT_TRUE(project_.LoadLibrary(libraryStream, &factory_, 0xFFFFFFFFu));
    testkit::SceneFolder root("root");
    for (const std::string& name : names) {
      testkit::SceneBody body;
      body.name = name;
      root.AddEntity("lamp", testkit::WriteEntityBody(body));
    }
    const std::string sceneBytes = testkit::WriteSceneFile("level", root);
    kiv::MemoryStream sceneStream(sceneBytes.data(), static_cast<std::uint32_t>(sceneBytes.size()));
    EXPECT_TRUE(project_.LoadScene(sceneStream, &factory_));
    std::vector<Entity*> found(names.size(), nullptr);
    for (std::uint32_t id = 1; id <= project_.GetLastInstanceId(); ++id) {
      Entity* entity = kiv::Cast<Entity>(project_.FindEntityById(id));
      for (std::size_t i = 0; entity && i < names.size(); ++i) {
        if (entity->GetName() == kiv::String(names[i].c_str())) found[i] = entity;
      }
    }
    for (Entity* entity : found) EXPECT_NE(entity, nullptr);
    return found;
  }

  struct Maker : EntityFactory {
    DataEntity* Create(const EntityTemplate& t) override { return new Entity(t); }
  };

  mirel::Project project_;
  Maker factory_;
  LuaVM vm_;
};

TEST_F(LuaVMTest, SlotsAndKeys) {
  // A key whose value is nil starts and frees its slot at once; the main stack is emptied.
  EXPECT_EQ(vm_.GetGlobalRef("Missing"), -1);
  EXPECT_EQ(vm_.StartScript(-1, {}), LuaVM::StartResult::Started);
  EXPECT_EQ(BusySlots(), 0u);
  EXPECT_EQ(lua_gettop(vm_.state), 0);

  // 50 waiting scripts fill the table; the 51st finds no slot.
  EXPECT_EQ(vm_.DoString("function Loop() while true do Wait(1000) end end"), 0);
  std::vector<int> keys;
  for (std::uint32_t i = 0; i <= LuaVM::kSlotCount; ++i) keys.push_back(vm_.GetGlobalRef("Loop"));
  for (std::uint32_t i = 0; i < LuaVM::kSlotCount; ++i) {
    ASSERT_EQ(vm_.StartScript(keys[i], {}), LuaVM::StartResult::Started) << i;
    EXPECT_EQ(vm_.Slot(i).key, keys[i]);
    EXPECT_EQ(vm_.Slot(i).waitMs, 1000);
  }
  EXPECT_EQ(vm_.StartScript(keys[LuaVM::kSlotCount], {}), LuaVM::StartResult::NoFreeSlot);
  // Freed slots are taken again lowest first.
  EXPECT_TRUE(vm_.StopScripts(nullptr, keys[40]));
  EXPECT_TRUE(vm_.StopScripts(nullptr, keys[7]));
  EXPECT_EQ(vm_.StartScript(keys[LuaVM::kSlotCount], {}), LuaVM::StartResult::Started);
  EXPECT_EQ(vm_.Slot(7).key, keys[LuaVM::kSlotCount]);
  EXPECT_EQ(vm_.StartScript(keys[7], {}), LuaVM::StartResult::Started);
  EXPECT_EQ(vm_.Slot(40).key, keys[7]);
  EXPECT_EQ(vm_.StartScript(keys[40], {}), LuaVM::StartResult::NoFreeSlot);
  // A running key answers AlreadyRunning, whoever the owner is now.
  const std::vector<Entity*> entities = LoadEntities({"a"});
  vm_.SetOwner(entities[0]);
  EXPECT_EQ(vm_.StartScript(keys[3], {}), LuaVM::StartResult::AlreadyRunning);
  EXPECT_EQ(vm_.Slot(3).owner, 0u);
  EXPECT_EQ(lua_gettop(vm_.state), 0);
}

TEST_F(LuaVMTest, ArgumentsReachTheScript) {
  EXPECT_EQ(vm_.DoString("function Args(a, b, c) sum = a + b; text = c end"), 0);
  const int args = vm_.GetGlobalRef("Args");
  ScriptArg a, b, c;
  a.intValue = 40;
  b.kind = ScriptArg::kFloat;
  b.floatValue = 2.5f;
  c.kind = ScriptArg::kText;
  c.text = "words";
  EXPECT_EQ(vm_.StartScript(args, {a, b, c}), LuaVM::StartResult::Started);
  EXPECT_DOUBLE_EQ(Global("sum"), 42.5);
  lua_getfield(vm_.state, LUA_GLOBALSINDEX, "text");
  EXPECT_STREQ(lua_tostring(vm_.state, -1), "words");
  lua_settop(vm_.state, 0);
  EXPECT_EQ(BusySlots(), 0u);  // returned: released
}

TEST_F(LuaVMTest, WaitsRunOutOverUpdates) {
  const struct {
    const char* wait;
    std::uint32_t elapsedMs;
    int resumedAtUpdate;  // 0: not within 20 updates
  } cases[] = {
      {"Wait(0)", 16, 1},
      {"Wait(100)", 16, 7},  // 6 x 16 = 96 < 100, the seventh reaches 112
      {"Wait(-5)", 16, 1},
      {"coroutine.yield('soon')", 16, 1},  // not a number: no wait
      {"coroutine.yield('100')", 16, 1},
      {"coroutine.yield('0x10')", 16, 1},  // strings, even numeric ones
      {"Wait(100)", 0, 0},                 // time does not pass
      {"Wait(1e300)", 1000000, 0},         // clamped, not wrapped into a negative wait
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait);
    const int key = Define("Waits", std::string("step = 1; ") + c.wait + "; step = 2");
    ASSERT_EQ(vm_.StartScript(key, {}), LuaVM::StartResult::Started);
    EXPECT_EQ(Global("step"), 1);
    int resumed = 0;
    for (int update = 1; update <= 20 && resumed == 0; ++update) {
      vm_.Update(c.elapsedMs);
      if (Global("step") == 2) resumed = update;
    }
    EXPECT_EQ(resumed, c.resumedAtUpdate);
    EXPECT_EQ(BusySlots(), resumed ? 0u : 1u);
    EXPECT_EQ(lua_gettop(vm_.state), 0);
    vm_.StopScripts(nullptr, -1);
  }
}

TEST_F(LuaVMTest, StopScriptsByOwnerAndKey) {
  const std::vector<Entity*> e = LoadEntities({"a", "b"});
  EXPECT_EQ(vm_.DoString("function Loop() while true do Wait(10) end end"), 0);
  const int k1 = vm_.GetGlobalRef("Loop"), k2 = vm_.GetGlobalRef("Loop"), k3 = vm_.GetGlobalRef("Loop");
  vm_.SetOwner(e[0]);
  vm_.StartScript(k1, {});
  vm_.StartScript(k2, {});
  vm_.SetOwner(e[1]);
  vm_.StartScript(k3, {});
  EXPECT_EQ(vm_.Slot(0).GetOwner(), e[0]);
  EXPECT_EQ(vm_.Slot(2).GetOwner(), e[1]);

  EXPECT_FALSE(vm_.StopScripts(e[1], k1));  // k1 is a's
  EXPECT_TRUE(vm_.StopScripts(e[0], -1));
  EXPECT_TRUE(vm_.Slot(0).IsFree() && vm_.Slot(1).IsFree());
  EXPECT_FALSE(vm_.Slot(2).IsFree());
  EXPECT_FALSE(vm_.StopScripts(e[0], -1));  // nothing left of a's
  EXPECT_TRUE(vm_.StopScripts(e[1], k3));
  EXPECT_EQ(BusySlots(), 0u);
}

TEST_F(LuaVMTest, AScriptThatStopsItsOwnerRunsOnButIsNeverResumed) {
  const std::vector<Entity*> e = LoadEntities({"a"});
  EXPECT_EQ(vm_.DoString("function Other() collectgarbage('collect'); while true do Wait(1000) end end"), 0);
  EXPECT_EQ(vm_.DoString(("otherKey = " + std::to_string(vm_.GetGlobalRef("Other"))).c_str()), 0);
  // The slot it frees is taken again while it still runs, and the collector runs inside that other
  // script while nothing but the outer resume holds the stopped coroutine.
  // A weak table tells whether the stopped coroutine is let go once its resume is over.
  EXPECT_EQ(vm_.DoString("weak = setmetatable({}, {__mode = 'k'})"), 0);
  const int key =
      Define("Self", "weak[coroutine.running()] = true; StopOwn(); StartOther(); ranOn = 1; Wait(10); resumed = 1");
  vm_.SetOwner(e[0]);
  EXPECT_EQ(vm_.StartScript(key, {}), LuaVM::StartResult::Started);
  EXPECT_EQ(Global("ranOn"), 1);
  // Slot 0 belongs to the other script, with the other script's wait.
  EXPECT_EQ(vm_.Slot(0).waitMs, 1000);
  EXPECT_EQ(vm_.Slot(0).owner, e[0]->GetInstanceId());  // the context at its start
  EXPECT_EQ(BusySlots(), 1u);
  for (int i = 0; i < 5; ++i) {
    vm_.Update(20);
    lua_gc(vm_.state, LUA_GCCOLLECT, 0);
  }
  EXPECT_EQ(Global("resumed"), -1);
  EXPECT_EQ(vm_.DoString("leftOver = next(weak) and 1 or 0"), 0);
  EXPECT_EQ(Global("leftOver"), 0);
}

TEST_F(LuaVMTest, TheContextIsResolvedWhenUsedAndForgetsDestroyedEntities) {
  const std::vector<Entity*> e = LoadEntities({"owner", "other"});
  const int key = Define("Loop", "while true do Wait(10) end");
  vm_.SetOwner(e[0]);
  vm_.SetOther(e[1]);
  vm_.StartScript(key, {});
  EXPECT_EQ(vm_.GetOwner(), e[0]);
  EXPECT_EQ(vm_.Slot(0).GetOther(), e[1]);
  EXPECT_EQ(vm_.Slot(0).GetThird(), nullptr);
  // The scene goes away while the values stay set: nothing dangles.
  project_.UnloadAll();
  EXPECT_EQ(vm_.GetOther(), nullptr);
  EXPECT_EQ(vm_.Slot(0).GetOwner(), nullptr);
  EXPECT_EQ(vm_.Slot(0).GetOther(), nullptr);
  vm_.Update(20);
  EXPECT_FALSE(vm_.Slot(0).IsFree());
}

TEST_F(LuaVMTest, PrintIsSilentAndInsistsOnStrings) {
  EXPECT_EQ(vm_.DoString("ok1 = pcall(print, 'a', 1, nil, {})\n"
                         "ok2, message = pcall(print, 'x', setmetatable({}, {__tostring = function() return 5 end}))"),
            0);
  EXPECT_EQ(vm_.DoString("assert(ok1 == true and ok2 == false)"), 0);
  lua_getfield(vm_.state, LUA_GLOBALSINDEX, "message");
  EXPECT_STREQ(lua_tostring(vm_.state, -1), "'tostring' must return a string to 'print'");
  lua_settop(vm_.state, 0);
}

TEST_F(LuaVMTest, DoStringReportsFailuresByItsResultAndOneLineNamingTheScript) {
  testkit::LogCapture log;
  EXPECT_EQ(vm_.DoString("x = ", "Broken"), 1);  // does not compile
  EXPECT_EQ(lua_gettop(vm_.state), 1);           // the message stays until the next clearing
  EXPECT_EQ(vm_.DoString("error('no')", "Raises"), 1);
  EXPECT_EQ(vm_.DoString("y = 3"), 0);
  EXPECT_EQ(lua_gettop(vm_.state), 0);
  EXPECT_EQ(Global("y"), 3);
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Count("[LuaVM] script 'Broken' failed: Broken:1: "), 1u);
  EXPECT_EQ(log.Count("[LuaVM] script 'Raises' failed: Raises:1: no"), 1u);
  // A script error inside a coroutine ends the script, with one line naming its function.
  const int key = Define("Fails", "Wait(0); error('late')");
  log.Clear();
  vm_.StartScript(key, {});
  EXPECT_TRUE(log.Lines().empty());
  vm_.Update(16);
  EXPECT_EQ(BusySlots(), 0u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Count("[LuaVM] script 'Fails' failed: "), 1u);
  EXPECT_EQ(log.Count("late"), 1u);
}

// Scripts can come from the editor's link or a download: nothing in the state ends or starts a
// process, touches files, loads code from files, native code or precompiled chunks, or reaches the
// debug library; os keeps its clock and date.
TEST_F(LuaVMTest, NoProcessFileLoadingOrDebugFunctions) {
  for (const char* absent : {"io", "debug", "package", "require", "module", "loadfile", "dofile", "os.exit",
                             "os.remove", "os.rename", "os.tmpname", "os.execute", "os.getenv", "os.setlocale"}) {
    EXPECT_EQ(vm_.DoString((std::string("assert(") + absent + " == nil)").c_str()), 0) << absent;
  }
  EXPECT_EQ(vm_.DoString("assert(type(os.clock()) == 'number' and type(os.time()) == 'number')\n"
                         "assert(type(os.date('%Y')) == 'string' and os.difftime(2, 1) == 1)\n"
                         "assert(string.format ~= nil and table.insert ~= nil and math.floor ~= nil)\n"
                         "assert(coroutine.create ~= nil and pcall ~= nil)\n"
                         "assert(loadstring('return 4')() == 4)\n"
                         "local pieces = {'return ', '5'}\n"
                         "assert(load(function() return table.remove(pieces, 1) end)() == 5)"),
            0);
  // A precompiled chunk, through every loader a script can reach.
  EXPECT_EQ(vm_.DoString("chunk = string.dump(function() return 6 end)\n"
                         "local f, message = loadstring(chunk)\n"
                         "assert(f == nil and message == 'precompiled chunks are not loaded')\n"
                         "local sent = false\n"
                         "f, message = load(function() if sent then return nil end sent = true return chunk end)\n"
                         "assert(f == nil and message:find('precompiled chunks are not loaded', 1, true))"),
            0);
  testkit::LogCapture log;
  EXPECT_EQ(vm_.DoString("\x1bLuaQ", "Precompiled"), 1);
  EXPECT_EQ(log.Count("[LuaVM] script 'Precompiled' failed: precompiled chunks are not loaded"), 1u);
}

TEST_F(LuaVMTest, ARaisingNativeFunctionUnwindsWhatItHolds) {
  kiv::String held("held while raising");
  g_held = &held;
  const std::int64_t before = *held.Entry()->sharedCount;
  // Inside a coroutine (the error ends the script) and under a protected call.
  const int key = Define("Raise", "RaiseHolding()");
  EXPECT_EQ(vm_.StartScript(key, {}), LuaVM::StartResult::Started);
  EXPECT_EQ(BusySlots(), 0u);
  EXPECT_EQ(vm_.DoString("ok, message = pcall(RaiseHolding)"), 0);
  lua_getfield(vm_.state, LUA_GLOBALSINDEX, "message");
  EXPECT_STREQ(lua_tostring(vm_.state, -1), "raised holding held while raising (7)");
  lua_settop(vm_.state, 0);
  EXPECT_EQ(vm_.DoString("RaiseHolding()"), 1);
  EXPECT_EQ(*held.Entry()->sharedCount, before);
  g_held = nullptr;
}

TEST_F(LuaVMTest, PanicLogsTheMessageAndTheErrorNumber) {
  testkit::LogCapture log;
  EXPECT_EQ(vm_.DoString("ERROR = 7.9"), 0);
  lua_pushstring(vm_.state, "went wrong %s %d");
  EXPECT_EQ(LuaVM::OnError(vm_.state), 0);
  EXPECT_EQ(lua_gettop(vm_.state), 0);  // the message is taken
  const std::vector<std::string> lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("went wrong %s %d"), std::string::npos);  // plain text, not a format
  EXPECT_NE(lines[1].find(": 7"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("error"), std::string::npos) << lines[1];
}

TEST(LuaVMPanic, AnUnprotectedErrorLogsAndEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        kiv::ConsoleLogSink console;
        LuaVM vm_;
        lua_pushstring(vm_.state, "unprotected failure");
        lua_error(vm_.state);
      },
      testing::ExitedWithCode(EXIT_FAILURE), "unprotected failure(.|\n)*: 0\n");
}

}  // namespace

namespace {

// Lua's pattern functions and their method form on a pattern of n bytes ("a?" n / 2 times) over
// n / 2 "a" and a "b". The expected texts are what the lua5.1 interpreter prints for the same
// lines; a pattern over the bound is an error naming it, and the machine goes on.
TEST_F(LuaVMTest, PatternsOverTheBoundAreScriptErrorsAndShorterOnesMatchAsLuaDoes) {
  struct Use {
    const char* name;
    const char* line;
    const char* at100;
    const char* at10000;
  };
  const Use uses[] = {
      {"find", "out = table.concat({string.find(s, p, 2)}, ' ')", "2 50", "2 5000"},
      {"match", "out = #string.match(s, p, 3)", "48", "4998"},
      {"gmatch", "local c, t = 0, 0 for m in string.gmatch(s, p) do c = c + 1 t = t + #m end out = c .. ' ' .. t",
       "3 50", "3 5000"},
      {"gsub", "local r, k = string.gsub(s, p, '<%0>', 2) out = #r .. ' ' .. k .. ' ' .. r:sub(1, 4)", "55 2 <aaa",
       "5005 2 <aaa"},
      {"find", "out = table.concat({s:find(p)}, ' ') .. ' ' .. select(2, s:gsub(p, '')) .. ' ' .. #s:match(p)",
       "1 50 3 50", "1 5000 3 5000"},
  };
  for (const Use& use : uses) {
    for (int n : {100, 10000, 1000000}) {
      SCOPED_TRACE(std::string(use.line) + " with " + std::to_string(n) + " bytes");
      ASSERT_EQ(vm_.DoString(("local n = " + std::to_string(n / 2) +
                              " s = string.rep('a', n) .. 'b' p = string.rep('a?', n) out = nil")
                                 .c_str()),
                0);
      const int result = vm_.DoString(use.line);
      if (n == 1000000) {
        ASSERT_EQ(result, 1);
        const std::string message = lua_tostring(vm_.state, -1);
        EXPECT_NE(message.find(std::string("to '") + use.name + "' (pattern too long (1000000 bytes, at most 10000))"),
                  std::string::npos)
            << message;
        lua_settop(vm_.state, 0);
        continue;
      }
      ASSERT_EQ(result, 0);
      lua_getfield(vm_.state, LUA_GLOBALSINDEX, "out");
      EXPECT_STREQ(lua_tostring(vm_.state, -1), n == 100 ? use.at100 : use.at10000);
      lua_settop(vm_.state, 0);
    }
  }
  EXPECT_EQ(vm_.DoString("y = #string.rep('x', 3)"), 0);
  EXPECT_EQ(Global("y"), 3);

  // Find's plain search takes no pattern; Lua's own messages for bad arguments are kept (the text
  // after the script's position is lua5.1's).
  EXPECT_EQ(vm_.DoString("y = string.find(p .. p, p, 1, true)"), 0);
  EXPECT_EQ(Global("y"), 1);
  EXPECT_EQ(vm_.DoString("ok, message = pcall(function() return string.find(nil, 'a') end)"), 0);
  lua_getfield(vm_.state, LUA_GLOBALSINDEX, "message");
  EXPECT_NE(std::string(lua_tostring(vm_.state, -1)).find(": bad argument #1 to 'find' (string expected, got nil)"),
            std::string::npos);
  lua_settop(vm_.state, 0);

  // The bound is the platform configuration's.
  std::uint32_t& bound = kiv::PlatformConfig::Instance().scriptPatternMaxSize;
  const std::uint32_t configured = bound;
  bound = 99;
  EXPECT_EQ(vm_.DoString("y = select(2, string.gsub('aaa', string.rep('a?', 50), ''))"), 1);
  lua_settop(vm_.state, 0);
  bound = 100;
  EXPECT_EQ(vm_.DoString("y = select(2, string.gsub('aaa', string.rep('a?', 50), ''))"), 0);
  EXPECT_EQ(Global("y"), 2);
  bound = configured;
}

}  // namespace
