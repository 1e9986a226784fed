#pragma once
// A headless OpenGL ES context for tests: an EGL display on the surfaceless platform with its
// main framebuffer, made current on the calling thread, with helpers to read pixels back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ios/FrameBufferFormat.h"

namespace host {
class EglDisplay;
}

namespace testkit {

class GlContext {
 public:
  // A display of width x height points at scale 1 (no driver attached unless one is set).
  GlContext(std::uint32_t width = 64, std::uint32_t height = 32);
  ~GlContext();

  // Initialises the display with the request (colour 4, depth 2, stencil 2 when not given).
  bool Init(const kiv::FrameBufferFormat& request);
  bool Init();
  host::EglDisplay& Display() { return *display_; }
  bool Available() const { return available_; }
  // API version of the main context (2 or 3).
  int ApiVersion();
  // RGBA bytes of the currently bound read framebuffer, first row = bottom row.
  std::vector<std::uint8_t> ReadPixels(int x, int y, int width, int height);
  // RGBA of one pixel of the display's main framebuffer as 0xAABBGGRR (little-endian bytes).
  std::uint32_t MainPixel(int x, int y);

 private:
  std::unique_ptr<host::EglDisplay> display_;
  bool available_ = false;
};

// Skips the current test when no headless GLES context can be made.
#define TESTKIT_REQUIRE_GL()                                                             \
  do {                                                                                   \
    if (!::testkit::GlAvailable()) GTEST_SKIP() << "no headless OpenGL ES context here"; \
  } while (0)

bool GlAvailable();

// Compiles and links a vertex and fragment source on the current context; the error log or "".
std::string CompileAndLink(const std::string& vertex, const std::string& fragment);
// The same, keeping the program: attribute i is bound to the i-th name before linking. The
// program (the caller deletes it), or 0 with the error log in `log` when given.
std::uint32_t LinkProgram(const std::string& vertex, const std::string& fragment,
                          const std::vector<std::string>& attributes, std::string* log = nullptr);

}  // namespace testkit
