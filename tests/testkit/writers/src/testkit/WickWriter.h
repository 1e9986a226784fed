#pragma once
// Writes Wick GUI files into memory: widget files and the sprite file with its banks, modules,
// movies, layers and key groups, every value kind, and broken variants (size words, counts and
// raw bytes as given), for tests, fuzz seeds and demo data.
//
// A file is a header and a list of entries, each entry the bytes of one node:
//
//   testkit::WickNode module{"Module", "frame"};
//   module.properties.Numbers("Size", {32, 16}).Enum("NinePatchMode", 1, "Classic")
//                    .Numbers("NinePatchDef", {4, 4, 4, 4});
//   testkit::WickMovie movie{"mov_frame"};
//   movie.layers.push_back(testkit::WickLayer::Showing("frame"));
//   testkit::WickNode bank{"SpriteBank", "hud"};
//   bank.properties.Text("Source", "textures/hud.png");
//   bank.children = {module.Bytes(), movie.Bytes()};
//   std::string sprites = testkit::WickFile({bank.Bytes()});
//
// Names are stored as their hashes (WickNameHash). Size words are the byte count of the rest of
// the node unless one is given.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// The name hash of the format (case-folded 32-bit MurmurHash2 variant), written here
// independently of the engine's string pool.
std::uint32_t WickNameHash(const std::string& name);

// A node's property list: each call appends one property (name hash, u16 kind, u16 count, values).
class WickProperties {
 public:
  // Kind 2: each number as an f64.
  WickProperties& Numbers(const std::string& name, const std::vector<double>& values);
  // Kind 4 with one value: index, the value name's hash, the value name.
  WickProperties& Enum(const std::string& name, std::int32_t index, const std::string& value);
  // Kind 4 with several values.
  WickProperties& Enums(const std::string& name, const std::vector<std::pair<std::int32_t, std::string>>& values);
  // Kind 8: the path text (u16 length, bytes).
  WickProperties& Path(const std::string& name, const std::string& text);
  // Kind 128: per value a u8 count and that many words.
  WickProperties& Words(const std::string& name, const std::vector<std::vector<std::uint32_t>>& values);
  // Kind 1024: the text.
  WickProperties& Text(const std::string& name, const std::string& text);
  // Four numbers r, g, b, a (kind 2).
  WickProperties& Colour(const std::string& name, double r, double g, double b, double a);
  // Any kind and count, followed by the given value bytes (unknown kinds, lying counts).
  WickProperties& Raw(std::uint32_t nameHash, std::uint16_t kind, std::uint16_t count, const std::string& values);

  std::uint16_t count = 0;
  std::string bytes;
};

// A node of the common layout: type hash, size word, name, position (two f32), reserved u32 and
// 8 reserved bytes, u16 property count and properties, u16 child count and the children's bytes.
// Widgets, sprite banks, modules and movie settings ("SpriteMovie") are such nodes.
struct WickNode {
  WickNode() = default;
  WickNode(std::string nodeType, std::string nodeName) : type(std::move(nodeType)), name(std::move(nodeName)) {}

  std::string Bytes() const;

  std::string type;
  std::string name;
  float x = 0, y = 0;
  WickProperties properties;
  std::vector<std::string> children;        // each child's bytes
  std::optional<std::uint32_t> sizeWord;    // default: the byte count of the rest of the node
  std::optional<std::uint16_t> childCount;  // default: the number of children
};

// One key group of a layer: the keys at one time (flag bits 1 position, 2 angle, 4 scale, 32
// properties such as "Color"; 16 and 8 carry data the reader drops).
struct WickKeyGroup {
  std::uint32_t time = 0;
  std::optional<std::pair<float, float>> position;
  std::uint8_t positionInterpolate = 1;
  std::optional<float> angle;  // radians
  std::uint8_t angleInterpolate = 1;
  std::optional<std::pair<float, float>> scale;
  std::uint8_t scaleInterpolate = 1;
  bool events = false;                       // flag 16: two texts
  bool sound = false;                        // flag 8: a text, two words and a byte
  std::optional<WickProperties> properties;  // flag 32

  // A group with a "Color" property of r, g, b, a from 0 to 1.
  static WickKeyGroup Colour(std::uint32_t time, double r, double g, double b, double a);
};

// A layer record: u8, type hash, size word, then for "MovieModule" the common block, properties
// ("Module", "Pivot", "PivotArea"), child count and key groups ended by 0xFFFFFFFF.
struct WickLayer {
  // A layer that shows the named module of its bank.
  static WickLayer Showing(const std::string& module);
  std::string Bytes() const;

  std::string type = "MovieModule";
  std::string name;
  WickProperties properties;
  std::vector<WickKeyGroup> keys;
  bool endMarker = true;  // false leaves the key groups open
  std::optional<std::uint32_t> sizeWord;
};

// A movie node: type "Movie", size word, name, settings nodes, 13 reserved bytes, i32 layer count
// and the layers.
struct WickMovie {
  WickMovie() = default;
  explicit WickMovie(std::string movieName) : name(std::move(movieName)) {}

  // Adds a "SpriteMovie" settings node with "EnableRectangle" and "Rectangle".
  WickMovie& WithRectangle(float minX, float minY, float maxX, float maxY);
  std::string Bytes() const;

  std::string name;
  std::vector<std::string> settings;  // each settings node's bytes
  std::vector<WickLayer> layers;
  std::optional<std::int32_t> layerCount;  // default: the number of layers
  std::optional<std::uint32_t> sizeWord;
};

// The file: two header words, the file name, a u16 entry count and the entries as given.
std::string WickFile(const std::vector<std::string>& entries, const std::string& fileName = "wick",
                     std::optional<std::uint16_t> entryCount = std::nullopt);

}  // namespace testkit
