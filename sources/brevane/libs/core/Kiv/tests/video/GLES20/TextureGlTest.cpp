// Textures on a real headless OpenGL ES context: file containers, pictures, created textures,
// sampling state and memory sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "testkit/GlDriverTest.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/PvrWriter.h"
#include "thread/Job.h"
#include "thread/Thread.h"
#include "video/GLES20/GlApi.h"
#include "video/texture/TextureFormat.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

using namespace kiv::video;
using kiv::SizeU32;
using kiv::String;
using testkit::Bytes;
using testkit::Pvr3Spec;
using testkit::PvrLegacySpec;
namespace glcalls = kiv::video::glcalls;

// The byte count is narrowed to 32 bits, so a test file has to stay below 4 GiB. An empty vector
// gives a stream of size 0, which the refusal test uses as its "empty" case.
std::unique_ptr<kiv::IStream> Stream(const Bytes& bytes) {
  return std::make_unique<kiv::MemoryStream>(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Builds a mip chain by halving both sides per level and stopping at 1, since a plain shift would
// reach 0 on the shorter side first. RgbaLevels(8, 4, 4) gives 8x4, 4x2, 2x1 and 1x1, that is 128,
// 32, 8 and 4 bytes. The second pattern argument differs per level, so a level uploaded in the
// wrong place shows up on read back. The count must stay below 33, because shifting a 32-bit value
// by 32 is undefined.
std::vector<Bytes> RgbaLevels(std::uint32_t width, std::uint32_t height, std::uint32_t count) {
  std::vector<Bytes> levels;
  for (std::uint32_t i = 0; i < count; ++i) {
    levels.push_back(testkit::PatternBytes(
        TextureLevelSize(ToId(TextureFormat::RGBA_8888), std::max(width >> i, 1u), std::max(height >> i, 1u)), i + 3));
  }
  return levels;
}

// A file that cannot be opened gives an empty result and no error, so the caller has to check for
// emptiness before it uses the bytes.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GlTextures : public testkit::GlDriverTest {
 protected:
  // Runs the header stage only and leaves Load to the caller. The name and skip count are set
  // before ReadInfo because ReadInfo already clamps the skip count, and because log messages quote
  // the name. Returns null when ReadInfo refuses the bytes, so tests that expect a refusal build
  // their texture by hand.
  std::shared_ptr<GLES20Texture> FromBytes(const Bytes& bytes, const char* name = "t", std::uint32_t skip = 0) {
    auto texture = std::make_shared<GLES20Texture>();
    texture->name = String(name);
    texture->skipCount = skip;
    if (!texture->ReadInfo(Stream(bytes))) return nullptr;
    return texture;
  }
  // Level `level` of a loaded RGBA texture as the file stored it.
  Bytes Level(const GLES20Texture& texture, int level) {
    // The size here is the one after skipped levels, so level 0 means the first level that was
    // kept, not the first in the file. Both sides are held at 1 for the tail of a chain that is
    // not square.
    const std::uint32_t w = std::max(texture.size.width >> level, 1u), h = std::max(texture.size.height >> level, 1u);
    return ReadTexture(texture.GetTextureId(), w, h, level);
  }
};

// The same four levels go through three containers and must come back byte for byte, which shows
// that the container changes how the data is found but not what reaches GL.
TEST_F(GlTextures, GeneratedContainersLoadAndLevelsReadBackExactly) {
  const std::vector<Bytes> levels = RgbaLevels(8, 4, 4);
  Pvr3Spec v3;
  v3.width = 8;
  v3.height = 4;
  v3.mipCount = 4;
  PvrLegacySpec legacy;
  legacy.width = 8;
  legacy.height = 4;
  // The legacy header counts the levels below the top one, so 3 here describes the same four
  // levels as 4 does in the version 3 header.
  legacy.mipCount = 3;
  struct Case {
    const char* what;
    Bytes file;
    TextureContainer container;
  };
  const Case cases[] = {{"legacy", testkit::WritePvrLegacy(legacy, levels), TextureContainer::PvrLegacy},
                        {"version 3", testkit::WritePvr3(v3, levels), TextureContainer::Pvr3},
                        {"packed", testkit::WritePvr3Packed(v3, levels), TextureContainer::Pvr3Packed}};
  for (const Case& c : cases) {
    auto texture = FromBytes(c.file, c.what);
    ASSERT_NE(texture, nullptr) << c.what;
    EXPECT_EQ(texture->GetContainer(), c.container);
    // ReadInfo fills in the container and format but uploads nothing; the flag turns to 1 in Load.
    EXPECT_EQ(texture->loaded, 0);
    ASSERT_TRUE(texture->Load()) << c.what;
    EXPECT_EQ(texture->loaded, 1);
    EXPECT_EQ(texture->fileInfo.format, ToId(TextureFormat::RGBA_8888));
    EXPECT_EQ(texture->fileInfo.hasMips, 1);
    EXPECT_EQ(texture->fileBacked, 1);
    // Sum of the chain at four bytes a texel: 8x4, 4x2, 2x1 and 1x1 make 172 bytes.
    EXPECT_EQ(texture->GetMemorySize(), 128u + 32u + 8u + 4u) << c.what;
    EXPECT_EQ(Level(*texture, 0), levels[0]) << c.what;
    // Framebuffers take other levels than 0 only on OpenGL ES 3.
    if (context_->ApiVersion() >= 3) {
      for (int level = 1; level < 4; ++level) EXPECT_EQ(Level(*texture, level), levels[level]) << c.what << level;
    }
  }
}

// A skip count larger than the file permits is clamped, not refused. The request for 20 on a
// ten-level file becomes 8, so file levels 8 and 9 remain and file level 8 turns into GL level 0.
TEST_F(GlTextures, SkipCountLeavesOutTopLevels) {
  Pvr3Spec v3;
  v3.width = 512;
  v3.height = 256;
  v3.mipCount = 10;
  const std::vector<Bytes> levels = RgbaLevels(512, 256, 10);
  auto texture = FromBytes(testkit::WritePvr3(v3, levels), "skip", 20);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->skipCount, 8u);  // clamped to keep 2 levels
  // The size follows the skip (512 >> 8 = 2, 256 >> 8 = 1), while the file info on the next line
  // keeps the full size from the header.
  EXPECT_EQ(texture->size, (SizeU32{2, 1}));
  EXPECT_EQ(texture->fileInfo.size, (SizeU32{512, 256}));
  ASSERT_TRUE(texture->Load());
  // Two levels remain: 2x1 takes 8 bytes and 1x1 takes 4.
  EXPECT_EQ(texture->GetMemorySize(), 8u + 4u);
  EXPECT_EQ(Level(*texture, 0), levels[8]);

  PvrLegacySpec legacy;
  legacy.width = legacy.height = 2;
  // Without mips there is no smaller level to fall back to, so the request for 5 ends as 0.
  auto plain = FromBytes(testkit::WritePvrLegacy(legacy, {Bytes(16, 1)}), "plain", 5);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->fileInfo.hasMips, 0);
  EXPECT_EQ(plain->skipCount, 0u);
}

