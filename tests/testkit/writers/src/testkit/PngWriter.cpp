/*
 * Encodes RGBA pixels as a PNG in memory: stb hands its output to a callback that appends to the
 * returned string, and SolidPng fills a buffer with one colour and passes it on.
 */
#include "testkit/PngWriter.h"

// Private to this file, so programs that compile the writer themselves link beside it.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace testkit {

// Rows are tightly packed, top to bottom, so rgba must hold at least width * height * 4 bytes.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
      },
      &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

std::string SolidPng(int width, int height, std::uint32_t argb) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    // Reorders the packed colour into R, G, B, A bytes: 0x80FF0000 becomes FF 00 00 80.
    rgba[i] = static_cast<std::uint8_t>(argb >> 16);
    rgba[i + 1] = static_cast<std::uint8_t>(argb >> 8);
    rgba[i + 2] = static_cast<std::uint8_t>(argb);
    rgba[i + 3] = static_cast<std::uint8_t>(argb >> 24);
  }
  return EncodePng(width, height, rgba);
}

}  // namespace testkit
