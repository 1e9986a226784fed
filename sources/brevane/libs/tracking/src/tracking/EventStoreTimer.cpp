// The one-second network tick: the link to the online client kept alive (service address, listener,
// the access token renewed every two hours), the tracking service's delay counted down, the
// storing worker's overflow kept moving, the connectivity probe started a few seconds before each
// send, and every send interval the per-type rate check and a send trigger.
#include <algorithm>
#include <atomic>
#include <string>

#include "tracking/BuiltInEvents.h"
#include "tracking/DNSClient.h"
#include "tracking/EventStore.h"
#include "tracking/Log.h"
#include "tracking/Messages.h"
#include "tracking/NetworkTimer.h"
#include "tracking/NyraManager.h"
#include "tracking/QaSwitches.h"
#include "tracking/TrackingManagerImpl.h"
#include "tracking/WallClock.h"

namespace vtotv3 {
namespace {

constexpr int kSpamError = 153001;
constexpr std::uint32_t kTokenLifetimeSeconds = 7200;
constexpr int kSendTriggerType = 0;
constexpr int kCountsLogKind = 1;
constexpr auto kDrivenSlice = std::chrono::milliseconds(1);

std::atomic<TickClock::Source*> tickSource{nullptr};

}  // namespace

// ---- Tick clock ----

TickClock::time_point TickClock::now() noexcept {
  if (Source* source = tickSource.load(std::memory_order_acquire)) return time_point(source->Now());
  return time_point(std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
}

void TickClock::Install(Source* source) { tickSource.store(source, std::memory_order_release); }

bool TickClock::Driven() { return tickSource.load(std::memory_order_acquire) != nullptr; }

TickClock::duration TickWaitTraits::to_wait_duration(const TickClock::duration& d) {
  return TickClock::Driven() ? std::min<TickClock::duration>(d, kDrivenSlice) : d;
}

TickClock::duration TickWaitTraits::to_wait_duration(const TickClock::time_point& t) {
  const TickClock::duration left = t - TickClock::now();
  return to_wait_duration(std::max(left, TickClock::duration::zero()));
}

// ---- Timer ----

void EventStore::StartNetworkTimer(boost::asio::io_context& io) {
  {
    std::lock_guard<std::mutex> hold(networkTimerLock);
    if (networkTimer) return;
    networkTimer = std::make_unique<NetworkTimer>(io);
  }
  ArmNetworkTimer();
}

void EventStore::StopNetworkTimer() {
  std::lock_guard<std::mutex> hold(networkTimerLock);
  if (!networkTimer) return;
  networkTimer->cancel();
  networkTimer.reset();
}

void EventStore::ArmNetworkTimer() {
  std::lock_guard<std::mutex> hold(networkTimerLock);
  if (!networkTimer) return;
  networkTimer->expires_after(std::chrono::seconds(1));
  // A cancelled wait (the timer stopped) never touches the store.
  networkTimer->async_wait([this](const boost::system::error_code& error) {
    if (!error) OnNetworkTimer();
  });
}

std::uint32_t EventStore::NextRetryDelay() {
  const std::uint32_t cap = std::max<std::uint32_t>(1, maxRetryDelay.load());
  const std::uint32_t first = std::min(std::max<std::uint32_t>(1, sendInterval.load()), cap);
  std::uint32_t held = retryDelay.load();
  std::uint32_t apply = 0;
  std::uint32_t next = 0;
  do {
    apply = held == 0 ? first : std::min(held, cap);
    next = apply > cap / 2 ? cap : apply * 2;
  } while (!retryDelay.compare_exchange_weak(held, next));
  return apply;
}

void EventStore::OnNetworkTimer() {
  const bool now = VTOTv3::IsNowSwitchOn();
  const std::uint32_t n = tickCount.fetch_add(1) + 1;

  std::uint32_t delay = delayCounter.load();
  while (delay > 0 && !delayCounter.compare_exchange_weak(delay, delay - 1)) {
  }
  if (delay == 1) {
    VTOTv3::Log(msg::kManagerTRSDelayOfSendingEventsHas, 1);
    sendDelayed.store(false);
    sendingEnabled.store(true);
  }

  const std::shared_ptr<NyraManager> link = manager != nullptr ? manager->nyraManager : nullptr;
  if (link && n % (now ? 2u : 10u) == 0) {
    if (!link->serviceUrlKnown) {
      VTOTv3::Log(msg::kManagerTimerHasFiredForResyncWith, 1);
      link->RequestServiceUrl();
    }
    if (!link->listenerRegistered) link->RegisterListener();
    const auto seconds = static_cast<std::uint32_t>(WallClock::Current().NowSeconds());
    if (!link->tokenHeld || link->tokenRequestTime.load() + kTokenLifetimeSeconds < seconds) {
      link->RequestHbrAccessToken();
    }
  }

  const auto probe = [this, &link] {
    if (manager == nullptr || !manager->active.load() || !link || !link->serviceUrlKnown) return;
    if (const std::shared_ptr<DNSClient> dns = manager->dnsClient) dns->Start();
  };
  std::uint32_t interval = sendInterval.load();
  if (now) {
    RequestBufferFlush();
    interval = 2;
    if (n == 1) probe();
  } else {
    const std::uint32_t every = interval >= 10 ? interval / 5 : 1;
    if (n % every == 0) VTOTv3::Log(msg::kManagerTimerHasFiredForBuffer, 0);
    RequestBufferFlush();
    if (n == timerPeriod.load()) probe();
  }

  if (interval != 0 && n % interval == 0) {
    tickCount.store(0);
    if (!now) RateCheck();
    if (manager != nullptr) manager->elapsedSinceResume.store(manager->SessionElapsed());
    auto trigger = std::make_shared<Event>(true);
    trigger->SetType(kSendTriggerType);
    Push(trigger, true, true, false);
  }
  ticksRun.fetch_add(1);
  ArmNetworkTimer();
}

void EventStore::RateCheck() {
  std::string text = "Count of events: ";
  for (const auto& [type, count] : CollectTypeCounts(typeCounters)) {
    if (count > maxEventsOfOneType.load()) {
      const std::string reason = std::string(msg::kManagerDetectedSpamWithEventOfType) + std::to_string(type) +
                                 " with amount " + std::to_string(count) + " in the last " +
                                 std::to_string(sendInterval.load()) + " seconds.";
      Push(MakeErrorEvent(kSpamError, reason, kNotAvailable), true, false, true);
    }
    text += "(" + std::to_string(type) + " : " + std::to_string(count) + ")" + " # ";
    Push(std::make_shared<LibraryControlEvent>("VTOT", text, kCountsLogKind), true, true, false);
    typeCounters.Reset(type);
  }
}

TypeCounts EventStore::CollectTypeCounts(const TypeCounters& counters) {
  TypeCounts counts;
  for (const TypeCounters::Slot& slot : counters.slots) {
    const std::uint32_t type = slot.type.load(std::memory_order_relaxed);
    const std::uint32_t count = slot.count.load(std::memory_order_relaxed);
    if (type != 0 && count != 0) counts.emplace_back(type, count);
  }
  return counts;
}

}  // namespace vtotv3
