#pragma once
// StandardProfile: the online coordinator's profile synchroniser, a list of the listeners that
// hear of each merge of the player's online profile summary. For now the list and the end of a
// merge that tells them; the merges themselves (at once after the online start-up, then every
// 300 000 ms) come with the online start-up.
#include <json/value.h>

#include "Listeners/ListenerList.h"

class StandardProfileListener : public Listener {
 public:
  // A merge ended: whether it succeeded, and the merged profile.
  virtual void OnProfileSynced(bool success, const Json::Value& profile) = 0;
};

class StandardProfile : public ListenerList<StandardProfileListener> {
 public:
  // Tells every listener, in list order, the outcome of a merge.
  void NotifyProfileSynced(bool success, const Json::Value& profile) {
    ForEach([&](StandardProfileListener* listener) { listener->OnProfileSynced(success, profile); });
  }
};
