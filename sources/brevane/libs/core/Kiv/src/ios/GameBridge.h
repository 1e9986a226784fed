#pragma once
// The touch bridge from the engine's view into the game's touch input. The game's input layer
// installs the handler; until it does (or while the game has no input manager) touches go nowhere.
#include <cstdint>
#include <functional>
#include <string>

namespace ios {

enum class TouchPhase : std::uint8_t { kBegan, kMoved, kStationary, kEnded, kCancelled };

// One touch as the platform reports it: a stable id for the finger, its phase and its location
// in the view (points).
struct Touch {
  std::uint64_t id = 0;
  TouchPhase phase = TouchPhase::kBegan;
  double x = 0;
  double y = 0;
};

}  // namespace ios

struct GameBridge {
  // Receives began, moved, ended and cancelled touches with their position in surface pixels.
  using TouchHandler = std::function<void(const ios::Touch& touch, std::int32_t x, std::int32_t y)>;
  static void SetTouchHandler(TouchHandler handler);
  // Hands the touch to the handler by its phase; stationary touches are ignored.
  static void ForwardTouch(const ios::Touch& touch, std::int32_t x, std::int32_t y);
  // The screen diagonal in inches of a device model (its machine identifier, e.g. "iPhone9,1"),
  // from the table of known models. An unknown model is approximated by its family (tablets 9.7,
  // everything else 4.7) and logged.
  static float GetScreenDiagonalInches(const std::string& model);
};
