/*
 * Funnels the four touch callbacks into Handle, which feeds three receivers in turn: the touch
 * table, the game's GUI event queue and the optional recorder. The table gets surface pixels,
 * while the queue and the recorder get GUI units. The queue is guarded by its own mutex, which
 * both Handle and CancelAllTouches take before changing it.
 */
#include "Game/GameInputObserver.h"

#include <chrono>
#include <mutex>

#include "Events/TouchRecorder.h"
#include "WickLoader/GUIManager.h"
#include "Game/Game.h"
#include "Input/TouchInput.h"
#include "KivSystem/System.h"

namespace {
std::uint64_t WallClockMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}
}  // namespace

// An empty clock is replaced by the wall clock, so clock_ can be called without a test. The
// recorder may be null, and each use checks for it.
GameInputObserver::GameInputObserver(Game& game, std::shared_ptr<TouchRecorder> recorder, Clock clock)
    : game_(game), recorder_(std::move(recorder)), clock_(clock ? std::move(clock) : Clock(&WallClockMs)) {
  enabled = true;
}

void GameInputObserver::Handle(const ios::Touch& touch, std::int32_t x, std::int32_t y, std::int32_t phase) {
  if (!kiv::System::GetDisplay()) return;
  const std::int32_t id = InputManager::TouchId(touch);
  const float px = static_cast<float>(x), py = static_cast<float>(y);
  // The table is updated before the GUI is looked up, so it follows touches even while no GUI
  // exists.
  if (TouchInput* table = TouchInput::Instance()) {
    switch (phase) {
      case 0:
        table->OnTouchDown(id, px, py);
        break;
      case 1:
        table->OnTouchMove(id, px, py);
        break;
      case 2:
        table->OnTouchUp(id, px, py);
        break;
      default:
        table->OnTouchCancel(id, px, py);
        break;
    }
  }
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  PointerEvent event;
  event.id = static_cast<std::uint32_t>(id);
  event.phase = static_cast<PointerPhase>(phase);
  // The phase is also the index of the position slot, so it must stay within 0 to 3. With a pixel
  // scale of 2, a touch at (300, 120) is stored as (150, 60).
  event.positions[phase] = Vec2{px / gui->pixelScale, py / gui->pixelScale};
  const Vec2 g = event.positions[phase];
  TouchEventQueue& queue = game_.GetTouchEventQueue();
  // The lock lasts to the end of the method, so the recorder calls below run under it. They must
  // not lock this mutex again, because std::mutex is not recursive.
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.events.push_back(event);
  if (!recorder_) return;
  const std::uint64_t now = clock_();
  switch (phase) {
    case 0:
      recorder_->RecordDown(id, 0, now, g.x, g.y);
      break;
    case 1:
      recorder_->RecordMove(id, 0, now, g.x, g.y);
      break;
    case 2:
      recorder_->RecordUp(id, 0, now, g.x, g.y);
      break;
    default:
      break;  // a cancel makes no record
  }
}

void GameInputObserver::OnTouchBegan(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  Handle(touch, x, y, 0);
}
void GameInputObserver::OnTouchMoved(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  Handle(touch, x, y, 1);
}
void GameInputObserver::OnTouchEnded(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  Handle(touch, x, y, 2);
}
void GameInputObserver::OnTouchCancelled(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  Handle(touch, x, y, 3);
}

void GameInputObserver::CancelAllTouches() {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  gui->CancelAllPointers();
  PointerEvent event;
  event.id = 0;
  event.phase = PointerPhase::Cancel;
  event.positions[3] = Vec2{-1.0f / gui->pixelScale, -1.0f / gui->pixelScale};
  TouchEventQueue& queue = game_.GetTouchEventQueue();
  std::lock_guard<std::mutex> lock(queue.mutex);
  // Events queued before the cancel are dropped, so that an old press cannot be handled after the
  // pointers were ended.
  queue.events.clear();
  queue.events.push_back(event);
  if (recorder_) recorder_->ClearTrackers();
}

void GameInputObserver::Update() {
  if (!recorder_) return;
  // Gives the recorder the time and frame length even when no touch arrives.
  EventRecord tick;
  tick.type = kEventTick;
  tick.timeMs = clock_();
  tick.frameMs = static_cast<std::uint32_t>(game_.frameTimer.frameTime);
  recorder_->HandleEvent(tick);
}
