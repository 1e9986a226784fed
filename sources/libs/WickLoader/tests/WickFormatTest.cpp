// The Wick format's primitives: the name hash, the property reader with its edge cases, the common
// block, and one small sprite file spelled out byte by byte, read as annotated.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WickLoader/GUILoader.h"
#include "SpriteKit.h"
#include "WickLoader/Widgets/WidgetContainer.h"
#include "core/KivString.h"
#include "scene/CheckedReader.h"
#include "stream/MemoryStream.h"
#include "testkit/LogCapture.h"
#include "testkit/WickWriter.h"

namespace {

TEST(WickFormat, NameHashIsTheStringPoolsAndIgnoresCase) {
  struct Case {
    const char* name;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"Label", 0x34EA05F7u},
      {"label", 0x34EA05F7u},
      {"LABEL", 0x34EA05F7u},
      {"Button", 0x7D332216u},
      {"Size", 0x28C8DE16u},
      {"HorizontalContainer", 0xB490D6D6u},
      {"horizontalcontainer", 0xB490D6D6u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kiv::String(c.name).GetHash(), c.hash);
    EXPECT_EQ(kiv::StringPool::Hash(c.name, std::strlen(c.name)), c.hash);
    // The writer hashes on its own; it must agree.
    EXPECT_EQ(testkit::WickNameHash(c.name), c.hash);
  }
  // Tails of one to three bytes take part.
  EXPECT_NE(kiv::String("Siz").GetHash(), kiv::String("Si").GetHash());
  EXPECT_EQ(testkit::WickNameHash("Siz"), kiv::String("Siz").GetHash());
  EXPECT_EQ(kiv::String().GetHash(), 0u);
}

// Reads every property of the bytes into one record, as a node does.
struct ReadResult {
  GuiProperty record;
  bool ok = false;
  std::uint32_t position = 0;
  std::uint32_t size = 0;
};

ReadResult ReadAll(const testkit::WickProperties& properties, GuiProperty start) {
  kiv::MemoryStream stream(properties.bytes.data(), static_cast<std::uint32_t>(properties.bytes.size()));
  kiv::scene::CheckedReader reader(stream);
  ReadResult result;
  result.record = std::move(start);
  for (std::uint16_t i = 0; i < properties.count; ++i) GUILoader::ReadProperty(reader, result.record);
  result.ok = reader.Ok();
  result.position = stream.Tell();
  result.size = stream.GetSize();
  return result;
}

float WordAsFloat(std::uint32_t word) {
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

TEST(WickFormat, ReadPropertyEdgeTable) {
  GuiProperty seeded;
  for (float& n : seeded.numbers) n = 9.0f;
  seeded.text = kiv::String("before");
  seeded.valueHash = 7;

  struct Case {
    const char* what;
    testkit::WickProperties properties;
    float numbers[4];
    const char* text;  // null: the empty text
    std::uint32_t valueHash;
    std::int32_t kind;
  };
  const std::uint32_t two = 0x40000000u, three = 0x40400000u;
  const Case cases[] = {
      {"one number sets number 0 only; 1 to 3 keep the previous property's",
       testkit::WickProperties().Numbers("Margins", {1, 2, 3, 4}).Numbers("Size", {5}),
       {5, 2, 3, 4},
       "before",
       7,
       2},
      {"more than four numbers: four kept, the rest read and dropped",
       testkit::WickProperties().Numbers("Many", {1, 2, 3, 4, 5, 6}),
       {1, 2, 3, 4},
       "before",
       7,
       2},
      {"an enumeration of two values keeps the second's index, hash and name",
       testkit::WickProperties().Enums("Direction", {{3, "Vertical"}, {1, "Horizontal"}}),
       {1, 9, 9, 9},
       "Horizontal",
       0x20F5452Du,
       4},
      {"words start again at number 0 with each value",
       testkit::WickProperties().Words("Flags", {{0x3F800000u, two, three}, {0x40800000u}}),
       {4, 2, 3, 9},
       "before",
       7,
       128},
      {"more than four words: four kept",
       testkit::WickProperties().Words("Flags", {{1, 2, 3, 4, 5, 6}}),
       {WordAsFloat(1), WordAsFloat(2), WordAsFloat(3), WordAsFloat(4)},
       "before",
       7,
       128},
      {"text", testkit::WickProperties().Text("Text", "$STR_OK"), {9, 9, 9, 9}, "$STR_OK", 7, 1024},
      {"an empty text reads as the empty string",
       testkit::WickProperties().Text("Text", ""),
       {9, 9, 9, 9},
       nullptr,
       7,
       1024},
      {"an unknown kind reads no value bytes, whatever its count",
       testkit::WickProperties().Raw(testkit::WickNameHash("Odd"), 99, 5, "").Numbers("Size", {8}),
       {8, 9, 9, 9},
       "before",
       7,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadResult r = ReadAll(c.properties, seeded);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.position, r.size);  // every value byte read, nothing more
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.record.numbers[i], c.numbers[i]) << "number " << i;
    if (c.text) {
      EXPECT_STREQ(r.record.text.CStr(), c.text);
    } else {
      EXPECT_TRUE(r.record.text.IsEmpty());
    }
    EXPECT_EQ(r.record.valueHash, c.valueHash);
    EXPECT_EQ(r.record.kind, c.kind);
  }
  // The enumeration's value hash is the hash of its value name.
  const ReadResult e = ReadAll(testkit::WickProperties().Enum("Direction", 1, "horizontal"), seeded);
  EXPECT_EQ(e.record.valueHash, kiv::String("Horizontal").GetHash());
  EXPECT_EQ(e.record.nameHash, kiv::String("direction").GetHash());
}

