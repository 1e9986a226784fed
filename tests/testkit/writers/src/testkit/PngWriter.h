#pragma once
// PNG files in memory (stb_image_write), for textures that tests and demo data write by code.
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// RGBA pixels, rows top to bottom, 4 bytes a pixel.
std::string EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);
// A picture of one colour (0xAARRGGBB).
std::string SolidPng(int width, int height, std::uint32_t argb);

}  // namespace testkit