TEST_F(GlTextures, CubeMapFacesLoad) {
  Pvr3Spec v3;
  v3.width = v3.height = 2;
  v3.faces = 6;
  Bytes faces;
  // Each face is four RGBA texels, 16 bytes. Red carries the face number and green the texel
  // number, so swapped faces and swapped texels can be told apart. The largest values, 5 * 40 =
  // 200 and 3 * 60 = 180, still fit a byte.
  for (int f = 0; f < 6; ++f) {
    for (int p = 0; p < 4; ++p) {
      for (std::uint8_t b : {std::uint8_t(f * 40), std::uint8_t(p * 60), std::uint8_t(200), std::uint8_t(255)}) {
        faces.push_back(b);
      }
    }
  }
  // The six faces go in as one level, stored one after the other, so the list has a single entry.
  auto texture = FromBytes(testkit::WritePvr3(v3, {faces}), "cube");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->fileInfo.cube, 1);
  ASSERT_TRUE(texture->Load());
  // GL numbers the six face targets consecutively from positive X, so adding f selects the face
  // whose bytes start at f * 16 in the file.
  for (std::uint32_t f = 0; f < 6; ++f) {
    const Bytes face(faces.begin() + f * 16, faces.begin() + (f + 1) * 16);
    EXPECT_EQ(ReadTexture(texture->GetTextureId(), 2, 2, 0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + f), face) << f;
  }
}

