#include "GameStates/GameAudio.h"

#include <cstdint>

#include "Sound/GameSound.h"
#include "pell.h"

namespace {
// The sound-effects group's id, or -1 while the engine does not know it.
std::int32_t SfxGroup() {
  const std::int32_t* id = SoundGroups::Instance().GetGroupId(SoundGroups::kSfx);
  return id ? *id : -1;
}
}  // namespace

void GameAudio::PauseGroups(float fadeSeconds) {
  const std::int32_t group = SfxGroup();
  if (group >= 0) pell::GetPellEngine()->PauseGroup(group, fadeSeconds);
}

void GameAudio::ResumeGroups(float fadeSeconds) {
  const std::int32_t group = SfxGroup();
  if (group >= 0) pell::GetPellEngine()->ResumeGroup(group, fadeSeconds);
}
