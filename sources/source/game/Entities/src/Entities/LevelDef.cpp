/*
 * Turns a level definition record into settings the rest of the game reads, and pushes its culling
 * numbers straight into the level scene. The constructor only publishes the object;
 * SyncTransformFromNode then builds the script runner, generates the script functions, reads the
 * settings and resolves entity paths through the Mirel project. RunGlobalScript and RunInitialize
 * work through that runner, so before the sync step they do nothing. Entity pointers kept here are
 * found by path and are not owned.
 */
#include "Entities/LevelDef.h"

#include <cctype>
#include <string>

#include "Entities/BackgroundEntity.h"
#include "Entities/MenuMap/MenuMapCharacterConfig.h"
#include "Entities/MenuMap/MenuMapConfig.h"
#include "Entities/MiniGameConfigEntity.h"
#include "Entities/PreRenderConfig.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/LevelFrameState.h"
#include "Script/LuaVM.h"
#include "core/Log.h"
#include "mirel/Project.h"

namespace {

LevelDef* g_instance = nullptr;

// "none" (exactly four letters, any case) means no name.
bool IsNone(const kiv::String& text) { return text == kiv::String("none"); }

// Gives null without a project, and also when the path leads to no entity or to one of another
// class.
template <class T>
T* Resolve(const mirel::Path& path) {
  mirel::Project* project = mirel::Project::Instance();
  return project ? kiv::Cast<T>(project->FindEntity(path)) : nullptr;
}

// The entities of a path list, cast to T; empty paths are skipped, unresolved ones give null.
template <class T>
void ReadPathList(const DataEntity& record, const char* name, std::vector<T*>& out) {
  const std::shared_ptr<EntityParam> param = record.FindParam(kiv::String(name));
  if (!param) return;
  // An upper bound, counted on top of what the caller's vector already holds, since empty paths
  // add nothing.
  out.reserve(out.size() + param->GetCount());
  for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
    const mirel::Path* path = param->GetPathAt(i);
    if (!path || path->components.Empty()) continue;
    // An unresolved path still takes a slot, so users of these vectors must check each pointer for
    // null.
    out.push_back(Resolve<T>(*path));
  }
}

// The texts of a text list; absent ones are skipped, and with skipNone so are "none" entries.
void ReadTextList(const DataEntity& record, const char* name, std::vector<kiv::String>& out, bool skipNone) {
  const std::shared_ptr<EntityParam> param = record.FindParam(kiv::String(name));
  if (!param) return;
  for (std::uint32_t i = 0; i < param->GetCount(); ++i) {
    const kiv::String* text = param->GetTextAt(i);
    if (!text || text->IsNull()) continue;
    if (skipNone && IsNone(*text)) continue;
    out.push_back(*text);
  }
}

}  // namespace

const kiv::String LevelDef::kRecordType("leveldef");

// Entity is a virtual base, so this class must construct it itself. The object is reachable
// through Instance() from here on, while its settings still hold their defaults until
// SyncTransformFromNode runs.
LevelDef::LevelDef(const EntityTemplate& entityTemplate) : Entity(entityTemplate), GameEntity(entityTemplate) {
  g_instance = this;
}

LevelDef::~LevelDef() {
  // If a newer definition has already taken the pointer, destroying the older one must not clear
  // it.
  if (g_instance == this) g_instance = nullptr;
}

LevelDef* LevelDef::Instance() { return g_instance; }

// For an owner "Level-1" with instance number 7, the parameter "Initialize" becomes the global
// function X_Level_1_7_Initialize. The number keeps owners of the same name apart, since all these
// functions share the machine's global table. The parameter name is appended unchanged, so it has
// to be usable inside a Lua identifier.
void LevelDef::GenerateScriptGlue(ScriptRunner& runner, const DataEntity* record, Entity* owner,
                                  const std::map<kiv::String, kiv::String>& argumentLists) {
  // Set before the early return, so a runner without a record, parameters or a machine still knows
  // its owner.
  runner.owner = owner;
  if (!record || record->ParamCount() == 0 || !runner.vm) return;
  const kiv::String& ownerName = owner ? owner->GetName() : kiv::String();
  const std::int32_t number = owner ? static_cast<std::int32_t>(owner->GetInstanceId()) : 0;
  std::string prefix = "X_" + std::string(ownerName.IsNull() ? "" : ownerName.CStr()) + "_" + std::to_string(number);
  for (char& c : prefix) {
    // The cast matters because isalnum is undefined for negative char values, which bytes outside
    // ASCII can give. The minus sign of a negative number also becomes '_' here.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  for (std::uint32_t i = 0; i < record->ParamCount(); ++i) {
    const std::shared_ptr<const EntityParam> param = record->ParamAt(i);
    if (!param || param->GetKind() != kKindLongText) continue;
    const std::string* text = param->GetLongTextAt(0);
    if (!text || text->empty()) continue;
    const kiv::String& name = param->GetName();
    const std::string function = prefix + "_" + (name.IsNull() ? "" : name.CStr());
    auto arguments = argumentLists.find(name);
    const std::string list =
        arguments != argumentLists.end() && !arguments->second.IsNull() ? arguments->second.CStr() : "";
    // The text starts on the line of the function header, so line numbers in script errors match
    // those of the text. The newline before "end" keeps a trailing "--" comment in the text from
    // swallowing it. With the list "a, b" and the text " return a", the chunk is "function
    // X_...(a, b) return a", then "end" on its own line.
    runner.vm->DoString(kiv::String(("function " + function + "(" + list + ")" + *text + "\nend").c_str()),
                        function.c_str());
    runner.functions[name] = runner.vm->GetGlobalRef(kiv::String(function.c_str()));
  }
}

