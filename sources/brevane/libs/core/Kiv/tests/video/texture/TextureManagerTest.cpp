// The texture manager on the OpenGL ES driver: generated textures read back pixel by pixel,
// picture files made here, sharing by name and the release of unreferenced textures.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/GlDriverTest.h"
#include "testkit/TestPictures.h"
#include "testkit/PngWriter.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "video/GLES20/GLES20Texture.h"
#include "video/GLES20/GlApi.h"
#include "video/texture/TextureLoader.h"

namespace {

using kiv::String;
using kiv::video::gl;
using kiv::video::GLES20Texture;
using kiv::video::Texture;
using kiv::video::TextureLoader;

// Level 0 of an RGBA texture through a framebuffer: row 0 is the texture's first row.
std::vector<std::uint8_t> ReadLevel0(const Texture& texture) {
  // The cast is unchecked, so this helper holds only for textures that the OpenGL ES driver made.
  const auto& gles = static_cast<const GLES20Texture&>(texture);
  const int w = static_cast<int>(texture.size.width), h = static_cast<int>(texture.size.height);
  // The texture is drawn at its own level 0 size, so one texel lands on one pixel and the result
  // can be compared exactly.
  return testkit::DrawTextureBack(gles.GetTextureId(), w, h);
}

// Adds nothing to its base; it only gives these tests a suite name of their own.
class GlTextureManager : public testkit::GlTechniquesTest {};

TEST_F(GlTextureManager, CheckerIsPixelExact) {
  struct Case {
    const char* request;
    const char* name;
    int side, square;
  };
  // The name a texture carries is the normalised request: lower case, with both numbers filled in.
  // With one number missing, as in "#checker 7", neither is taken and the size falls back to 32
  // and 16. The 12 by 5 case has a side that isn't a multiple of the square, so its last squares
  // are cut off.
  const Case cases[] = {{"#checker 256 16", "#checker 256 16", 256, 16},
                        {"#CHECKER 12 5", "#checker 12 5", 12, 5},
                        {"#checker 7", "#checker 32 16", 32, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    auto texture = TextureLoader::Instance().GetTexture(String(c.request));
    ASSERT_TRUE(texture);
    EXPECT_STREQ(texture->name.CStr(), c.name);
    const auto pixels = ReadLevel0(*texture);
    for (int y = 0; y < c.side; ++y) {
      for (int x = 0; x < c.side; ++x) {
        // A pixel is white when exactly one of its column and row falls in the first half of a
        // period of two squares. With squares of 5, (0,0) has both in the first half and is 0 in
        // all four channels, (5,0) is white, and (10,0) starts the next period and is 0 again.
        const bool white = (x % (2 * c.square) < c.square) != (y % (2 * c.square) < c.square);
        ASSERT_EQ(testkit::Rgba(pixels, static_cast<std::size_t>(y * c.side + x)), white ? 0xFFFFFFFFu : 0u)
            << x << "," << y;
      }
    }
  }
}

TEST_F(GlTextureManager, ColorIsPixelExact) {
  // The side of 5 is rounded up to the next power of two, so the name says 8 and the read-back has
  // 8 * 8 pixels.
  auto texture = TextureLoader::Instance().GetTexture(String("#color #80336699 5"));
  ASSERT_TRUE(texture);
  EXPECT_STREQ(texture->name.CStr(), "#color #80336699 8");
  const auto pixels = ReadLevel0(*texture);
  ASSERT_EQ(pixels.size(), 8u * 8u * 4u);
  for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(testkit::Rgba(pixels, i), 0x80336699u) << i;
  // Both values are needed: a colour alone gives opaque white.
  auto white = TextureLoader::Instance().GetTexture(String("#color #FF0000FF"));
  ASSERT_TRUE(white);
  EXPECT_EQ(testkit::Rgba(ReadLevel0(*white), 0), 0xFFFFFFFFu);
}

TEST_F(GlTextureManager, MipmapLevelsHoldTheirColours) {
  // One colour for each level of a 128 texture, largest first: sides 128, 64, 32, 16, 8, 4, 2 and
  // 1. The request for 100 is rounded up to 128, which is why there are eight.
  static constexpr std::uint32_t kColours[] = {0xFF00FF00, 0xFF00FFC0, 0xFF00D4FF, 0xFF006AFF,
                                               0xFF0000FF, 0xFF8000FF, 0xFFFF00FF, 0xFFFF0080};
  auto texture = TextureLoader::Instance().GetTexture(String("#mipmap 100"));
  ASSERT_TRUE(texture);
  EXPECT_STREQ(texture->name.CStr(), "#mipmap 128");
  EXPECT_EQ(texture->size.width, 128u);
  EXPECT_EQ(texture->fileInfo.hasMips, 1);
  const auto& gles = static_cast<const GLES20Texture&>(*texture);
  // Drawn at the size of level j with nearest-mipmap-nearest sampling, every pixel reads level j.
  for (int level = 0; level < 8; ++level) {
    const int side = 128 >> level;
    // The drawn side decides which level GL samples. For level 3 the side is 16, so 128 texels
    // shrink onto 16 pixels, a factor of 8 = 2^3, and the nearest level is exactly 3.
    const auto pixels = testkit::DrawTextureBack(gles.GetTextureId(), side, side, GL_NEAREST_MIPMAP_NEAREST);
    for (std::size_t i = 0; i < static_cast<std::size_t>(side * side); ++i) {
      ASSERT_EQ(testkit::Rgba(pixels, i), kColours[level]) << "level " << level << " pixel " << i;
    }
  }
}

TEST_F(GlTextureManager, SillyBuiltinSizesAreRefusedWithALogLine) {
  testkit::LogCapture log;
  auto& loader = TextureLoader::Instance();
  // A square of 0 and sides far too large must each give a null texture and a log line that quotes
  // the request.
  EXPECT_FALSE(loader.GetTexture(String("#checker 16 0")));
  EXPECT_TRUE(log.Contains("Cannot generate texture '#checker 16 0'"));
  EXPECT_FALSE(loader.GetTexture(String("#checker 100000 16")));
  EXPECT_TRUE(log.Contains("Cannot generate texture '#checker 100000 16'"));
  EXPECT_FALSE(loader.GetTexture(String("#mipmap 65536")));
  EXPECT_TRUE(log.Contains("Cannot generate texture '#mipmap 65536'"));
  // A refused request must leave no entry behind under its name.
  EXPECT_FALSE(loader.IsRegistered(String("#checker 16 0")));
}

TEST_F(GlTextureManager, PngFileLoadsExactly) {
  // Neither 5 nor 3 is a power of two: a picture file keeps its exact size, unlike the generated
  // textures, whose sides are rounded up.
  const auto pixels = testkit::TestPixels(5, 3, 11);
  File("picture.png", testkit::EncodePng(5, 3, pixels));
  auto texture = TextureLoader::Instance().GetTexture(String("picture.png"));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->size, (kiv::SizeU32{5, 3}));
  EXPECT_EQ(ReadLevel0(*texture), pixels);
}

TEST_F(GlTextureManager, WebpFileLoadsExactlyAndIsShared) {
  const auto pixels = testkit::TestPixels(6, 4, 12);
  File("photo.webp", testkit::EncodeWebp(6, 4, pixels));
  // The file is written as "photo.webp" and asked for in two other spellings. The first request
  // has to find the file whatever the case, the second has to find the entry already registered
  // and give the same object.
  auto texture = TextureLoader::Instance().GetTexture(String("photo.WEBP"));
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->size, (kiv::SizeU32{6, 4}));
  EXPECT_EQ(ReadLevel0(*texture), pixels);
  EXPECT_EQ(TextureLoader::Instance().GetTexture(String("PHOTO.webp")), texture);
  EXPECT_FALSE(texture->source);  // the decoded copy is not kept
}

