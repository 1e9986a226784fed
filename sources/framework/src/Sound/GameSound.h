#pragma once
// The game's one-line roads to sounds and groups by name: the play-sound function every one-shot
// sound goes through, the cached-sound lookup, and the engine groups the game controls as a whole
// (master, music, sound effects).
#include <cstdint>

#include "core/KivString.h"
#include "pell.h"

class CachedSound;
class SoundMgr;
struct EmitterPlacement;

// The names of the music group and the sound-effects group in the sound packs; the game's volume
// settings use the same names.
extern const kiv::String GroupNameMusic;  // "k_bgm"
extern const kiv::String GroupNameSfx;    // "k_sfx"

namespace GameSound {
// Plays the named sound through the sound manager (placement may be null; fade-in in seconds).
pell::EmitterHandle Play(SoundMgr& manager, const kiv::String& name, const EmitterPlacement* placement, float fadeIn);
}  // namespace GameSound

namespace SoundLookup {
// The cached sound of the name (one reference held by the caller), or null; never loads.
CachedSound* ByName(SoundMgr& manager, const kiv::String& name);
}  // namespace SoundLookup

namespace AudioGroups {
// The engine's id of the group, or -1.
std::int32_t IdByName(const kiv::String& name);
}  // namespace AudioGroups

// The ids of the groups the game controls as a whole, resolved on first use: 0 master (always 0),
// 1 music ("k_bgm"), 2 sound effects ("k_sfx"). An id the engine does not know yet stays -1 and is
// asked for again on the next call.
class SoundGroups {
 public:
  static constexpr int kMaster = 0;
  static constexpr int kMusic = 1;
  static constexpr int kSfx = 2;

  static SoundGroups& Instance();
  // The table entry of the index, resolved if possible; another index leaves its entry alone.
  std::int32_t* GetGroupId(int index);

 private:
  std::int32_t ids_[3] = {-1, -1, -1};
};
