#pragma once
// One loaded descriptor pack: its sheet, the four name tables and item types it requires, and the
// runtime memory of its sounds, groups and banks. It answers, by position in its sheet, how to open
// a wave, how to play a sound, what a sound contains and which waves the pack has; the setup pack
// also configures the engine's 3-D model, mixing groups and priority banks.
#include <cstdint>

#include "pell_descriptions.h"
#include "pell_descriptor_sheet.h"
#include "pell_descriptor_targets.h"
#include "pell_linear_allocator.h"
#include "pell_sets.h"

namespace pell {

// The runtime record of a sound with children, or with a number of waves other than one.
struct SoundRuntimeRecord {
  std::int32_t* members = nullptr;   // children's positions, then the waves'
  std::int32_t lastValue = -999999;  // the throttle value
  std::int32_t count = 0;
  std::int16_t available = 0;
  std::int16_t cursor = -1;
  std::int16_t blocked = 0;
  std::int16_t levelStamp = 1;
};

// A wave file name read from a pack that stays inside the pack's folder and the engine's
// directories: not empty, not absolute, and without "..", ':' or '\\'.
bool IsSafeWaveName(const char* name);

// The throttle value a simple sound keeps in its slot at load.
constexpr std::int32_t kThrottleAtLoad = -999999;

class DescriptorPack {
 public:
  // `sets` receives the pack's sets at load (none: they are not registered).
  explicit DescriptorPack(SetsRegistry* sets = nullptr);
  ~DescriptorPack();
  DescriptorPack(const DescriptorPack&) = delete;
  DescriptorPack& operator=(const DescriptorPack&) = delete;

  std::int32_t LoadPack(const char* path, std::int32_t deviceLevel);

  // A wave whose file name would lead out of the pack's folder gives kDescriptorNotFound and no
  // stream parameters.
  std::int32_t GetDataSourceInfo(std::int32_t position, DataSourceParams& params);
  std::int32_t GetDataSourceInfoByUid(std::int32_t uid, DataSourceParams& params);
  std::int32_t GetEmitterInfo(std::int32_t position, EmitterParams& params);
  // The item's rules with what it inherits (a sound's are read once, at load, and then copied
  // whole into `rules`).
  std::int32_t GetPlayRules(std::int32_t position, PlayRules& rules);
  // Whether GetPlayRules answers 0 for the item: its rules read and it is not hidden.
  bool IsVisible(std::int32_t position);
  // A sound's play rules with what it inherits, as read at load; null for other items and when
  // that read did not succeed (the rules are then read when asked).
  const PlayRules* SoundRules(std::int32_t position) const {
    const InheritedRules* entry = SoundEntry(position);
    return entry ? &entry->rules : nullptr;
  }
  std::int32_t GetChildren(const DescriptorLinkList& list, std::int32_t* uids, std::int32_t capacity);
  std::int32_t GetWaves(std::int32_t* uids, std::int32_t capacity);
  std::int32_t GetWaveCount() const { return playableWaves_; }
  std::int32_t GetGroupId(std::int32_t position);
  std::int32_t GetPriorityBankId(std::int32_t position);

  // Which wave a trigger of the sound plays: 0 with the wave's UID and the UID of the sound that
  // holds it; kDescriptorNotNow (both -1) when it does not play this time; another code otherwise
  // (the outputs untouched).
  std::int32_t Resolve(std::int32_t position, std::int32_t* waveUid, std::int32_t* holderUid);

  std::int32_t ApplyConfig();
  std::int32_t CreateGroups();
  std::int32_t CreatePriorityBanks();

  bool IsSetupPack();
  const char* GetPackName();
  std::int32_t GetExportedPackUid();

  std::int32_t GetPatchLevel() const { return patchLevel_; }
  void SetPatchLevel(std::int32_t level) { patchLevel_ = level; }
  bool IsVersioned() const { return versioned_; }
  std::int32_t GetLastError() const { return lastError_; }
  // The pack's name: the path it was loaded from.
  const char* GetName() const { return name_ ? name_ : ""; }

