#pragma once
// AppTrackingManager: the game's tracking front. For now the least of it: it starts the tracking
// SDK's manager (the launch and the first resume, then a resume and a pause with the game's), and
// it holds the signals the roster and the booster manager fire (an item obtained from a reward, a
// booster unit used), whose events come with the game's trackers. One instance, reachable
// process-wide while it exists.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/KivString.h"
#include "core/Signal.h"

class InventoryItem;

// A tracking event as the game builds it: its type and its integer parameters by name.
struct AppTrackingEvent {
  std::int32_t type = 0;
  std::vector<std::pair<std::string, std::int64_t>> ints;
};

class AppTrackingManager {
 public:
  // The game as the tracking SDK names it.
  struct Identity {
    std::int32_t vgi = 0;
    std::string version;
    std::string clientId;
  };
  // Without an identity the SDK is left alone (its owner starts it). With one, the live tracking
  // facade is launched with the identity, an events descriptor of no events and the platform layer,
  // and resumed.
  AppTrackingManager();
  explicit AppTrackingManager(const Identity& identity);
  ~AppTrackingManager();
  AppTrackingManager(const AppTrackingManager&) = delete;
  AppTrackingManager& operator=(const AppTrackingManager&) = delete;
  static AppTrackingManager* Instance();

  // Hands an event to the tracking. Until the game's trackers send them, the events are kept in
  // arrival order (at most kMaxAddedEvents; later ones are dropped with a log line).
  static constexpr std::size_t kMaxAddedEvents = 1024;
  void AddEvent(AppTrackingEvent event);
  const std::vector<AppTrackingEvent>& AddedEvents() const { return addedEvents_; }

  // The game's pause and its return to the foreground, passed on to the tracking facade.
  void OnPause();
  void OnResume();

  kiv::Signal<const InventoryItem&> itemObtained;
  kiv::Signal<std::int32_t> boosterUsed;  // the booster type
  // An achievement reached its target: its kind and level.
  kiv::Signal<std::int32_t, std::int32_t> achievementReached;

  // The online start-up's signals: the online initializer emits connectToServices after each
  // start-up attempt, the standard profile profileInitialized after each initialisation (success,
  // result code).
  kiv::Signal<bool, std::int32_t> connectToServices;
  kiv::Signal<bool, std::int32_t> profileInitialized;
  // The game's internet flag as the trackers read it; unset: no internet.
  std::function<bool()> internet;
  // The handler of tracking event 106282 ("Connect to Hbr services"), connected to the two signals
  // above: a start-up attempt arms it, the next profile initialisation report disarms it and, with
  // internet, adds the event with "interaction_result" 121025. Neither slot reads the outcome, so
  // at most one event follows each attempt.
  class ConnectServicesTracker {
   public:
    static constexpr std::int32_t kEventId = 106282;
    static constexpr std::int32_t kInteractionResult = 121025;
    explicit ConnectServicesTracker(AppTrackingManager& owner);
    void OnOnlineInitialized(bool success, std::int32_t code);
    void OnProfileInitialized(bool success, std::int32_t code);
    bool armed = false;

   private:
    AppTrackingManager& owner_;
    kiv::ScopedConnectionList connections_;
  };
  ConnectServicesTracker connectServicesTracker{*this};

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

 private:
  std::vector<AppTrackingEvent> addedEvents_;
  bool dropLogged_ = false;
};
