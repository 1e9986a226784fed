#pragma once
// Writes the scene database's binary records into memory: parameter blocks of every value kind,
// entity bodies and embedded entities, children blocks, folder records, scene files and template
// libraries, for tests and demo data. Counts can be announced apart from what is written, to make
// inconsistent files.
//
//   testkit::SceneWriter block;
//   block.Header(2, /*named=*/true).Name("a").Number(testkit::kStorageFloat, 1.5).Name("b").Number(3, 2);
//   testkit::SceneBody body;
//   body.name = "Ring";
//   body.params = {block.bytes, std::nullopt};  // the template's first parameter present, the second absent
//   std::string bytes = testkit::WriteEntityBody(body);
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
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

// A children block: the count, then each child as 'e' and an entity record (template name, body
// size, body, the child's own children block), or a bare node of another type byte.
class SceneChildren {
 public:
  SceneChildren& AddEntity(const std::string& templateName, const std::string& body);
  SceneChildren& AddEntity(const std::string& templateName, const std::string& body, const SceneChildren& children);
  SceneChildren& AddOther(char type);
  // Announces count in place of the number of children written.
  SceneChildren& Announce(std::uint16_t count);
  std::string Block() const;

 private:
  std::string nodes_;
  std::uint32_t count_ = 0;
  std::optional<std::uint16_t> announced_;
};

// A parameter block, value by value: the header, then for each value its name (when the header
// says so) and the value in the stream form of the parameter's kind.
class SceneWriter {
 public:
  // The count in bits 0-5 when it fits (0 to 63) and wide is not asked; else bit 7 and a 16-bit
  // count. Bit 6 when every value is preceded by its name.
  SceneWriter& Header(std::uint32_t count, bool named = false, bool wide = false);
  // A header byte as given (to write counts in bits 0-5 together with bit 7, for example).
  SceneWriter& Name(const std::string& valueName);
  // A number in the width of its storage code (an unknown code writes nothing).
  SceneWriter& Number(std::uint32_t storage, double value);
  SceneWriter& Enum(std::uint32_t number, const std::string& name);                      // kinds 4 and 2048
  SceneWriter& Path(const std::string& text);                                            // kind 8
  SceneWriter& Text(const std::string& text);                                            // kinds 16, 1024, 4096
  SceneWriter& Texts(const std::string& a, const std::string& b, const std::string& c);  // 64, 512
  // A count byte and that many floats (kind 128); the count may exceed four.
  SceneWriter& Floats(const std::vector<float>& values);
  SceneWriter& PathNumber(const std::string& text, std::uint32_t number);  // kind 256
  // Embedded entities (kind 32): an absent one, one of another node type, and one made from a
  // template with its body and the children block that follows every embedded body.
  SceneWriter& NoEntity();
  SceneWriter& OtherNode(char type);
  SceneWriter& Embedded(const std::string& templateName, const std::string& body,
                        const SceneChildren& children = SceneChildren());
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

// An entity record after its type byte: template name, body size, body, children block.
std::string WriteEntityRecord(const std::string& templateName, const std::string& body,
                              const SceneChildren& children = SceneChildren());

// A folder record: its name, the node counts, and the nodes in the order they were added.
//
//   testkit::SceneFolder root("root");
//   root.AddFolder(testkit::SceneFolder("props").AddEntity("lamp", testkit::WriteEntityBody(lamp)));
//   std::string file = testkit::WriteSceneFile("level1", root);
class SceneFolder {
 public:
  explicit SceneFolder(std::string name = "") : name_(std::move(name)) {}

  SceneFolder& AddEntity(const std::string& templateName, const std::string& body,
                         const SceneChildren& children = SceneChildren());
  SceneFolder& AddFolder(const SceneFolder& folder);
  SceneFolder& AddGroup(const std::string& name, const std::vector<std::string>& memberPaths);
  // cells: rows.size() x columns.size() values, row by row.
  SceneFolder& AddTable(const std::string& name, const std::vector<std::string>& rows,
                        const std::vector<std::string>& columns, const std::vector<std::uint32_t>& cells);
  // A node of any type byte followed by payload as given (a movie body, or a stray byte with none).
  SceneFolder& AddNode(char type, const std::string& payload = "");
  // Counts to announce in place of the nodes added: sub-folders, entities, groups, movies, table
  // nodes.
  SceneFolder& Announce(std::uint16_t folders, std::uint16_t entities, std::uint16_t groups, std::uint16_t movies,
                        std::uint16_t tables);
  std::string Record() const;

