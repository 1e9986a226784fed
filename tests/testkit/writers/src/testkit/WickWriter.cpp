/*
 * Serialises Wick nodes from the inside out: children, settings and layers are turned into bytes
 * first, then joined behind their parent's own fields. Only then does Sized put the type hash and
 * size word in front, because the byte count is not known earlier. Properties are encoded as they
 * are added, with a running count that PropertyBlock writes before them. The given size words and
 * counts replace only the number written, never the data that follows.
 */
#include "testkit/WickWriter.h"

#include <cstring>

#include "testkit/LittleEndian.h"

namespace testkit {

namespace {

// Copies the bit pattern and writes its low word first: 1.0 is 0x3FF0000000000000, so the words
// are 0 and then 0x3FF00000.
void PutDouble(std::string& out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Put32(out, static_cast<std::uint32_t>(bits));
  Put32(out, static_cast<std::uint32_t>(bits >> 32));
}

// Type hash, size word (the rest's byte count unless given), then the rest.
std::string Sized(const std::string& type, const std::optional<std::uint32_t>& sizeWord, const std::string& rest) {
  std::string out;
  Put32(out, WickNameHash(type));
  // The count leaves out the hash and the size word themselves: a rest of 10 bytes stores 10 and
  // makes a record of 18.
  Put32(out, sizeWord ? *sizeWord : static_cast<std::uint32_t>(rest.size()));
  return out + rest;
}

// Name, position, reserved word and reserved 8 bytes.
std::string CommonBlock(const std::string& name, float x, float y) {
  std::string out;
  PutText(out, name);
  PutFloat(out, x);
  PutFloat(out, y);
  Put32(out, 0);
  out.append(8, '\0');
  return out;
}

std::string PropertyBlock(const WickProperties& properties) {
  std::string out;
  Put16(out, properties.count);
  return out + properties.bytes;
}

}  // namespace

// Mixes the name four bytes at a time, then its last one to three bytes, then spreads the bits
// once more. The length goes into the starting value. Type names, property names and enum value
// names all pass through here, so a change alters every hash in the file.
std::uint32_t WickNameHash(const std::string& name) {
  constexpr std::uint32_t m = 0x5BD1E995u;
  const auto* p = reinterpret_cast<const unsigned char*>(name.data());
  std::size_t n = name.size();
  std::uint32_t h = static_cast<std::uint32_t>(n) ^ 0xFF4F5u;
  for (; n >= 4; n -= 4, p += 4) {
    // Setting bit 0x20 in each byte folds ASCII capitals to lower case, so "Size" and "size" hash
    // alike. It also merges some other characters, such as '[' and '{'. The tail bytes below need
    // the same folding.
    std::uint32_t k = (p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24) | 0x20202020u;
    k *= m;
    k ^= k >> 24;
    k *= m;
    h = (h * m) ^ k;
  }
  // Cases fall through from the highest remaining byte to the lowest: "Module" mixes "Modu" as a
  // word, then 'e' and 'l' here. With no bytes left, the multiplication in the last case is
  // skipped too.
  switch (n) {
    case 3:
      h ^= static_cast<std::uint32_t>(p[2] | 0x20) << 16;
      [[fallthrough]];
    case 2:
      h ^= static_cast<std::uint32_t>(p[1] | 0x20) << 8;
      [[fallthrough]];
    case 1:
      h ^= static_cast<std::uint32_t>(p[0] | 0x20);
      h *= m;
  }
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

// The other property methods end up here, so this is the one place where count grows along with
// bytes. The value count `n` is written as given and is not compared with `values`.
WickProperties& WickProperties::Raw(std::uint32_t nameHash, std::uint16_t kind, std::uint16_t n,
                                    const std::string& values) {
  Put32(bytes, nameHash);
  Put16(bytes, kind);
  Put16(bytes, n);
  bytes += values;
  ++count;
  return *this;
}

WickProperties& WickProperties::Numbers(const std::string& name, const std::vector<double>& values) {
  std::string v;
  for (double d : values) PutDouble(v, d);
  return Raw(WickNameHash(name), 2, static_cast<std::uint16_t>(values.size()), v);
}

WickProperties& WickProperties::Enum(const std::string& name, std::int32_t index, const std::string& value) {
  return Enums(name, {{index, value}});
}

WickProperties& WickProperties::Enums(const std::string& name,
                                      const std::vector<std::pair<std::int32_t, std::string>>& values) {
  std::string v;
  for (const auto& [index, value] : values) {
    Put32(v, static_cast<std::uint32_t>(index));
    Put32(v, WickNameHash(value));
    PutText(v, value);
  }
  return Raw(WickNameHash(name), 4, static_cast<std::uint16_t>(values.size()), v);
}

WickProperties& WickProperties::Path(const std::string& name, const std::string& text) {
  std::string v;
  PutText(v, text);
  return Raw(WickNameHash(name), 8, 1, v);
}

WickProperties& WickProperties::Words(const std::string& name, const std::vector<std::vector<std::uint32_t>>& values) {
  std::string v;
  for (const auto& words : values) {
    // The length is a single byte, so one value can hold at most 255 words.
    v.push_back(static_cast<char>(words.size()));
    for (std::uint32_t w : words) Put32(v, w);
  }
  return Raw(WickNameHash(name), 128, static_cast<std::uint16_t>(values.size()), v);
}

WickProperties& WickProperties::Text(const std::string& name, const std::string& text) {
  std::string v;
  PutText(v, text);
  return Raw(WickNameHash(name), 1024, 1, v);
}

WickProperties& WickProperties::Colour(const std::string& name, double r, double g, double b, double a) {
  return Numbers(name, {r, g, b, a});
}

std::string WickNode::Bytes() const {
  std::string rest = CommonBlock(name, x, y) + PropertyBlock(properties);
  // A given childCount changes only this number; the children below are still written, and the
  // default size word still covers them.
  Put16(rest, childCount ? *childCount : static_cast<std::uint16_t>(children.size()));
  for (const std::string& child : children) rest += child;
  return Sized(type, sizeWord, rest);
}

WickKeyGroup WickKeyGroup::Colour(std::uint32_t time, double r, double g, double b, double a) {
  WickKeyGroup group;
  group.time = time;
  // The optional must hold a list before Colour can be called through it.
  group.properties = WickProperties();
  group.properties->Colour("Color", r, g, b, a);
  return group;
}

WickLayer WickLayer::Showing(const std::string& module) {
  WickLayer layer;
  layer.properties.Path("Module", module);
  return layer;
}

std::string WickLayer::Bytes() const {
  std::string rest;
  // Any other type gets an empty rest: the record is then 9 bytes (the zero byte, the hash and the
  // size word), and the name, properties and keys are not written.
  if (type == "MovieModule") {
    rest = CommonBlock(name, 0, 0) + PropertyBlock(properties);
    Put16(rest, 0);
    for (const WickKeyGroup& k : keys) {
      Put32(rest, k.time);
      // One bit for each part present: a key with a position and an angle has flags 3. The reader
      // can tell which parts follow only from these bits, so they must match the blocks below.
      const std::uint16_t flags =
          static_cast<std::uint16_t>((k.position ? 1 : 0) | (k.angle ? 2 : 0) | (k.scale ? 4 : 0) | (k.sound ? 8 : 0) |
                                     (k.events ? 16 : 0) | (k.properties ? 32 : 0));
      Put16(rest, flags);
      if (k.position) {
        rest.push_back(static_cast<char>(k.positionInterpolate));
        PutFloat(rest, k.position->first);
        PutFloat(rest, k.position->second);
      }
      if (k.angle) {
        rest.push_back(static_cast<char>(k.angleInterpolate));
        PutFloat(rest, *k.angle);
      }
      if (k.scale) {
        rest.push_back(static_cast<char>(k.scaleInterpolate));
        PutFloat(rest, k.scale->first);
        PutFloat(rest, k.scale->second);
      }
      // The events come before the sound although their flag bit is the higher one, so the blocks
      // do not simply follow the order of the bits.
      if (k.events) {
        PutText(rest, "event");
        PutText(rest, "argument");
      }
      if (k.sound) {
        PutText(rest, "sound");
        Put32(rest, 1);
        Put32(rest, 2);
        rest.push_back('\x03');
      }
      if (k.properties) rest += PropertyBlock(*k.properties);
    }
    // The marker stands where the next key's time would be, so a key cannot use 0xFFFFFFFF as its
    // time.
    if (endMarker) Put32(rest, 0xFFFFFFFFu);
  }
  // The leading zero byte lies before the type hash and is not counted in the size word.
  return std::string(1, '\0') + Sized(type, sizeWord, rest);
}

// The node is turned into bytes at once and appended, so a second call adds another settings node
// instead of replacing the first.
WickMovie& WickMovie::WithRectangle(float minX, float minY, float maxX, float maxY) {
  WickNode node("SpriteMovie", "settings");
  node.properties.Numbers("EnableRectangle", {1}).Numbers("Rectangle", {minX, minY, maxX, maxY});
  settings.push_back(node.Bytes());
  return *this;
}

std::string WickMovie::Bytes() const {
  std::string rest;
  PutText(rest, name);
  Put16(rest, static_cast<std::uint32_t>(settings.size()));
  for (const std::string& s : settings) rest += s;
  rest.append(13, '\0');
  // The cast keeps the bits of a negative count: -1 is written as 0xFFFFFFFF.
  Put32(rest, static_cast<std::uint32_t>(layerCount ? *layerCount : static_cast<std::int32_t>(layers.size())));
  for (const WickLayer& layer : layers) rest += layer.Bytes();
  return Sized("Movie", sizeWord, rest);
}

std::string WickFile(const std::vector<std::string>& entries, const std::string& fileName,
                     std::optional<std::uint16_t> entryCount) {
  std::string out;
  // The low byte goes out first, so 0x57, 0x49, 0x43, 0x4B read as text in the file.
  Put32(out, 0x4B434957u);  // "WICK"
  Put32(out, 1);
  PutText(out, fileName);
  Put16(out, entryCount ? *entryCount : static_cast<std::uint32_t>(entries.size()));
  for (const std::string& entry : entries) out += entry;
  return out;
}

}  // namespace testkit
