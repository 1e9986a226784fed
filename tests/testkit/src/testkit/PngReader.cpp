/*
 * Decodes PNGs from memory or a file into RGBA pictures, using an stb_image built into this unit
 * alone and limited to PNG. Both readers ask for 4 channels and pass the decoder's buffer to Take,
 * which copies and frees it, or turns a null into an error text.
 */
#include "testkit/PngReader.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <climits>

namespace testkit {
namespace {

RgbaPicture Take(stbi_uc* pixels, int width, int height) {
  RgbaPicture picture;
  if (!pixels) {
    picture.error = stbi_failure_reason() ? stbi_failure_reason() : "unknown failure";
    return picture;
  }
  picture.width = width;
  picture.height = height;
  picture.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return picture;
}

}  // namespace

// The pixel must lie inside the picture. With a width of 10, (3, 2) starts at byte (2 * 10 + 3) *
// 4 = 92.
std::uint32_t RgbaPicture::At(int x, int y) const {
  const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

RgbaPicture DecodePng(const void* bytes, std::size_t size) {
  // The decoder takes its length as an int, so a larger size would not survive the cast below.
  if (size > static_cast<std::size_t>(INT_MAX)) return RgbaPicture{0, 0, {}, "too large"};
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(static_cast<const stbi_uc*>(bytes), static_cast<int>(size), &width, &height, &channels, 4);
  return Take(pixels, width, height);
}

RgbaPicture ReadPngFile(const std::string& path) {
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  return Take(pixels, width, height);
}

}  // namespace testkit
