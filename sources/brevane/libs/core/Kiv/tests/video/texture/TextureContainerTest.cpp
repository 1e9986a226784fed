// Texture containers: detection, headers, the format table and the level walk over hostile bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "testkit/PvrWriter.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"
#include "video/texture/TextureContainer.h"
#include "video/texture/TextureFormat.h"

namespace {

using namespace kiv::video;
using testkit::Bytes;
using testkit::Pvr3Spec;
using testkit::PvrLegacySpec;

// The byte count stands apart from the name and from the level size: ids 34 and 47 have bytes but
// an empty name, and AI_88 has a name but 0 bytes, although TextureLevelSize still counts two
// bytes a pixel for it.
TEST(TextureFormatTable, NamesAndBytes) {
  struct Case {
    std::uint32_t id;
    const char* name;
    std::uint32_t bytes;
  };
  const Case cases[] = {{0, "RGBA_4444", 2},
                        {2, "RGBA_8888", 4},
                        {3, "BGRA_8888", 4},
                        {5, "RGB_888", 3},
                        {6, "I_8", 0},
                        {7, "A_8", 1},
                        {8, "AI_88", 0},
                        {9, "PVRTC2", 0},
                        {12, "", 0},
                        {19, "DEPTH_HALF", 2},
                        {21, "DEPTH_STENCIL", 4},
                        {23, "RGB_32F", 12},
                        {29, "RGB_16F", 6},
                        {34, "", 16},
                        {36, "RG_32I", 8},
                        {47, "", 6},
                        {49, "R_16UI", 2},
                        {50, "", 0},
                        {255, "", 0}};
  // The id goes into each failure message, since the rows are not indexed by id and a bare
  // mismatch would not tell which format broke.
  for (const Case& c : cases) {
    EXPECT_STREQ(TextureFormatName(c.id), c.name) << c.id;
    EXPECT_EQ(TextureFormatBytes(c.id), c.bytes) << c.id;
  }
}

// DEPTH_FULL shows what the second argument changes: true gives the sized float format, false the
// unsized depth format with 32-bit unsigned integers. The last three calls check the refusal only
// and say nothing about what the row holds afterwards.
TEST(TextureFormatTable, UploadRowsFollowTheContextVersion) {
  TextureUploadRow row;
  ASSERT_TRUE(TextureUploadParameters(ToId(TextureFormat::BGRA_8888), false, false, row));
  EXPECT_EQ(row.internalFormat, static_cast<std::uint32_t>(GL_RGBA));
  EXPECT_EQ(row.pixelFormat, 0x80E1u);
  ASSERT_TRUE(TextureUploadParameters(ToId(TextureFormat::DEPTH_FULL), true, false, row));
  EXPECT_EQ(row.internalFormat, static_cast<std::uint32_t>(GL_DEPTH_COMPONENT32F));
  EXPECT_EQ(row.pixelType, static_cast<std::uint32_t>(GL_FLOAT));
  ASSERT_TRUE(TextureUploadParameters(ToId(TextureFormat::DEPTH_FULL), false, false, row));
  EXPECT_EQ(row.internalFormat, static_cast<std::uint32_t>(GL_DEPTH_COMPONENT));
  EXPECT_EQ(row.pixelType, static_cast<std::uint32_t>(GL_UNSIGNED_INT));
  ASSERT_TRUE(TextureUploadParameters(ToId(TextureFormat::RG_16F), false, false, row));
  EXPECT_EQ(row.pixelType, 0x140Bu);
  EXPECT_FALSE(TextureUploadParameters(ToId(TextureFormat::AI_88), false, false, row));
  EXPECT_FALSE(TextureUploadParameters(ToId(TextureFormat::PVRTC4), false, false, row));
  EXPECT_FALSE(TextureUploadParameters(50, false, false, row));
}

// A row's index is not its format id. Without BGRA_8888 index 3 already holds format 4, and
// further gaps widen the shift until index 44 holds format 49, so code that looks up a row has to
// go by its format field.
TEST(TextureFormatTable, ProcessWideTableRows) {
  const auto& table = GLES20Texture::FormatTable();
  ASSERT_EQ(table.size(), 45u);
  EXPECT_EQ(table[0].format, 0);
  EXPECT_EQ(table[3].format, 4);  // BGRA_8888 has no row here
  EXPECT_EQ(table[7].format, 8);  // AI_88: zeros
  EXPECT_EQ(table[7].internalFormat, 0u);
  EXPECT_EQ(table[11].format, 13);
  EXPECT_EQ(table[14].format, 19);
  EXPECT_EQ(table[14].pixelType, static_cast<std::uint32_t>(GL_UNSIGNED_SHORT));
  EXPECT_EQ(table.back().format, 49);
  EXPECT_EQ(table.back().bitsPerPixel, 16u);
}

TEST(TextureFormatTable, LevelSizes) {
  struct Case {
    TextureFormat f;
    std::uint32_t w, h;
    std::uint64_t bytes;
  };
  // PVRTC never takes less than 2 x 2 blocks of 8 bytes, hence 32 bytes for a single pixel. ETC
  // and DXT round up to 4 x 4 blocks: 5 x 5 in DXT1 is 2 x 2 blocks of 8 bytes, 32 in all.
  // DEPTH_HALF yields 0 here although the format table gives it two bytes a pixel. The last row is
  // 2^34 bytes, which a 32-bit product would turn into 0.
  const Case cases[] = {
      {TextureFormat::PVRTC4, 1, 1, 32},
      {TextureFormat::PVRTC2, 1, 1, 32},
      {TextureFormat::PVRTC2, 64, 64, 1024},
      {TextureFormat::PVRTC4, 64, 64, 2048},
      {TextureFormat::ETC, 1, 1, 8},
      {TextureFormat::ETC, 16, 8, 64},
      {TextureFormat::DXT1, 2, 2, 8},
      {TextureFormat::DXT1, 5, 5, 32},
      {TextureFormat::DXT5, 4, 4, 16},
      {TextureFormat::RGBA_8888, 3, 5, 60},
      {TextureFormat::RGB_888, 3, 5, 45},
      {TextureFormat::AI_88, 3, 5, 30},
      {TextureFormat::A_8, 3, 5, 15},
      {TextureFormat::DEPTH_HALF, 4, 4, 0},
      {TextureFormat::RGBA_8888, 65536, 65536, 17179869184ull},
  };
  for (const Case& c : cases) EXPECT_EQ(TextureLevelSize(ToId(c.f), c.w, c.h), c.bytes) << int(ToId(c.f));
  // The raw size is 0 for BGRA_8888 although TextureFormatBytes gives it four bytes, so callers
  // cannot swap one function for the other.
  EXPECT_EQ(TextureRawLevelSize(ToId(TextureFormat::BGRA_8888), 4, 4), 0u);
}

TEST(TextureContainers, DetectionNeedsMoreThanAHeader) {
  Bytes file = testkit::WritePvr3(Pvr3Spec{}, {Bytes(4, 7)});
  EXPECT_EQ(DetectTextureContainer(file.data(), file.size()), TextureContainer::Pvr3);
  // 52 bytes: the header alone is not a PVR file and is no picture either.
  EXPECT_EQ(DetectTextureContainer(file.data(), 52), TextureContainer::Unknown);
  Bytes legacy = testkit::WritePvrLegacy(PvrLegacySpec{}, {Bytes(4, 1)});
  EXPECT_EQ(DetectTextureContainer(legacy.data(), legacy.size()), TextureContainer::PvrLegacy);
  Bytes packed = testkit::WritePvr3Packed(Pvr3Spec{}, {Bytes(4, 1)});
  EXPECT_EQ(DetectTextureContainer(packed.data(), packed.size()), TextureContainer::Pvr3Packed);
  // Byte 44 starts the tag of the legacy header. Changing that one byte is enough to lose the
  // detection, even though the size and all other fields still fit.
  legacy[44] = 'X';
  EXPECT_EQ(DetectTextureContainer(legacy.data(), legacy.size()), TextureContainer::Unknown);
  EXPECT_EQ(DetectTextureContainer(nullptr, 0), TextureContainer::Unknown);
}

TEST(TextureContainers, PixelFormatMapping) {
  struct Case {
    std::uint64_t v3;
    TextureFormat f;
    bool alpha;
  };
  // A PVR 3 pixel format with a non-zero upper half spells out its channels: the low four bytes
  // are their names, lowest byte first, and the high four bytes their bit counts in the same
  // order. 0x0005060500626772 reads r, g, b with 5, 6 and 5 bits. With the upper half zero the
  // value is a plain index of a compressed format, where PVRTC uses separate indices with and
  // without alpha.
  const Case v3[] = {{0x0404040461626772ull, TextureFormat::RGBA_4444, true},
                     {0x0808080861726762ull, TextureFormat::BGRA_8888, true},
                     {0x0005060500626772ull, TextureFormat::RGB_565, false},
                     {0x0000080800006961ull, TextureFormat::AI_88, true},
                     {0, TextureFormat::PVRTC2, false},
                     {1, TextureFormat::PVRTC2, true},
                     {2, TextureFormat::PVRTC4, false},
                     {3, TextureFormat::PVRTC4, true},
                     {6, TextureFormat::ETC, false},
                     {7, TextureFormat::DXT1, true},
                     {11, TextureFormat::DXT5, true}};
  for (const Case& c : v3) {
    // Both outputs start at values the case does not expect, so a mapping that returns true
    // without writing them fails.
    std::uint8_t f = 0xFF;
    bool a = !c.alpha;
    ASSERT_TRUE(MapPvr3PixelFormat(c.v3, f, a)) << c.v3;
    EXPECT_EQ(f, ToId(c.f));
    EXPECT_EQ(a, c.alpha);
  }
  std::uint8_t f = 0;
  bool a = false;
  // The last value has a zero where the name of the red channel would be; a near match of RGBA
  // must be refused as well.
  for (std::uint64_t unread : {4ull, 5ull, 8ull, 10ull, 0x0808080861626700ull})
    EXPECT_FALSE(MapPvr3PixelFormat(unread, f, a));
  // The low byte picks the format and 0x8000 marks alpha. The next call leaves that bit out and
  // expects false, which also shows that the flag from this call is overwritten.
  ASSERT_TRUE(MapLegacyPixelType(0x18 | 0x8000, f, a));
  EXPECT_EQ(f, ToId(TextureFormat::PVRTC2));
  EXPECT_TRUE(a);
  ASSERT_TRUE(MapLegacyPixelType(0x0D, f, a));
  EXPECT_EQ(f, ToId(TextureFormat::PVRTC4));
  EXPECT_FALSE(a);
  ASSERT_TRUE(MapLegacyPixelType(0x36, f, a));
  EXPECT_EQ(f, ToId(TextureFormat::ETC));
  EXPECT_FALSE(MapLegacyPixelType(0x14, f, a));
}

TEST(TextureContainers, HeaderFields) {
  PvrLegacySpec legacy;
  legacy.width = 8;
  legacy.height = 4;
  // A legacy header counts only the levels below the top one, so 0 means one level. The PVR 3
  // count further down includes the top level: 10 gives 9 extra levels.
  legacy.mipCount = 0;
  legacy.flags = 0x13 | 0x1000;
  legacy.surfaces = 6;
  // RGB_565 takes two bytes a pixel, so each of the six 8 x 4 faces needs 64 bytes.
  Bytes file = testkit::WritePvrLegacy(legacy, {Bytes(6 * 64, 0)});
  TextureHeader h;
  ASSERT_TRUE(ParseTextureHeader(file.data(), file.size(), TextureContainer::PvrLegacy, h));
  EXPECT_EQ(h.width, 8u);
  EXPECT_EQ(h.height, 4u);
  EXPECT_FALSE(h.hasMips);
  EXPECT_TRUE(h.cube);
  EXPECT_EQ(h.faces, 6u);
  EXPECT_EQ(h.levels, 1u);
  EXPECT_EQ(h.format, ToId(TextureFormat::RGB_565));
  EXPECT_TRUE(TextureHeaderSane(h));

  Pvr3Spec v3;
  v3.width = 512;
  v3.height = 256;
  v3.mipCount = 10;
  Bytes f3 = testkit::WritePvr3(v3, {}, Bytes(16, 0));
  // The header is reused from the cube file above, so the parser must reset the cube flag and not
  // only set it. The file has no level data and its metadata is all zeros, yet parsing succeeds:
  // contents are checked later, when levels are read.
  ASSERT_TRUE(ParseTextureHeader(f3.data(), f3.size(), TextureContainer::Pvr3Packed, h));
  EXPECT_TRUE(h.hasMips);
  EXPECT_FALSE(h.cube);
  EXPECT_EQ(h.extraLevels, 9u);
  EXPECT_EQ(h.levels, 10u);
  // The fixed header takes 52 bytes and the metadata 16, so level data begins at 68. One byte less
  // than the fixed header, 51, is refused below.
  EXPECT_EQ(h.dataStart, 68u);
  EXPECT_FALSE(ParseTextureHeader(f3.data(), 51, TextureContainer::Pvr3, h));
}

TEST(TextureContainers, HostileHeadersAreNotSane) {
  TextureHeader h;
  h.width = h.height = 4;
  h.faces = 1;
  h.levels = 1;
  // The base header has to pass first. Every case below then changes it in one respect, so a
  // refusal can only come from that change.
  EXPECT_TRUE(TextureHeaderSane(h));
  TextureHeader bad = h;
  bad.faces = 0;
  EXPECT_FALSE(TextureHeaderSane(bad));
  bad = h;
  bad.faces = 0xFFFFFFFFu;
  EXPECT_FALSE(TextureHeaderSane(bad));
  bad = h;
  bad.cube = true;
  bad.faces = 2;
  EXPECT_FALSE(TextureHeaderSane(bad));
  bad = h;
  bad.width = 0;
  EXPECT_FALSE(TextureHeaderSane(bad));
  bad = h;
  bad.height = 0x80000000u;
  EXPECT_FALSE(TextureHeaderSane(bad));
  bad = h;
  // Adding the top level to this count in 32 bits would wrap to 0. The levels field stays at 1
  // here, so the refusal must come from extraLevels itself.
  bad.extraLevels = 0xFFFFFFFFu;
  EXPECT_FALSE(TextureHeaderSane(bad));
}

// Reads every face of a file through the level reader; the bytes per level or an empty vector
// for a corrupted level.
std::vector<Bytes> ReadAll(const Bytes& file) {
  TextureSource source;
  // An ASSERT cannot be used in a function that returns a value. It also means that callers may
  // pass only files whose source opens; damage has to show up level by level.
  EXPECT_TRUE(ReadTextureSource(file.data(), file.size(), source));
  const TextureHeader& h = source.header;
  TextureLevelReader reader(file.data(), file.size(), h, source.levelTable);
  std::vector<Bytes> out;
  for (std::uint32_t level = 0; level < h.levels; ++level) {
    Bytes all;
    bool ok = true;
    for (std::uint32_t face = 0; face < h.faces; ++face) {
      const std::uint8_t* data = nullptr;
      std::uint64_t size = 0;
      // One unreadable face discards the whole level, including faces already gathered, while
      // later levels are still tried.
      if (!reader.Face(level, face, data, size)) {
        ok = false;
        break;
      }
      all.insert(all.end(), data, data + size);
    }
    // A failed level keeps its place as an empty entry, so an index in the result is always the
    // level number.
    out.push_back(ok ? all : Bytes());
  }
  return out;
}

TEST(TextureContainers, LevelsReadBackExactlyInEveryContainer) {
  // 8x4 RGBA: levels 128, 32, 8, 4 bytes.
  std::vector<Bytes> levels;
  // Format id 2 is RGBA_8888. The sizes run 8x4, 4x2, 2x1, 1x1; without the lower bound of 1 the
  // height of the last level would be 4 >> 3 = 0.
  for (std::uint32_t i = 0; i < 4; ++i)
    levels.push_back(testkit::PatternBytes(TextureLevelSize(2, std::max(8u >> i, 1u), std::max(4u >> i, 1u)), i + 1));
  Pvr3Spec v3;
  v3.width = 8;
  v3.height = 4;
  v3.mipCount = 4;
  PvrLegacySpec legacy;
  legacy.width = 8;
  legacy.height = 4;
  legacy.mipCount = 3;
  for (const Bytes& file : {testkit::WritePvr3(v3, levels), testkit::WritePvr3Packed(v3, levels),
                            testkit::WritePvrLegacy(legacy, levels)}) {
    EXPECT_EQ(ReadAll(file), levels);
  }
}

TEST(TextureContainers, CubeFacesFollowEachOther) {
  Pvr3Spec v3;
  v3.width = v3.height = 2;
  v3.faces = 6;
  v3.mipCount = 2;
  // A 2 x 2 face takes 16 bytes and a 1 x 1 face 4. All six faces of a level are stored together
  // before the next level starts, which is the order ReadAll joins them in.
  std::vector<Bytes> levels = {testkit::PatternBytes(6 * 16, 1), testkit::PatternBytes(6 * 4, 2)};
  EXPECT_EQ(ReadAll(testkit::WritePvr3(v3, levels)), levels);
}

TEST(TextureContainers, TruncatedLevelsAreCorruptButEarlierOnesRead) {
  Pvr3Spec v3;
  v3.width = v3.height = 4;
  v3.mipCount = 3;
  std::vector<Bytes> levels = {testkit::PatternBytes(64, 1), testkit::PatternBytes(16, 2), testkit::PatternBytes(4, 3)};
  Bytes file = testkit::WritePvr3(v3, levels);
  // The levels take 64 + 16 + 4 bytes, so dropping one byte touches only the last. The header
  // still announces three levels, and the loss appears when the third is read.
  file.pop_back();
  std::vector<Bytes> read = ReadAll(file);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], levels[0]);
  EXPECT_EQ(read[1], levels[1]);
  EXPECT_TRUE(read[2].empty());
}

