/*
 * Turns the collected records into the bytes of a template library and of its scenes. Both outputs
 * first gather the keys of every record held, because an entity's parameters are written by
 * position in its template's key list. Add all records before writing anything: a new key added
 * later lengthens that list, and a library written earlier no longer matches the scenes.
 */
#include "DemoRecords.h"

#include <algorithm>
#include <optional>

namespace demodata {

// The count goes first, so an empty list still yields a block that says zero, which differs from
// leaving the key absent.
Record& Record::Paths(const std::string& key, const std::vector<std::string>& paths) {
  testkit::SceneWriter writer;
  writer.Header(static_cast<std::uint32_t>(paths.size()));
  for (const std::string& path : paths) writer.Path(path);
  return Block(key, kPath, writer.bytes);
}

std::string RecordFiles::Library() const {
  testkit::TemplateLibraryWriter library;
  // The order must match the ValueType enum, since records store a type as its position here:
  // "text" is 0 and "entity" is 7.
  library.AddValueType(1024, "text")
      .AddValueType(2, "float", testkit::kStorageFloat)
      .AddValueType(2, "byte", testkit::kStorageInt8)
      .AddValueType(2, "int", testkit::kStorageInt32)
      .AddValueType(8, "path")
      .AddValueType(16, "script")
      .AddValueType(128, "floats")
      .AddValueType(32, "entity");
  const KeyMap keys = Keys();
  // The map sorts templates by type name, and folders by folder name; only the records within a
  // folder keep the order they were added in.
  for (const auto& [type, typeKeys] : keys) library.AddTemplate(type, typeKeys);
  for (const auto& [folderName, records] : libraryFolders_) {
    testkit::SceneFolder folder(folderName);
    for (const Record& record : records) folder.AddEntity(record.type, Body(record, keys));
    // Each folder serves every zone: the menu's (bit 0) and the four locations' (bits 1 to 4).
    library.AddFolder(0x1F, testkit::WriteSceneFile(folderName, folder));
  }
  return library.Bytes();
}

std::string RecordFiles::Scene(const std::string& scene) const {
  const KeyMap keys = Keys();
  testkit::SceneFolder folder(scene);
  const auto records = scenes_.find(scene);
  // A scene without records of its own may still have sub-folders, and an unknown name gives an
  // empty scene rather than an error.
  if (records != scenes_.end()) {
    for (const Record& record : records->second) folder.AddEntity(record.type, Body(record, keys));
  }
  const auto subFolders = sceneFolders_.find(scene);
  if (subFolders != sceneFolders_.end()) {
    for (const auto& [name, folderRecords] : subFolders->second) {
      testkit::SceneFolder sub(name);
      for (const Record& record : folderRecords) sub.AddEntity(record.type, Body(record, keys));
      folder.AddFolder(sub);
    }
  }
  return testkit::WriteSceneFile(scene, folder);
}

// The first record to give a key fixes its place: if a library record gives A and B and a scene
// record of that type gives C and A, the list is A, B, C.
RecordFiles::KeyMap RecordFiles::Keys() const {
  KeyMap keys;
  for (const auto& [folderName, records] : libraryFolders_)
    for (const Record& record : records) Collect(record, keys);
  for (const auto& [sceneName, records] : scenes_)
    for (const Record& record : records) Collect(record, keys);
  for (const auto& [sceneName, folders] : sceneFolders_)
    for (const auto& [folderName, records] : folders)
      for (const Record& record : records) Collect(record, keys);
  return keys;
}

void RecordFiles::Collect(const Record& record, KeyMap& keys) {
  // Creates the entry even for a record without values, so its type still gets a template and the
  // lookup in Body cannot throw. The reference stays valid while the recursion below adds other
  // types to the map.
  auto& list = keys[record.type];
  for (const Record::Value& value : record.values) {
    const bool known = std::any_of(list.begin(), list.end(), [&](const auto& k) { return k.first == value.key; });
    // The value type seen first is kept, so a key must have the same value type in all records of
    // a type.
    if (!known) list.emplace_back(value.key, value.valueType);
    for (const Record& element : value.elements) Collect(element, keys);
  }
}

std::string RecordFiles::Body(const Record& record, const KeyMap& keys) {
  testkit::SceneBody body;
  body.name = record.name;
  std::copy(record.position, record.position + 3, body.position);
  std::copy(record.rotation, record.rotation + 4, body.rotation);
  std::copy(record.scale, record.scale + 3, body.scale);
  // One parameter per key of the type, in list order: with keys A, B, C, a record giving C then A
  // writes A's block, an empty slot and C's block. If a record gives a key twice, the first value
  // counts.
  for (const auto& [key, valueType] : keys.at(record.type)) {
    const auto given = std::find_if(record.values.begin(), record.values.end(),
                                    [&](const Record::Value& value) { return value.key == key; });
    if (given == record.values.end()) {
      body.params.emplace_back(std::nullopt);
    } else if (valueType == kEntity) {
      // Embedded records are written only now, not when added, because their own bodies need the
      // finished key lists too.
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

}  // namespace demodata
