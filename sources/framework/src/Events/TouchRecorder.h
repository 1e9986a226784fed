#pragma once
// Touch gestures: the game's input observer hands each touch to the TouchRecorder as a time-stamped
// record and ticks it once a frame; the recorder keeps one TouchTracker per touch id, whose points
// know their start, distance and largest distance, and announces every change as a touch-changed
// event. SwipeRecognizer turns those into swipe events. Main thread only (records are appended
// under the game's touch-queue lock by the observer).
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Events/EventDispatcher.h"

struct TouchPoint {
  static constexpr std::uint8_t kSwiped = 4;
  std::uint8_t flags = 0;
  std::uint32_t pointId = 0;
  std::int32_t phase = 0;  // 0 down, 1 moved, 2 up, 3 cancelled
  float startX = 0.0f, startY = 0.0f;
  std::uint64_t startTime = 0;  // milliseconds
  float distance = 0.0f;
  float largestDistance = 0.0f;
};

// One pending touch record: kind 0 down, -1 moved, 2 up, in GUI units.
struct TouchRecord {
  std::uint32_t pointId = 0;
  std::int32_t kind = 0;
  float x = 0.0f, y = 0.0f;
  std::uint64_t time = 0;
  std::int32_t touchId = 0;
};

using TouchPointList = std::list<std::unique_ptr<TouchPoint>>;

class TouchTracker {
 public:
  TouchTracker(TouchPointList& pool, EventDispatcher& recorderDispatcher)
      : pool_(pool), recorderDispatcher_(recorderDispatcher) {}
  TouchTracker(const TouchTracker&) = delete;
  TouchTracker& operator=(const TouchTracker&) = delete;
  // The points go back to the pool.
  ~TouchTracker();

  // Returns every point to the pool and starts at the given touch, time and position.
  void Reset(std::int32_t touchId, std::uint64_t time, float x, float y);
  // Applies one record at the tick's time.
  void Apply(const TouchRecord& record, std::uint64_t now);
  // A touch-changed event to the owner (else the process-wide dispatcher), then to the recorder's.
  void NotifyChanged();

  std::weak_ptr<EventListener> owner;  // none unless someone sets it
  const TouchPointList& Points() const { return points_; }
  std::int32_t TouchId() const { return touchId_; }
  std::uint64_t Time() const { return time_; }
  float X() const { return x_; }
  float Y() const { return y_; }

 private:
  TouchPointList::iterator FindPoint(std::uint32_t pointId);
  void Restart(TouchPoint& point, const TouchRecord& record);
  void Measure(TouchPoint& point, const TouchRecord& record);

  TouchPointList& pool_;
  EventDispatcher& recorderDispatcher_;
  TouchPointList points_;  // newest first
  float x_ = 0.0f, y_ = 0.0f, previousX_ = 0.0f, previousY_ = 0.0f;
  std::uint64_t time_ = 0;
  std::int32_t touchId_ = 0;
};

class TouchRecorder : public EventListener {
 public:
  // At most this many recycled points stay in the pool after a tick.
  static constexpr std::size_t kPoolLimit = 10;

  TouchRecorder() = default;
  ~TouchRecorder() override;

  void RecordDown(std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs, float x, float y);
  void RecordMove(std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs, float x, float y);
  void RecordUp(std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs, float x, float y);
  // Takes a tick (type 1): turns the pending records into tracker changes, then passes the tick to
  // its own dispatcher. Other types are not taken.
  bool HandleEvent(EventRecord& event) override;
  // Destroys every tracker (their points go to the pool).
  void ClearTrackers();
  TouchTracker* FindTracker(std::int32_t touchId);

  EventDispatcher& Dispatcher() { return dispatcher_; }
  std::size_t PoolSize() const { return pool_.size(); }
  std::size_t TrackerCount() const { return trackers_.size(); }
  std::size_t PendingCount() const { return pending_.size(); }

 private:
  void Record(std::int32_t kind, std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs, float x, float y);

  EventDispatcher dispatcher_;
  TouchPointList pool_;
  std::vector<TouchRecord> pending_;
  std::list<std::unique_ptr<TouchTracker>> trackers_;  // newest first
};

class SwipeRecognizer : public EventListener {
 public:
  float distanceThreshold = 0.0f;  // GUI units
  std::uint16_t timeLimit = 0;     // milliseconds

  // Reports each point of a changed tracker once as a swipe when it moved beyond the threshold
  // within the time limit. Answers true for touch-changed events.
  bool Update(EventRecord& event);
  bool HandleEvent(EventRecord& event) override { return Update(event); }
  // 0 up, 1 left, 2 down, 3 right for a move of (dx, dy) with y growing downwards.
  static std::int32_t Direction(float dx, float dy);
};
