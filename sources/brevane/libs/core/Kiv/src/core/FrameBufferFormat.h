#pragma once
// kiv::FrameBufferFormat: the description of a display surface, used by the display, the game and the
// render targets. Its text form ("T565 D16 A4") names the colour, depth, stencil and antialiasing.
#include <cstdint>

#include "core/KivString.h"

namespace kiv {

struct FrameBufferFormat {
  std::uint32_t width = 0;          // pixels; 0 in a request = screen width
  std::uint32_t height = 0;         // pixels; 0 in a request = screen height
  std::uint32_t color = 0;          // 0 none, 1 = 565, 2 = 4444, 4 = 8888
  std::uint32_t depth = 0;          // 0 none, 1 = 16-bit, 2 = 24-bit or better
  std::uint32_t stencil = 0;        // 0 none, 2 = 8-bit
  std::uint32_t antialiasing = 0;   // 0 none, 1..4 = 2, 4, 8, 16 samples
  std::uint32_t multithreaded = 0;  // 1 = ask for the multithreaded GL engine
  float touch_scale = 1.0f;         // view points to surface pixels for touches

  // "T565" / "T4444" / "T8888", then " D16" / " D32", " S8", " A2" / " A4" / " A8" / " A16".
  String ToString() const;
};

}  // namespace kiv
