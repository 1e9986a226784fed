#include "pell_descriptor_pack.h"

#include <cstring>

#include "pell.h"

namespace pell {

namespace {

constexpr const char* kFile = "pell_descriptor_pack";

std::int32_t Align4(std::size_t n) { return static_cast<std::int32_t>((n + 3) & ~static_cast<std::size_t>(3)); }

bool IsType(const DescriptorType* type, const char* name) { return type && PellEqualsIgnoreCase(type->name, name); }

// The decoder type a wave's file extension names: "wav" 1, "ogg" 2, "mpc" 3, "pln" 4, else -1.
std::int32_t DecoderTypeOf(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (!dot) return -1;
  const char* extensions[] = {"wav", "ogg", "mpc", "pln"};
  for (std::int32_t i = 0; i < 4; ++i) {
    if (PellEqualsIgnoreCase(dot + 1, extensions[i])) return i + 1;
  }
  return -1;
}

}  // namespace

DescriptorPack::DescriptorPack(SetsRegistry* sets) : sets_(sets) {}

DescriptorPack::~DescriptorPack() { Drop(); }

void DescriptorPack::Drop() {
  sheet_.reset();
  memory_.Release();
  name_ = nullptr;
  config_ = default_ = master_ = soundsTable_ = nullptr;
  soundType_ = waveType_ = groupType_ = bankType_ = nullptr;
}

std::int32_t DescriptorPack::NoSheet() const {
  return lastError_ != 0 ? lastError_ : static_cast<std::int32_t>(0x80000000u);
}

std::int32_t DescriptorPack::Named(const DescriptorNameTable* table, const char* name) const {
  return sheet_ && table ? sheet_->FindPosition(table, name) : -1;
}

bool DescriptorPack::IsFolder(std::int32_t position) {
  std::int32_t folder = 0;
  sheet_->ReadItem(position, &folder, kTargetFolder);
  return folder != 0;
}

std::int32_t DescriptorPack::LoadPack(const char* path, std::int32_t device_level) {
  if (!path) {
    lastError_ = kDescriptorNoPath;
    return lastError_;
  }
  Drop();
  sounds_ = visibleSounds_ = waves_ = playableWaves_ = groups_ = banks_ = 0;
  deviceLevel_ = device_level;
  sheet_ = PellMakeUnique<DescriptorSheet>(PELL_SITE(kFile, "LoadPack"), DescriptorTargets());
  if (!sheet_) {
    lastError_ = kDescriptorNoMemory;
    return lastError_;
  }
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
  if (!config_ || !default_ || !master_ || !soundsTable_ || !soundType_ || !waveType_ || !groupType_ || !bankType_) {
    return fail(kDescriptorNoTarget);
  }

  // First pass: what the runtime memory must hold.
  const std::size_t path_length = std::strlen(path) + 1;
  memory_.Reserve(Align4(path_length), 4);
  const std::int32_t count = sheet.GetItemCount();
  for (std::int32_t p = 0; p < count; ++p) {
    const DescriptorType* type = sheet.GetItemType(p);
    if (type == soundType_) {
      ++sounds_;
      PlayRules rules;
      sheet.ReadItem(p, &rules, kTargetPlayRules);
      if (IsFolder(p)) continue;
      if (!rules.hidden) ++visibleSounds_;
      if (rules.childrenCount > 0 || rules.wavesCount != 1) {
        const std::uint64_t members = static_cast<std::uint64_t>(rules.childrenCount) + rules.wavesCount;
        if (members > static_cast<std::uint64_t>(INT32_MAX / 4)) return fail(kDescriptorDamaged);
        memory_.Reserve(static_cast<std::int32_t>(sizeof(SoundRuntimeRecord)), 8);
        memory_.Reserve(Align4(4 * members), 4);
      }
    } else if (type == waveType_) {
      ++waves_;
      if (!IsFolder(p)) ++playableWaves_;
    } else if (type == groupType_ || type == bankType_) {
      ++(type == groupType_ ? groups_ : banks_);
      memory_.Reserve(4, 8);
    }
  }
  if (!memory_.Allocate()) return fail(kDescriptorNoMemory);
  auto* name = static_cast<char*>(memory_.Carve(Align4(path_length), 4));
  if (!name) return fail(kDescriptorNoMemory);
  std::memcpy(name, path, path_length);
  name_ = name;

  // Second pass: ids, sets and sound records.
  const std::int32_t pack_uid = GetExportedPackUid();
  for (std::int32_t p = 0; p < count; ++p) {
    const DescriptorType* type = sheet.GetItemType(p);
    if (type == groupType_ || type == bankType_) {
      auto* id = static_cast<std::int32_t*>(memory_.Carve(4, 8));
      if (!id) return fail(kDescriptorNoMemory);
      *id = -1;
      sheet.SetSlot(p, reinterpret_cast<std::uintptr_t>(id));
    } else if (IsType(type, "set") && sets_) {
      if (IsFolder(p)) continue;
      SetDescription set;
      sheet.ReadItem(p, &set, kTargetSet);
      AddSet(*sets_, set, pack_uid);
      ReleaseSetDescription(set);
    } else if (type == soundType_ && !IsFolder(p)) {
      PlayRules rules;
      sheet.ReadItem(p, &rules, kTargetPlayRules);
      if (rules.childrenCount > 0 || rules.wavesCount != 1) {
        const std::uint32_t members = rules.childrenCount + rules.wavesCount;
        auto* record = static_cast<SoundRuntimeRecord*>(memory_.Carve(static_cast<std::int32_t>(sizeof(SoundRuntimeRecord)), 8));
        auto* positions = static_cast<std::int32_t*>(memory_.Carve(Align4(4ull * members), 4));
        if (!record || (members && !positions)) return fail(kDescriptorNoMemory);
        ::new (record) SoundRuntimeRecord();
        const std::uint32_t children = rules.children.Positions(positions, rules.childrenCount);
        const std::uint32_t waves = rules.waves.Positions(positions + children, members - children);
        record->members = positions;
        record->count = static_cast<std::int32_t>(children + waves);
        record->available = static_cast<std::int16_t>(record->count);
        sheet.SetSlot(p, reinterpret_cast<std::uintptr_t>(record));
      } else {
        sheet.SetSlot(p, static_cast<std::uintptr_t>(static_cast<std::intptr_t>(kThrottleAtLoad)));
      }
    }
  }

  // The version decides whether sounds are checked against archive levels.
  PackVersionInfo version;
  result = sheet.ReadItem(Named(config_, "config"), &version, kTargetVersion);
  if (result != 0) return fail(result);
  patchLevel_ = 1;
  versioned_ = version.major > 1 || version.minor > 2 || version.patch != 0;
  lastError_ = 0;
  return 0;
}

std::int32_t DescriptorPack::ReadInherited(std::int32_t position, void* destination, std::int32_t target) {
  // The chain from the item up; a chain longer than the items holds a loop and is cut there.
  std::int32_t chain[64];
  std::int32_t depth = 0;
  for (std::int32_t p = position; p >= 0 && depth < 64 && depth <= sheet_->GetItemCount(); p = sheet_->GetItemParent(p)) {
    chain[depth++] = p;
  }
  for (std::int32_t i = depth - 1; i >= 0; --i) {
    if (i == 0 && target == kTargetPlayRules) {
      // Members and visibility are the item's own, never inherited.
      auto* rules = static_cast<PlayRules*>(destination);
      rules->children = {};
      rules->childrenCount = 0;
      rules->waves = {};
      rules->wavesCount = 0;
      rules->hidden = false;
    }
    const std::int32_t result = sheet_->ReadItem(chain[i], destination, target);
    if (result != 0) return result;
  }
  return depth == 0 ? kDescriptorNoItem : 0;
}

std::int32_t DescriptorPack::GetDataSourceInfo(std::int32_t position, DataSourceParams& params) {
  if (!sheet_) return NoSheet();
  const std::int32_t result = ReadInherited(position, &params, kTargetDataSource);
  if (result != 0) return result;
  params.streamType = 1;
  params.decoderType = DecoderTypeOf(static_cast<const char*>(params.streamParameters));
  params.decoderParameters = nullptr;
  params.userId = sheet_->GetUid(position);
  return params.decoderType < 0 ? kDescriptorUnknownCodec : 0;
}

std::int32_t DescriptorPack::GetDataSourceInfoByUid(std::int32_t uid, DataSourceParams& params) {
  if (!sheet_) return NoSheet();
  return GetDataSourceInfo(GetWavePosition(uid), params);
}

std::int32_t DescriptorPack::GetEmitterInfo(std::int32_t position, EmitterParams& params) {
  if (!sheet_) return NoSheet();
  params.group = -1;
  params.priorityBank = -1;
  const std::int32_t result = ReadInherited(position, &params, kTargetEmitter);
  if (result != 0) return result;
  params.group = GetGroupId(params.group);
  params.priorityBank = GetPriorityBankId(params.priorityBank);
  if (params.reserved1 != -1) {
    const char* bus = nullptr;
    params.busName = sheet_->ReadItem(params.reserved1, &bus, kTargetLabel) == 0 ? bus : nullptr;
  }
  params.reserved1 = sheet_->GetUid(position);
  return 0;
}

std::int32_t DescriptorPack::GetPlayRules(std::int32_t position, PlayRules& rules) {
  if (!sheet_) return NoSheet();
  const std::int32_t result = ReadInherited(position, &rules, kTargetPlayRules);
  if (result != 0) return result;
  return rules.hidden ? kDescriptorNoItem : 0;
}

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
  if (playableWaves_ > capacity) return kDescriptorArrayTooSmall;
  std::int32_t n = 0;
  for (std::int32_t p = waveType_->firstPosition; p < waveType_->firstPosition + waveType_->itemCount; ++p) {
    if (!IsFolder(p) && n < capacity) uids[n++] = sheet_->GetUid(p);
  }
  return 0;
}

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
  if (sheet_ && position >= 0 && sheet_->GetItemType(position) != bankType_) return 0;
  return CachedId(position, true);
}

