#include "showcase/ShowcaseScene.h"

#include <cmath>

#include "Game/PixelCamera.h"
#include "core/Log.h"
#include "video/Painter.h"

namespace app {
namespace {

constexpr float kPi = 3.14159265f;

kiv::video::PainterVertex At(float x, float y, std::uint32_t colour) {
  kiv::video::PainterVertex v;
  v.x = x;
  v.y = y;
  v.colour = colour;
  v.flags = 3;
  return v;
}

// One frame of the track: lanes running towards the horizon, rings to collect and a runner, all
// drawn through the engine's painter (clipped to the track's outline).
void DrawTrack(kiv::video::Painter& painter, float w, float h, int frame) {
  const float t = static_cast<float>(frame) / 60.0f;
  painter.FillRect(At(0, 0, 0xFF16243Au), At(w, h * 0.45f, 0xFF16243Au));       // sky
  painter.FillRect(At(0, h * 0.45f, 0xFF2E6B3Au), At(w, h, 0xFF2E6B3Au));       // grass
  painter.DrawArc(At(w * 0.8f, h * 0.2f, 0xFFF2D16Bu), 0, 2 * kPi, h * 0.08f);  // sun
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

}  // namespace

ShowcaseScene::ShowcaseScene() = default;
ShowcaseScene::~ShowcaseScene() = default;

bool ShowcaseScene::Load(std::uint32_t width, std::uint32_t height) {
  width_ = width;
  height_ = height;
  camera_ = PixelCamera(static_cast<float>(width), static_cast<float>(height));
  painter_ = std::make_unique<kiv::video::Painter>(20000, 100, 100);
  if (!crate_.Load()) KIV_LOG(kiv::kLogWarning, "[Host] the crate model is not shown");
  hud_.Load(width, height);
  return true;
}

void ShowcaseScene::Draw(int frame) {
  if (!painter_) return;
  const kiv::video::View view = camera_.MakeView();
  painter_->SetCamera(&view);
  DrawTrack(*painter_, static_cast<float>(width_), static_cast<float>(height_), frame);
  painter_->Flush();
  crate_.Draw(width_, height_, frame);
  // The GUI over the scene, through the painter and its pixel camera (16 ms a frame).
  painter_->SetCamera(&view);
  hud_.Draw(*painter_, 16);
  painter_->Flush();
}

void ShowcaseScene::Release() {
  hud_.Release();
  crate_.Release();
  painter_.reset();
}

}  // namespace app