void LevelDef::SyncTransformFromNode() {
  GameEntity::SyncTransformFromNode();
  GameLevel* level = GameLevel::Current();
  // Without a current level the runner gets a null machine: the glue then only sets its owner, and
  // RunGlobalScript returns at once.
  scriptRunner = std::make_unique<ScriptRunner>(this, level ? level->GetLuaVM() : nullptr);
  GenerateScriptGlue(*scriptRunner, this, this, {});

  GetString(kiv::String("LevelName"), &levelName);
  GetString(kiv::String("DefaultLocation"), &defaultLocation);
  // "none" is stored as a null string, so readers have one case to test for a level without music.
  if (GetString(kiv::String("LevelMusic"), &levelMusic) && IsNone(levelMusic)) levelMusic = kiv::String();
  bool dof = false;
  if (GetBool(kiv::String("DOFEnabled"), &dof)) dofEnabled = dof;
  // The focus values are read only when the effect is on; otherwise they stay as they were, 0 by
  // default.
  if (dofEnabled) {
    GetFloat(kiv::String("DOFFocusDepthCenter"), &dofFocusDepthCenter);
    GetFloat(kiv::String("DOFFocusDepthHalf"), &dofFocusDepthHalf);
  }
  std::uint32_t event = 0;
  // Stored unsigned but kept signed: an absent value leaves -1, and a stored 4294967295 also comes
  // out as -1.
  if (GetU32(kiv::String("DefaultEvent"), &event)) defaultEvent = static_cast<std::int32_t>(event);
  ReadCulling();
  // The first multiplier decides for all three: a record without lowLOD1mult has its second and
  // third ignored.
  if (HasParamValue(kiv::String("lowLOD1mult"), 0)) {
    GetFloat(kiv::String("lowLOD1mult"), &lowLodMultipliers[0]);
    GetFloat(kiv::String("lowLOD2mult"), &lowLodMultipliers[1]);
    GetFloat(kiv::String("lowLOD3mult"), &lowLodMultipliers[2]);
  }
  ReadTextList(*this, "lowModels", lowModels, false);
  ReadPathList(*this, "PreRenderConfigs", preRenderConfigs);
  ReadPathList(*this, "MiniGames", miniGames);
  ReadTextList(*this, "PreLoadedSounds", preloadedSounds, true);
  bool menu = false;
  // For any other level menuLevel stays null, which is how users tell the world map apart.
  if (GetBool(kiv::String("MenuLevel"), &menu) && menu) ReadMenuLevel();
  mirel::Path path;
  if (HasParamValue(kiv::String("Background"), 0) && GetPath(kiv::String("Background"), &path) &&
      !path.components.Empty())
    background = Resolve<BackgroundEntity>(path);
}

// Each kind of culling reaches the scene only when its switch is on, both or all of its numbers
// are present and a scene exists; otherwise the scene's values stay untouched. Flags are only
// added here, never cleared.
void LevelDef::ReadCulling() {
  GameLevel* level = GameLevel::Current();
  LevelScene* scene = level ? level->GetLevelScene() : nullptr;
  const LevelFrameState& frame = LevelFrameState::Instance();
  bool on = false;
  if (GetBool(kiv::String("UseDistanceCulling"), &on) && on) {
    float radius = 0, distance = 0;
    if (GetFloat(kiv::String("DistanceCullRadius"), &radius) &&
        GetFloat(kiv::String("DistanceCullDistance"), &distance) && scene) {
      scene->flags |= kiv::scene::RenderQueue::kSmallObjectCulling;
      scene->smallRadius = radius;
      scene->smallDistance = distance;
    }
  }
  on = false;
  if (GetBool(kiv::String("UseScreenRadiusCulling"), &on) && on) {
    float radius = 0;
    if (GetFloat(kiv::String("ScreenCullRadius"), &radius) && scene) {
      scene->flags |= kiv::scene::RenderQueue::kSizeCulling;
      scene->minSize = radius;
    }
  }
  on = false;
  if (GetBool(kiv::String("UseDistantObjectCulling"), &on) && on) {
    float distance = 0, height = 0;
    if (GetFloat(kiv::String("DistantObjectDist"), &distance) &&
        GetFloat(kiv::String("DistantObjectHeightPixels"), &height) && scene) {
      // The same flag as screen radius culling, so either switch alone enables size culling; the
      // two differ in the fields they fill.
      scene->flags |= kiv::scene::RenderQueue::kSizeCulling;
      // The coefficients are applied once, while the record is read: a distance of 100 with a
      // coefficient of 0.5 is stored as 50, and a later change of the toggle does not alter it.
      scene->sizeFarDistance = distance * frame.toggles.distantObjectDistCoeff;
      scene->farMinSize = height * frame.toggles.distantObjectHeightPixelsCoeff;
    }
  }
}

