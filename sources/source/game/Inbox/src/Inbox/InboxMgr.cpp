/*
 * Turns messages from the online service into the game's own messages and sends each one where it
 * belongs. OnMessagesReceived passes each unknown server message through CreateMessage, then sorts
 * the results: notices and rewards go to the index and the InboxMessages store, gifts to the
 * profile's pending queue, save-restore orders to CloudAutoSave. The index is what marks a notice
 * or reward as known, so LoadFromStore has to refill it after the store was loaded, or a message
 * delivered again would be stored twice. Gifts and restores are kept out of the index.
 */
#include "Inbox/InboxMgr.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "Inbox/GameMessageKinds.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/InboxMessages.h"
#include "Online/CloudAutoSave.h"
#include "Online/OnlineManager.h"
#include "Online/Tasks/OnlineClock.h"
#include "Profile/ProfileManager.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"

namespace {
InboxMgr* g_manager = nullptr;

// The service clock in whole seconds, the unit of a message's date: 1700000000999 ms gives
// 1700000000.
std::int32_t NowSeconds() { return static_cast<std::int32_t>(OnlineClock::NowMs() / 1000); }

// Without a profile manager or its local settings the gift is not queued. A gift that is also in
// the store gets another chance when LoadFromStore runs.
void QueuePending(const std::shared_ptr<CCGift>& gift) {
  ProfileManager* profiles = ProfileManager::Instance();
  if (!gift || !profiles || !profiles->GetLocalSettings()) return;
  profiles->GetLocalSettings()->AddPendingGift(gift->id, gift);
}
}  // namespace

InboxMgr::InboxMgr() { g_manager = this; }

// The pointer is cleared only when it still names this object, so destroying an old manager after
// a new one was made leaves the new one reachable.
InboxMgr::~InboxMgr() {
  if (g_manager == this) g_manager = nullptr;
}

InboxMgr* InboxMgr::Instance() { return g_manager; }

// The flag is set before the base starts, so a call made from within the base's start returns at
// once.
void InboxMgr::Start() {
  if (initialised) return;
  initialised = true;
  InboxMgrBase::Start();
}

void InboxMgr::OnProfileSynced(bool success, const Json::Value&) {
  if (success) Start();
}

// The match is exact, letter case included. An empty sender is refused before the list is read,
// even if the list held an empty entry.
bool InboxMgr::IsTrustedSender(const kiv::String& from) {
  if (from.IsEmpty()) return false;
  const std::vector<std::string>& trusted = kiv::PlatformConfig::Instance().onlineTrustedMessageSenders;
  return std::find(trusted.begin(), trusted.end(), from.View()) != trusted.end();
}

GameMessagePtr InboxMgr::CreateMessage(const MessageBase& message) {
  // The sender is checked by message type before any conversion. A plain InboxMessage skips the
  // check, as it only becomes a notice to read.
  const bool changesProfile = kiv::IsKindOf<SecuredMessage>(&message) || kiv::IsKindOf<InboxMessageReward>(&message);
  if (changesProfile && !IsTrustedSender(message.from)) {
    KIV_LOG(kiv::kLogError, "[InboxMgr] Dropped a %s from the untrusted sender '%s'", message.GetTypeName(),
            message.from.CStr());
    return nullptr;
  }
  if (const auto* restore = kiv::Cast<SaveRestoreMessage>(&message)) {
    auto converted = std::make_shared<SaveRestore>();
    converted->id = restore->id;
    converted->date = static_cast<std::int32_t>(ParseHttpDate(restore->created));
    // Any other restore type, the empty one included, makes the restore mandatory.
    converted->optional = restore->restoreType == "OptionalRestoreSave";
    converted->saveBody = restore->record;
    return converted;
  }
  if (const auto* gift = kiv::Cast<GiftMessage>(&message)) {
    std::int32_t source = 0;
    if (gift->giftType.View() == "customer_care") {
      source = CCGift::kCustomerCare;
    } else if (gift->giftType.View() == "hacker_redeem") {
      source = CCGift::kRedeem;
    } else {
      return nullptr;
    }
    return CCGift::CreateFromCustomerCare(gift->id, static_cast<std::int32_t>(ParseHttpDate(gift->created)), source,
                                          gift->body.View());
  }
  // Tested before the plain notice, so a reward that also counts as an InboxMessage keeps its
  // credits. Rewards and notices are dated by arrival, gifts and restores by the server's creation
  // date.
  if (const auto* reward = kiv::Cast<InboxMessageReward>(&message)) {
    auto converted = std::make_shared<VantorelReward>();
    converted->credits = reward->credits;
    converted->id = reward->id;
    converted->title = reward->title;
    converted->body = reward->body;
    converted->date = NowSeconds();
    return converted;
  }
  if (kiv::IsKindOf<InboxMessage>(&message)) {
    auto converted = std::make_shared<GameInboxMessage>();
    converted->id = message.id;
    converted->date = NowSeconds();
    converted->body = message.body;
    converted->from = message.from;
    return converted;
  }
  return nullptr;
}

