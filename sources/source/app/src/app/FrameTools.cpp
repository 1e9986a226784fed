/*
 * Reads the display's main framebuffer into an opaque RGBA PNG, and turns one touch into the
 * matching call on the engine view. The two functions share no state.
 */
#include "app/FrameTools.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/Log.h"
#include "host/EglDisplay.h"
#include "ios/EAGLView.h"
#include "video/GLES20/GLES20Driver.h"
#include "video/GLES20/GLES20Interface.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace app {

bool WriteDisplayPng(kiv::video::GLES20Driver& driver, host::EglDisplay& display, const std::string& path) {
  const kiv::SizeU32 size = display.GetSize();
  // Casting first keeps the whole product in size_t; 640 x 360 takes 921600 bytes.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
  // Without a current interface the framebuffer binding stays as it is.
  if (auto* cache = kiv::video::GLES20Interface::Current()) cache->SetFramebuffer(display.GetMainFramebuffer());
  driver.ReadPixels(kiv::SizeU32{0, 0}, size, pixels.data());
  // The frame is what a window shows, and a window is opaque: what blending left in the alpha
  // channel must not become holes in the picture.
  for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0xFF;
  const int ok = stbi_write_png(path.c_str(), static_cast<int>(size.width), static_cast<int>(size.height), 4,
                                pixels.data(), static_cast<int>(size.width * 4));
  // A relative path resolves against the current directory, which RunGame may have changed, so the
  // log names the absolute one. The error_code overload reports failure without throwing, and the
  // path is then logged as given.
  std::error_code ec;
  const std::filesystem::path written = std::filesystem::absolute(path, ec);
  const std::string shown = ec ? path : written.string();
  if (ok)
    KIV_LOG(kiv::kLogInfo72, "[Host] frame written to '%s'", shown.c_str());
  else
    KIV_LOG(kiv::kLogError, "[Host] cannot write '%s'", shown.c_str());
  return ok != 0;
}

void DeliverTouch(const ios::Touch& touch, ios::EAGLView& view) {
  const std::vector<ios::Touch> touches{touch};
  switch (touch.phase) {
    case ios::TouchPhase::kBegan:
      view.TouchesBegan(touches);
      return;
    case ios::TouchPhase::kMoved:
      view.TouchesMoved(touches);
      return;
    case ios::TouchPhase::kEnded:
      view.TouchesEnded(touches);
      return;
    // Every phase other than the three above reaches the view as a cancellation.
    default:
      view.TouchesCancelled(touches);
      return;
  }
}

}  // namespace app
