/*
 * Owns the loaded packs and the record of which archives belong to each, and routes every query to
 * the pack that answers it. Initialize opens the first pack, which must be the setup pack, and
 * configures the engine from it; OpenPack adds more. Opening registers an archive, loads the pack
 * through LoadFromArchive or LoadFolder and records the archive under the pack's name, so that
 * unloading can remove it again. Queries by name or sound UID go through a lazily built index that
 * LoadPack and UnloadPack clear, because it stores positions in the pack array. Status results are
 * 0 on success.
 */
#include "pell_descriptor_manager.h"

#include <cstring>

#include "pell_clock.h"
#include "pell_descriptor_random.h"
#include "pell_filesystem.h"

namespace pell {

namespace {

constexpr const char* kFile = "pell_descriptor_manager";

// Joins up to three parts through a temporary, as AssignConcat takes two; false means that one of
// the two steps failed.
bool Concat(PellText& out, const char* a, const char* b, const char* c = "") {
  PellText ab;
  return ab.AssignConcat(a, std::strlen(a), b, std::strlen(b)) &&
         out.AssignConcat(ab.CStr(), ab.Length(), c, std::strlen(c));
}

}  // namespace

DescriptorManager::DescriptorManager() : sets_(PellMakeUnique<SetsRegistry>(PELL_SITE(kFile, "DescriptorManager"))) {}

DescriptorManager::~DescriptorManager() { Shutdown(); }

std::int32_t DescriptorManager::GetPackCount() const {
  return registry_ ? static_cast<std::int32_t>(registry_->packs.Size()) : 0;
}

std::int32_t DescriptorManager::Initialize(const DescriptorLoadParams& params) {
  // Starting again drops all earlier packs. Shutdown may also release sets_, which is why it is
  // created again below.
  Shutdown();
  if (!sets_) sets_ = PellMakeUnique<SetsRegistry>(PELL_SITE(kFile, "Initialize"));
  const double now = PellGetTime();
  // Going through 64 bits lets large times wrap instead of overflowing the conversion: a time of
  // 5000 gives 5,000,000,000 for the second seed, which becomes 705,032,704.
  DescriptorRandom::Seed(static_cast<std::uint32_t>(static_cast<std::int64_t>(now * 1000.0)),
                         static_cast<std::uint32_t>(static_cast<std::int64_t>(now * 1000000.0)));
  registry_ = PellMakeUnique<Registry>(PELL_SITE(kFile, "Initialize"));
  if (!registry_) return kDescriptorNoMemory;
  registry_->deviceLevel = params.deviceLevel >= 0 && params.deviceLevel <= 4 ? params.deviceLevel : 4;
  std::int32_t id = -1;
  std::int32_t result = OpenPack(params, &id);
  DescriptorPack* setup = result == 0 ? GetSetupPack() : nullptr;
  if (result == 0 && !setup) result = kDescriptorNoSetupPack;
  // Each step runs only if the ones before it succeeded, and the first failure is the result
  // returned after everything is torn down.
  if (result == 0) result = setup->ApplyConfig();
  if (result == 0) result = setup->CreateGroups();
  if (result == 0) result = setup->CreatePriorityBanks();
  if (result != 0) Shutdown();
  return result;
}

// Unregisters the archives of one entry and erases the entry, so later indexes shift down and
// pointers from FindArchives no longer hold.
void DescriptorManager::RemoveArchives(std::size_t entry) {
  FileSystemInterface* fs = GetFileSystem();
  for (const PellText& archive : registry_->archives[entry].archives) {
    // The archive being loaded must stay registered, since the new pack's data is still to be read
    // from it; RecordArchive lists it again after the load.
    if (fs && !(loadingArchive_ && std::strcmp(archive.CStr(), loadingArchive_) == 0))
      fs->RemoveArchive(archive.CStr());
  }
  registry_->archives.Erase(entry);
}

void DescriptorManager::Shutdown() {
  // Without a registry nothing is released, so a second call does nothing and sets_ from the
  // constructor survives the call in Initialize.
  if (!registry_) return;
  for (DescriptorPack* pack : registry_->packs) {
    // The name is read while the pack still exists; a pack without a name skips the search for
    // archives.
    const char* name = pack->GetPackName();
    for (std::size_t i = 0; name && i < registry_->archives.Size(); ++i) {
      if (PellEqualsIgnoreCase(registry_->archives[i].pack.CStr(), name)) {
        RemoveArchives(i);
        break;
      }
    }
    PellDelete(pack);
  }
  registry_.reset();
  // The sets go after the packs, because each pack was constructed with a pointer to them.
  sets_.reset();
}

// Matches the pack name without regard to case. The pointer leads into the archives array and
// holds only until that array changes.
DescriptorManager::PackArchives* DescriptorManager::FindArchives(const char* pack) {
  for (PackArchives& entry : registry_->archives) {
    if (PellEqualsIgnoreCase(entry.pack.CStr(), pack)) return &entry;
  }
  return nullptr;
}

// Adds the archive to the pack's entry, making the entry on first use. A base archive and its
// later patches thus share one entry and are removed together.
bool DescriptorManager::RecordArchive(const char* pack, const char* archive) {
  PackArchives* entry = FindArchives(pack);
  if (!entry) {
    PackArchives fresh;
    if (!fresh.pack.Assign(pack) || !registry_->archives.PushBack(std::move(fresh))) return false;
    // The entry was moved into the array, so the pointer must be taken from there and not from the
    // local.
    entry = &registry_->archives.Back();
  }
  PellText name;
  return name.Assign(archive) && entry->archives.PushBack(std::move(name));
}

// Tries a container segment, then an archive, then a folder, then the folder name without its
// extension. Once an archive could be registered, its result is final and no folder is tried. The
// id is written only when the pointer is given.
std::int32_t DescriptorManager::OpenPack(const DescriptorLoadParams& params, std::int32_t* id) {
  if (!registry_) return kDescriptorNotInitialised;
  if (!params.name) return kDescriptorNoPath;
  FileSystemInterface* fs = GetFileSystem();
  if (!fs) return kDescriptorNoMemory;
  if (params.inContainer) {
    if (!params.containerPath) return kDescriptorNoPath;
    if (fs->AddArchiveSegment(params.containerPath, params.offset, params.size, true, true, true, params.name) < 0) {
      return kDescriptorNotFound;
    }
    const std::int32_t result = LoadFromArchive(params.name, id);
    // A failed load takes back the registration made above, which no entry would remove later.
    if (result != 0) fs->RemoveArchive(params.name);
    return result;
  }
  bool directory = false;
  fs->IsDirectory(params.name, &directory);
  // Archives first: the game's file hooks open every path (a missing file reads as empty), so a
  // pack's files must be looked for in the registered archives before a plain file is tried.
  if (!directory && fs->AddArchive(params.name, true, true, true) >= 0) {
    const std::int32_t result = LoadFromArchive(params.name, id);
    if (result != 0) fs->RemoveArchive(params.name);
    return result;
  }
  PellText folder;
  if (!folder.Assign(params.name)) return kDescriptorNoMemory;
  // One trailing separator is cut so that joining does not double it: "data/main/" becomes
  // "data/main" and then "data/main/tags.packinfo".
  if (folder.Length() > 0 &&
      (folder.CStr()[folder.Length() - 1] == '/' || folder.CStr()[folder.Length() - 1] == '\\')) {
    if (!folder.Assign(params.name, folder.Length() - 1)) return kDescriptorNoMemory;
  }
  // True means the search is over and *result holds the outcome, good or bad; false means that no
  // packinfo could be opened there and the next path may be tried.
  const auto tryFolder = [&](const char* path, std::int32_t* result) {
    PellText packinfo;
    if (!Concat(packinfo, path, "/tags.packinfo")) {
      *result = kDescriptorNoMemory;
      return true;
    }
    if (fs->AddArchive(packinfo.CStr(), true, true, true) < 0) return false;
    *result = LoadFolder(packinfo.CStr(), path, id);
    // The packinfo archive is needed only while LoadFolder reads its info, so it goes whatever the
    // result was.
    fs->RemoveArchive(packinfo.CStr());
    return true;
  };
  std::int32_t result = kDescriptorNotFound;
  if (tryFolder(folder.CStr(), &result)) return result;
  const char* text = folder.CStr();
  // Only a dot after the last separator counts as an extension: "packs.v2/main.bin" is cut to
  // "packs.v2/main", while "packs.v2/main" has nothing to cut.
  const char* slash = std::strrchr(text, '/');
  const char* backslash = std::strrchr(text, '\\');
  const char* last = slash > backslash ? slash : backslash;
  const char* dot = std::strrchr(last ? last : text, '.');
  if (dot) {
    PellText cut;
    if (!cut.Assign(text, static_cast<std::size_t>(dot - text))) return kDescriptorNoMemory;
    if (tryFolder(cut.CStr(), &result)) return result;
  }
  return kDescriptorNotFound;
}

// Expects the archive to be registered already and leaves its removal on failure to OpenPack. A
// valueB of 1 loads a whole pack; other values are taken as a patch level.
std::int32_t DescriptorManager::LoadFromArchive(const char* archive, std::int32_t* id) {
  FileSystemInterface* fs = GetFileSystem();
  ArchiveInfo info;
  if (!fs->GetArchiveInfo(archive, &info)) return kDescriptorBadMagic;
  PellText data;
  if (!Concat(data, info.text, ".pelldata")) return kDescriptorNoMemory;
  if (info.valueB == 1) {
    // Loading the same archive again must not remove it with the pack it replaces.
    loadingArchive_ = archive;
    const std::int32_t result = LoadPack(data.CStr(), info.text);
    // The pointer is borrowed from the caller, so it is reset before any return.
    loadingArchive_ = nullptr;
    if (result != 0) return result;
    if (id) *id = info.valueA;
    return RecordArchive(info.text, archive) ? 0 : kDescriptorNoMemory;
  }
  // A patch: the next level of a loaded pack.
  for (DescriptorPack* pack : registry_->packs) {
    if (std::strcmp(pack->GetName(), data.CStr()) != 0) continue;
    // Levels must follow one another: a pack at level 2 accepts patch 3, while patch 4 ends the
    // search with kDescriptorNotFound.
    if (pack->GetPatchLevel() != info.valueB - 1) break;
    pack->SetPatchLevel(info.valueB);
    if (PackArchives* entry = FindArchives(info.text)) {
      PellText name;
      if (!name.Assign(archive) || !entry->archives.PushBack(std::move(name))) return kDescriptorNoMemory;
    } else {
      fs->RemoveArchive(archive);
    }
    return 0;
  }
  return kDescriptorNotFound;
}

// Loads a pack from loose files: the packinfo names the data file, and once the pack is loaded its
// own list of waves decides which files of the folder are registered.
std::int32_t DescriptorManager::LoadFolder(const char* packinfo, const char* folder, std::int32_t* id) {
  FileSystemInterface* fs = GetFileSystem();
  ArchiveInfo info;
  if (!fs->GetArchiveInfo(packinfo, &info)) return kDescriptorNoPackInfo;
  PellText data;
  if (!Concat(data, folder, "/", info.text)) return kDescriptorNoMemory;
  PellText path;
  if (!Concat(path, data.CStr(), ".pelldata")) return kDescriptorNoMemory;
  PellText name;
  if (!name.Assign(info.text)) return kDescriptorNoMemory;
  const std::int32_t valueA = info.valueA;
  // The folder itself is registered as an archive below, so it is the name to keep if an earlier
  // pack from the same folder is replaced.
  loadingArchive_ = folder;
  std::int32_t result = LoadPack(path.CStr(), name.CStr());
  loadingArchive_ = nullptr;
  if (result != 0) return result;
  // LoadPack appends, so after a success the new pack is the last one.
  DescriptorPack* pack = registry_->packs.Back();
  pack->SetPatchLevel(0x7fffffff);  // every archive level is present in a folder
  if (id) *id = valueA;
  const std::int32_t count = pack->GetWaveCount();
  // Without waves there is nothing to stream, so no folder archive is registered or recorded.
  if (count <= 0) return 0;
  PellArray<std::int32_t> uids;
  PellArray<const char*> names;
  if (!uids.Reserve(static_cast<std::size_t>(count)) || !names.Reserve(static_cast<std::size_t>(count))) {
    return kDescriptorNoMemory;
  }
  // GetWaves writes through the raw pointer, so the elements must exist first, not just the
  // reserved room.
  for (std::int32_t i = 0; i < count; ++i) uids.PushBack(0);
  result = pack->GetWaves(uids.Data(), count);
  if (result != 0) return result;
  for (std::int32_t uid : uids) {
    DataSourceParams params;
    pack->GetDataSourceInfoByUid(uid, params);
    const char* file = static_cast<const char*>(params.streamParameters);
    // Names that would lead out of the folder are not registered.
    if (IsSafeWaveName(file)) names.PushBack(file);
  }
  // The number of names is passed, not the number of waves, because names may have been skipped
  // above.
  if (fs->AddFolderArchive(folder, static_cast<std::int32_t>(names.Size()), names.Data(), true, true) < 0) {
    return kDescriptorNotFound;
  }
  // Recording the folder under the pack's name lets UnloadPack remove it like any other archive.
  return RecordArchive(name.CStr(), folder) ? 0 : kDescriptorNoMemory;
}

std::int32_t DescriptorManager::LoadPack(const char* path, const char* name) {
  if (!registry_) return kDescriptorNotInitialised;
  // Usually no such pack is loaded, so the result is ignored. A replaced pack is erased and the
  // new one appended, which moves it to the end of the load order; if the load then fails, the old
  // pack does not come back.
  UnloadPack(name);
  // The index stores places in the pack array, which is about to change.
  registry_->lookup.Clear();
  DescriptorPack* pack = PellNew<DescriptorPack>(PELL_SITE(kFile, "LoadPack"), sets_.get());
  if (!pack || !registry_->packs.PushBack(pack)) {
    PellDelete(pack);
    return kDescriptorNoMemory;
  }
  const std::int32_t result = pack->LoadPack(path, registry_->deviceLevel);
  if (result != 0) {
    // The pack was added before loading, so it must leave the array before it is deleted, or the
    // array would keep a dangling pointer.
    registry_->packs.PopBack();
    PellDelete(pack);
    return result;
  }
  // The index is kept rather than a pointer, so UnloadPack has to adjust it when it erases packs.
  if (pack->IsSetupPack()) registry_->setup = static_cast<std::int32_t>(registry_->packs.Size()) - 1;
  return 0;
}

std::int32_t DescriptorManager::UnloadPack(const char* name) {
  if (!registry_) return kDescriptorNotInitialised;
  if (!name) return kDescriptorNoPath;
  Registry& r = *registry_;
  // The first pack with this name decides: if it is the setup pack, the call is refused before
  // anything is changed.
  for (std::size_t i = 0; i < r.packs.Size(); ++i) {
    const char* pack = r.packs[i]->GetPackName();
    if (pack && PellEqualsIgnoreCase(pack, name)) {
      if (static_cast<std::int32_t>(i) == r.setup) return kDescriptorSetupPackStays;
      break;
    }
  }
  std::int32_t result = kDescriptorNotFound;
  // Going backwards keeps the indexes still to be visited valid while elements are erased.
  for (std::size_t i = r.packs.Size(); i-- > 0;) {
    const char* pack = r.packs[i]->GetPackName();
    if (!pack || !PellEqualsIgnoreCase(pack, name)) continue;
    PellDelete(r.packs[i]);
    r.packs.Erase(i);
    r.lookup.Clear();
    if (static_cast<std::int32_t>(i) == r.setup) r.setup = -1;
    // Erasing an earlier pack shifts the setup pack down: with setup at 2, erasing pack 0 makes it
    // 1.
    if (static_cast<std::int32_t>(i) < r.setup) --r.setup;
    result = 0;
  }
  for (std::size_t i = 0; i < r.archives.Size(); ++i) {
    if (PellEqualsIgnoreCase(r.archives[i].pack.CStr(), name)) {
      RemoveArchives(i);
      return result;
    }
  }
  return kDescriptorNoItem;
}

// Null until a setup pack is loaded; Initialize relies on this to reject a first pack of another
// kind.
DescriptorPack* DescriptorManager::GetSetupPack() {
  if (!registry_ || registry_->setup < 0 || static_cast<std::size_t>(registry_->setup) >= registry_->packs.Size()) {
    return nullptr;
  }
  return registry_->packs[static_cast<std::size_t>(registry_->setup)];
}

const char* DescriptorManager::GetPackName(std::int32_t id) {
  if (!registry_) return nullptr;
  for (DescriptorPack* pack : registry_->packs) {
    if (pack->GetExportedPackUid() == id) return pack->GetPackName();
  }
  return nullptr;
}

const DescriptorLookup* DescriptorManager::Lookup() {
  if (!registry_) return nullptr;
  DescriptorLookup& lookup = registry_->lookup;
  // The first query after a change pays for the build. If the build fails the index stays empty,
  // so each later query tries again while the callers scan the packs.
  return lookup.IsBuilt() || lookup.Build(registry_->packs) ? &lookup : nullptr;
}

DescriptorPack* DescriptorManager::FindByName(const char* name, std::int32_t* position) {
  if (!registry_ || !name) return nullptr;
  if (const DescriptorLookup* lookup = Lookup()) {
    const DescriptorLookup::Place place = lookup->FindName(name);
    // With an index a miss is final, and the packs are not scanned. *position is written only when
    // a pack is returned.
    if (place.pack < 0) return nullptr;
    *position = place.position;
    return registry_->packs[static_cast<std::size_t>(place.pack)];
  }
  // Reached only when the index could not be built; load order keeps the answer the same.
  for (DescriptorPack* pack : registry_->packs) {
    const std::int32_t p = pack->FindSound(name);
    if (p >= 0) {
      *position = p;
      return pack;
    }
  }
  return nullptr;
}

// Gives -1 for an unknown or hidden sound, a null name, or a manager without a registry.
std::int32_t DescriptorManager::GetUid(const char* soundName) {
  if (const DescriptorLookup* lookup = soundName ? Lookup() : nullptr) {
    std::int32_t uid = -2;
    const DescriptorLookup::Place place = lookup->FindName(soundName, &uid);
    if (place.pack < 0) return -1;
    // Any value but -2 is the final answer, including -1 for a hidden sound; -2 falls through to
    // ask the pack itself.
    if (uid != -2) return uid;
  }
  std::int32_t position = -1;
  DescriptorPack* pack = FindByName(soundName, &position);
  if (!pack || !pack->IsVisible(position)) return -1;
  return pack->GetUid(position);
}

// Works like FindByName, with the same rules for a miss and for *position, but the index may also
// lead to an item that is not a sound.
DescriptorPack* DescriptorManager::FindByUid(std::int32_t uid, std::int32_t* position) {
  if (!registry_) return nullptr;
  if (const DescriptorLookup* lookup = Lookup()) {
    const DescriptorLookup::Place place = lookup->FindUid(uid);
    if (place.pack < 0) return nullptr;
    *position = place.position;
    return registry_->packs[static_cast<std::size_t>(place.pack)];
  }
  for (DescriptorPack* pack : registry_->packs) {
    const std::int32_t p = pack->GetSoundPosition(uid);
    if (p >= 0) {
      *position = p;
      return pack;
    }
  }
  return nullptr;
}

std::int32_t DescriptorManager::ResolveSound(std::int32_t uid, std::int32_t* waveUid, std::int32_t* holderUid) {
  if (!registry_) return kDescriptorNotInitialised;
  std::int32_t position = -1;
  DescriptorPack* pack = FindByUid(uid, &position);
  // The position has meaning only inside the pack it came with, so that same pack must resolve it.
  return pack ? pack->Resolve(position, waveUid, holderUid) : kDescriptorNoItem;
}

// Differs from the UID form only in the search; a null name finds no pack and gives
// kDescriptorNoItem.
std::int32_t DescriptorManager::ResolveSound(const char* name, std::int32_t* waveUid, std::int32_t* holderUid) {
  if (!registry_) return kDescriptorNotInitialised;
  std::int32_t position = -1;
  DescriptorPack* pack = FindByName(name, &position);
  return pack ? pack->Resolve(position, waveUid, holderUid) : kDescriptorNoItem;
}

std::int32_t DescriptorManager::GetDataSourceInfo(std::int32_t waveUid, DataSourceParams& params) {
  if (!registry_) return kDescriptorNotInitialised;
  // Waves are looked up by asking the packs in load order, without the index. The first pack that
  // has the wave settles the result, even if it reports an error.
  for (DescriptorPack* pack : registry_->packs) {
    const std::int32_t position = pack->GetWavePosition(waveUid);
    if (position >= 0) return pack->GetDataSourceInfo(position, params);
  }
  return kDescriptorNoItem;
}

std::int32_t DescriptorManager::GetEmitterInfo(std::int32_t soundUid, EmitterParams& params) {
  if (!registry_) return kDescriptorNotInitialised;
  std::int32_t position = -1;
  // FindByUid sets the position only together with a pack, so it is used only when the pack is not
  // null.
  DescriptorPack* pack = FindByUid(soundUid, &position);
  return pack ? pack->GetEmitterInfo(position, params) : kDescriptorNoItem;
}

std::int32_t DescriptorManager::GetPlayRules(const char* soundName, PlayRules& rules) {
  if (!registry_) return kDescriptorNotInitialised;
  std::int32_t position = -1;
  DescriptorPack* pack = FindByName(soundName, &position);
  return pack ? pack->GetPlayRules(position, rules) : kDescriptorNoItem;
}

std::int32_t DescriptorManager::GetChildren(const char* soundName, std::int32_t* uids, std::int32_t capacity) {
  if (!registry_) return kDescriptorNotInitialised;
  std::int32_t position = -1;
  DescriptorPack* pack = FindByName(soundName, &position);
  if (!pack) return kDescriptorNoItem;
  PlayRules rules;
  const std::int32_t result = pack->GetPlayRules(position, rules);
  if (result != 0) return result;
  // A sound without children gives 0 and leaves the uids array untouched; the rules must be read
  // first because they say where the children are.
  return rules.childrenCount > 0 ? pack->GetChildren(rules.children, uids, capacity) : 0;
}

}  // namespace pell
