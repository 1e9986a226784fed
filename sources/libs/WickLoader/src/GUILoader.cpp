/*
 * Turns binary GUI data into sprite banks and trees of widgets. Sprite data is first only indexed
 * by bank name; a bank is decoded when a sprite path first asks for it and then stays in banks_
 * until ReleaseUnusedModules finds no other holder. Widget nodes are read recursively: type and
 * size, common block, properties, closing steps, children. ReadProperty decodes each property into
 * one reused GuiProperty, which the appliers match by name hash. LoadFile records just root names
 * and positions, and FindWidget builds a new tree from them on request. Sprites, text styles and
 * referenced files must be loaded before the widgets that name them, since the lookups run during
 * reading.
 */
#include "WickLoader/GUILoader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "WickLoader/GUIManager.h"
#include "WickLoader/TextStyle.h"
#include "core/EaseCurve.h"
#include "WickLoader/Widgets/AspectRatioContainer.h"
#include "WickLoader/Widgets/AutoSizeContainer.h"
#include "WickLoader/Widgets/ButtonContainer.h"
#include "WickLoader/Widgets/ButtonWidget.h"
#include "WickLoader/Widgets/CircularProgressBarWidget.h"
#include "WickLoader/Widgets/CircularSliderWidget.h"
#include "WickLoader/Widgets/CoverFlowContainer.h"
#include "WickLoader/Widgets/FixedSizeContainer.h"
#include "WickLoader/Widgets/GradientWidget.h"
#include "WickLoader/Widgets/GridContainer.h"
#include "WickLoader/Widgets/HVContainer.h"
#include "WickLoader/Widgets/LabelWidget.h"
#include "WickLoader/Widgets/MarginContainer.h"
#include "WickLoader/Widgets/MovieWidget.h"
#include "WickLoader/Widgets/MultiProgressWidget.h"
#include "WickLoader/Widgets/PageContainer.h"
#include "WickLoader/Widgets/PreRenderReferenceWidget.h"
#include "WickLoader/Widgets/ReferenceWidget.h"
#include "WickLoader/Widgets/ScrollContainer.h"
#include "WickLoader/Widgets/SensorWidget.h"
#include "WickLoader/Widgets/SequenceContainer.h"
#include "WickLoader/Widgets/SliderWidget.h"
#include "WickLoader/Widgets/SpringWidget.h"
#include "WickLoader/Widgets/StackContainer.h"
#include "WickLoader/Widgets/SwitchWidget.h"
#include "WickLoader/Widgets/TextAreaWidget.h"
#include "WickLoader/Widgets/TransformContainer.h"
#include "WickLoader/Widgets/TransformContainer2.h"
#include "WickLoader/Widgets/Widget.h"
#include "core/Log.h"
#include "core/Truncate.h"
#include "mirel/PathText.h"
#include "stream/MMapStream.h"
#include "stream/MemoryStream.h"
#include "video/Driver/Driver.h"
#include "video/texture/Texture.h"
#include "video/texture/TextureLoader.h"

namespace {

// One callback for the whole process, kept in a function-local static so that it exists from the
// first use on. It starts unset, which is why LoadPreRenderReference tests it before calling.
GUILoader::ImageRequest& Request() {
  static GUILoader::ImageRequest request;
  return request;
}

// The names the sprite reader compares, interned once.
struct SpriteNames {
  // Files store names as hashes, so only GetHash() of these strings is ever compared with the
  // data.
  kiv::String source{"Source"}, module{"Module"}, movie{"Movie"}, spriteMovie{"SpriteMovie"},
      movieModule{"MovieModule"}, size{"Size"}, bakePosition{"BakePosition"}, hStretch{"HStretch"},
      vStretch{"VStretch"}, tile{"Tile"}, ninePatchMode{"NinePatchMode"}, classic{"Classic"},
      fixedHorizontalAspectRatio{"FixedHorizontalAspectRatio"}, ninePatchDef{"NinePatchDef"},
      ninePatchDefFH{"NinePatchDefFH"}, enableRectangle{"EnableRectangle"}, rectangle{"Rectangle"}, pivot{"Pivot"},
      pivotArea{"PivotArea"}, color{"Color"};
  // The codes are neither consecutive nor in table order, so each is carried beside its name
  // instead of being taken from the position in the table.
  struct PivotAreaName {
    kiv::String name;
    std::int32_t code;
  };
  PivotAreaName pivotAreas[17] = {{"TopLeftArea", 0},        {"TopArea", 1},          {"TopRightArea", 2},
                                  {"LeftArea", 3},           {"CenterArea", 4},       {"RightArea", 5},
                                  {"BottomLeftArea", 6},     {"BottomArea", 7},       {"BottomRightArea", 8},
                                  {"TopLeftCorner", 9},      {"TopRightCorner", 12},  {"BottomLeftCorner", 21},
                                  {"BottomRightCorner", 24}, {"TopLeftPoint", 14},    {"TopRightPoint", 15},
                                  {"BottomLeftPoint", 18},   {"BottomRightPoint", 19}};

  // Searches the table by hash; an unknown area name falls back to the centre area instead of
  // failing the layer.
  std::int32_t PivotAreaCode(std::uint32_t hash) const {
    for (const PivotAreaName& area : pivotAreas) {
      if (area.name.GetHash() == hash) return area.code;
    }
    return kPivotCentreArea;
  }
};

// The object is created on first use and never deleted, so the reference stays valid while other
// statics are destroyed at exit.
const SpriteNames& Names() {
  static const SpriteNames* names = new SpriteNames();
  return *names;
}

// Compares the two hashes only; the property's name is not in the data as text.
bool Is(const GuiProperty& property, const kiv::String& name) { return property.nameHash == name.GetHash(); }

// Passes over a string, stored as a 16-bit length and that many bytes. False means the data ended
// inside it.
bool SkipString(kiv::scene::CheckedReader& reader) {
  std::uint16_t n = 0;
  return reader.U16(n) && reader.Skip(n);
}

// The position, reserved word and reserved 8 bytes of a common block.
constexpr std::uint32_t kCommonBlockTail = 8 + 4 + 8;

// Reads the children of one bank into it: modules and movies, others passed over.
class BankReader {
 public:
  // Both references are kept for the reader's lifetime, so the data reader and the bank must
  // outlive it; ReadBank holds both while it reads children.
  BankReader(kiv::scene::CheckedReader& reader, SpriteBank& bank) : in_(reader), bank_(bank) {}

  // Reads one child: type word, size word, then the body, which begins with the name for the two
  // known types. Names are unique per kind within a bank: the first module or movie of a name
  // stays, and later ones are logged and passed over. A header cut short returns with the reader
  // failed, which ends the loop in ReadBank.
  void ReadChild() {
    const SpriteNames& names = Names();
    std::uint32_t type = 0, size = 0;
    if (!in_.U32(type) || !in_.U32(size)) return;
    const std::uint64_t start = in_.Tell();
    if (type != names.module.GetHash() && type != names.movie.GetHash()) {
      GUILoader::SkipNode(in_, start, size);
      return;
    }
    kiv::String name;
    if (!in_.Str(name)) return;
    if (type == names.module.GetHash()) {
      if (bank_.FindModule(name) >= 0) {
        KIV_LOG(kiv::kLogError, "Module %s already exists.", name.CStr());
        SkipDuplicate(start, size);
        return;
      }
      // From here on the size word is no longer used. ReadModule and ReadMovie have to consume the
      // body exactly to its end, or the next child is read from the wrong place.
      ReadModule(name);
    } else {
      if (bank_.FindMovie(name) >= 0) {
        KIV_LOG(kiv::kLogError, "Movie %s already exists.", name.CStr());
        SkipDuplicate(start, size);
        return;
      }
      ReadMovie(name);
    }
  }

 private:
  // A duplicate is passed over by its size word, so the children after it read right; a size
  // past the data leaves nothing to read after it.
  void SkipDuplicate(std::uint64_t start, std::uint32_t size) {
    if (!GUILoader::SkipNode(in_, start, size)) in_.Skip(in_.Remaining());
  }

  // The module is added under its name first and filled by SetModule after the loop. Whatever the
  // file leaves out keeps the default of SpriteModuleProperties.
  void ReadModule(const kiv::String& name) {
    const SpriteNames& names = Names();
    const std::int32_t index = bank_.AddModule(name);
    std::uint16_t count = 0;
    // A module cut short keeps what was read, stored like any other.
    if (in_.Skip(kCommonBlockTail)) in_.U16(count);
    SpriteModuleProperties p;
    GuiProperty property;
    for (std::uint16_t i = 0; i < count && in_.Ok(); ++i) {
      GUILoader::ReadProperty(in_, property);
      if (!in_.Ok()) break;
      const float* n = property.numbers;
      if (Is(property, names.size)) {
        p.size = {n[0], n[1]};
      } else if (Is(property, names.bakePosition)) {
        p.bakePosition = {n[0], n[1]};
      } else if (Is(property, names.hStretch)) {
        // "Tile" switches tiling on; any other stretch value means off.
        p.horizontalTiling = property.valueHash == names.tile.GetHash() ? 1 : 0;
      } else if (Is(property, names.vStretch)) {
        p.verticalTiling = property.valueHash == names.tile.GetHash() ? 1 : 0;
      } else if (Is(property, names.ninePatchMode)) {
        p.nineMode = property.valueHash == names.classic.GetHash() ? SpriteModule::kClassic
                     : property.valueHash == names.fixedHorizontalAspectRatio.GetHash()
                         ? SpriteModule::kFixedHorizontalAspectRatio
                         : SpriteModule::kNone;
      } else if (Is(property, names.ninePatchDef)) {
        // Borders are taken only when they belong to the mode read so far, so NinePatchMode has to
        // come before its definition in the file. The numbers come in the order left, right, top,
        // bottom.
        if (p.nineMode == SpriteModule::kClassic) {
          p.left = n[0];
          p.right = n[1];
          p.top = n[2];
          p.bottom = n[3];
        }
      } else if (Is(property, names.ninePatchDefFH)) {
        if (p.nineMode == SpriteModule::kFixedHorizontalAspectRatio) {
          // This mode splits the module horizontally only, so the definition has two numbers and
          // the top and bottom borders are set to zero.
          p.left = n[0];
          p.right = n[1];
          p.top = 0;
          p.bottom = 0;
        }
      }
    }
    bank_.SetModule(index, p.bakePosition, p.size, p);
    // The child count is read just to move past it, so that the reader stands at the next child of
    // the bank.
    std::uint16_t children = 0;
    in_.U16(children);
  }

  // A movie is a list of setting records, then 13 unread bytes, a layer count and the layers. A
  // read that fails along the way leaves the movie in the bank with what it has received so far.
  void ReadMovie(const kiv::String& name) {
    const SpriteNames& names = Names();
    const std::int32_t movie = bank_.AddMovie(name);
    // This reference is used only in the settings loop below, during which no movie is added to
    // the bank.
    SpriteMovie& m = *bank_.Movie(static_cast<std::uint32_t>(movie));
    std::uint16_t settings = 0;
    if (!in_.U16(settings)) return;
    for (std::uint16_t i = 0; i < settings && in_.Ok(); ++i) {
      std::uint32_t type = 0, size = 0;
      if (!in_.U32(type) || !in_.U32(size)) return;
      const std::uint64_t start = in_.Tell();
      // Setting records carry their own size word, so types other than SpriteMovie can be stepped
      // over without knowing their layout.
      if (type != names.spriteMovie.GetHash()) {
        GUILoader::SkipNode(in_, start, size);
        continue;
      }
      std::uint16_t count = 0;
      if (!SkipString(in_) || !in_.Skip(kCommonBlockTail) || !in_.U16(count)) return;
      GuiProperty property;
      for (std::uint16_t k = 0; k < count && in_.Ok(); ++k) {
        GUILoader::ReadProperty(in_, property);
        if (!in_.Ok()) break;
        if (Is(property, names.enableRectangle)) {
          m.hasRectangle = property.numbers[0] > 0.5f ? 1 : 0;
        } else if (Is(property, names.rectangle)) {
          std::copy(property.numbers, property.numbers + 4, m.rectangle);
        }
      }
      std::uint16_t children = 0;
      in_.U16(children);
    }
    std::uint32_t layers = 0;
    // The 13 bytes between the settings and the layer count are passed over; leaving this out
    // would misread the count.
    if (!in_.Skip(3 * 4 + 1) || !in_.U32(layers)) return;
    // The count is treated as signed: a value of 0x80000000 or more becomes negative and the loop
    // does not run.
    const auto count = static_cast<std::int32_t>(layers);
    for (std::int32_t i = 0; i < count && in_.Ok(); ++i) ReadLayer(movie);
  }