TEST(TextureContainers, HostilePackedTablesAreRefused) {
  Pvr3Spec v3;
  v3.width = v3.height = 4;
  v3.mipCount = 1;
  const Bytes level = testkit::PatternBytes(64, 9);
  const Bytes packed = testkit::Lz4Pack(level);
  const auto n = static_cast<std::uint32_t>(packed.size());
  struct Case {
    const char* what;
    testkit::PackedEntry entry;
  };
  // An entry holds offset, packed size and unpacked size. The first two rows use values near 2^32,
  // where a 32-bit sum of offset and size can wrap back into the file. The unpacked size must be
  // exactly 4 x 4 x 4 = 64.
  const Case cases[] = {
      {"offset past the end", {0xFFFFFFF0u, n, 64}}, {"packed size past the end", {0, 0xFFFFFFFFu, 64}},
      {"packed size one short", {0, n - 1, 64}},     {"wrong unpacked size", {0, n, 63}},
      {"huge unpacked size", {0, n, 0xFFFFFFFFu}},
  };
  for (const Case& c : cases) {
    Bytes file = testkit::WritePvr3PackedRaw(v3, {c.entry}, packed);
    std::vector<Bytes> read = ReadAll(file);
    ASSERT_EQ(read.size(), 1u) << c.what;
    EXPECT_TRUE(read[0].empty()) << c.what;
  }
  // The table itself reaching past the metadata (mip count 3, one entry).
  v3.mipCount = 3;
  v3.width = v3.height = 4;
  // Three levels are announced but the table describes one: level 0 still reads, and level 1 must
  // not take its entry from the bytes behind the table.
  Bytes file = testkit::WritePvr3PackedRaw(v3, {{0, n, 64}}, packed);
  std::vector<Bytes> read = ReadAll(file);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0], level);
  EXPECT_TRUE(read[1].empty());
  // Metadata that is not the engine's level table: no level loads.
  v3.mipCount = 1;
  // The payload is the same valid packed data as above, so only the 20 bytes of metadata can make
  // the level fail.
  Bytes foreign = testkit::WritePvr3(v3, {packed}, Bytes(20, 0x41));
  EXPECT_TRUE(ReadAll(foreign)[0].empty());
  // A metadata size reaching past the file.
  Bytes cut = testkit::WritePvr3Packed(v3, {level});
  // Bytes 48 to 51 are the last header field, the metadata size in little-endian order; they
  // become 0x7FFFFFFF.
  cut[48] = 0xFF;
  cut[49] = 0xFF;
  cut[50] = 0xFF;
  cut[51] = 0x7F;
  EXPECT_TRUE(ReadAll(cut)[0].empty());
}

}  // namespace