// A software decoder that paints each level one colour: PVRTC levels green, ETC levels blue.
class PaintingDecoder : public SoftwareTextureDecoder {
 public:
  // Writes green and alpha only. The test expects red and blue to read 0, so it depends on the
  // buffer arriving zeroed. The source size and the two-bit flag keep the values of the latest
  // call, which lets a test see which level came last. The texel count is computed in size_t so
  // that a large level does not wrap.
  bool DecodePvrtc(const std::uint8_t*, std::uint64_t sourceSize, std::uint32_t width, std::uint32_t height,
                   bool twoBit, std::uint8_t* rgba) override {
    ++calls;
    lastSourceSize = sourceSize;
    lastTwoBit = twoBit;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
      rgba[i * 4 + 1] = 255;
      rgba[i * 4 + 3] = 255;
    }
    return true;
  }
  // Shares the call counter with the PVRTC method but leaves the other recorded values alone, so
  // those still describe the latest PVRTC level.
  bool DecodeEtc1(const std::uint8_t*, std::uint64_t, std::uint32_t width, std::uint32_t height,
                  std::uint8_t* rgba) override {
    ++calls;
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
      rgba[i * 4 + 2] = 255;
      rgba[i * 4 + 3] = 255;
    }
    return true;
  }
  // Counts decoded levels, since a call handles one level.
  int calls = 0;
  std::uint64_t lastSourceSize = 0;
  bool lastTwoBit = false;
};

TEST_F(GlTextures, PvrtcTakesTheSoftwarePathAsRgbaLevels) {
  Disable(PVRTC_COMPRESSION);  // Mesa has none; this keeps the test honest elsewhere too
  PaintingDecoder decoder;
  GLES20Texture::SetSoftwareDecoder(&decoder);
  Pvr3Spec v3;
  v3.pixelFormat = 3;  // PVRTC 4 bits with alpha
  v3.width = v3.height = 16;
  v3.mipCount = 2;
  // At 4 bits a texel, 16x16 takes 128 bytes and 8x8 takes 32, so the two levels can be told apart
  // by size alone.
  const Bytes l0(TextureLevelSize(ToId(TextureFormat::PVRTC4), 16, 16), 0x55);
  const Bytes l1(TextureLevelSize(ToId(TextureFormat::PVRTC4), 8, 8), 0x66);
  testkit::LogCapture log;
  auto texture = FromBytes(testkit::WritePvr3(v3, {l0, l1}), "pvrtc");
  ASSERT_NE(texture, nullptr);
  // The file info keeps the stored format even though the texels end up as RGBA. Code that needs
  // the uploaded layout cannot rely on this field.
  EXPECT_EQ(texture->fileInfo.format, ToId(TextureFormat::PVRTC4));
  EXPECT_EQ(texture->fileInfo.hasAlpha, 1);
  ASSERT_TRUE(texture->Load());
  EXPECT_TRUE(log.Contains("Texture 'pvrtc' is not supported in hardware - will be decompressed."));
  EXPECT_EQ(decoder.calls, 2);
  EXPECT_FALSE(decoder.lastTwoBit);
  // The latest call had the size of level 1, so the levels are decoded from the top one down.
  EXPECT_EQ(decoder.lastSourceSize, l1.size());
  // Memory is counted for the decoded texels, not for the compressed file: 1024 + 256 = 1280 bytes
  // against 160 stored.
  EXPECT_EQ(texture->GetMemorySize(), 16u * 16u * 4u + 8u * 8u * 4u);
  const Bytes pixels = ReadTexture(texture->GetTextureId(), 16, 16);
  // The helper packs red in the lowest byte and alpha in the highest, so this value is opaque
  // green. Index 255 below is the last of the 256 texels.
  EXPECT_EQ(testkit::Rgba(pixels, 0), 0xFF00FF00u);
  EXPECT_EQ(testkit::Rgba(pixels, 255), 0xFF00FF00u);
}

// An undecodable level does not fail the load: Load returns true, one message appears per level,
// and the texels are zero. The 0xFF fill of the source makes it visible if file bytes were
// uploaded as they are.
TEST_F(GlTextures, DxtWithoutTheFeatureIsBlackWithAMessagePerLevel) {
  Disable(DXT_COMPRESSION);
  Pvr3Spec v3;
  v3.pixelFormat = 7;  // DXT1
  v3.width = v3.height = 8;
  v3.mipCount = 3;
  // DXT1 stores 4x4 blocks of 8 bytes. The 8x8 level has four blocks, and the 4x4 and 2x2 levels
  // need one whole block apiece.
  std::vector<Bytes> levels = {Bytes(32, 0xFF), Bytes(8, 0xFF), Bytes(8, 0xFF)};
  testkit::LogCapture log;
  auto texture = FromBytes(testkit::WritePvr3(v3, levels), "dxt");
  ASSERT_NE(texture, nullptr);
  ASSERT_TRUE(texture->Load());
  for (int level = 0; level < 3; ++level) {
    char line[128];
    std::snprintf(line, sizeof(line), "Cannot decompress mip level %d for texture 'dxt'. It will be black!!!", level);
    EXPECT_TRUE(log.Contains(line)) << line;
  }
  // The expected value is 0 in all four channels, so this "black" is also fully transparent.
  EXPECT_EQ(testkit::Rgba(ReadTexture(texture->GetTextureId(), 8, 8), 0), 0u);
}

