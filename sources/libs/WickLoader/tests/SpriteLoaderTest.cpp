// The sprite file's reader: indexing, reading banks on first use, module, movie, layer and key
// properties, duplicates and unknown nodes, broken and cut files, and releasing banks. Textures
// are not loaded here (no driver makes them); the GL suite loads them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WickLoader/GUIManager.h"
#include "SpriteKit.h"
#include "stream/MMapStream.h"
#include "testkit/GuiFixture.h"
#include "testkit/LogCapture.h"
#include "testkit/PainterRecord.h"
#include "testkit/TempDir.h"
#include "testkit/WickWriter.h"
#include "video/Painter.h"

namespace {

using testkit::WickKeyGroup;
using testkit::WickLayer;
using testkit::WickMovie;
using testkit::WickNode;
using wick_test::PathOf;
using wick_test::StreamOf;

// The size goes into the record as given. The reader applies its limits later, so a test can pass
// any numbers here.
WickNode Module(const std::string& name, double w, double h) {
  WickNode m("Module", name);
  m.properties.Numbers("Size", {w, h}).Numbers("BakePosition", {1, 2});
  return m;
}

// Two key groups give the layer two position keys even when lastKey is 0 and both fall at the same
// time. The reader takes the length as the latest key time plus one, so lastKey 99 makes a movie
// of 100 ms and 0 makes one of 1 ms.
WickMovie MovieShowing(const std::string& name, const std::string& module, std::uint32_t lastKey) {
  WickMovie movie(name);
  WickLayer layer = WickLayer::Showing(module);
  WickKeyGroup first, last;
  first.position = {{0, 0}};
  last.time = lastKey;
  last.position = {{10, 0}};
  layer.keys = {first, last};
  movie.layers.push_back(layer);
  return movie;
}

// The children are finished records, written in the given order. That order sets the module and
// movie indices the tests expect. With no source given the Source property is left out, and the
// bank is read as one without a texture.
WickNode Bank(const std::string& name, const std::vector<std::string>& children, const std::string& source = "") {
  WickNode bank("SpriteBank", name);
  if (!source.empty()) bank.properties.Text("Source", source);
  bank.children = children;
  return bank;
}

// Two banks: "hud" (a module and two movies) and "menu".
std::string TwoBanks() {
  // Both movies show the same module. mov_ring comes first and so is movie 0, mov_star is movie 1.
  const std::string hud = Bank("hud", {Module("ring", 16, 16).Bytes(), MovieShowing("mov_ring", "ring", 99).Bytes(),
                                       MovieShowing("mov_star", "ring", 49).Bytes()})
                              .Bytes();
  const std::string menu =
      Bank("menu", {Module("panel", 32, 8).Bytes(), MovieShowing("panel", "panel", 0).Bytes()}).Bytes();
  // hud must stay ahead of menu: the test that cuts the file counts on one complete bank meaning
  // hud and two meaning both.
  return testkit::WickFile({hud, menu}, "sprites");
}

// What a bank holds, as text, to compare two reads.
std::string Summary(const SpriteBank& bank) {
  // Covers names, sizes, lengths, module indices and the number of position keys. Key values,
  // pivots and insets are not in the text, so two banks that differ only there give equal
  // summaries.
  std::ostringstream out;
  out << bank.textureWidth << "x" << bank.textureHeight;
  for (const SpriteModule& m : bank.modules) out << " module " << m.name.CStr() << " " << m.size.x << "x" << m.size.y;
  for (const SpriteMovie& m : bank.movies) {
    out << " movie " << m.name.CStr() << " " << m.length << " " << m.layers.size();
    // The module is printed as its index in the bank, so a module wrongly added or dropped shows
    // up here as a shifted number.
    for (const SpriteLayer& l : m.layers) out << " layer " << l.module << " " << l.positions.keys.size();
  }
  return out.str();
}

class SpriteLoader : public testkit::GuiFixture {
 protected:
  // Refers to the loader inside the fixture's GUI, not to a separate one. The base class is
  // constructed first, so gui_ exists when this reference is bound.
  GUILoader& loader_ = gui_.loader;
  testkit::LogCapture log_;
};

TEST_F(SpriteLoader, BanksAreReadOnFirstUseAndKept) {
  // Loading only builds the index of banks. Their contents stay unread until a sprite is asked
  // for, hence two index entries and no loaded bank.
  EXPECT_TRUE(loader_.LoadSprites(StreamOf(TwoBanks())));
  ASSERT_EQ(loader_.BankIndex().size(), 2u);
  EXPECT_TRUE(loader_.LoadedBanks().empty());

  // The case differs from the file's "hud" and "mov_ring" on purpose: names match whatever their
  // case.
  const SpriteDesc ring = loader_.GetSprite(PathOf("Sprites/HUD/MOV_Ring"));
  ASSERT_TRUE(ring.bank);
  EXPECT_EQ(ring.movie, 0u);
  EXPECT_EQ(ring.material.variantKey, k2dKey);  // a copy of the GUI's 2-D material
  EXPECT_EQ(ring.time, 0u);
  EXPECT_EQ(ring.loop, 1);
  ASSERT_EQ(loader_.LoadedBanks().size(), 1u);

  // Later movies of the bank come from memory.
  const SpriteDesc star = loader_.GetSprite(PathOf("x/hud/mov_star/ignored"));
  // The second part of the path names the bank and the third the movie. The first may be anything,
  // and parts after the third are passed over.
  EXPECT_EQ(star.bank, ring.bank);
  EXPECT_EQ(star.movie, 1u);
  EXPECT_EQ(loader_.LoadedBanks().size(), 1u);

  // In turn: a known bank without that movie, an unknown bank, and paths too short to name a
  // movie. Each answers a description without a bank, and no failed lookup adds to the loaded
  // banks.
  const char* missing[] = {"Sprites/hud/mov_none", "Sprites/nowhere/mov_ring", "Sprites/hud", "hud", ""};
  for (const char* path : missing) {
    const SpriteDesc d = loader_.GetSprite(PathOf(path));
    EXPECT_FALSE(d.bank) << path;
  }
  EXPECT_EQ(loader_.LoadedBanks().size(), 1u);

  GuiProperty property;
  // A property without a path gives no value at all, which differs from GetSprite's answer to a
  // miss: a description whose bank is null.
  EXPECT_FALSE(loader_.ReadSpriteProperty(property).has_value());
  property.path = PathOf("Sprites/menu/panel");
  const std::optional<SpriteDesc> panel = loader_.ReadSpriteProperty(property);
  ASSERT_TRUE(panel && panel->bank);
  // 1x1 is the size of a bank without texture. The movie lasts 1 ms (last key 0, plus one) and has
  // one layer, which shows module 0 and holds two position keys.
  EXPECT_EQ(Summary(*panel->bank), "1x1 module panel 32x8 movie panel 1 1 layer 0 2");
  EXPECT_EQ(loader_.LoadedBanks().size(), 2u);
}

TEST_F(SpriteLoader, ModulePropertiesTable) {
  struct Case {
    const char* what;
    testkit::WickProperties properties;
    std::uint32_t mode, tileX, tileY;
    float left, right, top, bottom;
  };
  // The expected insets run left, right, top, bottom, the order in which NinePatchDef lists them.
  // A mode or a tiling is recognised by its name in any case. The clamping row over a 20 x 10
  // module: -3 becomes 0, 99 becomes 20, 5 stays, 50 becomes 10.
  const Case cases[] = {
      {"insets before the mode are ignored",
       testkit::WickProperties().Numbers("NinePatchDef", {1, 2, 3, 4}).Enum("NinePatchMode", 1, "Classic"), 1, 0, 0, 0,
       0, 0, 0},
      {"classic takes four insets",
       testkit::WickProperties().Enum("NinePatchMode", 1, "Classic").Numbers("NinePatchDef", {1, 2, 3, 4}), 1, 0, 0, 1,
       2, 3, 4},
      {"fixed end caps take two",
       testkit::WickProperties()
           .Enum("NinePatchMode", 2, "FixedHorizontalAspectRatio")
           .Numbers("NinePatchDefFH", {5, 6}),
       2, 0, 0, 5, 6, 0, 0},
      {"two insets under classic are ignored",
       testkit::WickProperties().Enum("NinePatchMode", 1, "classic").Numbers("NinePatchDefFH", {5, 6}), 1, 0, 0, 0, 0,
       0, 0},
      {"an unknown mode is none",
       testkit::WickProperties().Enum("NinePatchMode", 7, "Sideways").Numbers("NinePatchDef", {1, 2, 3, 4}), 0, 0, 0, 0,
       0, 0, 0},
      {"tiling", testkit::WickProperties().Enum("HStretch", 1, "tile").Enum("VStretch", 0, "Stretch"), 0, 1, 0, 0, 0, 0,
       0},
      {"insets are clamped to the size",
       testkit::WickProperties().Enum("NinePatchMode", 1, "Classic").Numbers("NinePatchDef", {-3, 99, 5, 50}), 1, 0, 0,
       0, 20, 5, 10},
  };
  std::vector<std::string> children;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Each module needs its own name: a repeated one would be skipped as a duplicate and shift the
    // indices after it.
    WickNode m("Module", "m" + std::to_string(i));
    m.properties = cases[i].properties;
    // Size is written after the insets, so the clamping row also shows that the limit holds when
    // the size comes later in the record.
    m.properties.Numbers("Size", {20, 10});
    children.push_back(m.Bytes());
  }
  // A bank is reached only through one of its movies, so this movie is there to have the modules
  // read.
  children.push_back(MovieShowing("movie", "m0", 0).Bytes());
  loader_.LoadSprites(StreamOf(testkit::WickFile({Bank("b", children).Bytes()})));
  const SpriteDesc d = loader_.GetSprite(PathOf("Sprites/b/movie"));
  ASSERT_TRUE(d.bank);
  ASSERT_EQ(d.bank->modules.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Modules keep the file's order, so module i belongs to case i.
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const SpriteModule& m = d.bank->modules[i];
    EXPECT_EQ(m.nineMode, c.mode);
    EXPECT_EQ(m.horizontalTiling, c.tileX);
    EXPECT_EQ(m.verticalTiling, c.tileY);
    EXPECT_EQ(m.left, c.left);
    EXPECT_EQ(m.right, c.right);
    EXPECT_EQ(m.top, c.top);
    EXPECT_EQ(m.bottom, c.bottom);
  }
  // Size and bake position; a size below 1 becomes 1.
  WickNode tiny("Module", "tiny");
  tiny.properties.Numbers("Size", {0, 0.5}).Numbers("BakePosition", {3, 4});
  loader_.LoadSprites(
      StreamOf(testkit::WickFile({Bank("t", {tiny.Bytes(), MovieShowing("v", "tiny", 0).Bytes()}).Bytes()})));
  const SpriteDesc t = loader_.GetSprite(PathOf("Sprites/t/v"));
  ASSERT_TRUE(t.bank);
  EXPECT_EQ(t.bank->modules[0].size, (Vec2{1, 1}));
  EXPECT_EQ(t.bank->modules[0].texturePosition, (Vec2{3, 4}));  // over a 1 x 1 size without texture
}