TEST_F(GlTextureManager, EmptyWebpIsRefused) {
  testkit::LogCapture log;
  File("empty.webp", "");
  EXPECT_FALSE(TextureLoader::Instance().GetTexture(String("empty.webp")));
  EXPECT_TRUE(log.Contains("File 'empty.webp' HAS SIZE ZERO !!!!"));
  // This file isn't empty and carries the RIFF and WEBP marks, but no picture follows them, so the
  // refusal has to come from decoding and not from the size check.
  File("junk.webp", "RIFF....WEBPjunk");
  EXPECT_FALSE(TextureLoader::Instance().GetTexture(String("junk.webp")));
}

TEST_F(GlTextureManager, SbsbinFallsBackToItsWebpVariant) {
  const auto pixels = testkit::TestPixels(2, 2, 13);
  // No .sbsbin file is written here. The number after '#' becomes a suffix of the WebP name, so
  // "walls.sbsbin#3" leads to "walls_3.webp", while "walls.sbsbin" without a number leads to
  // "walls.webp".
  File("walls_3.webp", testkit::EncodeWebp(2, 2, pixels));
  File("walls.webp", testkit::EncodeWebp(2, 2, testkit::TestPixels(2, 2, 14)));
  auto& loader = TextureLoader::Instance();
  auto third = loader.GetTexture(String("walls.sbsbin#3"));
  ASSERT_TRUE(third);
  EXPECT_EQ(ReadLevel0(*third), pixels);
  EXPECT_TRUE(loader.IsRegistered(String("walls.sbsbin#3")));
  EXPECT_TRUE(loader.IsRegistered(String("walls_3.webp")));
  auto plain = loader.GetTexture(String("walls.sbsbin"));
  ASSERT_TRUE(plain);
  EXPECT_NE(plain, third);
  // One texture under two names: the last holder's release removes both entries.
  loader.Release(third);
  EXPECT_FALSE(loader.IsRegistered(String("walls.sbsbin#3")));
  EXPECT_FALSE(loader.IsRegistered(String("walls_3.webp")));
  // The plain variant is a texture of its own with a holder of its own, so releasing the third
  // leaves its entry alone.
  EXPECT_TRUE(loader.IsRegistered(String("walls.sbsbin")));
}

