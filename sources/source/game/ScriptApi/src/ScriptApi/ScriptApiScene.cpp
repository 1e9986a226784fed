// The game script functions about the scene and the cameras: showing and hiding, cameras on the
// priority levels, what they look at and follow, the shake, materials of decorations, the
// placement of movies and entities, and the game's speed.
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "Cameras/CameraManager.h"
#include "Cameras/FixedCamera.h"
#include "Cameras/FollowCamera.h"
#include "Cameras/RailCamera.h"
#include "Cameras/StaticCamera.h"
#include "Entities/Base/GameEntity.h"
#include "Entities/CameraEntity.h"
#include "Entities/CameraFollowEntity.h"
#include "Entities/CameraGameplayEntity.h"
#include "Entities/Deco.h"
#include "Entities/MaterialEntity.h"
#include "Entities/PathAdvanceCamera.h"
#include "Entities/PathCamera.h"
#include "Entities/SideBoxCamera.h"
#include "Entities/Triggers/TriggerBase.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameModes/CameraMgr.h"
#include "ScriptApi/ScriptApi.h"
#include "ScriptApi/ScriptFunctions.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "mirel/EntityTemplate.h"
#include "mirel/Movie.h"
#include "mirel/Path.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"
#include "scene/Model.h"
#include "video/Driver/ShaderParameter.h"

// The target walk of "Enable" and "Disable" (core set), with a folder to fall back on.
void ApplyToScriptTarget(lua_State* lua, Folder* topLevelFallback, void (*apply)(GameEntity&, bool), bool on);

namespace {

// The gap between 1.0f and the next float. SetCameraZoomOut scales it by the weight's size to
// decide whether a weight already stands at 1.
constexpr float kEpsilon = 1.1920929e-7f;

// The observer is looked up again on each call, so no pointer is kept across a level change. Null
// means no level, no observer, or an observer of another class; the callers below test for it
// before they touch a camera level.
CameraMgr* Priorities() {
  GameLevel* level = GameLevel::Current();
  LevelCameraObserver* observer = level ? level->GetCameraObserver() : nullptr;
  return observer ? kiv::Cast<CameraMgr>(observer) : nullptr;
}

// The camera of a camera entity argument, or null.
BaseCamera* CameraArg(lua_State* lua, int index) {
  // A null at one step is carried to the next, so callers need a single test for a bad reference,
  // an entity that is no camera, or a camera entity without a camera.
  GameEntity* entity = ScriptApi::GetEntityArg(lua, index);
  CameraEntity* cameraEntity = entity ? kiv::Cast<CameraEntity>(entity) : nullptr;
  return cameraEntity ? cameraEntity->GetCamera() : nullptr;
}

// A target entity as the cameras see it.
CameraTarget* TargetArg(lua_State* lua, int index) {
  // The conversion is checked at compile time: any entity can be a target, whatever its class, so
  // null here means just that the reference found nothing.
  GameEntity* entity = ScriptApi::GetEntityArg(lua, index);
  return entity ? static_cast<CameraTarget*>(entity) : nullptr;
}

// The follow camera of a follow camera entity argument, or null.
FollowCamera* FollowCameraArg(lua_State* lua, int index) {
  // Two casts are needed, one for the entity's class and one for the camera it holds, because
  // GetCamera answers the base type.
  GameEntity* entity = ScriptApi::GetEntityArg(lua, index);
  CameraFollowEntity* follow = entity ? kiv::Cast<CameraFollowEntity>(entity) : nullptr;
  BaseCamera* camera = follow ? follow->GetCamera() : nullptr;
  return camera ? kiv::Cast<FollowCamera>(camera) : nullptr;
}

// The side-box camera of the priority table's gameplay camera entity, or null.
SideBoxCamera* GameplaySideBoxCamera() {
  // SetCameraGameplayFreeze and SetCameraZoomOut work through this, so they take no camera
  // argument and do nothing while the gameplay camera is of another kind.
  CameraMgr* priorities = Priorities();
  CameraGameplayEntity* entity = priorities ? priorities->GetGameplayCameraEntity() : nullptr;
  BaseCamera* camera = entity ? entity->GetCamera() : nullptr;
  return camera ? kiv::Cast<SideBoxCamera>(camera) : nullptr;
}

// A top-level folder of the loaded scene (then of the library) by name.
Folder* FindTopLevelFolder(const kiv::String& name) {
  mirel::Project* project = mirel::Project::Instance();
  if (!project || name.IsNull()) return nullptr;
  // The scene's roots come first, so a scene folder hides a library folder of the same name. The
  // answer points into the root itself: it is not the caller's to free and lives no longer than
  // that root.
  for (const auto& root : project->SceneRoots())
    if (root && root->folder.GetName() == name) return &root->folder;
  for (const auto& root : project->LibraryRoots())
    if (root && root->folder.GetName() == name) return &root->folder;
  return nullptr;
}

// Shared by Show and Hide. The fallback stays null unless the argument is a string that names no
// entity, no group and no folder, so an ordinary match is never widened to a whole top-level tree.
void ShowOrHide(lua_State* lua, bool on) {
  Folder* fallback = nullptr;
  // A name that is only a top-level folder is searched among the scene's top-level folders too.
  if (lua_type(lua, 1) == LUA_TSTRING && !ScriptApi::GetEntityArg(lua, 1) && !ScriptApi::GetGroupArg(lua, 1) &&
      !ScriptApi::GetFolderArg(lua, 1))
    fallback = FindTopLevelFolder(ScriptApi::GetTextArg(lua, 1));
  // The lambda captures nothing, which is what lets it become the plain function pointer the walk
  // takes; the on value travels beside it and comes back as show. Only rendering is switched here,
  // not updating.
  ApplyToScriptTarget(
      lua, fallback, [](GameEntity& entity, bool show) { entity.SetRenderEnabled(show); }, on);
}

// The argument is a finite number (a distance or size that is not one changes nothing).
bool IsFiniteNumber(lua_State* lua, int index) {
  // The type is tested first because lua_tonumber would also convert a numeric string: "50" is
  // refused, 50 is accepted, and 0/0 fails the finite test.
  return lua_type(lua, index) == LUA_TNUMBER && std::isfinite(static_cast<double>(lua_tonumber(lua, index)));
}

}  // namespace

