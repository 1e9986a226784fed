/*
 * Forwards the save game's clock calls to the timer manager, looking it up on each call so that
 * its absence is handled. Without synchronisation SynchronisedNow answers 0, while Now falls back
 * to the device time.
 */
#include "Online/TimeMgr/ServerClockService.h"

#include "Online/Tasks/OnlineClock.h"
#include "Online/TimeMgr/ServerTime.h"
#include "Online/TimerManager.h"

bool ServerClockService::Exists() const { return TimerManager::Instance() != nullptr; }

std::int64_t ServerClockService::SynchronisedNow() const {
  const TimerManager* timer = TimerManager::Instance();
  if (!timer || !timer->IsSynchronised()) return 0;
  return OnlineClock::NowSeconds() + timer->offset;
}

std::int64_t ServerClockService::Now() const { return ServerTime::Now(); }

void ServerClockService::GetState(std::int64_t& word, std::int64_t& offset) const {
  const TimerManager* timer = TimerManager::Instance();
  word = timer ? timer->clockReference : 0;
  offset = timer ? timer->offset : 0;
}

// A non-zero word makes the manager count as synchronised at once; without a manager the values
// are dropped.
void ServerClockService::SetState(std::int64_t word, std::int64_t offset) {
  if (TimerManager* timer = TimerManager::Instance()) {
    timer->clockReference = word;
    timer->offset = offset;
  }
}