// Starts from a fresh configuration, then fills it. A missing list or an empty path is logged and
// passed over, so one bad entry does not stop the remaining settings from being read.
void LevelDef::ReadMenuLevel() {
  menuLevel = std::make_unique<MenuLevelConfig>();
  MenuLevelConfig& menu = *menuLevel;
  if (const std::shared_ptr<EntityParam> list = FindParam(kiv::String("LocationConfigArray"))) {
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      const mirel::Path* path = list->GetPathAt(i);
      if (!path || path->components.Empty()) {
        KIV_LOG(kiv::kLogError, "[LoadMenuMapLocationConfigs()] Empty path to location config (index - %d).",
                static_cast<int>(i));
        continue;
      }
      // A configuration whose code is unknown has no location and stays off the map.
      MenuMapConfig* config = Resolve<MenuMapConfig>(*path);
      // The key is the location the configuration holds at this moment, and a later entry with the
      // same location replaces the earlier one.
      if (config && config->location != MenuMapConfig::kNoLocation) menu.locationConfigs[config->location] = config;
    }
  } else {
    KIV_LOG(kiv::kLogError, "[LoadMenuMapLocationConfigs()] Didn't find param '%s'.", "LocationConfigArray");
  }
  GetVec2f(kiv::String("SpecialMissionUIElementShift"), menu.specialMissionUIElementShift);
  GetFloat(kiv::String("MissionAnimationDuration"), &menu.missionAnimationDuration);
  GetFloat(kiv::String("StarsObtainingGapDuration"), &menu.starsObtainingGapDuration);
  bool hasSound = false;
  if (GetBool(kiv::String("HasStarObtainingSound"), &hasSound) && hasSound)
    GetString(kiv::String("StarObtainingSound"), &menu.starObtainingSound);
  const char* name = GetName().IsNull() ? "" : GetName().CStr();
  if (const std::shared_ptr<EntityParam> list = FindParam(kiv::String("MainCharacterConfigsList"))) {
    for (std::uint32_t i = 0; i < list->GetCount(); ++i) {
      const mirel::Path* path = list->GetPathAt(i);
      if (!path || path->components.Empty()) {
        KIV_LOG(kiv::kLogError, "[%s] Empty path to character config (index - %d).", name, static_cast<int>(i));
        continue;
      }
      // Unlike locations, no type value is filtered out. An unresolved path is dropped without a
      // log line, and the last configuration of a type wins.
      if (MenuMapCharacterConfig* config = Resolve<MenuMapCharacterConfig>(*path))
        menu.characterConfigs[config->type] = config;
    }
  } else {
    KIV_LOG(kiv::kLogError, "[%s] Didn't find param '%s'.", name, "MainCharacterConfigsList");
  }
  GetFloat(kiv::String("PathAppearingDuration"), &menu.pathAppearingDuration);
  GetFloat(kiv::String("PathAppearingGapDuration"), &menu.pathAppearingGapDuration);
  GetFloat(kiv::String("MainCharacter_TriggerDistance_FastRun"), &menu.mainCharacterTriggerDistanceFastRun);
  GetFloat(kiv::String("MainCharacter_TriggerDistance_SuperRun"), &menu.mainCharacterTriggerDistanceSuperRun);
  GetFloat(kiv::String("MainCharacterMovementDuration"), &menu.mainCharacterMovementDuration);
  GetFloat(kiv::String("MainCharacterMovementSpeedToUnlockedLocation"),
           &menu.mainCharacterMovementSpeedToUnlockedLocation);
  GetFloat(kiv::String("MainCharacter_DelayPrerun"), &menu.mainCharacterDelayPrerun);
}

// Runs the text itself as a chunk, not the function the glue made of the same parameter, so its
// top-level definitions take effect at once.
void LevelDef::RunGlobalScript() {
  if (!scriptRunner || !scriptRunner->vm) return;
  const std::shared_ptr<EntityParam> param = FindParam(kiv::String("GlobalScript"));
  const std::string* text = param ? param->GetLongTextAt(0) : nullptr;
  if (!text) return;
  scriptRunner->vm->DoString(kiv::String(text->c_str()), "GlobalScript");
}

void LevelDef::RunInitialize() {
  // The name is the plain parameter name, the key under which GenerateScriptGlue keeps the
  // reference, not the generated global name.
  if (scriptRunner) scriptRunner->CallFunction(kiv::String("Initialize"));
}

// All listed models share the same three multipliers. Callers should fill out with their own
// defaults first, because there is no return value to tell that nothing matched.
void LevelDef::GetLowLodMultipliers(const kiv::String& modelName, float out[3]) const {
  for (const kiv::String& name : lowModels) {
    if (name == modelName) {
      for (int i = 0; i < 3; ++i) out[i] = lowLodMultipliers[i];
      return;
    }
  }
}
