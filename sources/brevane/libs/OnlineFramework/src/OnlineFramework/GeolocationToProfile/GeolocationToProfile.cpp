/*
 * Polls from a thread of its own until the user profile and the device location are both ready,
 * then sends the location to the online profile storage. Run repeats Attempt and sleeps in
 * between; Stop, called from another thread, ends the loop through `running` and the condition
 * variable.
 */
#include "OnlineFramework/GeolocationToProfile/GeolocationToProfile.h"

#include <json/value.h>

#include <chrono>
#include <utility>

#include "OnlineFramework/OnlineFramework.h"
#include "online-client/core/Nyra.h"
#include "online-client/services/Nyra_Tavik.h"
#include "online-client/storage/UserProfile.h"
#include "platform/PlatformLayer.h"
#include "vtwebtools/Clock.h"

GeolocationToProfile::GeolocationToProfile(std::weak_ptr<Nyra> nyra, std::weak_ptr<PlatformLayer> platform,
                                           vtwebtools::Clock* clock)
    : nyra_(std::move(nyra)), platform_(std::move(platform)), clock_(clock) {}

void GeolocationToProfile::Run() {
  bool done = false;
  while (running.load() && !done) {
    if (NoLocationWillCome()) {
      // Nothing to write for the rest of the run: sleep until the framework stops the thread
      // instead of waking every half second.
      std::unique_lock<std::mutex> lock(waitMutex_);
      // There is no time-out here, so only Stop ends this wait; the predicate also covers a stop
      // that came before the wait began and any spurious wake-up.
      stopped_.wait(lock, [this] { return !running.load(); });
      return;
    }
    done = Attempt();
    if (clock_) {
      clock_->SleepMs(kCheckIntervalMs);
    } else {
      std::unique_lock<std::mutex> lock(waitMutex_);
      stopped_.wait_for(lock, std::chrono::milliseconds(kCheckIntervalMs), [this] { return !running.load(); });
    }
  }
}

void GeolocationToProfile::Stop() {
  {
    // `running` is atomic, yet it changes under the mutex: otherwise the notify could fall between
    // a waiter's test of the predicate and its sleep, and the wait without time-out would never
    // end.
    std::lock_guard<std::mutex> lock(waitMutex_);
    running.store(false);
  }
  stopped_.notify_all();
}

bool GeolocationToProfile::NoLocationWillCome() {
  const std::shared_ptr<PlatformLayer> platform = platform_.lock();
  if (!platform || !platform->geoLocator) return true;
  return platform->geoLocator->GetState() == static_cast<std::int32_t>(GeoLocatorState::ServicesUnavailable);
}

bool GeolocationToProfile::Attempt() {
  UserProfile* profile = UserProfile::GetInstance();
  // The mark is tested here but cleared only once the locator has a location, so a merge that
  // arrives before the first location still counts at a later check.
  if (!profile || !profile->initialized.load() || !profile->fresh.load()) return false;
  const std::shared_ptr<PlatformLayer> platform = platform_.lock();
  if (!platform || !platform->geoLocator) return false;
  PlatformGeoLocator& locator = *platform->geoLocator;
  if (!locator.IsRunning() || !locator.HasLocation()) return false;
  // From here on the next attempt waits for the client's next merge, whatever happens below.
  profile->fresh.store(false);
  Json::Value stored;
  // Only a stored object counts as a location; a failed read or a value of another type goes on to
  // the write.
  if (profile->GetField("location", stored) == 0 && stored.isObject()) return false;
  const GeoLocation location = locator.GetLocation();
  Json::Value object(Json::objectValue);
  object["lat"] = location.latitude;
  object["lon"] = location.longitude;
  // The client stays locked until the return, so it cannot be destroyed while the raw storage
  // pointer obtained from it is in use.
  const std::shared_ptr<Nyra> nyra = nyra_.lock();
  if (!nyra) {
    ONLINE_FRAMEWORK_LOG(OnlineFramework::kError, "[GeolocationToProfile] Nyra not initialized.");
    return false;
  }
  Nyra_Tavik* storage = nyra->GetServices().Get<Nyra_Tavik>();
  if (!storage) return false;
  return storage->SetProfile(kAnonymousAccount, object, kProfileVisibility, "me", "location", "", true, {}, nullptr) ==
         0;
}
