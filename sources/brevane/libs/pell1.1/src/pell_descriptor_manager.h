#pragma once
// The catalogue of the sound designer's data: finds descriptor packs on disk (an archive, a folder
// with "tags.packinfo", a patch archive) or inside a container file, registers the archives that
// hold their data and waves with the engine's file system, loads the packs in order, configures
// the engine from the setup pack, and answers the game's sound layer by sound and wave UID or name,
// the first pack in load order that holds it answering.
#include <cstdint>

#include "pell_descriptor_lookup.h"
#include "pell_descriptor_pack.h"
#include "pell_sets.h"

namespace pell {

struct DescriptorLoadParams {
  const char* name = nullptr;  // the pack's name or path
  bool inContainer = false;
  std::int32_t offset = 0;  // of the pack's archive inside its container
  std::int32_t size = 0;
  const char* containerPath = nullptr;
  std::int32_t deviceLevel = 4;  // read by Initialize; outside 0..4 it is 4
};

class DescriptorManager {
 public:
  DescriptorManager();
  ~DescriptorManager();
  DescriptorManager(const DescriptorManager&) = delete;
  DescriptorManager& operator=(const DescriptorManager&) = delete;

  std::int32_t Initialize(const DescriptorLoadParams& params);
  void Shutdown();
  std::int32_t OpenPack(const DescriptorLoadParams& params, std::int32_t* id);
  std::int32_t LoadPack(const char* path, const char* name);
  std::int32_t UnloadPack(const char* name);

  const char* GetPackName(std::int32_t id);
  std::int32_t GetUid(const char* soundName);
  std::int32_t ResolveSound(std::int32_t uid, std::int32_t* waveUid, std::int32_t* holderUid);
  std::int32_t ResolveSound(const char* name, std::int32_t* waveUid, std::int32_t* holderUid);
  std::int32_t GetDataSourceInfo(std::int32_t waveUid, DataSourceParams& params);
  std::int32_t GetEmitterInfo(std::int32_t soundUid, EmitterParams& params);
  std::int32_t GetPlayRules(const char* soundName, PlayRules& rules);
  std::int32_t GetChildren(const char* soundName, std::int32_t* uids, std::int32_t capacity);
  DescriptorPack* GetSetupPack();

  bool IsInitialized() const { return registry_ != nullptr; }
  std::int32_t GetPackCount() const;
  const SetsRegistry& Sets() const { return *sets_; }

 private:
  struct PackArchives {
    PellText pack;
    PellArray<PellText> archives;
  };
  struct Registry {
    PellArray<DescriptorPack*> packs;
    PellArray<PackArchives> archives;
    std::int32_t setup = -1;
    std::int32_t deviceLevel = 4;
    // Names and UIDs of the packs, built when first asked after the packs changed.
    DescriptorLookup lookup;
  };

  std::int32_t LoadFromArchive(const char* archive, std::int32_t* id);
  std::int32_t LoadFolder(const char* packinfo, const char* folder, std::int32_t* id);
  PackArchives* FindArchives(const char* pack);
  bool RecordArchive(const char* pack, const char* archive);
  void RemoveArchives(std::size_t entry);
  // The first pack whose "sounds" table holds the name, and the sound's position there.
  DescriptorPack* FindByName(const char* name, std::int32_t* position);
  // The first pack that holds an item with the UID (a sound first), and its position there.
  DescriptorPack* FindByUid(std::int32_t uid, std::int32_t* position);
  // The index of the packs, built if needed; null when it cannot be (the packs are then asked).
  const DescriptorLookup* Lookup();

  PellUnique<Registry> registry_;
  // The archive a pack is being loaded from: unloading an earlier pack of the same name keeps it.
  const char* loadingArchive_ = nullptr;
  PellUnique<SetsRegistry> sets_;
};

}  // namespace pell