 private:
  std::string name_;
  std::string nodes_;
  std::array<std::uint32_t, 5> counts_ = {0, 0, 0, 0, 0};
  std::optional<std::array<std::uint16_t, 5>> announced_;
};

// A movie body: the header, then tracks of key records, each track closed by its terminator.
//
//   testkit::MovieWriter movie("intro", 30, 0, 1000, /*loop=*/false);
//   movie.EntityTrack("/level/door").At(0).Position(1, 0, 0, 0).At(500).Position(0, 1, 2, 3);
//   movie.ScriptTrack().At(800).Script("onOpen", "function onOpen() opened = true end");
//   folder.AddNode('m', movie.Body());
class MovieWriter {
 public:
  MovieWriter(const std::string& name, std::uint32_t frameRate, std::uint32_t startTime, std::uint32_t endTime,
              bool loop);
  // A track of the letter ('e' and unknown letters carry a path; 'x', 's', 'm', 'p', 'b' none).
  MovieWriter& EntityTrack(const std::string& path, char letter = 'e');
  MovieWriter& ScriptTrack();
  MovieWriter& Track(char letter);
  // Begins a key record at time in the current track; the keys that follow belong to it.
  MovieWriter& At(std::uint32_t time);
  MovieWriter& Position(std::uint8_t curve, float x, float y, float z);
  MovieWriter& Rotation(std::uint8_t curve, float x, float y, float z, float w);
  MovieWriter& Scale(std::uint8_t curve, float x, float y, float z);
  MovieWriter& Animation(const std::string& name, std::uint32_t startFrame, std::uint32_t endFrame, bool loop);
  MovieWriter& Script(const std::string& function, const std::string& text);
  // Announces count in place of the number of tracks written.
  MovieWriter& AnnounceTracks(std::uint32_t count);
  std::string Body() const;

 private:
  struct Record {
    std::uint32_t time;
    std::string keys[5];  // by flag bit: position, rotation, scale, animation, script
  };
  struct TrackData {
    char letter;
    bool withPath;
    std::string path;
    std::vector<Record> records;
  };
  std::string& Key(int bit);
  MovieWriter& TransformKey(int bit, std::uint8_t curve, const float* values, int count);

  std::string head_;
  std::vector<TrackData> tracks_;
  std::optional<std::uint32_t> announced_;
};

// A scene record (also the body of a library folder record): head, scene name, a byte, the root
// folder record.
std::string WriteSceneFile(const std::string& sceneName, const SceneFolder& root);

// A template library: value types, entity templates and library folders, in the order added.
class TemplateLibraryWriter {
 public:
  TemplateLibraryWriter& AddValueType(std::uint32_t kind, const std::string& name, std::uint32_t storage = 0,
                                      const std::vector<std::string>& valueNames = {});
  // params: each parameter's name and the position of its value type (written as given, so a
  // position past the value types makes a damaged file).
  TemplateLibraryWriter& AddTemplate(const std::string& name,
                                     const std::vector<std::pair<std::string, std::uint32_t>>& params = {},
                                     bool flag = false);
  // A library folder: its mask flags and a scene record (WriteSceneFile); size is the record's
  // length unless given.
  TemplateLibraryWriter& AddFolder(std::uint32_t flags, const std::string& sceneRecord,
                                   std::optional<std::uint32_t> size = std::nullopt);
  std::string Bytes() const;

 private:
  std::string types_;
  std::string templates_;
  std::string folders_;
  std::uint32_t typeCount_ = 0;
  std::uint32_t templateCount_ = 0;
  std::uint32_t folderCount_ = 0;
};

}  // namespace testkit
