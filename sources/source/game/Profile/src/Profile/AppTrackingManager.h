#pragma once
// AppTrackingManager: the game's tracking front. For now the least of it: the two signals the roster
// and the booster manager fire (an item obtained from a reward, a booster unit used); the events
// they become come with the tracking. One instance, reachable process-wide while it exists.
#include <cstdint>

#include "core/KivString.h"
#include "core/Signal.h"

class InventoryItem;

class AppTrackingManager {
 public:
  AppTrackingManager();
  ~AppTrackingManager();
  AppTrackingManager(const AppTrackingManager&) = delete;
  AppTrackingManager& operator=(const AppTrackingManager&) = delete;
  static AppTrackingManager* Instance();

  kiv::Signal<const InventoryItem&> itemObtained;
  kiv::Signal<std::int32_t> boosterUsed;  // the booster type

  // The gifts the player received, each with the source name of the gift ("customer_care",
  // "hacker_redeem", "crm" or empty): currency (gift kind 1 or 5, amount), booster (booster type,
  // amount), character (character id, amount), buddy (buddy type, amount), and a profile reset.
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> currencyGift;
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> boosterGift;
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> characterGift;
  kiv::Signal<const kiv::String&, std::int32_t, std::int32_t> buddyGift;
  kiv::Signal<const kiv::String&> profileReset;
  // The player accepted a customer-care save; the player took the cloud save in a conflict.
  kiv::Signal<> customerCareSaveAccepted;
  kiv::Signal<> cloudSaveAccepted;
};
