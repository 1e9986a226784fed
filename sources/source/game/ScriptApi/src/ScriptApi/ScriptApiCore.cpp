// The core script functions: entities, folders, groups and movies of the loaded scene, switching
// entities on and off, measuring and turning them, attaching them to markers, stopping scripts.
#include <lua.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Entities/Base/GameEntity.h"
#include "Entities/BreakableEntity.h"
#include "Entities/Marker.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/LevelFrameState.h"
#include "GameLevel/ScriptRunner.h"
#include "ScriptApi/ScriptApi.h"
#include "ScriptApi/ScriptFunctions.h"
#include "Script/LuaVM.h"
#include "core/Quaternion.h"
#include "mirel/Movie.h"
#include "mirel/Project.h"
#include "mirel/SceneTree.h"
#include "scene/Camera.h"

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// The collections' buffers keep their capacity between calls; collections never nest.
std::vector<std::uint32_t>& IdBuffer() {
  // One buffer serves GetFolderContents and GetGroupContents. Each clears it before filling, since
  // it still holds the ids of the previous call.
  static std::vector<std::uint32_t> ids;
  return ids;
}
std::vector<Folder*>& FolderQueue() {
  static std::vector<Folder*> folders;
  return folders;
}

// Changes only the letters A to Z, so bytes of multi-byte characters pass through and must match
// exactly.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the name contains the filter, ASCII letters compared without case.
bool PassesFilter(const kiv::String& name, const kiv::String& filter) {
  const std::uint32_t filterLength = filter.Length();
  if (filterLength == 0) return true;
  const std::uint32_t nameLength = name.Length();
  if (nameLength < filterLength) return false;
  const char* n = name.CStr();
  const char* f = filter.CStr();
  for (std::uint32_t start = 0; start + filterLength <= nameLength; ++start) {
    std::uint32_t i = 0;
    while (i < filterLength && Fold(n[start + i]) == Fold(f[i])) ++i;
    if (i == filterLength) return true;
  }
  return false;
}

void PushIds(lua_State* lua, const std::vector<std::uint32_t>& ids) {
  // Sized in advance so that filling it does not have to grow the array part.
  lua_createtable(lua, static_cast<int>(ids.size()), 0);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    lua_pushnumber(lua, static_cast<lua_Number>(ids[i]));
    // Lua arrays count from 1, hence the shift. rawseti pops the number, which puts the table back
    // on top as the value to return.
    lua_rawseti(lua, -2, static_cast<int>(i + 1));
  }
}

// Breadth first over the folder and its nested sub-folders.
template <class Visit>
void WalkFolders(Folder* root, bool withSubfolders, Visit&& visit) {
  // The queue is shared between all walks, so a visit must not start another one: it would clear
  // the list this loop is still reading.
  std::vector<Folder*>& queue = FolderQueue();
  queue.clear();
  queue.push_back(root);
  // Goes by index and checks the size afresh on each pass, because the loop appends to the vector
  // it reads; an iterator could be invalidated when the vector grows.
  for (std::size_t i = 0; i < queue.size(); ++i) {
    Folder* folder = queue[i];
    if (withSubfolders)
      for (Folder& sub : folder->subFolders) queue.push_back(&sub);
    visit(*folder);
  }
}