TEST_F(SpriteLoader, LayersKeysAndMovieSettings) {
  WickMovie movie("m");
  movie.WithRectangle(-4, -3, 5, 6);
  WickNode otherSetting("Gadget", "g");
  otherSetting.properties.Numbers("EnableRectangle", {0});  // not read: its type is not SpriteMovie
  movie.settings.push_back(otherSetting.Bytes());
  const char* areas[] = {"TopLeftArea",     "TopArea",          "TopRightArea",      "LeftArea",        "CenterArea",
                         "RightArea",       "BottomLeftArea",   "BottomArea",        "BottomRightArea", "TopLeftCorner",
                         "TopRightCorner",  "BottomLeftCorner", "BottomRightCorner", "TopLeftPoint",    "TopRightPoint",
                         "BottomLeftPoint", "BottomRightPoint", "Elsewhere"};
  // Matched to the names above by position, so both lists must change together. The last name is
  // unknown and falls back to 4, the code of CenterArea.
  const std::int32_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 21, 24, 14, 15, 18, 19, 4};
  for (const char* area : areas) {
    WickLayer layer = WickLayer::Showing("b");
    // The number written is 0 for each layer, yet the codes read differ: the name decides, not the
    // number.
    layer.properties.Numbers("Pivot", {1.5, -2}).Enum("PivotArea", 0, area);
    movie.layers.push_back(layer);
  }
  WickLayer foreign;
  foreign.type = "Bone";  // another layer type: passed over by its size
  foreign.sizeWord = 6;
  movie.layers.push_back(foreign);
  // The layer is kept although its module doesn't exist. Only its module index tells, as -1.
  WickLayer keyed = WickLayer::Showing("nowhere");
  WickKeyGroup a, b, c;
  a.time = 10;
  a.angle = 1.25f;
  a.angleInterpolate = 0;
  a.events = true;  // dropped data between the keys
  a.sound = true;
  // Replaces the whole group, so the scale has to be set after it. The stored time is 70000 -
  // 65536 = 4464.
  b = WickKeyGroup::Colour(70000, 1, 0.5, 0, 1);  // 70000 ms keeps its low 16 bits
  b.scale = {{2, 3}};
  b.scaleInterpolate = 0;
  c.time = 20;
  c.position = {{7, 8}};
  c.events = true;
  keyed.keys = {a, b, c};
  movie.layers.push_back(keyed);
  std::string bytes = movie.Bytes();
  // The foreign layer's body: six bytes of anything after its size word.
  const std::string foreignRecord = foreign.Bytes();
  // The bytes are patched before Bank takes them, so the bank's record is built around the longer
  // movie. The replacement below is of equal length and moves nothing.
  const std::size_t at = bytes.find(foreignRecord);
  ASSERT_NE(at, std::string::npos);
  bytes.insert(at + foreignRecord.size(), "zzzzzz");
  bytes.replace(4, 4, std::string(4, '\0'));  // the movie's size word is not read
  loader_.LoadSprites(StreamOf(
      testkit::WickFile({Bank("bank", {Module("a", 4, 4).Bytes(), Module("b", 8, 8).Bytes(), bytes}).Bytes()})));

  const SpriteDesc d = loader_.GetSprite(PathOf("Sprites/bank/m"));
  ASSERT_TRUE(d.bank);
  const SpriteMovie& m = *d.Movie();
  EXPECT_EQ(m.hasRectangle, 1);
  EXPECT_EQ(std::vector<float>(m.rectangle, m.rectangle + 4), (std::vector<float>{-4, -3, 5, 6}));
  // The 18 area layers and the keyed one. The foreign layer leaves no entry, which also makes the
  // keyed layer the last.
  ASSERT_EQ(m.layers.size(), std::size(areas) + 1);
  for (std::size_t i = 0; i < std::size(areas); ++i) {
    EXPECT_EQ(m.layers[i].pivotArea, codes[i]) << areas[i];
    EXPECT_EQ(m.layers[i].module, 1);
    EXPECT_EQ(m.layers[i].pivot, (Vec2{1.5f, -2}));
  }
  const SpriteLayer& k = m.layers.back();
  EXPECT_EQ(k.module, -1);  // names no module of the bank
  ASSERT_EQ(k.angles.keys.size(), 1u);
  EXPECT_EQ(k.angles.keys[0].time, 10);
  EXPECT_EQ(k.angles.keys[0].interpolate, 0);
  EXPECT_EQ(k.angles.keys[0].value, 1.25f);
  ASSERT_EQ(k.colours.keys.size(), 1u);
  EXPECT_EQ(k.colours.keys[0].time, 4464);
  EXPECT_EQ(k.colours.keys[0].interpolate, 1);
  // Alpha and red are full. The green of 0.5 becomes 0x7F, since 127.5 is cut down and not rounded
  // up.
  EXPECT_EQ(k.colours.keys[0].value, 0xFFFF7F00u);
  ASSERT_EQ(k.scales.keys.size(), 1u);
  EXPECT_EQ(k.scales.keys[0].value, (Vec2{2, 3}));
  ASSERT_EQ(k.positions.keys.size(), 1u);
  EXPECT_EQ(k.positions.keys[0].value, (Vec2{7, 8}));
  // The latest key counts, not the last one in the file: 4464 + 1, although the group at 20 ms
  // follows it.
  EXPECT_EQ(m.length, 4465u);
}