namespace {

TEST(TextureContainers, JpegWithOversizedHuffmanTableIsRefused) {
  // A DHT segment whose 16 code counts add up to 16 x 255: the picture library would write past
  // its tables; the reader refuses the picture before the library sees it.
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x10, 0x13, 0x00};
  // The declared length 0x1013 is 4115: 19 bytes for length, table id and counts, leaving 4096 for
  // symbols. The 4080 codes therefore fit the declared segment, and checking the counts against
  // its length alone would let them through.
  for (int i = 0; i < 16; ++i) jpeg.push_back(0xFF);
  jpeg.resize(jpeg.size() + 64, 0xB0);
  std::uint32_t w = 0, h = 0, c = 0;
  EXPECT_FALSE(kiv::video::PictureInfo(jpeg.data(), jpeg.size(), w, h, c));
  EXPECT_EQ(kiv::video::DetectTextureContainer(jpeg.data(), jpeg.size()), kiv::video::TextureContainer::Unknown);
  std::vector<std::uint8_t> pixels;
  EXPECT_FALSE(kiv::video::DecodePicture(jpeg.data(), jpeg.size(), pixels, w, h, c));
  // Many table markers are refused too (the check stays linear).
  Bytes many = {0xFF, 0xD8};
  // A length of 2 covers just the length field itself, so these segments carry no table.
  for (int i = 0; i < 100; ++i) many.insert(many.end(), {0xFF, 0xC4, 0x00, 0x02});
  EXPECT_FALSE(kiv::video::PictureInfo(many.data(), many.size(), w, h, c));
}

}  // namespace
