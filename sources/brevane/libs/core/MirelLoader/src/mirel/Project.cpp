/*
 * Reads the library and the scene into trees of roots and enters what they hold in registries,
 * from which the lookups, the initialisation passes and the movie update work. The roots own the
 * nodes and the registries keep plain pointers to them, so a root and its entries have to go
 * together. After a load the caller repeats InitEntities until it answers true, then
 * PostInitEntities, and from then on calls Update each frame. Loading a scene replaces only the
 * scene, while loading a library drops both, because scene entities use the library's templates.
 */
#include "mirel/Project.h"

#include <chrono>
#include <unordered_set>

#include "core/Log.h"
#include "core/TypeIdentity.h"
#include "mirel/DataEntity.h"
#include "mirel/EntityParam.h"
#include "mirel/SceneRecords.h"
#include "mirel/SceneTree.h"
#include "scene/CheckedReader.h"

namespace mirel {

namespace {

Project* g_project = nullptr;

// The list position a name index holds for name, or -1.
std::int32_t Position(kiv::StringMap& index, const kiv::String& name) {
  // The -1 is what the Find methods test for; any other value is a position in the list that
  // belongs to the index.
  if (name.IsNull()) return -1;
  const kiv::StringMapNode* node = index.Find(name);
  return node ? node->value : -1;
}

// Every embedded entity of entity's parameters, in order (null slots left out).
template <class F>
void ForEachEmbedded(DataEntity& entity, F&& f) {
  // Goes one level down only; callers that need the whole tree call themselves again for each
  // embedded entity.
  for (std::uint32_t i = 0; i < entity.ParamCount(); ++i) {
    const std::shared_ptr<EntityParam> param = entity.ParamAt(i);
    if (param->GetKind() != kKindEntity) continue;
    for (std::uint32_t v = 0; v < param->GetCount(); ++v) {
      if (DataEntity* embedded = param->GetEntityAt(v)) f(*embedded);
    }
  }
}

const kiv::String kLibraryName("template library");

}  // namespace

Project::Project() { g_project = this; }

Project::~Project() {
  // Unloading comes first, while Instance still answers this project to code that runs as the
  // entities are deleted.
  UnloadAllFolders();
  // A project constructed later has taken over the pointer, and destroying the older one must not
  // clear it.
  if (g_project == this) g_project = nullptr;
}

Project* Project::Instance() { return g_project; }

std::uint64_t Project::NowMs() const {
  if (clock_) return clock_();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void Project::AddValueType(std::shared_ptr<ValueType> type) {
  if (!type) return;
  // The size before the push is the position the type is about to get: with two types held, the
  // new one is entered as 2. A type without a name is still appended, because parameter
  // definitions refer to types by position.
  if (!type->name.IsNull()) valueTypeIndex_.Set(type->name, static_cast<std::int32_t>(valueTypes_.size()));
  valueTypes_.push_back(std::move(type));
}

EntityTemplate& Project::AddEntityTemplate(std::unique_ptr<EntityTemplate> entityTemplate) {
  if (!entityTemplate->name.IsNull()) {
    templateIndex_.Set(entityTemplate->name, static_cast<std::int32_t>(templates_.size()));
  }
  templates_.push_back(std::move(entityTemplate));
  // The reference is to the template's own heap block, so it stays good when the vector grows.
  return *templates_.back();
}

std::shared_ptr<ValueType> Project::FindValueType(const kiv::String& name) {
  const std::int32_t at = Position(valueTypeIndex_, name);
  return at >= 0 ? valueTypes_[static_cast<std::size_t>(at)] : nullptr;
}

const EntityTemplate* Project::FindEntityTemplate(const kiv::String& name) {
  const std::int32_t at = Position(templateIndex_, name);
  return at >= 0 ? templates_[static_cast<std::size_t>(at)].get() : nullptr;
}

bool Project::LoadLibrary(kiv::IStream& stream, EntityFactory* factory, std::uint32_t mask) {
  // Entities hold their templates: whatever an earlier library made goes with it.
  UnloadAllFolders();
  stream.Open();
  kiv::scene::CheckedReader reader(stream);
  // Set before reading, since entities are made while the folders are read. The factory stays in
  // use after the load, until another one is set.
  SetEntityFactory(factory);
  const bool read = ReadLibrary(reader, mask);
  if (stream.IsOpen()) stream.Close();
  return read;
}

bool Project::ReadLibrary(kiv::scene::CheckedReader& reader, std::uint32_t mask) {
  std::uint32_t head = 0;
  std::uint16_t typeCount = 0;
  if (!reader.U32(head) || !reader.U16(typeCount)) return StopDamaged(reader, kLibraryName, "the data ends early");
  for (std::uint32_t i = 0; i < typeCount; ++i) {
    auto type = std::make_shared<ValueType>();
    std::uint16_t kind = 0, nameCount = 0;
    std::uint8_t storage = 0;
    if (!reader.U16(kind) || !reader.Str(type->name) || !reader.U8(storage) || !reader.U16(nameCount)) {
      return StopDamaged(reader, kLibraryName, "the data ends early");
    }
    type->kind = kind;
    type->storage = storage;
    for (std::int32_t position = 0; position < nameCount; ++position) {
      kiv::String valueName;
      if (!reader.Str(valueName)) return StopDamaged(reader, type->name, "the data ends early");
      type->valueNames.Set(valueName, position);
    }
    AddValueType(std::move(type));
  }

  std::uint16_t templateCount = 0;
  if (!reader.U16(templateCount)) return StopDamaged(reader, kLibraryName, "the data ends early");
  for (std::uint32_t j = 0; j < templateCount; ++j) {
    auto entityTemplate = std::make_unique<EntityTemplate>();
    entityTemplate->instanceId = NewInstanceId();
    std::uint8_t flag = 0;
    std::uint32_t paramCount = 0;
    if (!reader.Str(entityTemplate->name) || !reader.U8(flag) || !reader.U32(paramCount)) {
      return StopDamaged(reader, kLibraryName, "the data ends early");
    }
    entityTemplate->flag = flag != 0;
    // A definition takes at least six bytes.
    if (paramCount > reader.Remaining() / 6) {
      // Six bytes are an empty name's length (2) and the position (4): with 100 bytes left, 16
      // definitions can fit and 17 are refused. Dividing the remainder avoids the 32-bit overflow
      // that multiplying the count could bring, and the test keeps reserve from asking for a huge
      // block.
      return StopDamaged(reader, entityTemplate->name, "more parameters announced than the data holds");
    }
    entityTemplate->params.reserve(paramCount);
    for (std::uint32_t p = 0; p < paramCount; ++p) {
      auto def = std::make_shared<ParamDef>();
      std::uint32_t position = 0;
      if (!reader.Str(def->name) || !reader.U32(position))
        return StopDamaged(reader, entityTemplate->name, "the data ends early");
      if (position >= valueTypes_.size()) {
        return StopDamaged(reader, entityTemplate->name, "a value-type position past the value types");
      }
      // The file counts positions from its own first value type. They match this list because
      // LoadLibrary emptied it before reading.
      def->type = valueTypes_[position];
      entityTemplate->params.push_back(std::move(def));
    }
    AddEntityTemplate(std::move(entityTemplate));
  }

  std::uint16_t folderCount = 0;
  if (!reader.U16(folderCount)) return StopDamaged(reader, kLibraryName, "the data ends early");
  for (std::uint32_t k = 0; k < folderCount; ++k) {
    std::uint32_t size = 0, flags = 0;
    if (!reader.U32(size) || !reader.U32(flags)) return StopDamaged(reader, kLibraryName, "the data ends early");
    if (!reader.Has(size)) return StopDamaged(reader, kLibraryName, "a library folder past the end of the data");
    auto root = std::make_unique<SceneRoot>(*this, 1, flags);
    // One shared bit is enough: flags 6 load under mask 4, flags 1 do not, and flags 0 never load.
    // The skip moves past the record so that the next folder's size is read from the right place.
    if (!(flags & mask)) {
      reader.Skip(size);
      continue;
    }
    const kiv::scene::CheckedReader::Part part = reader.Enter(size);
    const bool read = root->Load(reader, *this) && reader.Ok();
    reader.Leave(part);
    if (!read) {
      KIV_LOG(kiv::kLogError, "Devs: Library folder %u of %u is damaged; it and the folders after it are not loaded",
              k + 1, static_cast<unsigned>(folderCount));
      reader.Fail();
      return false;
    }
    libraryRoots_.push_back(std::move(root));
    // Registered only after the whole record has been read, so a damaged folder leaves no entries
    // behind. The root is a heap object, so the addresses taken here survive growth of
    // libraryRoots_.
    RegisterFolderTree(*libraryRoots_.back(), libraryRoots_.back()->folder);
  }
  return true;
}

bool Project::LoadScene(kiv::IStream& stream, EntityFactory* factory) {
  // The old scene goes before the new one is read, so a damaged stream leaves the project without
  // a scene, not with the previous one.
  UnloadAll();
  stream.Open();
  SetEntityFactory(factory);
  kiv::scene::CheckedReader reader(stream);
  auto root = std::make_unique<SceneRoot>(*this, 0, 0);
  const bool read = root->Load(reader, *this);
  if (read) {
    sceneRoots_.push_back(std::move(root));
    RegisterFolderTree(*sceneRoots_.back(), sceneRoots_.back()->folder);
  } else {
    KIV_LOG(kiv::kLogError, "Devs: Scene '%s' is damaged and is not loaded", root->name.CStr());
  }
  if (stream.IsOpen()) stream.Close();
  return read;
}

// Enters what lies below folder but not folder itself, which is why root folders are absent from
// folders_. The registries take the addresses of the list elements, so these lists must not move
// their elements while they are registered.
void Project::RegisterFolderTree(SceneRoot& root, Folder& folder) {
  for (Folder& sub : folder.subFolders) {
    folders_.Add(&sub, RegisterById | RegisterByName);
    RegisterFolderTree(root, sub);
  }
  for (const std::unique_ptr<DataEntity>& entity : folder.entities) {
    entities_.Add(entity.get(), RegisterById | RegisterByName);
    RegisterEntityTree(root, *entity);
  }
  for (EntityGroup& group : folder.groups) groups_.Add(&group, RegisterById | RegisterByName);
  for (Movie& movie : folder.movies) movies_.Add(&movie, RegisterById | RegisterByName);
  for (UNode& table : folder.tables) tables_.Add(&table, RegisterById | RegisterByName);
}

void Project::RegisterEntityTree(SceneRoot& root, DataEntity& entity) {
  entity.SetOwner(&root);
  ForEachEmbedded(entity, [&](DataEntity& embedded) {
    embedded.SetOwner(&root);
    // Embedded entities are found by id only, never by name.
    if (embedded.GetFlags() & DataEntity::kFlagRegistered) entities_.Add(&embedded, RegisterById);
    // Goes on below an embedded entity that is not registered itself, since one further down may
    // carry the bit.
    RegisterEntityTree(root, embedded);
  });
}

// Has to pick the same entities as RegisterEntityTree; one that is left out would stay in the
// registry after its deletion.
void Project::GatherEmbedded(DataEntity& entity, Unregistering& out) {
  ForEachEmbedded(entity, [&](DataEntity& embedded) {
    if (embedded.GetFlags() & DataEntity::kFlagRegistered) out.entities.insert(&embedded);
    GatherEmbedded(embedded, out);
  });
}

void Project::GatherFolder(Folder& folder, Unregistering& out) {
  for (Folder& sub : folder.subFolders) {
    out.folders.insert(&sub);
    GatherFolder(sub, out);
  }
  for (const std::unique_ptr<DataEntity>& entity : folder.entities) {
    out.entities.insert(entity.get());
    GatherEmbedded(*entity, out);
  }
  for (EntityGroup& group : folder.groups) out.groups.insert(&group);
  for (Movie& movie : folder.movies) out.movies.insert(&movie);
  for (UNode& table : folder.tables) out.tables.insert(&table);
}

// The sets are moved into the registries' removal, so nodes is used up afterwards.
void Project::Unregister(Unregistering& nodes) {
  folders_.RemoveAll(std::move(nodes.folders));
  entities_.RemoveAll(std::move(nodes.entities));
  groups_.RemoveAll(std::move(nodes.groups));
  movies_.RemoveAll(std::move(nodes.movies));
  tables_.RemoveAll(std::move(nodes.tables));
}

void Project::UnregisterFolder(Folder& folder) {
  Unregistering nodes;
  GatherFolder(folder, nodes);
  Unregister(nodes);
}

void Project::UnregisterEntity(DataEntity* entity) {
  if (!entity) return;
  const std::uint32_t id = entity->GetInstanceId();
  bool removed = false;
  for (const std::unique_ptr<SceneRoot>& root : libraryRoots_) {
    if (!removed) removed = root->folder.RemoveEntityById(id);
  }
  for (const std::unique_ptr<SceneRoot>& root : sceneRoots_) {
    if (!removed) removed = root->folder.RemoveEntityById(id);
  }
  // Root folders are not in folders_, hence the two loops above; this one tries the registered
  // sub-folders and stops at the first that gave the entity up.
  for (std::size_t i = 0; !removed && i < folders_.Size(); ++i) removed = folders_.At(i).node->RemoveEntityById(id);
  entities_.Remove(entity);
}

void Project::DropSceneRoots() {
  Unregistering nodes;
  // Everything is gathered and unregistered before anything is deleted, because both the sets and
  // the registries work with the nodes' addresses.
  for (const std::unique_ptr<SceneRoot>& root : sceneRoots_) GatherFolder(root->folder, nodes);
  Unregister(nodes);
  // The library's movies may point at scene entities that are about to be deleted; the next
  // second pass resolves them again.
  if (!sceneRoots_.empty()) {
    for (std::size_t i = 0; i < movies_.Size(); ++i) movies_.At(i).node->Unresolve();
  }
  for (std::unique_ptr<SceneRoot>& root : sceneRoots_) {
    // The contents are cleared while the root still exists, since the entities have it as their
    // owner.
    root->folder.Clear();
    root.reset();
  }
  sceneRoots_.clear();
}

void Project::UnloadAll() { DropSceneRoots(); }

void Project::UnloadAllFolders() {
  DropSceneRoots();
  for (std::unique_ptr<SceneRoot>& root : libraryRoots_) {
    root->folder.Clear();
    root.reset();
  }
  entities_.Clear();
  folders_.Clear();
  groups_.Clear();
  movies_.Clear();
  tables_.Clear();
  libraryRoots_.clear();
  valueTypes_.clear();
  // Templates go after the roots, because entities use their template until they are deleted. The
  // name indexes are emptied too, as their positions would point into lists that are now empty.
  templates_.clear();
  valueTypeIndex_.Clear();
  templateIndex_.Clear();
}

bool Project::InitEntities(std::uint32_t& cursor, std::uint32_t budgetMs) {
  if (cursor == 0) {
    // Done before the first entity's Init; an empty registry still gets this step and then counts
    // as finished.
    for (std::size_t i = 0; i < groups_.Size(); ++i) groups_.At(i).node->Resolve(*this);
    for (std::size_t i = 0; i < tables_.Size(); ++i) tables_.At(i).node->Resolve(*this);
  }
  const std::size_t count = entities_.Size();
  if (cursor >= count) return true;
  const std::uint64_t start = NowMs();
  do {
    DataEntity* entity = entities_.At(cursor++).node;
    // Entities already initialised are passed over, such as the library's when the pass starts
    // again at 0 for a new scene.
    if (!(entity->GetFlags() & DataEntity::kFlagInitialised)) entity->Init();
    // The time is tested after the entity, so even the smallest budget makes progress. With a
    // budget of 5 and a start at 1000, the entity that ends at 1005 is the last of this call, and
    // the next call goes on from cursor.
    if (budgetMs != 0 && NowMs() - start >= budgetMs) break;
  } while (cursor < count);
  return cursor >= count;
}

bool Project::PostInitEntities(std::uint32_t& cursor, std::uint32_t budgetMs) {
  if (cursor == 0) {
    // Movies wait for this pass so that the entities have been through Init. Library movies
    // unresolved by DropSceneRoots come through here again, so the cursor must restart at 0 after
    // each scene load.
    for (std::size_t i = 0; i < movies_.Size(); ++i) movies_.At(i).node->Init(*this);
  }
  const std::size_t count = entities_.Size();
  if (cursor >= count) return true;
  const std::uint64_t start = NowMs();
  do {
    DataEntity* entity = entities_.At(cursor++).node;
    if (!(entity->GetFlags() & DataEntity::kFlagPostInitialised)) entity->RunPostInit();
    if (budgetMs != 0 && NowMs() - start >= budgetMs) break;
  } while (cursor < count);
  return cursor >= count;
}

void Project::Update(std::uint32_t ms) {
  // Served first, so that the editor's changes are in place before the movies advance in the same
  // frame.
  UpdateParamServer();
  // The size is read again after each movie: a script may change the registry.
  for (std::size_t i = 0; i < movies_.Size(); ++i) {
    Movie* movie = movies_.At(i).node;
    if (!movie->stopped) movie->Update(ms);
  }
}

DataEntity* Project::FindEntity(const Path& path) const {
  if (path.components.Empty()) return nullptr;
  const kiv::String& first = path.components[0];
  if (path.absolute) {
    for (const auto* roots : {&sceneRoots_, &libraryRoots_}) {
      for (const std::unique_ptr<SceneRoot>& root : *roots) {
        // The first component has named the root, so the search starts at index 1: for Main, Hall,
        // Lamp it looks for Hall below Main. A miss is returned as null without trying another
        // root of that name.
        if (root->name == first) return root->FindByPath(path, 1);
      }
    }
    return nullptr;
  }
  // Embedded entities are registered by id only, so a relative path cannot begin with one; it has
  // to name the entity that holds it first.
  DataEntity* root = FindRootEntity(first);
  if (!root || path.components.Count() == 1) return root;
  return root->FindEmbeddedEntity(StringArray::Slice(path, 1, 0));
}

Folder* Project::FindLibraryFolder(const kiv::String& name) const {
  for (const std::unique_ptr<SceneRoot>& root : libraryRoots_) {
    // Compares the folder's name, whereas FindEntity compares the name of the root itself.
    if (root->folder.name == name) return &root->folder;
  }
  return nullptr;
}

}  // namespace mirel

DataEntity* DefaultEntityFactory::Create(const EntityTemplate& entityTemplate) {
  auto* entity = new DataEntity(entityTemplate);
  // Without this bit RegisterEntityTree would leave the entity out of the registry when it is
  // embedded in another. The caller takes ownership of the returned pointer.
  entity->SetStateBit6(true);
  return entity;
}