namespace script_functions {

int Show(lua_State* lua) {
  ShowOrHide(lua, true);
  // The return value tells Lua how many results were pushed. Most functions here answer none, so a
  // script reads nil from them.
  return 0;
}

int Hide(lua_State* lua) {
  ShowOrHide(lua, false);
  return 0;
}

int LookAt(lua_State* lua) {
  FollowCamera* camera = FollowCameraArg(lua, 1);
  // A target that is not found stays null and is still passed on, the same value StopLookAt uses
  // to end a look.
  CameraTarget* target = TargetArg(lua, 2);
  // The script gives the blend before the hold, while the camera's LookAt takes the hold first;
  // keep the two orders apart when changing the call below.
  const std::int32_t blend = ScriptApi::GetIntOr(lua, 3, 0);
  const std::int32_t hold = ScriptApi::GetIntOr(lua, 4, 3000);
  // Only an explicit false turns the blend back off.
  const bool back = !(lua_type(lua, 5) == LUA_TBOOLEAN && !lua_toboolean(lua, 5));
  if (camera) camera->LookAt(target, static_cast<std::uint32_t>(hold), static_cast<std::uint32_t>(blend), back);
  return 0;
}

int StartLookAt(lua_State* lua) {
  FollowCamera* camera = FollowCameraArg(lua, 1);
  CameraTarget* target = TargetArg(lua, 2);
  // The hold below is chosen so that the hold plus two blends is the largest 32-bit value and does
  // not wrap. A blend of 500 gives 4294966295, and adding 1000 gives 4294967295.
  const std::int32_t blend = ScriptApi::GetIntOr(lua, 3, 0);
  // Held practically for ever: the complement of twice the blend.
  const std::uint32_t hold = ~(static_cast<std::uint32_t>(blend) * 2u);
  if (camera) camera->LookAt(target, hold, static_cast<std::uint32_t>(blend), true);
  return 0;
}

int StopLookAt(lua_State* lua) {
  FollowCamera* camera = FollowCameraArg(lua, 1);
  const std::int32_t blend = ScriptApi::GetIntOr(lua, 2, 0);
  // A null target with no hold and no way back ends the look. The blend is the second argument
  // here, since this function takes no target.
  if (camera) camera->LookAt(nullptr, 0, static_cast<std::uint32_t>(blend), false);
  return 0;
}

int StartSlowMotionScale(lua_State* lua) {
  const double ratio = ScriptApi::GetNumberOr(lua, 1, 0.0);
  ScriptApi::GetIntArg(lua, 2);  // the transition is read and not used
  // The script speaks in percent: 50 becomes a scale of 0.5. A missing ratio reads as 0 and so
  // gives a scale of 0, not normal speed.
  if (GameLevel* level = GameLevel::Current()) level->Time().SetSlowMotionScale(static_cast<float>(ratio * 0.01));
  return 0;
}

int StopSlowMotionRamp(lua_State* lua) {
  const std::int32_t transition = ScriptApi::GetIntOr(lua, 1, 0);
  // Unlike at the start, the transition is handed to the level's time here.
  if (GameLevel* level = GameLevel::Current()) level->Time().StopSlowMotion(transition);
  return 0;
}

// All arguments are checked before the scene is touched, so a refused call leaves flag, distance
// and ratio as they were. With one argument of 10 the distance becomes 30 and the ratio 0.5; (200,
// 2) is stored as given.
int SetDistanceCulling(lua_State* lua) {
  if (!IsFiniteNumber(lua, 1)) return 0;
  double ratio = 0.5;
  const int ratioType = lua_type(lua, 2);
  if (ratioType == LUA_TNUMBER) {
    ratio = lua_tonumber(lua, 2);
    // The test is written in the negative so that a NaN, which fails every comparison, also falls
    // back to 0.5. The upper end is excluded: 100 becomes 0.5 too, it is not clamped to just
    // below.
    if (!(ratio >= 0.5 && ratio < 100.0)) ratio = 0.5;
  } else if (ratioType != LUA_TNONE) {
    return 0;  // a ratio of another type (nil too) leaves the culling alone
  }
  GameLevel* level = GameLevel::Current();
  LevelScene* scene = level ? level->GetLevelScene() : nullptr;
  if (!scene) return 0;
  // The flag is added to those already set, so the size culling that SetScreenRadiusCulling turns
  // on stays in force. Neither function clears its flag again.
  scene->flags |= kiv::scene::RenderQueue::kSmallObjectCulling;
  scene->smallDistance = std::max(static_cast<float>(lua_tonumber(lua, 1)), 30.0f);
  scene->smallRadius = static_cast<float>(ratio);
  return 0;
}

int SetScreenRadiusCulling(lua_State* lua) {
  if (!IsFiniteNumber(lua, 1)) return 0;
  GameLevel* level = GameLevel::Current();
  LevelScene* scene = level ? level->GetLevelScene() : nullptr;
  if (!scene) return 0;
  scene->flags |= kiv::scene::RenderQueue::kSizeCulling;
  // A size below 1 is raised to 1: 0.2 and -5 both give 1.
  scene->minSize = std::max(static_cast<float>(lua_tonumber(lua, 1)), 1.0f);
  return 0;
}

int SetUniformFloat(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  Deco* deco = entity ? kiv::Cast<Deco>(entity) : nullptr;
  // An entity that is no decoration, or a decoration without a model, leaves this null, and the
  // script gets false instead of an error.
  kiv::scene::Model* model = deco ? deco->GetModel() : nullptr;
  const kiv::String name = ScriptApi::GetTextArg(lua, 2);
  const float value = static_cast<float>(ScriptApi::GetNumberOr(lua, 3, 0.0));
  bool answer = false;
  if (model) {
    kiv::video::ShaderParameter parameter;
    // One float is packed once and then offered by name to each pass of each material, since a
    // model can have several materials and a material several passes.
    parameter.SetFloats(kiv::video::kParamFloat, &value, 1);
    for (kiv::video::Material& material : model->materials)
      for (std::uint32_t pass = 0; pass < material.PassCount(); ++pass)
        answer = material.SetParameterByName(pass, name, parameter);
  }
  lua_pushboolean(lua, answer);
  return 1;
}

// The target field is declared by each camera class separately, so the camera must be cast to its
// real class before it can be set. The first cast that fits wins, and a camera of a kind not in
// the chain is left alone. A target that was not found is stored as null.
int SetCameraTarget(lua_State* lua) {
  BaseCamera* camera = CameraArg(lua, 1);
  CameraTarget* target = TargetArg(lua, 2);
  if (!camera) return 0;
  if (auto* fixed = kiv::Cast<FixedCamera>(camera))
    fixed->target = target;
  else if (auto* follow = kiv::Cast<FollowCamera>(camera))
    follow->target = target;
  else if (auto* still = kiv::Cast<StaticCamera>(camera))
    still->target = target;
  else if (auto* path = kiv::Cast<PathCamera>(camera))
    path->target = target;
  else if (auto* advance = kiv::Cast<PathAdvanceCamera>(camera))
    advance->target = target;
  else if (auto* rail = kiv::Cast<RailCamera>(camera))
    rail->target = target;
  return 0;
}

int SetCameraSpeedFactor(lua_State* lua) {
  BaseCamera* camera = CameraArg(lua, 1);
  auto* advance = camera ? kiv::Cast<PathAdvanceCamera>(camera) : nullptr;
  // A missing factor is written as 0, not as 1, so a script that wants the normal speed has to say
  // so.
  if (advance) advance->speedFactor = static_cast<float>(ScriptApi::GetNumberOr(lua, 2, 0.0));
  return 0;
}

// Only a gameplay camera entity is taken for this level; a camera of another kind changes nothing.
// The entity is first kept as the table's gameplay camera and then placed on the gameplay level,
// with the second argument as the last parameter of that placement.
int SetCamera(lua_State* lua) {
  CameraMgr* priorities = Priorities();
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  CameraGameplayEntity* gameplay = entity ? kiv::Cast<CameraGameplayEntity>(entity) : nullptr;
  if (!priorities || !gameplay) return 0;
  priorities->KeepGameplayCameraEntity(gameplay);
  priorities->SetScriptCamera(entity, CameraMgr::kGameplayLevel, ScriptApi::GetIntArg(lua, 2));
  return 0;
}

int SetMenuCamera(lua_State* lua) {
  // No class is tested here, unlike in SetCamera: whatever the first argument resolves to, null
  // included, goes to the menu level.
  if (CameraMgr* priorities = Priorities())
    priorities->SetScriptCamera(ScriptApi::GetEntityArg(lua, 1), CameraMgr::kMenuLevel, ScriptApi::GetIntArg(lua, 2));
  return 0;
}

int ShakeCamera(lua_State* lua) {
  mirel::Project* project = mirel::Project::Instance();
  // The kinds of shake are names in the project's data, not in this code. Without that value type
  // nothing shakes, not even a call that names no kind.
  std::shared_ptr<ValueType> shakeType = project ? project->FindValueType(kiv::String("shakeType")) : nullptr;
  const kiv::String type = ScriptApi::GetTextArg(lua, 1);
  const std::int32_t duration = ScriptApi::GetIntArg(lua, 2);
  const std::int32_t intensity = ScriptApi::GetIntOr(lua, 3, 100);
  GameLevel* level = GameLevel::Current();
  CameraManager* cameras = level ? level->GetCameraManager() : nullptr;
  if (!shakeType || !cameras) return 0;
  // Stays -1 when no kind is given or the name is unknown, which selects the shake about both
  // axes.
  std::int32_t index = -1;
  if (!type.IsNull())
    if (const kiv::StringMapNode* entry = shakeType->valueNames.Find(type))
      index = static_cast<std::int16_t>(entry->value);
  // The four named kinds shake about one axis, at half or full strength; any other about both.
  static constexpr float kMultipliers[4][2] = {{0.0f, 0.5f}, {0.0f, 1.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
  float mZ = 1.0f, mX = 1.0f;
  // With an intensity of 100, entry 0 gives strengths 0 and 50, entry 3 gives 100 and 0, and an
  // unknown name keeps both factors at 1 and gives 100 and 100. The range test also guards the
  // table against further names in the data.
  if (index >= 0 && index <= 3) {
    mZ = kMultipliers[index][0];
    mX = kMultipliers[index][1];
  }
  cameras->StartShake(static_cast<std::uint32_t>(duration), static_cast<float>(intensity) * mZ, 100.0f,
                      static_cast<float>(intensity) * mX, 120.0f);
  return 0;
}

int SetSubMaterial(lua_State* lua) {
  // The first argument must be text, because it names something inside a decoration and not an
  // entity that a number could stand for.
  if (lua_type(lua, 1) != LUA_TSTRING) return 0;
  mirel::Project* project = mirel::Project::Instance();
  if (!project) return 0;
  std::size_t length = 0;
  const char* text = lua_tolstring(lua, 1, &length);
  mirel::Path path;
  path.Parse(text, static_cast<std::uint32_t>(length));
  const std::uint32_t count = path.components.Count();
  // The last component is the material's key and those before it lead to the decoration. With one
  // component there would be no owner left to look up.
  if (count < 2) return 0;
  const kiv::String key = path.components[count - 1];
  const mirel::Path owner = StringArray::Slice(path, 0, -1);
  DataEntity* found = project->FindEntity(owner);
  Deco* deco = found ? kiv::Cast<Deco>(found) : nullptr;
  GameEntity* materialArg = ScriptApi::GetEntityArg(lua, 2);
  MaterialEntity* material = materialArg ? kiv::Cast<MaterialEntity>(materialArg) : nullptr;
  // The entry carries just the key, with a null in its second place; the material to use is passed
  // beside it. Nothing changes unless both the decoration and the material were found.
  if (deco && material) deco->SetMaterialFor(Deco::MaterialEntry(key, nullptr), material);
  return 0;
}

int SetAllMaterials(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  Deco* deco = entity ? kiv::Cast<Deco>(entity) : nullptr;
  GameEntity* materialArg = ScriptApi::GetEntityArg(lua, 2);
  MaterialEntity* material = materialArg ? kiv::Cast<MaterialEntity>(materialArg) : nullptr;
  // The same replacement as SetSubMaterial without a key, so an ordinary entity reference is
  // enough here.
  if (deco && material) deco->SetAllMaterials(material);
  return 0;
}

int EnableSequenceCamera(lua_State* lua) {
  CameraMgr* priorities = Priorities();
  if (!priorities) return 0;
  const std::int32_t blend = ScriptApi::GetIntArg(lua, 2);
  // The entity is placed on the sequence level first, and the level is switched on only if that
  // succeeded; otherwise a bad reference could switch on a level without the camera asked for.
  if (priorities->SetScriptCamera(ScriptApi::GetEntityArg(lua, 1), CameraMgr::kSequenceLevel, blend))
    priorities->SetCameraAtPriority(CameraMgr::kSequenceLevel, true, blend);
  return 0;
}

int DisableSequenceCamera(lua_State* lua) {
  // Needs no entity, since it switches off the level and not one camera; the blend is therefore
  // the first argument.
  if (CameraMgr* priorities = Priorities())
    priorities->SetCameraAtPriority(CameraMgr::kSequenceLevel, false, ScriptApi::GetIntArg(lua, 1));
  return 0;
}

int TransformMovie(lua_State* lua) {
  Movie* movie = ScriptApi::GetMovieArg(lua, 1);
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 2);
  TriggerBase* trigger = entity ? kiv::Cast<TriggerBase>(entity) : nullptr;
  if (!movie || !trigger) return 0;
  // The trigger's displacement from its own reference transform.
  const float* position = trigger->GetPosition();
  // A trigger at (5, 2, 0) whose base is (2, 2, 0) gives the movie a root of (3, 0, 0). The root
  // is overwritten, so repeated calls do not add up.
  for (int i = 0; i < 3; ++i) movie->rootPosition[i] = position[i] - trigger->basePosition[i];
  float inverse[4];
  // For a unit quaternion the conjugate is the inverse. A trigger still at its base rotation
  // therefore gives the identity and leaves the movie unturned. The order of the factors matters,
  // as quaternion products do not commute.
  kiv::Quaternion::Conjugate(trigger->baseRotation, inverse);
  kiv::Quaternion::Multiply(inverse, trigger->GetRotation(), movie->rootRotation);
  return 0;
}

int TransformEntity(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  GameEntity* reference = ScriptApi::GetEntityArg(lua, 2);
  if (!entity || !reference) return 0;
  // Lua's own truth rule applies: nil, false and a missing argument mean not relative, while the
  // number 0 counts as true.
  const bool relative = lua_toboolean(lua, 3) != 0;
  if (!relative) {
    entity->LocalToWorld(reference->GetPosition(), reference->GetRotation(), reference->GetScale());
    return 0;
  }
  // The reference's transform taken from its own reference transform.
  float position[3], rotation[4], scale[3], inverse[4];
  for (int i = 0; i < 3; ++i) {
    // Position and scale are compared with the base in different ways, by difference and by ratio:
    // a scale of 3 over a base of 2 gives 1.5. A reference that has not changed yields offset 0
    // and scale 1, so it adds nothing.
    position[i] = reference->GetPosition()[i] - reference->basePosition[i];
    scale[i] = reference->GetScale()[i] / reference->baseScale[i];
  }
  kiv::Quaternion::Conjugate(reference->baseRotation, inverse);
  kiv::Quaternion::Multiply(inverse, reference->GetRotation(), rotation);
  entity->LocalToWorld(position, rotation, scale);
  return 0;
}

int SetCameraDisableTime(lua_State* lua) {
  if (CameraMgr* priorities = Priorities())
    priorities->ArmTimedRelease(static_cast<std::uint32_t>(ScriptApi::GetIntOr(lua, 1, 0)),
                                ScriptApi::GetIntOr(lua, 2, 0));
  return 0;
}

int SetCameraGameplayFreeze(lua_State* lua) {
  if (SideBoxCamera* camera = GameplaySideBoxCamera()) {
    // Both flags are written on each call, so a script that changes one must pass the other again
    // to keep it.
    camera->holdHorizontal = ScriptApi::GetFlagArg(lua, 1);
    camera->holdAll = ScriptApi::GetFlagArg(lua, 2);
  }
  return 0;
}

int SetCameraZoomOut(lua_State* lua) {
  const float ratio = static_cast<float>(ScriptApi::GetNumberOr(lua, 1, 0.2));
  const std::int32_t inMs = ScriptApi::GetIntOr(lua, 2, 200);
  ScriptApi::GetIntOr(lua, 3, 200);  // the zoom-out time: the camera has no field for it
  SideBoxCamera* camera = GameplaySideBoxCamera();
  if (!camera) return 0;
  // The requested zoom and its weight, which moves from where it is to 1 over the time in.
  camera->zoomRequest = ratio;
  SmoothedValue& weight = camera->zoomRequestWeight;
  // Starting from the current weight avoids a jump when a zoom is asked for while another is still
  // moving: from 0.4 it goes on to 1 over the new time.
  weight.from = weight.current;
  weight.target = 1.0f;
  weight.duration = inMs;
  weight.elapsed = 0;
  // A weight already at 1, within rounding, needs no run. The maximum keeps the tolerance from
  // shrinking to almost nothing for small weights: at 0.5 the gap is 0.5 against about 1.2e-7, so
  // the value runs.
  weight.running = std::fabs(weight.current - 1.0f) > kEpsilon * std::max(std::fabs(weight.current), 1.0f);
  return 0;
}

int TimeOverride(lua_State* lua) {
  // Read as they stand: a scale that is not a finite number would stop the game's time for good.
  const auto scale = static_cast<float>(lua_tonumber(lua, 1));
  const auto duration = static_cast<double>(lua_tonumber(lua, 2));
  // The scale is tested after it was narrowed to float, so a number too large for a float, such as
  // 1e300, is refused as well. Missing arguments read as 0, which is finite, and go through.
  if (!std::isfinite(scale) || !std::isfinite(duration)) {
    KIV_LOG(kiv::kLogWarning,
            "[ScriptApi] script '%s': TimeOverride(%g, %g) ignored: the scale and the duration must be finite numbers",
            ScriptApi::CallerName(lua).c_str(), static_cast<double>(scale), duration);
    return 0;
  }
  // A negative duration becomes 0 here; converted directly it would turn into a huge unsigned
  // time.
  const std::uint32_t durationMs = duration > 0 ? static_cast<std::uint32_t>(ScriptApi::ToInt32(duration)) : 0u;
  if (GameLevel* level = GameLevel::Current()) level->Time().TimeOverride(scale, durationMs);
  return 0;
}

}  // namespace script_functions
