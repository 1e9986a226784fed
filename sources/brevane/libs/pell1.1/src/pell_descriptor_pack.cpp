/*
 * Loads a descriptor sheet and answers queries about its waves, sounds, groups and banks by item
 * position. LoadPack must succeed first: it runs one pass to size a single block of runtime memory
 * and a second to fill it, hanging engine ids, member records or throttle values on the items'
 * slots. Queries read an item through its chain of parents, while sounds use the rules cached at
 * load. Resolve walks from a triggered sound down to one wave, changing cooldowns and playlist
 * state in those slots as it goes. ApplyConfig, CreateGroups and CreatePriorityBanks push the
 * pack's settings into the engine.
 */
#include "pell_descriptor_pack.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Truncate.h"

#include "pell.h"
#include "pell_clock.h"
#include "pell_descriptor_random.h"

namespace pell {

namespace {

constexpr const char* kFile = "pell_descriptor_pack";

// Rounds a byte count up to the next multiple of 4: 5 gives 8, and 8 stays 8.
std::int32_t Align4(std::size_t n) { return static_cast<std::int32_t>((n + 3) & ~static_cast<std::size_t>(3)); }

bool IsType(const DescriptorType* type, const char* name) { return type && PellEqualsIgnoreCase(type->name, name); }

// The decoder type a wave's file extension names: "wav" 1, "ogg" 2, "mpc" 3, "pln" 4, else -1.
std::int32_t DecoderTypeOf(const char* name) {
  // The last dot counts, so "a.b.ogg" is read as "ogg"; a name without a dot has no decoder.
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (!dot) return -1;
  const char* extensions[] = {"wav", "ogg", "mpc", "pln"};
  for (std::int32_t i = 0; i < 4; ++i) {
    if (PellEqualsIgnoreCase(dot + 1, extensions[i])) return i + 1;
  }
  return -1;
}

}  // namespace

bool IsSafeWaveName(const char* name) {
  if (!name || !name[0] || name[0] == '/' || std::strchr(name, ':') || std::strchr(name, '\\')) return false;
  // Checks the name one slash-separated part at a time, and a part is refused when it is exactly
  // "..": "a/../b.wav" fails, while "a/..b.wav" passes.
  for (const char* part = name; part;) {
    const char* end = std::strchr(part, '/');
    const std::size_t length = end ? static_cast<std::size_t>(end - part) : std::strlen(part);
    if (length == 2 && part[0] == '.' && part[1] == '.') return false;
    part = end ? end + 1 : nullptr;
  }
  return true;
}

DescriptorPack::DescriptorPack(SetsRegistry* sets) : sets_(sets) {}

DescriptorPack::~DescriptorPack() { Drop(); }

// Clears the pointers taken from the sheet or carved from memory_ together with their owners, so
// none outlives its storage. The counters, lastError_ and the patch level keep their values.
void DescriptorPack::Drop() {
  sheet_.reset();
  soundRules_ = nullptr;
  memory_.Release();
  name_ = nullptr;
  config_ = default_ = master_ = soundsTable_ = nullptr;
  soundType_ = waveType_ = groupType_ = bankType_ = nullptr;
}

// After a failed load this repeats that load's code, which is why LoadPack stores its failures in
// lastError_; with no error stored it falls back to 0x80000000.
std::int32_t DescriptorPack::NoSheet() const {
  return lastError_ != 0 ? lastError_ : static_cast<std::int32_t>(0x80000000u);
}

std::int32_t DescriptorPack::Named(const DescriptorNameTable* table, const char* name) const {
  return sheet_ && table ? sheet_->FindPosition(table, name) : -1;
}

// Needs a loaded sheet, as sheet_ is not checked here. The read's result is ignored: when nothing
// is written, the item counts as no folder.
bool DescriptorPack::IsFolder(std::int32_t position) {
  std::int32_t folder = 0;
  sheet_->ReadItem(position, &folder, kTargetFolder);
  return folder != 0;
}

// A null path is refused before Drop, so a pack that is already loaded stays usable, though
// lastError_ changes. Past that point the former pack is gone, whatever the outcome.
std::int32_t DescriptorPack::LoadPack(const char* path, std::int32_t deviceLevel) {
  if (!path) {
    lastError_ = kDescriptorNoPath;
    return lastError_;
  }
  Drop();
  // Drop leaves the counters alone, so they are zeroed here before the first pass adds to them.
  sounds_ = visibleSounds_ = waves_ = playableWaves_ = groups_ = banks_ = 0;
  deviceLevel_ = deviceLevel;
  sheet_ = PellMakeUnique<DescriptorSheet>(PELL_SITE(kFile, "LoadPack"), DescriptorTargets());
  if (!sheet_) {
    lastError_ = kDescriptorNoMemory;
    return lastError_;
  }
  // Drop does not touch lastError_, so the code stored here is what later queries return through
  // NoSheet.
  const auto fail = [this](std::int32_t code) {
    Drop();
    lastError_ = code;
    return code;
  };
  std::int32_t result = sheet_->Load(path);
  if (result != 0) return fail(result);
  DescriptorSheet& sheet = *sheet_;
  config_ = sheet.FindNameTable("config");
  default_ = sheet.FindNameTable("default");
  master_ = sheet.FindNameTable("master");
  soundsTable_ = sheet.FindNameTable("sounds");
  soundType_ = sheet.FindType("sound");
  waveType_ = sheet.FindType("wave");
  groupType_ = sheet.FindType("group");
  bankType_ = sheet.FindType("bank");
  // All eight are required. Later code relies on this and reads soundType_ and waveType_ without a
  // null check once a sheet is present.
  if (!config_ || !default_ || !master_ || !soundsTable_ || !soundType_ || !waveType_ || !groupType_ || !bankType_) {
    return fail(kDescriptorNoTarget);
  }

  // First pass: what the runtime memory must hold.
  const std::size_t pathLength = std::strlen(path) + 1;
  memory_.Reserve(Align4(pathLength), 4);
  const std::int32_t count = sheet.GetItemCount();
  for (std::int32_t p = 0; p < count; ++p) {
    const DescriptorType* type = sheet.GetItemType(p);
    if (type == soundType_) {
      ++sounds_;
      PlayRules rules;
      sheet.ReadItem(p, &rules, kTargetPlayRules);
      // Folder sounds count in sounds_ but not in visibleSounds_, and they get no runtime record.
      if (IsFolder(p)) continue;
      if (!rules.hidden) ++visibleSounds_;
      // The same test appears in the second pass and, as `simple`, in ResolveAt. The three must
      // agree, because it decides whether the slot holds a record pointer or a bare throttle
      // value.
      if (rules.childrenCount > 0 || rules.wavesCount != 1) {
        // Added in 64 bits so that two large 32-bit counts cannot wrap around and slip under the
        // limit below.
        const std::uint64_t members = static_cast<std::uint64_t>(rules.childrenCount) + rules.wavesCount;
        // The record's counters are 16-bit.
        if (members > 32767) return fail(kDescriptorDamaged);
        memory_.Reserve(static_cast<std::int32_t>(sizeof(SoundRuntimeRecord)), 8);
        // Four bytes per member position: 3 children and 2 waves take 20 bytes.
        memory_.Reserve(Align4(4 * members), 4);
      }
    } else if (type == waveType_) {
      ++waves_;
      if (!IsFolder(p)) ++playableWaves_;
    } else if (type == groupType_ || type == bankType_) {
      ++(type == groupType_ ? groups_ : banks_);
      // Room for one engine id, which the second pass sets to -1.
      memory_.Reserve(4, 8);
    }
  }
  // One entry per item of the sound type, folders included, so that SoundIndex can serve directly
  // as the array index.
  const std::int32_t soundItems = soundType_->itemCount;
  memory_.Reserve(static_cast<std::int32_t>(sizeof(InheritedRules)) * soundItems,
                  static_cast<std::int32_t>(alignof(InheritedRules)));
  if (!memory_.Allocate()) return fail(kDescriptorNoMemory);
  auto* name = static_cast<char*>(memory_.Carve(Align4(pathLength), 4));
  if (!name) return fail(kDescriptorNoMemory);
  std::memcpy(name, path, pathLength);
  name_ = name;
  auto* soundRules =
      static_cast<InheritedRules*>(memory_.Carve(static_cast<std::int32_t>(sizeof(InheritedRules)) * soundItems,
                                                 static_cast<std::int32_t>(alignof(InheritedRules))));
  // A null result is an error only when the pack has sound items; with none, zero bytes were asked
  // for.
  if (!soundRules && soundItems > 0) return fail(kDescriptorNoMemory);
  for (std::int32_t i = 0; i < soundItems; ++i) {
    // Carved memory is raw, so the entry is constructed in place before its fields are used.
    InheritedRules* entry = ::new (&soundRules[i]) InheritedRules();
    // A read that fails (no memory for the target's mapping) is tried again when asked.
    entry->read = ReadInherited(soundType_->firstPosition + i, &entry->rules, kTargetPlayRules) == 0;
    std::int32_t first = -1;
    // `first` stays -1 when the list yields no wave. ResolveAt therefore trusts firstWaveUid only
    // when firstWaveCount is 1.
    entry->firstWaveCount = entry->rules.waves.Positions(&first, 1);
    entry->firstWaveUid = sheet.GetUid(first);
    entry->uid = sheet.GetUid(soundType_->firstPosition + i);
  }
  // Published once every entry is filled; until then SoundEntry sees null and reports no cached
  // rules.
  soundRules_ = soundRules;

  // Second pass: ids, sets and sound records.
  const std::int32_t packUid = GetExportedPackUid();
  for (std::int32_t p = 0; p < count; ++p) {
    const DescriptorType* type = sheet.GetItemType(p);
    if (type == groupType_ || type == bankType_) {
      // -1 marks an id not looked up yet; CachedId replaces it on first use.
      auto* id = static_cast<std::int32_t*>(memory_.Carve(4, 8));
      if (!id) return fail(kDescriptorNoMemory);
      *id = -1;
      // "set" is not among the required types, so it is recognised by name, and a pack without
      // sets loads normally.
      sheet.SetSlot(p, reinterpret_cast<std::uintptr_t>(id));
    } else if (IsType(type, "set") && sets_) {
      if (IsFolder(p)) continue;
      SetDescription set;
      sheet.ReadItem(p, &set, kTargetSet);
      AddSet(*sets_, set, packUid);
      ReleaseSetDescription(set);
    } else if (type == soundType_ && !IsFolder(p)) {
      PlayRules rules;
      sheet.ReadItem(p, &rules, kTargetPlayRules);
      if (rules.childrenCount > 0 || rules.wavesCount != 1) {
        const std::uint32_t members = rules.childrenCount + rules.wavesCount;
        auto* record =
            static_cast<SoundRuntimeRecord*>(memory_.Carve(static_cast<std::int32_t>(sizeof(SoundRuntimeRecord)), 8));
        auto* positions = static_cast<std::int32_t*>(memory_.Carve(Align4(4ull * members), 4));
        if (!record || (members && !positions)) return fail(kDescriptorNoMemory);
        ::new (record) SoundRuntimeRecord();
        // Children go in first and waves directly after them. The count is what was really
        // written, which may be less than the rules announce.
        const std::uint32_t children = rules.children.Positions(positions, rules.childrenCount);
        const std::uint32_t waves = rules.waves.Positions(positions + children, members - children);
        record->members = positions;
        record->count = static_cast<std::int32_t>(children + waves);
        // Fits in 16 bits because the first pass refused sounds with more than 32767 members.
        record->available = static_cast<std::int16_t>(record->count);
        sheet.SetSlot(p, reinterpret_cast<std::uintptr_t>(record));
      } else {
        // A simple sound has no record, so its slot holds the number itself. Widening through
        // intptr_t keeps the sign, and ResolveAt narrows it back to -999999.
        sheet.SetSlot(p, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(kThrottleAtLoad)));
      }
    }
  }