TEST_F(SpriteLoader, DuplicatesAndUnknownChildrenAreSkippedBySize) {
  // Differs from the first "a" in size and mode, so the summary would show it if the later record
  // won.
  WickNode duplicate = Module("a", 99, 99);
  duplicate.properties.Enum("NinePatchMode", 1, "Classic");
  WickNode gadget("Gadget", "g");
  gadget.properties.Numbers("Size", {1, 2}).Text("Label", "not a module");
  // The inner module must vanish together with its parent. If only the gadget's own properties
  // were skipped, "inner" would turn up among the bank's modules.
  gadget.children = {Module("inner", 5, 5).Bytes()};
  // Same name as "mov" in other case, with two layers and another length, so a mix-up of the two
  // would show in the summary.
  WickMovie twin = MovieShowing("MOV", "a", 5);
  twin.layers.push_back(WickLayer::Showing("b"));
  loader_.LoadSprites(StreamOf(testkit::WickFile(
      {Bank("bank", {Module("a", 4, 4).Bytes(), duplicate.Bytes(), gadget.Bytes(), Module("b", 8, 8).Bytes(),
                     MovieShowing("mov", "b", 9).Bytes(), twin.Bytes(), MovieShowing("after", "b", 3).Bytes()})
           .Bytes()})));
  // "after" is the last record. It is found only if each skipped one was passed over by exactly
  // its size.
  const SpriteDesc d = loader_.GetSprite(PathOf("Sprites/bank/after"));
  ASSERT_TRUE(d.bank);
  EXPECT_EQ(Summary(*d.bank), "1x1 module a 4x4 module b 8x8 movie mov 10 1 layer 1 2 movie after 4 1 layer 1 2");
  EXPECT_EQ(log_.Count("Module a already exists."), 1u);
  EXPECT_EQ(log_.Count("Movie MOV already exists."), 1u);
}

