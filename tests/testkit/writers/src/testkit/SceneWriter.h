#pragma once
// Writes the scene database's binary records into memory: parameter blocks of every value kind,
// entity bodies and embedded entities, for tests and demo data.
//
//   testkit::SceneWriter block;
//   block.Header(2, /*named=*/true).Name("a").Number(testkit::kStorageFloat, 1.5).Name("b").Number(3, 2);
//   testkit::SceneBody body;
//   body.name = "Ring";
//   body.params = {block.bytes, std::nullopt};  // the template's first parameter present, the second absent
//   std::string bytes = testkit::WriteEntityBody(body);
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testkit {

// Storage codes of number values.
enum SceneStorage : std::uint32_t {
  kStorageInt8 = 0,
  kStorageInt16 = 1,
  kStorageInt32 = 2,
  kStorageFloat = 3,
  kStorageDouble = 4,
};

// A parameter block, value by value: the header, then for each value its name (when the header
// says so) and the value in the stream form of the parameter's kind.
class SceneWriter {
 public:
  // The count in bits 0-5 when it fits (0 to 63) and wide is not asked; else bit 7 and a 16-bit
  // count. Bit 6 when every value is preceded by its name.
  SceneWriter& Header(std::uint32_t count, bool named = false, bool wide = false);
  // A header byte as given (to write counts in bits 0-5 together with bit 7, for example).
  SceneWriter& HeaderByte(std::uint8_t header);
  SceneWriter& Name(const std::string& valueName);
  // A number in the width of its storage code (an unknown code writes nothing).
  SceneWriter& Number(std::uint32_t storage, double value);
  SceneWriter& Enum(std::uint32_t number, const std::string& name);  // kinds 4 and 2048
  SceneWriter& Path(const std::string& text);                        // kind 8
  SceneWriter& Text(const std::string& text);                        // kinds 16, 1024, 4096
  SceneWriter& Texts(const std::string& a, const std::string& b, const std::string& c);  // 64, 512
  // A count byte and that many floats (kind 128); the count may exceed four.
  SceneWriter& Floats(const std::vector<float>& values);
  SceneWriter& PathNumber(const std::string& text, std::uint32_t number);  // kind 256
  // Embedded entities (kind 32): an absent one, one of another node type, and one made from a
  // template with its body. An entity reads the empty children block that follows its body.
  SceneWriter& NoEntity();
  SceneWriter& OtherNode(char type);
  SceneWriter& Embedded(const std::string& templateName, const std::string& body, bool childrenBlock = true);
  SceneWriter& Raw(const std::string& raw);

  std::string bytes;
};

// An entity body. A non-empty animation name is followed by its frames and loop flag; an
// attachment path with at least one name by the node name and the flags.
struct SceneBody {
  std::string name;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  std::string animation;
  std::uint32_t startFrame = 0;
  std::uint32_t endFrame = 0;
  std::uint8_t loop = 0;
  std::string attachPath;
  std::string nodeName;
  std::uint32_t attachFlags = 0;
  // One entry per parameter definition of the template: a block, or nothing for an absent one.
  std::vector<std::optional<std::string>> params;
};

std::string WriteEntityBody(const SceneBody& body);

}  // namespace testkit
