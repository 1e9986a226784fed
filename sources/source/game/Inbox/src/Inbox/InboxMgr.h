#pragma once
// InboxMgr: the inbox manager the online coordinator holds. It starts at the first successful
// publication of the player's standard profile; from then on the coordinator's update fetches the
// messaging service's "inbox" and "secured" transports at once and then every ten minutes, and
// hands what arrived on: notices and rewards are stored in the inbox, gifts are stored and queued
// for the lobby to apply, save-restore orders go to the cloud auto-save and are never stored.
//
// Gifts, save-restore orders and multiplayer rewards change the player's profile, and any player
// can send anyone a message of any type on the "inbox" transport: they are converted only when
// their "from" is one of the back end's trusted system senders
// (kiv::PlatformConfig::onlineTrustedMessageSenders); others are dropped with a log line.
// Game thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <json/value.h>

#include "Inbox/GameMessage.h"
#include "Online/InboxMgrBase.h"
#include "core/KivString.h"

class InboxMgr : public InboxMgrBase {
 public:
  InboxMgr();
  ~InboxMgr() override;
  // The manager while it lives; null otherwise.
  static InboxMgr* Instance();

  // The first call starts polling (the base's start); later calls change nothing.
  void Start() override;
  // Starts on a successful publication; a failed one changes nothing.
  void OnProfileSynced(bool success, const Json::Value& profile) override;
  // Converts the server messages not yet known (see CreateMessage), stores notices, rewards and
  // gifts with entries, queues the gifts as pending, hands save-restore orders to the cloud
  // auto-save, and saves the store.
  void OnMessagesReceived(std::vector<std::shared_ptr<MessageBase>>& received) override;

  // After the store was loaded at start: queues the stored gifts as pending again and indexes the
  // other messages.
  void LoadFromStore();
  // Stores a message (a CRM gift), saves the store, and queues a gift as pending or indexes
  // anything else.
  void AddMessage(const GameMessagePtr& message);
  // Removes a message (an applied gift) from the store and the index; saves when the store held it.
  void RemoveMessage(const kiv::String& id);
  // Empties the index and the store's two categories and saves (the profile's reset).
  void ClearAll();
  // The game message of a server message; null for a gift type other than "customer_care" or
  // "hacker_redeem", and for a gift, restore or reward from an untrusted sender.
  GameMessagePtr CreateMessage(const MessageBase& message);

  // Whether a sender credential is one of the back end's trusted system senders.
  static bool IsTrustedSender(const kiv::String& from);

  // The stored messages other than gifts and restores, by identifier (ASCII case ignored).
  std::map<kiv::String, GameMessagePtr> index;
  // Start has run.
  bool initialised = false;
};

// Seconds since 1970 (UTC) of a date in the form "Tue, 15 Dec 2026 10:00:00 GMT"; -1 for the empty
// text. Fields the text does not reach stay zero.
std::int64_t ParseHttpDate(const kiv::String& text);

// Installs the maker of the online coordinator's inbox (the game does it at start).
void InstallInboxMaker();
