#pragma once
// The texture format vocabulary: the 50 format ids, their names, the bytes a created texture books
// per pixel, the OpenGL ES parameters of whole-level and rectangle uploads, the parameters of file
// uploads and the byte size of one level in a texture file.
#include <cstdint>

namespace kiv::video {

// Texture format id (8-bit). Scoped, because several names (DEPTH_FULL, ...) are also GPU features.
enum class TextureFormat : std::uint8_t {
  RGBA_4444 = 0,
  RGBA_5551 = 1,
  RGBA_8888 = 2,
  BGRA_8888 = 3,
  RGB_565 = 4,
  RGB_888 = 5,
  I_8 = 6,
  A_8 = 7,
  AI_88 = 8,
  PVRTC2 = 9,
  PVRTC4 = 10,
  ETC = 11,
  DXT1 = 13,
  DXT3 = 14,
  DXT5 = 15,
  ATC = 16,
  ATCA = 17,
  ATCI = 18,
  DEPTH_HALF = 19,
  DEPTH_FULL = 20,
  DEPTH_STENCIL = 21,
  RGBA_32F = 22,
  RGB_32F = 23,
  RG_32F = 24,
  R_32F = 25,
  I_32F = 26,
  A_32F = 27,
  RGBA_16F = 28,
  RGB_16F = 29,
  RG_16F = 30,
  R_16F = 31,
  I_16F = 32,
  A_16F = 33,
  RG_32I = 36,
  R_32I = 37,
  RG_16I = 40,
  R_16I = 41,
  RG_32UI = 44,
  R_32UI = 45,
  RG_16UI = 48,
  R_16UI = 49,
};

constexpr std::uint32_t kTextureFormatCount = 50;

constexpr std::uint8_t ToId(TextureFormat f) { return static_cast<std::uint8_t>(f); }

// The name of a format id ("RGBA_8888"); the empty text for unnamed ids and ids above 49.
const char* TextureFormatName(std::uint32_t id);
// Bytes per pixel that creating a texture of the format books; 0 when the format cannot be created.
std::uint32_t TextureFormatBytes(std::uint32_t id);
bool IsDepthFormat(std::uint32_t id);

// One row of OpenGL ES upload parameters.
struct TextureUploadRow {
  std::uint8_t format = 0;
  std::uint32_t internalFormat = 0;
  std::uint32_t pixelFormat = 0;
  std::uint32_t pixelType = 0;
  std::uint32_t bitsPerPixel = 0;
};

// Parameters of a whole-level (sub_image false) or rectangle (true) upload; false when the format
// has no upload row. The depth rows depend on the context's API version.
bool TextureUploadParameters(std::uint32_t id, bool gles3, bool subImage, TextureUploadRow& row);

// Parameters of a level read from a texture file.
struct TextureFileUpload {
  std::uint32_t storageFormat = 0;   // sized format for texture storage
  std::uint32_t internalFormat = 0;  // glTexImage2D / glCompressedTexImage2D internal format
  std::uint32_t pixelFormat = 0;     // 0 for compressed formats
  std::uint32_t pixelType = 0;
  std::uint32_t bitsPerPixel = 0;
  bool compressed = false;
};

// False for formats a file cannot carry (outside 0-11 and 13-15).
bool TextureFileUploadParameters(std::uint32_t id, bool hasAlpha, TextureFileUpload& upload);

// Byte size of one face of a level of w x h pixels in a texture file; 0 for formats files do not
// carry. Computed in 64 bits: file sizes are never trusted to fit 32.
std::uint64_t TextureLevelSize(std::uint32_t id, std::uint32_t width, std::uint32_t height);

// The same, except that BGRA_8888 counts 0 bytes (the raw level reader's rule).
std::uint64_t TextureRawLevelSize(std::uint32_t id, std::uint32_t width, std::uint32_t height);

}  // namespace kiv::video
