#pragma once
// AppTrackingManager: the game's tracking front. For now the least of it: the two signals the roster
// and the booster manager fire (an item obtained from a reward, a booster unit used); the events
// they become come with the tracking. One instance, reachable process-wide while it exists.
#include <cstdint>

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

  // The player accepted a customer-care save; the player took the cloud save in a conflict.
  kiv::Signal<> customerCareSaveAccepted;
  kiv::Signal<> cloudSaveAccepted;
};
