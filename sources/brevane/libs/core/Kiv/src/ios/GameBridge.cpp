#include "ios/GameBridge.h"

#include <utility>

namespace {
GameBridge::TouchHandler& Handler() {
  static GameBridge::TouchHandler* handler = new GameBridge::TouchHandler();
  return *handler;
}
}  // namespace

void GameBridge::SetTouchHandler(TouchHandler handler) { Handler() = std::move(handler); }

void GameBridge::ForwardTouch(const ios::Touch& touch, std::int32_t x, std::int32_t y) {
  if (touch.phase == ios::TouchPhase::kStationary || !Handler()) return;
  Handler()(touch, x, y);
}
