/*
 * Maps the engine's texture format ids to names, byte counts, OpenGL ES upload parameters and
 * level sizes. There are two separate upload paths: TextureUploadParameters serves uncompressed
 * formats, from a table or, for depth, by GL version, while TextureFileUploadParameters has its
 * own list that includes the compressed formats. TextureLevelSize tells how many bytes a level of
 * a listed format takes. The tables are indexed directly by id, so their order must match the
 * numbers of TextureFormat. The functions hold no state and report a format they do not cover with
 * false or 0.
 */
#include "video/texture/TextureFormat.h"

#include <algorithm>

#include "video/GLES20/GlApi.h"

namespace kiv::video {

namespace {

// The position is the format id, so entries cannot be moved or dropped. If the count grows without
// a new entry here, the added slot is a null pointer rather than an empty name.
constexpr const char* kNames[kTextureFormatCount] = {
    "RGBA_4444", "RGBA_5551", "RGBA_8888", "BGRA_8888",  "RGB_565",    "RGB_888",       "I_8",      "A_8",
    "AI_88",     "PVRTC2",    "PVRTC4",    "ETC",        "",           "DXT1",          "DXT3",     "DXT5",
    "ATC",       "ATCA",      "ATCI",      "DEPTH_HALF", "DEPTH_FULL", "DEPTH_STENCIL", "RGBA_32F", "RGB_32F",
    "RG_32F",    "R_32F",     "I_32F",     "A_32F",      "RGBA_16F",   "RGB_16F",       "RG_16F",   "R_16F",
    "I_16F",     "A_16F",     "",          "",           "RG_32I",     "R_32I",         "",         "",
    "RG_16I",    "R_16I",     "",          "",           "RG_32UI",    "R_32UI",        "",         "",
    "RG_16UI",   "R_16UI",
};

// Bytes per pixel. The compressed formats have 0 because their size depends on whole blocks;
// TextureLevelSize computes it for the PVRTC, ETC and DXT kinds.
constexpr std::uint8_t kBytes[kTextureFormatCount] = {
    2, 2, 4,  4,  2, 3, 0,  1,   // 0-7 (I_8 books nothing: it cannot be created)
    0, 0, 0,  0,  0, 0, 0,  0,   // 8-15
    0, 0, 0,  2,  4, 4, 16, 12,  // 16-23
    8, 4, 4,  4,  8, 6, 4,  2,   // 24-31
    2, 2, 16, 12, 8, 4, 8,  6,   // 32-39
    4, 2, 16, 12, 8, 4, 8,  6,   // 40-47
    4, 2,                        // 48-49
};

constexpr std::uint32_t kHalfFloat = 0x140B;
constexpr std::uint32_t kIntensity32F = 0x8817, kAlpha32F = 0x8816, kIntensity16F = 0x881D, kAlpha16F = 0x881C;

// One upload description with its bits per pixel. An internal value of 0 marks an id without a
// row, so a real row must never use it.
struct Row {
  std::uint32_t internal, format, type, bits;
};

// The version-independent rows; zeros where the format has no row or depends on the version.
constexpr Row kRows[kTextureFormatCount] = {
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32},
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8},
    {},
    {},
    {},
    {},
    {},
    {},
    {},
    {},  // 8-15: compressed and AI_88
    {},
    {},
    {},
    {},
    {},
    {},  // 16-21: ATC, depth (version dependent)
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 128},
    {GL_RGB32F, GL_RGB, GL_FLOAT, 96},
    {GL_RG32F, GL_RG, GL_FLOAT, 64},
    {GL_R32F, GL_RED, GL_FLOAT, 32},
    {kIntensity32F, GL_LUMINANCE, GL_FLOAT, 32},
    {kAlpha32F, GL_ALPHA, GL_FLOAT, 32},
    {GL_RGBA16F, GL_RGBA, kHalfFloat, 64},
    {GL_RGB16F, GL_RGB, kHalfFloat, 48},
    {GL_RG16F, GL_RG, kHalfFloat, 32},
    {GL_R16F, GL_RED, kHalfFloat, 16},
    {kIntensity16F, GL_LUMINANCE, kHalfFloat, 16},
    {kAlpha16F, GL_ALPHA, kHalfFloat, 16},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 128},
    {GL_RGB32I, GL_RGB_INTEGER, GL_INT, 96},
    {GL_RG32I, GL_RG_INTEGER, GL_INT, 64},
    {GL_R32I, GL_RED_INTEGER, GL_INT, 32},
    {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 64},
    {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT, 48},
    {GL_RG16I, GL_RG_INTEGER, GL_SHORT, 32},
    {GL_R16I, GL_RED_INTEGER, GL_SHORT, 16},
    {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 128},
    {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, 96},
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 64},
    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 32},
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 64},
    {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT, 48},
    {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 32},
    {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 16},
};

}  // namespace