  std::int32_t GetSoundPosition(std::int32_t uid) const;
  // The position the pack's "sounds" table gives the name, or -1.
  std::int32_t FindSound(const char* name) const { return Named(soundsTable_, name); }
  const DescriptorNameTable* SoundsTable() const { return soundsTable_; }
  const DescriptorType* SoundType() const { return soundType_; }
  std::int32_t GetWavePosition(std::int32_t uid) const;
  std::int32_t GetUid(std::int32_t position) const { return sheet_ ? sheet_->GetUid(position) : -1; }
  DescriptorSheet* Sheet() const { return sheet_.get(); }
  std::int32_t SoundCount() const { return sounds_; }
  std::int32_t VisibleSoundCount() const { return visibleSounds_; }
  std::int32_t WaveCount() const { return waves_; }
  std::int32_t GroupCount() const { return groups_; }
  std::int32_t BankCount() const { return banks_; }

 private:
  // The error a query on a pack without a sheet gives.
  std::int32_t NoSheet() const;
  // Reads the item's ancestors (the farthest first) and then the item through the target.
  std::int32_t ReadInherited(std::int32_t position, void* destination, std::int32_t target);
  // The index of a sound among the sounds (they sit together in the sheet), or -1.
  std::int32_t SoundIndex(std::int32_t position) const {
    return soundType_ && position >= soundType_->firstPosition &&
                   position - soundType_->firstPosition < soundType_->itemCount
               ? position - soundType_->firstPosition
               : -1;
  }
  // The position of an item of a required name table, or -1.
  std::int32_t Named(const DescriptorNameTable* table, const char* name) const;
  std::int32_t CreateGroup(std::int32_t position, std::uint32_t parent, std::int32_t depth);
  std::int32_t CreateBank(std::int32_t position, std::int32_t parent, std::int32_t depth);
  std::int32_t CreateChildren(std::int32_t position, std::int32_t id, std::int32_t depth, bool banks);
  // The engine id cached in a group's or bank's slot, resolved by name on first use.
  std::int32_t CachedId(std::int32_t position, bool bank);
  bool IsFolder(std::int32_t position);
  std::int32_t ResolveAt(std::int32_t position, bool top, bool retry, std::int32_t* wave, std::int32_t* holder,
                         std::int32_t depth);
  // The member a record's playlist type picks (-1 for an unknown type).
  std::int32_t PickMember(SoundRuntimeRecord& record, const PlayRules& rules);
  void Drop();

  PellUnique<DescriptorSheet> sheet_;
  SetsRegistry* sets_;
  const DescriptorNameTable* config_ = nullptr;
  const DescriptorNameTable* default_ = nullptr;
  const DescriptorNameTable* master_ = nullptr;
  const DescriptorNameTable* soundsTable_ = nullptr;
  const DescriptorType* soundType_ = nullptr;
  const DescriptorType* waveType_ = nullptr;
  const DescriptorType* groupType_ = nullptr;
  const DescriptorType* bankType_ = nullptr;
  std::int32_t lastError_ = static_cast<std::int32_t>(0x80010000u);
  const char* name_ = nullptr;
  std::int32_t sounds_ = 0;
  std::int32_t visibleSounds_ = 0;
  std::int32_t waves_ = 0;
  std::int32_t playableWaves_ = 0;
  std::int32_t groups_ = 0;
  std::int32_t banks_ = 0;
  LinearAllocator memory_;
  // Per sound, its play rules with what it inherits and the read's result: the sheet does not
  // change once loaded, and every resolution reads them.
  struct InheritedRules {
    PlayRules rules;
    bool read = false;
    // The first wave of the rules' list, which a sound of one wave plays.
    std::uint32_t firstWaveCount = 0;
    std::int32_t firstWaveUid = -1;
    std::int32_t uid = -1;  // the sound's own
  };
  const InheritedRules* SoundEntry(std::int32_t position) const {
    const std::int32_t index = soundRules_ ? SoundIndex(position) : -1;
    return index >= 0 && soundRules_[index].read ? &soundRules_[index] : nullptr;
  }
  InheritedRules* soundRules_ = nullptr;
  std::int32_t patchLevel_ = 1;
  bool versioned_ = false;
  std::int32_t deviceLevel_ = 4;
};

}  // namespace pell