// Refusal has two stages. Input that is not recognised fails in ReadInfo; a recognised header
// whose numbers do not fit the data passes ReadInfo, and the message is expected by the time Load
// returns. The flag in each case says which stage applies.
TEST_F(GlTextures, CorruptAndHostileFilesAreRefusedCleanly) {
  const Bytes level = testkit::PatternBytes(64, 1);
  Pvr3Spec v3;
  v3.width = v3.height = 4;
  struct Case {
    const char* what;
    Bytes file;
    bool readInfo;  // header accepted
    const char* line;
  };
  std::vector<Case> cases;
  {
    Bytes f = testkit::WritePvr3(v3, {level});
    // 60 bytes hold the whole 52-byte version 3 header but cut the 64-byte level short.
    f.resize(60);
    cases.push_back({"truncated level", f, true, "Texture file 'bad' is corrupted. Delete it and export it again."});
  }
  {
    Pvr3Spec huge = v3;
    // 64 bytes times 4294967295 faces is 274877906880, which does not fit 32 bits, so the size
    // check needs wider arithmetic.
    huge.faces = 0xFFFFFFFFu;
    cases.push_back({"face count", testkit::WritePvr3(huge, {level}), true,
                     "Texture file 'bad' is corrupted. Delete it and export it again."});
  }
  {
    Pvr3Spec huge = v3;
    // The header claims 4294967295 levels while the file holds the data of one.
    huge.mipCount = 0xFFFFFFFFu;
    cases.push_back({"mip count", testkit::WritePvr3(huge, {level}), true,
                     "Texture file 'bad' is corrupted. Delete it and export it again."});
  }
  {
    Pvr3Spec huge = v3;
    // 2^30 x 2^30 texels of 4 bytes make 2^62 bytes. Cut to 32 bits that product is 0, which would
    // look like a level that fits.
    huge.width = huge.height = 0x40000000u;
    cases.push_back({"size", testkit::WritePvr3(huge, {level}), true,
                     "Texture file 'bad' is corrupted. Delete it and export it again."});
  }
  {
    PvrLegacySpec legacy;
    legacy.width = legacy.height = 4;
    // A count of zero is treated as corruption and not as one surface.
    legacy.surfaces = 0;
    cases.push_back({"no surfaces", testkit::WritePvrLegacy(legacy, {level}), true,
                     "Texture file 'bad' is corrupted. Delete it and export it again."});
  }
  {
    const Bytes packed = testkit::Lz4Pack(level);
    // A table entry holds the offset, the packed size and the unpacked size. Here the offset
    // points almost 2 GiB past the start of a very small file.
    cases.push_back({"packed offset", testkit::WritePvr3PackedRaw(v3, {{0x7FFFFFF0u, 10, 64}}, packed), true,
                     "Texture file 'bad' is corrupted. Delete it and export it again."});
    cases.push_back(
        {"packed metadata size",
         [&] {
           Bytes f = testkit::WritePvr3PackedRaw(v3, {{0, static_cast<std::uint32_t>(packed.size()), 64}}, packed);
           // Bytes 48 to 51 of the header hold the metadata size, lowest byte first. Setting the
           // first and last of them claims at least 0x7F0000F0 bytes of metadata ahead of the
           // levels.
           f[48] = 0xF0;
           f[51] = 0x7F;
           return f;
         }(),
         true, "Texture file 'bad' is corrupted. Delete it and export it again."});
  }
  {
    Pvr3Spec odd = v3;
    odd.pixelFormat = 0x1234;
    cases.push_back(
        {"unknown pixel format", testkit::WritePvr3(odd, {level}), true, "WARNING: unknown texture format"});
  }
  cases.push_back({"garbage", Bytes(100, 0xAB), false, "Unknown file format 'bad' !!!!"});
  cases.push_back({"empty", Bytes(), false, "File 'bad' HAS SIZE ZERO !!!!"});
  {
    // A header with no level data after it already fails in ReadInfo, unlike the 60-byte file
    // above, which gets as far as Load.
    Bytes headerOnly = testkit::WritePvr3(v3, {});
    cases.push_back({"header only", headerOnly, false, "Unknown file format 'bad' !!!!"});
  }
  for (const Case& c : cases) {
    // A fresh capture per case matters: many cases expect the same line, and a shared log would
    // let one case's message satisfy the next.
    testkit::LogCapture log;
    auto texture = std::make_shared<GLES20Texture>();
    texture->name = String("bad");
    EXPECT_EQ(texture->ReadInfo(Stream(c.file)), c.readInfo) << c.what;
    if (c.readInfo) texture->Load();
    EXPECT_TRUE(log.Contains(c.line)) << c.what;
  }
}

