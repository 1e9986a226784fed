/*
 * Turns a touch angle into a value and the value back into angles for the fill and the knob. The
 * pointer handler takes the touch on Down, and both Down and Move end in SetValue, the one place
 * that raises OnValueChanged. Drawing reads the tween's current value, while input compares with
 * its target. Render works from back to front: background, fill sector, knob. The angle formulas
 * in ValueAt, Render and RenderKnob must agree on 0 at 12 o'clock and clockwise growth, or the
 * knob leaves the finger.
 */
#include "WickLoader/Widgets/CircularSliderWidget.h"

#include <cmath>
#include <limits>

#include "WickLoader/GUIManager.h"
#include "WickLoader/Widgets/CircularProgressBarWidget.h"
#include "core/Matrix4.h"
#include "video/Painter.h"
#include "video/technique/Material.h"

namespace {

constexpr float kDegrees = 57.295776f;
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;
constexpr std::int32_t kSectorMark = 2;
constexpr std::uint32_t kSectorColour = 0xFFFFFF00u, kWhite = 0xFFFFFFFFu;
constexpr std::uint8_t kColourMode = 2;

}  // namespace

void CircularSliderWidget::SetValue(float v) {
  if (v == value_.target) return;
  // The tween starts with a duration of kValueMs; clearing it before the new target is set makes
  // the value jump instead of glide.
  value_.duration = 0;
  value_.elapsed = 0;
  value_.SetTarget(v);
  OnValueChanged->Raise(std::static_pointer_cast<CircularSliderWidget>(weak_from_this().lock()));
}

float CircularSliderWidget::ValueAt(Vec2 p) const {
  const Vec2 d = p - (GetGlobalPosition() + size_ * 0.5f);
  if (d.Length() < kDeadRadius) return value_.target;
  // The screen's y grows downwards, so it is negated to get counter-clockwise angles from 3
  // o'clock. The branches turn these into clockwise quarters: 45 degrees gives 0.125, 0 gives
  // 0.25, -45 gives 0.375, and both 180 and -180 give 0.75. Exactly 90 falls to the second branch
  // and gives 1, not 0.
  const float a = std::atan2(-d.y, d.x) * kDegrees;
  if (a > 0.0f && a < 90.0f) return (90.0f - a) / 90.0f * 0.25f;
  if (a >= 90.0f) return 0.75f + (180.0f - a) / 90.0f * 0.25f;
  if (a > -90.0f) return 0.25f + (a / -90.0f) * 0.25f;
  return 0.5f + ((a + 90.0f) / -90.0f) * 0.25f;
}

void CircularSliderWidget::HandlePointerEvent(PointerEvent& event) {
  if (event.skip.get() == this) return;
  const std::shared_ptr<Widget> holder = event.capture.lock();
  if (holder && holder.get() != this) return;
  if (!holder) {
    if (event.phase != PointerPhase::Down || !HitTest(event.Position())) return;
    event.capture = weak_from_this();
    event.exclusive = 1;
  }
  const std::shared_ptr<CircularSliderWidget> self =
      std::static_pointer_cast<CircularSliderWidget>(weak_from_this().lock());
  float v = 0.0f;
  switch (event.phase) {
    case PointerPhase::Up:
    case PointerPhase::Cancel:
      // A lift or cancel returns before SetValue, so the value stays where the last Down or Move
      // put it.
      pressed_ = false;
      (event.phase == PointerPhase::Up ? OnReleased : OnCancelled)->Raise(self);
      return;
    case PointerPhase::Down:
      pressed_ = true;
      // Raised before the value changes, so its listeners still read the old one.
      OnPressed->Raise(self);
      v = ValueAt(event.Position());
      break;
    case PointerPhase::Move: {
      v = ValueAt(event.Position());
      // A drag past 12 o'clock stops at the end it came from.
      const float o = value_.target;
      // A step of more than half a turn is taken as a crossing of the top: from 0.95 to 0.05 gives
      // 1, from 0.05 to 0.95 gives 0. Having stopped at 1, a finger at 0.1 still gives 1, until it
      // comes back to 0.5 or above.
      if (std::fabs(v - o) > 0.5f) {
        if (v < 0.5f && o >= 0.5f && o != 0.5f)
          v = 1.0f;
        else if (o < 0.5f && v >= 0.5f && v != 0.5f)
          v = 0.0f;
      }
      break;
    }
  }
  SetValue(v);
}

void CircularSliderWidget::Update(std::uint32_t ms) {
  // The tween takes a signed time, so a huge ms is capped rather than turned negative.
  value_.Advance(static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max())));
}