TEST_F(GlTextureManager, SharingAndRelease) {
  File("a.png", testkit::EncodePng(2, 2, testkit::TestPixels(2, 2, 1)));
  File("b.png", testkit::EncodePng(2, 2, testkit::TestPixels(2, 2, 2)));
  auto& loader = TextureLoader::Instance();
  auto a = loader.GetTexture(String("a.png"));
  auto b = loader.GetTexture(String("b.png"));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(loader.GetTexture(String("A.PNG")), a);
  EXPECT_TRUE(loader.Exists(String("a.png")));
  // A generated texture exists by its name alone, with no file behind it. Asking must not register
  // it, which the entry count further down confirms.
  EXPECT_TRUE(loader.Exists(String("#mipmap 4")));
  EXPECT_FALSE(loader.Exists(String("c.png")));
  EXPECT_FALSE(loader.Exists(String()));
  EXPECT_FALSE(loader.GetTexture(String("c.png")));

  // Only textures nobody else holds go.
  Texture* oldB = b.get();
  // This drops the last reference outside the loader. "a.png" is still held by the local a, so
  // only "b.png" may go.
  b.reset();
  loader.ReleaseUnreferenced();
  EXPECT_TRUE(loader.IsRegistered(String("a.png")));
  EXPECT_FALSE(loader.IsRegistered(String("b.png")));
  // Only "a.png" is left: neither the Exists query for "#mipmap 4" nor the failed load of "c.png"
  // has added an entry.
  EXPECT_EQ(loader.Entries().size(), 1u);
  auto again = loader.GetTexture(String("b.png"));
  ASSERT_TRUE(again);
  EXPECT_TRUE(loader.IsRegistered(String("b.png")));
  (void)oldB;

  // Release: the last holder's release removes the entry; another holder keeps it.
  auto second = a;
  // Release also empties the pointer it is given. The copy in second still counts as a holder, so
  // the entry has to survive this call and go with the next one.
  loader.Release(a);
  EXPECT_FALSE(a);
  EXPECT_TRUE(loader.IsRegistered(String("a.png")));
  loader.Release(second);
  EXPECT_FALSE(loader.IsRegistered(String("a.png")));
  // A generated texture is released by the name it was asked for, not the one it carries.
  auto checker = loader.GetTexture(String("#checker"));
  ASSERT_TRUE(checker);
  EXPECT_STREQ(checker->name.CStr(), "#checker 32 16");
  // A weak pointer doesn't count as a holder, so it can show that the texture is really destroyed
  // and not merely taken out of the list.
  std::weak_ptr<Texture> gone = checker;
  loader.Release(checker);
  EXPECT_FALSE(loader.IsRegistered(String("#checker")));
  EXPECT_TRUE(gone.expired());

  // An unloaded registered texture is loaded again as a new object.
  again->Unload();
  auto reloaded = loader.GetTexture(String("b.png"));
  ASSERT_TRUE(reloaded);
  // The old object is still held by again, so its address can't have been reused and differing
  // pointers prove a new object.
  EXPECT_NE(reloaded, again);
  EXPECT_TRUE(reloaded->loaded);
}

