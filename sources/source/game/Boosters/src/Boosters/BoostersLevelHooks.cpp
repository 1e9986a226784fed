/*
 * Fills the callback tables of the level, character, collectible and game mode libraries with
 * functions that forward to the booster manager and the consumables table. The functions look
 * these instances up when they are called, so neither has to exist at installation. A call that
 * finds its instance gone does nothing, or answers false or an empty list.
 */
#include "Boosters/BoostersLevelHooks.h"

#include "Boosters/BoosterDef.h"
#include "Boosters/BoosterMgr.h"
#include "Boosters/ConsumablesDB.h"
#include "Characters/AbilitiesMgr.h"
#include "Characters/AbilityReviveFlight.h"
#include "Characters/Character.h"
#include "Characters/CharacterDef.h"
#include "Characters/CharactersHooks.h"
#include "Characters/NewAbilityDef.h"
#include "Entities/Chunks/GameEntityFactory.h"
#include "Entities/Collectibles/CollectiblesHooks.h"
#include "GameLevel/LevelHooks.h"
#include "GameModes/GameModesHooks.h"

namespace {
DataEntity* MakeBoosterDef(const EntityTemplate& entityTemplate) { return new BoosterDef(entityTemplate); }

// The revive's forced invincibility, newest first, is stopped and started anew for the revive
// flight's invincibility time.
void RenewReviveInvincibility(Character& character) {
  BoosterMgr* boosters = BoosterMgr::Instance();
  if (!boosters) return;
  const auto found = boosters->Active().find(BoosterDef::kInvincible);
  if (found == boosters->Active().end()) return;
  for (auto it = found->second.rbegin(); it != found->second.rend(); ++it) {
    Booster* booster = it->get();
    // Only a forced invincibility is renewed; one started from a button, the queue or a grant is
    // passed over and keeps its remaining time.
    if (!kiv::IsKindOf<BoosterInvincible>(booster) || booster->params->source != BoosterMgr::kForced) continue;
    // Stays 0 when the character has no revive flight ability with a definition. A forced start
    // with 0 runs untimed, so the new booster then lasts until something stops it.
    float seconds = 0.0f;
    const std::shared_ptr<Ability> revive =
        character.abilities ? character.abilities->GetAbility(AbilityKind::ReviveFlight) : nullptr;
    if (revive && kiv::IsKindOf<AbilityReviveFlight>(revive.get()) && revive->GetDefinition())
      seconds = revive->GetDefinition()->reviveFlightInvincibilityTime;
    booster->Stop(true);
    boosters->ActivateBooster(BoosterDef::kInvincible, BoosterMgr::kForced, seconds);
    // The stop and the new start can both change the list being walked, or erase its entry, so the
    // loop must not go on after them.
    return;
  }
}
}  // namespace

void InstallBoostersLevelHooks() {
  GameEntityFactory::InstallRecordType("BoosterDef", &MakeBoosterDef);
  // The answer says whether the entity is a booster definition, not whether its type name was
  // understood: a definition without the parameter parses an empty name and still answers true.
  CharacterDef::SkillResolverHook() = [](DataEntity& entity, std::int32_t& type) {
    const BoosterDef* definition = kiv::Cast<BoosterDef>(&entity);
    if (!definition) return false;
    kiv::String name;
    if (entity.HasParamValue(BoosterDef::kParamBoosterType, 0)) entity.GetString(BoosterDef::kParamBoosterType, &name);
    BoosterDef::ParseBoosterType(name, type);
    return true;
  };

  LevelHooks& level = LevelHooks::Instance();
  level.hasActiveBooster = [](std::int32_t type) {
    const BoosterMgr* boosters = BoosterMgr::Instance();
    return boosters && boosters->HasActiveBooster(type);
  };
  level.updateBoosters = [](std::uint32_t ms) {
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->Update(ms);
  };

  CollectiblesHooks& hooks = CollectiblesHooks::Instance();
  hooks.isManualBooster = [](std::int32_t type) {
    const ConsumablesDB* consumables = ConsumablesDB::Instance();
    const BoosterInfo* row = consumables ? consumables->GetBoosterInfo(type) : nullptr;
    return row && row->manualActivation;
  };
  hooks.spawnableBoosterIcons = [] {
    std::vector<CollectiblesHooks::BoosterIcon> icons;
    if (const ConsumablesDB* consumables = ConsumablesDB::Instance()) {
      // A type that the table lists twice as spawnable gives two icons here.
      for (std::int32_t type : consumables->GetSpawnable()) {
        const BoosterInfo* row = consumables->GetBoosterInfo(type);
        if (row) icons.emplace_back(type, row->iconChunk);
      }
    }
    return icons;
  };
  hooks.parseBoosterType = [](const kiv::String& text, std::int32_t& type) {
    return BoosterDef::ParseBoosterType(text, type);
  };
  hooks.addEquippedBooster = [](std::int32_t type, bool free) {
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->AddEquippedBooster(type, free);
  };
  // The source arrives as a plain integer and is narrowed to a byte, so callers must pass one of
  // the ActivationSource values, 1 to 5.
  hooks.activateBooster = [](std::int32_t type, std::int32_t source, float duration) {
    if (BoosterMgr* boosters = BoosterMgr::Instance())
      boosters->ActivateBooster(type, static_cast<std::uint8_t>(source), duration);
  };

  CharactersHooks& characters = CharactersHooks::Instance();
  characters.useSpringCharge = [](Character&) {
    BoosterMgr* boosters = BoosterMgr::Instance();
    if (!boosters) return;
    const auto found = boosters->Active().find(BoosterDef::kSpring);
    if (found == boosters->Active().end() || found->second.empty()) return;
    // The charge comes off the newest spring. Using the last one ends the booster, so the pointer
    // must not be used after the call.
    if (auto* spring = kiv::Cast<BoosterSpring>(found->second.back().get())) spring->UseCharge();
  };
  characters.renewReviveInvincibility = &RenewReviveInvincibility;
  characters.stopBoosters = [](std::int32_t mode) {
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->StopBoosters(mode);
  };
  characters.setBoostersEnabled = [](bool enabled) {
    BoosterMgr* boosters = BoosterMgr::Instance();
    if (!boosters) return;
    boosters->enabled = enabled;
    // Updates at once without adding any time; the flag is set first so that this update already
    // sees it.
    if (enabled) boosters->Update(0);
  };

  // Drops only the manager's hold on the chosen skill; registered prototypes and running boosters
  // stay.
  GameModesHooks::Instance().clearBoosterSkill = [] {
    if (BoosterMgr* boosters = BoosterMgr::Instance()) boosters->ClearSkill();
  };
}
