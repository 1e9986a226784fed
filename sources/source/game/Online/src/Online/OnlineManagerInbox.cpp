// The online coordinator's inbox: made through the inbox library's maker, registered with the
// profile synchroniser once the online client is ready, and updated per frame once the player has
// completed the tutorial chapter that introduces it.
#include <utility>

#include "Online/OnlineManager.h"
#include "Profile/PlayerProfile.h"
#include "Profile/ProfileManager.h"

namespace {
OnlineManager::InboxMaker& Maker() {
  static OnlineManager::InboxMaker maker;
  return maker;
}

bool InboxTutorialCompleted() {
  ProfileManager* profiles = ProfileManager::Instance();
  const PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (!profile) return false;
  return profile->IsTutorialChapterCompleted("SaveTeamProfileBuddyUse");
}
}  // namespace

std::unique_ptr<InboxMgrBase> OnlineManager::MakeInbox() { return Maker() ? Maker()() : nullptr; }

void OnlineManager::SetInboxMaker(InboxMaker maker) { Maker() = std::move(maker); }

void OnlineManager::AddInboxListener() {
  if (inbox_) standardProfile.Add(inbox_.get());
}

void OnlineManager::UpdateInbox() {
  if (inbox_ && inbox_->started && InboxTutorialCompleted()) inbox_->Update();
}