// Loading a level of 512 x 512 x 4 = 1048576 bytes leaves the shared buffer at that size, while
// one of 1024 x 1024 x 4 = 4194304 bytes leaves it empty, so the limit lies between the two.
TEST_F(GlTextures, StagingBufferTakesSmallLevelsOnly) {
  // The buffer is static and may still hold another texture's level, so it is emptied first to
  // give the size checks a known start.
  GLES20Texture::TryLockUpload();
  EXPECT_TRUE(GLES20Texture::StagingBuffer.empty());
  Pvr3Spec v3;
  v3.width = v3.height = 512;
  auto small = FromBytes(testkit::WritePvr3(v3, {Bytes(512 * 512 * 4, 7)}), "small");
  ASSERT_NE(small, nullptr);
  ASSERT_TRUE(small->Load());
  EXPECT_EQ(GLES20Texture::StagingBuffer.size(), 512u * 512u * 4u);
  GLES20Texture::TryLockUpload();
  EXPECT_TRUE(GLES20Texture::StagingBuffer.empty());
  v3.width = v3.height = 1024;
  auto large = FromBytes(testkit::WritePvr3(v3, {Bytes(1024 * 1024 * 4, 9)}), "large");
  ASSERT_NE(large, nullptr);
  ASSERT_TRUE(large->Load());
  EXPECT_TRUE(GLES20Texture::StagingBuffer.empty());
  // Reads the last texel, which shows that the large level arrived completely without the buffer.
  EXPECT_EQ(testkit::Rgba(ReadTexture(large->GetTextureId(), 1024, 1024), 1024 * 1024 - 1), 0x09090909u);
}

TEST_F(GlTextures, ToolMadePicturesLoad) {
  struct Case {
    const char* file;
    TextureFormat format;
    std::uint8_t alpha;
    SizeU32 size;
    std::vector<std::uint32_t> texels;  // the file's order: top row first
    // Permitted difference per channel. Lossless colour files must match exactly, the grey one may
    // be off by 1 and the JPEG by 6.
    int tolerance;
  };
  const Case cases[] = {
      {"tool_rgb.png", TextureFormat::RGB_888, 0, {2, 2}, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}, 0},
      {"tool_rgba.png", TextureFormat::RGBA_8888, 1, {2, 1}, {0x7F0000FFu, 0xFFFF0000u}, 0},
      {"tool_gray.png", TextureFormat::I_8, 0, {4, 4}, {0xFF7F7F7Fu}, 1},
      {"tool_red.jpg", TextureFormat::RGB_888, 0, {16, 8}, {0xFF0000FFu}, 6},
  };
  for (const Case& c : cases) {
    const Bytes bytes = ReadFile(std::string(TESTKIT_TOOL_PICTURES_DIR) + "/" + c.file);
    ASSERT_FALSE(bytes.empty()) << c.file << " was not written by the build";
    auto texture = FromBytes(bytes, c.file);
    ASSERT_NE(texture, nullptr) << c.file;
    EXPECT_EQ(texture->GetContainer(), TextureContainer::Picture);
    EXPECT_EQ(texture->fileInfo.format, ToId(c.format)) << c.file;
    EXPECT_EQ(texture->fileInfo.hasAlpha, c.alpha) << c.file;
    ASSERT_TRUE(texture->Load()) << c.file;
    EXPECT_EQ(texture->size, c.size);
    // Sampled through a draw: a luminance texture cannot be a framebuffer attachment.
    const Bytes pixels = SampleTexture(texture->GetTextureId(), c.size.width, c.size.height);
    // Compares just the listed texels: the grey picture has 16 but lists one, which stands for the
    // first.
    for (std::size_t i = 0; i < c.texels.size(); ++i) {
      for (int k = 0; k < 4; ++k) {
        const int got = pixels[i * 4 + k];
        // Picks channel k with red in the lowest byte: 0x7F0000FF gives 255 for k = 0 and 127 for
        // k = 3.
        const int want = static_cast<int>((c.texels[i] >> (8 * k)) & 0xFF);
        EXPECT_NEAR(got, want, c.tolerance) << c.file << " texel " << i << " channel " << k;
      }
    }
  }
}