// The result points to a string with static lifetime, so callers neither free nor copy it.
const char* TextureFormatName(std::uint32_t id) { return id < kTextureFormatCount ? kNames[id] : ""; }

std::uint32_t TextureFormatBytes(std::uint32_t id) { return id < kTextureFormatCount ? kBytes[id] : 0; }

// These are the same three formats whose parameters TextureUploadParameters picks by GL version
// instead of taking them from kRows.
bool IsDepthFormat(std::uint32_t id) {
  return id == ToId(TextureFormat::DEPTH_HALF) || id == ToId(TextureFormat::DEPTH_FULL) ||
         id == ToId(TextureFormat::DEPTH_STENCIL);
}

// An id out of range leaves row untouched. A valid id without parameters also gives false, but by
// then row has been reset and holds only the format, so callers must check the result before using
// it.
bool TextureUploadParameters(std::uint32_t id, bool gles3, bool subImage, TextureUploadRow& row) {
  if (id >= kTextureFormatCount) return false;
  row = TextureUploadRow{};
  row.format = static_cast<std::uint8_t>(id);
  switch (static_cast<TextureFormat>(id)) {
    case TextureFormat::DEPTH_HALF:
      // The sized format is used only when an ES 3 texture is created. A sub-image update, or any
      // ES 2 call, gets the unsized one: gles3 with subImage gives GL_DEPTH_COMPONENT.
      row.internalFormat = gles3 && !subImage ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT;
      row.pixelFormat = GL_DEPTH_COMPONENT;
      row.pixelType = GL_UNSIGNED_SHORT;
      row.bitsPerPixel = 16;
      return true;
    case TextureFormat::DEPTH_FULL:
      row.internalFormat = gles3 && !subImage ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT;
      row.pixelFormat = GL_DEPTH_COMPONENT;
      // The type depends on the version alone, not on subImage: an update must send the same kind
      // of pixels as the float storage created under ES 3. Both types take 32 bits.
      row.pixelType = gles3 ? GL_FLOAT : GL_UNSIGNED_INT;
      row.bitsPerPixel = 32;
      return true;
    case TextureFormat::DEPTH_STENCIL:
      row.internalFormat = gles3 && !subImage ? GL_DEPTH24_STENCIL8 : GL_DEPTH_STENCIL_OES;
      row.pixelFormat = GL_DEPTH_STENCIL_OES;
      row.pixelType = GL_UNSIGNED_INT_24_8_OES;
      row.bitsPerPixel = 32;
      return true;
    default:
      break;
  }
  // The range test at the top makes this index valid.
  const Row& r = kRows[id];
  // Compressed formats, AI_88 and the ATC kinds end here; of these, TextureFileUploadParameters
  // covers PVRTC, ETC, DXT and AI_88.
  if (r.internal == 0) return false;
  row.internalFormat = r.internal;
  row.pixelFormat = r.format;
  row.pixelType = r.type;
  row.bitsPerPixel = r.bits;
  return true;
}