TEST_F(SpriteLoader, BrokenRecordsAndFilesEndCleanly) {
  // A bank without Source is a bank without texture, children and all.
  std::string file =
      testkit::WickFile({Bank("plain", {Module("a", 4, 4).Bytes(), MovieShowing("m", "a", 0).Bytes()}).Bytes()});
  loader_.LoadSprites(StreamOf(file));
  const SpriteDesc plain = loader_.GetSprite(PathOf("Sprites/plain/m"));
  ASSERT_TRUE(plain.bank);
  EXPECT_FALSE(plain.bank->texture);
  EXPECT_EQ(Summary(*plain.bank), "1x1 module a 4x4 movie m 1 1 layer 0 2");
  EXPECT_FALSE(log_.Contains("Can't load"));

  // A bank record whose size passes the end of the data is left out, and nothing after it read.
  WickNode cut = Bank("cut", {Module("a", 4, 4).Bytes()});
  cut.sizeWord = 5000;
  file = testkit::WickFile(
      {Bank("first", {MovieShowing("m", "a", 0).Bytes()}).Bytes(), cut.Bytes(), Bank("last", {}).Bytes()});
  loader_.LoadSprites(StreamOf(file));
  // The index held "plain" until now: a new load replaces the old index and doesn't add to it.
  // "last" is missing although its own bytes are whole, because reading stops at the cut bank.
  ASSERT_EQ(loader_.BankIndex().size(), 1u);
  EXPECT_STREQ(loader_.BankIndex()[0].name.CStr(), "first");
  EXPECT_TRUE(log_.Contains("Sprite bank 1 of 3 runs past the end of the sprite data"));
  // The bank before the broken one stays usable. Its movie names a module this bank doesn't have,
  // which doesn't hinder the lookup either.
  EXPECT_TRUE(loader_.GetSprite(PathOf("Sprites/first/m")).bank);

  // A record is read within its size: a layer count of a million over a short record ends.
  WickMovie many = MovieShowing("many", "a", 3);
  many.layerCount = 1000000;
  WickLayer open = WickLayer::Showing("a");
  open.endMarker = false;  // key groups that never end
  WickKeyGroup k;
  k.position = {{1, 1}};
  open.keys = {k};
  many.layers.push_back(open);
  file = testkit::WickFile({Bank("b", {Module("a", 4, 4).Bytes(), many.Bytes()}).Bytes(), Bank("next", {}).Bytes()});
  loader_.LoadSprites(StreamOf(file));
  const SpriteDesc d = loader_.GetSprite(PathOf("Sprites/b/many"));
  ASSERT_TRUE(d.bank);
  // The two layers really written, not the million announced. The unended key run stops at the end
  // of the record with its one key.
  EXPECT_EQ(d.Movie()->layers.size(), 2u);
  EXPECT_EQ(d.Movie()->layers[1].positions.keys.size(), 1u);
  // The index steps by the bank's own size, so the wrong counts inside "b" don't hide "next".
  EXPECT_EQ(loader_.BankIndex().size(), 2u);
}