  // The version decides whether sounds are checked against archive levels.
  PackVersionInfo version;
  result = sheet.ReadItem(Named(config_, "config"), &version, kTargetVersion);
  if (result != 0) return fail(result);
  patchLevel_ = 1;
  // Any one of the three tests is enough: 1.2.0 is not versioned, while 1.2.1, 1.3.0 and 2.0.0
  // are.
  versioned_ = version.major > 1 || version.minor > 2 || version.patch != 0;
  lastError_ = 0;
  return 0;
}

// Works by overwriting: the farthest ancestor is read first and the item last, so nearer values
// win. The first failing read ends it, leaving in the destination what earlier reads wrote.
std::int32_t DescriptorPack::ReadInherited(std::int32_t position, void* destination, std::int32_t target) {
  // The chain from the item up; a chain longer than the items holds a loop and is cut there.
  std::int32_t chain[64];
  std::int32_t depth = 0;
  for (std::int32_t p = position; p >= 0 && depth < 64 && depth <= sheet_->GetItemCount();
       p = sheet_->GetItemParent(p)) {
    chain[depth++] = p;
  }
  // With item 9 under 4 under 1, the chain is {9, 4, 1} and the reads run 1, 4, 9.
  for (std::int32_t i = depth - 1; i >= 0; --i) {
    if (i == 0 && target == kTargetPlayRules) {
      // Members and visibility are the item's own, never inherited.
      auto* rules = static_cast<PlayRules*>(destination);
      // Cleared just before the item's own read, after its ancestors have written their values;
      // clearing any earlier would let a parent's members show through.
      rules->children = {};
      rules->childrenCount = 0;
      rules->waves = {};
      rules->wavesCount = 0;
      rules->hidden = false;
    }
    const std::int32_t result = sheet_->ReadItem(chain[i], destination, target);
    if (result != 0) return result;
  }
  // The chain is empty when the position is negative, for example -1 from a failed name lookup.
  return depth == 0 ? kDescriptorNoItem : 0;
}

