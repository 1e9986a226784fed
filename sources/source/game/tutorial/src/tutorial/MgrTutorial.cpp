#include "tutorial/MgrTutorial.h"

#include "GameLevel/LevelDefinition.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"
#include "text/SafeFormat.h"

namespace {
MgrTutorial* g_tutorial = nullptr;
}  // namespace

MgrTutorial::MgrTutorial() {
  g_tutorial = this;
  TutorialHooks::Install(this);
  MissionGoalHooks::Install(this);
}

MgrTutorial::~MgrTutorial() {
  if (g_tutorial != this) return;
  g_tutorial = nullptr;
  TutorialHooks::Install(nullptr);
  MissionGoalHooks::Install(nullptr);
}

MgrTutorial* MgrTutorial::Instance() { return g_tutorial; }

void MgrTutorial::StartChapter(const kiv::String& chapter) {
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' cannot start: the tutorial's chapters are not there yet",
          chapter.CStr());
}

void MgrTutorial::StartCharacterChapter(std::int32_t character) {
  if (character < 1 || character >= static_cast<std::int32_t>(kCharacterNames.size())) return;
  const kiv::String chapter =
      kiv::SafeFormat("Character_Type_Save_%s", kCharacterNames[static_cast<std::size_t>(character)]);
  ProfileManager* profiles = ProfileManager::Instance();
  const PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (profile)
    for (const kiv::String& done : profile->completedTutorialChapters)
      if (done.View() == chapter.View()) return;
  StartChapter(chapter);
}

void MgrTutorial::SkipChapter(const kiv::String& chapter, std::int32_t saveProgress) {
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' is skipped", chapter.CStr());
  if (saveProgress != 1) return;
  ProfileManager* profiles = ProfileManager::Instance();
  PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (profile) profile->SetTutorialChapterCompleted(chapter, true);
}

void MgrTutorial::CompleteChapter(const kiv::String& chapter, bool) {
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' is completed", chapter.CStr());
  ProfileManager* profiles = ProfileManager::Instance();
  PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (profile) profile->SetTutorialChapterCompleted(chapter, true);
}
