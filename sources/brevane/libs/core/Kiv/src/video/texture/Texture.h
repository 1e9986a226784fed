#pragma once
// The texture base: the state the texture manager and the driver's textures share.
#include <cstdint>

#include "KivSystem/Resource.h"
#include "core/KivString.h"
#include "ios/Display.h"

namespace kiv::video {

// How a texture is sampled. The material slot or the driver-bound sampler that draws the texture
// sets it before each bind; the driver's texture sends only what changed since it last applied it.
struct TextureSampling {
  std::uint8_t wrapS = 1, wrapT = 1;  // 1: clamp to the edge, 0: repeat
  std::uint8_t filter = 1;            // 0: nearest, 1: linear, 2: linear between mip levels too
  bool mipsAllowed = true;            // mip levels are sampled when the texture has them
  std::uint32_t anisotropy = 0;       // 0 and 1: off
  std::uint32_t maxLevel = 255;       // the highest mip level sampled; above 254: no limit
};

// What the texture's file (or its creation) says about its contents.
struct TextureFileInfo {
  std::uint8_t format = 0;  // the engine's texture format id
  bool hasMips = false;
  bool cube = false;
  bool hasAlpha = false;
  SizeU32 size;  // the full size, before skipped top levels; 0 x 0 while unknown
};

// The resource's stream and name come first; the texture state follows.
class Texture : public Resource {
 public:
  Texture() = default;
  ~Texture() override = default;

  // Creates empty storage of a format text ("8888": RGBA 8-bit, "8": one 8-bit channel).
  virtual bool Create(const String& name, const String& format, std::uint32_t width, std::uint32_t height) = 0;
  // Uploads a whole level of the created format (tightly packed rows, top row first).
  virtual bool UploadLevel(std::uint32_t level, const void* pixels) = 0;
  // Marks the texture used in the driver's current frame (an unused texture's age restarts).
  virtual void MarkUsed();
  // Exchanges the texture-base state of two textures. The streams stay where they are: a texture
  // that let its stream go (a preview loaded with drop-stream) must not leave the live texture
  // without the file it reloads from.
  static void SwapBase(Texture& a, Texture& b);
  // Exchanges the loaded contents of two textures: base state and GPU data. Each keeps its stream,
  // its usage record (use frame, age) and its drop-stream flag, so every holder of one of them
  // sees the other's contents at once. The base exchanges the base state only.
  virtual void Swap(Texture& other) { SwapBase(*this, other); }
  // Bytes the loaded contents use (0 when not loaded), and the bytes the file's contents would use
  // with `skip` top levels left out. The base estimates 4 bytes a pixel, a third more with mips.
  virtual std::uint32_t GetMemorySize() const;
  virtual std::uint32_t GetMemorySizeAt(std::uint32_t skip) const;
  // Whether the file's full size is known (read from its header).
  bool HasSizeInfo() const { return fileInfo.size.width != 0 && fileInfo.size.height != 0; }

  const String& GetName() const { return name; }
  SizeU32 GetSize() const { return size; }

  bool loaded = false;
  // Loaded first at preview size and upgraded in the background by the texture manager.
  bool progressive = false;
  // The stream is let go once the contents are uploaded (they can then not be loaded again).
  bool dropStreamAfterLoad = false;
  // The contents come from a file the manager may unload and load again (the driver clears it for
  // textures a technique pins).
  bool fileBacked = false;
  TextureSampling sampling;
  TextureFileInfo fileInfo;
  std::uint32_t useFrame = 0;   // the driver's frame number of the last use
  std::uint32_t skipCount = 0;  // top levels of the file left out
  float age = 1.0e8f;           // the manager's priority (lower: wanted sooner)
  SizeU32 size;                 // the loaded size
};

}  // namespace kiv::video
