/*
 * Reads a movie's tracks from a scene body and plays them against a millisecond clock. Load fills
 * the tracks; Init then binds entity tracks to entities and runs the chunks that define the script
 * keys' functions, and an entity track does nothing until it is bound. Update and Seek move the
 * clock and pass the new time to SetTime, which calls script functions or hands a bound entity
 * track to ApplyEntityTrack. The clock's previousTime decides which script keys count as already
 * passed, so when playing it must be set before SetTime runs.
 */
#include "mirel/Movie.h"

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <limits>

#include "core/EaseCurve.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "core/TypeIdentity.h"
#include "mirel/Entity.h"
#include "mirel/PathText.h"
#include "mirel/Project.h"
#include "scene/CheckedReader.h"

namespace {

// A key time without this bit is below 2^31, so it also fits the signed times of the clock.
constexpr std::uint32_t kTrackEnd = 0x80000000u;

// Key records: a time (the top bit ends the track), a flag word, then the flagged keys.
enum KeyBits : std::uint16_t {
  // The bits combine in one record: flags 9 mean a position key followed by an animation key, both
  // at the record's time.
  kKeyPosition = 1,
  kKeyRotation = 2,
  kKeyScale = 4,
  kKeyAnimation = 8,
  kKeyScript = 16,
};

template <std::size_t N>
bool ReadTransformKey(kiv::scene::CheckedReader& reader, std::uint32_t time, std::vector<MovieTransformKey<N>>& keys) {
  // The key is built locally and appended only when complete, so data that ends inside it adds no
  // half-read key to the channel.
  MovieTransformKey<N> key;
  key.time = time;
  std::uint8_t curve = 0;
  if (!reader.U8(curve) || !reader.Floats(key.value, N)) return false;
  key.curve = curve;
  keys.push_back(key);
  return true;
}

// Reads key records up to the track's terminator; false when the data ends first.
bool ReadKeys(kiv::scene::CheckedReader& reader, MovieTrack& track) {
  for (;;) {
    std::uint32_t time = 0;
    if (!reader.U32(time)) return false;
    // The terminator is the time word alone: no flag word follows it, and reading one would eat
    // into the next track.
    if (time & kTrackEnd) return true;
    std::uint16_t flags = 0;
    if (!reader.U16(flags)) return false;
    // The keys lie in the data in ascending bit order, so these tests must keep their order or the
    // reader falls out of step.
    if ((flags & kKeyPosition) && !ReadTransformKey(reader, time, track.positionKeys)) return false;
    if ((flags & kKeyRotation) && !ReadTransformKey(reader, time, track.rotationKeys)) return false;
    if ((flags & kKeyScale) && !ReadTransformKey(reader, time, track.scaleKeys)) return false;
    if (flags & kKeyAnimation) {
      MovieAnimationKey key;
      key.time = time;
      if (!reader.Str(key.name) || !reader.U32(key.startFrame) || !reader.U32(key.endFrame) || !reader.U8(key.loop)) {
        return false;
      }
      track.animationKeys.push_back(key);
    }
    if (flags & kKeyScript) {
      MovieScriptKey key;
      key.time = time;
      if (!reader.Str(key.function) || !reader.Str(key.script)) return false;
      track.scriptKeys.push_back(key);
    }
  }
}

// The index of the last key at or before t, searching from the end; keys.size() when none is.
template <class Key>
std::size_t LastKeyAt(const std::vector<Key>& keys, std::uint32_t t) {
  for (std::size_t i = keys.size(); i > 0; --i) {
    // The key order is taken as ascending. With keys at 100 and 200, t = 150 gives index 0, t =
    // 200 gives 1, and t = 50 gives 2, the size, meaning none.
    if (keys[i - 1].time <= t) return i - 1;
  }
  return keys.size();
}

// Samples a transform channel at t into out (left alone without keys); blend mixes a key's value
// with the next one's by the eased fraction.
template <std::size_t N, class Blend>
void Sample(const std::vector<MovieTransformKey<N>>& keys, std::uint32_t t, float (&out)[N], Blend blend) {
  if (keys.empty()) return;
  const std::size_t at = LastKeyAt(keys, t);
  const MovieTransformKey<N>& key = keys[at == keys.size() ? 0 : at];
  // Three cases copy a value unblended: t before the first key takes the first key's value, curve
  // 0 holds its key, and the last key has no successor to blend with.
  if (at == keys.size() || key.curve == 0 || at + 1 == keys.size()) {
    std::copy(key.value, key.value + N, out);
    return;
  }
  const MovieTransformKey<N>& next = keys[at + 1];
  // The next key lies after t, so the span is at least 1.
  const float u = static_cast<float>(t - key.time) / static_cast<float>(next.time - key.time);
  // The clamp keeps an easing curve that leaves the 0 to 1 range from carrying the value past
  // either key.
  const float e = std::clamp(EaseCurve_Evaluate(key.curve, u), 0.0f, 1.0f);
  blend(key.value, next.value, e, out);
}

void Lerp3(const float (&a)[3], const float (&b)[3], float e, float (&out)[3]) {
  // Gives exactly a at e = 0 and b at e = 1; from 0 to 8 at e = 0.25 it gives 2.
  for (int i = 0; i < 3; ++i) out[i] = a[i] * (1.0f - e) + b[i] * e;
}

void Slerp4(const float (&a)[4], const float (&b)[4], float e, float (&out)[4]) {
  kiv::Quaternion::Slerp(a, b, e, out);
}

}  // namespace

