#include "video/texture/Texture.h"

#include <utility>

#include "video/Driver/Driver.h"

namespace kiv::video {

void Texture::MarkUsed() {
  const std::uint32_t frame = Driver::CurrentFrameNumber();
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
  if (mips) bytes += bytes / 3;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(bytes);
}
}  // namespace

std::uint32_t Texture::GetMemorySize() const { return loaded ? EstimateBytes(size, 0, hasMips != 0) : 0; }

std::uint32_t Texture::GetMemorySizeAt(std::uint32_t skip) const { return EstimateBytes(fileSize, skip, hasMips != 0); }

void Texture::SwapBase(Texture& a, Texture& b) {
  std::swap(a.name, b.name);
  std::swap(a.source, b.source);
  std::swap(a.progressive, b.progressive);
  std::swap(a.source, b.source);
  std::swap(a.loaded, b.loaded);
  std::swap(a.format, b.format);
  std::swap(a.fileBacked, b.fileBacked);
  std::swap(a.hasMips, b.hasMips);
  std::swap(a.cube, b.cube);
  std::swap(a.hasAlpha, b.hasAlpha);
  std::swap(a.mipsAllowed, b.mipsAllowed);
  std::swap(a.wrapS, b.wrapS);
  std::swap(a.wrapT, b.wrapT);
  std::swap(a.filter, b.filter);
  std::swap(a.anisotropy, b.anisotropy);
  std::swap(a.maxLevel, b.maxLevel);
  std::swap(a.skipCount, b.skipCount);
  std::swap(a.size, b.size);
  std::swap(a.fileSize, b.fileSize);
}

}  // namespace kiv::video