std::int32_t DescriptorPack::GetDataSourceInfo(std::int32_t position, DataSourceParams& params) {
  if (!sheet_) return NoSheet();
  const std::int32_t result = ReadInherited(position, &params, kTargetDataSource);
  if (result != 0) return result;
  params.streamType = 1;
  // The name comes from the pack's data, so it is checked before a caller can open it. A null or
  // empty name fails here too.
  if (!IsSafeWaveName(static_cast<const char*>(params.streamParameters))) {
    params.streamParameters = nullptr;
    params.decoderType = -1;
    return kDescriptorNotFound;
  }
  params.decoderType = DecoderTypeOf(static_cast<const char*>(params.streamParameters));
  params.decoderParameters = nullptr;
  params.userId = sheet_->GetUid(position);
  // With an unknown extension the name and userId are still filled in; the return code and a
  // decoderType of -1 tell the caller.
  return params.decoderType < 0 ? kDescriptorUnknownCodec : 0;
}

std::int32_t DescriptorPack::GetDataSourceInfoByUid(std::int32_t uid, DataSourceParams& params) {
  if (!sheet_) return NoSheet();
  return GetDataSourceInfo(GetWavePosition(uid), params);
}

std::int32_t DescriptorPack::GetEmitterInfo(std::int32_t position, EmitterParams& params) {
  if (!sheet_) return NoSheet();
  // Both fields are first read as sheet positions and then replaced by engine ids. Starting from
  // -1 makes an item that names no group or bank end up with 0, which CachedId returns for -1.
  params.group = -1;
  params.priorityBank = -1;
  const std::int32_t result = ReadInherited(position, &params, kTargetEmitter);
  if (result != 0) return result;
  params.group = GetGroupId(params.group);
  params.priorityBank = GetPriorityBankId(params.priorityBank);
  // reserved1 has two uses: after the read it is the position of the label holding the bus name,
  // or -1 for none, and on return it carries the item's UID.
  if (params.reserved1 != -1) {
    const char* bus = nullptr;
    params.busName = sheet_->ReadItem(params.reserved1, &bus, kTargetLabel) == 0 ? bus : nullptr;
  }
  params.reserved1 = sheet_->GetUid(position);
  return 0;
}

