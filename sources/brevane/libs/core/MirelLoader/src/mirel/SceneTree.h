#pragma once
// The in-memory tree of a loaded template-library folder or scene file: a root with its scene
// name, and below it folders holding entities, entity groups, movies and table nodes. The project
// owns the roots, each root its folder, each folder its sub-folders, entities and nodes; the
// project's registries only point into the tree.
//
// Scene record (little-endian; a string is a 16-bit length and that many bytes; a path text the
// same, parsed as a path):
//   head (u32, not used); scene name (string); one byte (not used); the root folder record.
// Folder record:
//   name (string); counts (u16 each) of sub-folders, entities, entity groups, movies and table
//   nodes, and a sixth count (not used); then as many nodes as the five counts add up to, in any
//   order, each starting with its type byte:
//   'e' entity record: template name (string), body size (u32), the body, its children block;
//   'f' sub-folder: a folder record;
//   'g' entity group: name (string), member count (u32), that many path texts;
//   'm' movie: the movie body (Movie.h);
//   'u' table node: name (string), row count R (u32), R path texts, column count C (u32), C path
//       texts, then R x C cells (u32), row by row.
// A byte of another type is logged, counts as one node and is skipped alone.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/KivString.h"
#include "mirel/Movie.h"
#include "mirel/Path.h"
#include "scene/CheckedReader.h"

class DataEntity;
class Entity;
namespace mirel {
class Project;
}

// A named list of entities, given by their paths and resolved once the scene is loaded.
class EntityGroup {
 public:
  const kiv::String& GetName() const { return name; }
  std::uint32_t GetInstanceId() const { return instanceId; }

  // Name, member count and the member paths; false when the data is damaged (logged).
  bool Load(kiv::scene::CheckedReader& reader);
  // The members become the entities the paths find, one per path (null where none is found or
  // the node is not an Entity); a group resolved again after another load is rebuilt.
  void Resolve(mirel::Project& project);

  kiv::String name;
  std::uint32_t instanceId = 0;
  std::vector<mirel::Path> memberPaths;
  std::vector<Entity*> members;
};

// A table node: rows and columns named by entity paths, with one u32 cell per row and column. The
// cells are kept as read; the scene database gives them no meaning.
class UNode {
 public:
  struct Row {
    mirel::Path path;
    Entity* entity = nullptr;
    std::vector<std::uint32_t> cells;  // one per column
  };

  const kiv::String& GetName() const { return name; }
  std::uint32_t GetInstanceId() const { return instanceId; }

  bool Load(kiv::scene::CheckedReader& reader);
  // Each row's entity and the column entities become what their paths find (or null); resolving
  // again rebuilds them.
  void Resolve(mirel::Project& project);

  kiv::String name;
  std::uint32_t instanceId = 0;
  std::vector<Row> rows;
  std::vector<mirel::Path> columnPaths;
  std::vector<Entity*> columnEntities;
};

class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  // Clears the folder.
  ~Folder();

  const kiv::String& GetName() const { return name; }
  std::uint32_t GetInstanceId() const { return instanceId; }

  // Reads a folder record. Every node array gets exactly the announced number of records, each
  // taking its instance id from the project in the order sub-folders, groups, movies, table nodes;
  // a record that no node fills stays empty. Entities are made by the project's factory for their
  // templates; a record whose template is missing or that the factory refuses is skipped with its
  // children. False when the data is damaged (logged); what was read stays in the folder.
  bool Load(kiv::scene::CheckedReader& reader, mirel::Project& project);
  // Steps over a children block (see SceneRecords.h), logging with this folder's name.
  bool SkipChildren(kiv::scene::CheckedReader& reader);
  // Empties the folder: sub-folders first (recursively), then the entities (each gets ClearParams,
  // then is deleted), the movies, the groups and the table nodes.
  void Clear();

  // The first sub-folder of that name; null when there is none.
  Folder* FindSubFolder(const kiv::String& name);
  // The first entity of that name; null when there is none.
  DataEntity* FindEntity(const kiv::String& name) const;
  // Takes the first entity with that instance id out of the list without deleting it (the caller
  // owns it from then on); false when there is none.
  bool RemoveEntityById(std::uint32_t id);

  kiv::String name;
  std::uint32_t instanceId = 0;
  std::vector<Folder> subFolders;
  std::vector<EntityGroup> groups;
  std::vector<std::unique_ptr<DataEntity>> entities;
  std::vector<Movie> movies;
  std::vector<UNode> tables;

 private:
  // Builds the table of the entities by name once the folder has loaded whole.
  void IndexEntities();

  // An open-addressed table of the entities by name, the first of equal names kept. A slot keeps
  // the name's pool entry and hash beside the index, so a probe compares names without touching
  // the entity (the entity objects lie far apart; reading one is a cache miss a probe need not pay).
  // FindEntity uses it while the entity list has the size it was built for and no entity it holds
  // has been renamed since (DataEntity::IndexedRenames); else it scans.
  struct EntitySlot {
    const kiv::StringEntry* name = nullptr;  // compared, never read
    std::uint32_t hash = 0;
    std::uint32_t index = 0;  // into entities, plus one; 0: empty
  };
  std::vector<EntitySlot> entitySlots_;
  std::size_t indexedCount_ = 0;
  std::uint32_t indexedRenames_ = 0;
};

namespace mirel {

// A loaded template-library folder (library byte 1, with the record's mask flags) or scene file
// (library byte 0, flags 0).
class SceneRoot {
 public:
  // The root's folder takes its instance id from the project now.
  SceneRoot(Project& project, std::uint8_t library, std::uint32_t flags);
  SceneRoot(const SceneRoot&) = delete;
  SceneRoot& operator=(const SceneRoot&) = delete;
  ~SceneRoot();

  // Reads a scene record; false when the data is damaged (logged).
  bool Load(kiv::scene::CheckedReader& reader, Project& project);
  // The entity that path (without the root's name) names inside this root: folders by name, then
  // an entity of the last folder; an entity met earlier on the way is the result, or, for a
  // prefab, its descendant named by the last component; two or more components after such an
  // entity go on into its embedded entities. The components before `first` are not read (a
  // project's path names the root first).
  DataEntity* FindByPath(const Path& path, std::uint32_t first = 0);

  kiv::String name;
  std::uint8_t library;
  Folder folder;
  std::uint32_t flags;
};

}  // namespace mirel