bool Movie::Load(kiv::scene::CheckedReader& reader) {
  std::uint32_t start = 0, end = 0;
  std::uint8_t loop = 0;
  if (!reader.Str(name) || !reader.U32(frameRate) || !reader.U32(start) || !reader.U32(end) || !reader.U8(loop)) {
    return false;
  }
  // Whole milliseconds: 30 frames a second give 33. The test avoids a division by zero.
  frameDuration = frameRate ? 1000 / frameRate : 0;
  clock.startTime = static_cast<std::int32_t>(start);
  clock.endTime = static_cast<std::int32_t>(end);
  // Seek clamps to the start and end times, so both must be set before this call.
  Seek(clock.startTime);
  clock.loop = loop;
  if (clock.playing) {
    // SetPlaying only passes the state on to the entities; the clock's flag has to be cleared
    // here.
    clock.playing = 0;
    SetPlaying(false);
  }

  std::uint32_t count = 0;
  if (!reader.U32(count)) return false;
  tracks.clear();
  // Every track takes at least its letter and a terminator: no room is made for more than that.
  tracks.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, reader.Remaining() / 5)));
  // A count larger than the data is harmless to the loop: the first read past the end returns
  // false.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint8_t letter = 0;
    if (!reader.U8(letter)) return false;
    tracks.emplace_back();
    MovieTrack& track = tracks.back();
    switch (letter) {
      case 'e':
        track.kind = MovieTrack::kEntity;
        break;
      case 'x':
        track.kind = MovieTrack::kScript;
        break;
      case 's':
        track.kind = MovieTrack::kSound;
        break;
      case 'm':
        track.kind = MovieTrack::kMovie;
        break;
      case 'p':
        track.kind = MovieTrack::kParticles;
        break;
      case 'b':
        track.kind = MovieTrack::kBlend;
        break;
      default:
        KIV_LOG(kiv::kLogError, "Devs: Cannot load movie '%s' track type %c", name.CStr(), static_cast<char>(letter));
        // Going on as an entity track means a path is read next, so an unknown letter followed by
        // other data puts the rest out of step.
        track.kind = MovieTrack::kEntity;
        break;
    }
    if (track.kind == MovieTrack::kEntity && !mirel::ReadPath(reader, track.path)) return false;
    // Keys are read for every kind of track, also those that are only stored, because the next
    // track starts after their terminator.
    if (!ReadKeys(reader, track)) return false;
  }
  return true;
}

