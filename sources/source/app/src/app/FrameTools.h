#pragma once
// What the program's frame loops share: the PNG of the display's main framebuffer.
#include <cstdint>
#include <string>

namespace host {
class EglDisplay;
}
namespace kiv::video {
class GLES20Driver;
}

namespace app {

// Writes the main framebuffer as an opaque PNG of the display's size; false (logged) on failure.
bool WriteDisplayPng(kiv::video::GLES20Driver& driver, host::EglDisplay& display, const std::string& path);

}  // namespace app