void CircularSliderWidget::Render(kiv::video::Painter& painter, std::uint32_t) {
  GUIManager* gui = GUIManager::Instance();
  if (!gui) return;
  const float k = PixelScale();
  const Vec2 p = GetGlobalPosition();
  if (normalBackground_.bank) gui->DrawSprite(painter, normalBackground_, p, size_);
  const Vec2 centre = p + size_ * 0.5f;
  const float radius = k * size_.x / 2.0f;  // the width alone decides
  const float v = value_.current;
  if (v > kMinDrawn) {
    const kiv::video::PainterVertex sector{centre.x * k, centre.y * k, 0, 0, 0, kSectorColour, kColourMode};
    // The sector always ends at 12 o'clock and its start moves back clockwise: 0.25 covers 0 to 90
    // degrees, 1 covers -270 to 90.
    const float start = (90.0f - 360.0f * v) * kRadiansPerDegree, end = 90.0f * kRadiansPerDegree;
    if (fillBackground_.bank) {
      // Marks made earlier in the frame must not show the fill outside this dial's sector.
      ClearStencilRect(painter, gui->default2dMaterial, p * k, (p + size_) * k);
      // Colour is written here too, so the yellow sector lies beneath the fill image.
      painter.SetMaterial(
          StencilMaskMaterial(gui->default2dMaterial, kSectorMark, static_cast<std::uint32_t>(kSectorMark), true));
      painter.DrawArc(sector, start, end, radius);
      DrawOnlyOnStencil(fillBackground_.material, kSectorMark, static_cast<std::uint32_t>(kSectorMark));
      gui->DrawSprite(painter, fillBackground_, p, size_);
      painter.SetMaterial(gui->default2dMaterial);
    } else {
      painter.SetMaterial(gui->primitiveMaterial);
      painter.DrawArc(sector, start, end, radius);
    }
  }
  if (knobFactor > kMinDrawn) RenderKnob(painter, centre * k, radius, v);
}

void CircularSliderWidget::RenderKnob(kiv::video::Painter& painter, Vec2 centre, float radius, float v) {
  GUIManager* gui = GUIManager::Instance();
  const kiv::video::PainterTransform saved = painter.Transform();
  // Unrotated, the bar points down, which is the value 0.5 and gives phi 0. A value of 0.25 gives
  // 90 degrees and points it right, and 0 gives 180 and points it up.
  const float phi = (180.0f - 360.0f * v) * kRadiansPerDegree;
  const float half = radius * knobFactor / 2.0f;
  // The rotation of the quaternion (0, 0, sin(phi/2), cos(phi/2)), for row vectors.
  const float qs = std::sin(phi / 2.0f), qc = std::cos(phi / 2.0f);
  const float c = 1.0f - 2.0f * qs * qs, s = 2.0f * qs * qc;
  // The rotated (half, 0): with an image the bar's left edge starts there, centring it.
  const Vec2 shift = knobBackground_.bank ? Vec2{c * half, -s * half} : Vec2{};
  const float local[16] = {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, centre.x - shift.x, centre.y - shift.y, 0, 1};
  float combined[16];
  kiv::Matrix4::Multiply(local, saved.matrix, combined);
  painter.SetTransform(combined);
  const float k = PixelScale();
  if (knobBackground_.bank) {
    // DrawSprite takes widget units, so the pixel sizes are divided by the scale; FillRect below
    // takes the pixels as they are.
    gui->DrawSprite(painter, knobBackground_, {0, 0}, {2.0f * half / k, radius / k});
  } else {
    painter.SetMaterial(gui->default2dMaterial);
    painter.FillRect(kiv::video::PainterVertex{-half, 0, 0, 0, 0, kWhite, kColourMode},
                     kiv::video::PainterVertex{half, radius, 0, 0, 0, kWhite, kColourMode});
  }
  // Undoes the rotation, which would otherwise apply to whatever is drawn next.
  painter.SetTransform(saved.matrix);
}

std::shared_ptr<Widget> CircularSliderWidget::Clone() const {
  auto copy = std::make_shared<CircularSliderWidget>();
  copy->CopyBase(*this);
  copy->normalBackground_ = normalBackground_;
  copy->fillBackground_ = fillBackground_;
  copy->knobBackground_ = knobBackground_;
  copy->knobFactor = knobFactor;
  // All three get the source's target, so the copy starts at rest on the final value even if the
  // source is still moving, and no event is raised.
  copy->value_.from = copy->value_.current = copy->value_.target = value_.target;
  return copy;
}
