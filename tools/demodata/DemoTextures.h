#pragma once
// Pictures of the demo data, painted by code (value noise, stripes, gradients), and their form as
// texture files: PVR containers of 8-bit RGBA with the whole mip chain, each level packed (LZ4).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace demodata {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

Rgba Mix(const Rgba& a, const Rgba& b, float t);

struct Image {
  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
  int width, height;
  std::vector<Rgba> pixels;  // rows from the top

  Rgba& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]; }
  // Paints every pixel of the rectangle (x, y, w, h) with f(u, v), u and v from 0 to 1 across it.
  void Paint(int x, int y, int w, int h, const std::function<Rgba(float u, float v)>& f);
  void Paint(const std::function<Rgba(float u, float v)>& f) { Paint(0, 0, width, height, f); }
  // 8-bit RGBA bytes, rows from the top.
  std::vector<std::uint8_t> Bytes() const;
};

// Smooth value noise of period `period` cells across 0..1 (so it tiles), from -1 to 1 summed over
// `octaves`, each twice as fine and half as strong.
float Noise(float u, float v, int period, std::uint32_t seed, int octaves = 1);

// The texture file: PVR version 3, RGBA 8888, levels down to 1 x 1 made by averaging, each level
// LZ4-packed.
std::string PvrFile(const Image& image);

}  // namespace demodata
