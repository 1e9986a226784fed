#pragma once
// The seat of what the program shows: the frame loop loads one scene once the display and the
// driver stand, draws it each frame and releases it before they go. The showcase sits here
// while the game itself is not there yet; the game takes the same seat.
#include <cstdint>

namespace app {

class Scene {
 public:
  virtual ~Scene() = default;
  // Makes what the scene draws for a surface of width x height pixels; false (logged) when the
  // scene cannot be shown at all.
  virtual bool Load(std::uint32_t width, std::uint32_t height) = 0;
  // Draws frame number `frame` into the driver's current frame.
  virtual void Draw(int frame) = 0;
  // Gives back everything Load made; the loop calls it once, also after a failed Load.
  virtual void Release() = 0;
};

}  // namespace app
