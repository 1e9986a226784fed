/*
 * Turns queued touch records into per-touch state and events. Record only appends; the tick
 * handled by TouchRecorder applies the queue in order, each record going to the tracker with its
 * touch id, and then forwards the tick. Trackers borrow their points from the recorder's pool and
 * hand them back when a press ends or the tracker dies. Each change is sent out as an event, from
 * which SwipeRecognizer derives swipes.
 */
#include "Events/TouchRecorder.h"

#include <cmath>

namespace {

// An event goes to the tracker's owner when it has one, else to the process-wide dispatcher.
void SendToOwner(const TouchTracker& tracker, EventRecord& event) {
  if (std::shared_ptr<EventListener> owner = tracker.owner.lock()) {
    owner->HandleEvent(event);
  } else if (EventDispatcher* main = EventDispatcher::Main()) {
    main->Dispatch(event);
  }
}

}  // namespace

// Splicing moves the list nodes without allocating; the pool has to outlive the tracker.
TouchTracker::~TouchTracker() { pool_.splice(pool_.end(), points_); }

void TouchTracker::Reset(std::int32_t touchId, std::uint64_t time, float x, float y) {
  pool_.splice(pool_.end(), points_);
  touchId_ = touchId;
  time_ = time;
  // Previous and current start out equal, so a new touch shows no movement.
  x_ = previousX_ = x;
  y_ = previousY_ = y;
}

TouchPointList::iterator TouchTracker::FindPoint(std::uint32_t pointId) {
  for (auto it = points_.begin(); it != points_.end(); ++it)
    if ((*it)->pointId == pointId) return it;
  return points_.end();
}

void TouchTracker::Restart(TouchPoint& point, const TouchRecord& record) {
  point.pointId = record.pointId;
  point.phase = 0;
  point.startX = record.x;
  point.startY = record.y;
  point.startTime = record.time;
  point.distance = 0.0f;
  point.largestDistance = 0.0f;
  // A pooled point still carries its last press's flags; clearing kSwiped lets the new press
  // report a swipe.
  point.flags &= static_cast<std::uint8_t>(~(1u | 2u | TouchPoint::kSwiped));
}

void TouchTracker::Measure(TouchPoint& point, const TouchRecord& record) {
  // Straight-line distance from the start, not the path length: 30 units right and 20 back give
  // distance 10, largest distance 30.
  point.distance = std::hypot(record.x - point.startX, record.y - point.startY);
  if (point.distance > point.largestDistance) point.largestDistance = point.distance;
}

void TouchTracker::Apply(const TouchRecord& record, std::uint64_t now) {
  // This is the tick's time, while a point's startTime comes from its record.
  time_ = now;
  previousX_ = x_;
  previousY_ = y_;
  x_ = record.x;
  y_ = record.y;
  switch (record.kind) {
    case 0: {
      auto it = FindPoint(record.pointId);
      if (it != points_.end()) {
        // A second down of a point still down: the old press is cancelled, then it starts again.
        (*it)->phase = 3;
        (*it)->distance = 0.0f;
        NotifyChanged();
      } else {
        if (pool_.empty()) pool_.push_back(std::make_unique<TouchPoint>());
        // Moves the node from the pool to the front, keeping the newest point first.
        points_.splice(points_.begin(), pool_, pool_.begin());
        it = points_.begin();
      }
      Restart(**it, record);
      NotifyChanged();
      return;
    }
    case 2:
    case 3: {
      const auto it = FindPoint(record.pointId);
      // An end for an unknown point notifies nobody, though the tracker's time and position have
      // already moved.
      if (it == points_.end()) return;
      (*it)->phase = record.kind;
      Measure(**it, record);
      NotifyChanged();
      // Recycled only after the notification, so listeners still find the ended point, with its
      // final phase and distance, in Points().
      pool_.splice(pool_.end(), points_, it);
      return;
    }
    case -1:
    case 1:
      // A move carries no choice of point: every point of this tracker is measured against the new
      // position.
      for (auto& point : points_) {
        point->phase = 1;
        Measure(*point, record);
      }
      NotifyChanged();
      return;
    default:
      return;
  }
}

void TouchTracker::NotifyChanged() {
  EventRecord event;
  event.type = kEventTouchChanged;
  event.tracker = this;
  SendToOwner(*this, event);
  // The same event object goes on, so if the owner's side marked it handled, this dispatcher
  // delivers it to nobody.
  recorderDispatcher_.Dispatch(event);
}

