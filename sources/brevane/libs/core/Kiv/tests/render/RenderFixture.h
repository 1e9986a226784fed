#pragma once
// Shared set-up of the render-resource tests: a headless display with the OpenGL ES driver as the
// process-wide driver, a fresh stream registry with a temporary folder and the project's
// technique files mounted, and helpers for test images.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/EglDisplay.h"
#include "testkit/GlContext.h"
#include "testkit/MountedDir.h"
#include "video/GLES20/GLES20Driver.h"

namespace render_test {

class GlRenderFixture : public testkit::MountedDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The driver under test (tests may give one whose texture objects are fakes).
  virtual std::unique_ptr<kiv::video::GLES20Driver> MakeDriver();

  std::unique_ptr<kiv::video::GLES20Driver> driver_;
  std::unique_ptr<host::EglDisplay> display_;
};

// Encodes RGBA pixels (row 0 first) as a lossless WebP file's bytes (PNGs: testkit::EncodePng).
std::string EncodeWebp(int width, int height, const std::vector<std::uint8_t>& rgba);
// A PVR version 3 file of RGBA 8-bit levels (level 0 first, each width >> j by height >> j).
std::string WritePvr3Rgba(std::uint32_t width, std::uint32_t height, const std::vector<std::vector<std::uint8_t>>& levels);
// Whether the driver's texture objects read PVR version 3 files (the container reader is the
// driver's); tests of the paths built on it skip with a message when not.
bool DriverReadsPvr3();
// Deterministic test pixels.
std::vector<std::uint8_t> TestPixels(int width, int height, std::uint32_t seed);

using testkit::CompileAndLink;

}  // namespace render_test
