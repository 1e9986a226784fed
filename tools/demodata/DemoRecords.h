#pragma once
// Records of a template library and its scenes, written by code: each record names its type (the
// template) and the values it gives by key. One library declares every key any record of a type
// gives, in the library's folders and in the scenes loaded against it; a record leaves the keys it
// does not give absent. Lists of embedded records are records too.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testkit/SceneWriter.h"

namespace demodata {

// The library's value types, by position (the order they are declared in).
enum ValueType : std::uint32_t { kText, kFloat, kByte, kInt, kPath, kScript, kFloats, kEntity };

class Record {
 public:
  explicit Record(std::string type, std::string name = "") : type(std::move(type)), name(std::move(name)) {}

  Record& Text(const std::string& key, const std::string& value) {
    return Block(key, kText, testkit::SceneWriter().Header(1).Text(value).bytes);
  }
  // A list of texts.
  Record& Texts(const std::string& key, const std::vector<std::string>& values) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(values.size()));
    for (const std::string& value : values) writer.Text(value);
    return Block(key, kText, writer.bytes);
  }
  Record& Float(const std::string& key, float value) {
    return Block(key, kFloat, testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, value).bytes);
  }
  Record& Bool(const std::string& key, bool value) {
    return Block(key, kByte, testkit::SceneWriter().Header(1).Number(testkit::kStorageInt8, value ? 1 : 0).bytes);
  }
  Record& Int(const std::string& key, std::int32_t value) {
    return Block(key, kInt, testkit::SceneWriter().Header(1).Number(testkit::kStorageInt32, value).bytes);
  }
  // A script parameter: its raw text.
  Record& Script(const std::string& key, const std::string& text) {
    return Block(key, kScript, testkit::SceneWriter().Header(1).Text(text).bytes);
  }
  Record& Paths(const std::string& key, const std::vector<std::string>& paths);
  Record& Path(const std::string& key, const std::string& path) { return Paths(key, {path}); }
  Record& Floats(const std::string& key, const std::vector<float>& values) {
    return Block(key, kFloats, testkit::SceneWriter().Header(1).Floats(values).bytes);
  }
  // A list of floats each under a name (a pass's "Values").
  Record& NamedFloats(const std::string& key, const std::vector<std::pair<std::string, float>>& values) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(values.size()), true);
    for (const auto& [name, value] : values) writer.Name(name).Number(testkit::kStorageFloat, value);
    return Block(key, kFloat, writer.bytes);
  }
  // A list of vectors each under a name (a pass's "Vec3Values").
  Record& NamedVectors(const std::string& key, const std::vector<std::pair<std::string, std::vector<float>>>& values) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(values.size()), true);
    for (const auto& [name, value] : values) writer.Name(name).Floats(value);
    return Block(key, kFloats, writer.bytes);
  }
  // A list of paths each under a name (a "LocationDef" by zone code).
  Record& NamedPaths(const std::string& key, const std::vector<std::pair<std::string, std::string>>& values) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(values.size()), true);
    for (const auto& [name, path] : values) writer.Name(name).Path(path);
    return Block(key, kPath, writer.bytes);
  }
  Record& Entities(const std::string& key, std::vector<Record> elements) {
    values.push_back(Value{key, kEntity, "", std::move(elements)});
    return *this;
  }
  Record& At(float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    return *this;
  }
  Record& Rotated(float x, float y, float z, float w) {
    rotation[0] = x;
    rotation[1] = y;
    rotation[2] = z;
    rotation[3] = w;
    return *this;
  }
  Record& Scaled(float x, float y, float z) {
    scale[0] = x;
    scale[1] = y;
    scale[2] = z;
    return *this;
  }

  struct Value {
    std::string key;
    std::uint32_t valueType;
    std::string block;
    std::vector<Record> elements;
  };
  std::string type;
  std::string name;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float scale[3] = {1, 1, 1};
  std::vector<Value> values;

 private:
  Record& Block(const std::string& key, std::uint32_t valueType, std::string block) {
    values.push_back(Value{key, valueType, std::move(block), {}});
    return *this;
  }
};

// A template library with its folders, and the scenes that load against it.
class RecordFiles {
 public:
  // A record of the library folder of that name.
  RecordFiles& AddToLibrary(const std::string& folder, Record record) {
    libraryFolders_[folder].push_back(std::move(record));
    return *this;
  }
  // A record of the scene of that name.
  RecordFiles& AddToScene(const std::string& scene, Record record) {
    scenes_[scene].push_back(std::move(record));
    return *this;
  }
  // A record of a sub-folder of that scene (a group of the scene, found by its name).
  RecordFiles& AddToSceneFolder(const std::string& scene, const std::string& folder, Record record) {
    sceneFolders_[scene][folder].push_back(std::move(record));
    return *this;
  }

  // The library: the value types, one template per record type, the folders.
  std::string Library() const;
  // A scene: its records in the order added.
  std::string Scene(const std::string& scene) const;

 private:
  using KeyMap = std::map<std::string, std::vector<std::pair<std::string, std::uint32_t>>>;
  KeyMap Keys() const;
  static void Collect(const Record& record, KeyMap& keys);
  static std::string Body(const Record& record, const KeyMap& keys);

  std::map<std::string, std::vector<Record>> libraryFolders_;
  std::map<std::string, std::vector<Record>> scenes_;
  std::map<std::string, std::map<std::string, std::vector<Record>>> sceneFolders_;
};

}  // namespace demodata
