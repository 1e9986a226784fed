#pragma once
// A headless OpenGL ES context with the GLES20 driver attached, and small GL helpers for reading
// textures and framebuffers back and for drawing with a test program.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/GlContext.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20Texture.h"

namespace video2 {

class VideoFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  kiv::video::GLES20Interface& Cache() { return *kiv::video::GLES20Interface::Current(); }
  // Turns a feature off and re-reads the textures' feature cache.
  void Disable(std::uint32_t feature);

  // RGBA bytes of a level of a texture, row 0 first (the first row uploaded).
  std::vector<std::uint8_t> ReadTexture(std::uint32_t texture, std::uint32_t width, std::uint32_t height,
                                        int level = 0, std::uint32_t target = 0x0DE1 /* GL_TEXTURE_2D */);
  // RGBA bytes of a 2-D texture's level 0 drawn with nearest sampling into a framebuffer of its
  // size (row 0 first): works for formats a framebuffer cannot hold.
  std::vector<std::uint8_t> SampleTexture(std::uint32_t texture, std::uint32_t width, std::uint32_t height);
  // Draws the full-screen quad with a test program; the program's inputs are at 0 and 1.
  void DrawQuad(std::uint32_t program);
  // RGBA bytes of the framebuffer currently wanted by the cache.
  std::vector<std::uint8_t> ReadFramebuffer(std::uint32_t framebuffer, int x, int y, int width, int height);

  // A program with inputs "a_position" (vec4) and "a_uv" (vec2) that draws texture unit 0 at the
  // uv (textured) or the uv as red and green (not textured).
  std::uint32_t Program(bool textured);

  std::unique_ptr<kiv::video::GLES20Driver> driver_;
  std::unique_ptr<testkit::GlContext> context_;
  std::vector<std::uint32_t> programs_;
};

// The program of VideoFixture::Program, made on the current context; the caller deletes it.
std::uint32_t MakeTestProgram(bool textured);

std::uint32_t Rgba(const std::vector<std::uint8_t>& pixels, std::size_t index);

}  // namespace video2
