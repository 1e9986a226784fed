// Pictures through stb_image, compiled privately into this file (static functions), so no other
// copy of the library in the program can clash with it.
#include <climits>
#include <cstdint>
#include <vector>

#include "video/GLES20/TextureContainer.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
// stb_image itself refuses pictures wider or higher than this, in the header query as well as in
// the decoder.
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

bool PictureInfo(const std::uint8_t* bytes, std::uint64_t length, std::uint32_t& width, std::uint32_t& height,
                 std::uint32_t& components) {
  // stb_image takes the length as an int, so a longer buffer is refused before the cast could turn
  // it negative.
  if (!bytes || length == 0 || length > static_cast<std::uint64_t>(INT_MAX)) return false;
  int w = 0, h = 0, c = 0;
  if (!stbi_info_from_memory(bytes, static_cast<int>(length), &w, &h, &c)) return false;
  // The outputs are written after this test, so a refused picture leaves the caller's variables as
  // they were.
  if (w <= 0 || h <= 0 || w > static_cast<int>(kMaxTextureSide) || h > static_cast<int>(kMaxTextureSide)) return false;
  width = static_cast<std::uint32_t>(w);
  height = static_cast<std::uint32_t>(h);
  components = static_cast<std::uint32_t>(c);
  return true;
}

bool DecodePicture(const std::uint8_t* bytes, std::uint64_t length, std::vector<std::uint8_t>& pixels,
                   std::uint32_t& width, std::uint32_t& height, std::uint32_t& components) {
  std::uint32_t w = 0, h = 0, c = 0;
  // Reads the header alone first, so an oversized picture is turned away before memory for its
  // pixels is allocated.
  if (!PictureInfo(bytes, length, w, h, c)) return false;
  int dw = 0, dh = 0, dc = 0;
  // The final 0 keeps the picture's own channel count instead of converting to a fixed one.
  stbi_uc* decoded = stbi_load_from_memory(bytes, static_cast<int>(length), &dw, &dh, &dc, 0);
  if (!decoded) return false;
  const bool ok = dw > 0 && dh > 0 && dc >= 1 && dc <= 4 && dw <= static_cast<int>(kMaxTextureSide) &&
                  dh <= static_cast<int>(kMaxTextureSide);
  if (ok) {
    // Rows are tightly packed, one byte per channel: a 4 by 2 picture with 3 channels takes 24
    // bytes. Widening to size_t first keeps the product out of int arithmetic.
    const std::size_t size = static_cast<std::size_t>(dw) * static_cast<std::size_t>(dh) * static_cast<std::size_t>(dc);
    pixels.assign(decoded, decoded + size);
    width = static_cast<std::uint32_t>(dw);
    height = static_cast<std::uint32_t>(dh);
    components = static_cast<std::uint32_t>(dc);
  }
  // Reached on success and on refusal alike, because the decoded buffer belongs to this function
  // until it is freed.
  stbi_image_free(decoded);
  return ok;
}

}  // namespace kiv::video