std::int32_t DescriptorPack::GetPlayRules(std::int32_t position, PlayRules& rules) {
  if (!sheet_) return NoSheet();
  // `rules` is filled in for a hidden sound as well; the return code alone says it is hidden.
  if (const PlayRules* cached = SoundRules(position)) {
    rules = *cached;
    return rules.hidden ? kDescriptorNoItem : 0;
  }
  const std::int32_t result = ReadInherited(position, &rules, kTargetPlayRules);
  if (result != 0) return result;
  return rules.hidden ? kDescriptorNoItem : 0;
}

bool DescriptorPack::IsVisible(std::int32_t position) {
  if (!sheet_) return false;
  if (const PlayRules* cached = SoundRules(position)) return !cached->hidden;
  PlayRules rules;
  return GetPlayRules(position, rules) == 0;
}

// The buffer first receives positions and is then converted to UIDs in place. The size check comes
// before any write, so an array that is too small is left untouched; a negative capacity counts as
// 0.
std::int32_t DescriptorPack::GetChildren(const DescriptorLinkList& list, std::int32_t* uids, std::int32_t capacity) {
  if (!sheet_) return NoSheet();
  const std::uint32_t count = list.Count();
  if (count > static_cast<std::uint32_t>(capacity < 0 ? 0 : capacity)) return kDescriptorArrayTooSmall;
  const std::uint32_t written = list.Positions(uids, count);
  for (std::uint32_t i = 0; i < written; ++i) uids[i] = sheet_->GetUid(uids[i]);
  return 0;
}

std::int32_t DescriptorPack::GetWaves(std::int32_t* uids, std::int32_t capacity) {
  if (!sheet_) return NoSheet();
  // playableWaves_ was counted at load with the same folder test as the loop below, so
  // GetWaveCount gives the capacity needed.
  if (playableWaves_ > capacity) return kDescriptorArrayTooSmall;
  std::int32_t n = 0;
  for (std::int32_t p = waveType_->firstPosition; p < waveType_->firstPosition + waveType_->itemCount; ++p) {
    if (!IsFolder(p) && n < capacity) uids[n++] = sheet_->GetUid(p);
  }
  return 0;
}

