#include "testkit/TestPictures.h"

#include <webp/encode.h>

#include <random>

#include "testkit/PvrWriter.h"

namespace testkit {

std::vector<std::uint8_t> TestPixels(int width, int height, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (auto& p : pixels) p = static_cast<std::uint8_t>(rng());
  return pixels;
}

std::string EncodeWebp(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &encoded);
  std::string out(reinterpret_cast<const char*>(encoded), size);
  WebPFree(encoded);
  return out;
}

std::string WritePvr3Rgba(std::uint32_t width, std::uint32_t height,
                          const std::vector<std::vector<std::uint8_t>>& levels) {
  Pvr3Spec spec;  // RGBA 8888, one face
  spec.width = width;
  spec.height = height;
  spec.mipCount = static_cast<std::uint32_t>(levels.size());
  const Bytes file = WritePvr3(spec, levels);
  return std::string(file.begin(), file.end());
}

}  // namespace testkit
