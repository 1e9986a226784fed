#pragma once
// TimerManager: the server-synchronised clock. It keeps the difference between the server's clock
// and the device's, notices when that knowledge may have gone stale (a check more than 4 s away
// from the last synchronisation's clock reference) and then asks the server for its time through
// a TaskGetServertime queue. The Game's frame runs Update when nextCheckMs is due; screens that need
// the server's time wait until IsSynchronised (TimeSyncGate). Main thread only, except the server
// time field, which the online client writes before it queues the completion.
#include <cstdint>
#include <functional>
#include <memory>

class RecordDB;

class TimerManager {
 public:
  enum State : std::int16_t { kIdle = 0, kRunning = 1, kSynchronised = 2 };

  TimerManager();
  virtual ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;
  // The manager while it lives; null otherwise.
  static TimerManager* Instance();

  // The check: a stale reference is cleared; an unsynchronised manager starts a resynchronisation
  // once the online initializer has finished (none while one runs).
  void Update();
  // The resynchronisation queue's completion.
  void OnResync(bool success, std::int32_t code);
  // The online clock's seconds minus the system uptime / 1000 (the uptime in whole seconds).
  std::int64_t ClockReference() const;
  bool IsSynchronised() const { return clockReference != 0; }

  // The local settings' record "ServerTime": the reference and the offset, two 64-bit values.
  void Save(RecordDB& settings) const;
  // Puts a stored "ServerTime" back; nothing when the record is missing or not two 64-bit values.
  void Load(RecordDB& settings);

  std::int64_t clockReference = 0;  // 0: not synchronised
  std::int64_t offset = 0;          // server time minus device time (s)
  std::int16_t state = kIdle;
  std::int64_t serverTime = 0;   // written by the online client (s since 1970)
  std::int64_t nextCheckMs = 0;  // when the frame checks next (online clock, ms)
  // The system uptime in whole seconds; the platform's by default, tests pin it.
  std::function<std::int64_t()> uptime;

 private:
  // The resynchronisation's completion reaches the manager only while it lives.
  std::shared_ptr<TimerManager*> self_ = std::make_shared<TimerManager*>(this);
};
