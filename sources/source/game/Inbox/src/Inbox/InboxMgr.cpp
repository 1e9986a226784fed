#include "Inbox/InboxMgr.h"

#include <memory>

#include "Online/OnlineManager.h"

void InboxMgr::Start() {
  if (initialised) return;
  initialised = true;
  InboxMgrBase::Start();
}

void InboxMgr::OnProfileSynced(bool success, const Json::Value&) {
  if (success) Start();
}

void InstallInboxMaker() {
  OnlineManager::SetInboxMaker([] { return std::unique_ptr<InboxMgrBase>(std::make_unique<InboxMgr>()); });
}
