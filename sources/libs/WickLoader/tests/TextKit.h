#pragma once
// Helpers of the GUI text tests: the GUI fixture with the DejaVu fonts mounted and a font loader
// over them, glyph pages kept in memory, text tables written with TextsWriter, and FreeType's own
// advances and line metrics of DejaVu Sans Mono as the reference for measured sizes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "WickLoader/TextStyle.h"
#include "testkit/Fonts.h"
#include "testkit/GuiFixture.h"
#include "testkit/TextsWriter.h"
#include "text/Locale.h"
#include "text/LocalizationManager.h"
#include "text/TextLayout.h"

namespace wick_test {

// Constructed before the GUI so that the fonts' folder outlives the text tables read from it.
struct FontsFirst {
  testkit::MountedFonts fonts;
};

// DejaVu Sans Mono opened with FreeType alone.
class MonoReference {
 public:
  MonoReference() {
    const std::string& bytes = testkit::DejaVuSansMonoBytes();
    if (bytes.empty() || FT_Init_FreeType(&library_) != 0) return;
    if (FT_New_Memory_Face(library_, reinterpret_cast<const FT_Byte*>(bytes.data()), static_cast<FT_Long>(bytes.size()),
                           0, &face_) != 0) {
      face_ = nullptr;
    }
  }
  ~MonoReference() {
    if (library_) FT_Done_FreeType(library_);
  }
  MonoReference(const MonoReference&) = delete;
  MonoReference& operator=(const MonoReference&) = delete;

  // The unhinted advance of a character at a pixel size, in whole pixels.
  int Advance(std::uint32_t pixelSize, std::uint32_t codepoint = 'M') {
    if (!face_ || !SetSize(pixelSize) || FT_Load_Char(face_, codepoint, FT_LOAD_NO_HINTING) != 0) return -1;
    return static_cast<int>(face_->glyph->advance.x >> 6);
  }
  // Ascender plus descender at a pixel size, in pixels: the height of one line.
  float LineHeight(std::uint32_t pixelSize) {
    if (!face_ || !SetSize(pixelSize)) return -1.0f;
    return static_cast<float>(face_->size->metrics.ascender - face_->size->metrics.descender) / 64.0f;
  }

 private:
  bool SetSize(std::uint32_t pixelSize) {
    const FT_F26Dot6 nominal = static_cast<FT_F26Dot6>(pixelSize) * 64;
    return FT_Set_Char_Size(face_, nominal, nominal, 72, 72) == 0;
  }

  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// testkit::GuiFixture with fonts: 10 pixels per layout unit, glyph pages as memory textures, and
// helpers for styles, text tables and languages.
class TextGuiFixture : protected FontsFirst, public testkit::GuiFixture {
 protected:
  static constexpr float kPixelScale = 10.0f;
  static constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

  TextGuiFixture() {
    video_.driver.textureFactory = [] { return std::make_shared<testkit::MemoryTexture>(); };
    gui_.pixelScale = kPixelScale;
  }
  void SetUp() override {
    if (!testkit::MountedFonts::Installed()) GTEST_SKIP() << "the DejaVu fonts are not installed";
  }

  // A style of one font whose heights run from `lo` to `hi` layout units (uiScale 1), white.
  static TextStyle Style(const char* font = testkit::MountedFonts::kSansMono, float lo = 0.0f, float hi = 100.0f) {
    TextStyle style;
    style.fontName.name = kiv::String(font);
    style.minHeight = lo;
    style.maxHeight = hi;
    style.primaryColor = kWhite;
    return style;
  }

  // Writes "<file>.texts" into the fonts' folder.
  void Texts(const std::string& file, const testkit::TextsWriter& texts) {
    fonts.Write(file + ".texts", texts.Bytes());
  }
  // Switches the language and reads its texts (when there are any).
  void Language(const char* tag) { objects_.localization->SetLocale(kiv::Locale::Parse(tag), true, true); }

  // The code points of laid-out runs as text (ASCII and Latin-1 only).
  static std::string Shown(const std::vector<kiv::ShapedGlyph>& runs) {
    std::string text;
    for (const kiv::ShapedGlyph& g : runs) text += g.codepoint < 0x80 ? static_cast<char>(g.codepoint) : '?';
    return text;
  }

  MonoReference mono_;
};

}  // namespace wick_test