  // A layer is one unused byte, then type and size words, then the body: name, common block,
  // properties, child count and key groups. Records of a type other than MovieModule add no layer.
  void ReadLayer(std::int32_t movie) {
    const SpriteNames& names = Names();
    std::uint8_t unused = 0;
    std::uint32_t type = 0, size = 0;
    if (!in_.U8(unused) || !in_.U32(type) || !in_.U32(size)) return;
    const std::uint64_t start = in_.Tell();
    if (type != names.movieModule.GetHash()) {
      GUILoader::SkipNode(in_, start, size);
      return;
    }
    const std::int32_t layer = bank_.AddLayer(movie);
    // Refers into the movie's layer list, so it may be used only until another layer is added to
    // this movie.
    SpriteLayer& l = bank_.Movie(static_cast<std::uint32_t>(movie))->layers[static_cast<std::size_t>(layer)];
    std::uint16_t count = 0;
    if (!SkipString(in_) || !in_.Skip(kCommonBlockTail) || !in_.U16(count)) return;
    GuiProperty property;
    for (std::uint16_t i = 0; i < count && in_.Ok(); ++i) {
      GUILoader::ReadProperty(in_, property);
      if (!in_.Ok()) break;
      if (Is(property, names.module)) {
        const StringArray& parts = property.path.components;
        // The module is found by the last part of its path, so "Sprites/Hud/Frame" looks for
        // "Frame" in this same bank. It must already have been read: modules have to precede the
        // movies that show them. An empty path gives -1, no module.
        l.module = parts.Empty() ? -1 : bank_.FindModule(parts[parts.Count() - 1]);
      } else if (Is(property, names.pivot)) {
        l.pivot = {property.numbers[0], property.numbers[1]};
      } else if (Is(property, names.pivotArea)) {
        l.pivotArea = names.PivotAreaCode(property.valueHash);
      }
    }
    // Without this count the key groups cannot follow, so a layer cut off here is left without
    // keys.
    std::uint16_t children = 0;
    if (!in_.U16(children)) return;
    ReadKeyGroups(movie, layer, property);
  }

  // Key groups until the time 0xFFFFFFFF; a group cut short by the end of the data adds nothing.
  void ReadKeyGroups(std::int32_t movie, std::int32_t layer, GuiProperty& property) {
    const SpriteNames& names = Names();
    // Each channel gathers its own list, because a group may carry any mix of position, angle,
    // scale and colour. The lists go to the bank in one step after the loop.
    std::vector<SpriteKey<Vec2>> positions, scales;
    std::vector<SpriteKey<float>> angles;
    std::vector<SpriteKey<std::uint32_t>> colours;
    std::uint32_t time = 0;
    while (in_.U32(time) && time != 0xFFFFFFFFu) {
      // Only the low 16 bits of the time are kept. A time of 65535 is the largest that stays as it
      // is; the end mark was tested on the full word before.
      const auto t = static_cast<std::uint16_t>(time & 0xFFFF);
      std::uint16_t flags = 0;
      // The bits tell which parts follow. The parts lie in the data in the order 1, 2, 4, 16, 8,
      // 32, which is not numeric order, so these tests must not be rearranged.
      if (!in_.U16(flags)) break;
      std::uint8_t interpolate = 0;
      float v[2] = {0, 0};
      // The && chain reads and tests in one go: a key is added only when its interpolation byte
      // and both floats were there.
      if ((flags & 1) && in_.U8(interpolate) && in_.Floats(v, 2)) positions.push_back({t, interpolate, {v[0], v[1]}});
      std::uint32_t bits = 0;
      if ((flags & 2) && in_.U8(interpolate) && in_.U32(bits)) {
        float angle = 0;
        // The word holds the bits of a float, so they are copied and not converted as a number
        // would be.
        std::memcpy(&angle, &bits, sizeof angle);
        angles.push_back({t, interpolate, angle});
      }
      if ((flags & 4) && in_.U8(interpolate) && in_.Floats(v, 2)) scales.push_back({t, interpolate, {v[0], v[1]}});
      if (flags & 16) {
        // The parts behind bits 16 and 8 are not used, but their bytes have to be consumed to
        // reach the property list behind bit 32.
        SkipString(in_);
        SkipString(in_);
      }
      if (flags & 8) {
        SkipString(in_);
        in_.Skip(4 + 4 + 1);
      }
      std::uint16_t count = 0;
      if ((flags & 32) && in_.U16(count)) {
        for (std::uint16_t i = 0; i < count && in_.Ok(); ++i) {
          GUILoader::ReadProperty(in_, property);
          // Of the properties in a group only Color makes a key. The data gives no interpolation
          // byte for it, so the key is always written with 1.
          if (in_.Ok() && Is(property, names.color)) colours.push_back({t, 1, GUILoader::PackColor(property.numbers)});
        }
      }
      if (!in_.Ok()) break;
    }
    // Reached after the end mark as well as after a break, so the keys gathered until then are
    // stored either way.
    bank_.SetPositionKeys(movie, layer, std::move(positions));
    bank_.SetAngleKeys(movie, layer, std::move(angles));
    bank_.SetScaleKeys(movie, layer, std::move(scales));
    bank_.SetColorKeys(movie, layer, std::move(colours));
  }

  kiv::scene::CheckedReader& in_;
  SpriteBank& bank_;
};

// A texture's name at a reduced level: "hud.png" at level 2 is "hud_2x.png".
kiv::String LevelName(const kiv::String& name, std::uint32_t level) {
  // The last dot counts: "a.b.png" at level 2 becomes "a.b_2x.png". A name without a dot gets an
  // empty extension but still the dot, so "hud" at level 1 is "hud_1x.".
  const int dot = name.FindLastOf(".");
  const kiv::String base = dot < 0 ? name : kiv::StringSubstr(name, 0, dot);
  const kiv::String extension = dot < 0 ? kiv::String() : kiv::StringSubstr(name, dot + 1);
  return kiv::String::Format("%s_%dx.%s", base.CStr(), static_cast<int>(level), extension.CStr());
}

// Level-0 pixels of a texture read at a level.
std::uint32_t LevelZeroSize(std::uint32_t pixels, std::uint32_t level) {
  // Doubles the size once per level: 256 pixels at level 2 stand for 1024. The shift is done in 64
  // bits and limited to 32 places, so no bit is lost before the result is clamped to 32 bits.
  const std::uint64_t size = std::uint64_t{pixels} << std::min<std::uint32_t>(level, 32);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(size, UINT32_MAX));
}

// Whether anything but the texture loader's entries and one holder (the bank) holds the texture.
bool HeldElsewhere(const std::shared_ptr<kiv::video::Texture>& texture) {
  // Counts the loader entries that share this texture, to take them off the use count. The
  // parameter and the loop variable are references, because a copied pointer would raise the very
  // count that is examined.
  long registry = 0;
  for (const auto& entry : kiv::video::TextureLoader::Instance().Entries()) {
    if (entry->texture == texture) ++registry;
  }
  // What remains after the loader's entries includes the bank's own share. A use count of 3 with
  // one entry leaves 2, so somebody else holds the texture; a count of 2 leaves 1, the bank alone.
  return texture.use_count() - registry > 1;
}

}  // namespace

// Replaces the callback for all loaders, since they share one. After an empty one is set,
// pre-render references still give an image widget, but nobody is asked to fill it.
void GUILoader::SetPreRenderImageRequest(ImageRequest request) { Request() = std::move(request); }

// Makes the image widget first and lets the callback fill it. The callback receives a raw pointer,
// which does not keep the widget alive.
std::shared_ptr<TextureWidget> GUILoader::LoadPreRenderReference(const PreRenderReferenceNode& node) {
  auto image = std::make_shared<TextureWidget>();
  if (Request()) Request()(node.frameName, node.useFrameNameAsAlias, image.get());
  // Set after the callback, so the node's setting wins over anything the callback wrote to this
  // field.
  image->keepAspectRatio = node.keepAspectRatio ? 1 : 0;
  return image;
}

// Decodes name hash, kind, count and then the values by kind. A value writes only the fields its
// kind uses: two numbers leave numbers[2] and later ones as they were before, so appliers must
// look just at the fields their property fills. There is no result; after a failed read the
// property may be half written, and callers have to test the reader's Ok() before using it.
void GUILoader::ReadProperty(kiv::scene::CheckedReader& reader, GuiProperty& property) {
  std::uint32_t name = 0;
  std::uint16_t kind = 0, count = 0;
  if (!reader.U32(name)) return;
  property.nameHash = name;
  if (!reader.U16(kind)) return;
  property.kind = kind;
  if (!reader.U16(count)) return;
  switch (property.kind) {
    case GuiProperty::kNumbers:
      for (std::uint32_t i = 0; i < count; ++i) {
        double value = 0;
        if (!reader.Bytes(&value, sizeof value)) return;
        // Numbers are stored as doubles and kept as floats. Those beyond kMaxNumbers are still
        // read, so that the reader ends at the next property.
        if (i < GuiProperty::kMaxNumbers) property.numbers[i] = static_cast<float>(value);
      }
      break;
    case GuiProperty::kEnumeration:
      for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        if (!reader.U32(index)) return;
        // The index passes through a signed type, so 0xFFFFFFFF is kept as -1. The appliers below
        // go by valueHash instead. With a count above 1 the last entry wins.
        property.numbers[0] = static_cast<float>(static_cast<std::int32_t>(index));
        if (!reader.U32(property.valueHash) || !reader.Str(property.text)) return;
      }
      break;
    case GuiProperty::kPath:
      for (std::uint32_t i = 0; i < count; ++i) {
        if (!mirel::ReadPath(reader, property.path)) return;
      }
      break;
    case GuiProperty::kWords:
      for (std::uint32_t i = 0; i < count; ++i) {
        // Each element has its own one-byte word count, followed by that many 32-bit words.
        std::uint8_t n = 1;
        if (!reader.U8(n)) return;
        for (std::uint32_t k = 0; k < n; ++k) {
          std::uint32_t word = 0;
          if (!reader.U32(word)) return;
          // The words are bit patterns of floats and are copied unconverted. Surplus words are
          // read and dropped to keep the position right.
          if (k < GuiProperty::kMaxNumbers) std::memcpy(&property.numbers[k], &word, sizeof word);
        }
      }
      break;
    case GuiProperty::kText:
      for (std::uint32_t i = 0; i < count; ++i) {
        // Each string replaces the one before, so the last one stays.
        if (!reader.Str(property.text)) return;
      }
      break;
    default:
      break;  // no value bytes, whatever the count says
  }
}

// Reads the block between a node's size word and its property count: name, position and 12 bytes
// that are passed over. The widget is touched only when the whole block was read, so a cut-off
// node keeps the name and position it was made with.
void GUILoader::ReadCommonProperties(kiv::scene::CheckedReader& reader, Widget& widget) {
  kiv::String name;
  float position[2] = {0, 0};
  if (!reader.Str(name) || !reader.Floats(position, 2) || !reader.Skip(4 + 8)) return;
  widget.SetName(name);
  widget.SetPosition({position[0], position[1]});
}

// Moves the reader to the end of a node body, however much of the body has already been read. With
// a body at 100, size 40 and the reader at 112 it skips 28 bytes. It answers false without moving
// when the end lies past the data or behind the reader; the caller then has to decide how to go
// on.
bool GUILoader::SkipNode(kiv::scene::CheckedReader& reader, std::uint64_t bodyStart, std::uint32_t size) {
  // Added in 64 bits, so a huge size word cannot wrap round to a small end position.
  const std::uint64_t end = bodyStart + size;
  const std::uint64_t at = reader.Tell();
  if (end > reader.Size() || end < at) return false;
  return reader.Skip(end - at);
}

// Packs red, green, blue, alpha from 0 to 1 into 0xAARRGGBB: {1, 0.5, 0, 1} gives 0xFFFF7F00, as
// 127.5 is truncated to 127.
std::uint32_t GUILoader::PackColor(const float rgba[4]) {
  // The mask keeps a channel from spilling into its neighbours but does not clamp: 2.0 becomes 510
  // and leaves 0xFE. Values are expected between 0 and 1.
  const auto channel = [](float v) { return static_cast<std::uint32_t>(kiv::TruncateToInt32(v * 255.0f)) & 0xFFu; };
  return channel(rgba[3]) << 24 | channel(rgba[0]) << 16 | channel(rgba[1]) << 8 | channel(rgba[2]);
}

