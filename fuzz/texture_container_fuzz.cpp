// The texture container reader over arbitrary bytes: detection, headers and the level walk,
// including the LZ4-packed level table. Every face found must lie inside the input (or inside the
// reader's own unpacked buffer) and have the level's size.
#include <cstddef>
#include <cstdint>

#include "video/texture/TextureContainer.h"
#include "video/texture/TextureFormat.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kiv::video;
  const TextureContainer kind = DetectTextureContainer(data, size);
  if (kind == TextureContainer::Picture) {
    std::uint32_t w = 0, h = 0, c = 0;
    fuzz::Check(PictureInfo(data, size, w, h, c));
    return 0;
  }
  if (kind == TextureContainer::Unknown) return 0;
  TextureSource source;
  fuzz::Check(ReadTextureSource(data, size, source) && source.container == kind);
  const TextureHeader& header = source.header;
  if (!header.formatKnown || !TextureHeaderSane(header)) return 0;
  TextureLevelReader reader(data, size, header, source.levelTable);
  for (std::uint32_t level = 0; level < header.levels; ++level) {
    for (std::uint32_t face = 0; face < header.faces; ++face) {
      const std::uint8_t* bytes = nullptr;
      std::uint64_t n = 0;
      if (!reader.Face(level, face, bytes, n)) continue;
      fuzz::Check(n == reader.LevelSize(level));
      if (kind != TextureContainer::Pvr3Packed) fuzz::Check(bytes >= data && bytes + n <= data + size);
      volatile std::uint8_t sink = 0;
      for (std::uint64_t i = 0; i < n; i += 61) sink = static_cast<std::uint8_t>(sink ^ bytes[i]);
      if (n) sink = static_cast<std::uint8_t>(sink ^ bytes[n - 1]);
    }
  }
  return 0;
}
