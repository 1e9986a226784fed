/*
 * Keeps the offset between server and device time and renews it when the device clock jumps.
 * Update compares the stored clock reference with a fresh one, and on a mismatch queues a task
 * whose completion stores the server time and calls OnResync. OnResync computes the offset that
 * ServerTime::Now then adds to the device time. A reference of 0 means unsynchronised throughout,
 * and Save and Load carry reference and offset across runs.
 */
#include <cstring>
#include <ctime>
#include <memory>

#include "Online/OnlineInitializer.h"
#include "Online/Tasks/Impl/TaskGetServertime.h"
#include "Online/Tasks/OnlineClock.h"
#include "Online/Tasks/OnlineJobMgr.h"
#include "Online/TimeMgr/ServerTime.h"
#include "Online/TimerManager.h"
#include "core/Log.h"
#include "ios/GameBridge.h"
#include "mirel/RecordDB.h"

namespace {
const kiv::String& ServerTimeKey() {
  static const kiv::String key("ServerTime");
  return key;
}
constexpr std::int64_t kStaleAfterSeconds = 4;
}  // namespace

std::int64_t TimerManager::ClockReference() const {
  const std::int64_t up = uptime ? uptime() : GameBridge::GetSystemUptime();
  // The uptime divided by 1000, not used as seconds: the reference moves almost exactly with the
  // wall clock, so a clock the user sets shows as a jump.
  return OnlineClock::NowSeconds() - up / 1000;
}

void TimerManager::Update() {
  const std::int64_t reference = ClockReference();
  // Four seconds either way are tolerated: a stored 1000 survives a fresh 1004 but is cleared at
  // 1005. Clearing falls through to the request below, and until that succeeds ServerTime::Now
  // gives the plain device time.
  if (clockReference < reference - kStaleAfterSeconds || clockReference > reference + kStaleAfterSeconds) {
    clockReference = 0;
  } else if (clockReference != 0) {
    return;
  }
  if (state == kRunning) return;
  OnlineJobMgr* jobs = OnlineJobMgr::Instance();
  if (!OnlineInitializer::IsFinished() || !jobs) {
    KIV_LOG(kiv::kLogInfo72, "[TimerManager] ResyncWithNyra. Couldn't run TaskGetServertime, because:");
    KIV_LOG(kiv::kLogInfo72, "[TimerManager] ResyncWithNyra. OnlinePlayerData IsOnlineInitializerFinished: %s",
            OnlineInitializer::IsFinished() ? "true" : "false");
    return;
  }
  // Marks the request as running so that later checks return early until OnResync moves the state
  // on; after a failure the next Update may ask again.
  state = kRunning;
  auto queue = std::make_shared<OnlineTaskQueue>();
  // The manager takes the time from the task at the queue's end, and only while it lives itself.
  const auto task = std::make_shared<TaskGetServertime>(nullptr);
  queue->Enqueue(task);
  // The callback holds the shared slot instead of the manager and tests it first. The server time
  // must be stored before OnResync, which subtracts the device time from it.
  queue->completion = [self = self_, task](bool success, std::int32_t code) {
    if (!*self) return;
    if (success) (*self)->serverTime = task->Received();
    (*self)->OnResync(success, code);
  };
  jobs->AddTask(queue);
}

void TimerManager::OnResync(bool success, std::int32_t) {
  if (!success) {
    state = kIdle;
    return;
  }
  // The device time as the C library's local time round trip gives it (the same instant).
  std::time_t now = static_cast<std::time_t>(OnlineClock::NowSeconds());
  std::tm local{};
  std::int64_t device = now;
  if (::localtime_r(&now, &local)) {
    const std::time_t back = std::mktime(&local);
    if (back != static_cast<std::time_t>(-1)) device = back;
  }
  // Reference and offset are renewed together, since the offset holds only for the clock setting
  // the reference describes. A server time of 1100 against a device time of 1000 gives an offset
  // of 100.
  clockReference = ClockReference();
  offset = serverTime - device;
  state = kSynchronised;
}

void TimerManager::Save(RecordDB& settings) const {
  std::uint8_t bytes[16];
  std::memcpy(bytes, &clockReference, 8);
  std::memcpy(bytes + 8, &offset, 8);
  settings.Set(ServerTimeKey(), RecordDB::Record::Binary(bytes, sizeof bytes));
}

void TimerManager::Load(RecordDB& settings) {
  if (!settings.Exists(ServerTimeKey())) return;
  const RecordDB::Record& record = settings.Find(ServerTimeKey());
  // Type, size and pointer are checked before the copies, which read exactly 16 bytes in the order
  // Save wrote them. The state is left alone; a restored non-zero reference counts as synchronised
  // until Update finds it stale.
  if (record.type != RecordDB::kBinary || record.bytes.size != 16 || !record.bytes.data) return;
  std::memcpy(&clockReference, record.bytes.data, 8);
  std::memcpy(&offset, record.bytes.data + 8, 8);
}

std::int64_t ServerTime::Now() {
  const std::int64_t device = OnlineClock::NowSeconds();
  const TimerManager* timer = TimerManager::Instance();
  if (timer && timer->clockReference != 0) {
    const std::int64_t now = device + timer->offset;
    if (now != 0) return now;
  }
  return device;
}