// Gives 0 for position -1 or an empty slot. An id that is still -1, because there is no engine,
// the read failed or the item has no name, is looked up again on the next call.
std::int32_t DescriptorPack::CachedId(std::int32_t position, bool bank) {
  if (!sheet_) return -1;
  auto* id = reinterpret_cast<std::int32_t*>(sheet_->GetSlot(position));
  if (position == -1 || !id) return 0;
  if (*id == -1) {
    PellEngine* engine = GetPellEngine();
    if (bank) {
      PriorityBankDesc desc;
      if (engine && sheet_->ReadItem(position, &desc, kTargetBank) == 0 && desc.name) {
        *id = engine->GetPriorityBankIndex(desc.name);
      }
    } else {
      GroupDesc desc;
      if (engine && sheet_->ReadItem(position, &desc, kTargetGroup) == 0 && desc.name) {
        *id = engine->GetGroupId(desc.name);
      }
    }
  }
  return *id;
}

std::int32_t DescriptorPack::GetGroupId(std::int32_t position) {
  // Only group items carry an id slot.
  if (sheet_ && position >= 0 && sheet_->GetItemType(position) != groupType_) return 0;
  return CachedId(position, false);
}

std::int32_t DescriptorPack::GetPriorityBankId(std::int32_t position) {
  // A group's slot also holds an id, but a group id, which must not be returned as a bank index.
  if (sheet_ && position >= 0 && sheet_->GetItemType(position) != bankType_) return 0;
  return CachedId(position, true);
}

std::int32_t DescriptorPack::ApplyConfig() {
  if (!sheet_) return NoSheet();
  if (!config_) return kDescriptorNoTarget;
  EngineParameters parameters;
  std::int32_t result = sheet_->ReadItem(Named(config_, "config"), &parameters, kTargetConfig);
  if (result != 0) return result;
  // Both items are read into the same structure, so what "enhanced3d" sets replaces what "config"
  // set.
  result = sheet_->ReadItem(Named(config_, "enhanced3d"), &parameters, kTargetConfig);
  if (result != 0) return result;
  // Levels 0 to 4 select an entry of the table just read; any other level keeps enhanced3d as it
  // is. This must follow both reads.
  if (deviceLevel_ >= 0 && deviceLevel_ <= 4) parameters.enhanced3d = parameters.enhanced3dByDeviceLevel[deviceLevel_];
  if (PellEngine* engine = GetPellEngine()) engine->SetParameters(parameters);
  return 0;
}

// Makes or updates one group, then its children through CreateChildren, so a parent's engine id
// exists before its children need it. Callers check the sheet first.
std::int32_t DescriptorPack::CreateGroup(std::int32_t position, std::uint32_t parent, std::int32_t depth) {
  // A children list that leads back into itself stops at the depth of the item count.
  if (depth > sheet_->GetItemCount()) return kDescriptorDamaged;
  GroupDesc desc;
  std::int32_t result = sheet_->ReadItem(position, &desc, kTargetGroup);
  if (result != 0) return result;
  // Set after the read so that nothing read from the sheet can replace it.
  desc.parent = parent;
  PellEngine* engine = GetPellEngine();
  if (!engine) return static_cast<std::int32_t>(0x80000000u);
  std::int32_t id = -1;
  // A group whose name the engine already knows is updated in place, so applying a pack again does
  // not add it twice.
  if (desc.name && engine->HasGroup(desc.name)) {
    engine->SetGroup(desc.name, desc);
    id = engine->GetGroupId(desc.name);
  } else {
    id = engine->AddGroup(desc);
  }
  return CreateChildren(position, id, depth, false);
}

std::int32_t DescriptorPack::CreateGroups() {
  if (!sheet_) return NoSheet();
  if (!master_) return kDescriptorNoTarget;
  const std::int32_t root = Named(master_, "master");
  if (root < 0) return kDescriptorNoItem;
  return CreateGroup(root, 0, 0);
}

// Follows the same steps as CreateGroup, except that an existing bank is updated by its index
// rather than by its name.
std::int32_t DescriptorPack::CreateBank(std::int32_t position, std::int32_t parent, std::int32_t depth) {
  if (depth > sheet_->GetItemCount()) return kDescriptorDamaged;
  PriorityBankDesc desc;
  desc.limitIndex = deviceLevel_;
  std::int32_t result = sheet_->ReadItem(position, &desc, kTargetBank);
  if (result != 0) return result;
  desc.parentIndex = parent;
  PellEngine* engine = GetPellEngine();
  if (!engine) return static_cast<std::int32_t>(0x80000000u);
  std::int32_t index = -1;
  if (desc.name && engine->HasPriorityBank(desc.name)) {
    index = engine->GetPriorityBankIndex(desc.name);
    engine->SetPriorityBank(index, desc);
  } else {
    index = engine->AddPriorityBank(desc);
  }
  return CreateChildren(position, index, depth, true);
}