TEST_F(SpriteLoader, AFileCutAtEveryByteReadsWhatIsThere) {
  const std::string full = TwoBanks();
  const char* paths[] = {"Sprites/hud/mov_ring", "Sprites/hud/mov_star", "Sprites/menu/panel"};
  GUILoader whole;
  whole.LoadSprites(StreamOf(full));
  std::vector<std::string> summaries;
  std::vector<std::uint32_t> ends;
  // The offset just past each bank. A bank can be read once the cut reaches this number.
  for (const GUILoader::BankIndexEntry& e : whole.BankIndex()) ends.push_back(e.position + e.size);
  for (const char* path : paths) summaries.push_back(Summary(*whole.GetSprite(PathOf(path)).bank));

  // The upper bound is included, so the last round reads the whole file and must find both banks.
  for (std::size_t cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    // A fresh loader for each cut, so that no bank from a longer or shorter prefix can answer.
    GUILoader loader;
    loader.LoadSprites(StreamOf(full.substr(0, cut)));
    std::size_t complete = 0;
    while (complete < ends.size() && ends[complete] <= cut) ++complete;
    EXPECT_EQ(loader.BankIndex().size(), complete);
    kiv::video::Painter painter(5000, 100, 100);
    for (std::size_t i = 0; i < std::size(paths); ++i) {
      SpriteDesc d = loader.GetSprite(PathOf(paths[i]));
      // The first two paths lie in hud and need one complete bank. The third lies in menu and
      // needs two.
      const bool bankComplete = (i < 2 ? 1u : 2u) <= complete;
      EXPECT_EQ(d.bank != nullptr, bankComplete);
      if (!d.bank) continue;
      EXPECT_EQ(Summary(*d.bank), summaries[i]);
      // The results are not compared: bounds and drawing only have to run through on whatever was
      // read.
      d.GetMovieBounds(SpriteTransform{});
      GUIManager::RenderSpriteFrame(d, painter, {0, 0}, {10, 10});
    }
  }
}

