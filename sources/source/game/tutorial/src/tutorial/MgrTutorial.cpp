#include "tutorial/MgrTutorial.h"

#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"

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

void MgrTutorial::SkipChapter(const kiv::String& chapter, std::int32_t saveProgress) {
  KIV_LOG(kiv::kLogInfo, "[MgrTutorial] the chapter '%s' is skipped", chapter.CStr());
  if (saveProgress != 1) return;
  ProfileManager* profiles = ProfileManager::Instance();
  PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (profile) profile->SetTutorialChapterCompleted(chapter, true);
}
