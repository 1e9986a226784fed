#pragma once
// The scene project: the one owner of what the scene database has loaded. It reads the template
// library (value types, entity templates and the library's folders) and the scene, makes every
// entity through the entity factory the game gives it, registers entities, folders, groups, movies
// and table nodes so they can be found by path, name or id, and initialises the entities in two
// passes that the loading screen runs a few milliseconds at a time. Every entity, template and
// node takes its instance id from the project's counter.
//
// Template library file (little-endian; a string is a 16-bit length and that many bytes):
//   head (u32, not used); value type count N (u16), N value types: kind (u16), name (string),
//   storage code (byte), value name count (u16) and that many names (a name given twice keeps the
//   later position); entity template count M (u16), M templates: name (string), flag (byte),
//   parameter count P (u32), P definitions: name (string), value-type position (u32, below N);
//   library folder count K (u16), K records: size (u32), mask flags (u32), a scene record of size
//   bytes (SceneTree.h).
//
// Each frame the project serves the level editor's live link (the parameter server) and advances
// the playing movies. The editor's frames are a payload size (u32), a code (u32; the low 16 bits
// count) and the payload; inside payloads a block is a u32 byte count and that many bytes:
//   167 sets an entity's parameter: a block holding the parameter path (a 16-bit length and the
//       text: the entity's path, then the parameter's name) and the values in the parameter
//       block form;
//   168 sets an entity's transform: a block holding the entity's path text, then ten floats
//       (position x y z, rotation x y z w, scale x y z).
// A query sends 58 with no payload; the answer (any other code) holds a count (u32), that many
// name and data blocks, a text block and an extra-data block.
//
// Damaged files stop their load with a "Devs: " line: what was loaded and registered before
// stays whole, the record that was being read is dropped, and nothing is read past the data.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/KivString.h"
#include "core/StringMap.h"
#include "mirel/DataEntity.h"
#include "mirel/EntityTemplate.h"
#include "mirel/Movie.h"
#include "mirel/Path.h"
#include "mirel/Registry.h"
#include "mirel/SceneTree.h"
#include "scene/CheckedReader.h"
#include "stream/MemoryStream.h"
#include "stream/Stream.h"
#include "stream/editor/Socket.h"

struct lua_State;

// Makes the entity for an entity template: fully constructed, holding the template, with a fresh
// instance id. Null makes the reader skip the record.
class EntityFactory {
 public:
  virtual ~EntityFactory() = default;
  virtual DataEntity* Create(const EntityTemplate& entityTemplate) = 0;
};

// The project's own factory: a plain DataEntity, registered (bit 6) with the project.
class DefaultEntityFactory : public EntityFactory {
 public:
  DataEntity* Create(const EntityTemplate& entityTemplate) override;
};

namespace mirel {

class Project {
 public:
  // Milliseconds of a monotonic clock.
  using Clock = std::function<std::uint64_t()>;

  // The constructor makes this the project every part of the scene database reaches; the
  // destructor unloads everything and clears that again.
  Project();
  ~Project();
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;

  // The current project, or null.
  static Project* Instance();

  // A new instance id: the counter plus one, stored back. The first id is 1; 0 names nothing. Ids
  // are never given back, also not by unloading.
  std::uint32_t NewInstanceId() { return ++idCounter_; }
  std::uint32_t GetLastInstanceId() const { return idCounter_; }

  // Reads the template library with factory (null: the project's own) and loads the library
  // folders whose mask flags share a bit with mask. What an earlier library made is unloaded
  // first, scene included. False when the file is damaged.
  bool LoadLibrary(kiv::IStream& stream, EntityFactory* factory, std::uint32_t mask);
  // Replaces the loaded scene by the one in the stream; the library stays. False when the file is
  // damaged (then no scene is loaded).
  bool LoadScene(kiv::IStream& stream, EntityFactory* factory);
  // Removes the scene: its roots, folders, entities and nodes. The library stays.
  void UnloadAll();
  // Removes the scene and the library and empties every registry.
  void UnloadAllFolders();
  // Takes a folder's contents (sub-folders, entities with their registered embedded entities,
  // groups, movies, table nodes) out of the registries; nothing is deleted.
  void UnregisterFolder(Folder& folder);
  // Takes one entity out of the folder that holds it (which no longer owns it) and out of the
  // entity registry; nothing is deleted and its embedded entities stay registered.
  void UnregisterEntity(DataEntity* entity);

