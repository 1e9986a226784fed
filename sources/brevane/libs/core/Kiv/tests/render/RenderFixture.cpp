/*
 * Brings up a real driver on a small headless display for each test and makes image files in
 * memory for the loaders to read. Set-up installs the driver, initialises the display and then
 * mounts the shader folder; teardown drops the caches before either of the first two.
 */
#include "RenderFixture.h"

#include <random>

#include <webp/encode.h>

#include "stream/MemoryStream.h"
#include "stream/StreamManager.h"
#include "testkit/PvrWriter.h"
#include "video/GLES20/GlApi.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

namespace render_test {

void GlRenderFixture::SetUp() {
  TESTKIT_REQUIRE_GL();
  driver_ = MakeDriver();
  kiv::video::Driver::SetInstance(driver_.get());
  display_ = std::make_unique<host::EglDisplay>(64, 32);
  kiv::FrameBufferFormat request;
  request.colour = 4;
  request.depth = 2;
  request.stencil = 2;
  ASSERT_TRUE(display_->Init(request, request));
  kiv::StreamManager::Instance().Mount(kiv::String(BREVANE_DATA_DIR "/shaders"), "*");
}

std::unique_ptr<kiv::video::GLES20Driver> GlRenderFixture::MakeDriver() {
  return std::make_unique<kiv::video::GLES20Driver>();
}

void GlRenderFixture::TearDown() {
  // Cache and loader go first, while the driver and display that their resources were made with
  // still exist.
  kiv::video::TechniqueCache::Destroy();
  kiv::video::TextureLoader::Destroy();
  display_.reset();
  driver_.reset();
}

std::string EncodeWebp(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
  std::string out(reinterpret_cast<const char*>(encoded), size);
  // The buffer belongs to the WebP library and has to be released with its own function, after the
  // copy into the string.
  WebPFree(encoded);
  return out;
}

std::string WritePvr3Rgba(std::uint32_t width, std::uint32_t height, const std::vector<std::vector<std::uint8_t>>& levels) {
  testkit::Pvr3Spec spec;  // RGBA 8888, one face
  spec.width = width;
  spec.height = height;
  spec.mipCount = static_cast<std::uint32_t>(levels.size());
  const testkit::Bytes file = testkit::WritePvr3(spec, levels);
  return std::string(file.begin(), file.end());
}

bool DriverReadsPvr3() {
  // A single pixel is enough: only whether a texture comes back matters, not its content.
  const std::string file = WritePvr3Rgba(1, 1, {{1, 2, 3, 4}});
  auto texture = kiv::video::TextureLoader::Instance().LoadFromStream(
      kiv::String("__probe.pvr"), std::make_unique<kiv::MemoryStream>(file.data(), static_cast<std::uint32_t>(file.size())));
  if (!texture) return false;
  kiv::video::TextureLoader::Instance().Release(texture);
  return true;
}

std::vector<std::uint8_t> TestPixels(int width, int height, std::uint32_t seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on every
  // platform. Alpha is random as well.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(rng());
  return pixels;
}

}  // namespace render_test
