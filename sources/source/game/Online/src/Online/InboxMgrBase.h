#pragma once
// InboxMgrBase: the part of the inbox manager the online coordinator holds. It keeps the retrieval
// state (messaging::Inbox) and whether polling is on (started): the coordinator runs Update only
// while started is set. Update polls the messaging service when the period has passed since the
// last poll or when a poll is asked for at once (two fetches, of the "inbox" and the "secured"
// transports), then hands the messages that arrived to OnMessagesReceived. The inbox library makes
// the manager (InboxMgr) and installs its maker with the coordinator. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <json/value.h>

#include "Online/InboxServerMessages.h"
#include "Online/StandardProfile.h"
#include "core/KivString.h"

namespace messaging {

// The retrieval state of the inbox: what the fetches brought and when the next one is due.
struct Inbox {
  static constexpr std::int32_t kInboxTransport = 2;
  static constexpr std::int32_t kSecuredTransport = 3;
  static constexpr std::int32_t kFetchEventPosition = 8;

  Inbox() = default;
  // A fetch that ends after the inbox is gone finds nobody.
  ~Inbox() { *self_ = nullptr; }
  Inbox(const Inbox&) = delete;
  Inbox& operator=(const Inbox&) = delete;

  // Polls when periodMs is less than the time since lastFetchMs (the online clock) or fetchNow is
  // set: stamps the time, clears fetchNow and queues a fetch of transport 2, then one of 3.
  void Tick();
  // Queues one fetch of a transport with the online job manager (none: nothing is queued) and arms
  // the inbox position of the start-up progress flags. The fetch appends its messages to received.
  void QueueFetch(std::int32_t transport);
  // A fetch ended: messages waiting in received set hasReceived and are recorded in known (a
  // message already recorded stays); the inbox position is notified.
  void OnRetrieved(bool success, std::int32_t code);
  // Removes the identifier from the known messages of both transports; whether anything was.
  bool Forget(const kiv::String& id);

  // Every server message received and not forgotten, by transport and identifier.
  std::map<std::int32_t, std::map<kiv::String, std::shared_ptr<MessageBase>>> known;
  // The messages of the fetches not yet handed on, in arrival order.
  std::vector<std::shared_ptr<MessageBase>> received;
  std::int64_t lastFetchMs = 0;
  std::int64_t periodMs = 0;
  bool hasReceived = false;
  bool fetchNow = false;

 private:
  std::shared_ptr<Inbox*> self_ = std::make_shared<Inbox*>(this);
};

}  // namespace messaging

class InboxMgrBase : public StandardProfileListener {
 public:
  static constexpr std::int64_t kPeriodMs = 600000;

  InboxMgrBase() = default;
  ~InboxMgrBase() override = default;
  InboxMgrBase(const InboxMgrBase&) = delete;
  InboxMgrBase& operator=(const InboxMgrBase&) = delete;

  // Turns polling on at once with a 600 000 ms period: clears hasReceived, sets fetchNow, sets the
  // period and started, on every call.
  virtual void Start();
  // Tick, then hands the waiting messages on and empties the list.
  virtual void Update();
  // What the messages that arrived become (the inbox's messages and gifts).
  virtual void OnMessagesReceived(std::vector<std::shared_ptr<MessageBase>>& received) = 0;
  // Forgets a server message's identifier (messaging::Inbox::Forget).
  bool ForgetServerMessage(const MessageBase& message) { return inbox.Forget(message.id); }
  // A merge of the online profile ended; nothing here.
  void OnProfileSynced(bool /*success*/, const Json::Value& /*profile*/) override {}

  messaging::Inbox inbox;
  bool started = false;
};
