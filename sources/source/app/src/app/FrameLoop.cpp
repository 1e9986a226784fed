#include "app/FrameLoop.h"

#include <memory>
#include <vector>

#include "KivSystem/System.h"
#include "app/Scene.h"
#include "core/Log.h"
#include "core/PlatformConfig.h"
#include "host/EglDisplay.h"
#include "ios/FrameBufferFormat.h"
#include "stream/StreamManager.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/technique/TechniqueCache.h"
#include "video/texture/TextureLoader.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace app {
namespace {

constexpr std::uint32_t kHeadlessWidth = 640, kHeadlessHeight = 360;

bool WritePng(kiv::video::GLES20Driver& driver, host::EglDisplay& display, const std::string& path) {
  const kiv::SizeU32 size = display.GetSize();
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
  if (auto* cache = kiv::video::GLES20Interface::Current()) cache->SetFramebuffer(display.GetMainFramebuffer());
  driver.ReadPixels(kiv::SizeU32{0, 0}, size, pixels.data());
  // The frame is what a window shows, and a window is opaque: what blending left in the alpha
  // channel (the crate's see-through squares) must not become holes in the picture.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  const int ok = stbi_write_png(path.c_str(), static_cast<int>(size.width), static_cast<int>(size.height), 4,
                                pixels.data(), static_cast<int>(size.width * 4));
  if (!ok) KIV_LOG(kiv::kLogError, "[Host] cannot write '%s'", path.c_str());
  return ok != 0;
}

}  // namespace

int RunFrames(const FrameLoopOptions& options, Scene& scene, const std::function<bool()>& next_frame) {
  auto driver = std::make_unique<kiv::video::GLES20Driver>();
  kiv::video::Driver::SetInstance(driver.get());

  std::unique_ptr<host::EglDisplay> owned = options.window
                                                ? std::make_unique<host::EglDisplay>(options.window)
                                                : std::make_unique<host::EglDisplay>(kHeadlessWidth, kHeadlessHeight);
  host::EglDisplay* display = owned.get();
  kiv::FrameBufferFormat request;
  request.colour = 4;
  request.depth = 2;
  request.stencil = 2;
  if (!display->Init(request, request)) {
    KIV_LOG(kiv::kLogError, "[Host] the display could not be initialised (no OpenGL ES context)");
    kiv::video::Driver::SetInstance(nullptr);
    return 1;
  }
  kiv::System::SetSubsystem(0, std::move(owned));
  const kiv::SizeU32 size = display->GetSize();
  KIV_LOG(kiv::kLogInfo72, "[Host] display %ux%u, OpenGL ES %d", size.width, size.height,
          display->GetContext() ? display->GetContext()->apiVersion : 0);

  // The engine's shader techniques are data of the application.
  const std::string shaders = kiv::PlatformConfig::Instance().application_root + "/shaders";
  kiv::StreamManager::Instance().Mount(kiv::String(shaders.c_str()), "*");

  int status = 0;
  int frame = 0;
  if (scene.Load(size.width, size.height)) {
    const int frames = options.frames > 0 ? options.frames : (options.headless ? 60 : 0);
    for (; frames == 0 || frame < frames; ++frame) {
      if (next_frame && !next_frame()) break;
      driver->BeginFrame();
      scene.Draw(frame);
      driver->EndFrame();
      // The display presents: the driver finishes the frame, then the main framebuffer is shown
      // in the window (headless, it stays there to be read).
      display->Present();
      const bool last = frames != 0 && frame + 1 == frames;
      if (last && !options.png_out.empty()) WritePng(*driver, *display, options.png_out);
    }
    KIV_LOG(kiv::kLogInfo72, "[Host] %d frames run", frame);
  } else {
    KIV_LOG(kiv::kLogError, "[Host] the scene could not be loaded");
    status = 1;
  }

  scene.Release();
  kiv::video::TechniqueCache::Destroy();
  kiv::video::TextureLoader::Instance().Clear();
  kiv::System::SetSubsystem(0, nullptr);
  kiv::video::Driver::SetInstance(nullptr);
  return status;
}

}  // namespace app
