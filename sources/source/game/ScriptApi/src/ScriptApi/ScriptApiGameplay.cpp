// The game script functions about animation, sound and gameplay: animations of decorations, sounds
// and music with the "pell_emitter" value, the main character and the buddies, the end of a run
// and of a bonus level, cinematics, laps, mini-games, tutorial hints and the skill activation.
#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <string_view>

#include "Boosters/BoosterMgr.h"
#include "Buddies/BuddiesManager.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/Character.h"
#include "Characters/MgrCharacterMain.h"
#include "Entities/Base/GameEntity.h"
#include "Entities/Chunks/MgrGridNodeChunks.h"
#include "Entities/Deco.h"
#include "Entities/LevelDef.h"
#include "GameLevel/GameLevel.h"
#include "GameLevel/GameTime.h"
#include "GameLevel/RunScreens.h"
#include "GameModes/GameModeNormalSP.h"
#include "GameModes/MiniGamesManager.h"
#include "ScriptApi/ScriptApi.h"
#include "ScriptApi/ScriptFunctions.h"
#include "Sound/GameSound.h"
#include "Sound/MusicChannel.h"
#include "Sound/Sound.h"
#include "Sound/SoundMgr.h"
#include "pell.h"
#include "scene/AnimPlayer.h"
#include "scene/Animation.h"
#include "scene/AnimationCache.h"
#include "scene/Model.h"
#include "text/LocalizationManager.h"

