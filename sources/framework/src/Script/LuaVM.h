#pragma once
// The level's script machine: one Lua 5.1 state in which the level and cinematic scripts are
// loaded, and 50 script slots, each running one script function as a coroutine. A running script
// gives control back by yielding a wait in milliseconds; Update resumes every slot whose wait has
// run out. Scripts end by returning, by failing (one log line names the script) or when their owner
// stops them.
//
// The script context (the entity whose script is started, the entity that set it off and a third
// one) is kept as instance ids of the scene project and resolved when used, so a script never
// reaches an entity that has been destroyed meanwhile: the lookup then answers null.
//
// Scripts can come from the level editor's link or a download, so the state has no way to end or
// start a process, touch files or load code other than script text: it opens no io, package or
// debug library, has no loadfile or dofile, keeps of os only its clock and date functions, and
// refuses precompiled chunks (DoString, loadstring and load). For the same reason string.find, match, gmatch and gsub
// refuse, with a script error, a pattern longer than kiv::PlatformConfig's script_pattern_max_size: Lua's matcher
// recurses once per pattern item and would otherwise overflow the stack.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/KivString.h"

struct lua_State;
class DataEntity;
class Entity;
class LuaVM;

// One argument handed to a started script.
struct ScriptArg {
  enum Kind : std::uint32_t { kInteger = 0, kFloat = 1, kText = 3 };
  std::uint32_t kind = kInteger;
  std::int32_t intValue = 0;
  float floatValue = 0.0f;
  kiv::String text;
};

// One of the machine's 50 coroutine slots; free while it holds no thread.
struct ScriptSlot {
  // Starts the script function stored in the registry under key (see LuaVM::StartScript).
  void Start(std::int32_t scriptKey, const std::vector<ScriptArg>& args);
  // Counts the wait down by the elapsed time and resumes the coroutine once it has run out.
  void Resume(std::uint32_t elapsedMs);
  // Releases the thread's registry reference; the coroutine is left to the garbage collector.
  void Stop();
  bool IsFree() const { return thread == nullptr; }

  // The context entities, resolved now (null when gone or never set).
  Entity* GetOwner() const;
  Entity* GetOther() const;
  Entity* GetThird() const;

  std::int32_t waitMs = 0;
  // Set by Start and cleared by Stop only: the machine keeps a mask of the slots that hold one.
  lua_State* thread = nullptr;
  bool running = false;
  LuaVM* vm = nullptr;
  // Instance ids of the context entities when the script started (0: none).
  std::uint32_t owner = 0;
  std::uint32_t other = 0;
  std::uint32_t third = 0;
  std::int32_t key = 0;
  std::int32_t threadRef = -1;

 private:
  // Resumes the coroutine with the values on top of its stack and handles the outcome.
  void Run(int argCount);
  // This slot's bit in the machine's busy mask.
  std::uint64_t SlotBit() const;
};

class LuaVM {
 public:
  static constexpr std::uint32_t kSlotCount = 50;

  enum class StartResult : std::int32_t { Started = 1, AlreadyRunning = 2, NoFreeSlot = 3 };

  LuaVM();
  ~LuaVM();
  LuaVM(const LuaVM&) = delete;
  LuaVM& operator=(const LuaVM&) = delete;

  // Stores a native function as the global name.
  void RegisterFunction(const kiv::String& name, int (*function)(lua_State*));
  // Compiles and runs a chunk named name (its error messages begin with it). 1 when compiling or
  // running failed, with one log line naming the script (the message stays on the main stack until
  // the next clearing), 0 on success with the main stack emptied.
  int DoString(const kiv::String& text, const char* name = nullptr);
  // A registry reference to the global name's value, or -1 when it is nil. The reference keeps the
  // name, for the line of a script started with it that fails.
  int GetGlobalRef(const kiv::String& name);
  // The name a reference was taken under ("#" and the key for one taken otherwise).
  std::string ScriptName(std::int32_t key) const;
  // The one line of a failed script.
  static void LogFailure(const std::string& script, const char* message);
  // Runs the function of a registry reference as a coroutine in the first free slot, with the
  // current context.
  StartResult StartScript(std::int32_t key, const std::vector<ScriptArg>& args);
  // Resumes every slot whose wait has run out.
  void Update(std::uint32_t elapsedMs);
  // Stops the scripts of an owner with the key (any key when negative); true when one stopped.
  bool StopScripts(const DataEntity* ownerEntity, std::int32_t scriptKey);

  // Context setters: callers set them right before StartScript; the values stay until replaced.
  void SetOwner(const DataEntity* entity);
  void SetOther(const DataEntity* entity);
  Entity* GetOwner() const;
  Entity* GetOther() const;
  Entity* GetThird() const;
  // The entity of an instance id in the current scene project, or null.
  static Entity* ResolveEntity(std::uint32_t instanceId);

  lua_State* GetState() const { return state; }
  ScriptSlot& Slot(std::uint32_t index) { return slots[index]; }
  // The slot whose coroutine executes right now, or null outside any script.
  ScriptSlot* CurrentSlot() const { return runningSlots.empty() ? nullptr : runningSlots.back(); }

  // The global "print" scripts see: converts its arguments with "tostring" and drops the text.
  static int Print(lua_State* lua);
  // The panic function: logs the message and the global "ERROR" number; Lua then ends the process.
  static int OnError(lua_State* lua);

  // Slots being resumed, innermost last (a script function may start another script).
  std::vector<ScriptSlot*> runningSlots;
  lua_State* state = nullptr;
  std::unique_ptr<ScriptSlot[]> slots;
  // The script context as instance ids (0: none); `third` is never set by this system.
  std::uint32_t owner = 0;
  std::uint32_t other = 0;
  std::uint32_t third = 0;
  // Bit i set while slot i holds a thread (kept by ScriptSlot::Start and Stop).
  std::uint64_t busySlots = 0;
  // The global names of the references GetGlobalRef took.
  std::map<std::int32_t, std::string> scriptNames;
};