TEST_F(GlTextureManager, LoadParamsAreKeptOnceAndNeverForBuiltins) {
  auto& loader = TextureLoader::Instance();
  kiv::video::TextureLoadParams first;
  first.minSkip = 2;
  kiv::video::TextureLoadParams second;
  second.minSkip = 5;
  // Both calls come before the first load and name the same file in different case. The first one
  // wins, so minSkip stays 2 and the later 5 is ignored.
  loader.SetLoadParams(String("x.png"), first);
  loader.SetLoadParams(String("X.PNG"), second);
  loader.SetLoadParams(String("#checker"), second);
  File("x.png", testkit::EncodePng(2, 2, testkit::TestPixels(2, 2, 3)));
  ASSERT_TRUE(loader.GetTexture(String("x.png")));
  EXPECT_EQ(loader.FindEntry(String("x.png"))->minSkip, 2);
  ASSERT_TRUE(loader.GetTexture(String("#checker")));
  // Parameters set for a generated texture are dropped, so its entry keeps the default of 0.
  EXPECT_EQ(loader.FindEntry(String("#checker"))->minSkip, 0);
}

TEST_F(GlTextureManager, LoadFromStreamReplacesTheEntry) {
  auto& loader = TextureLoader::Instance();
  const auto first = testkit::EncodePng(2, 1, testkit::TestPixels(2, 1, 4));
  const auto secondPixels = testkit::TestPixels(3, 1, 5);
  const auto second = testkit::EncodePng(3, 1, secondPixels);
  // The two pictures differ in width, 2 and 3 pixels, so the read-back below can't mistake one for
  // the other.
  auto a = loader.LoadFromStream(String("page00.ram"), std::make_unique<kiv::MemoryStream>(first.data(), first.size()));
  ASSERT_TRUE(a);
  auto b =
      loader.LoadFromStream(String("page00.ram"), std::make_unique<kiv::MemoryStream>(second.data(), second.size()));
  ASSERT_TRUE(b);
  EXPECT_NE(a, b);
  // No file of this name is written here; the request is answered by the entry that the second
  // stream left.
  EXPECT_EQ(loader.GetTexture(String("page00.ram")), b);
  EXPECT_EQ(ReadLevel0(*b), secondPixels);
  // The second load takes the place of the first entry instead of adding one, although a still
  // holds the first texture.
  EXPECT_EQ(loader.Entries().size(), 1u);
  // A stream needs a name to be registered under, so an empty one gives a null texture.
  EXPECT_FALSE(loader.LoadFromStream(String(), std::make_unique<kiv::MemoryStream>(first.data(), first.size())));
}

}  // namespace
