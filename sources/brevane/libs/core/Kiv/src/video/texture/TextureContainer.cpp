/*
 * Recognises texture files and hands out their pixel data level by level. Detection looks at the
 * PVR signatures first and asks the picture reader only when none fits. Both PVR header layouts
 * are parsed into one TextureHeader, so later code need not know which one a file had.
 * ReadTextureSource gathers container, header and level table; TextureHeaderSane applies the
 * limits as a separate step. TextureLevelReader then yields each face, either as a pointer into
 * the file or, for packed files, from an LZ4-decoded buffer of its own.
 */
#include "video/texture/TextureContainer.h"

#include <algorithm>
#include <cstring>

#include "core/Lz4.h"
#include "video/texture/TextureFormat.h"

namespace kiv::video {

namespace {

// Built byte by byte, lowest first, so the result depends on neither the host's byte order nor the
// pointer's alignment.
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t U64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

// The PVR kind of a file; Unknown for anything else (pictures included).
TextureContainer DetectPvrContainer(const std::uint8_t* bytes, std::uint64_t length) {
  // The extra byte means that a bare header with nothing behind it is not taken as PVR.
  if (length >= kPvrHeaderSize + 1) {
    if (U32(bytes) == kPvrHeaderSize && std::memcmp(bytes + 44, "PVR!", 4) == 0) return TextureContainer::PvrLegacy;
    if (U32(bytes) == kPvr3Version) {
      // Any metadata at all selects the packed kind; whether it really holds a level table is
      // checked in ReadLevelTable.
      return U32(bytes + 48) != 0 ? TextureContainer::Pvr3Packed : TextureContainer::Pvr3;
    }
  }
  return TextureContainer::Unknown;
}

// The entries of the engine's level table in a packed file's metadata, as many as lie inside it
// (at most one per level of the header).
std::vector<PackedLevelEntry> ReadLevelTable(const std::uint8_t* bytes, std::uint64_t length,
                                             const TextureHeader& header) {
  std::vector<PackedLevelEntry> table;
  const std::uint64_t metadataEnd = header.dataStart;
  // An empty table is the answer to cut-off or foreign metadata, and Packed then refuses every
  // level. This check also keeps the unsigned subtraction below from wrapping.
  if (metadataEnd > length || static_cast<std::uint64_t>(kLevelTableEntriesOffset) > metadataEnd) return table;
  if (std::memcmp(bytes + kPvrHeaderSize, kLevelTableFourCC, 4) != 0 ||
      std::memcmp(bytes + kPvrHeaderSize + 4, kLevelTableKey, 4) != 0) {
    return table;
  }
  // The division drops an incomplete last entry. The header's level count, itself capped by
  // ParseTextureHeader, bounds the allocation.
  const std::uint64_t count =
      std::min<std::uint64_t>((metadataEnd - kLevelTableEntriesOffset) / kPackedLevelEntrySize, header.levels);
  table.resize(static_cast<std::size_t>(count));
  for (std::size_t level = 0; level < table.size(); ++level) {
    const std::uint8_t* at = bytes + kLevelTableEntriesOffset + level * kPackedLevelEntrySize;
    table[level].offset = U32(at);
    table[level].packedSize = U32(at + 4);
    table[level].unpackedSize = U32(at + 8);
  }
  return table;
}

}  // namespace

TextureContainer DetectTextureContainer(const std::uint8_t* bytes, std::uint64_t length) {
  if (!bytes || length == 0) return TextureContainer::Unknown;
  const TextureContainer pvr = DetectPvrContainer(bytes, length);
  if (pvr != TextureContainer::Unknown) return pvr;
  std::uint32_t w = 0, h = 0, c = 0;
  return PictureInfo(bytes, length, w, h, c) ? TextureContainer::Picture : TextureContainer::Unknown;
}

bool ReadTextureSource(const std::uint8_t* bytes, std::uint64_t length, TextureSource& source) {
  // Reset first, so a failed read leaves nothing of an earlier file in a reused source.
  source = TextureSource{};
  if (!bytes || length == 0) return false;
  source.container = DetectPvrContainer(bytes, length);
  if (source.container == TextureContainer::Unknown) {
    std::uint32_t w = 0, h = 0, c = 0;
    if (!PictureInfo(bytes, length, w, h, c)) return false;
    // For a picture just the container, the size and the component count are filled in; the other
    // header fields keep their defaults.
    source.container = source.header.container = TextureContainer::Picture;
    source.header.width = w;
    source.header.height = h;
    source.components = c;
    return true;
  }
  // Success means that the fields were read, not that they are within limits or that the format is
  // known: see TextureHeaderSane and formatKnown.
  if (!ParseTextureHeader(bytes, length, source.container, source.header)) return false;
  if (source.container == TextureContainer::Pvr3Packed)
    source.levelTable = ReadLevelTable(bytes, length, source.header);
  return true;
}

bool MapLegacyPixelType(std::uint32_t flags, std::uint8_t& format, bool& hasAlpha) {
  // Only the PVRTC cases use this flag. For the other types the low byte of the flags settles
  // alpha by itself.
  const bool pvrtcAlpha = (flags & kPvrLegacyAlphaFlag) != 0;
  TextureFormat f;
  bool alpha;
  switch (flags & 0xFF) {
    case 0x10:
      f = TextureFormat::RGBA_4444;
      alpha = true;
      break;
    case 0x11:
      f = TextureFormat::RGBA_5551;
      alpha = true;
      break;
    case 0x12:
      f = TextureFormat::RGBA_8888;
      alpha = true;
      break;
    case 0x1A:
      f = TextureFormat::BGRA_8888;
      alpha = true;
      break;
    case 0x13:
      f = TextureFormat::RGB_565;
      alpha = false;
      break;
    case 0x15:
      f = TextureFormat::RGB_888;
      alpha = false;
      break;
    case 0x16:
      f = TextureFormat::I_8;
      alpha = false;
      break;
    case 0x1B:
      f = TextureFormat::A_8;
      alpha = true;
      break;
    case 0x17:
      f = TextureFormat::AI_88;
      alpha = true;
      break;
    case 0x0C:
    case 0x18:
      f = TextureFormat::PVRTC2;
      alpha = pvrtcAlpha;
      break;
    case 0x0D:
    case 0x19:
      f = TextureFormat::PVRTC4;
      alpha = pvrtcAlpha;
      break;
    case 0x36:
      f = TextureFormat::ETC;
      alpha = false;
      break;
    default:
      // An unknown type returns before either output is written, so both keep the caller's values.
      return false;
  }
  format = ToId(f);
  hasAlpha = alpha;
  return true;
}

bool MapPvr3PixelFormat(std::uint64_t pixelFormat, std::uint8_t& format, bool& hasAlpha) {
  TextureFormat f;
  bool alpha;
  // For uncompressed formats the low four bytes are the channel letters and the high four their
  // bit widths, first channel lowest. 0x0005060500626772 reads as 'r', 'g', 'b' with 5, 6 and 5
  // bits, hence RGB_565.
  switch (pixelFormat) {
    case 0x0404040461626772ull:
      f = TextureFormat::RGBA_4444;
      alpha = true;
      break;
    case 0x0105050561626772ull:
      f = TextureFormat::RGBA_5551;
      alpha = true;
      break;
    case 0x0808080861626772ull:
      f = TextureFormat::RGBA_8888;
      alpha = true;
      break;
    case 0x0808080861726762ull:
      f = TextureFormat::BGRA_8888;
      alpha = true;
      break;
    case 0x0005060500626772ull:
      f = TextureFormat::RGB_565;
      alpha = false;
      break;
    case 0x0008080800626772ull:
      f = TextureFormat::RGB_888;
      alpha = false;
      break;
    case 0x0000000800000069ull:
      f = TextureFormat::I_8;
      alpha = false;
      break;
    case 0x0000000800000061ull:
      f = TextureFormat::A_8;
      alpha = true;
      break;
    case 0x0000080800006961ull:
      f = TextureFormat::AI_88;
      alpha = true;
      break;
    // With a zero high half the value is a plain format number, used for the compressed formats.
    // PVRTC has separate numbers with and without alpha, so no flag is needed as in the legacy
    // header.
    case 0:
      f = TextureFormat::PVRTC2;
      alpha = false;
      break;
    case 1:
      f = TextureFormat::PVRTC2;
      alpha = true;
      break;
    case 2:
      f = TextureFormat::PVRTC4;
      alpha = false;
      break;
    case 3:
      f = TextureFormat::PVRTC4;
      alpha = true;
      break;
    case 6:
      f = TextureFormat::ETC;
      alpha = false;
      break;
    case 11:
      f = TextureFormat::DXT5;
      alpha = true;
      break;
    case 9:
      f = TextureFormat::DXT3;
      alpha = true;
      break;
    case 7:
      f = TextureFormat::DXT1;
      alpha = true;
      break;
    default:
      return false;
  }
  format = ToId(f);
  hasAlpha = alpha;
  return true;
}

bool ParseTextureHeader(const std::uint8_t* bytes, std::uint64_t length, TextureContainer container,
                        TextureHeader& header) {
  if (!bytes || length < kPvrHeaderSize) return false;
  header = TextureHeader{};
  header.container = container;
  if (container == TextureContainer::PvrLegacy) {
    // The legacy field counts the levels below the top one, while the version 3 field further down
    // includes the top. A 256 x 256 texture with a full chain stores 8 here and 9 there; both end
    // as extraLevels 8 and levels 9.
    const std::uint32_t mips = U32(bytes + 12);
    const std::uint32_t flags = U32(bytes + 16);
    header.height = U32(bytes + 4);
    header.width = U32(bytes + 8);
    header.hasMips = mips != 0;
    header.cube = (flags & kPvrLegacyCubeFlag) != 0;
    header.extraLevels = mips;
    header.faces = U32(bytes + 48);
    header.dataStart = kPvrHeaderSize;
    header.formatKnown = MapLegacyPixelType(flags, header.format, header.hasAlpha);
  } else {
    const std::uint32_t mips = U32(bytes + 44);
    header.height = U32(bytes + 24);
    header.width = U32(bytes + 28);
    header.faces = U32(bytes + 40);
    header.hasMips = mips > 1;
    header.cube = header.faces > 1;
    header.extraLevels = mips == 0 ? 0 : mips - 1;
    header.metadataSize = U32(bytes + 48);
    // Widened before the addition, so a huge metadata size cannot wrap round to a small offset.
    header.dataStart = static_cast<std::uint64_t>(kPvrHeaderSize) + header.metadataSize;
    header.formatKnown = MapPvr3PixelFormat(U64(bytes + 8), header.format, header.hasAlpha);
  }
  // The cap keeps extraLevels + 1 from wrapping to 0 at 0xFFFFFFFF and limits the size of the
  // level table.
  header.levels = header.extraLevels >= kMaxTextureLevels * 2 ? kMaxTextureLevels * 2 : header.extraLevels + 1;
  return true;
}

bool TextureHeaderSane(const TextureHeader& header) {
  if (header.width == 0 || header.height == 0) return false;
  if (header.width > kMaxTextureSide || header.height > kMaxTextureSide) return false;
  // Tests extraLevels because levels has been capped and no longer shows the file's real count.
  if (header.extraLevels >= kMaxTextureLevels) return false;
  if (header.faces == 0 || header.faces > kMaxTextureFaces) return false;
  // A cube must have the full set of faces; a partial one is refused.
  if (header.cube && header.faces != kMaxTextureFaces) return false;
  return true;
}

TextureLevelReader::TextureLevelReader(const std::uint8_t* file, std::uint64_t length, const TextureHeader& header,
                                       const std::vector<PackedLevelEntry>& levelTable)
    : file_(file), length_(length), header_(header), levelTable_(levelTable), next_(header.dataStart) {}

std::uint32_t TextureLevelReader::LevelWidth(std::uint32_t level) const {
  // Shifting a 32-bit value by 32 or more is undefined, hence the guard. Sides never fall below 1:
  // a width of 100 gives 12 at level 3 and 1 at level 7.
  return level >= 32 ? 1 : std::max<std::uint32_t>(header_.width >> level, 1);
}

std::uint32_t TextureLevelReader::LevelHeight(std::uint32_t level) const {
  return level >= 32 ? 1 : std::max<std::uint32_t>(header_.height >> level, 1);
}

std::uint64_t TextureLevelReader::LevelSize(std::uint32_t level) const {
  return TextureLevelSize(header_.format, LevelWidth(level), LevelHeight(level));
}

// For unpacked files the position is a running one: level and face only determine the size, so
// callers must ask for each face once, in the order the file stores them. With 4 x 4 RGBA_8888
// data, level 0 starts at dataStart and level 1 is 64 bytes further on. The returned pointer lies
// in the file's bytes, which must outlive its use.
bool TextureLevelReader::Face(std::uint32_t level, std::uint32_t face, const std::uint8_t*& data, std::uint64_t& size) {
  size = LevelSize(level);
  if (size == 0) return false;
  if (header_.container == TextureContainer::Pvr3Packed) {
    (void)face;
    return Packed(level, data, size);
  }
  const std::uint64_t start = next_;
  next_ = start + size;  // the next face follows this one even when this one is cut off
  // Comparing with the bytes left, after start is known to be inside the file, avoids a sum that
  // could overflow.
  if (start > length_ || size > length_ - start) return false;
  data = file_ + start;
  return true;
}

// Levels can be asked for in any order here, since each has its own table entry. The returned
// pointer refers to the reader's buffer and holds only until another level is unpacked.
bool TextureLevelReader::Packed(std::uint32_t level, const std::uint8_t*& data, std::uint64_t& size) {
  if (unpackedLevel_ == level) {  // further faces of a cube level share the level's entry
    data = unpacked_.data();
    return true;
  }
  // Forgotten before any check can fail, so a buffer left half written by a failed decode is not
  // served as a finished level later.
  unpackedLevel_ = ~0u;
  if (level >= levelTable_.size()) return false;
  const PackedLevelEntry& entry = levelTable_[level];
  // The table must agree with the size computed from the header, because the caller relies on that
  // size for the data it gets.
  if (entry.unpackedSize != size) return false;
  // Entry offsets count from the end of the metadata, not from the start of the file.
  const std::uint64_t start = header_.dataStart + entry.offset;
  if (start > length_ || entry.packedSize > length_ - start) return false;
  unpacked_.assign(size, 0);
  if (!Lz4DecodeBlock(file_ + start, entry.packedSize, unpacked_.data(), size)) return false;
  unpackedLevel_ = level;
  data = unpacked_.data();
  return true;
}

}  // namespace kiv::video
