#pragma once
// The texture base: the state the texture manager and the driver's textures share.
#include <cstdint>

#include "KivSystem/Resource.h"
#include "core/KivString.h"
#include "ios/Display.h"

namespace kiv::video {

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
  // Exchanges the texture-base state of two textures (their streams included).
  static void SwapBase(Texture& a, Texture& b);
  // Exchanges the loaded contents of two textures: base state, stream and GPU data. Each keeps its
  // usage record (use frame, age) and its drop-stream flag, so every holder of one of them sees
  // the other's contents at once. The base exchanges the base state only.
  virtual void Swap(Texture& other) { SwapBase(*this, other); }
  // Bytes the loaded contents use (0 when not loaded), and the bytes the file's contents would use
  // with `skip` top levels left out. The base estimates 4 bytes a pixel, a third more with mips.
  virtual std::uint32_t GetMemorySize() const;
  virtual std::uint32_t GetMemorySizeAt(std::uint32_t skip) const;
  // Whether the file's full size is known (read from its header).
  bool HasSizeInfo() const { return fileSize.width != 0 && fileSize.height != 0; }

  const String& GetName() const { return name; }
  SizeU32 GetSize() const { return size; }

  std::uint8_t loaded = 0;
  // Loaded first at preview size and upgraded in the background by the texture manager.
  std::uint8_t progressive = 0;
  std::uint8_t dropStreamAfterLoad = 0;
  std::uint8_t fileBacked = 0;
  std::uint8_t hasMips = 0;
  std::uint8_t cube = 0;
  std::uint8_t hasAlpha = 0;
  std::uint8_t mipsAllowed = 1;
  std::uint8_t wrapS = 1, wrapT = 1;
  std::uint8_t filter = 1;
  std::uint8_t format = 0;
  std::uint32_t anisotropy = 0;
  std::uint32_t maxLevel = 255;
  std::uint32_t useFrame = 0;
  std::uint32_t skipCount = 0;
  float age = 1.0e8f;
  SizeU32 size;
  SizeU32 fileSize;
};

}  // namespace kiv::video
