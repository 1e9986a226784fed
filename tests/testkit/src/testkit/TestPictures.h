#pragma once
// Pictures for texture tests: deterministic pixels and the files that hold them (lossless WebP,
// PVR version 3 of RGBA 8-bit levels). PNG files: testkit/PngWriter.h.
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Deterministic RGBA test pixels of a seed.
std::vector<std::uint8_t> TestPixels(int width, int height, std::uint32_t seed);
// RGBA pixels (row 0 first) as a lossless WebP file's bytes.
std::string EncodeWebp(int width, int height, const std::vector<std::uint8_t>& rgba);
// A PVR version 3 file of RGBA 8-bit levels (level 0 first, each width >> j by height >> j).
std::string WritePvr3Rgba(std::uint32_t width, std::uint32_t height,
                          const std::vector<std::vector<std::uint8_t>>& levels);

}  // namespace testkit