// "Enable", "Disable", "Show" and "Hide": an entity, else every member of a group, else every
// member of each group and every entity of a folder tree.
template <class Apply>
void ApplyToTarget(lua_State* lua, Folder* topLevelFallback, Apply&& apply) {
  // The same argument is tried in turn as entity, group and folder, and the first hit wins. An id
  // or text that fits an entity therefore never reaches a group or folder of the same id or name.
  if (GameEntity* entity = ScriptApi::GetEntityArg(lua, 1)) {
    apply(*entity);
    return;
  }
  // Members can be null or of another class, and both are skipped.
  auto applyTo = [&](DataEntity* member) {
    if (GameEntity* entity = member ? kiv::Cast<GameEntity>(member) : nullptr) apply(*entity);
  };
  if (EntityGroup* group = ScriptApi::GetGroupArg(lua, 1)) {
    for (Entity* member : group->members) applyTo(member);
    return;
  }
  Folder* folder = ScriptApi::GetFolderArg(lua, 1);
  // The fallback stands in for any argument that found nothing, not just for nil. With a null
  // fallback such a call has no effect.
  if (!folder) folder = topLevelFallback;
  if (!folder) return;
  // Groups come before the folder's own entities, and nothing filters repeats: an entity present
  // in both lists has the change applied twice, so apply should be something that can be repeated.
  WalkFolders(folder, true, [&](Folder& current) {
    for (EntityGroup& group : current.groups)
      for (Entity* member : group.members) applyTo(member);
    for (auto& entity : current.entities) applyTo(entity.get());
  });
}

void Normalise(float v[3]) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A vector no longer than the epsilon keeps its values, which avoids dividing by zero. Callers
  // can therefore get back a vector that is not of unit length.
  if (length > kEpsilon) {
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
  }
}

void Cross(const float a[3], const float b[3], float out[3]) {
  // Computed into locals first, so out may be the same array as a or b.
  const float x = a[1] * b[2] - a[2] * b[1];
  const float y = a[2] * b[0] - a[0] * b[2];
  const float z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

}  // namespace

// Shared with the game set: the folder walks of "Show" and "Hide".
void ApplyToScriptTarget(lua_State* lua, Folder* topLevelFallback, void (*apply)(GameEntity&, bool), bool on) {
  ApplyToTarget(lua, topLevelFallback, [&](GameEntity& entity) { apply(entity, on); });
}

