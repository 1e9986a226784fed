/*
 * Reads a scene record into a tree of folders and answers lookups by name or path. SceneRoot::Load
 * takes the scene header and passes the reader to Folder::Load, which calls itself for sub-folders
 * and has the project's factory make the entities. Groups and table nodes store just paths while
 * loading, so their Resolve has to run once the entities those paths name are in the tree. A
 * folder that loads whole ends by building its name table, which speeds up FindEntity and, through
 * it, SceneRoot::FindByPath.
 */
#include "mirel/SceneTree.h"

#include "core/Log.h"
#include "core/TypeIdentity.h"
#include "mirel/DataEntity.h"
#include "mirel/Entity.h"
#include "mirel/PathText.h"
#include "mirel/Prefab.h"
#include "mirel/Project.h"
#include "mirel/SceneRecords.h"

namespace {

// How deep the folder being read is nested below its root folder.
thread_local int g_folder_depth = 0;

// Raises a depth counter for the length of a scope. The destructor also runs on the early returns
// of a failed load, so the thread's counter is back at its old value for the next load.
struct Nesting {
  explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
  ~Nesting() { --depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  int& depth_;
};

bool Ends(kiv::scene::CheckedReader& reader, const kiv::String& holder) {
  return mirel::StopDamaged(reader, holder, "the data ends early");
}

// Reads `count` path texts into paths; false when the data ends first (logged).
bool ReadPaths(kiv::scene::CheckedReader& reader, const kiv::String& holder, std::vector<mirel::Path>& paths,
               std::uint32_t count) {
  // Every path text takes at least its two length bytes.
  if (count > reader.Remaining() / 2)
    return mirel::StopDamaged(reader, holder, "more paths announced than the data holds");
  // Allocation waits for the check above: with 10 bytes left, a count of 6 is refused because 10 /
  // 2 is 5.
  paths.assign(count, mirel::Path());
  for (mirel::Path& path : paths) {
    if (!mirel::ReadPath(reader, path)) return Ends(reader, holder);
  }
  return true;
}

Entity* FindEntityNode(mirel::Project& project, const mirel::Path& path) {
  return kiv::Cast<Entity>(project.FindEntity(path));
}

// An 'e' node of a folder after its type byte.
bool LoadEntityRecord(Folder& folder, kiv::scene::CheckedReader& reader, mirel::Project& project) {
  kiv::String templateName;
  std::uint32_t bodySize = 0;
  if (!reader.Str(templateName) || !reader.U32(bodySize)) return Ends(reader, folder.name);
  // Tested before an entity is made, so the Skip and the Load below both start with the whole body
  // present.
  if (!reader.Has(bodySize)) return mirel::StopDamaged(reader, folder.name, "an entity body past the end of the data");
  const EntityTemplate* found = project.FindEntityTemplate(templateName);
  DataEntity* entity = found ? project.GetEntityFactory().Create(*found) : nullptr;
  if (!entity) {
    reader.Skip(bodySize);
    return folder.SkipChildren(reader);
  }
  // The folder owns the entity before it loads, so one whose body turns out damaged is still
  // released by Clear.
  folder.entities.emplace_back(entity);
  // An Entity reads its children block with its body (a prefab keeps the children); a plain
  // record reads only its body, and its children block is stepped over here.
  entity->Load(reader, project, bodySize);
  // The outcome of Load is taken from the reader's state.
  if (!reader.Ok()) return false;
  // Skipping after an Entity would swallow the bytes of the next node, since its children block is
  // already consumed.
  return kiv::IsKindOf<Entity>(entity) || folder.SkipChildren(reader);
}

}  // namespace

bool EntityGroup::Load(kiv::scene::CheckedReader& reader) {
  std::uint32_t count = 0;
  if (!reader.Str(name) || !reader.U32(count)) return Ends(reader, name);
  return ReadPaths(reader, name, memberPaths, count);
}

// Nulls are kept in place, so members[i] belongs to memberPaths[i]. The pointers are borrowed and
// dangle once the owning folder is cleared.
void EntityGroup::Resolve(mirel::Project& project) {
  members.clear();
  members.reserve(memberPaths.size());
  for (const mirel::Path& path : memberPaths) members.push_back(FindEntityNode(project, path));
}

bool UNode::Load(kiv::scene::CheckedReader& reader) {
  std::uint32_t rowCount = 0;
  if (!reader.Str(name) || !reader.U32(rowCount)) return Ends(reader, name);
  // ReadPaths fills a plain list of paths, so the row paths are gathered here and then moved into
  // their rows.
  std::vector<mirel::Path> rowPaths;
  if (!ReadPaths(reader, name, rowPaths, rowCount)) return false;
  rows.clear();
  rows.resize(rowCount);
  for (std::uint32_t i = 0; i < rowCount; ++i) rows[i].path = std::move(rowPaths[i]);
  std::uint32_t columnCount = 0;
  if (!reader.U32(columnCount)) return Ends(reader, name);
  if (!ReadPaths(reader, name, columnPaths, columnCount)) return false;
  // The product is formed in 64 bits: 65536 rows by 65536 columns would wrap to 0 in 32 bits and
  // pass this test.
  if (std::uint64_t{rowCount} * columnCount * 4 > reader.Remaining()) {
    return mirel::StopDamaged(reader, name, "more cells announced than the data holds");
  }
  for (Row& row : rows) {
    row.cells.resize(columnCount);
    // A row is copied as raw bytes, which gives the right cell values on a little-endian machine.
    if (!reader.Bytes(row.cells.data(), 4ull * columnCount)) return Ends(reader, name);
  }
  return true;
}

void UNode::Resolve(mirel::Project& project) {
  for (Row& row : rows) row.entity = FindEntityNode(project, row.path);
  columnEntities.clear();
  columnEntities.reserve(columnPaths.size());
  for (const mirel::Path& path : columnPaths) columnEntities.push_back(FindEntityNode(project, path));
}

Folder::~Folder() { Clear(); }

bool Folder::Load(kiv::scene::CheckedReader& reader, mirel::Project& project) {
  if (!reader.Str(name)) return Ends(reader, name);
  std::uint16_t counts[6] = {0, 0, 0, 0, 0, 0};
  for (std::uint16_t& count : counts) {
    if (!reader.U16(count)) return Ends(reader, name);
  }
  const std::uint32_t folderCount = counts[0], groupCount = counts[2], movieCount = counts[3], tableCount = counts[4];
  // The sum can exceed 16 bits: five counts of 65535 give 327675.
  const std::uint64_t nodes = std::uint64_t{folderCount} + counts[1] + groupCount + movieCount + tableCount;
  // Every node takes at least its type byte.
  if (nodes > reader.Remaining()) return mirel::StopDamaged(reader, name, "more nodes announced than the data holds");

  // Each array is built at full size and never grows during the load. Folder can be neither copied
  // nor moved, and the nodes keep their addresses for pointers held elsewhere. These nodes take
  // their ids before the contents of any sub-folder do.
  subFolders = std::vector<Folder>(folderCount);
  for (Folder& folder : subFolders) folder.instanceId = project.NewInstanceId();
  groups = std::vector<EntityGroup>(groupCount);
  for (EntityGroup& group : groups) group.instanceId = project.NewInstanceId();
  movies = std::vector<Movie>(movieCount);
  for (Movie& movie : movies) movie.instanceId = project.NewInstanceId();
  tables = std::vector<UNode>(tableCount);
  for (UNode& table : tables) table.instanceId = project.NewInstanceId();
  entities.reserve(counts[1]);

  std::uint32_t nextFolder = 0, nextGroup = 0, nextMovie = 0, nextTable = 0;
  // Just the total is fixed, not the mix. With 2 entities and 1 group announced, three 'e' nodes
  // are accepted and the group stays empty, while a second 'g' stops the load. Entities have no
  // limit of their own because their list grows as they arrive.
  for (std::uint64_t i = 0; i < nodes; ++i) {
    std::uint8_t type = 0;
    if (!reader.U8(type)) return Ends(reader, name);
    switch (type) {
      case 'e':
        if (!LoadEntityRecord(*this, reader, project)) return false;
        break;
      case 'f': {
        if (nextFolder >= folderCount) return mirel::StopDamaged(reader, name, "more sub-folders than announced");
        // The root folder reads its nodes at depth 0, so folders may nest 128 levels below it and
        // an 'f' inside the deepest is refused. This bounds the recursion on the call stack.
        if (g_folder_depth >= mirel::kMaxFolderDepth)
          return mirel::StopDamaged(reader, name, "folders nested too deep");
        const Nesting nesting(g_folder_depth);
        if (!subFolders[nextFolder++].Load(reader, project)) return false;
        break;
      }
      case 'g':
        if (nextGroup >= groupCount) return mirel::StopDamaged(reader, name, "more entity groups than announced");
        if (!groups[nextGroup++].Load(reader)) return false;
        break;
      case 'm':
        if (nextMovie >= movieCount) return mirel::StopDamaged(reader, name, "more movies than announced");
        // A movie body carries no size: one cut short leaves nothing after it to read.
        if (!movies[nextMovie++].Load(reader)) return mirel::StopDamaged(reader, name, "a movie body ends early");
        break;
      case 'u':
        if (nextTable >= tableCount) return mirel::StopDamaged(reader, name, "more table nodes than announced");
        if (!tables[nextTable++].Load(reader)) return false;
        break;
      default:
        KIV_LOG(kiv::kLogError, "Devs: Illegal node type found in folder '%s' - '%c'", name.CStr(),
                static_cast<char>(type));
        break;
    }
  }
  IndexEntities();
  return true;
}

void Folder::IndexEntities() {
  entitySlots_.clear();
  indexedCount_ = 0;
  const std::size_t count = entities.size();
  // A few entities are found as fast by the scan.
  if (count < 8) return;
  // A power of two lets a mask wrap the slot number, and at least half the slots stay empty, so a
  // probe always meets an empty one and ends. 8 entities get 16 slots; 9 need 18 and get 32.
  std::size_t size = 16;
  while (size < 2 * count) size *= 2;
  entitySlots_.assign(size, EntitySlot{});
  const std::size_t mask = size - 1;
  // The counter belongs to the class, not the folder, so a rename counted in another folder also
  // sends this one back to scanning.
  indexedRenames_ = DataEntity::IndexedRenames();
  for (std::size_t i = 0; i < count; ++i) {
    DataEntity& entity = *entities[i];
    entity.SetIndexedByName();
    const kiv::String& entityName = entity.GetName();
    for (std::size_t slot = FirstNameSlot(entityName, mask);; slot = (slot + 1) & mask) {
      EntitySlot& held = entitySlots_[slot];
      if (held.index == 0) {
        // The index is stored plus one, so entity 0 is held as 1 and differs from an empty slot.
        held = EntitySlot{entityName.Entry(), entityName.GetHash(), static_cast<std::uint32_t>(i + 1)};
        break;
      }
      if (entities[held.index - 1]->GetName() == entityName) break;  // the earlier one answers
    }
  }
  indexedCount_ = count;
}

bool Folder::SkipChildren(kiv::scene::CheckedReader& reader) { return mirel::SkipChildrenBlock(reader, name); }

// May run twice, as when ~SceneRoot clears the folder and ~Folder follows: the second call finds
// empty lists.
void Folder::Clear() {
  entitySlots_.clear();
  indexedCount_ = 0;
  for (Folder& folder : subFolders) folder.Clear();
  subFolders.clear();
  // Plain records are released like entities: nothing else owns them.
  for (std::unique_ptr<DataEntity>& entity : entities) {
    if (!entity) continue;
    // Entities go one at a time, so those earlier in the list are already deleted when this
    // ClearParams runs.
    entity->ClearParams();
    entity.reset();
  }
  entities.clear();
  movies.clear();
  groups.clear();
  tables.clear();
}

Folder* Folder::FindSubFolder(const kiv::String& wanted) {
  // String equality, with the wanted name's pool entry and canonical text read once for the scan.
  const kiv::StringEntry* entry = wanted.Entry();
  const char* canonical = entry ? entry->canonicalText : nullptr;
  for (Folder& folder : subFolders) {
    const kiv::StringEntry* held = folder.name.Entry();
    // Canonical texts are compared as pointers, without reading characters. A null name matches a
    // sub-folder whose name is null too.
    if (held == entry || (held ? held->canonicalText : nullptr) == canonical) return &folder;
  }
  return nullptr;
}

DataEntity* Folder::FindEntity(const kiv::String& wanted) const {
  // Appending an entity changes the size and so disables the table. Code that changes the list but
  // keeps its size must drop the table itself.
  if (!entitySlots_.empty() && indexedCount_ == entities.size() && indexedRenames_ == DataEntity::IndexedRenames()) {
    const std::size_t mask = entitySlots_.size() - 1;
    const std::uint32_t hash = wanted.GetHash();
    for (std::size_t slot = FirstNameSlot(wanted, mask);; slot = (slot + 1) & mask) {
      const EntitySlot& held = entitySlots_[slot];
      // An empty slot proves the name absent, because single slots are never emptied: a removal
      // drops the whole table.
      if (held.index == 0) return nullptr;
      DataEntity* entity = entities[held.index - 1].get();
      // The same pool entry is the same text; another entry may still be the same name in
      // another letter case, which only a name of the same hash can be.
      if (held.name == wanted.Entry() || (held.hash == hash && entity->GetName() == wanted)) return entity;
    }
  }
  // Scanning from the front returns the earliest of equal names, the same answer the table gives.
  for (const std::unique_ptr<DataEntity>& entity : entities) {
    if (entity->GetName() == wanted) return entity.get();
  }
  return nullptr;
}

bool Folder::RemoveEntityById(std::uint32_t id) {
  for (auto it = entities.begin(); it != entities.end(); ++it) {
    if ((*it)->GetInstanceId() == id) {
      (void)it->release();
      // The pointer was released just before, so erasing its element does not delete the entity.
      entities.erase(it);
      // Later entities have moved down by one, so the stored indexes are stale. The size check
      // alone would miss this: after one removal and one addition, 8 entities are 8 again.
      entitySlots_.clear();
      indexedCount_ = 0;
      return true;
    }
  }
  return false;
}

namespace mirel {

SceneRoot::SceneRoot(Project& project, std::uint8_t library, std::uint32_t flags) : library(library), flags(flags) {
  folder.instanceId = project.NewInstanceId();
}

SceneRoot::~SceneRoot() { folder.Clear(); }

bool SceneRoot::Load(kiv::scene::CheckedReader& reader, Project& project) {
  std::uint32_t head = 0;
  std::uint8_t unused = 0;
  if (!reader.U32(head) || !reader.Str(name) || !reader.U8(unused)) return Ends(reader, name);
  return folder.Load(reader, project);
}

DataEntity* SceneRoot::FindByPath(const Path& path, std::uint32_t first) {
  const StringArray& c = path.components;
  const std::uint32_t n = c.Count();
  // Also covers an empty path, for which n - 1 below would wrap.
  if (first >= n) return nullptr;
  Folder* at = &folder;
  std::uint32_t k = first;
  // The last component is never tried as a folder. On the way, a sub-folder wins over an entity of
  // the same name.
  for (; k + 1 < n; ++k) {
    Folder* sub = at->FindSubFolder(c[k]);
    if (!sub) break;
    at = sub;
  }
  // For A/B/E with both folders present, k stops at 2 and E is looked up in B.
  if (k + 1 == n) return at->FindEntity(c[n - 1]);
  // The walk stopped early, so c[k] has to be an entity. For A/B/E where B is a prefab in A, k is
  // 1 and the result is B's descendant E; if B is another entity, B itself is returned and E is
  // ignored.
  DataEntity* entity = at->FindEntity(c[k]);
  if (!entity) return nullptr;
  if (Prefab* prefab = kiv::Cast<Prefab>(entity)) {
    entity = prefab->FindChild(c[n - 1]);
    if (!entity) return nullptr;
  }
  // For A/B/C/D stopping at B, k is 1 and two components remain, so C/D is passed on. After a
  // prefab, the search starts from its descendant D rather than from B.
  if (n - (k + 1) >= 2) return entity->FindEmbeddedEntity(StringArray::Slice(path, k + 1, 0));
  return entity;
}

}  // namespace mirel