  // The two initialisation passes. cursor is the caller's counter, 0 before the first call after
  // a load; budgetMs is the time a call may take (0: no limit), measured with the project's clock.
  // A call handles at least one entity, completes the one that uses up the budget, and answers
  // whether every registered entity has been handled. The first call of the first pass (cursor 0)
  // resolves every registered group and table node first; the first call of the second pass
  // initialises every registered movie first (Movie::Init).
  bool InitEntities(std::uint32_t& cursor, std::uint32_t budgetMs);
  bool PostInitEntities(std::uint32_t& cursor, std::uint32_t budgetMs);
  // The clock of the passes' budget (empty: the system's monotonic clock).
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // The frame: serves the parameter server, then advances every registered movie that is not
  // stopped by the frame time in milliseconds.
  void Update(std::uint32_t ms);
  // The script state movies define and call their script functions in (null: none).
  void SetLuaState(lua_State* state) { lua_ = state; }
  lua_State* GetLuaState() const { return lua_; }

  // The live parameter server. Starting (or restarting) drops the editor's connection and listens
  // on the port at the configured editor bind address; it listens only while the platform
  // configuration's editor link is on. False when it does not listen.
  bool StartParamServer(int port);
  void StopParamServer();
  // Starts the server again on the port of the last start (the one the system chose when that
  // start asked for port 0), as StartParamServer does.
  bool RestartParamServer();
  // Accepts one waiting editor, or reads and applies every frame the editor has sent (each within
  // the read time-out). A failed read restarts the server on its port; a connection that has
  // failed otherwise stops it.
  void UpdateParamServer();
  // Applies one editor frame (167 or 168; other codes are logged). Frames whose payload is short
  // for its code, or whose entity or parameter is not found, change nothing.
  void ApplyEditorMessage(kiv::net::Message& message);
  // Asks the editor for its answer: over the open connection (the null host), or by connecting to
  // host on the configured query port. The answer's entries go into streams by name (a later one
  // replaces an earlier one), its extra data into extra when there is some; answers the text, or
  // the null handle when there was no answer (streams and extra untouched then).
  using ParamStreams = std::map<kiv::String, std::unique_ptr<kiv::MemoryStream>>;
  kiv::String QueryParamServer(const kiv::String& host, ParamStreams& streams,
                               std::unique_ptr<kiv::MemoryStream>& extra);
  bool IsParamServerListening() const { return listener_ && listener_->Descriptor() >= 0; }
  bool HasEditorConnection() const { return editor_ != nullptr; }
  // The port the server listens on (the system's choice when started with port 0).
  int GetParamServerPort() const { return listener_ ? listener_->Port() : 0; }
  // The clock of the server's socket waits (null: the system's).
  void SetParamServerClock(kiv::net::Clock* clock);

  // The template library as its reader enters it: each value type and template is appended and
  // indexed by name (a name that occurs twice keeps the later one).
  void AddValueType(std::shared_ptr<ValueType> type);
  EntityTemplate& AddEntityTemplate(std::unique_ptr<EntityTemplate> entityTemplate);
  // Empty when there is none of that name.
  std::shared_ptr<ValueType> FindValueType(const kiv::String& name);
  const EntityTemplate* FindEntityTemplate(const kiv::String& name);

  // The factory of the current load; null restores the project's own.
  void SetEntityFactory(EntityFactory* factory) { factory_ = factory ? factory : &defaultFactory_; }
  EntityFactory& GetEntityFactory() { return *factory_; }

