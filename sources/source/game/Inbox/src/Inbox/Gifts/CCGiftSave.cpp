#include "Inbox/Gifts/CCGiftSave.h"

#include <memory>

#include "GameLevel/GameTime.h"
#include "GameLevel/RunScreens.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/InboxMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileAccess.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"

namespace {
bool ChapterCompleted(const PlayerProfile& profile) {
  const kiv::String chapter(CCGiftSave::kTutorialChapter);
  for (const kiv::String& completed : profile.completedTutorialChapters) {
    if (completed == chapter) return true;
  }
  return false;
}
}  // namespace

void CCGiftSave::Process(RunScreens& screens, GameTime& game) {
  if (game.TakeResetGiftFlag()) {
    screens.ShowGiftPopup(nullptr);
    return;
  }
  ProfileManager* profiles = ProfileManager::Instance();
  if (!profiles) return;
  LocalSettings* settings = profiles->GetLocalSettings();
  const std::shared_ptr<CCGift> gift = settings ? settings->FirstPendingGift() : nullptr;
  if (!gift || !ChapterCompleted(*profiles->GetProfile())) return;
  if (screens.IsScreenOpen(kBlockingScreenA, kPopUpLayer) || screens.IsScreenOpen(kBlockingScreenB, kPopUpLayer))
    return;

  if (gift->entries.empty()) {
    settings->TakePendingGift();
    if (InboxMgr* inbox = InboxMgr::Instance()) inbox->RemoveMessage(gift->id);
    return;
  }
  const bool onlyProfileReset = gift->entries.size() == 1 && gift->entries.front().kind == CCGift::kProfileReset;
  const CrmConfigMgr* config = CrmConfigMgr::Instance();
  const bool configApplied = config && config->appliedOnce;
  if (!configApplied && !onlyProfileReset) return;
  if (!gift->ApplyAll(game)) gift->Apply();
  screens.ShowGiftPopup(gift);
  if (settings->PendingGiftCount() == 0) {
    const kiv::String reason(kSaveReason);
    if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->RequestUpload(reason);
    profiles->SaveProgress(true, reason);
  }
}