void InboxMgr::OnMessagesReceived(std::vector<std::shared_ptr<MessageBase>>& received) {
  std::vector<GameMessagePtr> created;
  for (const std::shared_ptr<MessageBase>& server : received) {
    // Messages are indexed within this same loop, so a second copy of a notice in one batch is
    // skipped too.
    if (!server || index.count(server->id) > 0) continue;
    GameMessagePtr message = CreateMessage(*server);
    if (!message) {
      inbox.Forget(server->id);
      continue;
    }
    // Forget is called for whatever does not enter the index: refused messages, gifts and
    // restores.
    if (message->type == GameMessage::kSaveRestore || message->type == GameMessage::kCCGift) {
      inbox.Forget(server->id);
    } else {
      index.emplace(message->id, message);
    }
    created.push_back(std::move(message));
  }

  std::vector<std::shared_ptr<CCGift>> gifts;
  std::vector<GameMessagePtr> toStore;
  for (const GameMessagePtr& message : created) {
    if (auto* gift = kiv::Cast<CCGift>(message.get())) {
      auto shared = std::static_pointer_cast<CCGift>(message);
      gifts.push_back(shared);
      // A gift without entries is still queued below but not written to the store.
      if (!gift->entries.empty()) toStore.push_back(message);
    } else if (auto* restore = kiv::Cast<SaveRestore>(message.get())) {
      CloudAutoSave* autoSave = CloudAutoSave::Instance();
      if (autoSave) {
        autoSave->StartConflictResolution(restore->saveBody, restore->optional);
      } else {
        KIV_LOG(kiv::kLogError, "[InboxMgr] No cloud auto-save for the restore order '%s'", restore->id.CStr());
      }
    } else {
      toStore.push_back(message);
    }
  }
  // Queued before the store is looked up, so gifts reach the profile even when no store lives.
  for (const std::shared_ptr<CCGift>& gift : gifts) QueuePending(gift);
  InboxMessages* store = InboxMessages::Instance();
  if (!store) return;
  for (const GameMessagePtr& message : toStore) store->Add(message);
  store->Save();
}

void InboxMgr::LoadFromStore() {
  InboxMessages* store = InboxMessages::Instance();
  if (!store) return;
  std::vector<GameMessagePtr> all;
  store->GetAll(all);
  std::vector<std::shared_ptr<CCGift>> gifts;
  for (const GameMessagePtr& message : all) {
    if (kiv::IsKindOf<CCGift>(message.get())) {
      gifts.push_back(std::static_pointer_cast<CCGift>(message));
    } else if (message->type != GameMessage::kSaveRestore) {
      // emplace keeps the first message when two stored ones share an identifier.
      index.emplace(message->id, message);
    }
  }
  for (const std::shared_ptr<CCGift>& gift : gifts) QueuePending(gift);
}

void InboxMgr::AddMessage(const GameMessagePtr& message) {
  if (!message) return;
  if (InboxMessages* store = InboxMessages::Instance()) {
    store->Add(message);
    store->Save();
  }
  if (message->type == GameMessage::kCCGift && kiv::IsKindOf<CCGift>(message.get())) {
    QueuePending(std::static_pointer_cast<CCGift>(message));
  } else {
    index.emplace(message->id, message);
  }
}

void InboxMgr::RemoveMessage(const kiv::String& id) {
  InboxMessages* store = InboxMessages::Instance();
  // The file is rewritten only when something was removed; the index entry goes either way.
  if (store && store->Remove(id)) store->Save();
  index.erase(id);
}

void InboxMgr::ClearAll() {
  index.clear();
  InboxMessages* store = InboxMessages::Instance();
  if (!store) return;
  store->Clear(InboxMessages::kNoticeCategory);
  store->Clear(InboxMessages::kGiftCategory);
  store->Save();
}

std::int64_t ParseHttpDate(const kiv::String& text) {
  if (text.IsEmpty()) return -1;
  std::tm calendar{};
  // Fields the pattern does not reach stay zero, whatever strptime makes of the rest. The text is
  // GMT: it is converted as UTC, never through the local time zone.
  ::strptime(text.CStr(), "%a, %d %b %Y %H:%M:%S %Z", &calendar);
  calendar.tm_isdst = 0;
  // "Tue, 15 Dec 2026 10:00:00 GMT" gives 1797328800: 20802 days of 86400 seconds plus 36000.
  return static_cast<std::int64_t>(::timegm(&calendar));
}

void InstallInboxMaker() {
  OnlineManager::SetInboxMaker([] { return std::unique_ptr<InboxMgrBase>(std::make_unique<InboxMgr>()); });
}