  // Lookups; each returns null when nothing is found and never logs.
  // The entity a path names. An absolute path starts at the scene root, else the library root,
  // named by its first component (only that root is searched). A relative path starts at the root
  // entity named by its first component and goes on into embedded entities.
  DataEntity* FindEntity(const Path& path) const;
  DataEntity* FindRootEntity(const kiv::String& name) const { return entities_.FindByName(name); }
  DataEntity* FindEntityById(std::uint32_t id) const { return entities_.FindById(id); }
  // Folders below the root folders (root folders are found with FindLibraryFolder or by path).
  Folder* FindFolderByName(const kiv::String& name) const { return folders_.FindByName(name); }
  Folder* FindFolderById(std::uint32_t id) const { return folders_.FindById(id); }
  EntityGroup* FindGroupByName(const kiv::String& name) const { return groups_.FindByName(name); }
  EntityGroup* FindGroupById(std::uint32_t id) const { return groups_.FindById(id); }
  Movie* FindMovieByName(const kiv::String& name) const { return movies_.FindByName(name); }
  Movie* FindMovieById(std::uint32_t id) const { return movies_.FindById(id); }
  // The root folder of the first library root, in load order, whose folder has that name.
  Folder* FindLibraryFolder(const kiv::String& name) const;

  Registry<DataEntity>& Entities() { return entities_; }
  Registry<Folder>& Folders() { return folders_; }
  Registry<EntityGroup>& Groups() { return groups_; }
  Registry<Movie>& Movies() { return movies_; }
  Registry<UNode>& Tables() { return tables_; }
  const std::vector<std::unique_ptr<SceneRoot>>& LibraryRoots() const { return libraryRoots_; }
  const std::vector<std::unique_ptr<SceneRoot>>& SceneRoots() const { return sceneRoots_; }

  // Registers what a root holds: every sub-folder (depth first), entity (with its embedded
  // entities that carry bit 6, by id only), group, movie and table node. Each entity gets the root
  // as its owner and the root's library byte as its bit 5.
  void RegisterFolderTree(SceneRoot& root, Folder& folder);
  void RegisterEntityTree(SceneRoot& root, DataEntity& entity);

 private:
  bool ReadLibrary(kiv::scene::CheckedReader& reader, std::uint32_t mask);
  // The nodes below folder that are registered, gathered for one removal per registry.
  struct Unregistering {
    std::unordered_set<const DataEntity*> entities;
    std::unordered_set<const Folder*> folders;
    std::unordered_set<const EntityGroup*> groups;
    std::unordered_set<const Movie*> movies;
    std::unordered_set<const UNode*> tables;
  };
  void GatherFolder(Folder& folder, Unregistering& out);
  void GatherEmbedded(DataEntity& entity, Unregistering& out);
  void Unregister(Unregistering& nodes);
  void DropSceneRoots();
  std::uint64_t NowMs() const;
  void ApplyTransformMessage(kiv::net::Message& message);
  void ApplyParamMessage(kiv::net::Message& message);
  void CloseParamServer();

  kiv::StringMap valueTypeIndex_;
  kiv::StringMap templateIndex_;
  std::vector<std::shared_ptr<ValueType>> valueTypes_;
  std::vector<std::unique_ptr<EntityTemplate>> templates_;
  std::vector<std::unique_ptr<SceneRoot>> libraryRoots_;
  std::vector<std::unique_ptr<SceneRoot>> sceneRoots_;
  Registry<DataEntity> entities_;
  Registry<Folder> folders_;
  Registry<EntityGroup> groups_;
  Registry<Movie> movies_;
  Registry<UNode> tables_;
  DefaultEntityFactory defaultFactory_;
  EntityFactory* factory_ = &defaultFactory_;
  std::uint32_t idCounter_ = 0;
  Clock clock_;
  lua_State* lua_ = nullptr;
  std::unique_ptr<kiv::net::Socket> listener_;
  std::unique_ptr<kiv::net::Connection> editor_;
  int paramServerPort_ = 0;
  kiv::net::Clock* netClock_ = nullptr;
};

}  // namespace mirel