// Replaces all sprite data loaded before and builds only the index. Banks still held by sprite
// descriptions live on through their shared pointers, although the loader forgets them. The answer
// is true in every case, also without a stream, which leaves the loader with no banks.
bool GUILoader::LoadSprites(const std::shared_ptr<kiv::IStream>& stream) {
  banks_.clear();
  bankIndex_.clear();
  spriteData_.reset();
  if (!stream || !stream->Open()) return true;
  const std::uint32_t start = stream->Tell();
  std::uint32_t base = 0;
  // A mapped stream is kept as it is, with positions counted from its own beginning. Other streams
  // are copied from their current position on, so the copy begins at 0. In both cases the data
  // outlives this call, as ReadBank returns to it later.
  if (kiv::IsKindOf<kiv::MMapStream>(stream.get())) {
    spriteData_ = stream;
    base = start;
  } else {
    const std::uint32_t size = stream->GetSize();
    // A stream standing at or behind its end gives an empty buffer instead of a wrapped-around
    // size.
    std::vector<std::uint8_t> bytes(size > start ? size - start : 0);
    const std::uint32_t got = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    spriteData_ = std::make_shared<kiv::MemoryStream>(bytes.data(), got);
    // The caller's stream is put back where it stood before the copy was made.
    stream->Seek(start);
  }
  stream->Close();

  // Opened anew, since a mapped stream is the very object that was closed just above; its position
  // therefore has to be set again too.
  kiv::IStream& data = *spriteData_;
  data.Open();
  data.Seek(base);
  kiv::scene::CheckedReader in(data);
  std::uint32_t word = 0;
  std::uint16_t count = 0;
  // Two words and a name stand before the bank count. They are read only to get past them.
  in.U32(word);
  in.U32(word);
  SkipString(in);
  in.U16(count);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint32_t type = 0, size = 0;
    if (!in.U32(type) || !in.U32(size)) break;
    // The position of the bank's body, behind the type and size words. ReadBank seeks here and
    // finds the name first.
    const std::uint32_t position = in.Tell();
    // Compared in 64 bits so that the sum cannot wrap. A bank that does not fit ends the index,
    // while those entered before it remain usable.
    if (std::uint64_t{position} + size > in.Size()) {
      KIV_LOG(kiv::kLogError, "Sprite bank %u of %u runs past the end of the sprite data", static_cast<unsigned>(i),
              static_cast<unsigned>(count));
      break;
    }
    // The name is read within the record; the next record starts after it whatever was read.
    const kiv::scene::CheckedReader::Part record = in.Enter(size);
    kiv::String name;
    const bool named = in.Str(name);
    in.Leave(record);
    if (named) bankIndex_.push_back({name, position, size});
  }
  data.Close();
  return true;
}

// Finds the texture for a bank's Source and wraps it in a new bank. With mipLevel 2 and "hud.png"
// it tries "hud_2x.png", "hud_1x.png" and then "hud.png", and takes the first one the texture
// loader answers. The result is never null.
std::shared_ptr<SpriteBank> GUILoader::LoadBankTexture(const kiv::String& sourceText) {
  kiv::String source = sourceText;
  const int separator = source.FindLastOf("/\\");
  // Only the file name counts, with either kind of slash: "gui/hud.png" is looked up as "hud.png".
  if (separator >= 0) source = kiv::StringSubstr(source, separator + 1);
  const int substance = kiv::FindNoCase(source, ".sbsar");
  if (substance >= 0) {
    // Everything from the extension on is replaced, so "wood.sbsar" becomes "wood.sbsbin#0". The
    // search ignores case.
    source = kiv::StringSubstr(source, 0, substance);
    source.AppendCStr(".sbsbin#0");  // a baked substance texture, output 0
  }
  kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
  // The loop has no condition because the level is unsigned and never below zero; the break at
  // level 0 ends it before the decrement could wrap.
  for (std::uint32_t level = mipLevel;; --level) {
    const kiv::String name = level == 0 ? source : LevelName(source, level);
    std::shared_ptr<kiv::video::Texture> texture = textures.GetTexture(name);
    if (texture) {
      std::shared_ptr<kiv::video::Texture> alpha;
      const kiv::video::Driver* driver = kiv::video::Driver::Instance();
      // Some drivers need alpha as a texture of its own. Its name is the found name with a suffix
      // after the extension, such as "hud_1x.png__alpha", so it belongs to the same level. The
      // bank goes without one if it does not exist.
      if (driver && driver->GetSeparateAlphaTextures()) {
        kiv::String alphaName = name;
        alphaName.AppendCStr("__alpha");
        if (textures.Exists(alphaName)) alpha = textures.GetTexture(alphaName);
      }
      // Taken before the texture pointer is moved into the bank. The bank is given the full-size
      // dimensions: a 256-pixel texture found at level 1 counts as 512, so the bank's size does
      // not depend on the level found.
      const kiv::SizeU32 size = texture->GetSize();
      return std::make_shared<SpriteBank>(std::move(texture), std::move(alpha), LevelZeroSize(size.width, level),
                                          LevelZeroSize(size.height, level));
    }
    if (level == 0) break;
  }
  KIV_LOG(kiv::kLogError, "Can't load sprite texture '%s' at mip %d", source.CStr(), static_cast<int>(mipLevel));
  // A bank without a texture, one by one pixel in size, lets the modules and movies still be read
  // and found by name.
  return std::make_shared<SpriteBank>(nullptr, nullptr, 1, 1);
}

// Decodes one indexed bank: name and common block, properties, then children. It needs the sprite
// data the entry was made from; LoadSprites clears index and data together, so the two always
// match. The result is never null.
std::shared_ptr<SpriteBank> GUILoader::ReadBank(const BankIndexEntry& entry) {
  kiv::IStream& data = *spriteData_;
  data.Open();
  data.Seek(entry.position);
  kiv::scene::CheckedReader in(data);
  // The reader is confined to this bank's record, so bad counts inside it cannot run on into the
  // next bank. Leave ends that confinement before the data is closed.
  const kiv::scene::CheckedReader::Part body = in.Enter(entry.size);
  std::shared_ptr<SpriteBank> bank;
  std::uint16_t count = 0;
  if (SkipString(in) && in.Skip(kCommonBlockTail) && in.U16(count)) {
    kiv::video::TextureLoader& textures = kiv::video::TextureLoader::Instance();
    GuiProperty property;
    for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
      // Bank textures are asked for at full size; the loader's own default level stays for others.
      const std::int32_t level = textures.defaultSkip;
      textures.defaultSkip = 0;
      ReadProperty(in, property);
      // A later Source would replace the bank made for an earlier one. Children are read after the
      // last property, so they go into the bank that remains.
      if (in.Ok() && Is(property, Names().source)) bank = LoadBankTexture(property.text);
      textures.defaultSkip = level;
    }
  }
  // Children of a bank without a Source go into a bank without texture.
  if (!bank) bank = std::make_shared<SpriteBank>(nullptr, nullptr, 1, 1);
  // The children follow the properties directly. If a property failed to read, the count fails as
  // well and the bank stays without children.
  std::uint16_t children = 0;
  if (in.U16(children)) {
    BankReader reader(in, *bank);
    for (std::uint16_t i = 0; i < children && in.Ok(); ++i) reader.ReadChild();
  }
  in.Leave(body);
  data.Close();
  return bank;
}

// Answers the sprite for a path of at least three parts: the second names the bank, the third the
// movie, and the first is not looked at. A short path, an unknown bank or an unknown movie gives a
// default description. Loaded banks are searched before the index, and in both the first entry of
// a name wins.
SpriteDesc GUILoader::GetSprite(const mirel::Path& path) {
  SpriteDesc description;
  if (path.components.Count() < 3) return description;
  const kiv::String& bankName = path.components[1];
  std::shared_ptr<SpriteBank> bank;
  for (const LoadedBank& loaded : banks_) {
    if (loaded.name == bankName) {
      bank = loaded.bank;
      break;
    }
  }
  if (!bank) {
    for (const BankIndexEntry& entry : bankIndex_) {
      if (entry.name != bankName) continue;
      // The bank is remembered before the movie is looked up, so a path with a wrong movie name
      // does not cause the bank to be read again next time.
      bank = ReadBank(entry);
      banks_.push_back({entry.name, bank});
      break;
    }
  }
  if (!bank) return description;
  const std::int32_t movie = bank->FindMovie(path.components[2]);
  if (movie < 0) return description;
  // The description takes its own share of the bank, which keeps ReleaseUnusedModules from
  // dropping it. The local pointer is empty afterwards, so the movie lookup has to come first.
  description.bank = std::move(bank);
  description.movie = static_cast<std::uint32_t>(movie);
  // Without a GUI manager the description keeps its default material.
  if (const GUIManager* gui = GUIManager::Instance()) description.material = gui->default2dMaterial;
  return description;
}

// Drops banks that only banks_ still holds. Their index entries stay, so a later GetSprite reads
// such a bank from the data again.
void GUILoader::ReleaseUnusedModules() {
  for (auto it = banks_.begin(); it != banks_.end();) {
    // A count of 1 is the loader's own share; anything more means that a sprite description or
    // another holder still uses the bank.
    if (it->bank.use_count() != 1) {
      ++it;
      continue;
    }
    const std::shared_ptr<kiv::video::Texture>& texture = it->bank->texture;
    // Has to happen before the erase, as the pointer is a reference into the bank. The texture is
    // unloaded only when nothing besides the loader's entries and this bank holds it, because two
    // banks may share one texture.
    if (texture && !HeldElsewhere(texture)) texture->Unload();
    it = banks_.erase(it);
  }
}

// Tells two cases apart: a property with an empty path gives no value, so the appliers leave the
// widget's sprite alone, while a path that leads nowhere gives an empty description, which
// replaces it.
std::optional<SpriteDesc> GUILoader::ReadSpriteProperty(const GuiProperty& property) {
  if (property.path.components.Empty()) return std::nullopt;
  return GetSprite(property.path);
}

// --- Widget trees -------------------------------------------------------------------------------

