#pragma once
// The on-screen message box: a short text shown over everything for a number of milliseconds, in
// a dimmed box at 50 % of the screen's width and 70 % of its height. The frame lowers its time by
// the scaled frame time and draws it while time is left and the text is not empty.
#include <cstdint>
#include <memory>

#include "core/KivString.h"
#include "video/technique/Material.h"

namespace kiv {
class FontFace;
namespace video {
class Painter;
}
}  // namespace kiv

class OnScreenMessageBox {
 public:
  static constexpr std::uint32_t kPixelSize = 25;
  static constexpr std::uint32_t kBoxColour = 0x883F3F3Fu;

  // Takes its font ("russo_one.ttf" through the font loader) and the GUI's text material.
  void Finish(const kiv::video::Material& text);
  // Shows text for ms milliseconds (replacing what was shown).
  void Show(const kiv::String& text, std::int32_t ms);
  // The scaled frame milliseconds pass; the time never goes below 0.
  void Advance(std::int32_t ms);
  bool Visible() const { return remainingMs > 0 && !text.IsEmpty(); }
  // Draws the box and the text centred at (50 %, 70 %) of a width x height screen.
  void Draw(kiv::video::Painter& painter, float width, float height);

  kiv::video::Material textMaterial;
  std::shared_ptr<kiv::FontFace> font;
  kiv::String text;
  std::int32_t remainingMs = 0;
};