namespace script_functions {

int Print(lua_State* lua) {
  ScriptApi::GetTextArg(lua, 1);
  return 0;
}

int StopScript(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  // Scripts are reached through the entity's runner, which this function looks for on a
  // BreakableEntity only; for any other entity the call has no effect.
  auto* breakable = entity ? kiv::Cast<BreakableEntity>(entity) : nullptr;
  ScriptRunner* runner = breakable ? breakable->scripts.get() : nullptr;
  if (!runner || !runner->vm) return 0;
  // A string or number names one function to stop. Anything else, including a missing argument,
  // goes to the machine's StopScripts with the runner's owner.
  const int type = lua_type(lua, 2);
  if (type == LUA_TSTRING || type == LUA_TNUMBER)
    runner->StopFunction(ScriptApi::GetTextArg(lua, 2));
  else
    runner->vm->StopScripts(runner->owner, -1);
  return 0;
}

int GetEntityId(lua_State* lua) {
  const GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  // 0 stands for no entity, so the script always gets a number back.
  lua_pushnumber(lua, entity ? static_cast<lua_Number>(entity->GetInstanceId()) : 0);
  return 1;
}

// Answers a table in every case, empty when the folder is not found, so a script can loop over the
// result without a nil check. For each folder the matching group members come before its own
// entities, and an entity met in both lists appears twice.
int GetFolderContents(lua_State* lua) {
  std::vector<std::uint32_t>& ids = IdBuffer();
  ids.clear();
  Folder* folder = ScriptApi::GetFolderArg(lua, 1);
  const kiv::String filter = ScriptApi::GetTextArg(lua, 2);
  const bool withSubfolders = ScriptApi::GetFlagArg(lua, 3);
  const bool withGroups = ScriptApi::GetFlagArg(lua, 4);
  if (folder) {
    WalkFolders(folder, withSubfolders, [&](Folder& current) {
      if (withGroups)
        for (EntityGroup& group : current.groups)
          for (Entity* member : group.members)
            if (member && PassesFilter(member->GetName(), filter)) ids.push_back(member->GetInstanceId());
      for (auto& entity : current.entities)
        if (entity && PassesFilter(entity->GetName(), filter)) ids.push_back(entity->GetInstanceId());
    });
  }
  PushIds(lua, ids);
  return 1;
}

int GetGroupContents(lua_State* lua) {
  std::vector<std::uint32_t>& ids = IdBuffer();
  ids.clear();
  EntityGroup* group = ScriptApi::GetGroupArg(lua, 1);
  const kiv::String filter = ScriptApi::GetTextArg(lua, 2);
  if (group)
    for (Entity* member : group->members)
      if (member && PassesFilter(member->GetName(), filter)) ids.push_back(member->GetInstanceId());
  PushIds(lua, ids);
  return 1;
}

int Enable(lua_State* lua) {
  // The null fallback means that a target that finds nothing switches nothing.
  ApplyToTarget(lua, nullptr, [](GameEntity& entity) { entity.SetUpdateEnabled(true); });
  return 0;
}

int Disable(lua_State* lua) {
  ApplyToTarget(lua, nullptr, [](GameEntity& entity) { entity.SetUpdateEnabled(false); });
  return 0;
}

int IsEnabled(lua_State* lua) {
  const GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  lua_pushboolean(lua, entity && (entity->GetFlags() & DataEntity::kFlagUpdate) != 0);
  return 1;
}

int IsVisible(lua_State* lua) {
  const GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  lua_pushboolean(lua, entity && (entity->GetFlags() & DataEntity::kFlagRender) != 0);
  return 1;
}

int GetWaitTime(lua_State* lua) {
  // The first multiple of the frame time above t: how long a "Wait" of t really lasts.
  // Both fit 32 bits (the frame is at most 2^32 us / 1000), so the quotient takes the narrow
  // division; the multiple is formed in 64 bits, where it cannot overflow.
  std::int32_t frame = static_cast<std::int32_t>(LevelFrameState::Instance().frameTimeUs / 1000u);
  if (frame == 0) frame = 1;
  const std::int32_t t = ScriptApi::GetIntArg(lua, 1);
  // Integer division drops the remainder, then one whole frame is added. With a 16 ms frame, 100
  // gives 6 * 16 + 16 = 112, and 96, already a multiple, gives 112 as well. A wait of 0 gives 16.
  const std::int64_t whole = t / frame;
  lua_pushnumber(lua, static_cast<lua_Number>(whole * frame + frame));
  return 1;
}

int GetDistance(lua_State* lua) {
  GameEntity* a = ScriptApi::GetEntityArg(lua, 1);
  GameEntity* b = ScriptApi::GetEntityArg(lua, 2);
  // Returns no value here, so the script sees nil and can tell a missing entity from a distance of
  // 0.
  if (!a || !b) return 0;
  const float* p = a->GetPosition();
  const float* q = b->GetPosition();
  const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  lua_pushnumber(lua, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
  return 1;
}

int Rotate(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  GameEntity* target = ScriptApi::GetEntityArg(lua, 2);
  if (!entity || !target) return 0;
  const float* from = entity->GetPosition();
  const float* to = target->GetPosition();
  float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
  Normalise(d);
  // Dropping the height keeps the turn about the vertical axis, and the second Normalise restores
  // unit length. An offset of (3, 0, 4) becomes (0.6, 0, 0.8), then (0.6, 0, 0), then (1, 0, 0).
  d[2] = 0.0f;
  Normalise(d);
  // Rows: right = up x d, back = -d (the forward axis is -y), and right x back.
  const float up[3] = {0, 0, 1};
  float right[3];
  // For d = (1, 0, 0) this gives right = (0, 1, 0), back = (-1, 0, 0) and third = (0, 0, 1), so
  // the third row points up.
  Cross(up, d, right);
  Normalise(right);
  const float back[3] = {-d[0], -d[1], -d[2]};
  float third[3];
  Cross(right, back, third);
  float world[4];
  kiv::Quaternion::FromRotationRows(right, back, third, world);
  float local[4];
  entity->WorldToNodeLocalRotation(world, local);
  entity->SetRotation(local);
  return 0;
}

int Align(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  GameEntity* target = ScriptApi::GetEntityArg(lua, 2);
  if (!entity || !target) return 0;
  // The mode compares exactly, so it is read as the script wrote it: engine texts ignore case.
  std::string text = "both";
  const int type = lua_type(lua, 3);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    // Works on a copy because lua_tolstring turns a number into a string in place. The text is
    // copied out before the pop, while the Lua string is still held by the stack.
    lua_pushvalue(lua, 3);
    std::size_t length = 0;
    const char* raw = lua_tolstring(lua, -1, &length);
    text.assign(raw, length);
    lua_pop(lua, 1);
  }
  if (text == "both")
    entity->SetPositionRotation(target->GetPosition(), target->GetRotation());
  else if (text == "position")
    entity->SetPosition(target->GetPosition());
  else if (text == "rotation")
    entity->SetRotation(target->GetRotation());
  return 0;
}

int IsLookingAt(lua_State* lua) {
  kiv::scene::Camera* camera = nullptr;
  GameEntity* looker = nullptr;
  // Here the number -4 means the level's camera first. Only when there is no camera does it fall
  // back to its usual meaning in GetEntityArg, the slot's third entity.
  if (lua_type(lua, 1) == LUA_TNUMBER && ScriptApi::GetIntArg(lua, 1) == -4) {
    GameLevel* level = GameLevel::Current();
    LevelScene* scene = level ? level->GetLevelScene() : nullptr;
    camera = scene ? scene->camera : nullptr;
  }
  if (!camera) looker = ScriptApi::GetEntityArg(lua, 1);
  GameEntity* target = ScriptApi::GetEntityArg(lua, 2);
  float angle = 0.0f;
  bool use3D = false;
  // Two call forms are accepted: a boolean in third place is the 3D flag and leaves the angle at
  // 0, otherwise the third argument is the angle and the fourth the flag.
  if (lua_type(lua, 3) == LUA_TBOOLEAN) {
    use3D = lua_toboolean(lua, 3) != 0;
  } else {
    angle = static_cast<float>(ScriptApi::GetNumberArg(lua, 3));
    use3D = ScriptApi::GetFlagArg(lua, 4);
  }
  if ((!looker && !camera) || !target) {
    lua_pushboolean(lua, false);
    return 1;
  }
  float forward[3];
  float origin[3];
  if (camera) {
    const float* f = camera->GetForward();
    forward[0] = f[0];
    forward[1] = f[1];
    forward[2] = f[2];
    origin[0] = camera->position[0];
    origin[1] = camera->position[1];
    origin[2] = camera->position[2];
  } else {
    const float axis[3] = {0, -1, 0};
    kiv::Quaternion::Rotate(looker->GetRotation(), axis, forward);
    const float* p = looker->GetPosition();
    origin[0] = p[0];
    origin[1] = p[1];
    origin[2] = p[2];
  }
  const float* t = target->GetPosition();
  float direction[3] = {t[0] - origin[0], t[1] - origin[1], t[2] - origin[2]};
  // Both heights are cleared before normalising, so the flat test compares headings only and a
  // target far above or below can still count as looked at.
  if (!use3D) forward[2] = direction[2] = 0.0f;
  Normalise(forward);
  Normalise(direction);
  // The angle is the full width of the cone in degrees: 60 gives a half of 30 degrees, and the dot
  // product must reach about 0.866. Angles below 1, which include a missing one, use a half of 1.5
  // degrees instead.
  float half = angle * 0.5f * 3.1415927f / 180.0f;
  if (angle < 1.0f) half = 0.02617994f;
  const float dot = forward[0] * direction[0] + forward[1] * direction[1] + forward[2] * direction[2];
  lua_pushboolean(lua, std::cos(half) <= dot);
  return 1;
}

int PlayMovie(lua_State* lua) {
  Movie* movie = ScriptApi::GetMovieArg(lua, 1);
  if (!movie) return 0;
  Movie::Clock& clock = movie->clock;
  clock.loopCount = 0;
  clock.ended = 0;
  clock.currentTime = 0;
  movie->SetTime(0, false);
  // Comes after SetTime so that this value stands. CheckMovieTime takes a current time below the
  // previous one as a jump back, and a leftover previous time would make the restart look like
  // one.
  clock.previousTime = -1;
  // SetPlaying is called only when the state changes; a movie already playing is just rewound.
  if (!clock.playing) {
    clock.playing = 1;
    movie->SetPlaying(true);
  }
  lua_pushnumber(lua, static_cast<lua_Number>(clock.endTime - clock.startTime));
  return 1;
}

int PauseMovie(lua_State* lua) {
  Movie* movie = ScriptApi::GetMovieArg(lua, 1);
  if (movie && movie->clock.playing) {
    movie->clock.playing = 0;
    movie->SetPlaying(false);
  }
  return 0;
}

int SetMovieTime(lua_State* lua) {
  Movie* movie = ScriptApi::GetMovieArg(lua, 1);
  const std::int32_t t = ScriptApi::GetIntArg(lua, 2);
  if (!movie) return 0;
  Movie::Clock& clock = movie->clock;
  if (t == clock.currentTime) return 0;
  // Kept before currentTime is overwritten, since it becomes previousTime at the end. After a seek
  // backwards the previous time is then the larger one, which CheckMovieTime counts as a jump
  // back.
  const std::int32_t before = clock.currentTime;
  std::int32_t clamped = t < clock.startTime ? clock.startTime : t;
  if (clamped > clock.endTime) clamped = clock.endTime;
  clock.currentTime = clamped;
  movie->SetTime(clamped, false);
  clock.previousTime = before;
  return 0;
}

int SetMovieLoop(lua_State* lua) {
  // A missing flag reads as false and so turns looping off.
  if (Movie* movie = ScriptApi::GetMovieArg(lua, 1)) movie->clock.loop = ScriptApi::GetFlagArg(lua, 2) ? 1 : 0;
  return 0;
}

// The prelude's Wait calls this before it yields, so the name has to stay registered or every Wait
// would fail on a nil global.
int OnWait(lua_State* lua) {
  ScriptApi::GetIntArg(lua, 1);
  return 0;
}

int DoNothing(lua_State*) { return 0; }

// Bound to IsDialogOpen, this ends the loop in the prelude's ShowDialog at its first test; an
// answer of true would keep the script waiting.
int AnswerFalse(lua_State* lua) {
  lua_pushboolean(lua, false);
  return 1;
}

int CheckMovieTime(lua_State* lua) {
  const Movie* movie = ScriptApi::GetMovieArg(lua, 1);
  const double from = ScriptApi::GetNumberArg(lua, 2);
  const double to = ScriptApi::GetNumberArg(lua, 3);
  bool answer = false;
  if (movie) {
    const double c = movie->clock.currentTime;
    const double p = movie->clock.previousTime;
    // The second half of the first test covers a movie that looped past the window's start. With
    // previousTime 3950 and currentTime 20, a window from 3900 to 4000 still answers true. The end
    // is exclusive.
    answer = (c >= from || c < p) && c < to;
  }
  lua_pushboolean(lua, answer);
  return 1;
}

int IsTimeSpeedChanging(lua_State* lua) {
  const GameLevel* level = GameLevel::Current();
  // Answers false without a level, so the waiting loops of StartSlowMotion and StopSlowMotion end
  // instead of running on.
  lua_pushboolean(lua, level && level->Time().IsTimeSpeedChanging());
  return 1;
}

int AttachEntity(lua_State* lua) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, 1);
  GameEntity* target = ScriptApi::GetEntityArg(lua, 2);
  // The cast serves only as a type test: a target that is not a Marker leaves the entity's
  // attachment unchanged.
  if (entity && target && kiv::Cast<Marker>(target)) entity->AttachToNode(target, kiv::String(), 46);
  return 0;
}

int DetachEntity(lua_State* lua) {
  // Detaching is the same call with a null node, and it needs no check of what the entity was
  // attached to.
  if (GameEntity* entity = ScriptApi::GetEntityArg(lua, 1)) entity->AttachToNode(nullptr, kiv::String(), 46);
  return 0;
}

}  // namespace script_functions
