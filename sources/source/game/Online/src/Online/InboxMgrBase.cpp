/*
 * Polls for server messages and gathers them until the frame hands them on. Tick queues one fetch
 * per transport, each fetch appends to received, its completion records the messages in known, and
 * Update then passes the batch to OnMessagesReceived and clears it. The callbacks hold weak
 * references to the inbox cell and do nothing once the inbox is gone.
 */
#include "Online/InboxMgrBase.h"

#include <memory>

#include "Online/Tasks/EventFlags.h"
#include "Online/Tasks/Impl/TaskGetMessages.h"
#include "Online/Tasks/OnlineClock.h"
#include "Online/Tasks/OnlineJobMgr.h"

namespace messaging {

void Inbox::Tick() {
  const std::int64_t now = OnlineClock::NowMs();
  // The comparison is strict: with a 600000 ms period the next poll comes at 600001 ms, unless
  // fetchNow forces it.
  if (periodMs >= now - lastFetchMs && !fetchNow) return;
  lastFetchMs = now;
  fetchNow = false;
  QueueFetch(kInboxTransport);
  QueueFetch(kSecuredTransport);
}

void Inbox::QueueFetch(std::int32_t transport) {
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!jobs) return;
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(std::make_shared<TaskGetMessages>(
      transport, [self = std::weak_ptr<Inbox*>(self_)](std::shared_ptr<MessageBase> message) {
        if (const std::shared_ptr<Inbox*> inbox = self.lock(); inbox && *inbox) {
          (*inbox)->received.push_back(std::move(message));
        }
      }));
  queue->completion = [self = std::weak_ptr<Inbox*>(self_)](bool success, std::int32_t code) {
    if (const std::shared_ptr<Inbox*> inbox = self.lock(); inbox && *inbox) (*inbox)->OnRetrieved(success, code);
  };
  jobs->AddTask(std::move(queue));
  if (EventFlags* flags = EventFlags::Instance()) flags->Arm(kFetchEventPosition);
}

void Inbox::OnRetrieved(bool success, std::int32_t) {
  if (!received.empty()) {
    hasReceived = true;
    // The list is not emptied here, so a second fetch ending before the next Update walks the same
    // messages again; emplace keeps the first entry for an identifier.
    for (const std::shared_ptr<MessageBase>& message : received)
      known[message->transport].emplace(message->id, message);
  }
  if (EventFlags* flags = EventFlags::Instance()) flags->Notify(kFetchEventPosition, success);
}

bool Inbox::Forget(const kiv::String& id) {
  bool removed = false;
  for (const std::int32_t transport : {kInboxTransport, kSecuredTransport}) {
    // Both transports are searched without stopping early, since each may hold the same
    // identifier.
    if (const auto found = known.find(transport); found != known.end() && found->second.erase(id) > 0) removed = true;
  }
  return removed;
}

}  // namespace messaging

void InboxMgrBase::Start() {
  inbox.hasReceived = false;
  inbox.fetchNow = true;
  inbox.periodMs = kPeriodMs;
  started = true;
}

void InboxMgrBase::Update() {
  inbox.Tick();
  if (!inbox.hasReceived) return;
  OnMessagesReceived(inbox.received);
  inbox.hasReceived = false;
  inbox.received.clear();
}