std::int32_t DescriptorPack::ApplyConfig() {
  if (!sheet_) return NoSheet();
  if (!config_) return kDescriptorNoTarget;
  EngineParameters parameters;
  std::int32_t result = sheet_->ReadItem(Named(config_, "config"), &parameters, kTargetConfig);
  if (result != 0) return result;
  result = sheet_->ReadItem(Named(config_, "enhanced3d"), &parameters, kTargetConfig);
  if (result != 0) return result;
  if (deviceLevel_ >= 0 && deviceLevel_ <= 4) parameters.enhanced3d = parameters.enhanced3dByDeviceLevel[deviceLevel_];
  if (PellEngine* engine = GetPellEngine()) engine->SetParameters(parameters);
  return 0;
}

std::int32_t DescriptorPack::CreateGroup(std::int32_t position, std::uint32_t parent, std::int32_t depth) {
  // A children list that leads back into itself stops at the depth of the item count.
  if (depth > sheet_->GetItemCount()) return kDescriptorDamaged;
  GroupDesc desc;
  std::int32_t result = sheet_->ReadItem(position, &desc, kTargetGroup);
  if (result != 0) return result;
  desc.parent = parent;
  PellEngine* engine = GetPellEngine();
  if (!engine) return static_cast<std::int32_t>(0x80000000u);
  std::int32_t id = -1;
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
  const std::uint32_t n = children.begin ? c.ReadVarint() : 0;
  for (std::uint32_t i = 0; i < n && !c.Failed(); ++i) {
    const auto child = static_cast<std::int32_t>(c.ReadVarint());
    const std::int32_t result = banks ? CreateBank(child, id, depth + 1)
                                      : CreateGroup(child, static_cast<std::uint32_t>(id), depth + 1);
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

bool DescriptorPack::IsSetupPack() {
  std::int32_t own = -1;
  PackInfo info;
  return sheet_ && sheet_->ReadItem(Named(config_, "config"), &own, kTargetExportedPack) == 0 &&
         sheet_->ReadItem(own, &info, kTargetPackInfo) == 0 && info.isSetupPack;
}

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

std::int32_t DescriptorPack::GetSoundPosition(std::int32_t uid) const {
  return sheet_ ? sheet_->GetPosition(uid, soundType_) : -1;
}

std::int32_t DescriptorPack::GetWavePosition(std::int32_t uid) const {
  return sheet_ ? sheet_->GetPosition(uid, waveType_) : -1;
}

}  // namespace pell
