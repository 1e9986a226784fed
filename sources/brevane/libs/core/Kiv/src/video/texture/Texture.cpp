/*
 * Keeps a texture's usage stamp, estimates its memory and exchanges the base state of two
 * textures.
 */
#include "video/texture/Texture.h"

#include <utility>

#include "video/Driver/Driver.h"

namespace kiv::video {

void Texture::MarkUsed() {
  const std::uint32_t frame = Driver::CurrentFrameNumber();
  // Only the first mark in a frame resets the age; further marks in that frame leave it alone.
  if (useFrame != frame) age = 999999.0f;
  useFrame = frame;
}

namespace {
std::uint32_t EstimateBytes(SizeU32 size, std::uint32_t skip, bool mips) {
  std::uint64_t w = size.width, h = size.height;
  for (std::uint32_t i = 0; i < skip && (w > 1 || h > 1); ++i) {
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  std::uint64_t bytes = w * h * 4;
  // Each mip level has a quarter of the pixels of the one above, so a full chain adds about a
  // third: 256 x 256 gives 262144 + 87381 = 349525 bytes.
  if (mips) bytes += bytes / 3;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}
}  // namespace

// The loaded size already lacks the skipped levels, hence a skip of 0.
std::uint32_t Texture::GetMemorySize() const { return loaded ? EstimateBytes(size, 0, fileInfo.hasMips) : 0; }

std::uint32_t Texture::GetMemorySizeAt(std::uint32_t skip) const {
  return EstimateBytes(fileInfo.size, skip, fileInfo.hasMips);
}

void Texture::SwapBase(Texture& a, Texture& b) {
  std::swap(a.name, b.name);
  std::swap(a.progressive, b.progressive);
  std::swap(a.loaded, b.loaded);
  std::swap(a.fileBacked, b.fileBacked);
  std::swap(a.sampling, b.sampling);
  std::swap(a.fileInfo, b.fileInfo);
  std::swap(a.skipCount, b.skipCount);
  std::swap(a.size, b.size);
}

}  // namespace kiv::video