namespace {

using kiv::scene::AnimPlayer;

// Gives null both for an argument that names no entity and for an entity that is not a Deco, so
// callers need one test for the two cases.
Deco* DecoArg(lua_State* lua, int index) {
  GameEntity* entity = ScriptApi::GetEntityArg(lua, index);
  return entity ? kiv::Cast<Deco>(entity) : nullptr;
}

// The players, made with the script's settings when the model has none yet: playing, range 0..0,
// frame 0, unit speed, no previous frame; the primary player does not loop, the texture player does.
AnimPlayer* PrimaryPlayer(Deco& deco, bool* created = nullptr) {
  kiv::scene::Model* model = deco.GetModel();
  if (!model) return nullptr;
  // Must be read before the call below, which makes a missing player; after it a new player could
  // not be told from an old one.
  const bool make = model->primaryPlayer == nullptr;
  AnimPlayer& player = model->PrimaryPlayer();
  if (make) player.looping = 0;
  if (created) *created = make;
  return &player;
}

AnimPlayer* TexturePlayer(Deco& deco) {
  kiv::scene::Model* model = deco.GetModel();
  if (!model) return nullptr;
  // Same order as in PrimaryPlayer: the test comes before the call that makes the player, so
  // looping is set on a new player and a script's later choice is kept.
  const bool make = model->secondaryPlayer == nullptr;
  AnimPlayer& player = model->SecondaryPlayer();
  if (make) player.looping = 1;
  return &player;
}

// Frames at the player's speed, truncated: the length from start to end, or what remains to the end.
double AtSpeed(const AnimPlayer& player, std::int32_t frames) {
  // The speed is fixed point with 65536 as unit speed: 30 frames at speed 32768 give 30 / 0.5 =
  // 60, at 131072 they give 15.
  return static_cast<double>(ScriptApi::ToInt32(frames / (player.speed / 65536.0)));
}

// The decoration's current animation name (empty without an animation binding).
kiv::String CurrentAnimation(const Deco& deco) {
  const Entity::AnimationBinding* binding = deco.GetAnimation();
  return binding ? binding->name : kiv::String();
}

// What ReadAnimArgs found. hasName tells a given name from none at all, in which case the callers
// fall back to the decoration's current animation.
struct AnimArgs {
  bool hasName = false;
  kiv::String name;
  bool loop = false;
};

// Argument 2: a name, or the loop as a boolean or a number; argument 3, a number or a boolean,
// overrides the loop.
AnimArgs ReadAnimArgs(lua_State* lua) {
  AnimArgs args;
  switch (lua_type(lua, 2)) {
    case LUA_TBOOLEAN:
      args.loop = lua_toboolean(lua, 2) != 0;
      break;
    case LUA_TNUMBER:
      args.loop = ScriptApi::GetIntArg(lua, 2) != 0;
      break;
    case LUA_TSTRING:
      args.hasName = true;
      args.name = ScriptApi::GetTextArg(lua, 2);
      break;
    // A missing argument, nil or another type leaves no name and no loop, which means the current
    // animation without looping unless argument 3 says otherwise.
    default:
      break;
  }
  if (lua_type(lua, 3) == LUA_TNUMBER || lua_type(lua, 3) == LUA_TBOOLEAN) args.loop = ScriptApi::GetFlagArg(lua, 3);
  return args;
}

// Starts an animation and returns its length at the player's speed: a range of 10 to 40 at unit
// speed gives 30. Without a decoration the script gets no value at all; a decoration without a
// model gives 0.
int PlayAnimWithMode(lua_State* lua, std::int32_t mode) {
  const AnimArgs args = ReadAnimArgs(lua);
  Deco* deco = DecoArg(lua, 1);
  if (!deco) return 0;
  deco->PlayAnimation(args.hasName ? args.name : CurrentAnimation(*deco), args.loop, mode);
  AnimPlayer* player = PrimaryPlayer(*deco);
  // Set outright, so that a player halted earlier by PauseAnim runs again.
  if (player) player->playing = 1;
  lua_pushnumber(lua, player ? AtSpeed(*player, player->endFrame - player->startFrame) : 0);
  return 1;
}

// Folds A to Z by value, with no regard to the locale; other bytes, such as those of multi-byte
// UTF-8 characters, pass unchanged.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The texts differ in length or in a byte, ASCII letters compared without case.
bool DiffersFolded(std::string_view a, std::string_view b) {
  // Once the lengths are equal, one index can run over both texts.
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return true;
  return false;
}

// Switches the animation while keeping the frame and the paused state, where PlayAnimWithMode just
// starts it. When the name is already the current one nothing is played, so the loop and mode
// arguments have no effect then.
int ChangeAnimWithMode(lua_State* lua, std::int32_t mode) {
  const AnimArgs args = ReadAnimArgs(lua);
  Deco* deco = DecoArg(lua, 1);
  if (!deco) return 0;
  const kiv::String current = CurrentAnimation(*deco);
  // With a name, only a different one counts as a change. Without a name, an existing current
  // animation is played again, which is how a script applies a new loop or mode to it.
  const bool change = args.hasName ? DiffersFolded(args.name.View(), current.View()) : !current.IsEmpty();
  bool created = false;
  AnimPlayer* player = PrimaryPlayer(*deco, &created);
  if (change) {
    // The new animation goes on from the same frame, kept inside its range.
    const bool playing = player ? player->playing != 0 : true;
    // Frame and playing state are taken before PlayAnimation, which may overwrite them, and are
    // put back after it.
    const std::int32_t frame = player ? player->frame : 0;
    deco->PlayAnimation(args.hasName ? args.name : current, args.loop, mode);
    if (player) {
      // endFrame is read after the switch and so belongs to the new animation: a saved frame 50
      // with a new end of 30 becomes 30, a saved 12 stays 12, and a negative one becomes 0.
      player->SetFrame(std::min(player->endFrame, std::max(frame, 0)));
      // An animation that was paused before the switch stays paused; without this the script would
      // have to pause it again.
      player->playing = playing ? 1 : 0;
    }
  }
  // A player made during this call reports 0, the same as a missing model.
  lua_pushnumber(lua, player && !created ? AtSpeed(*player, player->endFrame - player->startFrame) : 0);
  lua_pushboolean(lua, change);
  // Two results in this order: the length, then whether the animation was changed.
  return 2;
}

// Whether the argument is a "pell_emitter" (a userdata of another kind is not read as one).
pell::EmitterHandle* EmitterArg(lua_State* lua, int index) {
  // lua_getmetatable pushes nothing when it fails, so this early return leaves the stack as it
  // was. Light userdata has a type of its own and is turned away here too.
  if (lua_type(lua, index) != LUA_TUSERDATA || !lua_getmetatable(lua, index)) return nullptr;
  luaL_getmetatable(lua, ScriptApi::kEmitterType);
  // The two metatables are compared by identity. If the type was never registered, the pushed
  // value is nil and the comparison fails.
  const bool isEmitter = lua_rawequal(lua, -1, -2) != 0;
  lua_pop(lua, 2);
  return isEmitter ? static_cast<pell::EmitterHandle*>(lua_touserdata(lua, index)) : nullptr;
}

// Builds a copy of the handle inside memory that Lua owns and collects, so the caller's handle may
// go out of scope.
void PushEmitter(lua_State* lua, const pell::EmitterHandle& handle) {
  void* payload = lua_newuserdata(lua, sizeof(pell::EmitterHandle));
  new (payload) pell::EmitterHandle(handle);
  luaL_getmetatable(lua, ScriptApi::kEmitterType);
  // Takes the metatable off the stack and leaves the userdata on top as the function's result.
  // This metatable is what EmitterArg checks; without it StopSound would ignore the value.
  lua_setmetatable(lua, -2);
}

// The fade of a sound function: a number argument (not below 0) or the default, in milliseconds.
float FadeSeconds(lua_State* lua, int index, double fallbackMs) {
  double ms = ScriptApi::GetNumberOr(lua, index, fallbackMs);
  // Written as a negated test so that NaN becomes 0 as well as negative values: 2000 gives 2.0
  // seconds, -500 gives 0.
  if (!(ms > 0)) ms = 0;
  return static_cast<float>(ms / 1000.0);
}

// The duration in milliseconds of a named sound's data, 0 when there is no such sound.
double NamedSoundDuration(const kiv::String& name) {
  SoundMgr* manager = SoundMgr::Instance();
  CachedSound* sound = manager && !name.IsNull() ? SoundLookup::ByName(*manager, name) : nullptr;
  if (!sound) return 0;
  const float seconds = pell::GetPellEngine()->GetDuration(sound->source);
  // ByName's result is released here, after the last read of its source; each path that gets a
  // sound has to do this once.
  sound->Release();
  const double ms = static_cast<double>(seconds) * 1000.0;
  // Whole milliseconds, rounded down: 2.5 seconds give 2500. A duration that is not positive, is
  // NaN, or reaches the largest unsigned 32-bit value gives 0.
  return ms > 0 && ms < 4294967295.0 ? std::floor(ms) : 0;
}

// The pointer is borrowed from the manager's smart pointer; use it within the call and do not keep
// it.
Character* MainCharacter() {
  MgrCharacterMain* characters = MgrCharacterMain::Instance();
  return characters ? characters->character.get() : nullptr;
}

LevelGameModeGui* GameModeGui() {
  GameLevel* level = GameLevel::Current();
  return level ? level->GetGameModeGui() : nullptr;
}

// The HUD and the level's time are switched independently, so a level without a game mode GUI
// still gets its cinematic time.
void SetCinematic(bool on) {
  if (LevelGameModeGui* gui = GameModeGui()) gui->SetHudVisible(!on, true);
  if (GameLevel* level = GameLevel::Current()) level->Time().SetCinematic(on);
}

}  // namespace

