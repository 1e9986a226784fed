#pragma once
// The description of a drawing surface: size and the colour, depth, stencil and antialiasing codes.
#include <cstdint>

#include "core/KivString.h"

namespace kiv {

struct FrameBufferFormat {
  std::uint32_t width = 0;          // pixels; 0 in a request = the screen width
  std::uint32_t height = 0;         // pixels; 0 in a request = the screen height
  std::uint32_t colour = 0;         // 0 none, 1 = 565, 2 = 4444, 4 = 8888
  std::uint32_t depth = 0;          // 0 none, 1 = 16-bit, 2 = 24-bit or better
  std::uint32_t stencil = 0;        // 0 none, 2 = 8-bit (1 is not supported by the display)
  std::uint32_t antialiasing = 0;   // 0 none, 1..4 = 2, 4, 8, 16 samples
  std::uint32_t multithreaded = 0;  // ask for a multithreaded GL engine on the main context
  float touchScale = 1.0f;

  // The render-target format text, e.g. "T8888 D32 S8 A16".
  static String ToString(const FrameBufferFormat& format);
  String ToString() const { return ToString(*this); }
};

}  // namespace kiv