namespace {

// What a node type builds: the widget, whether it reads child nodes, and which appliers see its
// properties.
enum class NodeKind { Widget, Container, Reference, PreRenderReference };

// The hash is what a node's type word is compared with. The factory is called once per node, so
// widgets are never shared between nodes.
struct NodeType {
  std::uint32_t hash = 0;
  NodeKind kind = NodeKind::Widget;
  std::function<std::shared_ptr<Widget>()> make;
};

// Wraps a constructor call for the type table. The arguments are captured by copy and used again
// for each widget, such as the 0 and 1 that make horizontal and vertical boxes.
template <class W, class... Args>
std::function<std::shared_ptr<Widget>()> Make(Args... args) {
  return [=] { return std::make_shared<W>(args...); };
}

// The node types, their names interned once.
const std::vector<NodeType>& NodeTypes() {
  // Built on first use and not changed afterwards, so the pointers FindNodeType hands out stay
  // valid.
  static const std::vector<NodeType> types = [] {
    const auto entry = [](const char* name, NodeKind kind, std::function<std::shared_ptr<Widget>()> make) {
      return NodeType{kiv::String(name).GetHash(), kind, std::move(make)};
    };
    return std::vector<NodeType>{
        entry("HorizontalContainer", NodeKind::Container, Make<HVContainer>(0)),
        entry("VerticalContainer", NodeKind::Container, Make<HVContainer>(1)),
        entry("StackContainer", NodeKind::Container, Make<StackContainer>()),
        entry("GridContainer", NodeKind::Container, Make<GridContainer>()),
        entry("PageContainer", NodeKind::Container, Make<PageContainer>()),
        entry("ScrollContainer", NodeKind::Container, Make<ScrollContainer>()),
        entry("MarginContainer", NodeKind::Container, Make<MarginContainer>()),
        entry("CoverFlowContainer", NodeKind::Container, Make<CoverFlowContainer>()),
        entry("AspectRatioContainer", NodeKind::Container, Make<AspectRatioContainer>()),
        entry("TransformContainer", NodeKind::Container, Make<TransformContainer>()),
        entry("ButtonContainer", NodeKind::Container, Make<ButtonContainer>()),
        entry("TransformContainer2", NodeKind::Container, Make<TransformContainer2>()),
        entry("SequenceContainer", NodeKind::Container, Make<SequenceContainer>()),
        entry("FixedSizeContainer", NodeKind::Container, Make<FixedSizeContainer>()),
        entry("AutoSizeContainer", NodeKind::Container, Make<AutoSizeContainer>()),
        entry("Label", NodeKind::Widget, Make<LabelWidget>()),
        entry("Button", NodeKind::Widget, Make<ButtonWidget>()),
        entry("Slider", NodeKind::Widget, Make<SliderWidget>()),
        entry("Progress", NodeKind::Widget,
              [] {
                // A progress bar is a slider with a knob ratio of 0. This is set before the node's
                // properties are read, so a KnobAspectRatio in the file still replaces it.
                auto slider = std::make_shared<SliderWidget>();
                slider->SetKnobAspectRatio(0);
                return slider;
              }),
        entry("HorizontalSpring", NodeKind::Widget, Make<SpringWidget>(0)),
        entry("VerticalSpring", NodeKind::Widget, Make<SpringWidget>(1)),
        entry("MultiProgress", NodeKind::Widget, Make<MultiProgressWidget>()),
        entry("Switch", NodeKind::Widget, Make<SwitchWidget>()),
        entry("Movie", NodeKind::Widget, Make<MovieWidget>()),
        entry("TextStyle", NodeKind::Widget, Make<LabelWidget>()),
        entry("CircularSlider", NodeKind::Widget, Make<CircularSliderWidget>()),
        entry("CircularProgress", NodeKind::Widget, Make<CircularSliderWidget>()),
        entry("TextArea", NodeKind::Widget, Make<TextAreaWidget>()),
        entry("Gradient", NodeKind::Widget, Make<GradientWidget>()),
        entry("Sensor", NodeKind::Widget, Make<SensorWidget>()),
        entry("CircularProgressBar", NodeKind::Widget, Make<CircularProgressBarWidget>()),
        entry("Reference", NodeKind::Reference, Make<ReferenceWidget>()),
        entry("PreRenderReference", NodeKind::PreRenderReference, Make<PreRenderReferenceWidget>()),
    };
  }();
  return types;
}

// Null means the type is unknown; LoadWidget then steps over the node by its size word.
const NodeType* FindNodeType(std::uint32_t hash) {
  for (const NodeType& type : NodeTypes()) {
    if (type.hash == hash) return &type;
  }
  return nullptr;
}

// Property names of the appliers below.
struct TreeNames {
  std::uint32_t size, minSize, maxSize, stretchFactor, renderLayer, enabled, visible;
  std::uint32_t spacing, clipChildrenEvents, clipRender, localizeLayout, margins, marginFactors, marginsUnitType;
  std::uint32_t percents, referencePath, frameName, useFrameNameAsAlias, keepAspectRatio;
};

const TreeNames& TreePropertyNames() {
  static const TreeNames names = [] {
    const auto h = [](const char* name) { return kiv::String(name).GetHash(); };
    // The values are matched to the members by position. All have the same type, so a wrong order
    // would compile and silently match the wrong names.
    return TreeNames{h("Size"),           h("MinSize"),         h("MaxSize"),
                     h("StretchFactor"),  h("RenderLayer"),     h("Enabled"),
                     h("Visible"),        h("Spacing"),         h("ClipChildrenEvents"),
                     h("ClipRender"),     h("LocalizeLayout"),  h("Margins"),
                     h("MarginFactors"),  h("MarginsUnitType"), h("Percents"),
                     h("ReferencePath"),  h("FrameName"),       h("UseFrameNameAsAlias"),
                     h("KeepAspectRatio")};
  }();
  return names;
}

// Files give booleans as numbers; more than 0.5 means true.
bool Flag(const GuiProperty& p) { return p.numbers[0] > 0.5f; }

// Margins from a property: the file gives left, right, top, bottom, as percentages when the unit
// set so far is Percents.
Margins MarginsFrom(const GuiProperty& p, Margins m) {
  // With Percents a value of 25 becomes 0.25, otherwise it is kept as it is. Values already set
  // are not rescaled when the unit changes, so the unit property has to come before the margins in
  // the file.
  const float d = m.unitType == MarginsUnitType::Percents ? 100.0f : 1.0f;
  m.left = p.numbers[0] / d;
  m.right = p.numbers[1] / d;
  m.top = p.numbers[2] / d;
  m.bottom = p.numbers[3] / d;
  return m;
}

// The properties every widget takes.
void ApplyWidgetProperty(const GuiProperty& p, Widget& w) {
  // Names that match nothing are passed over without a message. That is the normal case here,
  // because a property goes through several appliers and each picks out its own.
  const TreeNames& n = TreePropertyNames();
  const Vec2 pair{p.numbers[0], p.numbers[1]};
  if (p.nameHash == n.size)
    w.SetSize(pair);
  else if (p.nameHash == n.minSize)
    w.SetMinSize(pair);
  else if (p.nameHash == n.maxSize)
    w.SetMaxSize(pair);
  else if (p.nameHash == n.stretchFactor)
    w.SetStretchFactor(p.numbers[0]);
  else if (p.nameHash == n.renderLayer)
    w.SetRenderLayer(static_cast<std::uint32_t>(kiv::TruncateToInt32(p.numbers[0])));
  else if (p.nameHash == n.enabled)
    w.SetEnabled(Flag(p));
  else if (p.nameHash == n.visible)
    w.SetVisible(Flag(p));
}

// The properties every container takes.
void ApplyContainerProperty(const GuiProperty& p, WidgetContainer& c) {
  const TreeNames& n = TreePropertyNames();
  if (p.nameHash == n.spacing) {
    c.SetSpacing(p.numbers[0]);
  } else if (p.nameHash == n.clipChildrenEvents) {
    c.SetClipChildrenEvents(Flag(p));
  } else if (p.nameHash == n.clipRender) {
    c.clipRender = Flag(p) ? 1 : 0;
  } else if (p.nameHash == n.localizeLayout) {
    c.SetLocalizeLayout(Flag(p));
  } else if (p.nameHash == n.margins || p.nameHash == n.marginFactors) {
    // Both names set the same four margins; whether they are percentages depends on the unit and
    // not on the name.
    c.SetMargins(MarginsFrom(p, c.GetMargins()));
  } else if (p.nameHash == n.marginsUnitType) {
    Margins m = c.GetMargins();
    // Anything but "Percents" means millimetres. The margins are read, changed and set back as a
    // whole, so the four values survive the change of unit.
    m.unitType = p.valueHash == n.percents ? MarginsUnitType::Percents : MarginsUnitType::Millimeters;
    c.SetMargins(m);
  }
}

// Interned once: the hash of a name as files store it.
struct Hash {
  explicit Hash(const char* name) : value(kiv::String(name).GetHash()) {}
  bool operator==(std::uint32_t h) const { return value == h; }
  std::uint32_t value;
};

// The easing kind a GUI file names; unknown names are linear.
std::uint32_t EasingKind(std::uint32_t valueHash) {
  // The position in this list is the value returned, so the order must agree with the easing
  // constants: "step" gives 0, "smooth" gives 2. New names can only be added together with their
  // constant.
  static const std::vector<std::uint32_t> names = [] {
    std::vector<std::uint32_t> v;
    for (const char* n : {"step", "linear", "smooth", "smoother", "quadratic_i", "quadratic_o", "quadratic_io",
                          "quartic_i", "quartic_o", "quartic_io", "octic_i", "octic_o", "octic_io"}) {
      v.push_back(kiv::String(n).GetHash());
    }
    return v;
  }();
  for (std::uint32_t k = 0; k < names.size(); ++k) {
    if (names[k] == valueHash) return k;
  }
  return kEaseLinear;
}

// "Horizontal" 0, any other value 1.
std::int32_t DirectionOf(const GuiProperty& p) {
  // The grid and aspect-ratio appliers use the same rule for ItemAspectRatioMode, not just for
  // directions.
  static const Hash horizontal("Horizontal");
  return horizontal == p.valueHash ? 0 : 1;
}

// Files give angles in degrees and the widgets take radians: 90 becomes about 1.5708.
constexpr float kRadiansPerDegree = 3.1415927f / 180.0f;

// Cuts off the fraction and does no scaling: callers multiply by 1000 where the file gives
// seconds. A negative number turns into a very large unsigned one. It also serves for plain counts
// such as columns.
std::uint32_t Millis(float v) { return static_cast<std::uint32_t>(kiv::TruncateToInt32(v)); }

// What the sliding and sequence containers gather before their closing step.
struct Timeline {
  // Index 0 is the initial state and 1 the final one. The defaults describe content that does not
  // change: no offset, scale 1, no rotation, white, no delay and no transition.
  std::uint32_t delay = 0, duration = 0, easing = kEaseLinear;
  std::int32_t transition = kTransitionNone;
  Vec2 factor[2] = {{0, 0}, {0, 0}};
  Vec2 scale[2] = {{1, 1}, {1, 1}};
  float angle[2] = {0, 0};
  SequenceContainer::Colour colour[2] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
};

// Factors and scales come as percentages and the angle in degrees. An unknown pivot name means
// centre.
void ApplyTransformProperty(const GuiProperty& p, TransformContainer2& t) {
  static const Hash pivotH("PivotH"), pivotV("PivotV"), factor("ContentFactor"), scale("ContentScale"),
      angle("ContentAngle"), colour("ContentColor"), left("Left"), right("Right"), top("Top"), bottom("Bottom");
  if (pivotH == p.nameHash) {
    t.pivotH = left == p.valueHash    ? TransformContainer2::PivotLeft
               : right == p.valueHash ? TransformContainer2::PivotRight
                                      : TransformContainer2::PivotCentreH;
  } else if (pivotV == p.nameHash) {
    t.pivotV = top == p.valueHash      ? TransformContainer2::PivotTop
               : bottom == p.valueHash ? TransformContainer2::PivotBottom
                                       : TransformContainer2::PivotCentreV;
  } else if (factor == p.nameHash) {
    // A factor of 50 in the file is stored as 0.5.
    t.contentFactor = Vec2{p.numbers[0], p.numbers[1]} * 0.01f;
  } else if (scale == p.nameHash) {
    t.contentScale = Vec2{p.numbers[0], p.numbers[1]} * 0.01f;
  } else if (angle == p.nameHash) {
    t.contentAngle = p.numbers[0] * kRadiansPerDegree;
  } else if (colour == p.nameHash) {
    t.contentColour = GUILoader::PackColor(p.numbers);
  }
}

// Paused and cycled go straight to the container. Everything else is only gathered, because a key
// needs delay, duration, state and easing together and the file may give them in any order;
// BuildKeys turns them into keys after the last property. Delay and duration are in seconds here,
// so 1.5 becomes 1500.
void ApplySequenceProperty(const GuiProperty& p, SequenceContainer& s, Timeline& line) {
  static const Hash delay("SequenceDelay"), duration("SequenceDuration"), easing("SequenceInterpolation"),
      paused("SequenceIsPaused"), cycled("SequenceIsCycled"), initialFactor("InitialFactor"),
      finalFactor("FinalFactor"), initialScale("InitialScale"), finalScale("FinalScale"), initialAngle("InitialAngle"),
      finalAngle("FinalAngle"), initialColour("InitialColor"), finalColour("FinalColor");
  const Vec2 pair = Vec2{p.numbers[0], p.numbers[1]} * 0.01f;
  const SequenceContainer::Colour rgba{p.numbers[0], p.numbers[1], p.numbers[2], p.numbers[3]};
  if (delay == p.nameHash)
    line.delay = Millis(p.numbers[0] * 1000.0f);
  else if (duration == p.nameHash)
    line.duration = Millis(p.numbers[0] * 1000.0f);
  else if (easing == p.nameHash)
    line.easing = EasingKind(p.valueHash);
  else if (paused == p.nameHash)
    s.SetPaused(Flag(p));
  else if (cycled == p.nameHash)
    s.SetCycled(Flag(p));
  else if (initialFactor == p.nameHash)
    line.factor[0] = pair;
  else if (finalFactor == p.nameHash)
    line.factor[1] = pair;
  else if (initialScale == p.nameHash)
    line.scale[0] = pair;
  else if (finalScale == p.nameHash)
    line.scale[1] = pair;
  else if (initialAngle == p.nameHash)
    line.angle[0] = p.numbers[0] * kRadiansPerDegree;
  else if (finalAngle == p.nameHash)
    line.angle[1] = p.numbers[0] * kRadiansPerDegree;
  else if (initialColour == p.nameHash)
    line.colour[0] = rgba;
  else if (finalColour == p.nameHash)
    line.colour[1] = rgba;
}

// The sequence's keys: the initial state held from 0 (when there is a delay) to the delay, the
// final state at delay + duration.
void BuildKeys(SequenceContainer& s, const Timeline& line) {
  // Writes one state into all four channels at the same time, so the channels always have matching
  // keys. With delay 500 and duration 1000 the initial state is set at 0 and 500, the final one at
  // 1500, and the whole lasts 1500.
  const auto keys = [&](std::uint32_t at, int state) {
    s.AddFactorKey(at, line.factor[state], line.easing);
    s.AddScaleKey(at, line.scale[state], line.easing);
    s.AddAngleKey(at, line.angle[state], line.easing);
    s.AddColourKey(at, line.colour[state], line.easing);
  };
  // Without this test a zero delay would put two keys at time 0.
  if (line.delay != 0) keys(0, 0);
  keys(line.delay, 0);
  keys(line.delay + line.duration, 1);
  s.SetDuration(line.delay + line.duration);
}

// Gathers the slide-in settings for the tweens that LoadWidget queues after the last property.
// Delay and duration are taken as they stand, not multiplied by 1000 as in a sequence.
void ApplySlidingProperty(const GuiProperty& p, Timeline& line) {
  static const Hash delay("Delay"), duration("Duration"), transition("TransitionType"), easing("InterpolationMode");
  // The position is used as the transition code, "None" being 0 and "Right" 4, so this order has
  // to agree with the transition constants.
  static const std::vector<std::uint32_t> sides = {kiv::String("None").GetHash(), kiv::String("Top").GetHash(),
                                                   kiv::String("Bottom").GetHash(), kiv::String("Left").GetHash(),
                                                   kiv::String("Right").GetHash()};
  if (delay == p.nameHash)
    line.delay = Millis(p.numbers[0]);
  else if (duration == p.nameHash)
    line.duration = Millis(p.numbers[0]);
  else if (easing == p.nameHash)
    line.easing = EasingKind(p.valueHash);
  else if (transition == p.nameHash) {
    // Cleared first, so an unknown name means no transition instead of leaving an earlier one in
    // force.
    line.transition = kTransitionNone;
    for (std::size_t k = 0; k < sides.size(); ++k) {
      if (sides[k] == p.valueHash) line.transition = static_cast<std::int32_t>(k);
    }
  }
}

// Mixes units as the file does: AutoScrollDelay and BarDisplayTime are in seconds and become
// thousandths, while AutoScrollAccelTime is taken as it stands. Delay and acceleration time are
// kept in 16 bits, so 65535 is the largest value either can hold.
void ApplyScrollProperty(const GuiProperty& p, ScrollContainer& c, GUILoader& loader) {
  static const Hash direction("Direction"), snap("SnapAtChildren"), wrap("WrapContent"),
      autoEnabled("AutoScrollEnabled"), mode("AutoScrollMode"), delay("AutoScrollDelay"), speed("AutoScrollSpeed"),
      accel("AutoScrollAccelTime"), barVisible("BarVisible"), barWidth("BarWidth"), barTime("BarDisplayTime"),
      barBackground("BarBackground"), barKnob("BarKnob"), continuous("Continuous"), pauseAtStart("PauseAtStart"),
      pauseAtItem("PauseAtItem");
  if (direction == p.nameHash)
    c.SetDirection(DirectionOf(p));
  else if (snap == p.nameHash)
    c.SetSnapAtChildren(Millis(p.numbers[0]));
  else if (wrap == p.nameHash)
    c.wrapContent = Flag(p);
  else if (autoEnabled == p.nameHash)
    c.autoScrollEnabled = Flag(p);
  else if (mode == p.nameHash) {
    // An unknown mode name changes nothing and the container keeps the mode it has.
    if (continuous == p.valueHash) c.autoScrollMode = ScrollContainer::Continuous;
    if (pauseAtStart == p.valueHash) c.autoScrollMode = ScrollContainer::PauseAtStart;
    if (pauseAtItem == p.valueHash) c.autoScrollMode = ScrollContainer::PauseAtItem;
  } else if (delay == p.nameHash)
    c.autoScrollDelay = static_cast<std::uint16_t>(Millis(p.numbers[0] * 1000.0f));
  else if (speed == p.nameHash)
    c.autoScrollSpeed = p.numbers[0];
  else if (accel == p.nameHash)
    c.autoScrollAccelTime = static_cast<std::uint16_t>(Millis(p.numbers[0]));
  else if (barVisible == p.nameHash)
    c.barVisible = Flag(p);
  else if (barWidth == p.nameHash)
    c.barWidth = p.numbers[0];
  else if (barTime == p.nameHash)
    c.barDisplayTime = Millis(p.numbers[0] * 1000.0f);
  else if (barBackground == p.nameHash) {
    // A property without a path leaves the present sprite in place; the knob below is treated the
    // same way.
    if (auto sprite = loader.ReadSpriteProperty(p)) c.barBackground = *sprite;
  } else if (barKnob == p.nameHash) {
    if (auto sprite = loader.ReadSpriteProperty(p)) c.barKnob = *sprite;
  }
}

// Spacing and the fade factors are percentages, whereas the main scale and the height ratio are
// taken unscaled. The fade floor is limited to 1, so 150 gives 1.0 and not 1.5.
void ApplyCoverFlowProperty(const GuiProperty& p, CoverFlowContainer& c) {
  static const Hash direction("Direction"), spacing("SpacingFactor"), columns("ColumnCount"),
      mainScale("ItemMainScale"), ratio("ItemHeightAspectRatio"), fadeBegin("FadeBeginFactor"),
      fadeEnd("FadeEndFactor"), fadeFloor("FadeFloorFactor");
  if (direction == p.nameHash)
    c.SetDirection(DirectionOf(p));
  else if (spacing == p.nameHash)
    c.SetSpacingFactor(p.numbers[0] / 100.0f);
  else if (columns == p.nameHash)
    c.SetColumnCount(Millis(p.numbers[0]));
  else if (mainScale == p.nameHash)
    c.SetItemMainScale(p.numbers[0]);
  else if (ratio == p.nameHash)
    c.SetItemHeightRatio(p.numbers[0]);
  else if (fadeBegin == p.nameHash)
    c.fadeBegin = p.numbers[0] / 100.0f;
  else if (fadeEnd == p.nameHash)
    c.fadeEnd = p.numbers[0] / 100.0f;
  else if (fadeFloor == p.nameHash)
    c.fadeFloor = std::min(p.numbers[0] / 100.0f, 1.0f);
}

// "Left"/"Top" 1, "Right"/"Bottom" 2, any other value 0 (centre).
std::int32_t AlignmentOf(const GuiProperty& p, const char* first, const char* second) {
  // These two must not be static: the names differ from call to call, and a static would keep
  // those of the first caller.
  const Hash a(first), b(second);
  return a == p.valueHash ? 1 : b == p.valueHash ? 2 : 0;
}

// Answers whether the grid took the property (its Spacing is the cell spacing).
bool ApplyGridProperty(const GuiProperty& p, GridContainer& g) {
  // A true answer makes LoadWidget skip the other appliers for this property. That matters for
  // Spacing, which is a pair here but a single number to the container applier. Names the grid
  // does not know go on to the others.
  static const Hash direction("Direction"), columns("ColumnCount"), mode("ItemAspectRatioMode"),
      ratio("ItemAspectRatio"), spacing("Spacing");
  if (direction == p.nameHash)
    g.SetDirection(DirectionOf(p));
  else if (columns == p.nameHash)
    g.SetColumnCount(Millis(p.numbers[0]));
  else if (mode == p.nameHash)
    g.SetRatioMode(DirectionOf(p));
  else if (ratio == p.nameHash)
    g.SetItemRatio(p.numbers[0]);
  else if (spacing == p.nameHash)
    g.SetCellSpacing({p.numbers[0], p.numbers[1]});
  else
    return false;
  return true;
}

// The ratio mode follows the rule of DirectionOf. Each axis has its own pair of alignment names,
// so "Top" given as a horizontal alignment counts as centre.
void ApplyAspectRatioProperty(const GuiProperty& p, AspectRatioContainer& c) {
  static const Hash mode("ItemAspectRatioMode"), ratio("ItemAspectRatio"), h("HorizontalAlignment"),
      v("VerticalAlignment");
  if (mode == p.nameHash)
    c.SetRatioMode(DirectionOf(p));
  else if (ratio == p.nameHash)
    c.SetRatio(p.numbers[0]);
  else if (h == p.nameHash)
    c.SetHorizontalAlignment(AlignmentOf(p, "Left", "Right"));
  else if (v == p.nameHash)
    c.SetVerticalAlignment(AlignmentOf(p, "Top", "Bottom"));
}

// The width and height factors are percentages, so 80 is passed on as 0.8; the aspect ratio is
// passed on unscaled.
void ApplyFixedSizeProperty(const GuiProperty& p, FixedSizeContainer& c) {
  static const Hash width("EnableFixedWidth"), height("EnableFixedHeight"), widthFactor("FixedWidthFactor"),
      heightFactor("FixedHeightFactor"), aspect("EnableAspectRatio"), ratio("AspectRatio"), widthMode("FixedWidthMode"),
      heightMode("FixedHeightMode"), min("Min"), max("Max");
  // Called only by the two mode branches, where valueHash belongs to the property. Any name other
  // than "Min" or "Max" means a fixed size.
  const auto mode = [&] {
    return min == p.valueHash   ? FixedSizeContainer::Min
           : max == p.valueHash ? FixedSizeContainer::Max
                                : FixedSizeContainer::Fixed;
  };
  if (width == p.nameHash)
    c.SetFixedWidthEnabled(Flag(p));
  else if (height == p.nameHash)
    c.SetFixedHeightEnabled(Flag(p));
  else if (widthFactor == p.nameHash)
    c.SetWidthFactor(p.numbers[0] / 100.0f);
  else if (heightFactor == p.nameHash)
    c.SetHeightFactor(p.numbers[0] / 100.0f);
  else if (aspect == p.nameHash)
    c.SetAspectRatioEnabled(Flag(p));
  else if (ratio == p.nameHash)
    c.SetAspectRatio(p.numbers[0]);
  else if (widthMode == p.nameHash)
    c.SetWidthMode(mode());
  else if (heightMode == p.nameHash)
    c.SetHeightMode(mode());
}

void ApplyAutoSizeProperty(const GuiProperty& p, AutoSizeContainer& c) {
  static const Hash direction("Direction"), undersize("UndersizeMode");
  // The position in the list is the mode number handed to the container, so the order must not
  // change on its own.
  static const std::vector<std::uint32_t> modes = {
      kiv::String("AlignCenter").GetHash(), kiv::String("AlignTopLeft").GetHash(),
      kiv::String("AlignBottomRight").GetHash(), kiv::String("Distribute").GetHash()};
  if (direction == p.nameHash) {
    c.SetDirection(DirectionOf(p));
  } else if (undersize == p.nameHash) {
    // An unknown name matches nothing, and the mode stays as it was.
    for (std::uint32_t k = 0; k < modes.size(); ++k) {
      if (modes[k] == p.valueHash) c.SetUndersizeMode(k);
    }
  }
}

// Serves sensor nodes and also the first sensor of a button container, so a change here affects
// both.
void ApplySensorProperty(const GuiProperty& p, SensorWidget& sensor) {
  static const Hash capture("CaptureCursor"), intercept("InterceptCursor"), multi("MultiTouch"), check("IsCheckBox");
  if (capture == p.nameHash)
    sensor.captureCursor = Flag(p);
  else if (intercept == p.nameHash)
    sensor.interceptCursor = Flag(p);
  else if (multi == p.nameHash)
    sensor.multiTouch = Flag(p);
  else if (check == p.nameHash)
    sensor.isCheckBox = Flag(p);
}

// Sensor settings go to the container's first sensor only, while the touch growth below goes to
// all of them.
void ApplyButtonContainerProperty(const GuiProperty& p, ButtonContainer& c) {
  static const Hash grow("TouchAreaGrowFactors");
  // The list may be empty, and front() on an empty list is undefined.
  if (!c.GetSensors().empty()) ApplySensorProperty(p, *c.GetSensors().front());
  if (!(grow == p.nameHash)) return;
  // Percentages in the order left, right, top, bottom: 10 becomes 0.1.
  Margins m;
  m.left = p.numbers[0] / 100.0f;
  m.right = p.numbers[1] / 100.0f;
  m.top = p.numbers[2] / 100.0f;
  m.bottom = p.numbers[3] / 100.0f;
  for (const auto& sensor : c.GetSensors()) sensor->touchGrow = m;
}

// The alignment flags a file names (labels and text areas).
std::uint32_t AlignmentFlags(std::uint32_t valueHash) {
  // Pairs of name hash and flags, hashed on first use. The flags go to the widgets unchanged.
  static const std::vector<std::pair<std::uint32_t, std::uint32_t>> table = [] {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> t;
    for (const auto& [name, flags] :
         std::initializer_list<std::pair<const char*, std::uint32_t>>{{"Center", 24},
                                                                      {"TopLeft", 6},
                                                                      {"TopRight", 34},
                                                                      {"Top", 10},
                                                                      {"Left", 20},
                                                                      {"Right", 48},
                                                                      {"BottomLeft", 68},
                                                                      {"Bottom", 72},
                                                                      {"BottomRight", 96}}) {
      t.emplace_back(kiv::String(name).GetHash(), flags);
    }
    return t;
  }();
  for (const auto& [hash, flags] : table) {
    if (hash == valueHash) return flags;
  }
  // The value of "Center", used for unknown names as well.
  return 24;
}

// Percentages in file order left, right, top, bottom.
Margins GrowFactors(const GuiProperty& p) {
  Margins m;
  m.left = p.numbers[0] / 100.0f;
  m.right = p.numbers[1] / 100.0f;
  m.top = p.numbers[2] / 100.0f;
  m.bottom = p.numbers[3] / 100.0f;
  return m;
}

// The leaf widgets' own settings; the loader reads their sprites and text styles.
class LeafApplier {
 public:
  // Keeps a reference to the loader for sprites and text styles. LoadWidget makes one on its stack
  // per node, so the loader always outlives it.
  explicit LeafApplier(GUILoader& loader) : loader_(loader) {}