TEST_F(GlTextures, CodeWrittenPngLoads) {
  // 3 x 2 RGBA, rows top to bottom.
  const std::uint8_t rgba[] = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 128,
                               1,  2,  3,  4,   5,  6,  7,  8,   9,  10, 11, 12};
  int length = 0;
  // The stride of 12 is three texels of four bytes. The encoder returns a heap block, which is
  // copied before it is released with the library's own macro.
  unsigned char* png = stbi_write_png_to_mem(rgba, 12, 3, 2, 4, &length);
  ASSERT_NE(png, nullptr);
  const Bytes file(png, png + length);
  STBIW_FREE(png);
  auto texture = FromBytes(file, "written");
  ASSERT_NE(texture, nullptr);
  ASSERT_TRUE(texture->Load());
  EXPECT_EQ(texture->IsNonPowerOfTwo(), true);
  EXPECT_EQ(texture->GetMemorySize(), 3u * 2u * 4u);
  // The exact match includes texels with low alpha such as {1, 2, 3, 4}, so colours are not
  // multiplied by alpha and rows are not flipped on the way in.
  EXPECT_EQ(ReadTexture(texture->GetTextureId(), 3, 2), Bytes(rgba, rgba + 24));
}

TEST_F(GlTextures, DropStreamAfterLoad) {
  Pvr3Spec v3;
  auto texture = FromBytes(testkit::WritePvr3(v3, {Bytes(4, 1)}), "drop");
  ASSERT_NE(texture, nullptr);
  // Must be set before Load, which gives up the stream at its end. After Unload there is nothing
  // left to read from, so the second Load fails.
  texture->dropStreamAfterLoad = true;
  ASSERT_TRUE(texture->Load());
  EXPECT_EQ(texture->GetStream(), nullptr);
  texture->Unload();
  EXPECT_EQ(texture->loaded, 0);
  EXPECT_FALSE(texture->Load());
}

TEST_F(GlTextures, CreateFromFormatNames) {
  struct Case {
    const char* text;
    bool ok;
    TextureFormat format;
  };
  const Case cases[] = {{"8888", true, TextureFormat::RGBA_8888}, {"888", true, TextureFormat::RGB_888},
                        {"565", true, TextureFormat::RGB_565},    {"4444", true, TextureFormat::RGBA_4444},
                        {"8", true, TextureFormat::A_8},          {"88", false, TextureFormat::A_8}};
  for (const Case& c : cases) {
    testkit::LogCapture log;
    GLES20Texture texture;
    EXPECT_EQ(texture.CreateFromFormatName(String("made"), String(c.text), SizeU32{4, 4}), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(texture.fileInfo.format, ToId(c.format));
      // A 4x4 texture has 16 texels; "565", for example, takes 2 bytes per texel and so 32 bytes.
      EXPECT_EQ(texture.GetMemorySize(), 16u * TextureFormatBytes(ToId(c.format)));
      EXPECT_NE(texture.GetTextureId(), 0u);
    } else {
      EXPECT_TRUE(log.Contains("Unknown texture format - '88'"));
    }
  }
  testkit::LogCapture log;
  GLES20Texture none;
  // This format is accepted when a picture file is loaded, but Create refuses it, and the message
  // quotes the numeric id instead of a name.
  EXPECT_FALSE(none.Create(String("x"), ToId(TextureFormat::I_8), SizeU32{4, 4}));
  EXPECT_TRUE(log.Contains("Unknown texture format - '6'"));
}

