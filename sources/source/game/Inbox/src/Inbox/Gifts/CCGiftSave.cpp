#include "Inbox/Gifts/CCGiftSave.h"

#include <memory>

#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/GiftHooks.h"
#include "Inbox/InboxMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/LocalSettings.h"
#include "Profile/ProfileAccess.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"

namespace {
bool Ask(const std::function<bool()>& hook) { return hook && hook(); }

bool ChapterCompleted(const PlayerProfile& profile) {
  const kiv::String chapter(CCGiftSave::kTutorialChapter);
  for (const kiv::String& completed : profile.completedTutorialChapters) {
    if (completed == chapter) return true;
  }
  return false;
}

bool ScreenOpen(std::int32_t id) {
  const GiftHooks& hooks = GetGiftHooks();
  return hooks.isScreenOpen && hooks.isScreenOpen(id, CCGiftSave::kPopUpLayer);
}

void ShowPopUp(const std::shared_ptr<CCGift>& gift) {
  if (GetGiftHooks().showGiftPopup) GetGiftHooks().showGiftPopup(gift);
}
}  // namespace

void CCGiftSave::Process() {
  const GiftHooks& hooks = GetGiftHooks();
  if (Ask(hooks.takeResetGiftFlag)) {
    ShowPopUp(nullptr);
    return;
  }
  ProfileManager* profiles = ProfileManager::Instance();
  if (!profiles) return;
  LocalSettings* settings = profiles->GetLocalSettings();
  const std::shared_ptr<CCGift> gift = settings ? settings->FirstPendingGift() : nullptr;
  if (!gift || !ChapterCompleted(*profiles->GetProfile())) return;
  if (ScreenOpen(kBlockingScreenA) || ScreenOpen(kBlockingScreenB)) return;

  if (gift->entries.empty()) {
    settings->TakePendingGift();
    if (InboxMgr* inbox = InboxMgr::Instance()) inbox->RemoveMessage(gift->id);
    return;
  }
  const bool onlyProfileReset = gift->entries.size() == 1 && gift->entries.front().kind == CCGift::kProfileReset;
  const CrmConfigMgr* config = CrmConfigMgr::Instance();
  const bool configApplied = config && config->appliedOnce;
  if (!configApplied && !onlyProfileReset) return;
  if (!gift->ApplyAll()) gift->Apply();
  ShowPopUp(gift);
  if (settings->PendingGiftCount() == 0) {
    const kiv::String reason(kSaveReason);
    if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->RequestUpload(reason);
    profiles->SaveProgress(true, reason);
  }
}
