#pragma once
// kiv::scene::AnimPlayer: the clock of one animation of a model: an integer frame in animation units
// (milliseconds of animation time) advanced at a 16.16 fixed-point speed, with the fraction carried
// between advances, inside a loop range [startFrame, endFrame].
//
// A model owns two: the primary player times the node and camera animation, the secondary player
// the texture-coordinate animation. Moving the primary player also moves the model's root-motion
// reference, so the next root-motion delta starts from the new frame.
#include <cstdint>

namespace kiv::scene {

class Model;

class AnimPlayer {
 public:
  static constexpr std::int32_t kUnitSpeed = 0x10000;

  AnimPlayer(Model* model, bool isSecondary) : owner(model), secondary(isSecondary ? 1 : 0) {}

  // Advances by ms at the current speed (callers advance only while playing). Reaching or passing
  // endFrame sets wrapped; a looping player counts a loop and continues from startFrame by the
  // overshoot, any other player stops at endFrame.
  void Advance(std::int32_t ms);
  // Back to frame 0: loops and wrapped cleared, previousFrame -1, playing.
  void Restart();
  // Moves to a frame clamped to the loop range; previousFrame becomes the old frame.
  void SetFrame(std::int32_t newFrame);

  Model* owner = nullptr;
  std::int32_t frame = 0;
  std::int32_t previousFrame = -1;
  std::int32_t elapsed = 0;
  std::int32_t speed = kUnitSpeed;
  std::int32_t fraction = 0;
  std::int32_t startFrame = 0;
  std::int32_t endFrame = 0;
  std::int32_t loops = 0;
  std::uint8_t looping = 1;
  std::uint8_t wrapped = 0;
  std::uint8_t playing = 1;
  std::uint8_t secondary = 0;
};

}  // namespace kiv::scene
