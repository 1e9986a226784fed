#pragma once
// Texture containers: the PVR legacy header ("PVR!"), PVR version 3, PVR version 3 whose levels are
// LZ4 blocks listed in the engine's level table, and pictures that stb_image reads.
//
// Everything here reads outside bytes: every header field, face count, level entry and offset is
// checked against the bytes really there before use, and sizes are computed in 64 bits.
#include <cstdint>
#include <vector>

namespace kiv::video {

enum class TextureContainer : std::uint32_t {
  Unknown = 0,
  PvrLegacy = 1,   // "PVR!"
  Pvr3 = 2,        // version 3, metadata size 0
  Pvr3Packed = 3,  // version 3 with metadata: the engine's LZ4 level table
  Picture = 4,     // read by stb_image
};

constexpr std::uint32_t kPvrHeaderSize = 52;
constexpr std::uint32_t kPvr3Version = 0x03525650;
constexpr std::uint32_t kPvrLegacyCubeFlag = 0x1000;
constexpr std::uint32_t kPvrLegacyAlphaFlag = 0x8000;
// Metadata item of the level table: four-character code 0,'K','I','V' and key 0,'L','Z','4'.
constexpr std::uint8_t kLevelTableFourCC[4] = {0x00, 'K', 'I', 'V'};
constexpr std::uint8_t kLevelTableKey[4] = {0x00, 'L', 'Z', '4'};
constexpr std::uint32_t kLevelTableEntriesOffset = 64;
constexpr std::uint32_t kPackedLevelEntrySize = 12;

// Bounds the loader accepts: a dimension beyond this, more levels than such a size can have or a
// face count outside 1..6 marks a file as corrupted.
constexpr std::uint32_t kMaxTextureSide = 16384;
constexpr std::uint32_t kMaxTextureLevels = 15;
constexpr std::uint32_t kMaxTextureFaces = 6;

struct PackedLevelEntry {
  std::uint32_t offset = 0;  // from the start of the level data
  std::uint32_t packedSize = 0;
  std::uint32_t unpackedSize = 0;
};

// What a PVR header says, as the texture reads it.
struct TextureHeader {
  TextureContainer container = TextureContainer::Unknown;
  std::uint32_t width = 0, height = 0;
  std::uint32_t levels = 0;       // total levels, level 0 included (at least 1)
  std::uint32_t extraLevels = 0;  // levels below level 0 as the header counts them
  std::uint32_t faces = 1;        // faces per level
  bool hasMips = false;
  bool cube = false;
  bool hasAlpha = false;
  bool formatKnown = false;
  std::uint8_t format = 0;  // valid when formatKnown
  std::uint64_t dataStart = kPvrHeaderSize;
  std::uint32_t metadataSize = 0;
};

// A texture file as read once from its bytes: the container, and the header with the level table
// of packed files, or a picture's size and component count. A texture reads it with the file's
// information and hands it to the upload.
struct TextureSource {
  TextureContainer container = TextureContainer::Unknown;
  TextureHeader header;  // PVR kinds; for pictures only the width and height
  // Packed files: the level table's entries, level 0 first (at most one per level); empty when the
  // metadata is not the engine's level table.
  std::vector<PackedLevelEntry> levelTable;
  std::uint32_t components = 0;  // pictures: channels per pixel
};

// Reads what a file is: its container, then its header and level table or the picture's size.
// False when the container is not recognised.
bool ReadTextureSource(const std::uint8_t* bytes, std::uint64_t length, TextureSource& source);

// Recognises the container of a file. PVR needs at least 53 bytes; anything else that stb_image can
// describe is a picture.
TextureContainer DetectTextureContainer(const std::uint8_t* bytes, std::uint64_t length);

// Reads a kind 1, 2 or 3 header. False only when fewer than 52 bytes are given. An unknown pixel
// code leaves formatKnown false.
bool ParseTextureHeader(const std::uint8_t* bytes, std::uint64_t length, TextureContainer container,
                        TextureHeader& header);

// The engine's texture format of a legacy pixel type code or a version 3 pixel format.
bool MapLegacyPixelType(std::uint32_t flags, std::uint8_t& format, bool& hasAlpha);
bool MapPvr3PixelFormat(std::uint64_t pixelFormat, std::uint8_t& format, bool& hasAlpha);

// Whether the header's size, level count and face count are within what the loader accepts.
bool TextureHeaderSane(const TextureHeader& header);

// Walks the level data of a PVR file: levels from 0 down, within a level its faces in order.
// Each face is found (and, for packed files, unpacked through the level table) against the file's
// real length. The level table must outlive the reader.
class TextureLevelReader {
 public:
  TextureLevelReader(const std::uint8_t* file, std::uint64_t length, const TextureHeader& header,
                     const std::vector<PackedLevelEntry>& levelTable);

  // The bytes of one face of a level, which must be asked in file order (level 0 face 0, level 0
  // face 1, ...). False when the level is corrupted: outside the file, a level table entry that
  // is not the engine's or names another size, or a block that does not unpack to it exactly.
  bool Face(std::uint32_t level, std::uint32_t face, const std::uint8_t*& data, std::uint64_t& size);

  std::uint32_t LevelWidth(std::uint32_t level) const;
  std::uint32_t LevelHeight(std::uint32_t level) const;
  std::uint64_t LevelSize(std::uint32_t level) const;

 private:
  bool Packed(std::uint32_t level, const std::uint8_t*& data, std::uint64_t& size);

  const std::uint8_t* file_;
  std::uint64_t length_;
  TextureHeader header_;
  const std::vector<PackedLevelEntry>& levelTable_;
  std::uint64_t next_;  // sequential containers: where the next face starts
  std::uint32_t unpackedLevel_ = ~0u;
  std::vector<std::uint8_t> unpacked_;
};

// Pictures (stb_image). Both refuse inputs above 2 GiB and pictures beyond kMaxTextureSide.
bool PictureInfo(const std::uint8_t* bytes, std::uint64_t length, std::uint32_t& width, std::uint32_t& height,
                 std::uint32_t& components);
// Decodes with the file's own component count; the pixels are tightly packed rows, top row first.
bool DecodePicture(const std::uint8_t* bytes, std::uint64_t length, std::vector<std::uint8_t>& pixels,
                   std::uint32_t& width, std::uint32_t& height, std::uint32_t& components);

}  // namespace kiv::video
