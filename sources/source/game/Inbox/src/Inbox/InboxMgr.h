#pragma once
// InboxMgr: the inbox manager the online coordinator holds. It starts polling once, at the first
// successful merge of the player's online profile: from then on the coordinator's update polls the
// messaging service at once and then every ten minutes. Turning fetched messages into inbox
// messages and gifts comes with the inbox messages.
#include <json/value.h>

#include "Online/InboxMgrBase.h"

class InboxMgr : public InboxMgrBase {
 public:
  // The first call starts polling (the base's start); later calls change nothing.
  void Start() override;
  // Starts on a successful merge; a failed one changes nothing.
  void OnProfileSynced(bool success, const Json::Value& profile) override;

  // Start has run.
  bool initialised = false;
};

// Installs the maker of the online coordinator's inbox (the game does it at start).
void InstallInboxMaker();
