/*
 * Gifts enter through the static CRM handler, which turns an action into an inbox message, and are
 * granted by Process, which deals with at most one pending gift per call. Process is a row of
 * guards: a gift that a guard holds back stays at the front of the queue and is tried again on a
 * later call. The state between calls is the shown pop-up, which the screen's close signal clears,
 * and the game's reset flag, which is consumed when read.
 */
#include "Inbox/Gifts/CCGiftSave.h"

#include <utility>

#include "GameLevel/GameTime.h"
#include "GameLevel/RunScreens.h"
#include "GameModes/PopUpGate.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/InboxMgr.h"
#include "Online/CRM/PointcutsMgr.h"
#include "Online/CrmConfigMgr.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileAccess.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"

namespace {
bool ChapterCompleted(const PlayerProfile& profile) {
  return profile.IsTutorialChapterCompleted(CCGiftSave::kTutorialChapter);
}

void OpenPopUp(std::shared_ptr<ScreenBase> popUp) {
  if (PopUpGate* gate = PopUpGate::Instance())
    gate->AddPopUp(std::move(popUp), CCGiftSave::kPopUpPriority, CCGiftSave::kPopUpLayer);
  else
    KIV_LOG(kiv::kLogWarning, "[CCGiftSave] no pop-up gate: the gift pop-up is not shown");
}
}  // namespace

CCGiftSave::CCGiftSave(RunScreens& screens, GameTime& game) : screens_(screens), game_(game) {}

// The close handler captures this object, so it must not stay connected once the object is gone.
CCGiftSave::~CCGiftSave() { closedConnection_.Disconnect(); }

void CCGiftSave::Init() {
  if (PointcutsMgr* pointcuts = PointcutsMgr::Instance()) pointcuts->SetGiftHandler(&CCGiftSave::OnCrmGift);
}

void CCGiftSave::OnCrmGift(const Json::Value& action) {
  KIV_LOG(kiv::kLogInfo72, "[CCGiftSave] CRM gift action of type %d",
          action.isObject() && action["crm_action_type"].isInt() ? action["crm_action_type"].asInt() : -1);
  std::shared_ptr<CCGift> gift = CCGift::CreateFromCrm(action);
  if (!gift) return;
  if (InboxMgr* inbox = InboxMgr::Instance()) inbox->AddMessage(std::move(gift));
}

std::shared_ptr<CCGift> CCGiftSave::TakePendingGift() {
  ProfileManager* profiles = ProfileManager::Instance();
  LocalSettings* settings = profiles ? profiles->GetLocalSettings() : nullptr;
  if (!settings || settings->PendingGiftCount() == 0) {
    KIV_LOG(kiv::kLogError, "[CCGiftSave] no pending gift to take");
    return nullptr;
  }
  return settings->TakePendingGift();
}

void CCGiftSave::ShowGiftPopUp(std::shared_ptr<ScreenBase> popUp) {
  if (!popUp) return;
  shownPopUp = popUp;
  // The earlier pop-up's handler is cut first, because its late close would otherwise clear the
  // pointer just stored for the new one.
  closedConnection_.Disconnect();
  // Set before the pop-up opens: a pop-up that closes at once clears it again.
  closedConnection_ = screens_.ConnectPopUpClosed(popUp, [this] { shownPopUp.reset(); });
  OpenPopUp(std::move(popUp));
}

void CCGiftSave::Process() {
  ProfileManager* profiles = ProfileManager::Instance();
  if (!profiles) return;
  // Taking the flag clears it, so one reset opens one pop-up. This stands before the tutorial
  // check, so that check cannot hold the reset pop-up back, and it bypasses ShowGiftPopUp, leaving
  // shownPopUp null.
  if (game_.TakeResetGiftFlag()) {
    OpenPopUp(screens_.MakeGiftPopUp(nullptr, true));
    return;
  }
  if (shownPopUp) return;
  LocalSettings* settings = profiles->GetLocalSettings();
  if (!settings || settings->PendingGiftCount() == 0) return;
  if (!ChapterCompleted(*profiles->GetProfile())) return;
  if (screens_.IsPopUpOpen(kGiftPopUpKind, kPopUpLayer)) return;
  const std::shared_ptr<CCGift> gift = settings->FirstPendingGift();
  if (screens_.IsPopUpOpen(kMissionInfoPopUpKind, kPopUpLayer)) return;

  if (gift->entries.empty()) {
    // The queue drops its front here, while the local pointer keeps the gift alive for the id read
    // below.
    TakePendingGift();
    if (InboxMgr* inbox = InboxMgr::Instance()) inbox->RemoveMessage(gift->id);
    return;
  }
  const bool onlyProfileReset = gift->entries.size() == 1 && gift->entries.front().kind == CCGift::kProfileReset;
  const CrmConfigMgr* config = CrmConfigMgr::Instance();
  const bool configApplied = config && config->appliedOnce;
  // Without an applied configuration, a gift with the single entry kind 6 passes, while one with
  // kinds 6 and 1 waits.
  if (!configApplied && !onlyProfileReset) return;
  // A reset first: its pop-up comes with the next lobby frame after the game's reset, the rest of
  // the gift after that.
  if (gift->ApplyAll(game_)) return;
  // A gift granted before a kill that came ahead of its removal is only removed: nothing to show.
  if (gift->Apply()) ShowGiftPopUp(screens_.MakeGiftPopUp(gift, false));
  // Counted again because Apply takes the gift off the queue. With two gifts pending, the first
  // call leaves one and skips this block; the second leaves none and saves.
  if (settings->PendingGiftCount() == 0) {
    const kiv::String reason(kSaveReason);
    if (ProfileCloudSaver* saver = ProfileCloudSaver::Instance()) saver->RequestUpload(reason);
    profiles->SaveProgress(true, reason);
  }
}