TEST_F(SpriteLoader, PositionsAreOffsetsIntoTheKeptCopy) {
  const std::string file = TwoBanks();
  auto stream = std::make_shared<kiv::MemoryStream>();
  const std::string bytes = "JUNK" + file;
  stream->Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  // Loading starts where the stream stands, so the four bytes before the file must not count.
  stream->Seek(4);
  loader_.LoadSprites(stream);
  EXPECT_EQ(stream->Tell(), 4u);  // given back where it stood
  EXPECT_FALSE(stream->IsOpen());
  // The copy begins at the stream's position, without the four leading bytes. Index positions
  // count from the start of the copy.
  EXPECT_EQ(loader_.SpriteData()->GetSize(), file.size());
  // menu is the second bank, so its position is not at the start, and an offset wrong by those
  // four bytes would miss it.
  const SpriteDesc d = loader_.GetSprite(PathOf("Sprites/menu/panel"));
  ASSERT_TRUE(d.bank);
  EXPECT_STREQ(d.bank->modules[0].name.CStr(), "panel");
}

TEST_F(SpriteLoader, MappedFilesAreKeptAsTheyAre) {
  testkit::TempDir dir;
  const std::string path = dir.Write("sprites.bwick", TwoBanks()).string();
  auto mapped = std::make_shared<kiv::MMapStream>(kiv::String(path.c_str()));
  loader_.LoadSprites(mapped);
  // The very same stream object, not a copy, unlike the memory stream, which is copied and closed.
  EXPECT_EQ(loader_.SpriteData(), mapped);
  EXPECT_TRUE(loader_.GetSprite(PathOf("Sprites/hud/mov_star")).bank);
}

TEST_F(SpriteLoader, ReleaseKeepsHeldBanksAndRereadsDroppedOnes) {
  loader_.LoadSprites(StreamOf(TwoBanks()));
  const SpriteDesc held = loader_.GetSprite(PathOf("Sprites/hud/mov_ring"));
  // The description is a temporary and is gone after this line. From here on only the loader owns
  // the menu bank, while held shares the hud bank.
  std::weak_ptr<SpriteBank> dropped = loader_.GetSprite(PathOf("Sprites/menu/panel")).bank;
  ASSERT_EQ(loader_.LoadedBanks().size(), 2u);
  loader_.ReleaseUnusedModules();
  ASSERT_EQ(loader_.LoadedBanks().size(), 1u);
  EXPECT_EQ(loader_.LoadedBanks()[0].bank, held.bank);
  EXPECT_TRUE(dropped.expired());
  // Read again from the kept sprite data, without another LoadSprites, and equal to the first
  // read.
  const SpriteDesc again = loader_.GetSprite(PathOf("Sprites/menu/panel"));
  ASSERT_TRUE(again.bank);
  EXPECT_EQ(Summary(*again.bank), "1x1 module panel 32x8 movie panel 1 1 layer 0 2");
  // The held bank is still the one handed out. A second copy of hud would make this comparison
  // fail.
  EXPECT_EQ(loader_.GetSprite(PathOf("Sprites/hud/mov_star")).bank, held.bank);
}

}  // namespace
