// The script functions with arguments of every kind: a small level (markers at the root, a folder
// with a sub-folder and a group, a movie) is loaded, and the input becomes a sequence of calls of
// the 112 registered functions, each with up to five arguments read from the input. Whatever the
// arguments are, no function raises a script error, crashes or reads out of bounds.
//
// Input: for each call a byte choosing the function, a byte giving the argument count (mod 6), and
// for each argument a kind byte (mod 9: nil, true, false, a signed byte, a 32-bit integer, a double,
// a known name, a text of a length byte and that many bytes, an empty table) with its bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <cstring>
#include <string>

#include <lua.h>

#include "Entities/Chunks/GameEntityFactory.h"
#include "GameComposition/ComposeGameServices.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "ScriptApi/ScriptApi.h"
#include "Script/LuaVM.h"
#include "fuzz_check.h"
#include "mirel/Project.h"
#include "stream/MemoryStream.h"
#include "testkit/SceneWriter.h"

namespace {

std::string Body(const char* name, float x) {
  testkit::SceneBody body;
  body.name = name;
  body.position[0] = x;
  return testkit::WriteEntityBody(body);
}

struct Files {
  std::string library;
  std::string scene;
};

const Files& LevelFiles() {
  static const Files files = [] {
    testkit::TemplateLibraryWriter library;
    library.AddValueType(2, "shakeType", testkit::kStorageInt32, {"soft", "side", "nod", "heavy"});
    library.AddTemplate("Marker");
    testkit::SceneFolder inner("inner");
    inner.AddEntity("Marker", Body("barrel", 2));
    testkit::SceneFolder props("props");
    props.AddEntity("Marker", Body("crate", 1)).AddGroup("props", {"barrel", "lamp"}).AddFolder(inner);
    testkit::SceneFolder root("level");
    root.AddEntity("Marker", Body("lamp", 0)).AddEntity("Marker", Body("post", 3)).AddFolder(props);
    testkit::MovieWriter movie("intro", 30, 0, 1000, false);
    root.AddNode('m', movie.Body());
    return Files{library.Bytes(), testkit::WriteSceneFile("level", root)};
  }();
  return files;
}

const char* const kNames[] = {"lamp",  "post",        "crate",     "barrel",   "props", "inner", "level",
                              "intro", "/level/lamp", "WALK.ANIM", "position", "both",  "soft",  ""};

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  void Bytes(void* out, std::size_t n) {
    std::memset(out, 0, n);
    const std::size_t take = n < size_ - at_ ? n : size_ - at_;
    std::memcpy(out, data_ + at_, take);
    at_ += take;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

void PushArgument(lua_State* lua, Reader& in) {
  switch (in.Byte() % 9) {
    case 0:
      lua_pushnil(lua);
      break;
    case 1:
      lua_pushboolean(lua, 1);
      break;
    case 2:
      lua_pushboolean(lua, 0);
      break;
    case 3:
      lua_pushnumber(lua, static_cast<std::int8_t>(in.Byte()));
      break;
    case 4: {
      std::int32_t value;
      in.Bytes(&value, sizeof value);
      lua_pushnumber(lua, value);
      break;
    }
    case 5: {
      double value;
      in.Bytes(&value, sizeof value);
      lua_pushnumber(lua, value);
      break;
    }
    case 6:
      lua_pushstring(lua, kNames[in.Byte() % (sizeof kNames / sizeof kNames[0])]);
      break;
    case 7: {
      char text[255];
      const std::uint8_t length = in.Byte();
      in.Bytes(text, length);
      lua_pushlstring(lua, text, length);
      break;
    }
    default:
      lua_newtable(lua);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The game's own wiring, without the run's HUD, the inbox and the boosters.
  static const std::unique_ptr<RoleServices> services = [] {
    ComposeOptions options;
    options.withHud = false;
    options.withInbox = false;
    options.withBoosters = false;
    return ComposeGameServices(options);
  }();
  LevelFrameState::Reset();
  LevelFrameState::Instance().physicsThreads = false;
  LevelFrameState::Instance().frameTimeUs = 16666;
  const Files& files = LevelFiles();
  {
    mirel::Project project;
    {
      GameLevel level(services->Level(), nullptr, true);
      kiv::MemoryStream libraryStream(files.library.data(), static_cast<std::uint32_t>(files.library.size()));
      project.LoadLibrary(libraryStream, &level.GetEntityFactory(), 0xFFFFFFFFu);
      kiv::MemoryStream sceneStream(files.scene.data(), static_cast<std::uint32_t>(files.scene.size()));
      project.LoadScene(sceneStream, &level.GetEntityFactory());
      level.Init();
      std::uint32_t cursor = 0;
      for (int pass = 0; pass < 4 && !project.InitEntities(cursor, 0); ++pass) {
      }
      cursor = 0;
      for (int pass = 0; pass < 4 && !project.PostInitEntities(cursor, 0); ++pass) {
      }
      lua_State* lua = level.GetLuaVM()->state;
      constexpr int kFunctions = ScriptApi::kCoreFunctionCount + ScriptApi::kGameFunctionCount;
      Reader in(data, size);
      while (in.More()) {
        const int pick = in.Byte() % kFunctions;
        const char* name = pick < ScriptApi::kCoreFunctionCount
                               ? ScriptApi::CoreFunctionName(pick)
                               : ScriptApi::GameFunctionName(pick - ScriptApi::kCoreFunctionCount);
        lua_getglobal(lua, name);
        const int count = in.Byte() % 6;
        for (int i = 0; i < count; ++i) PushArgument(lua, in);
        fuzz::Check(lua_pcall(lua, count, LUA_MULTRET, 0) == 0);
        lua_settop(lua, 0);
      }
    }
    project.UnloadAllFolders();
  }
  GameEntityFactory::DestroyAllPools();
  fuzz::Check(GameLevel::Current() == nullptr);
  return 0;
}
