#pragma once
// What the program's frame loops share: a camera that maps surface pixels to the screen, and the
// PNG of the display's main framebuffer.
#include <cstdint>
#include <string>

#include "scene/Camera.h"

namespace host {
class EglDisplay;
}
namespace kiv::video {
class GLES20Driver;
}

namespace app {

// Pixels of a width x height surface: x to the right, y downwards.
kiv::scene::Camera PixelCamera(std::uint32_t width, std::uint32_t height);

// Writes the main framebuffer as an opaque PNG of the display's size; false (logged) on failure.
bool WriteDisplayPng(kiv::video::GLES20Driver& driver, host::EglDisplay& display, const std::string& path);

}  // namespace app