TEST(WickFormat, PathPropertiesParseIntoComponents) {
  const ReadResult r = ReadAll(testkit::WickProperties().Path("Movie", "Sprites\\hud/MOV_Ring"), GuiProperty());
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.record.kind, 8);
  ASSERT_EQ(r.record.path.components.Count(), 3u);
  EXPECT_TRUE(r.record.path.components[2] == kiv::String("mov_ring"));
  EXPECT_FALSE(r.record.path.absolute);
  EXPECT_TRUE(ReadAll(testkit::WickProperties().Path("Movie", "/a"), GuiProperty()).record.path.absolute);
}

TEST(WickFormat, TruncatedPropertiesStopAtTheEndOfTheData) {
  testkit::WickProperties p;
  p.Numbers("Size", {1, 2, 3}).Text("Text", "abc").Words("Flags", {{1, 2}}).Enum("Mode", 2, "Classic");
  // Every cut of the bytes: the reader stops at the end, keeps what it read, never reads past it.
  for (std::size_t cut = 0; cut < p.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    testkit::WickProperties cutShort = p;
    cutShort.bytes.resize(cut);
    const ReadResult r = ReadAll(cutShort, GuiProperty());
    EXPECT_FALSE(r.ok);
    EXPECT_LE(r.position, r.size);
  }
  // A count that promises 60 000 numbers over 8 bytes ends at once.
  testkit::WickProperties lying;
  lying.Raw(1, 2, 60000, std::string(8, '\0'));
  const ReadResult r = ReadAll(lying, GuiProperty());
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.record.numbers[0], 0.0f);
}

TEST(WickFormat, CommonBlockNamesAndPlacesTheWidget) {
  testkit::WickNode node("StackContainer", "Panel");
  node.x = 12.5f;
  node.y = -3;
  const std::string bytes = node.Bytes();
  kiv::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  kiv::scene::CheckedReader reader(stream);
  stream.Seek(8);  // after the type hash and the size word
  auto widget = std::make_shared<WidgetContainer>();
  GUILoader::ReadCommonProperties(reader, *widget);
  EXPECT_TRUE(reader.Ok());
  EXPECT_STREQ(widget->GetName().CStr(), "Panel");
  EXPECT_EQ(widget->GetPosition(), (Vec2{12.5f, -3}));
  EXPECT_EQ(stream.Tell(), 8u + 2 + 5 + 20);  // the name, position and both reserved fields
}

TEST(WickFormat, PackColorTruncatesAndKeepsEightBits) {
  const float opaqueOrange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  EXPECT_EQ(GUILoader::PackColor(opaqueOrange), 0xFFFF7F00u);
  // 382 keeps 0x7E, -127 keeps 0x81, 254.7 cuts to 254, 63.75 to 63.
  const float outside[4] = {1.5f, -0.5f, 0.999f, 0.25f};
  EXPECT_EQ(GUILoader::PackColor(outside), 0x3F7E81FEu);
}