// Tracker destructors splice their points into pool_, so they have to run while it exists.
TouchRecorder::~TouchRecorder() { trackers_.clear(); }

void TouchRecorder::Record(std::int32_t kind, std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs,
                           float x, float y) {
  pending_.push_back({pointId, kind, x, y, timeMs, touchId});
}

void TouchRecorder::RecordDown(std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs, float x, float y) {
  Record(0, touchId, pointId, timeMs, x, y);
}
void TouchRecorder::RecordMove(std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs, float x, float y) {
  Record(-1, touchId, pointId, timeMs, x, y);
}
void TouchRecorder::RecordUp(std::int32_t touchId, std::uint32_t pointId, std::uint64_t timeMs, float x, float y) {
  Record(2, touchId, pointId, timeMs, x, y);
}

TouchTracker* TouchRecorder::FindTracker(std::int32_t touchId) {
  for (auto& t : trackers_)
    if (t->TouchId() == touchId) return t.get();
  return nullptr;
}

void TouchRecorder::ClearTrackers() { trackers_.clear(); }

bool TouchRecorder::HandleEvent(EventRecord& event) {
  if (event.type != kEventTick) return false;
  const std::uint64_t now = event.timeMs;
  // Records appended by listeners while this tick runs wait for the next one.
  std::vector<TouchRecord> records;
  records.swap(pending_);
  for (const TouchRecord& record : records) {
    // A tracker whose last point ended is dropped and the record looked at once more, so a down
    // after it starts a new tracker.
    for (int pass = 0; pass < 2; ++pass) {
      // For an up that empties its tracker, the first pass applies it and erases the tracker; the
      // second finds none, and as kind 2 creates none, the record is finished.
      auto it = trackers_.begin();
      while (it != trackers_.end() && (*it)->TouchId() != record.touchId) ++it;
      if (it != trackers_.end()) {
        (*it)->Apply(record, now);
        if (!(*it)->Points().empty()) break;
        trackers_.erase(it);
        continue;
      }
      // Only a down creates a tracker; moves and ups of an unknown touch are dropped.
      if (record.kind == 0) {
        trackers_.push_front(std::make_unique<TouchTracker>(pool_, dispatcher_));
        TouchTracker& tracker = *trackers_.front();
        tracker.Reset(record.touchId, record.time, record.x, record.y);
        tracker.Apply(record, now);
      }
      break;
    }
  }
  while (pool_.size() > kPoolLimit) pool_.pop_back();
  // Passed on last, so tick listeners see the trackers with this frame's records applied.
  dispatcher_.Dispatch(event);
  return true;
}

std::int32_t SwipeRecognizer::Direction(float dx, float dy) {
  constexpr double kTwoPi = 6.283185307179586;
  // The move is turned by 45 degrees so that each direction fills one quarter of the circle. Up
  // (0, -10) gives atan2(10, 10) = 45 degrees, and 45 * 4 / 360 = 0.5 truncates to 0; left (-10,
  // 0) gives 135 degrees and 1; right (10, 0) gives -45, wrapped to 315, and 3.
  double angle = std::atan2(static_cast<double>(-dx - dy), static_cast<double>(dx - dy));
  if (angle < 0) angle += kTwoPi;
  // A tiny negative angle can round up to a full turn; it is still "up".
  return static_cast<std::int32_t>(angle * 4 / kTwoPi) & 3;
}

bool SwipeRecognizer::Update(EventRecord& event) {
  if (event.type != kEventTouchChanged || !event.tracker) return false;
  TouchTracker& tracker = *event.tracker;
  for (const auto& point : tracker.Points()) {
    if (point->flags & TouchPoint::kSwiped) continue;
    // Age is taken at the tick: a press started at 1000 and seen at 1250 is too old for a limit of
    // 200.
    if (tracker.Time() - point->startTime > timeLimit) continue;
    if (!(point->distance > distanceThreshold)) continue;
    EventRecord swipe;
    swipe.type = kEventSwipe;
    swipe.tracker = &tracker;
    swipe.point = point.get();
    swipe.direction = Direction(tracker.X() - point->startX, tracker.Y() - point->startY);
    // Set before sending, so that an event raised by a swipe listener can't report this point
    // again.
    point->flags |= TouchPoint::kSwiped;
    SendToOwner(tracker, swipe);
  }
  return true;
}
