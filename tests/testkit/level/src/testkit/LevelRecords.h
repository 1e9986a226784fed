#pragma once
// Levels of records written by code. Each record names its type (the template) and the values it
// gives by key; a level's template of a type declares every key any record of that type gives, and
// each record leaves the keys it does not give absent. Lists of embedded records are records too.
//
//   level_test::RecordLevel level;
//   level.Add(level_test::Record("deco", "tree").Text("Model", "tree.kob"));
//   level.Add(level_test::Record("deco", "plain"));
//   ASSERT_TRUE(level.Load(harness));
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/LevelHarness.h"
#include "testkit/SceneWriter.h"

namespace level_test {

class Record {
 public:
  using H = testkit::LevelHarness;

  explicit Record(std::string type, std::string name = "") : type(std::move(type)), name(std::move(name)) {}

  Record& Text(const std::string& key, const std::string& value) {
    return Block(key, H::kText, testkit::SceneWriter().Header(1).Text(value).bytes);
  }
  Record& Float(const std::string& key, float value) {
    return Block(key, H::kFloat, testkit::SceneWriter().Header(1).Number(testkit::kStorageFloat, value).bytes);
  }
  Record& Bool(const std::string& key, bool value) {
    return Block(key, H::kByte, testkit::SceneWriter().Header(1).Number(testkit::kStorageInt8, value ? 1 : 0).bytes);
  }
  Record& Int(const std::string& key, std::int32_t value) {
    return Block(key, H::kInt, testkit::SceneWriter().Header(1).Number(testkit::kStorageInt32, value).bytes);
  }
  // A script function's text (the level's glue makes a function of it).
  Record& Script(const std::string& key, const std::string& text) {
    return Block(key, H::kScript, testkit::SceneWriter().Header(1).Text(text).bytes);
  }
  // A list of entity paths ("" for an empty path).
  Record& Paths(const std::string& key, const std::vector<std::string>& paths) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(paths.size()));
    for (const std::string& path : paths) writer.Path(path);
    return Block(key, H::kPath, writer.bytes);
  }
  Record& Path(const std::string& key, const std::string& path) { return Paths(key, {path}); }
  // A list of entity paths, each under a value name.
  Record& NamedPaths(const std::string& key, const std::vector<std::pair<std::string, std::string>>& paths) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(paths.size()), true);
    for (const auto& [valueName, path] : paths) writer.Name(valueName).Path(path);
    return Block(key, H::kPath, writer.bytes);
  }
  Record& Floats(const std::string& key, const std::vector<float>& values) {
    return Block(key, H::kFloats, testkit::SceneWriter().Header(1).Floats(values).bytes);
  }
  // Named lists: of numbers, and of float groups.
  Record& NamedFloats(const std::string& key, const std::vector<std::pair<std::string, float>>& values) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(values.size()), true);
    for (const auto& [valueName, value] : values) writer.Name(valueName).Number(testkit::kStorageFloat, value);
    return Block(key, H::kFloat, writer.bytes);
  }
  Record& NamedGroups(const std::string& key, const std::vector<std::pair<std::string, std::vector<float>>>& groups) {
    testkit::SceneWriter writer;
    writer.Header(static_cast<std::uint32_t>(groups.size()), true);
    for (const auto& [valueName, group] : groups) writer.Name(valueName).Floats(group);
    return Block(key, H::kFloats, writer.bytes);
  }
  // A list of embedded records.
  Record& Entities(const std::string& key, std::vector<Record> elements) {
    Value value{key, H::kEntity, "", std::move(elements)};
    values.push_back(std::move(value));
    return *this;
  }
  Record& At(float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
    return *this;
  }
  Record& Turned(float x, float y, float z, float w) {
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

class RecordLevel {
 public:
  using H = testkit::LevelHarness;

  RecordLevel& Add(Record record) {
    records_.push_back(std::move(record));
    return *this;
  }
  // A record of a library folder (a list of the template library) of that name.
  RecordLevel& AddToLibrary(const std::string& folder, Record record) {
    libraryFolders_[folder].push_back(std::move(record));
    return *this;
  }

  // A sub-folder of the scene named `folder`, inside the folder `parent` (empty: the scene's root
  // folder), made when first named; records added to it come in the order added, then its own
  // sub-folders in the order they were first named.
  RecordLevel& AddFolder(const std::string& folder, const std::string& parent = "") {
    SubFolder(folder, parent);
    return *this;
  }
  RecordLevel& AddToFolder(const std::string& folder, Record record, const std::string& parent = "") {
    SubFolder(folder, parent).records.push_back(std::move(record));
    return *this;
  }

  // The library: the harness's value types, "leveldef", and one template per record type.
  testkit::TemplateLibraryWriter Library() const {
    testkit::TemplateLibraryWriter library = H::Library();
    const KeyMap keys = Keys();
    for (const auto& [type, typeKeys] : keys) library.AddTemplate(type, typeKeys);
    for (const auto& [folderName, records] : libraryFolders_) {
      testkit::SceneFolder folder(folderName);
      for (const Record& record : records) folder.AddEntity(record.type, Body(record, keys));
      library.AddFolder(1, testkit::WriteSceneFile(folderName, folder));
    }
    return library;
  }
  // The scene: the level definition (the plain one unless a "leveldef" record was added), then the
  // records in the order added.
  std::string Scene() const {
    const KeyMap keys = Keys();
    testkit::SceneFolder folder("level");
    const bool ownDefinition =
        std::any_of(records_.begin(), records_.end(), [](const Record& record) { return record.type == "leveldef"; });
    if (!ownDefinition) H::AddLevelDef(folder);
    for (const Record& record : records_) folder.AddEntity(record.type, Body(record, keys));
    AddSubFolders(folder, "", keys);
    return testkit::WriteSceneFile("level", folder);
  }
  bool Load(H& harness) const { return harness.Load(Library().Bytes(), Scene()); }

 private:
  using KeyMap = std::map<std::string, std::vector<std::pair<std::string, std::uint32_t>>>;

  struct SceneSubFolder {
    std::string name;
    std::string parent;
    std::vector<Record> records;
  };
  SceneSubFolder& SubFolder(const std::string& name, const std::string& parent) {
    for (SceneSubFolder& folder : subFolders_) {
      if (folder.name == name) return folder;
    }
    subFolders_.push_back(SceneSubFolder{name, parent, {}});
    return subFolders_.back();
  }
  void AddSubFolders(testkit::SceneFolder& into, const std::string& parent, const KeyMap& keys) const {
    for (const SceneSubFolder& sub : subFolders_) {
      if (sub.parent != parent) continue;
      testkit::SceneFolder folder(sub.name);
      for (const Record& record : sub.records) folder.AddEntity(record.type, Body(record, keys));
      AddSubFolders(folder, sub.name, keys);
      into.AddFolder(folder);
    }
  }

  KeyMap Keys() const {
    KeyMap keys;
    for (const Record& record : records_) Collect(record, keys);
    for (const SceneSubFolder& folder : subFolders_)
      for (const Record& record : folder.records) Collect(record, keys);
    for (const auto& [folderName, records] : libraryFolders_)
      for (const Record& record : records) Collect(record, keys);
    return keys;
  }
  static void Collect(const Record& record, KeyMap& keys) {
    auto& list = keys[record.type];
    for (const Record::Value& value : record.values) {
      const bool known = std::any_of(list.begin(), list.end(), [&](const auto& k) { return k.first == value.key; });
      if (!known) list.emplace_back(value.key, value.valueType);
      for (const Record& element : value.elements) Collect(element, keys);
    }
  }
  static std::string Body(const Record& record, const KeyMap& keys) {
    testkit::SceneBody body;
    body.name = record.name;
    std::copy(record.position, record.position + 3, body.position);
    std::copy(record.rotation, record.rotation + 4, body.rotation);
    std::copy(record.scale, record.scale + 3, body.scale);
    for (const auto& [key, valueType] : keys.at(record.type)) {
      const auto given = std::find_if(record.values.begin(), record.values.end(),
                                      [&](const Record::Value& value) { return value.key == key; });
      if (given == record.values.end()) {
        body.params.emplace_back(std::nullopt);
      } else if (valueType == H::kEntity) {
        testkit::SceneWriter writer;
        writer.Header(static_cast<std::uint32_t>(given->elements.size()));
        for (const Record& element : given->elements) writer.Embedded(element.type, Body(element, keys));
        body.params.emplace_back(writer.bytes);
      } else {
        body.params.emplace_back(given->block);
      }
    }
    return testkit::WriteEntityBody(body);
  }

  std::vector<Record> records_;
  std::map<std::string, std::vector<Record>> libraryFolders_;
  std::vector<SceneSubFolder> subFolders_;
};

}  // namespace level_test