// One sprite file written out byte by byte: a bank "hud" with a Source, a module and a movie of
// one layer with one key group.
const std::vector<unsigned char> kSpelledSprites = {
    0x57, 0x49, 0x43, 0x4B,  // word 1 (not read)
    0x01, 0x00, 0x00, 0x00,  // word 2 (not read)
    0x01, 0x00, 'f',         // file name "f" (not read)
    0x01, 0x00,              // one bank record
    // bank record: type hash (not checked), size of the body (212), body
    0x6F, 0xEB, 0xC4, 0x77, 0xD4, 0x00, 0x00, 0x00, 0x03, 0x00, 'h', 'u', 'd',  // name "hud"
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                 // position, two reserved fields
    0x01, 0x00,                                                                 // one property
    0x39, 0xFB, 0x78, 0xAD, 0x00, 0x04, 0x01, 0x00,                             // "Source", kind 1024, one value
    0x09, 0x00, 'a', '\\', 'h', 'u', 'd', '.', 'p', 'n', 'g',                   // "a\hud.png"
    0x02, 0x00,                                                                 // two children
    // module: type hash "Module", size 55
    0xCD, 0x34, 0xEF, 0x93, 0x37, 0x00, 0x00, 0x00, 0x05, 0x00, 'f', 'r', 'a', 'm', 'e',  // name "frame"
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00,               // one property
    0x16, 0xDE, 0xC8, 0x28, 0x02, 0x00, 0x02, 0x00,                                       // "Size", kind 2, two values
    0, 0, 0, 0, 0, 0, 0x40, 0x40,                                                         // 32.0
    0, 0, 0, 0, 0, 0, 0x30, 0x40,                                                         // 16.0
    0x00, 0x00,                                                                           // no children
    // movie: type hash "Movie", size 93
    0x13, 0x9C, 0x73, 0x6E, 0x5D, 0x00, 0x00, 0x00, 0x03, 0x00, 'r', 'u', 'n',  // name "run"
    0x00, 0x00,                                                                 // no settings nodes
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                      // three reserved words and a byte
    0x01, 0x00, 0x00, 0x00,                                                     // one layer
    0x00,                                                                       // layer: a byte (not read)
    0x92, 0x8C, 0x9A, 0xEB, 0x3C, 0x00, 0x00, 0x00,                             // "MovieModule", size 60
    0x00, 0x00,                                                                 // empty name
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00,     // one property
    0xCD, 0x34, 0xEF, 0x93, 0x08, 0x00, 0x01, 0x00,                             // "Module", kind 8, one value
    0x05, 0x00, 'f', 'r', 'a', 'm', 'e',                                        // path "frame"
    0x00, 0x00,                                                                 // no children
    0x64, 0x00, 0x00, 0x00, 0x01, 0x00,                                         // key group at 100 ms: a position
    0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40,                       // interpolated, (1.0, 2.0)
    0xFF, 0xFF, 0xFF, 0xFF,                                                     // end of the key groups
};

TEST(WickFormat, SpelledSpriteFileReadsAsAnnotated) {
  const std::string bytes(kSpelledSprites.begin(), kSpelledSprites.end());
  testkit::LogCapture log;
  GUILoader loader;
  EXPECT_TRUE(loader.LoadSprites(wick_test::StreamOf(bytes)));
  ASSERT_EQ(loader.BankIndex().size(), 1u);
  EXPECT_STREQ(loader.BankIndex()[0].name.CStr(), "hud");
  EXPECT_EQ(loader.BankIndex()[0].position, 21u);
  EXPECT_EQ(loader.BankIndex()[0].size, 212u);

  const SpriteDesc d = loader.GetSprite(wick_test::PathOf("Sprites/hud/run"));
  ASSERT_TRUE(d.bank);
  const SpriteBank& bank = *d.bank;
  // No video driver here: the texture cannot load, and the failure names the prepared source.
  EXPECT_FALSE(bank.texture);
  EXPECT_EQ(log.Count("Can't load sprite texture 'hud.png' at mip 0"), 1u);
  ASSERT_EQ(bank.modules.size(), 1u);
  EXPECT_STREQ(bank.modules[0].name.CStr(), "frame");
  EXPECT_EQ(bank.modules[0].size, (Vec2{32, 16}));
  ASSERT_EQ(bank.movies.size(), 1u);
  const SpriteMovie& movie = bank.movies[0];
  EXPECT_STREQ(movie.name.CStr(), "run");
  EXPECT_EQ(movie.length, 101u);
  ASSERT_EQ(movie.layers.size(), 1u);
  const SpriteLayer& layer = movie.layers[0];
  EXPECT_EQ(layer.module, 0);
  EXPECT_EQ(layer.pivotArea, 4);
  ASSERT_EQ(layer.positions.keys.size(), 1u);
  EXPECT_EQ(layer.positions.keys[0].time, 100);
  EXPECT_EQ(layer.positions.keys[0].interpolate, 1);
  EXPECT_EQ(layer.positions.keys[0].value, (Vec2{1, 2}));
  EXPECT_TRUE(layer.angles.keys.empty() && layer.scales.keys.empty() && layer.colours.keys.empty());

  // The writer spells the same file the same way.
  testkit::WickNode module("Module", "frame");
  module.properties.Numbers("Size", {32, 16});
  testkit::WickMovie run("run");
  testkit::WickLayer shown = testkit::WickLayer::Showing("frame");
  testkit::WickKeyGroup key;
  key.time = 100;
  key.position = {{1.0f, 2.0f}};
  shown.keys.push_back(key);
  run.layers.push_back(shown);
  testkit::WickNode bankNode("SpriteBank", "hud");
  bankNode.properties.Text("Source", "a\\hud.png");
  bankNode.children = {module.Bytes(), run.Bytes()};
  EXPECT_EQ(testkit::WickFile({bankNode.Bytes()}, "f"), bytes);
}

}  // namespace