TEST_F(GlTextures, UploadsAndSubImages) {
  GLES20Texture texture;
  ASSERT_TRUE(texture.Create(String("made"), ToId(TextureFormat::RGBA_8888), SizeU32{4, 4}));
  const Bytes red(64, 0);
  Bytes all(64);
  for (std::size_t i = 0; i < 16; ++i) {
    all[i * 4] = 200;
    all[i * 4 + 3] = 255;
  }
  ASSERT_TRUE(texture.UploadLevel(0, all.data()));
  const std::uint8_t blue[4] = {0, 0, 255, 255};
  // Writes one texel at x = 1, y = 2, which is texel 2 * 4 + 1 = 9 of the read back. Texel 0 is
  // checked as well, to show that its neighbours were left alone.
  ASSERT_TRUE(texture.UploadSubImage(0, blue, 1, 2, 1, 1));
  const Bytes pixels = ReadTexture(texture.GetTextureId(), 4, 4);
  EXPECT_EQ(testkit::Rgba(pixels, 2 * 4 + 1), 0xFFFF0000u);
  EXPECT_EQ(testkit::Rgba(pixels, 0), 0xFF0000C8u);
  testkit::LogCapture log;
  EXPECT_FALSE(texture.UploadSubImage(0, blue, 0, 0, 0, 1));
  EXPECT_TRUE(log.Contains("Incorrect texture size: 0x1"));
  // Level 1 has not been uploaded at this point, so a sub-image for it is refused.
  EXPECT_FALSE(texture.UploadSubImage(1, blue, 0, 0, 1, 1));

  // A level above 0 turns mips on; the next bind switches to mip filtering.
  EXPECT_EQ(texture.fileInfo.hasMips, 0);
  EXPECT_EQ(texture.sampling.mipsAllowed, 0);
  // This bind sends the filters for a texture without mips. The bind after the uploads then has to
  // notice the change instead of setting the filters for the first time.
  texture.BindToUnit(Cache(), 0);
  ASSERT_TRUE(texture.UploadLevel(1, all.data()));
  // Levels of 4x4, 2x2 and 1x1 complete the chain, which GL needs before a mip filter can sample
  // the texture. The source buffer is larger than these two levels need.
  ASSERT_TRUE(texture.UploadLevel(2, all.data()));
  EXPECT_EQ(texture.fileInfo.hasMips, 1);
  EXPECT_EQ(texture.sampling.mipsAllowed, 1);
  texture.BindToUnit(Cache(), 0);
  std::int32_t minFilter = 0;
  gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);

  // A texture read from a file takes no level uploads.
  auto file = FromBytes(testkit::WritePvr3(Pvr3Spec{}, {Bytes(4, 1)}), "file");
  ASSERT_NE(file, nullptr);
  const SizeU32 before = file->size;
  // The refusal must come before the texture's fields are touched: size and mip flag are compared
  // with their earlier values.
  EXPECT_FALSE(file->UploadLevel(0, all.data()));
  EXPECT_EQ(file->size, before);
  EXPECT_EQ(file->fileInfo.hasMips, 0);
}

TEST_F(GlTextures, SamplerStateSendsOnlyWhatChanged) {
  GLES20Texture npot;
  ASSERT_TRUE(npot.Create(String("npot"), ToId(TextureFormat::RGBA_8888), SizeU32{3, 5}));
  npot.sampling.wrapS = npot.sampling.wrapT = 0;  // repeat, which a non-power-of-two texture cannot use
  npot.sampling.maxLevel = 255;
  glcalls::SetCounting(true);
  glcalls::Reset();
  npot.BindToUnit(Cache(), 1);
  EXPECT_EQ(glcalls::Count("glTexParameteri"), 4u);  // wrap S, wrap T, min, mag
  std::int32_t wrap = 0;
  gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
  glcalls::Reset();
  // Binding with unchanged settings sends nothing, because the texture remembers what it last
  // sent.
  npot.BindToUnit(Cache(), 1);
  EXPECT_EQ(glcalls::Count("glTexParameteri"), 0u);
  EXPECT_EQ(glcalls::Count("glTexParameterf"), 0u);
  // A filter change sends the two filters only.
  npot.sampling.filter = 0;
  glcalls::Reset();
  npot.BindToUnit(Cache(), 1);
  EXPECT_EQ(glcalls::Count("glTexParameteri"), 2u);
  gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &wrap);
  EXPECT_EQ(wrap, GL_NEAREST);
  // A power-of-two texture keeps its repeat wrap.
  GLES20Texture pot;
  ASSERT_TRUE(pot.Create(String("pot"), ToId(TextureFormat::RGBA_8888), SizeU32{4, 4}));
  pot.sampling.wrapS = 0;
  pot.BindToUnit(Cache(), 2);
  gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_REPEAT);
  glcalls::SetCounting(false);
  // The cache records the unit of the latest bind, here unit 2.
  EXPECT_EQ(Cache().wanted.activeTexture, static_cast<std::uint32_t>(GL_TEXTURE2));
}

TEST_F(GlTextures, DepthTexturesAreNearestOnly) {
  GLES20Texture depth;
  ASSERT_TRUE(depth.CreateDepth(String("depth"), SizeU32{8, 8}));
  EXPECT_TRUE(depth.IsNearestOnly());
  // Reported as true although 8x8 is a power of two, so this answer is not a plain statement about
  // the size.
  EXPECT_TRUE(depth.IsNonPowerOfTwo());
  EXPECT_EQ(depth.GetMemorySize(), 8u * 8u * 4u);
  depth.BindToUnit(Cache(), 0);
  std::int32_t filter = 0;
  gl.GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
}

