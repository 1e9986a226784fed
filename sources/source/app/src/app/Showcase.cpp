#include "app/Showcase.h"

#include "showcase/CrateModel.h"

#include <cmath>
#include <memory>
#include <vector>

#include "KivSystem/System.h"
#include "core/Log.h"
#include "host/EglDisplay.h"
#include "ios/FrameBufferFormat.h"
#include "video/Driver/RenderTarget.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"
#include "video/texture/TextureLoader.h"
#include "video/Painter.h"
#include "video/technique/TechniqueCache.h"
#include "scene/Camera.h"
#include "stream/StreamManager.h"
#include "core/PlatformConfig.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace app {
namespace {

constexpr std::uint32_t kHeadlessWidth = 640, kHeadlessHeight = 360;
constexpr float kPi = 3.14159265f;

// A camera that maps pixels of the surface to the screen: x to the right, y downwards.
kiv::scene::Camera PixelCamera(std::uint32_t width, std::uint32_t height) {
  const float half = std::sqrt(0.5f);
  const float rotation[4] = {0, half, -half, 0};
  const float position[3] = {static_cast<float>(width) / 2, static_cast<float>(height) / 2, -10};
  kiv::scene::Camera camera(position, rotation);
  camera.SetOrthographic(true, static_cast<float>(height) / 2);
  camera.SetFarPlane(100.0f);
  return camera;
}

kiv::video::PainterVertex At(float x, float y, std::uint32_t colour) {
  kiv::video::PainterVertex v;
  v.x = x;
  v.y = y;
  v.colour = colour;
  v.flags = 3;
  return v;
}

// One frame of the scene: a track of lanes running towards the horizon, rings to collect and a
// runner, all drawn through the engine's painter (clipped to the track's outline).
void DrawScene(kiv::video::Painter& painter, float w, float h, int frame) {
  const float t = static_cast<float>(frame) / 60.0f;
  painter.FillRect(At(0, 0, 0xFF16243Au), At(w, h * 0.45f, 0xFF16243Au));        // sky
  painter.FillRect(At(0, h * 0.45f, 0xFF2E6B3Au), At(w, h, 0xFF2E6B3Au));        // grass
  painter.DrawArc(At(w * 0.8f, h * 0.2f, 0xFFF2D16Bu), 0, 2 * kPi, h * 0.08f);   // sun
  // The track, a trapezoid towards the horizon; what runs on it is clipped to it.
  const kiv::ClipPoint outline[4] = {{w * 0.46f, h * 0.45f}, {w * 0.1f, h}, {w * 0.9f, h}, {w * 0.54f, h * 0.45f}};
  painter.DrawQuad(At(outline[0].x, outline[0].y, 0xFF8A8F99u), At(outline[1].x, outline[1].y, 0xFF5C606Au),
                   At(outline[2].x, outline[2].y, 0xFF5C606Au), At(outline[3].x, outline[3].y, 0xFF8A8F99u));
  kiv::PolygonClipper::Clip(painter.clipStack, outline, 4, &painter.clipper, 1);
  painter.clippingEnabled = 1;
  // Lane stripes scrolling towards the viewer.
  for (int i = 0; i < 12; ++i) {
    const float d = std::fmod(static_cast<float>(i) / 12.0f + t * 0.5f, 1.0f);
    const float y = h * 0.45f + d * d * h * 0.55f;
    const float stripe = 2 + d * d * 18;
    painter.FillRect(At(0, y, 0xFFE8E8E8u), At(w, y + stripe * 0.3f, 0xFFE8E8E8u));
  }
  // Rings coming up the middle lane.
  for (int i = 0; i < 5; ++i) {
    const float d = std::fmod(static_cast<float>(i) / 5.0f + t * 0.5f, 1.0f);
    const float y = h * 0.47f + d * d * h * 0.5f;
    const float r = 3 + d * d * 22;
    painter.DrawArc(At(w * 0.5f, y, 0xFFFFC21Au), 0, 2 * kPi, r);
    painter.DrawArc(At(w * 0.5f, y, 0xFF8A8F99u), 0, 2 * kPi, r * 0.55f);
  }
  painter.clipStack.Pop();
  painter.clippingEnabled = 0;
  // The runner, bobbing as it runs.
  const float bob = std::fabs(std::sin(t * 8.0f)) * h * 0.03f;
  const float rx = w * 0.5f, ry = h * 0.86f - bob;
  painter.DrawArc(At(rx, ry - h * 0.08f, 0xFF2C6BE0u), 0, 2 * kPi, h * 0.06f);
  painter.FillRect(At(rx - h * 0.035f, ry - h * 0.05f, 0xFF2C6BE0u), At(rx + h * 0.035f, ry + h * 0.04f, 0xFF2C6BE0u));
  painter.FillRect(At(rx - h * 0.03f, ry + h * 0.04f, 0xFFD93B3Bu), At(rx + h * 0.03f, ry + h * 0.07f, 0xFFD93B3Bu));
}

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
  if (!ok) KIV_LOG(32, "[Host] cannot write '%s'", path.c_str());
  return ok != 0;
}

}  // namespace

int RunShowcase(const ShowcaseOptions& options, bool (*pump)(void*), void* pump_context) {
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
    KIV_LOG(32, "[Host] the display could not be initialised (no OpenGL ES context)");
    kiv::video::Driver::SetInstance(nullptr);
    return 1;
  }
  kiv::System::SetSubsystem(0, std::move(owned));
  const kiv::SizeU32 size = display->GetSize();
  KIV_LOG(72, "[Host] display %ux%u, OpenGL ES %d", size.width, size.height,
          display->GetContext() ? display->GetContext()->apiVersion : 0);

  // The engine's shader techniques are data of the application.
  const std::string shaders = kiv::PlatformConfig::Instance().application_root + "/shaders";
  kiv::StreamManager::Instance().Mount(kiv::String(shaders.c_str()), "*");
  kiv::scene::Camera camera = PixelCamera(size.width, size.height);
  auto painter = std::make_unique<kiv::video::Painter>(20000, 100, 100);
  CrateModel crate;
  if (!crate.Load()) KIV_LOG(40, "[Host] the crate model is not shown");

  const int frames = options.frames > 0 ? options.frames : (options.headless ? 60 : 0);
  int frame = 0;
  for (; frames == 0 || frame < frames; ++frame) {
    if (pump && !pump(pump_context)) break;
    driver->BeginFrame();
    const kiv::video::View view = camera.MakeView();
    painter->SetCamera(&view);
    DrawScene(*painter, static_cast<float>(size.width), static_cast<float>(size.height), frame);
    painter->Flush();
    crate.Draw(size.width, size.height, frame);
    driver->EndFrame();
    // The display presents: the driver finishes the frame, then the main framebuffer is shown
    // in the window (headless, it stays there to be read).
    display->Present();
    const bool last = frames != 0 && frame + 1 == frames;
    if (last && !options.png_out.empty()) WritePng(*driver, *display, options.png_out);
  }
  KIV_LOG(72, "[Host] %d frames run", frame);

  crate.Release();
  painter.reset();
  kiv::video::TechniqueCache::Destroy();
  kiv::video::TextureLoader::Instance().Clear();
  kiv::System::SetSubsystem(0, nullptr);
  kiv::video::Driver::SetInstance(nullptr);
  return 0;
}

}  // namespace app