  // No value means that the property carries no path; callers then leave the widget's sprite
  // unchanged.
  std::optional<SpriteDesc> Sprite(const GuiProperty& p) { return loader_.ReadSpriteProperty(p); }
  // FindTextStyle leaves its argument alone when it finds nothing, so a path to a missing style
  // gives a default TextStyle, which the widget then takes.
  TextStyle Style(const GuiProperty& p) {
    TextStyle style;
    loader_.FindTextStyle(p.path, style);
    return style;
  }

  // Picks out the properties of a label. Margins are handled here because LoadWidget offers
  // properties to the container applier only for nodes of the container kind, and a label node is
  // not one.
  void Label(const GuiProperty& p, LabelWidget& l) {
    static const Hash background("Background"), icon("Icon"), factors("MarginFactors"), unit("MarginsUnitType"),
        alignment("Alignment"), textStyle("TextStyle"), policy("TextPolicy"), vertical("VerticalTextPolicy"),
        speed("ScrollSpeed"), delay("ScrollDelay"), test("TestString"), height("HeightFactor"), spacing("Spacing"),
        iconLocation("IconLocation"), iconSize("IconSizeFactor"), merge("MergeContent"), rtl("InvertedAlignmentForRTL"),
        rtlIcon("InvertedIconLocationForRTL"), percents("Percents");
    static const std::vector<std::uint32_t> policies = {kiv::String("Grow").GetHash(), kiv::String("Scroll").GetHash(),
                                                        kiv::String("ScrollWrap").GetHash(),
                                                        kiv::String("Scale").GetHash()};
    static const std::vector<std::uint32_t> verticals = {
        kiv::String("Default").GetHash(), kiv::String("HeightFactor").GetHash(), kiv::String("Fit").GetHash()};
    // Turns a name into its position in a policy list, which is the number the label takes.
    // Unknown names give 0, that is "Grow" for the text policy and "Default" for the vertical one.
    const auto indexOf = [&](const std::vector<std::uint32_t>& names) {
      for (std::uint32_t k = 0; k < names.size(); ++k) {
        if (names[k] == p.valueHash) return k;
      }
      return 0u;
    };
    if (background == p.nameHash) {
      if (auto sprite = Sprite(p)) l.SetBackground(*sprite);
    } else if (icon == p.nameHash) {
      if (auto sprite = Sprite(p)) l.SetIcon(*sprite);
    } else if (factors == p.nameHash) {
      // Uses the unit the label has at this moment, so MarginsUnitType has to come first in the
      // file.
      l.SetMargins(MarginsFrom(p, l.GetMargins()));
    } else if (unit == p.nameHash) {
      Margins m = l.GetMargins();
      m.unitType = percents == p.valueHash ? MarginsUnitType::Percents : MarginsUnitType::Millimeters;
      l.SetMargins(m);
    } else if (alignment == p.nameHash) {
      l.SetAlignment(AlignmentFlags(p.valueHash));
    } else if (textStyle == p.nameHash) {
      l.SetTextStyle(Style(p));
    } else if (policy == p.nameHash) {
      l.SetTextPolicy(indexOf(policies));
    } else if (vertical == p.nameHash) {
      l.SetVerticalTextPolicy(indexOf(verticals));
    } else if (speed == p.nameHash) {
      l.SetScrollSpeed(p.numbers[0]);
    } else if (delay == p.nameHash) {
      // Zero and negative delays both become 0; the rest lose their fraction.
      l.SetScrollDelay(p.numbers[0] > 0.0f ? kiv::TruncateToInt32(p.numbers[0]) : 0);
    } else if (test == p.nameHash) {
      l.SetText(p.text);
    } else if (height == p.nameHash) {
      l.SetHeightFactor(p.numbers[0] / 100.0f);
    } else if (spacing == p.nameHash) {
      l.spacing = p.numbers[0];
    } else if (iconLocation == p.nameHash) {
      // The label gets the hash itself and does the matching of location names.
      l.SetIconLocationById(p.valueHash);
    } else if (iconSize == p.nameHash) {
      l.SetIconSizeFactor(p.numbers[0] / 100.0f);
    } else if (merge == p.nameHash) {
      l.mergeContent = Flag(p);
    } else if (rtl == p.nameHash) {
      l.invertedAlignmentForRTL = Flag(p);
    } else if (rtlIcon == p.nameHash) {
      l.invertedIconLocationForRTL = Flag(p);
    }
  }

