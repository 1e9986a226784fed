#pragma once
// What the program's frame loops share: the PNG of the display's main framebuffer, and the touches
// of an events file handed to the engine view as the window system would.
#include <cstdint>
#include <string>

namespace host {
class EglDisplay;
}
namespace ios {
class EAGLView;
struct Touch;
}  // namespace ios
namespace kiv::video {
class GLES20Driver;
}

namespace app {

// Writes the main framebuffer as an opaque PNG of the display's size; false (logged) on failure.
bool WriteDisplayPng(kiv::video::GLES20Driver& driver, host::EglDisplay& display, const std::string& path);

// Hands one touch to the view's entry for its phase.
void DeliverTouch(const ios::Touch& touch, ios::EAGLView& view);

}  // namespace app
