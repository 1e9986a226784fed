#pragma once
// A movie: a timeline of keyed tracks that belongs to a scene folder. Entity tracks move entities
// of the scene (position, rotation, scale, placed by the movie's root transform) and start their
// animations; script tracks call script functions when the clock passes their keys. The project
// registers every movie, resolves its tracks in its second initialisation pass and advances the
// playing ones each frame by the frame time in milliseconds. The level's scripts start, stop and
// seek movies and switch their looping through the public clock.
//
// Body in a scene file (little-endian; a string is a 16-bit length and that many bytes):
//   name (string); frame rate (u32); start time, end time (u32 ms); loop flag (u8); track count
//   (u32); each track: its letter (u8: 'e' entity, 'x' script; 's', 'm', 'p', 'b' kept only; any
//   other letter is logged and read as an entity track), for an entity track its path (string),
//   then key records until the terminator: a time (u32; one with its top bit set ends the track)
//   and a flag word (u16), then for each set bit in this order: 1 position (curve u8, 3 floats),
//   2 rotation (curve u8, 4 floats x y z w), 4 scale (curve u8, 3 floats), 8 animation (name
//   string, start frame u32, end frame u32, loop u8), 16 script (function name string, script text
//   string).
#include <cstdint>
#include <vector>

#include "core/KivString.h"
#include "mirel/Path.h"

class Entity;
struct lua_State;
namespace kiv::scene {
class CheckedReader;
}
namespace mirel {
class Project;
}

// A key of a transform channel: N floats eased towards the next key by its curve (0 holds the
// value until the next key).
template <std::size_t N>
struct MovieTransformKey {
  std::uint32_t time = 0;
  std::uint32_t curve = 0;
  float value[N] = {};
};

struct MovieAnimationKey {
  std::uint32_t time = 0;
  kiv::String name;
  std::uint32_t startFrame = 0;
  std::uint32_t endFrame = 0;
  std::uint8_t loop = 0;
};

struct MovieScriptKey {
  std::uint32_t time = 0;
  kiv::String function;
  kiv::String script;
};

struct MovieTrack {
  enum Kind : std::uint32_t {
    kEntity = 0,
    kScript = 1,
    kSound = 2,      // 's': stored only
    kMovie = 3,      // 'm': stored only
    kParticles = 4,  // 'p': stored only
    kBlend = 5,      // 'b': stored only
  };

  std::uint32_t kind = kEntity;
  mirel::Path path;
  // Resolved by Movie::Init; null until then, when not found, or after the entity was unloaded.
  Entity* entity = nullptr;
  // The entity's transform when it was resolved: the value of a channel without keys.
  float initialPosition[3] = {0, 0, 0};
  float initialRotation[4] = {0, 0, 0, 1};
  float initialScale[3] = {1, 1, 1};
  std::vector<MovieTransformKey<3>> positionKeys;
  std::vector<MovieTransformKey<4>> rotationKeys;
  std::vector<MovieTransformKey<3>> scaleKeys;
  std::vector<MovieAnimationKey> animationKeys;
  std::vector<MovieScriptKey> scriptKeys;
};

class Movie {
 public:
  // The movie's clock, in milliseconds. Scripts drive it directly (start: loop count 0, ended
  // clear, current time 0, SetTime (0, false), previous time -1, playing set, SetPlaying (true)).
  struct Clock {
    std::int32_t currentTime = 0;
    std::int32_t previousTime = -1;  // the current time before the last change
    std::int32_t speed = 0x10000;    // 16.16 fixed point
    std::uint32_t fraction = 0;      // the sub-millisecond rest of the advance
    std::int32_t startTime = 0;
    std::int32_t endTime = 0;
    std::int32_t loopCount = 0;
    std::uint8_t loop = 1;
    std::uint8_t ended = 0;
    std::uint8_t playing = 0;
  };

  const kiv::String& GetName() const { return name; }
  std::uint32_t GetInstanceId() const { return instanceId; }

  // Reads the body. False when the data ends first: the tracks and keys read so far are kept.
  bool Load(kiv::scene::CheckedReader& reader);
  // Resolves the entity tracks through the project and defines the script keys' functions in the
  // project's script state; stops at the first track that cannot be resolved (logged), leaving the
  // later tracks unresolved.
  void Init(mirel::Project& project);
  // Advances a playing movie by ms and applies its tracks at the new time.
  void Update(std::uint32_t ms);
  // Applies the tracks at time t (nothing when t is the previous time). advancing: t was reached by
  // playing, so script keys fire for the time passed since the previous time (wrapping round the
  // end); otherwise only the keys at t fire.
  void SetTime(std::int32_t t, bool advancing);
  // True applies the tracks at the start time; then the animation bindings of the resolved
  // entities are set playing (or not) and told. The clock's playing flag is the caller's.
  void SetPlaying(bool playing);
  // Moves the clock to time (clamped to the start and end times) and applies the tracks there.
  void Seek(std::int32_t time);
  // Forgets the tracks' entities (the scene they may belong to is being deleted); the next
  // Init resolves them again.
  void Unresolve();

  kiv::String name;
  std::uint32_t instanceId = 0;
  Clock clock;
  std::uint32_t frameRate = 0;
  std::uint32_t frameDuration = 0;  // 1000 div the frame rate, 0 without one
  std::vector<MovieTrack> tracks;
  // Where the entity tracks are placed: position, then rotation (x, y, z, w).
  float rootPosition[3] = {0, 0, 0};
  float rootRotation[4] = {0, 0, 0, 1};
  // The project does not update a stopped movie.
  std::uint8_t stopped = 0;

 private:
  void ApplyEntityTrack(MovieTrack& track, std::uint32_t t);
  // Calls the key's function in the script state; false when there is no state or the function
  // is not defined (the caller then stops applying keys).
  static bool CallScript(lua_State* lua, const MovieScriptKey& key);
};
