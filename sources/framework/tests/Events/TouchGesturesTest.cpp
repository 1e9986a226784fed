// Touch gestures: trackers made and ended by the records of one tick, a second down, the pool's
// limit, and the swipe directions and limits.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Events/TouchRecorder.h"

namespace {

struct Collector : EventListener {
  bool HandleEvent(EventRecord& e) override {
    events.push_back(e);
    if (e.type == kEventTouchChanged && e.tracker && !e.tracker->Points().empty()) {
      const TouchPoint& p = *e.tracker->Points().front();
      phases.push_back(p.phase);
      distances.push_back(p.distance);
    }
    return false;
  }
  std::vector<EventRecord> events;
  std::vector<std::int32_t> phases;
  std::vector<float> distances;
};

class TouchGestures : public ::testing::Test {
 protected:
  TouchGestures() {
    EventDispatcher::SetMain(&main_);
    main_.AddListener(collector_.get(), collector_, 0);
  }
  ~TouchGestures() override { EventDispatcher::SetMain(nullptr); }
  void Tick(std::uint64_t now) {
    EventRecord tick;
    tick.type = kEventTick;
    tick.timeMs = now;
    EXPECT_TRUE(recorder_.HandleEvent(tick));
  }
  EventDispatcher main_;
  std::shared_ptr<Collector> collector_ = std::make_shared<Collector>();
  TouchRecorder recorder_;
};

TEST_F(TouchGestures, DownMovesAndUpInOneTickMakeAndEndOneTracker) {
  auto ticks = std::make_shared<Collector>();
  recorder_.Dispatcher().AddListener(ticks.get(), ticks, 0);
  recorder_.RecordDown(5, 0, 100, 10, 10);
  recorder_.RecordMove(5, 0, 110, 13, 14);
  recorder_.RecordMove(5, 0, 120, 16, 18);
  recorder_.RecordUp(5, 0, 130, 16, 18);
  EXPECT_EQ(recorder_.TrackerCount(), 0u);
  Tick(140);
  EXPECT_EQ(recorder_.TrackerCount(), 0u);
  EXPECT_EQ(recorder_.PendingCount(), 0u);
  EXPECT_EQ(recorder_.PoolSize(), 1u);  // the one point went back to the pool
  EXPECT_EQ(collector_->phases, (std::vector<std::int32_t>{0, 1, 1, 2}));
  EXPECT_FLOAT_EQ(collector_->distances[2], 10.0f);
  EXPECT_FLOAT_EQ(collector_->distances[3], 10.0f);
  // The recorder's own dispatcher heard the four changes and then the tick.
  ASSERT_EQ(ticks->events.size(), 5u);
  EXPECT_EQ(ticks->events.back().type, kEventTick);
  // A record of a touch without a tracker that is not a down is ignored.
  recorder_.RecordMove(9, 0, 150, 1, 1);
  Tick(160);
  EXPECT_EQ(recorder_.TrackerCount(), 0u);
}

TEST_F(TouchGestures, ASecondDownCancelsThePointAndRestartsIt) {
  recorder_.RecordDown(1, 0, 100, 0, 0);
  recorder_.RecordMove(1, 0, 110, 30, 40);
  Tick(115);
  recorder_.RecordDown(1, 0, 120, 7, 7);
  Tick(125);
  ASSERT_EQ(recorder_.TrackerCount(), 1u);
  EXPECT_EQ(collector_->phases, (std::vector<std::int32_t>{0, 1, 3, 0}));
  EXPECT_EQ(collector_->distances[2], 0.0f);
  const TouchPoint& point = *recorder_.FindTracker(1)->Points().front();
  EXPECT_EQ(point.startX, 7.0f);
  EXPECT_EQ(point.startTime, 120u);
  EXPECT_EQ(point.largestDistance, 0.0f);
}

TEST_F(TouchGestures, ThePoolKeepsAtMostTenPoints) {
  for (std::int32_t id = 0; id < 14; ++id) recorder_.RecordDown(id, 0, 1, 0, 0);
  Tick(2);
  EXPECT_EQ(recorder_.TrackerCount(), 14u);
  for (std::int32_t id = 0; id < 14; ++id) recorder_.RecordUp(id, 0, 3, 0, 0);
  Tick(4);
  EXPECT_EQ(recorder_.TrackerCount(), 0u);
  EXPECT_EQ(recorder_.PoolSize(), TouchRecorder::kPoolLimit);
}

TEST_F(TouchGestures, Swipes) {
  struct Case {
    float dx, dy;
    std::uint64_t ms;        // from the down to the move
    std::int32_t direction;  // -1: no swipe
  };
  const Case cases[] = {
      {100, 0, 50, 3},   {0, -100, 50, 0},   {-100, 0, 50, 1},
      {0, 100, 50, 2},   {100, -100, 50, 0},  // exactly diagonal up-right: on the boundary, up
      {30, 0, 50, -1},                        // not beyond the threshold
      {100, 0, 301, -1},                      // beyond the threshold only after the time limit
      {100, 0, 300, 3},                       // at the limit it counts
  };
  for (const Case& c : cases) {
    TouchRecorder recorder;
    auto swipes = std::make_shared<SwipeRecognizer>();
    swipes->distanceThreshold = 50.0f;
    swipes->timeLimit = 300;
    recorder.Dispatcher().AddListener(swipes.get(), swipes, 0);
    collector_->events.clear();
    recorder.RecordDown(1, 0, 1000, 200, 200);
    recorder.RecordMove(1, 0, 1000 + c.ms, 200 + c.dx, 200 + c.dy);
    recorder.RecordMove(1, 0, 1000 + c.ms, 200 + c.dx, 200 + c.dy);  // reported once at most
    EventRecord tick;
    tick.type = kEventTick;
    tick.timeMs = 1000 + c.ms;
    recorder.HandleEvent(tick);
    std::vector<std::int32_t> directions;
    for (const EventRecord& e : collector_->events)
      if (e.type == kEventSwipe) directions.push_back(e.direction);
    if (c.direction < 0) {
      EXPECT_TRUE(directions.empty()) << c.dx << "," << c.dy;
    } else {
      EXPECT_EQ(directions, std::vector<std::int32_t>{c.direction}) << c.dx << "," << c.dy;
    }
  }
  EXPECT_EQ(SwipeRecognizer::Direction(1e-30f, -1e-30f), 0);
}

}  // namespace