std::int32_t DescriptorPack::CreateChildren(std::int32_t position, std::int32_t id, std::int32_t depth, bool banks) {
  // Each child is made with this item's engine id as its parent, stopping at the first error.
  DescriptorLinkList children;
  sheet_->ReadItem(position, &children, kTargetChildren);
  DescriptorCursor c(children.begin, children.end);
  // The list starts with a varint count, followed by one varint position per child. An item
  // without a list has a null `begin` and counts as childless.
  const std::uint32_t n = children.begin ? c.ReadVarint() : 0;
  for (std::uint32_t i = 0; i < n && !c.Failed(); ++i) {
    const auto child = static_cast<std::int32_t>(c.ReadVarint());
    const std::int32_t result =
        banks ? CreateBank(child, id, depth + 1) : CreateGroup(child, static_cast<std::uint32_t>(id), depth + 1);
    if (result != 0) return result;
  }
  return 0;
}

std::int32_t DescriptorPack::CreatePriorityBanks() {
  if (!sheet_) return NoSheet();
  if (!default_) return kDescriptorNoTarget;
  const std::int32_t root = Named(default_, "default");
  if (root < 0) return kDescriptorNoItem;
  return CreateBank(root, 0, 0);
}

// Takes two steps: the "config" item gives the position of the pack's own entry, and that entry
// gives its information. If either read fails, the answer is false.
bool DescriptorPack::IsSetupPack() {
  std::int32_t own = -1;
  PackInfo info;
  return sheet_ && sheet_->ReadItem(Named(config_, "config"), &own, kTargetExportedPack) == 0 &&
         sheet_->ReadItem(own, &info, kTargetPackInfo) == 0 && info.isSetupPack;
}

// The name stored inside the pack, unlike GetName, which returns the path it was loaded from.
const char* DescriptorPack::GetPackName() {
  std::int32_t own = -1;
  PackInfo info;
  if (!sheet_ || sheet_->ReadItem(Named(config_, "config"), &own, kTargetExportedPack) != 0 ||
      sheet_->ReadItem(own, &info, kTargetPackInfo) != 0) {
    return nullptr;
  }
  return info.name;
}

std::int32_t DescriptorPack::GetExportedPackUid() {
  std::int32_t own = -1;
  PackInfo info;
  if (!sheet_ || sheet_->ReadItem(Named(config_, "config"), &own, kTargetExportedPack) != 0 ||
      sheet_->ReadItem(own, &info, kTargetPackInfo) != 0) {
    return -1;
  }
  return sheet_->GetUid(own);
}

// ---- resolution ----