// No GL texture is created here; the estimates come from the file info fields alone.
TEST_F(GlTextures, MemoryEstimates) {
  GLES20Texture texture;
  texture.fileInfo.format = ToId(TextureFormat::RGBA_4444);
  texture.fileInfo.size = SizeU32{1024, 1024};
  texture.fileInfo.hasMips = true;
  // Skipping one level leaves 512 x 512 x 2 = 524288 bytes. A third more for the mips, taken as
  // 133 / 100 and rounded down, gives 697303.
  EXPECT_EQ(texture.GetMemorySizeAt(1), 697303u);
  EXPECT_EQ(texture.GetMemorySizeAt(0), 1024u * 1024u * 2u * 133u / 100u);
  texture.fileInfo.hasMips = false;
  texture.fileInfo.format = ToId(TextureFormat::PVRTC2);
  const bool pvrtc = texture.IsFormatSupported(texture.fileInfo.format);
  // At 256x256 the hardware format takes 2 bits a texel, 16384 bytes. Without support the texels
  // are held as RGBA, 262144 bytes.
  EXPECT_EQ(texture.GetMemorySizeAt(2), pvrtc ? 256u * 256u / 4u : 256u * 256u * 4u);
  texture.fileInfo.format = ToId(TextureFormat::RGB_888);
  // A skip of 40 must not become a shift of 40 on a 32-bit size. The sides stop at 1, leaving one
  // RGB texel.
  EXPECT_EQ(texture.GetMemorySizeAt(40), 3u);
}

TEST_F(GlTextures, ReadLevelDataReadsRawVersion3Levels) {
  Pvr3Spec v3;
  v3.pixelFormat = 2;  // PVRTC 4 bits
  v3.width = v3.height = 16;
  v3.mipCount = 3;
  // The 4x4 level still takes 32 bytes, as PVRTC stores at least 2x2 blocks of 8 bytes. The 8
  // metadata bytes passed below move the levels, so level 1 starts at 52 + 8 + 128 = 188.
  const Bytes l0 = testkit::PatternBytes(128, 1), l1 = testkit::PatternBytes(32, 2), l2 = testkit::PatternBytes(32, 3);
  auto texture = FromBytes(testkit::WritePvr3(v3, {l0, l1, l2}, Bytes(8, 0)), "raw");
  ASSERT_NE(texture, nullptr);
  std::vector<std::uint8_t> buffer;
  ASSERT_TRUE(texture->ReadLevelData(buffer, 1));
  EXPECT_EQ(buffer, l1);
  ASSERT_TRUE(texture->ReadLevelData(buffer, 2));
  EXPECT_EQ(buffer, l2);
  EXPECT_FALSE(texture->ReadLevelData(buffer, 3));
  // The stream is closed again after the reads, including the refused one for level 3.
  EXPECT_FALSE(texture->GetStream()->IsOpen());
  Pvr3Spec dxt;
  dxt.pixelFormat = 7;
  auto above = FromBytes(testkit::WritePvr3(dxt, {Bytes(8, 1)}), "dxt");
  EXPECT_FALSE(above->ReadLevelData(buffer, 0));  // formats above PVRTC4 are not read
}

TEST_F(GlTextures, SwapExchangesContents) {
  GLES20Texture a, b;
  ASSERT_TRUE(a.Create(String("a"), ToId(TextureFormat::RGBA_8888), SizeU32{4, 4}));
  ASSERT_TRUE(b.Create(String("b"), ToId(TextureFormat::RGB_565), SizeU32{8, 2}));
  // The ids are read before the swap, so the test can show that the GL textures change owner and
  // are not created again.
  const std::uint32_t idA = a.GetTextureId(), idB = b.GetTextureId();
  a.Swap(&b);
  EXPECT_EQ(a.GetTextureId(), idB);
  EXPECT_EQ(b.GetTextureId(), idA);
  EXPECT_EQ(a.name, String("b"));
  EXPECT_EQ(a.size, (SizeU32{8, 2}));
  EXPECT_EQ(a.GetMemorySize(), 32u);
  EXPECT_EQ(b.GetMemorySize(), 64u);
  // A null argument leaves the texture as it is.
  a.Swap(nullptr);
  EXPECT_EQ(a.GetTextureId(), idB);
}

}  // namespace