// The upload is cleared first, so a refused format leaves no values of an earlier call behind. Of
// the listed formats, only the PVRTC ones look at hasAlpha.
bool TextureFileUploadParameters(std::uint32_t id, bool hasAlpha, TextureFileUpload& upload) {
  upload = TextureFileUpload{};
  // Keeps the sized storage format apart from the unsized internal format, for example GL_RGBA8
  // and GL_RGBA. It returns true so that each case below is a single statement.
  auto plain = [&upload](std::uint32_t storage, std::uint32_t internal, std::uint32_t format, std::uint32_t type,
                         std::uint32_t bits) {
    upload.storageFormat = storage;
    upload.internalFormat = internal;
    upload.pixelFormat = format;
    upload.pixelType = type;
    upload.bitsPerPixel = bits;
    return true;
  };
  // Compressed data has one format for both storage and upload. Pixel format and type keep their
  // defaults, since GL's compressed upload calls take no pixel type.
  auto packed = [&upload](std::uint32_t format, std::uint32_t bits) {
    upload.storageFormat = upload.internalFormat = format;
    upload.bitsPerPixel = bits;
    upload.compressed = true;
    return true;
  };
  switch (static_cast<TextureFormat>(id)) {
    case TextureFormat::RGBA_4444:
      return plain(GL_RGBA4, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16);
    case TextureFormat::RGBA_5551:
      return plain(GL_RGB5_A1, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16);
    case TextureFormat::RGBA_8888:
      return plain(GL_RGBA8, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32);
    case TextureFormat::BGRA_8888:
      // Only the order of the incoming bytes differs from RGBA_8888; the storage is the same.
      return plain(GL_RGBA8, GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32);
    case TextureFormat::RGB_565:
      return plain(GL_RGB565, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16);
    case TextureFormat::RGB_888:
      return plain(GL_RGB8, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24);
    case TextureFormat::I_8:
      return plain(GL_LUMINANCE8_EXT, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8);
    case TextureFormat::A_8:
      return plain(GL_ALPHA8_EXT, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8);
    case TextureFormat::AI_88:
      return plain(GL_LUMINANCE8_ALPHA8_EXT, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16);
    case TextureFormat::PVRTC2:
      // Here bits per pixel is the nominal rate. Small levels take more because of the minimum
      // block count, so byte sizes must come from TextureLevelSize.
      return packed(hasAlpha ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 2);
    case TextureFormat::PVRTC4:
      return packed(hasAlpha ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 4);
    case TextureFormat::ETC:
      return packed(GL_ETC1_RGB8_OES, 4);
    case TextureFormat::DXT1:
      // DXT1 uses the RGBA variant whatever hasAlpha says.
      return packed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 4);
    case TextureFormat::DXT3:
      return packed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 8);
    case TextureFormat::DXT5:
      return packed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 8);
    // Depth, float, integer and ATC formats are refused here.
    default:
      return false;
  }
}

std::uint64_t TextureLevelSize(std::uint32_t id, std::uint32_t width, std::uint32_t height) {
  // Widened before multiplying: 65536 x 65536 pixels would already wrap to 0 in 32 bits.
  const std::uint64_t w = width, h = height;
  switch (static_cast<TextureFormat>(id)) {
    case TextureFormat::PVRTC2:
      // At least two blocks each way, as PVRTC requires. For a 4 x 4 level the division gives 0
      // and 1 blocks, both raised to 2, so the size is 2 * 2 * 8 = 32 bytes, the same as
      // PvrtcDecoder::LevelBytes.
      return std::max<std::uint64_t>(w / 8, 2) * std::max<std::uint64_t>(h / 4, 2) * 8;
    case TextureFormat::PVRTC4:
      return std::max<std::uint64_t>(w / 4, 2) * std::max<std::uint64_t>(h / 4, 2) * 8;
    case TextureFormat::ETC:
      // A side below 4 still fills a block: a 1 x 1 level takes 4 * 4 / 2 = 8 bytes.
      return std::max<std::uint64_t>(w, 4) * std::max<std::uint64_t>(h, 4) / 2;
    case TextureFormat::DXT1:
      // Partial blocks count as whole ones: 5 x 5 pixels need 2 x 2 blocks, 32 bytes here and 64
      // for DXT3 and DXT5.
      return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case TextureFormat::DXT3:
    case TextureFormat::DXT5:
      return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case TextureFormat::RGBA_8888:
    case TextureFormat::BGRA_8888:
      return w * h * 4;
    case TextureFormat::RGB_888:
      return w * h * 3;
    case TextureFormat::RGBA_4444:
    case TextureFormat::RGBA_5551:
    case TextureFormat::RGB_565:
    case TextureFormat::AI_88:
      return w * h * 2;
    case TextureFormat::I_8:
    case TextureFormat::A_8:
      return w * h;
    // Zero means that no size is known for the format, but a listed uncompressed format with a
    // zero side gives 0 too.
    default:
      return 0;
  }
}

// BGRA_8888 answers 0 like a format without a known size, although TextureLevelSize can compute
// it; every other id gets the same result from both.
std::uint64_t TextureRawLevelSize(std::uint32_t id, std::uint32_t width, std::uint32_t height) {
  return id == ToId(TextureFormat::BGRA_8888) ? 0 : TextureLevelSize(id, width, height);
}

}  // namespace kiv::video