void Movie::Init(mirel::Project& project) {
  for (std::size_t index = 0; index < tracks.size(); ++index) {
    MovieTrack& track = tracks[index];
    if (track.kind == MovieTrack::kEntity) {
      track.entity = nullptr;
      if (track.path.components.Empty()) {
        KIV_LOG(kiv::kLogInfo, "Empty track in entity '%s'", name.CStr());
        return;
      }
      Entity* entity = kiv::Cast<Entity>(project.FindEntity(track.path));
      if (!entity) {
        KIV_LOG(kiv::kLogError, "Devs: Cannot find entity '%s' for movie '%s'", track.path.ToText().c_str(),
                name.CStr());
        return;
      }
      track.entity = entity;
      // These values are taken anew at every Init, so a second call records wherever the entity
      // stands by then.
      std::copy(entity->GetPosition(), entity->GetPosition() + 3, track.initialPosition);
      std::copy(entity->GetRotation(), entity->GetRotation() + 4, track.initialRotation);
      std::copy(entity->GetScale(), entity->GetScale() + 3, track.initialScale);
    }
    if (track.scriptKeys.empty()) continue;
    lua_State* lua = project.GetLuaState();
    if (!lua) {
      KIV_LOG(kiv::kLogError,
              "Devs: Please register a lua state to the mirel::Project\nusing mirel::Project::SetLuaState() in order "
              "to run the scripting track of movie '%s'",
              name.CStr());
      return;
    }
    for (const MovieScriptKey& key : track.scriptKeys) {
      const int top = lua_gettop(lua);
      // The function name doubles as the chunk name, so Lua's own error messages point to the key.
      int failed = luaL_loadbuffer(lua, key.script.CStr(), key.script.Length(), key.function.CStr());
      // Running the chunk defines the key's function.
      if (failed == 0) failed = lua_pcall(lua, 0, 0, 0);
      if (failed != 0) {
        // An error value need not be a string. The text belongs to Lua, so it is logged before the
        // stack is reset.
        const char* error = lua_isstring(lua, -1) ? lua_tostring(lua, -1) : nullptr;
        KIV_LOG(kiv::kLogError, "Devs: error loading time %d, track %d of movie '%s':\n%s", static_cast<int>(key.time),
                static_cast<int>(index), name.CStr(), error ? error : "unknown error");
      }
      lua_settop(lua, top);
    }
  }
}

void Movie::Unresolve() {
  for (MovieTrack& track : tracks) track.entity = nullptr;
}

void Movie::Update(std::uint32_t ms) {
  // A stopped clock also keeps its fraction, so nothing is lost between updates.
  if (!clock.playing) return;
  // speed x ms is computed in 64 bits: a long frame at a high speed would overflow 32.
  const std::int64_t advance = std::int64_t{clock.speed} * ms + clock.fraction;
  // The low 16 bits carry over to the next frame. At speed 0x8000 (half), 17 ms advance 8.5 ms:
  // the clock moves 8 and 0x8000 stays in fraction.
  clock.fraction = static_cast<std::uint32_t>(advance & 0xFFFF);
  clock.previousTime = clock.currentTime;
  std::int64_t next = std::int64_t{clock.currentTime} + (advance >> 16);
  if (next >= clock.endTime) {
    clock.ended = 1;
    if (clock.loop) {
      ++clock.loopCount;
      const std::int64_t length = std::int64_t{clock.endTime} - clock.startTime;
      // The overshoot past the end is carried into the next run. With start 200, end 1000 and next
      // 1030, the clock goes to 230. The length test guards the remainder against a zero divisor.
      next = length < 1 ? clock.startTime : clock.startTime + (next - clock.endTime) % length;
    } else {
      next = clock.endTime;
      clock.currentTime = clock.endTime;
      clock.playing = 0;
      SetPlaying(false);
    }
  }
  clock.currentTime = static_cast<std::int32_t>(std::clamp<std::int64_t>(next, std::numeric_limits<std::int32_t>::min(),
                                                                         std::numeric_limits<std::int32_t>::max()));
  // This runs also after the stop above, so script keys up to the end time still fire.
  SetTime(clock.currentTime, true);
  // ended stays set once a looping movie has wrapped, so when looping is switched off later, also
  // by a script called from SetTime, the movie stops here.
  if (!clock.loop && clock.ended && clock.playing) {
    clock.playing = 0;
    SetPlaying(false);
  }
}

bool Movie::CallScript(lua_State* lua, const MovieScriptKey& key) {
  if (!lua) return false;
  const int top = lua_gettop(lua);
  lua_getfield(lua, LUA_GLOBALSINDEX, key.function.CStr());
  if (lua_isnil(lua, -1)) {
    lua_settop(lua, top);
    return false;
  }
  // A failing script function says so in one line; the movie goes on.
  if (lua_pcall(lua, 0, 0, 0) != 0) {
    const char* error = lua_isstring(lua, -1) ? lua_tostring(lua, -1) : nullptr;
    KIV_LOG(kiv::kLogError, "[Movie] script '%s' failed: %s", key.function.CStr(), error ? error : "(no message)");
  }
  lua_settop(lua, top);
  return true;
}

