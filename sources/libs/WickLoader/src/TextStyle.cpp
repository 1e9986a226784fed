/*
 * Chooses a style's font for the current language and turns a wanted text height into render
 * parameters. MakeRenderParams limits the height, snaps it to a coarser one for the pixel size and
 * returns a scale that makes up the difference. Language, scales and the default style come from
 * the GUIManager, with fixed fallbacks for the scales when there is none.
 */
#include "WickLoader/TextStyle.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "WickLoader/GUIManager.h"
#include "core/FloatCompare.h"
#include "text/FontFace.h"
#include "text/FontLoader.h"

namespace {

// Above this many pixels a height is snapped.
constexpr float kSnapAbovePixels = 8.0f;
// The snapping step: 6 pixels, at most 2 layout units.
constexpr float kSnapStepPixels = 6.0f;
constexpr float kMaxSnapStep = 2.0f;

// Truncates towards zero into an unsigned size; negative and NaN give 0, too large the largest.
std::uint32_t ToPixelSize(float value) {
  if (!(value > 0.0f)) return 0;
  // This is the largest float below 2^32; converting anything larger to 32 bits would be
  // undefined.
  if (value >= 4294967040.0f) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

}  // namespace

const kiv::String& TextStyle::NoFontName() {
  static const kiv::String name("- None -");
  return name;
}

bool TextStyle::IsSet(const FontEntry& entry) { return !entry.name.IsEmpty() && entry.name != NoFontName(); }

// Arabic and Thai have entries of their own; an unset one falls back to fontName, which may itself
// be unset.
const TextStyle::FontEntry& TextStyle::ChosenEntry() const {
  const std::int32_t language = GUIManager::CurrentLocale().language;
  const FontEntry* chosen = &fontName;
  if (language == kiv::Locale::Pack2("ar")) {
    chosen = &fontNameAR;
  } else if (language == kiv::Locale::Pack2("th")) {
    chosen = &fontNameTH;
  }
  return IsSet(*chosen) ? *chosen : fontName;
}

// Returns the live style, not a copy, and null when the style has no font name and no manager
// exists.
TextStyle* TextStyle::OwnOrDefault(TextStyle& style) {
  if (style.HasFontName()) return &style;
  GUIManager* gui = GUIManager::Instance();
  return gui ? &gui->defaultTextStyle : nullptr;
}

float TextStyle::GetFontHeight() const {
  const GUIManager* gui = GUIManager::Instance();
  return ChosenEntry().scale * (gui ? gui->uiScale : 1.0f);
}

kiv::TextRenderStyle TextStyle::MakeRenderParams(float h) {
  const GUIManager* gui = GUIManager::Instance();
  const float pixelScale = gui ? gui->pixelScale : GUIManager::kDefaultPixelScale;
  const FontEntry& entry = ChosenEntry();
  const float f = GetFontHeight();
  const float lo = minHeight * f;
  const float hi = f * maxHeight;
  // The upper limit is applied last, so it wins if the limits cross.
  h = std::min(std::max(h, lo), hi);

  // The font is kept between calls and looked up again when the chosen name changes, for example
  // after a language switch.
  if (!font || font->name != entry.name) {
    kiv::FontLoader* loader = kiv::FontLoader::Instance();
    font = loader && IsSet(entry) ? loader->GetFontFile(entry.name) : nullptr;
  }

  float s = h;
  if (h * pixelScale > kSnapAbovePixels) {
    const float step = std::min(kSnapStepPixels / pixelScale, kMaxSnapStep);
    const float a = std::trunc(h);
    const float b = a + step;
    // With a pixel scale of 4 the step is 1.5: height 10.4 snaps to 10 (40 pixels, scale 1.04),
    // 10.9 to 11.5 (46 pixels, scale about 0.95). A tie goes up.
    s = h - a < b - h ? a : b;
    s = std::min(std::max(s, lo), hi);
    // At the minimum height the exact limit is used, not the step above it.
    if (std::fabs(h - lo) <= kiv::kFloatEpsilon) s = lo;
  }

  kiv::TextRenderStyle params;
  params.face = font;
  params.pixelSize = ToPixelSize(s * pixelScale);
  // No height draws nothing: a scale of 0 instead of the NaN of 0 / 0.
  params.scale = s > 0.0f ? h / s : 0.0f;
  params.effect = effect;
  params.colour = primaryColor;
  params.effectColour = effectColor;
  params.effectSize = static_cast<std::int32_t>(std::min<std::uint32_t>(effectThickness, 0x7FFFFFFFu));
  params.gradientKind = colorMode;
  params.gradientColour = secondaryColor;
  return params;
}

// The loaded font is not compared, since it only follows from the names.
bool TextStyle::operator==(const TextStyle& o) const {
  return fontName == o.fontName && fontNameTH == o.fontNameTH && fontNameAR == o.fontNameAR && effect == o.effect &&
         colorMode == o.colorMode && primaryColor == o.primaryColor && secondaryColor == o.secondaryColor &&
         effectColor == o.effectColor && effectThickness == o.effectThickness && minHeight == o.minHeight &&
         maxHeight == o.maxHeight;
}