  // Sprites and text styles exist once per button state. The three lists share the order default,
  // pressed, toggled, disabled, and the position is the state number passed to the button.
  void Button(const GuiProperty& p, ButtonWidget& b) {
    static const Hash toggleable("Toggleable"), grow("TouchAreaGrowFactors"), policy("ButtonEventPolicy"),
        multi("MultiTouch"), autopress("Autopress");
    static const std::vector<std::uint32_t> backgrounds = {
        kiv::String("DefaultBackground").GetHash(), kiv::String("PressedBackground").GetHash(),
        kiv::String("ToggledBackground").GetHash(), kiv::String("DisabledBackground").GetHash()};
    static const std::vector<std::uint32_t> icons = {
        kiv::String("DefaultIcon").GetHash(), kiv::String("PressedIcon").GetHash(),
        kiv::String("ToggledIcon").GetHash(), kiv::String("DisabledIcon").GetHash()};
    static const std::vector<std::uint32_t> styles = {
        kiv::String("DefaultTextStyle").GetHash(), kiv::String("PressedTextStyle").GetHash(),
        kiv::String("ToggledTextStyle").GetHash(), kiv::String("DisabledTextStyle").GetHash()};
    // A name belongs to one state and one list only, so the first match ends the method. The
    // settings below are reached only by the other names.
    for (std::uint32_t state = 0; state < 4; ++state) {
      if (backgrounds[state] == p.nameHash) {
        if (auto sprite = Sprite(p)) b.SetStateBackground(state, *sprite);
        return;
      }
      if (icons[state] == p.nameHash) {
        if (auto sprite = Sprite(p)) b.SetStateIcon(state, *sprite);
        return;
      }
      if (styles[state] == p.nameHash) {
        b.SetStateTextStyle(state, Style(p));
        return;
      }
    }
    if (toggleable == p.nameHash)
      b.SetToggleable(Flag(p));
    else if (grow == p.nameHash)
      b.touchGrow = GrowFactors(p);
    else if (policy == p.nameHash)
      b.eventPolicy = autopress == p.valueHash ? ButtonWidget::Autopress : ButtonWidget::Normal;
    else if (multi == p.nameHash)
      b.multiTouch = Flag(p);
  }

  // The knob and background sprites are looked up in the condition itself, and only for the five
  // sprite names. GetSprite may have to read a whole bank, so it should not run for unrelated
  // properties.
  void Slider(const GuiProperty& p, SliderWidget& s) {
    static const Hash direction("Direction"), ratio("KnobAspectRatio"), normalBackground("NormalBackground"),
        normalKnob("NormalKnob"), pressedBackground("PressedBackground"), pressedKnob("PressedKnob"),
        fill("FillBackground");
    if (direction == p.nameHash) {
      s.SetDirection(DirectionOf(p));
    } else if (ratio == p.nameHash) {
      s.SetKnobAspectRatio(p.numbers[0]);
    } else if (auto sprite = (normalBackground == p.nameHash || normalKnob == p.nameHash ||
                              pressedBackground == p.nameHash || pressedKnob == p.nameHash || fill == p.nameHash)
                                 ? Sprite(p)
                                 : std::nullopt) {
      // The sprite was looked up once above; these tests merely send it to the right setter. Just
      // one of them can match.
      if (normalBackground == p.nameHash) s.SetNormalBackground(*sprite);
      if (normalKnob == p.nameHash) s.SetNormalKnob(*sprite);
      if (pressedBackground == p.nameHash) s.SetPressedBackground(*sprite);
      if (pressedKnob == p.nameHash) s.SetPressedKnob(*sprite);
      if (fill == p.nameHash) s.SetFillBackground(*sprite);
    }
  }

  // In the file "Disabled" stands for the switch's off state and "Enabled" for on; neither has to
  // do with whether the widget takes input. The margins are taken unscaled.
  void Switch(const GuiProperty& p, SwitchWidget& s) {
    static const Hash offStyle("DisabledTextStyle"), onStyle("EnabledTextStyle"), offMargin("DisabledMargin"),
        onMargin("EnabledMargin");
    if (offStyle == p.nameHash)
      s.SetTextStyle(SwitchWidget::Off, Style(p));
    else if (onStyle == p.nameHash)
      s.SetTextStyle(SwitchWidget::On, Style(p));
    else if (offMargin == p.nameHash)
      s.margins[SwitchWidget::Off] = p.numbers[0];
    else if (onMargin == p.nameHash)
      s.margins[SwitchWidget::On] = p.numbers[0];
  }

  // A spring has one number per limit, along its own direction. Vertical with 20 gives a minimum
  // of {0, 20} and a maximum of {5000, 20}, so the cross direction stays practically unbounded. It
  // must run after ApplyWidgetProperty, which reads the same names as pairs and would otherwise
  // overwrite the result.
  static void Spring(const GuiProperty& p, SpringWidget& s) {
    static const Hash minSize("MinSize"), maxSize("MaxSize");
    const float v = p.numbers[0];
    const bool vertical = s.GetOrientation() != 0;
    if (minSize == p.nameHash)
      s.SetMinSize(vertical ? Vec2{0, v} : Vec2{v, 0});
    else if (maxSize == p.nameHash)
      s.SetMaxSize(vertical ? Vec2{5000, v} : Vec2{v, 5000});
  }

  void MultiProgress(const GuiProperty& p, MultiProgressWidget& m) {
    // The position is the index of the fill that the sprite is set on.
    static const std::vector<std::uint32_t> fills = {kiv::String("FillBackground0").GetHash(),
                                                     kiv::String("FillBackground1").GetHash(),
                                                     kiv::String("FillBackground2").GetHash()};
    for (std::uint32_t i = 0; i < fills.size(); ++i) {
      if (fills[i] != p.nameHash) continue;
      if (auto sprite = Sprite(p)) m.SetFill(i, *sprite);
    }
  }

  // Both flags are stored as 0 or 1. Names of fittings and alignments that are not known leave the
  // present setting alone.
  void Movie(const GuiProperty& p, MovieWidget& m) {
    static const Hash movie("Movie"), clip("ClipImage"), keep("KeepAspectRatio"), fitting("Fitting"),
        alignment("Alignment"), fit("Fit"), fill("Fill"), centre("Center"), topLeft("TopOrLeft"),
        bottomRight("BottomOrRight");
    if (movie == p.nameHash) {
      if (auto sprite = Sprite(p)) m.SetMovie(*sprite);
    } else if (clip == p.nameHash) {
      m.clipImage = Flag(p) ? 1 : 0;
    } else if (keep == p.nameHash) {
      m.keepAspectRatio = Flag(p) ? 1 : 0;
    } else if (fitting == p.nameHash) {
      if (fit == p.valueHash) m.fitting = AspectFit::kFit;
      if (fill == p.valueHash) m.fitting = AspectFit::kFill;
    } else if (alignment == p.nameHash) {
      if (centre == p.valueHash) m.alignment = AspectFit::kCenter;
      if (topLeft == p.valueHash) m.alignment = AspectFit::kTopOrLeft;
      if (bottomRight == p.valueHash) m.alignment = AspectFit::kBottomOrRight;
    }
  }

  // Serves CircularSlider and CircularProgress nodes alike, since both build the same widget
  // class. The sprite is looked up only for the three sprite names, and the knob factor is a
  // percentage.
  void Dial(const GuiProperty& p, CircularSliderWidget& d) {
    static const Hash background("NormalBackground"), fill("FillBackground"), knob("KnobBackground"),
        factor("KnobFactor");
    if (factor == p.nameHash) {
      d.knobFactor = p.numbers[0] / 100.0f;
    } else if (background == p.nameHash || fill == p.nameHash || knob == p.nameHash) {
      if (auto sprite = Sprite(p)) {
        if (background == p.nameHash) d.SetNormalBackground(*sprite);
        if (fill == p.nameHash) d.SetFillBackground(*sprite);
        if (knob == p.nameHash) d.SetKnobBackground(*sprite);
      }
    }
  }

  // Uses the same alignment table as labels. The font height is a percentage, so 50 is passed on
  // as 0.5.
  void TextArea(const GuiProperty& p, TextAreaWidget& t) {
    static const Hash height("FontHeightFactor"), style("TextStyle"), test("TestString"), alignment("Alignment"),
        rtl("InvertedAlignmentForRTL");
    if (height == p.nameHash)
      t.SetFontHeightFactor(p.numbers[0] / 100.0f);
    else if (style == p.nameHash)
      t.SetTextStyle(Style(p));
    else if (test == p.nameHash)
      t.SetText(p.text);
    else if (alignment == p.nameHash)
      t.SetAlignment(AlignmentFlags(p.valueHash));
    else if (rtl == p.nameHash)
      t.invertedAlignmentForRTL = Flag(p);
  }

