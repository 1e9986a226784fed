#pragma once
// The GL fixture of the tests: a GLES20 driver (the process-wide one) attached to a headless display
// (the testkit GL context), current for the test, with helpers that read textures and framebuffers
// back and draw with a small test program. GlTechniquesTest adds a fresh stream registry with a
// temporary folder and the project's technique folder mounted.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/EglDisplay.h"
#include "stream/StreamManager.h"
#include "testkit/GlContext.h"
#include "testkit/TempDir.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace testkit {

class GlDriverTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kWidth = 64, kHeight = 32;

  void SetUp() override;
  // Deletes the test programs, frees the texture loader and drops the context and the driver.
  void TearDown() override;
  // The driver under test (tests may give one whose texture objects are fakes).
  virtual std::unique_ptr<kiv::video::GLES20Driver> MakeDriver();

  kiv::video::Driver::RenderTargetPtr& DefaultTarget() { return context_->Display().GetDefaultRenderTarget(); }
  // RGBA of a pixel of the display's main framebuffer (x from the left, y from the bottom).
  std::uint32_t Pixel(int x, int y) { return context_->MainPixel(x, y); }
  kiv::video::GLES20Interface& Cache() { return *kiv::video::GLES20Interface::Current(); }
  // Turns a feature off and re-reads the textures' feature cache.
  void Disable(std::uint32_t feature);

  // RGBA bytes of a level of a texture, row 0 first (the first row uploaded).
  std::vector<std::uint8_t> ReadTexture(std::uint32_t texture, std::uint32_t width, std::uint32_t height, int level = 0,
                                        std::uint32_t target = 0x0DE1 /* GL_TEXTURE_2D */);
  // RGBA bytes of a 2-D texture's level 0 drawn with nearest sampling into a framebuffer of its
  // size (row 0 first): works for formats a framebuffer cannot hold.
  std::vector<std::uint8_t> SampleTexture(std::uint32_t texture, std::uint32_t width, std::uint32_t height);
  // Draws the full-screen quad with a test program; the program's inputs are at 0 and 1.
  void DrawQuad(std::uint32_t program);
  // RGBA bytes of a framebuffer's rectangle.
  std::vector<std::uint8_t> ReadFramebuffer(std::uint32_t framebuffer, int x, int y, int width, int height);
  // A program of MakeTestProgram, deleted with the fixture.
  std::uint32_t Program(bool textured);

  std::unique_ptr<kiv::video::GLES20Driver> driver_;
  std::unique_ptr<GlContext> context_;
  kiv::video::GLES20Interface* lane_ = nullptr;
  std::vector<std::uint32_t> programs_;
};

// The GL fixture with a fresh stream registry in which a temporary folder and then the project's
// technique folder (data/shaders) are mounted.
class GlTechniquesTest : public GlDriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes a file into the mounted temporary folder and refreshes the registry's name indexes.
  void File(const std::string& name, const std::string& content);

  TempDir dir_;
};

// A technique text ("<technique>") that draws each mesh in its material's colour, opaque, both
// faces: scenes whose pixels a test checks by colour.
extern const char* const kPlainColourTechnique;

// A program with inputs "a_position" (vec4) and "a_uv" (vec2) that draws texture unit 0 at the uv
// (textured) or the uv as red and green (not textured), made on the current context; the caller
// deletes it.
std::uint32_t MakeTestProgram(bool textured);
// Pixel `index` of RGBA bytes as 0xAABBGGRR.
std::uint32_t Rgba(const std::vector<std::uint8_t>& pixels, std::size_t index);
// Reads a 2-D texture's level 0 back as RGBA bytes (row 0 = the texture's first row) by drawing it
// with nearest sampling into an RGBA framebuffer: works for formats a framebuffer cannot hold, such
// as compressed ones. Raw GL calls on the current context, past the state cache. `minFilter`
// GL_NEAREST reads level 0; GL_NEAREST_MIPMAP_NEAREST with an output of a lower level's size reads
// that level.
std::vector<std::uint8_t> DrawTextureBack(std::uint32_t texture, int width, int height,
                                          std::uint32_t minFilter = GL_NEAREST);

}  // namespace testkit
