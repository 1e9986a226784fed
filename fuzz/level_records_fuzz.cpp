// Entity records through the level's factory face: a template library and a scene file made of
// mutated bytes are loaded into a game level as the loading steps do it, every entity is initialised
// and post-initialised, the level is post-initialised when the scene has its level definition, runs
// two frames and is destroyed, and the project unloads. Whatever the records hold, nothing reads
// past them, crashes or leaks.
//
// Input: a 32-bit little-endian length L, L bytes of template library, then the scene file.
//
// Scripts in the records are the level's script machine's business: here their functions may be
// defined and run, but a run is cut off after a bounded number of instructions, and the script
// state has no "os" or "io" (a fuzzed script must not end or write from the fuzzer's process).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <lauxlib.h>
#include <pugixml.hpp>
#include <lua.h>

#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddySlot.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/LevelDef.h"
#include "GameComposition/ComposeGameServices.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Script/LuaVM.h"
#include "core/GameRandom.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "fuzz_check.h"

namespace {

void StopRunawayScript(lua_State* lua, lua_Debug*) { luaL_error(lua, "instruction budget spent"); }

void BoundScripts(LuaVM& vm) {
  lua_State* lua = vm.state;
  for (const char* library : {"os", "io"}) {
    lua_pushnil(lua);
    lua_setfield(lua, LUA_GLOBALSINDEX, library);
  }
  lua_sethook(lua, StopRunawayScript, LUA_MASKCOUNT, 200000);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The game's own wiring, without the run's HUD and the inbox.
  static const std::unique_ptr<RoleServices> services = [] {
    ComposeOptions options;
    options.withHud = false;
    options.withInbox = false;
    return ComposeGameServices(options);
  }();
  // The booster definitions fill their prototypes from a consumables table of every type.
  static ConsumablesDB* const consumables = [] {
    auto* table = new ConsumablesDB();
    pugi::xml_document design;
    design.load_string(
        "<vexildb><Boosters><B Name='Magnet' LevelParameterType='Duration'><L Multiplier='5'/></B>"
        "<B Name='Spring' LevelParameterType='Power'><L Multiplier='2'/></B><B Name='Invincible'/>"
        "<B Name='TimeFreeze'/><B Name='ConvertCollectiblesRings'/><B Name='ConvertEnemies'/>"
        "<B Name='InvincibilityMagnet'/></Boosters></vexildb>");
    table->Parse(design);
    return table;
  }();
  static BoosterMgr* const boosters = new BoosterMgr(services->Hud(), services->Buddies());
  (void)consumables;
  if (size < 4) return 0;
  std::uint32_t libraryLength = 0;
  std::memcpy(&libraryLength, data, 4);
  const std::size_t rest = size - 4;
  if (libraryLength > rest) libraryLength = static_cast<std::uint32_t>(rest);
  const std::string library(reinterpret_cast<const char*>(data + 4), libraryLength);
  const std::string scene(reinterpret_cast<const char*>(data + 4 + libraryLength), rest - libraryLength);

  LevelFrameState::Reset();
  LevelFrameState& frame = LevelFrameState::Instance();
  frame.physicsThreads = false;
  frame.applicationMode = 4;
  kiv::GameRandom::SeedInstance(1);
  {
    mirel::Project project;
    // The buddies' records register with the manager; a team of two chosen buddies is placed.
    BuddiesManager buddies;
    buddies.Slot(0).AssignName(kiv::String("Kib_pibble"));
    buddies.Slot(1).AssignName(kiv::String("Kib_pocko"));
    {
      GameLevel level(services->Level(), nullptr, true);
      kiv::MemoryStream libraryStream(library.data(), static_cast<std::uint32_t>(library.size()));
      project.LoadLibrary(libraryStream, &level.GetEntityFactory(), 0xFFFFFFFFu);
      kiv::MemoryStream sceneStream(scene.data(), static_cast<std::uint32_t>(scene.size()));
      project.LoadScene(sceneStream, &level.GetEntityFactory());
      level.Init();
      BoundScripts(*level.GetLuaVM());
      std::uint32_t cursor = 0;
      for (int pass = 0; pass < 4 && !project.InitEntities(cursor, 0); ++pass) {
      }
      cursor = 0;
      for (int pass = 0; pass < 4 && !project.PostInitEntities(cursor, 0); ++pass) {
      }
      // Without its definition a level ends the program; that scene is not run further.
      if (LevelDef::Instance()) {
        level.PostInit();
        level.StartRun();
        for (int i = 0; i < 2; ++i) {
          frame.frameTimeUs = 16666;
          frame.frameTimeMs = 16;
          level.Update(16666);
        }
      }
      // The prototypes the level's definitions registered go with the level.
      boosters->EndRun();
    }
    project.UnloadAllFolders();
  }
  GameEntityFactory::DestroyAllPools();
  fuzz::Check(LevelDef::Instance() == nullptr);
  fuzz::Check(GameLevel::Current() == nullptr);
  return 0;
}