  // The three angles are turned from degrees into radians.
  void CircularBar(const GuiProperty& p, CircularProgressBarWidget& c) {
    static const Hash background("BackgroundImage"), foreground("ForegroundImage"), offset("OffsetAngle"),
        minAngle("MinAngle"), maxAngle("MaxAngle");
    if (offset == p.nameHash)
      c.offsetAngle = p.numbers[0] * kRadiansPerDegree;
    else if (minAngle == p.nameHash)
      c.minAngle = p.numbers[0] * kRadiansPerDegree;
    else if (maxAngle == p.nameHash)
      c.maxAngle = p.numbers[0] * kRadiansPerDegree;
    else if (background == p.nameHash || foreground == p.nameHash) {
      // The conditional picks the member to assign to, so one lookup serves both images.
      if (auto sprite = Sprite(p)) (background == p.nameHash ? c.background : c.foreground) = *sprite;
    }
  }

 private:
  GUILoader& loader_;
};

// The gradient's colours, gathered while reading and combined after the last property.
struct GradientColours {
  // Hashes of the names the file gave, or 0 until one was read. They are not checked here; a mode
  // that Apply does not know simply has no effect.
  std::uint32_t mode = 0, direction = 0;
  // Packed 0xAARRGGBB colours. One that the file leaves out stays 0, fully transparent black.
  std::uint32_t flat = 0, a = 0, b = 0, left = 0, right = 0, top = 0, bottom = 0;

  void Take(const GuiProperty& p) {
    static const Hash modeName("GradientMode"), directionName("Direction"), flatName("FlatColor"),
        aName("GradientColorA"), bName("GradientColorB"), leftName("GradientColorLeft"),
        rightName("GradientColorRight"), topName("GradientColorTop"), bottomName("GradientColorBottom");
    // Packed before the name is known, so for properties that are not colours this value means
    // nothing and is not used.
    const std::uint32_t c = GUILoader::PackColor(p.numbers);
    if (modeName == p.nameHash)
      mode = p.valueHash;
    else if (directionName == p.nameHash)
      direction = p.valueHash;
    else if (flatName == p.nameHash)
      flat = c;
    else if (aName == p.nameHash)
      a = c;
    else if (bName == p.nameHash)
      b = c;
    else if (leftName == p.nameHash)
      left = c;
    else if (rightName == p.nameHash)
      right = c;
    else if (topName == p.nameHash)
      top = c;
    else if (bottomName == p.nameHash)
      bottom = c;
  }
  // Runs after the last property because the mode decides which colours count. Flat puts one
  // colour left and right; Gradient puts A and B left and right when horizontal, else top and
  // bottom; CrossGradient uses all four sides. With any other mode the widget keeps the colours it
  // was made with.
  void Apply(GradientWidget& g) const {
    static const Hash flatMode("Flat"), gradientMode("Gradient"), crossMode("CrossGradient"), horizontal("Horizontal");
    // Sides that a mode does not use are set to white.
    constexpr std::uint32_t W = GradientWidget::kWhite;
    const auto set = [&g](std::uint32_t l, std::uint32_t r, std::uint32_t t, std::uint32_t bt) {
      g.leftColour = l;
      g.rightColour = r;
      g.topColour = t;
      g.bottomColour = bt;
    };
    if (flatMode == mode)
      set(flat, flat, W, W);
    else if (gradientMode == mode && horizontal == direction)
      set(a, b, W, W);
    else if (gradientMode == mode)
      set(W, W, a, b);
    else if (crossMode == mode)
      set(left, right, top, bottom);
  }
};

// A "TextStyle" node's properties edit the style its label carries (starting from the GUI
// manager's default style while the label's names no font).
void ApplyTextStyleProperty(const GuiProperty& p, LabelWidget& holder) {
  static const Hash fontName("FontName"), fontHeight("FontHeight"), styleName("Style"), shadowColour("ShadowColor"),
      outlineColour("OutlineColor"), shadowThickness("ShadowThickness"), outlineThickness("OutlineThickness"),
      colourMode("ColorMode"), primary("PrimaryColor"), secondary("SecondaryColor"), fontTH("FontNameTH"),
      scaleTH("FontScalingTH"), fontAR("FontNameAR"), scaleAR("FontScalingAR");
  // The position of a name in this list and the next is the number stored in the style, so the
  // order has to match the style's effect and colour mode values.
  static const std::vector<std::uint32_t> effects = {kiv::String("Normal").GetHash(), kiv::String("Shadow").GetHash(),
                                                     kiv::String("Outline").GetHash()};
  static const std::vector<std::uint32_t> modes = {
      kiv::String("Normal").GetHash(), kiv::String("GradientLeftRight").GetHash(),
      kiv::String("GradientRightLeft").GetHash(), kiv::String("GradientTopBottom").GetHash(),
      kiv::String("GradientBottomTop").GetHash()};
  const GUIManager* gui = GUIManager::Instance();
  // Works on a copy that is set back at the end. Once the label's style names a font, each
  // property builds on those before it.
  TextStyle style =
      !holder.GetTextStyle().GetFontName().IsEmpty() || !gui ? holder.GetTextStyle() : gui->defaultTextStyle;
  const std::uint32_t c = GUILoader::PackColor(p.numbers);
  // Zero and negative thicknesses give 0, and 2.7 gives 2.
  const std::uint32_t thickness =
      p.numbers[0] > 0.0f ? static_cast<std::uint32_t>(kiv::TruncateToInt32(p.numbers[0])) : 0u;
  if (fontName == p.nameHash)
    style.fontName.name = p.text;
  else if (fontHeight == p.nameHash) {
    style.minHeight = p.numbers[0];
    style.maxHeight = p.numbers[1];
  } else if (styleName == p.nameHash) {
    for (std::uint32_t k = 0; k < effects.size(); ++k) {
      if (effects[k] == p.valueHash) style.effect = k;
    }
  } else if (shadowColour == p.nameHash || outlineColour == p.nameHash) {
    // The Style property has to come before the colours and thicknesses: the effect chosen so far
    // decides which are taken. With Outline chosen, OutlineColor is stored and ShadowColor is not.
    const std::uint32_t wanted = shadowColour == p.nameHash ? TextStyle::Shadow : TextStyle::Outline;
    if (style.effect != wanted) return;  // a colour for the other effect is dropped
    style.effectColor = c;
  } else if (shadowThickness == p.nameHash || outlineThickness == p.nameHash) {
    const std::uint32_t wanted = shadowThickness == p.nameHash ? TextStyle::Shadow : TextStyle::Outline;
    if (style.effect != wanted) return;
    style.effectThickness = thickness;
  } else if (colourMode == p.nameHash) {
    for (std::uint32_t k = 0; k < modes.size(); ++k) {
      if (modes[k] == p.valueHash) style.colorMode = k;
    }
  } else if (primary == p.nameHash)
    style.primaryColor = c;
  else if (secondary == p.nameHash)
    style.secondaryColor = c;
  else if (fontTH == p.nameHash)
    style.fontNameTH.name = p.text;
  else if (scaleTH == p.nameHash)
    style.fontNameTH.scale = p.numbers[0] / 100.0f;
  else if (fontAR == p.nameHash)
    style.fontNameAR.name = p.text;
  else if (scaleAR == p.nameHash)
    style.fontNameAR.scale = p.numbers[0] / 100.0f;
  else
    return;
  // Reached only when a known name was handled. An unknown one returns above, so it does not give
  // the label a copy of the default style.
  holder.SetTextStyle(style);
}

// The address test is a shortcut for comparing a path with itself. The absolute flag counts too:
// two paths with the same parts differ when only one of them is absolute.
bool SamePath(const mirel::Path& a, const mirel::Path& b) {
  return &a == &b || (a.absolute == b.absolute && a.components == b.components);
}

// Makes the reader fail from here on: the rest of the file is not read.
void EndData(kiv::scene::CheckedReader& reader) { reader.Skip(reader.Remaining() + 1); }

}  // namespace

// Reads one node with everything below it and answers its widget. Null stands for an unknown type,
// a header cut short, a bound that was reached or a reference that was not resolved; callers must
// expect it. Nodes that are passed over by their size leave the reader at the next node, and where
// that is impossible the reader is made to fail, which stops the loops of all enclosing nodes.
std::shared_ptr<Widget> GUILoader::LoadWidget(kiv::scene::CheckedReader& reader) {
  std::uint32_t typeHash = 0, size = 0;
  if (!reader.U32(typeHash) || !reader.U32(size)) return nullptr;
  const std::uint64_t bodyStart = reader.Tell();
  const NodeType* type = FindNodeType(typeHash);
  if (!type) {
    // Passed over by its size word when that fits; otherwise the rest of the file is unusable.
    if (!SkipNode(reader, bodyStart, size)) EndData(reader);
    return nullptr;
  }
  // References count towards this depth as well, because FindWidget comes back here with the same
  // loader. The bound keeps nested data from exhausting the stack.
  if (depth_ >= kMaxNodeDepth) {
    KIV_LOG(kiv::kLogError, "GUI file nests nodes deeper than %d; the rest of the file is not read", kMaxNodeDepth);
    EndData(reader);
    return nullptr;
  }
  // Depth 0 is the outermost node, so each tree asked for starts with a fresh allowance and may
  // log the bound once more.
  if (depth_ == 0) {
    referencedNodes_ = 0;
    referenceBoundLogged_ = false;
  }
  if (referenceDepth_ > 0) {
    // Depth alone does not bound the work: ten roots that each refer twice to the next already
    // unfold into 1024 copies of the last. Only nodes built inside a reference are counted; a
    // file's own nodes are not. building_ is not empty here, as FindWidget adds its entry before
    // it reads.
    if (referencedNodes_ >= maxReferencedNodes) {
      if (!referenceBoundLogged_) {
        referenceBoundLogged_ = true;
        KIV_LOG(kiv::kLogError,
                "GUI references build more than %u nodes; the rest of %s and later references are left out",
                maxReferencedNodes, building_.back().path->ToText().c_str());
      }
      // The node is stepped over instead of ending the data, so the reader stays in step with the
      // nodes that follow.
      if (!SkipNode(reader, bodyStart, size)) EndData(reader);
      return nullptr;
    }
    ++referencedNodes_;
  }
  // Raises the depth now and lowers it at whichever return is taken below. A missed decrease would
  // make later trees start too deep and keep the reset at depth 0 from happening.
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } nesting(depth_);

  std::shared_ptr<Widget> widget = type->make();
  ReadCommonProperties(reader, *widget);
  WidgetContainer* container = kiv::Cast<WidgetContainer>(widget.get());
  const TreeNames& n = TreePropertyNames();
  kiv::String referencePath;
  PreRenderReferenceNode preRender;
  Timeline line;
  // The appliers are chosen by class and not by node type. A cast gives null when it does not fit;
  // when several fit, the property goes to each of those appliers in the order of the loop below.
  auto* scroll = kiv::Cast<ScrollContainer>(widget.get());
  auto* page = kiv::Cast<PageContainer>(widget.get());
  auto* cover = kiv::Cast<CoverFlowContainer>(widget.get());
  auto* sliding = kiv::Cast<TransformContainer>(widget.get());
  auto* transform2 = kiv::Cast<TransformContainer2>(widget.get());
  auto* sequence = kiv::Cast<SequenceContainer>(widget.get());
  auto* grid = kiv::Cast<GridContainer>(widget.get());
  auto* aspect = kiv::Cast<AspectRatioContainer>(widget.get());
  auto* fixed = kiv::Cast<FixedSizeContainer>(widget.get());
  auto* autoSize = kiv::Cast<AutoSizeContainer>(widget.get());
  auto* buttons = kiv::Cast<ButtonContainer>(widget.get());
  auto* sensorNode = kiv::Cast<SensorWidget>(widget.get());
  static const Hash textStyleType("TextStyle"), labelType("Label"), multiType("MultiProgress"),
      gaugeType("CircularProgress");
  // TextStyle nodes build a label just to carry the style, so the class cannot tell them from real
  // labels; the type hash does.
  const bool styleHolder = textStyleType == typeHash;
  auto* label = kiv::Cast<LabelWidget>(widget.get());
  auto* button = kiv::Cast<ButtonWidget>(widget.get());
  auto* slider = kiv::Cast<SliderWidget>(widget.get());
  auto* toggle = kiv::Cast<SwitchWidget>(widget.get());
  auto* spring = kiv::Cast<SpringWidget>(widget.get());
  auto* multi = kiv::Cast<MultiProgressWidget>(widget.get());
  auto* movie = kiv::Cast<MovieWidget>(widget.get());
  auto* dial = kiv::Cast<CircularSliderWidget>(widget.get());
  auto* area = kiv::Cast<TextAreaWidget>(widget.get());
  auto* circularBar = kiv::Cast<CircularProgressBarWidget>(widget.get());
  auto* gradient = kiv::Cast<GradientWidget>(widget.get());
  if (multi && multiType == typeHash) {
    for (std::uint32_t i = 0; i < 3; ++i) multi->SetFill(i, multi->GetFill(i));
  }
  LeafApplier leaf(*this);
  GradientColours gradientColours;
  static const Hash directionName("Direction");
  GuiProperty property;
  std::uint16_t count = 0;
  // A failed read leaves the count at 0, so the node then has no properties.
  reader.U16(count);
  for (std::uint16_t i = 0; i < count && reader.Ok(); ++i) {
    ReadProperty(reader, property);
    if (!reader.Ok()) break;
    // A style node's properties go to the style applier alone. The label pointer cannot be null
    // here, because the type table makes a LabelWidget for this type.
    if (styleHolder) {
      ApplyTextStyleProperty(property, *label);
      continue;
    }
    // The grid goes first, so that its two-number Spacing does not reach the container applier.
    if (grid && ApplyGridProperty(property, *grid)) continue;
    ApplyWidgetProperty(property, *widget);
    if (label) leaf.Label(property, *label);
    if (button) leaf.Button(property, *button);
    if (slider) leaf.Slider(property, *slider);
    if (toggle) leaf.Switch(property, *toggle);
    // Placed after ApplyWidgetProperty on purpose of order: both take MinSize and MaxSize, and the
    // spring's reading has to be the last.
    if (spring) LeafApplier::Spring(property, *spring);
    if (multi) leaf.MultiProgress(property, *multi);
    if (movie) leaf.Movie(property, *movie);
    if (dial) leaf.Dial(property, *dial);
    if (area) leaf.TextArea(property, *area);
    if (circularBar) leaf.CircularBar(property, *circularBar);
    if (gradient) gradientColours.Take(property);
    // Being a container by class is not enough; the node type must be listed as one too.
    if (type->kind == NodeKind::Container && container) ApplyContainerProperty(property, *container);
    if (aspect) ApplyAspectRatioProperty(property, *aspect);
    if (fixed) ApplyFixedSizeProperty(property, *fixed);
    if (autoSize) ApplyAutoSizeProperty(property, *autoSize);
    if (buttons) ApplyButtonContainerProperty(property, *buttons);
    if (sensorNode) ApplySensorProperty(property, *sensorNode);
    if (scroll) ApplyScrollProperty(property, *scroll, *this);
    if (page && directionName == property.nameHash) page->SetDirection(DirectionOf(property));
    if (cover) ApplyCoverFlowProperty(property, *cover);
    if (sliding) ApplySlidingProperty(property, line);
    if (transform2) ApplyTransformProperty(property, *transform2);
    if (sequence) ApplySequenceProperty(property, *sequence, line);
    if (type->kind == NodeKind::Reference && property.nameHash == n.referencePath) referencePath = property.text;
    if (type->kind == NodeKind::PreRenderReference) {
      if (property.nameHash == n.frameName) preRender.frameName = property.text;
      // Any number above 0 counts as set here, while Flag asks for more than 0.5.
      if (property.nameHash == n.useFrameNameAsAlias) preRender.useFrameNameAsAlias = property.numbers[0] > 0.0f;
      if (property.nameHash == n.keepAspectRatio) preRender.keepAspectRatio = property.numbers[0] > 0.0f;
    }
  }
  // Closing steps: the slide-in queued, the sequence's keys built.
  if (sliding && line.transition != kTransitionNone) {
    // The tweens play in the order they are queued: with delay 200 and duration 300 the content is
    // held at 0 for 200, then moves from 0 to 1 in 300. Queued the other way round, the delay
    // would follow the movement.
    if (line.delay != 0) sliding->AddUniformTween(line.transition, line.easing, line.delay, 0.0f);
    sliding->AddTween(line.transition, line.easing, line.duration, 0.0f, 1.0f);
  }
  if (sequence) BuildKeys(*sequence, line);
  if (gradient) gradientColours.Apply(*gradient);
  // A circular gauge takes no touches, whatever its file says.
  if (gaugeType == typeHash) widget->SetEnabled(false);
  // Style holders are labels too but get no text material. Without a GUI manager the label keeps
  // the one it has.
  if (label && labelType == typeHash) {
    if (const GUIManager* gui = GUIManager::Instance()) label->SetTextMaterial(gui->textMaterial);
  }
  // Runs before references are resolved, even for a node whose own widget is about to be dropped,
  // because the child bytes must be consumed for the next sibling to be read right.
  ReadChildren(reader, *widget);

  if (type->kind == NodeKind::Reference) {
    // References are switched off while LoadFile scans, so there a reference node gives null.
    if (!resolveReferences_ || referencePath.IsEmpty()) return nullptr;
    mirel::Path path;
    path.Parse(referencePath.CStr(), referencePath.Length());
    // FindWidget puts back the position of the data it reads, which may be this reader's own.
    ++referenceDepth_;
    std::shared_ptr<Widget> found = FindWidget(path);
    --referenceDepth_;
    if (!found) return nullptr;
    // The referenced tree takes the place of the reference node and inherits only its name and
    // stretch factor. Other properties set on the reference node, such as its size or position,
    // are dropped with it.
    found->SetName(widget->GetName());
    found->SetStretchFactor(widget->GetStretchFactor());
    return found;
  }
  if (type->kind == NodeKind::PreRenderReference) {
    // An image is requested only for a node that names a frame, and not during the scan in
    // LoadFile.
    if (!resolveReferences_ || preRender.frameName.IsEmpty()) return nullptr;
    std::shared_ptr<TextureWidget> image = LoadPreRenderReference(preRender);
    image->SetName(widget->GetName());
    image->SetStretchFactor(widget->GetStretchFactor());
    return image;
  }
  return widget;
}

