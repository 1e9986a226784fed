#pragma once
// Software decoders for compressed texture levels the GPU cannot sample: PVRTC (2 and 4 bits per
// pixel) and ETC1. Both write width x height pixels of 4 bytes (R, G, B, A), rows top to bottom
// without padding, and answer the number of compressed bytes the level occupies.
//
// The forms taking `sourceSize` refuse (answer 0, write nothing) a source shorter than the level
// needs; the others trust the caller to hand a whole level.
#include <cstddef>
#include <cstdint>

namespace kiv::video {

class PvrtcDecoder {
 public:
  // Bytes a level of this size occupies: the size is padded to at least 16 x 8 (2 bpp) or
  // 8 x 8 (4 bpp) pixels and to whole blocks.
  static std::uint32_t LevelBytes(bool twoBitMode, std::uint32_t width, std::uint32_t height);
  static std::uint32_t Decompress(const void* blocks, bool twoBitMode, std::uint32_t width, std::uint32_t height,
                                  std::uint8_t* output);
  static std::uint32_t Decompress(const void* blocks, std::size_t sourceSize, bool twoBitMode, std::uint32_t width,
                                  std::uint32_t height, std::uint8_t* output);
};

class Etc1Decoder {
 public:
  // Bytes a level of this size occupies: whole 4 x 4 blocks of 8 bytes.
  static std::uint32_t LevelBytes(std::uint32_t width, std::uint32_t height);
  // `mode` is accepted for the callers that pass one and not used.
  static std::uint32_t Decompress(const void* blocks, const std::uint32_t& width, const std::uint32_t& height,
                                  std::uint8_t* output, int mode = 0);
  static std::uint32_t Decompress(const void* blocks, std::size_t sourceSize, std::uint32_t width, std::uint32_t height,
                                  std::uint8_t* output);
};

}  // namespace kiv::video