namespace {

// Clamps instead of wrapping: 3000000000 becomes 2147483647.
std::int32_t Saturate(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The codes that make ResolveAt try another member. Others, such as kDescriptorNotNow from a
// nested sound, are final.
bool Unavailable(std::int32_t code) {
  return code == kDescriptorArchiveAbove || code == kDescriptorNoArchive || code == kDescriptorDeviceTooLow;
}

}  // namespace

// The outputs are written on success, and as -1 for both kDescriptorNotNow and
// kDescriptorNoMembers. Either pointer may be null.
std::int32_t DescriptorPack::Resolve(std::int32_t position, std::int32_t* waveUid, std::int32_t* holderUid) {
  std::int32_t wave = -1;
  std::int32_t holder = -1;
  const std::int32_t result = ResolveAt(position, true, false, &wave, &holder, 0);
  if (result == 0 || result == kDescriptorNotNow || result == kDescriptorNoMembers) {
    if (waveUid) *waveUid = wave;
    if (holderUid) *holderUid = holder;
  }
  return result;
}

// For playlist type 0 the array has three zones: the pool up to available - blocked, then the
// blocked members up to `available`, then the history with the newest pick first. The caller must
// ensure a non-null array and a count above 0.
std::int32_t DescriptorPack::PickMember(SoundRuntimeRecord& r, const PlayRules& rules) {
  const std::int32_t count = r.count;
  // Every index stays inside the member array, also when the counters are inconsistent.
  const auto at = [count](std::int32_t i) { return std::clamp(i, 0, count - 1); };
  if (rules.playlistType == 0) {
    // Members blocked at another patch level may be playable now, so a change of level returns
    // them to the pool.
    if (r.levelStamp != patchLevel_) {
      r.blocked = 0;
      r.levelStamp = static_cast<std::int16_t>(patchLevel_);
    }
    // At least 1, so the remainder below never divides by zero.
    const std::int32_t n = std::max(r.available - r.blocked, 1);
    const std::int32_t i = at(static_cast<std::int32_t>(DescriptorRandom::Next() % static_cast<std::uint32_t>(n)));
    const std::int32_t pick = r.members[i];
    // Moves the pick to the end of the pool, so that lowering `available` turns it into the newest
    // history entry when nothing is blocked.
    std::swap(r.members[i], r.members[at(n - 1)]);
    r.available = static_cast<std::int16_t>(std::max(r.available - 1, 0));
    std::int32_t window = rules.penalty;
    if (r.blocked >= 1) {
      // With blocked members in between, the pick trades places with the last of them. From C B A
      // X, with A picked and X blocked, this gives C B X A.
      std::swap(r.members[at(std::max(r.available - r.blocked, 0))], r.members[at(r.available)]);
      const std::int32_t o = count - r.blocked;
      if (rules.penalty >= count - 1 && o > 1) {
        window = o - 1;
      } else {
        // Scales the penalty to the members not blocked, rounding up: 10 members, 4 of them
        // blocked and a penalty of 3 give (3 * 6 - 1) / 10 + 1 = 2.
        window = rules.penalty != 0 && o > 1 && count != 0
                     ? Saturate((static_cast<std::int64_t>(rules.penalty) * o - 1) / count + 1)
                     : 0;
        if (o >= 2 && window > o - 2) window = o - 2;
      }
    }
    // With A B C and a penalty of 1, picking A gives C B | A. Picking C next makes the history two
    // long, so A returns to the pool: B A | C. A penalty of 0 returns the pick at once.
    if (count - r.available > window || r.available - r.blocked <= 0) {
      // The oldest of the history goes back into the pool.
      const std::int32_t k = at(std::max(r.available - r.blocked, 0));
      const std::int32_t last = r.members[count - 1];
      // Shifts the blocked members and the rest of the history up one place to open a gap at the
      // end of the pool.
      for (std::int32_t j = count - 1; j > k; --j) r.members[j] = r.members[j - 1];
      r.members[k] = last;
      r.available = static_cast<std::int16_t>(std::min<std::int32_t>(r.available + 1, count));
    }
    return pick;
  }
  if (rules.playlistType == 1 || rules.playlistType == 2) {
    // Types 1 and 2 differ only in the starting point; both then go in order and wrap around. With
    // 3 members, a type 2 start at 2 plays 2, 0, 1.
    if (r.cursor < 0) {
      r.cursor = static_cast<std::int16_t>(
          rules.playlistType == 2 ? DescriptorRandom::Next() % static_cast<std::uint32_t>(std::max(count, 1)) : 0);
    }
    if (r.cursor >= count) r.cursor = 0;
    return r.members[r.cursor++];
  }
  return -1;
}

// Checks availability, then cooldown and probability, then picks a member and recurses if it is a
// sound. `top` is true for the triggered sound; `retry` means cooldown and probability were
// already settled for this trigger.
std::int32_t DescriptorPack::ResolveAt(std::int32_t p, bool top, bool retry, std::int32_t* wave, std::int32_t* holder,
                                       std::int32_t depth) {
  if (!sheet_) return NoSheet();
  // Sounds that hold each other in a loop are cut at the depth of the item count.
  if (depth > sheet_->GetItemCount()) return kDescriptorDamaged;
  if (SoundIndex(p) < 0) return kDescriptorNoItem;
  PlayRules read;
  const InheritedRules* cached = SoundEntry(p);
  std::int32_t result = cached ? 0 : ReadInherited(p, &read, kTargetPlayRules);
  if (result != 0) return result;
  const PlayRules& rules = cached ? cached->rules : read;
  // Applies to the triggered sound alone; a hidden sound can still be played as a member of
  // another.
  if (top && rules.hidden) return kDescriptorNoItem;
  if (deviceLevel_ < rules.minDeviceLevel) return kDescriptorDeviceTooLow;
  if (versioned_ && rules.archive == 0) return kDescriptorNoArchive;
  // An archive of 3 at patch level 2 is refused here, and becomes available once SetPatchLevel
  // raises the level to 3.
  if (versioned_ && rules.archive > patchLevel_) return kDescriptorArchiveAbove;
  const bool simple = rules.childrenCount == 0 && rules.wavesCount == 1;
  auto* record = simple ? nullptr : reinterpret_cast<SoundRuntimeRecord*>(sheet_->GetSlot(p));
  if (!simple && !record) return kDescriptorNoRecord;
  std::int64_t value =
      simple ? static_cast<std::int32_t>(static_cast<std::intptr_t>(sheet_->GetSlot(p))) : record->lastValue;
  bool plays = true;
  if (!retry) {
    const float maximum = std::max(rules.maxCooldown, rules.cooldown);
    if (rules.cooldownType == 1) {
      // Type 1 counts triggers. With cooldown and maximum both 2, the first trigger plays and
      // leaves 1, the next brings it to 0 and is refused, and the third plays again.
      if (value < 0) value = 0;
      --value;
      if (value >= 0) {
        plays = false;
      } else {
        const std::int64_t lo = kiv::TruncateToInt32(static_cast<double>(rules.cooldown) + 0.5);
        const std::int64_t hi = kiv::TruncateToInt32(static_cast<double>(maximum) + 0.5);
        value += lo + (hi == lo ? 0
                                : DescriptorRandom::Next() %
                                      static_cast<std::uint64_t>(std::max<std::int64_t>(hi - lo + 1, 1)));
      }
    } else if (maximum != 0) {
      PellEngine* engine = GetPellEngine();
      const double start = engine ? engine->GetStartTime() : 0.0;
      const std::int64_t now = kiv::TruncateToInt32((PellGetTime() - start) * 1000.0);
      // Otherwise the value is the time in milliseconds, counted from the engine's start, that
      // must pass before the next play. A cooldown of 2 with a maximum of 4 and a roll of 500
      // gives now + 3000.
      if (now > value) {
        const float spread =
            static_cast<float>(DescriptorRandom::Next() % 1001u) / 1000.0f * (maximum - rules.cooldown);
        value = now + kiv::TruncateToInt32(static_cast<double>(1000.0f * (rules.cooldown + spread)));
      } else {
        plays = false;
      }
    }
    // A probability of 30 plays on rolls 0 to 29. The cooldown has already been advanced, so a
    // trigger lost here still starts it.
    if (plays && rules.probability < 100 &&
        DescriptorRandom::Next() % 100u >= static_cast<std::uint32_t>(std::max(rules.probability, 0))) {
      plays = false;
    }
  }
  if (simple) {
    // Stored before the refusal is returned, because a refused trigger must count down too.
    sheet_->SetSlot(p, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(Saturate(value))));
    if (!plays) {
      *wave = *holder = -1;
      return kDescriptorNotNow;
    }
    if (cached) {
      if (cached->firstWaveCount != 1) return kDescriptorNoRecord;
      *wave = cached->firstWaveUid;
      *holder = cached->uid;
      return 0;
    }
    std::int32_t first = -1;
    if (rules.waves.Positions(&first, 1) != 1) return kDescriptorNoRecord;
    *wave = sheet_->GetUid(first);
    *holder = sheet_->GetUid(p);
    return 0;
  }
  record->lastValue = Saturate(value);
  if (!plays) {
    *wave = *holder = -1;
    return kDescriptorNotNow;
  }
  if (record->count <= 0) {
    *wave = *holder = -1;
    return kDescriptorNoMembers;
  }
  if (!record->members) return kDescriptorNoRecord;
  const std::int32_t pick = PickMember(*record, rules);
  const DescriptorType* type = sheet_->GetItemType(pick);
  if (type == waveType_) {
    *wave = sheet_->GetUid(pick);
    *holder = sheet_->GetUid(p);
    return 0;
  }
  if (type != soundType_) return kDescriptorBadVersion;
  // The member is resolved as a fresh trigger, so its own cooldown and probability apply.
  result = ResolveAt(pick, false, false, wave, holder, depth + 1);
  if (!Unavailable(result)) return result;
  ++record->blocked;
  // The refused pick is normally the newest history entry. Raising `available` along with
  // `blocked` moves it into the blocked zone and leaves the pool as it was.
  if (record->available >= 0 && record->available < record->count && record->members[record->available] == pick) {
    ++record->available;
  }
  // For ordered playlists `blocked` merely counts failed tries and starts afresh with each
  // trigger. In type 0 it persists until the patch level changes.
  if (!retry && rules.playlistType != 0) record->blocked = 0;
  // Tries again without a second cooldown or probability check. The last refusal is returned once
  // `blocked` reaches the member count.
  if (record->blocked < record->count) return ResolveAt(p, top, true, wave, holder, depth + 1);
  return result;
}

std::int32_t DescriptorPack::GetSoundPosition(std::int32_t uid) const {
  return sheet_ ? sheet_->GetPosition(uid, soundType_) : -1;
}

std::int32_t DescriptorPack::GetWavePosition(std::int32_t uid) const {
  return sheet_ ? sheet_->GetPosition(uid, waveType_) : -1;
}

}  // namespace pell