// Reads the child count and then each child. It has to be called for leaves too, since the count
// and the children's bytes lie in the data either way.
void GUILoader::ReadChildren(kiv::scene::CheckedReader& reader, Widget& widget) {
  std::uint16_t count = 0;
  if (!reader.U16(count)) return;
  WidgetContainer* container = kiv::Cast<WidgetContainer>(&widget);
  if (!container) {
    // A leaf keeps no children, but the bytes the file holds for them are passed over by their
    // size words, so that the nodes after the leaf (its siblings, the file's later roots) read right.
    for (std::uint16_t i = 0; i < count && reader.Ok(); ++i) {
      std::uint32_t typeHash = 0, size = 0;
      if (!reader.U32(typeHash) || !reader.U32(size)) return;
      if (!SkipNode(reader, reader.Tell(), size)) EndData(reader);
    }
    return;
  }
  for (std::uint16_t i = 0; i < count && reader.Ok(); ++i) {
    // Children that gave null are left out, so a container may end up with fewer children than the
    // file counts.
    if (std::shared_ptr<Widget> child = LoadWidget(reader)) container->AddChild(std::move(child));
  }
}

namespace {

// Reads a widget file's header; answers its root count.
std::uint16_t ReadHeader(kiv::scene::CheckedReader& in) {
  // Two words and a name come before the count and are dropped. If the header is cut short the
  // count stays 0 and the file has no roots.
  std::uint32_t word = 0;
  std::uint16_t count = 0;
  in.U32(word);
  in.U32(word);
  kiv::String name;
  in.Str(name);
  in.U16(count);
  return count;
}

}  // namespace

// Builds all roots of a file at once and adds them to roots_, where FindTextStyle searches.
// References are resolved during the reading, so the files they name must have gone through
// LoadFile before. The answer is true in every case, also without a stream.
bool GUILoader::LoadWidgets(const std::shared_ptr<kiv::IStream>& stream) {
  if (!stream || !stream->Open()) return true;
  kiv::scene::CheckedReader in(*stream);
  const std::uint16_t count = ReadHeader(in);
  // A root joins the list only after it is built, so a widget finds the styles of earlier roots,
  // not later ones. Null roots are kept, and FindTextStyle allows for them.
  for (std::uint16_t i = 0; i < count && in.Ok(); ++i) roots_.push_back(LoadWidget(in));
  if (stream->IsOpen()) stream->Close();
  return true;
}

// Makes a file's roots available to FindWidget under the given path. It keeps the data itself,
// mapped or copied, as the trees are built from it later.
bool GUILoader::LoadFile(const mirel::Path& path, const std::shared_ptr<kiv::IStream>& stream) {
  // A path that is already known keeps its first data; the new stream is not even opened.
  for (const LoadedFile& file : files_) {
    if (SamePath(file.path, path)) return true;
  }
  if (!stream || !stream->Open()) return true;
  LoadedFile file;
  file.path = path;
  const std::uint32_t start = stream->Tell();
  // Root positions are kept relative to the data: a copy starts where the stream stood.
  std::uint32_t base = 0;
  if (kiv::IsKindOf<kiv::MMapStream>(stream.get())) {
    file.data = stream;
  } else {
    const std::uint32_t size = stream->GetSize();
    std::vector<std::uint8_t> bytes(size > start ? size - start : 0);
    const std::uint32_t got = bytes.empty() ? 0 : stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    file.data = std::make_shared<kiv::MemoryStream>(bytes.data(), got);
    stream->Seek(start);
    // A root at 100 in a stream that stood at 64 is recorded as 36, its place in the copy. For a
    // mapped stream the base stays 0 and 100 is recorded.
    base = start;
  }
  kiv::scene::CheckedReader in(*stream);
  const std::uint16_t count = ReadHeader(in);
  // The scan builds each tree just to learn its name and where the next root begins. With
  // references off it needs no other file, so files may be loaded in any order.
  resolveReferences_ = false;
  for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
    const std::uint32_t position = in.Tell();
    // Taken before the node's type word was read, so that FindWidget can hand the same place to
    // LoadWidget. Roots that give null, reference nodes among them, are not recorded and cannot be
    // found by name.
    if (std::shared_ptr<Widget> root = LoadWidget(in)) file.roots.push_back({root->GetName(), position - base});
  }
  // Must be switched on again before the next tree is built, or its references would be left out.
  resolveReferences_ = true;
  files_.push_back(std::move(file));
  if (stream->IsOpen()) stream->Close();
  return true;
}

// Builds a new tree on each call. The last part of the path names the root and the parts before it
// the file: "gui/hud/Main" is root "Main" of the file loaded as "gui/hud". An unknown file or root
// gives null.
std::shared_ptr<Widget> GUILoader::FindWidget(const mirel::Path& path) {
  const std::uint32_t n = path.components.Count();
  if (n == 0) return nullptr;
  // A path of a single part has no directory, so it is looked up in a file whose path is empty and
  // not absolute.
  mirel::Path directory = n >= 2 ? StringArray::Slice(path, 0, -1) : mirel::Path();
  directory.absolute = path.absolute && n >= 2;
  const kiv::String& name = path.components[n - 1];
  const LoadedFile* file = nullptr;
  for (const LoadedFile& f : files_) {
    if (SamePath(f.path, directory)) {
      file = &f;
      break;
    }
  }
  if (!file) return nullptr;
  const auto root =
      std::find_if(file->roots.begin(), file->roots.end(), [&](const LoadedFile::Root& r) { return r.name == name; });
  if (root == file->roots.end()) return nullptr;
  // A reference back to a tree still being built would never end.
  for (const Building& b : building_) {
    // building_ lists the trees in progress, outermost first. If A refers to B and B back to A,
    // the inner A is found here and left out. Two references to the same tree side by side are
    // fine, because the first has been taken off the list before the second begins.
    if (b.file == file && b.root == name) {
      KIV_LOG(kiv::kLogError, "GUI reference to %s leads back to itself; left out", path.ToText().c_str());
      return nullptr;
    }
  }
  kiv::IStream& data = *file->data;
  // The data may be in use already: a reference into the same file arrives here while an outer
  // reader stands in the middle of it.
  const bool wasOpen = data.IsOpen();
  if (!wasOpen) data.Open();
  const std::uint32_t before = data.Tell();
  data.Seek(root->position);
  // The entry points to the caller's path, which stays alive until the entry is taken off below.
  // LoadWidget uses it for its message about the node bound.
  building_.push_back({file, name, &path});
  kiv::scene::CheckedReader in(data);
  std::shared_ptr<Widget> widget = LoadWidget(in);
  building_.pop_back();
  // An outer reader of the same data goes on from this position; without it the siblings after the
  // reference would be read from the wrong place. The data is closed only if this call opened it.
  data.Seek(before);
  if (!wasOpen) data.Close();
  return widget;
}

// Searches the roots built by LoadWidgets, not the files known to FindWidget. Only the last part
// of the path is compared, so the directory does not matter. The style passed in stays unchanged
// when nothing is found.
void GUILoader::FindTextStyle(const mirel::Path& path, TextStyle& style) const {
  const std::uint32_t n = path.components.Count();
  if (n == 0) return;
  const kiv::String& name = path.components[n - 1];
  for (const std::shared_ptr<Widget>& root : roots_) {
    // The first root of that name decides. If it is not a label the search ends without a style,
    // even when a later root would fit.
    if (!root || !(root->GetName() == name)) continue;
    const LabelWidget* label = kiv::Cast<LabelWidget>(root.get());
    if (!label) return;
    const GUIManager* gui = GUIManager::Instance();
    // A style that names no font counts as not set, and the GUI manager's default takes its place
    // as long as there is a manager.
    style = !label->GetTextStyle().GetFontName().IsEmpty() || !gui ? label->GetTextStyle() : gui->defaultTextStyle;
    return;
  }
}