void Movie::SetTime(std::int32_t t, bool advancing) {
  const std::int32_t previous = clock.previousTime;
  if (t == previous) return;
  const auto now = static_cast<std::uint32_t>(t);
  // A previous time of -1 makes this 0, so a key at time 0 fires on the first step.
  const std::uint32_t after = static_cast<std::uint32_t>(previous) + 1;
  mirel::Project* project = mirel::Project::Instance();
  lua_State* lua = project ? project->GetLuaState() : nullptr;
  std::vector<std::size_t> due;
  for (MovieTrack& track : tracks) {
    if (track.kind == MovieTrack::kScript) {
      due.clear();
      const auto collect = [&](std::uint32_t from, std::uint32_t to) {
        for (std::size_t k = 0; k < track.scriptKeys.size(); ++k) {
          const std::uint32_t time = track.scriptKeys[k].time;
          // Stopping at the first later key relies on the script keys being in ascending time
          // order.
          if (time > to) break;
          if (time >= from) due.push_back(k);
        }
      };
      if (!advancing) {
        collect(now, now);
      } else if (now >= after) {
        // The previous time itself is left out, since its keys fired in the last step: going from
        // 100 to 116 covers 101 to 116.
        collect(after, now);
      } else {
        // The clock wrapped: the rest of the run, then the start of the next.
        collect(after, static_cast<std::uint32_t>(clock.endTime));
        collect(0, now);
      }
      for (const std::size_t k : due) {
        // A missing function or script state ends the whole call, so the tracks after this one are
        // not applied at this time.
        if (!CallScript(lua, track.scriptKeys[k])) return;
      }
    } else if (track.kind == MovieTrack::kEntity && track.entity &&
               (track.entity->GetFlags() & DataEntity::kFlagAnimated)) {
      ApplyEntityTrack(track, now);
    }
  }
}

void Movie::ApplyEntityTrack(MovieTrack& track, std::uint32_t t) {
  float position[3], rotation[4], scale[3];
  std::copy(track.initialPosition, track.initialPosition + 3, position);
  std::copy(track.initialRotation, track.initialRotation + 4, rotation);
  std::copy(track.initialScale, track.initialScale + 3, scale);
  Sample(track.positionKeys, t, position, Lerp3);
  Sample(track.rotationKeys, t, rotation, Slerp4);
  Sample(track.scaleKeys, t, scale, Lerp3);

  float placed[3];
  // The root turns the position about the origin before its own offset is added; the other order
  // would turn the offset too.
  kiv::Quaternion::Rotate(rootRotation, position, placed);
  for (int i = 0; i < 3; ++i) placed[i] += rootPosition[i];
  float turned[4];
  kiv::Quaternion::Multiply(rotation, rootRotation, turned);
  Entity* entity = track.entity;
  entity->SetTransform(placed, turned, scale, 0);

  const std::size_t at = LastKeyAt(track.animationKeys, t);
  if (at == track.animationKeys.size()) return;
  const MovieAnimationKey& key = track.animationKeys[at];
  // LastKeyAt gives a key at or before t, so the subtraction cannot wrap. Raising the result to
  // startFrame keeps the loop's subtraction below from wrapping.
  const std::uint32_t elapsed = std::max(t - key.time, key.startFrame);
  std::uint32_t frame;
  if (key.loop) {
    // Equal frames would make the remainder divide by zero. Otherwise, with frames 100 to 300 and
    // 350 elapsed, the frame is 100 + 250 % 200 = 150.
    frame = key.endFrame == key.startFrame
                ? elapsed
                : key.startFrame + (elapsed - key.startFrame) % (key.endFrame - key.startFrame);
  } else {
    frame = std::min(elapsed, key.endFrame);
  }
  Entity::AnimationSettings settings;
  settings.startFrame = static_cast<std::int32_t>(key.startFrame);
  settings.currentFrame = static_cast<std::int32_t>(frame);
  settings.endFrame = static_cast<std::int32_t>(key.endFrame);
  settings.loop = key.loop;
  entity->SetAnimation(key.name, settings);
}

void Movie::SetPlaying(bool playing) {
  // The start time is applied first, so the playing flag is written after any SetAnimation call
  // this makes.
  if (playing) SetTime(clock.startTime, true);
  for (MovieTrack& track : tracks) {
    if (track.kind != MovieTrack::kEntity || !track.entity) continue;
    if (Entity::AnimationBinding* binding = track.entity->GetAnimation()) binding->playing = playing ? 1 : 0;
    track.entity->OnAnimationPlayingChanged();
  }
}

void Movie::Seek(std::int32_t time) {
  if (time == clock.currentTime) return;
  const std::int32_t former = clock.currentTime;
  // The start time wins if the end lies before it, because the maximum is taken last.
  clock.currentTime = std::max(clock.startTime, std::min(time, clock.endTime));
  SetTime(clock.currentTime, false);
  clock.previousTime = former;
}
