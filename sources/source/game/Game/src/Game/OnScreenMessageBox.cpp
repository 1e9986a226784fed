/*
 * The text is measured first so that the box can be sized around it, then box and text are drawn
 * in two flushed steps. Draw shows nothing until Finish has found a font.
 */
#include "Game/OnScreenMessageBox.h"

#include <algorithm>

#include "text/FontLoader.h"
#include "text/PainterTextAdapter.h"
#include "text/TextRenderer.h"
#include "video/Painter.h"

namespace {
constexpr const char* kFontFile = "russo_one.ttf";
constexpr float kLayoutWidth = 99999999.0f;

kiv::video::PainterVertex Corner(float x, float y) {
  kiv::video::PainterVertex v;
  v.x = x;
  v.y = y;
  v.colour = OnScreenMessageBox::kBoxColour;
  v.flags = 3;
  return v;
}
}  // namespace

void OnScreenMessageBox::Finish(const kiv::video::Material& text) {
  if (kiv::FontLoader* fonts = kiv::FontLoader::Instance()) font = fonts->GetFontFile(kiv::String(kFontFile));
  textMaterial = text;
}

void OnScreenMessageBox::Show(const kiv::String& shown, std::int32_t ms) {
  text = shown;
  remainingMs = std::max(ms, 0);
}

// A negative step counts as 0 and cannot lengthen the showing; 5 ms left less a step of 16 gives
// 0.
void OnScreenMessageBox::Advance(std::int32_t ms) { remainingMs = std::max(remainingMs - std::max(ms, 0), 0); }

void OnScreenMessageBox::Draw(kiv::video::Painter& painter, float width, float height) {
  if (!Visible() || !font) return;
  kiv::TextRenderer renderer;
  renderer.style.face = font;
  renderer.style.pixelSize = kPixelSize;
  const kiv::TextSize size = renderer.MeasureText(text.CStr(), kLayoutWidth);
  const float x = width * 0.5f, y = height * 0.7f;
  const float w = size.width, h = size.height;
  // A 200 x 30 text on a 1000 x 500 screen is centred at (500, 350), so its box runs from (390,
  // 325) to (610, 367).
  painter.FillRect(Corner(x - w / 2 - 10, y - h / 2 - 10), Corner(x + w / 2 + 10, y + h / 2 + 2));
  // The box goes out before the material changes, so it lies under the text.
  painter.Flush();
  painter.SetMaterial(textMaterial);
  kiv::video::PainterTextAdapter adapter(painter);
  renderer.DrawText(adapter, text.CStr(), x, y, kiv::kTextAlignHCenter | kiv::kTextAlignVCenter, kLayoutWidth);
  painter.Flush();
}