namespace script_functions {

int PlayTexAnim(lua_State* lua) {
  Deco* deco = DecoArg(lua, 1);
  if (!deco) return 0;
  // Only a real string counts as a name; a number is not converted, and the name then comes from
  // the decoration's current animation.
  deco->SetTexAnimation(lua_type(lua, 2) == LUA_TSTRING ? ScriptApi::GetTextArg(lua, 2) : CurrentAnimation(*deco));
  AnimPlayer* player = TexturePlayer(*deco);
  if (player) player->playing = 1;
  lua_pushnumber(lua, player ? AtSpeed(*player, player->endFrame - player->startFrame) : 0);
  return 1;
}

int PlayAnim(lua_State* lua) { return PlayAnimWithMode(lua, 1); }
int PlayAnimI(lua_State* lua) { return PlayAnimWithMode(lua, 2); }
int PlayAnimNI(lua_State* lua) { return PlayAnimWithMode(lua, 0); }
int ChangeAnim(lua_State* lua) { return ChangeAnimWithMode(lua, 1); }
int ChangeAnimI(lua_State* lua) { return ChangeAnimWithMode(lua, 2); }
int ChangeAnimNI(lua_State* lua) { return ChangeAnimWithMode(lua, 0); }

// Halts the player at its current frame, so ResumeAnim goes on from there, and returns what is
// left to the end: frame 25 of 40 at unit speed gives 15. Unlike PlayAnim it returns 0, not
// nothing, without a decoration.
int PauseAnim(lua_State* lua) {
  Deco* deco = DecoArg(lua, 1);
  AnimPlayer* player = deco ? PrimaryPlayer(*deco) : nullptr;
  if (player) player->playing = 0;
  lua_pushnumber(lua, player ? AtSpeed(*player, player->endFrame - player->frame) : 0);
  return 1;
}

int ResumeAnim(lua_State* lua) {
  Deco* deco = DecoArg(lua, 1);
  AnimPlayer* player = deco ? PrimaryPlayer(*deco) : nullptr;
  if (player) player->playing = 1;
  lua_pushnumber(lua, player ? AtSpeed(*player, player->endFrame - player->frame) : 0);
  return 1;
}

int SetAnimSpeed(lua_State* lua) {
  // The script gives a percentage: 150 becomes 1.5. No range is applied here, unlike in
  // SetTexAnimSpeed.
  if (Deco* deco = DecoArg(lua, 1)) deco->SetAnimationSpeed(static_cast<float>(ScriptApi::GetIntArg(lua, 2)) * 0.01f);
  return 0;
}

int SetTexAnimSpeed(lua_State* lua) {
  Deco* deco = DecoArg(lua, 1);
  AnimPlayer* player = deco ? TexturePlayer(*deco) : nullptr;
  if (!player) return 0;
  const std::int32_t percent = ScriptApi::GetIntArg(lua, 2);
  // Zero pauses the player and leaves its stored speed as it was; any other value sets it playing.
  if (percent == 0) {
    player->playing = 0;
    return 0;
  }
  player->playing = 1;
  const double speed = std::clamp(percent / 100.0, 0.0, 2.0);
  // Converts to fixed point, rounded to the nearest: 150 gives 98304, 33 gives 21627, and 300 is
  // first held at 2.0 and gives 131072.
  player->speed = static_cast<std::int32_t>(std::floor(speed * 65536.0 + 0.5));
  return 0;
}

int SetAnimTime(lua_State* lua) {
  if (Deco* deco = DecoArg(lua, 1)) deco->SetAnimationFrame(std::max(ScriptApi::GetIntArg(lua, 2), 0));
  return 0;
}

// Takes either an animation file name or a decoration. A string counts as a file name when it
// contains ".anim" anywhere, in either case; other strings go on to the decoration lookup.
int GetAnimDuration(lua_State* lua) {
  if (lua_type(lua, 1) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* text = lua_tolstring(lua, 1, &length);
    const std::string_view name(text, length);
    bool isFile = false;
    // Written as i + 5 because size() - 5 would wrap around for a name shorter than five
    // characters; such a name skips the loop.
    for (std::size_t i = 0; i + 5 <= name.size() && !isFile; ++i) isFile = !DiffersFolded(name.substr(i, 5), ".anim");
    if (isFile) {
      std::shared_ptr<kiv::anim::Animation> animation = kiv::anim::AnimationCache::Instance().Get(kiv::String(name));
      if (animation) animation->Load();
      // This is the animation's own duration, not adjusted for a player's speed as the
      // decoration's result below is.
      lua_pushnumber(lua, animation ? static_cast<lua_Number>(animation->GetDuration()) : 0);
      return 1;
    }
  }
  Deco* deco = DecoArg(lua, 1);
  if (!deco) return 0;
  bool created = false;
  AnimPlayer* player = PrimaryPlayer(*deco, &created);
  lua_pushnumber(lua, player && !created ? AtSpeed(*player, player->endFrame - player->startFrame) : 0);
  return 1;
}

int PlayMusic(lua_State* lua) {
  if (lua_type(lua, 1) != LUA_TSTRING) return 0;
  const kiv::String name = ScriptApi::GetTextArg(lua, 1);
  // Only the boolean true loops the music; a number such as 1 does not.
  const bool loop = lua_type(lua, 2) == LUA_TBOOLEAN && lua_toboolean(lua, 2);
  const float fade = FadeSeconds(lua, 3, 2000);
  SoundMgr* manager = SoundMgr::Instance();
  if (!manager) return 0;
  const pell::EmitterHandle handle = GameSound::Play(*manager, name, nullptr, fade);
  // Looping is set on the handle, so the sound has to be started first.
  pell::GetPellEngine()->SetLooping(handle, loop);
  PushEmitter(lua, handle);
  return 1;
}

int StopMusic(lua_State* lua) {
  const kiv::String name = lua_type(lua, 1) == LUA_TSTRING ? ScriptApi::GetTextArg(lua, 1) : kiv::String();
  const float fade = FadeSeconds(lua, 2, 2000);
  SoundMgr* manager = SoundMgr::Instance();
  CachedSound* sound = manager && !name.IsNull() ? SoundLookup::ByName(*manager, name) : nullptr;
  if (!sound) return 0;
  // Stops every emitter of the named sound, whereas StopSound stops the one behind a handle. The
  // fade goes by address and has to outlive the call.
  Sound::ForEachEmitter(sound, Sound::StopEmitter, &fade);
  sound->Release();
  return 0;
}

// Returns an emitter value that StopSound accepts. The fade defaults to 0 here, against 2000 ms
// for PlayMusic.
int PlaySound(lua_State* lua) {
  if (lua_type(lua, 1) != LUA_TSTRING) return 0;
  const kiv::String name = ScriptApi::GetTextArg(lua, 1);
  if (lua_type(lua, 3) == LUA_TNUMBER) ScriptApi::GetIntArg(lua, 3);  // read and not used
  const double fadeMs = lua_type(lua, 4) == LUA_TNUMBER
                            ? static_cast<double>(static_cast<std::uint32_t>(ScriptApi::GetIntArg(lua, 4)))
                            : 0.0;
  SoundMgr* manager = SoundMgr::Instance();
  if (!manager) return 0;
  PushEmitter(lua, GameSound::Play(*manager, name, nullptr, static_cast<float>(fadeMs / 1000.0)));
  return 1;
}

int StopSound(lua_State* lua) {
  pell::EmitterHandle* handle = EmitterArg(lua, 1);
  const float fade = FadeSeconds(lua, 2, 2000);
  if (handle) pell::GetPellEngine()->Stop(*handle, fade);
  return 0;
}

// Accepts a sound name or an emitter value. Userdata of another kind gives 0, while other argument
// types give no result.
int GetSoundDuration(lua_State* lua) {
  if (lua_type(lua, 1) == LUA_TSTRING) {
    lua_pushnumber(lua, NamedSoundDuration(ScriptApi::GetTextArg(lua, 1)));
    return 1;
  }
  if (lua_type(lua, 1) != LUA_TUSERDATA) return 0;
  const pell::EmitterHandle* handle = EmitterArg(lua, 1);
  const double ms = handle ? static_cast<double>(Sound::GetDuration(*handle)) * 1000.0 : 0.0;
  lua_pushnumber(lua, ms > 0 && ms < 4294967295.0 ? std::floor(ms) : 0);
  return 1;
}

int GetMusicDuration(lua_State* lua) {
  if (lua_type(lua, 1) != LUA_TSTRING) return 0;
  lua_pushnumber(lua, NamedSoundDuration(ScriptApi::GetTextArg(lua, 1)));
  return 1;
}

int CheckAnimTime(lua_State* lua) {
  Deco* deco = DecoArg(lua, 1);
  const std::int32_t from = ScriptApi::GetIntArg(lua, 2);
  const std::int32_t to = ScriptApi::GetIntArg(lua, 3);
  const AnimPlayer* player = deco ? PrimaryPlayer(*deco) : nullptr;
  const std::int32_t frame = player ? player->frame : 0;
  // The range includes its start and not its end: with 10 and 20, frame 10 is true and frame 20
  // false, so adjoining ranges never both match.
  lua_pushboolean(lua, player && from <= frame && frame < to);
  return 1;
}

int SetMusicVolumePercent(lua_State* lua) {
  MusicChannel* channel = MusicChannel::Instance();
  // The emptiness test has to come before front(), which needs at least one element.
  if (!channel || channel->GetTrackCount() == 0 || channel->volumes.empty()) return 0;
  MusicVolume& volume = channel->volumes.front();
  volume.volume = static_cast<float>(ScriptApi::GetNumberArg(lua, 1));
  volume.durationMs = ScriptApi::GetIntArg(lua, 2);
  return 0;
}

int StartMusicTrack(lua_State* lua) {
  ScriptApi::GetNumberArg(lua, 1);
  return 0;
}

int StopMusicTrack(lua_State*) {
  if (MusicChannel* channel = MusicChannel::Instance()) channel->StopAll(0.5f);
  return 0;
}

// lua_toboolean follows Lua's truth rules: a missing argument, nil or false turns following off,
// while the number 0 turns it on.
int BuddiesEnableFollowing(lua_State* lua) {
  if (BuddiesManager* buddies = BuddiesManager::Instance()) buddies->SetBuddiesFollowing(lua_toboolean(lua, 1) != 0);
  return 0;
}

int MainCharacterJump(lua_State*) {
  Character* character = MainCharacter();
  if (character && character->abilities) character->abilities->RequestAbilityKind({nullptr, AbilityKind::Jump});
  return 0;
}

int MainCharacterEnableInput(lua_State* lua) {
  if (MgrCharacterMain* characters = MgrCharacterMain::Instance())
    characters->inputEnabled = lua_toboolean(lua, 1) != 0 ? 1 : 0;
  return 0;
}

int MainCharacterFall(lua_State*) {
  // The character reads the current chunk's run speed itself (it keeps no copy of it).
  Character* character = MainCharacter();
  if (character && character->abilities) character->abilities->RequestAbility(AbilityEvent::FallIfAirborne);
  return 0;
}

int MainCharacterDeath(lua_State*) {
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->EndRun(false, GameModeNormalSP::kDeath);
  return 0;
}

int MainCharacterComplete(lua_State*) {
  // A looped level is complete only once the last lap is behind the runner.
  if (const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance()) {
    const std::int32_t loops = chunks->GetLevelLoopsCount();
    // With 3 loops, pass numbers up to 3 return here and 4 goes on. ShowNextStateLabel raises that
    // number; a level without loops skips the test.
    if (loops > 0 && chunks->CurrentTrack().loopPassNumber <= loops) return 0;
  }
  if (MgrCharacterMain* characters = MgrCharacterMain::Instance()) characters->inputEnabled = 0;
  // Records only the reason; EndRun is not called here, unlike in MainCharacterDeath.
  if (GameModeNormalSP* mode = GameModeNormalSP::Instance()) mode->endReason = GameModeNormalSP::kFinishLine;
  return 0;
}

int BonusLevelComplete(lua_State*) {
  // The active mini-game ends; its own music plays on.
  if (MiniGamesManager* miniGames = MiniGamesManager::Instance()) miniGames->EndActive();
  return 0;
}

// Stays in force until CinematicEnd. No count of nested starts is kept here.
int CinematicStart(lua_State*) {
  SetCinematic(true);
  return 0;
}

int CinematicEnd(lua_State*) {
  SetCinematic(false);
  return 0;
}

int OnTriggerLastRoadSignGimmick(lua_State*) {
  GameModeNormalSP* mode = GameModeNormalSP::Instance();
  if (mode && mode->lastRoadSignPassed) mode->lastRoadSignPassed->Emit();
  return 0;
}

int AllowMiniGamesTriggering(lua_State* lua) {
  if (MiniGamesManager* miniGames = MiniGamesManager::Instance())
    miniGames->triggeringAllowed = lua_toboolean(lua, 1) != 0;
  return 0;
}

// Only leaves the configuration in pending; a second call before it is taken up replaces the
// first.
int StartMiniGame(lua_State* lua) {
  if (MiniGamesManager* miniGames = MiniGamesManager::Instance())
    miniGames->pending = MiniGamesManager::FindConfig(ScriptApi::GetTextArg(lua, 1));
  return 0;
}

int ShowNextStateLabel(lua_State*) {
  MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  const std::int32_t laps = chunks ? chunks->GetLevelLoopsCount() : 0;
  if (laps == 0) return 0;
  MgrGridNodeChunks::Track& track = chunks->CurrentTrack();
  // Counted before the GUI is looked up, so the lap advances even when no label can be shown;
  // MainCharacterComplete relies on this number.
  if (track.loopFlag) ++track.loopPassNumber;
  const std::int32_t lap = track.loopPassNumber;
  // With 3 laps and loopFlag set, passes 1, 2 and 3 become 2, 3 and 4: the first shows the
  // next-lap label, the second the final-lap label, and the third returns here.
  if (lap == 0 || lap > laps) return 0;
  LevelGameModeGui* gui = GameModeGui();
  if (!gui) return 0;
  const char* key = lap < laps ? "STR_INGAME_NEXT_LAP" : "STR_INGAME_FINAL_LAP";
  kiv::LocalizationManager* localization = kiv::LocalizationManager::Instance();
  // Without a localization manager the label shows the key itself.
  gui->SetStateLabel(localization ? localization->Table().Lookup(key) : kiv::String(key));
  gui->SetLapText(lap, laps);
  gui->RestartStateLabelAnimation();
  return 0;
}

// Reads remainingLoops and not the pass number that ShowNextStateLabel counts; without chunks the
// answer is false.
int IsLastLap(lua_State* lua) {
  const MgrGridNodeChunks* chunks = MgrGridNodeChunks::Instance();
  lua_pushboolean(lua, chunks && chunks->CurrentTrack().remainingLoops == 0);
  return 1;
}

int ShowTutoriaPopup(lua_State* lua) {
  const kiv::String id = ScriptApi::GetTextArg(lua, 1);
  if (GameLevel* level = GameLevel::Current()) level->Screens().ShowTutorialPopUp(id);
  return 0;
}

int ShowBoosterTutoriaPopup(lua_State* lua) {
  const kiv::String id = ScriptApi::GetTextArg(lua, 1);
  const float a = static_cast<float>(ScriptApi::GetNumberArg(lua, 2));
  const auto b = static_cast<std::uint32_t>(ScriptApi::GetIntArg(lua, 3));
  // The integer goes before the number here, the reverse of the script's argument order.
  if (GameLevel* level = GameLevel::Current()) level->Screens().ShowBoosterTutorialPopUp(id, b, a);
  return 0;
}

int HideTutoriaPopup(lua_State*) {
  if (GameLevel* level = GameLevel::Current()) level->Screens().HideTutorialPopUp();
  return 0;
}

int ShowTutoriaTapHint(lua_State*) {
  if (GameLevel* level = GameLevel::Current()) level->Screens().ShowTapHint();
  return 0;
}

int ShowGimmickTutorialPopup(lua_State* lua) {
  const kiv::String name = ScriptApi::GetTextArg(lua, 1);
  if (GameLevel* level = GameLevel::Current()) level->Screens().StartGimmickChapter(name);
  return 0;
}

int OverrideSkillActivation(lua_State* lua) {
  // The count is passed on as unsigned, so -1 arrives as 4294967295.
  const auto count = static_cast<std::uint32_t>(ScriptApi::GetIntArg(lua, 1));
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->OverrideSkillActivation(count);
  return 0;
}

}  // namespace script_functions
