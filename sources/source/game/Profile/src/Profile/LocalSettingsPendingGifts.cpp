/*
 * Keeps the gifts in a first-in, first-out queue that refuses null gifts and identifiers already
 * queued.
 */
#include "Profile/LocalSettings.h"

bool LocalSettings::AddPendingGift(const kiv::String& id, std::shared_ptr<CCGift> gift) {
  if (!gift) return false;
  for (const PendingGift& pending : pendingGifts_) {
    if (pending.id == id) return false;
  }
  pendingGifts_.push_back(PendingGift{id, std::move(gift)});
  return true;
}

std::shared_ptr<CCGift> LocalSettings::TakePendingGift() {
  if (pendingGifts_.empty()) return nullptr;
  // Moved out first, because pop_front destroys the entry that holds the pointer.
  std::shared_ptr<CCGift> gift = std::move(pendingGifts_.front().gift);
  pendingGifts_.pop_front();
  return gift;
}

std::shared_ptr<CCGift> LocalSettings::FirstPendingGift() const {
  return pendingGifts_.empty() ? nullptr : pendingGifts_.front().gift;
}
