/*
 * Signals of the hub are turned into a trigger value, and Send builds one event from that trigger
 * and from balances read from the managers at that moment. Most handlers set trigger_ and send at
 * once; OnLaunch and OnGiftReset only set it and leave the sending to OnManagersReady or
 * OnPlayTimeUpdate. Since Send puts trigger_ back to 0, a nonzero value between events means a
 * report is still waiting.
 */
#include "Tracking/InventoryStatusTracker.h"

#include <limits>

#include "Boosters/ConsumablesDB.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/MissionManager.h"
#include "Profile/TrackingMgr.h"
#include "Tracking/TrackerReads.h"

namespace {
// The boosters the player owns, over every consumable type.
std::int32_t ItemsOwned() {
  const ConsumablesDB* consumables = ConsumablesDB::Instance();
  const InventoryMgr* inventory = InventoryMgr::Instance();
  if (!consumables || !inventory) return 0;
  // Summed in 64 bits so that many large counts cannot overflow; the result is then capped at
  // 2147483647 to fit the event's 32-bit field.
  std::int64_t sum = 0;
  for (const auto& [type, row] : consumables->Rows()) sum += inventory->GetItemCount(ItemBooster(type));
  return sum > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                        : static_cast<std::int32_t>(sum);
}

std::int32_t LevelsUnlocked() {
  const MissionManager* missions = MissionManager::Instance();
  if (!missions) return 0;
  std::int32_t count = 0;
  // Asks the manager for each mission in its table, so the count does not assume that missions
  // unlock in order.
  for (const auto& [index, definition] : missions->Missions()) count += missions->IsMissionUnlocked(index) ? 1 : 0;
  return count;
}
}  // namespace

InventoryStatusTracker::InventoryStatusTracker(TrackingMgr& hub) {
  connections_ += hub.sigLaunch.Connect([this](std::int64_t time, bool first) { OnLaunch(time, first); });
  connections_ += hub.sigManagersReady.Connect([this] { OnManagersReady(); });
  connections_ += hub.sigPlayTimeUpdate.Connect([this] { OnPlayTimeUpdate(); });
  connections_ += hub.sigCustomerCareSaveAccepted.Connect([this] { OnCustomerCareSaveAccepted(); });
  connections_ += hub.sigRemoteSaveAccepted.Connect([this] { OnRemoteSaveAccepted(); });
  connections_ += hub.sigGiftCurrency.Connect([this](const kiv::String&, std::int32_t, std::int32_t) { OnGift(); });
  connections_ += hub.sigGiftBuddy.Connect([this](const kiv::String&, std::int32_t, std::int32_t) { OnGift(); });
  connections_ += hub.sigGiftCharacter.Connect([this](const kiv::String&, std::int32_t, std::int32_t) { OnGift(); });
  connections_ += hub.sigGiftCurrencyItem.Connect([this](const kiv::String&, std::int32_t, std::int32_t) { OnGift(); });
  connections_ += hub.sigGiftReset.Connect([this](const kiv::String&) { OnGiftReset(); });
}

void InventoryStatusTracker::OnLaunch(std::int64_t /*time*/, bool firstLaunch) {
  // Only noted here: the boosters and missions may not be readable before the managers are ready.
  trigger_ = firstLaunch ? kTriggerFirstLaunch : kTriggerLaunch;
}

void InventoryStatusTracker::OnManagersReady() {
  // With 0 no launch is waiting to be reported, so the signal gives no event.
  if (trigger_ == 0) return;
  // A missing profile also reads as not completed and so gives the first-launch trigger.
  if (!tracking_reads::TutorialChapterCompleted("Basic_Controls_Save")) trigger_ = kTriggerFirstLaunch;
  Send();
}

void InventoryStatusTracker::OnGiftReset() { trigger_ = kTriggerGift; }

void InventoryStatusTracker::OnPlayTimeUpdate() {
  // A gift trigger left by OnGiftReset is kept, so this update reports the reset; any other
  // waiting trigger is replaced.
  if (trigger_ != kTriggerGift) trigger_ = kTriggerPlayTime;
  Send();
}

void InventoryStatusTracker::OnCustomerCareSaveAccepted() {
  trigger_ = kTriggerCustomerCare;
  Send();
}

void InventoryStatusTracker::OnRemoteSaveAccepted() {
  trigger_ = kTriggerRemoteSave;
  Send();
}

void InventoryStatusTracker::OnGift() {
  trigger_ = kTriggerGift;
  Send();
}

void InventoryStatusTracker::Send() {
  TrackingParams params;
  params.SetInt("inventory_trigger", trigger_);
  params.SetInt("items_owned_amount", ItemsOwned());
  params.SetInt("levels_unlocked_amount", LevelsUnlocked());
  params.SetInt("progress_index", tracking_reads::TotalStars());
  params.SetInt("soft_currency1_balance", tracking_reads::SoftCurrencyBalance());
  // Cleared after the trigger was copied into the set; otherwise the next managers-ready signal
  // would send again.
  trigger_ = 0;
  Emit(params);
}
