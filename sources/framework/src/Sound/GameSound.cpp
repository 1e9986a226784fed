/*
 * Forwards requests by name to the sound manager and the engine, and keeps a small table of group
 * ids that is filled on demand. GetGroupId asks the engine only while an entry is still -1; after
 * that a call is a plain array read.
 */
#include "Sound/GameSound.h"

#include "Sound/SoundMgr.h"

const kiv::String GroupNameMusic("k_bgm");
const kiv::String GroupNameSfx("k_sfx");

namespace GameSound {
pell::EmitterHandle Play(SoundMgr& manager, const kiv::String& name, const EmitterPlacement* placement, float fadeIn) {
  return manager.PlaySound(name, placement, fadeIn);
}
}  // namespace GameSound

namespace SoundLookup {
CachedSound* ByName(SoundMgr& manager, const kiv::String& name) { return manager.GetCachedSound(name); }
}  // namespace SoundLookup

namespace AudioGroups {
std::int32_t IdByName(const kiv::String& name) { return pell::GetPellEngine()->GetGroupId(name.CStr()); }
}  // namespace AudioGroups

SoundGroups& SoundGroups::Instance() {
  static SoundGroups table;
  return table;
}

std::int32_t* SoundGroups::GetGroupId(int index) {
  if (index < 0 || index > 2) return nullptr;
  std::int32_t& id = ids_[index];
  if (id != -1) return &id;
  if (index == kSfx) {
    id = AudioGroups::IdByName(GroupNameSfx);
  } else if (index == kMusic) {
    id = AudioGroups::IdByName(GroupNameMusic);
  } else {
    id = 0;
  }
  // May point at -1 when the engine did not know the name, so a caller has to check the value as
  // well as the pointer.
  return &id;
}
