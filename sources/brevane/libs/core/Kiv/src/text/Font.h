#pragma once
// The engine's bitmap font: glyph rectangles on page textures, kerning pairs and a line size. A
// descriptor font reads an XML descriptor with page image files; a sprite font takes the frames
// of a binary sprite file as the glyphs of a code-point list; a TrueType font renders its glyphs
// into 8-bit pages on demand (PackGlyphs) and installs them as in-memory textures. Fonts are made
// by the font registry.
#include <cstdint>
#include <memory>
#include <vector>

#include "KivSystem/Resource.h"
#include "text/GlyphPacker.h"

namespace kiv {

namespace video {
class Texture;
}

enum class FontKind : std::uint32_t { TrueType = 0, Sprite = 1, Descriptor = 2 };

struct FontPackInfo {
  String fileName;
  std::uint32_t pixelSize = 0;
  std::uint32_t lineHeight = 0;
  std::uint32_t pageSize = 0;
  std::uint32_t pageLimit = 0;
};

class Font : public Resource {
 public:
  explicit Font(FontKind fontKind);
  ~Font() override;

  // Stores the stream (always true).
  bool AttachSource(std::unique_ptr<IStream> stream) override;
  bool SetStream(std::unique_ptr<IStream> stream) { return AttachSource(std::move(stream)); }
  bool Load() override;
  void Unload() override;

  const FontChar* FindChar(std::uint32_t codepoint) const;
  std::int16_t GetKerning(std::uint32_t first, std::uint32_t second) const;
  // Replaces glyphs, kernings, size and pages with a packer's result.
  void InstallPages(const PackResult& packed);
  // Re-packs the font with new code points (TrueType fonts).
  void PackGlyphs(const std::uint32_t* codepoints, std::uint32_t count);
  FontPackInfo GetPackInfo();
  // The page texture of a glyph when it is loaded, else null.
  video::Texture* PageOf(const FontChar& glyph) const;
  // The number that makes this font's page names unique.
  std::uint32_t Id() const { return id_; }
  bool MetricsPending() const { return metricsJob_ != nullptr; }

  FontKind kind;
  std::vector<FontChar> glyphs;  // ascending by id
  std::vector<FontKerning> kernings;
  std::vector<std::shared_ptr<video::Texture>> pages;
  std::int32_t size = 16;
  // TrueType kind.
  String fileName;
  std::uint32_t pixelSize = 16;
  std::uint32_t lineHeight = 0;
  std::uint32_t pageSize = 512;
  std::uint32_t pageLimit = 4;
  // Sprite kind: the code point of each frame, in frame order.
  std::vector<std::uint32_t> codepoints;

 private:
  bool LoadDescriptor();
  bool LoadSprite();
  bool LoadTrueType();
  void ReleasePages();

  std::shared_ptr<FontMetricsJob> metricsJob_;
  std::int32_t metricsJobId_ = 0;
  const std::uint8_t* faceData_ = nullptr;
  std::uint32_t faceDataSize_ = 0;
  std::uint32_t id_ = 0;
};

}  // namespace kiv
