/*
 * Turns requests about boosters into calls on the current booster manager, consumables table or
 * booster definition parser. The manager and the table are looked up inside each call that needs
 * them and no pointer is kept, so the service holds no state and can outlive either one. When the
 * one it needs is absent, commands do nothing and queries answer false or an empty list. Two
 * methods reach into the manager's active lists themselves: one to spend a spring charge, one to
 * replace a forced invincibility.
 */
#include "Boosters/BoosterControlService.h"

#include "Boosters/BoosterDef.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Entities/Chunks/GameEntityFactory.h"

namespace {
DataEntity* MakeBoosterDef(const EntityTemplate& entityTemplate) { return new BoosterDef(entityTemplate); }
}  // namespace

void RegisterBoosterRecordTypes() { GameEntityFactory::InstallRecordType("BoosterDef", &MakeBoosterDef); }

void BoosterControlService::Update(std::uint32_t ms) {
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->Update(ms);
}

bool BoosterControlService::HasActiveBooster(std::int32_t type) const {
  const BoosterMgr* boosters = BoosterMgr::Instance();
  return boosters && boosters->HasActiveBooster(type);
}

bool BoosterControlService::IsManualBooster(std::int32_t type) const {
  const ConsumablesDB* consumables = ConsumablesDB::Instance();
  const BoosterInfo* row = consumables ? consumables->GetBoosterInfo(type) : nullptr;
  return row && row->manualActivation;
}

std::vector<BoosterControl::Icon> BoosterControlService::SpawnableBoosterIcons() const {
  std::vector<Icon> icons;
  if (const ConsumablesDB* consumables = ConsumablesDB::Instance()) {
    for (std::int32_t type : consumables->GetSpawnable()) {
      const BoosterInfo* row = consumables->GetBoosterInfo(type);
      // A spawnable type without a row is left out, so the result can be shorter than the
      // spawnable list.
      if (row) icons.emplace_back(type, row->iconChunk);
    }
  }
  return icons;
}

bool BoosterControlService::ParseBoosterType(const kiv::String& text, std::int32_t& type) const {
  return BoosterDef::ParseBoosterType(text, type);
}

// The result tells whether the entity is a booster definition, not whether its type is known. A
// definition with a missing or unreadable type name still returns true, with type set to 8
// (kUnknown), so callers must check type as well.
bool BoosterControlService::SkillBoosterType(DataEntity& entity, std::int32_t& type) const {
  const BoosterDef* definition = kiv::Cast<BoosterDef>(&entity);
  if (!definition) return false;
  kiv::String name;
  if (entity.HasParamValue(BoosterDef::kParamBoosterType, 0)) entity.GetString(BoosterDef::kParamBoosterType, &name);
  BoosterDef::ParseBoosterType(name, type);
  return true;
}

void BoosterControlService::AddEquippedBooster(std::int32_t type, bool free) {
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->AddEquippedBooster(type, free);
}

// The duration counts only for a forced source; the manager ignores it for the others.
void BoosterControlService::ActivateBooster(std::int32_t type, std::int32_t source, float duration) {
  if (BoosterMgr* boosters = BoosterMgr::Instance())
    boosters->ActivateBooster(type, static_cast<std::uint8_t>(source), duration);
}

void BoosterControlService::UseSpringCharge() {
  BoosterMgr* boosters = BoosterMgr::Instance();
  if (!boosters) return;
  const auto found = boosters->Active().find(BoosterDef::kSpring);
  // The newest spring, at the back of the list, is the one that pays the charge.
  if (found == boosters->Active().end() || found->second.empty()) return;
  if (auto* spring = kiv::Cast<BoosterSpring>(found->second.back().get())) spring->UseCharge();
}

// The revive's forced invincibility, newest first, is stopped and started anew for the revive
// flight's invincibility time.
void BoosterControlService::RenewReviveInvincibility(float seconds) {
  BoosterMgr* boosters = BoosterMgr::Instance();
  if (!boosters) return;
  const auto found = boosters->Active().find(BoosterDef::kInvincible);
  if (found == boosters->Active().end()) return;
  for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
    Booster* booster = it->get();
    if (!kiv::IsKindOf<BoosterInvincible>(booster) || booster->params->source != BoosterMgr::kForced) continue;
    booster->Stop(true);
    boosters->ActivateBooster(BoosterDef::kInvincible, BoosterMgr::kForced, seconds);
    // The search must end here: the activation has just added to the list being walked, which can
    // invalidate the iterator.
    return;
  }
}

void BoosterControlService::StopBoosters(std::int32_t mode) {
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->StopBoosters(mode);
}

void BoosterControlService::SetBoostersEnabled(bool enabled) {
  BoosterMgr* boosters = BoosterMgr::Instance();
  if (!boosters) return;
  boosters->enabled = enabled;
  // While disabled the manager skips its updates. A zero-length update on enabling starts waiting
  // boosters and refreshes the timer at once, without taking any time from those already running.
  if (enabled) boosters->Update(0);
}

void BoosterControlService::ClearSkill() {
  if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->ClearSkill();
}
