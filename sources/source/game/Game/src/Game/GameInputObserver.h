#pragma once
// The game's input observer: each touch becomes an entry of the touch table, a GUI pointer event in
// the game's touch-event queue and a record for the gesture layer; each frame it ticks the gesture
// layer. The touch positions arrive in surface pixels (the view scaled them); GUI units are pixels
// divided by the GUI's pixel scale.
#include <cstdint>
#include <functional>
#include <memory>

#include "Input/InputManager.h"

class Game;
class TouchRecorder;

class GameInputObserver : public InputObserver {
  DECLARE_TYPE_IDENTITY(GameInputObserver, "GameInputObserver", InputObserver)
 public:
  // Milliseconds of the wall clock (tests give their own).
  using Clock = std::function<std::uint64_t()>;

  GameInputObserver(Game& game, std::shared_ptr<TouchRecorder> recorder, Clock clock = nullptr);

  void Update() override;
  void OnTouchBegan(const ios::Touch& touch, std::int32_t x, std::int32_t y) override;
  void OnTouchEnded(const ios::Touch& touch, std::int32_t x, std::int32_t y) override;
  void OnTouchMoved(const ios::Touch& touch, std::int32_t x, std::int32_t y) override;
  void OnTouchCancelled(const ios::Touch& touch, std::int32_t x, std::int32_t y) override;
  // Ends every pointer of the GUI, and leaves one cancel event (id 0) as the only queued one; the
  // gesture layer's trackers go.
  void CancelAllTouches() override;

 private:
  void Handle(const ios::Touch& touch, std::int32_t x, std::int32_t y, std::int32_t phase);

  Game& game_;
  std::shared_ptr<TouchRecorder> recorder_;
  Clock clock_;
};
