// Pictures through stb_image, compiled privately into this file (static functions), so no other
// copy of the library in the program can clash with it.
#include <climits>
#include <cstdint>
#include <vector>

#include "video/texture/TextureContainer.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// Only the picture kinds textures use: the other readers of the library have had arithmetic
// faults on damaged headers.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_MAX_DIMENSIONS 16384
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace kiv::video {

namespace {

// The library's JPEG reader takes a Huffman table of more than 256 codes and writes past its
// tables (a damaged or hostile file). Every table any DHT segment could hand it is checked first:
// each 0xFF 0xC4 in the file is read as a DHT segment would be (bytes past the end read as 0, as
// the library reads them). Real files carry a few tables; a file with more than kMaxTableMarkers
// such byte pairs is refused, which keeps the check linear in the file's size.
constexpr int kMaxTableMarkers = 64;

bool JpegTablesSane(const std::uint8_t* bytes, std::uint64_t length) {
  // The library takes any run of 0xFF fill bytes before the start-of-image marker.
  std::uint64_t start = 0;
  while (start < length && bytes[start] == 0xFF) ++start;
  if (start == 0 || start >= length || bytes[start] != 0xD8) return true;  // not a JPEG
  auto at = [&](std::uint64_t i) -> std::uint32_t { return i < length ? bytes[i] : 0u; };
  int markers = 0;
  for (std::uint64_t p = 0; p + 1 < length; ++p) {
    if (bytes[p] != 0xFF || bytes[p + 1] != 0xC4) continue;
    if (++markers > kMaxTableMarkers) return false;
    std::int64_t remaining = static_cast<std::int64_t>((at(p + 2) << 8) | at(p + 3)) - 2;
    std::uint64_t q = p + 4;
    while (remaining > 0) {
      std::uint32_t codes = 0;
      for (std::uint64_t i = 0; i < 16; ++i) codes += at(q + 1 + i);
      if (codes > 256) return false;
      q += 17 + codes;
      remaining -= 17 + static_cast<std::int64_t>(codes);
      if (q > length + 17) break;  // the rest reads as zeros: no more codes
    }
  }
  return true;
}

}  // namespace

bool PictureInfo(const std::uint8_t* bytes, std::uint64_t length, std::uint32_t& width, std::uint32_t& height,
                 std::uint32_t& components) {
  if (!bytes || length == 0 || length > static_cast<std::uint64_t>(INT_MAX)) return false;
  if (!JpegTablesSane(bytes, length)) return false;
  int w = 0, h = 0, c = 0;
  if (!stbi_info_from_memory(bytes, static_cast<int>(length), &w, &h, &c)) return false;
  if (w <= 0 || h <= 0 || w > static_cast<int>(kMaxTextureSide) || h > static_cast<int>(kMaxTextureSide)) return false;
  width = static_cast<std::uint32_t>(w);
  height = static_cast<std::uint32_t>(h);
  components = static_cast<std::uint32_t>(c);
  return true;
}

bool DecodePicture(const std::uint8_t* bytes, std::uint64_t length, std::vector<std::uint8_t>& pixels,
                   std::uint32_t& width, std::uint32_t& height, std::uint32_t& components) {
  std::uint32_t w = 0, h = 0, c = 0;
  if (!PictureInfo(bytes, length, w, h, c)) return false;
  int dw = 0, dh = 0, dc = 0;
  stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(length), &dw, &dh, &dc, 0);
  if (!decoded) return false;
  const bool ok = dw > 0 && dh > 0 && dc >= 1 && dc <= 4 && dw <= static_cast<int>(kMaxTextureSide) &&
                  dh <= static_cast<int>(kMaxTextureSide);
  if (ok) {
    const std::size_t size = static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * static_cast<std::size_t>(dc);
    pixels.assign(decoded, decoded + size);
    width = static_cast<std::uint32_t>(dw);
    height = static_cast<std::uint32_t>(dh);
    components = static_cast<std::uint32_t>(dc);
  }
  stbi_image_free(decoded);
  return ok;
}

}  // namespace kiv::video
