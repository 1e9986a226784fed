#pragma once
// RewardsManager: the reward packs and reward pools that missions, gifts and events grant from, by
// name. The manager start-up creates it once and lets it read the rewards database
// ("vexilrewards"); an online game configuration may then replace packs and pools from its
// sections "reward_packs" and "reward_pools". It also turns a list of granted rewards into the
// notices the player sees: a character reveal pop-up per character card and one reward list
// pop-up for the rest, made by the game's screens it is handed. It is a level manager in form only:
// no level ever lists it.
#include <cstdint>
#include <memory>
#include <vector>

#include <json/value.h>
#include <pugixml.hpp>

#include "GameLevel/LevelManagerBase.h"
#include "Profile/LevelRunInfo.h"
#include "Rewards/RewardPack.h"
#include "core/KivString.h"

class RunScreens;

class RewardsManager : public LevelManagerBase {
  DECLARE_TYPE_IDENTITY(RewardsManager, "RewardsManager", LevelManagerBase)
 public:
  // The notices open on the pop-up layer: the character reveals first (the higher priority), then
  // the list of the other rewards.
  static constexpr std::int32_t kRevealPriority = 15;
  static constexpr std::int32_t kRewardListPriority = 14;
  static constexpr std::int32_t kNoticeLayer = 2;
  // Granted rewards of this kind (character cards) get a reveal pop-up each.
  static constexpr std::int32_t kCharacterCardKind = 2;

  // The screens make the notices; they outlive the manager.
  explicit RewardsManager(RunScreens& screens);
  ~RewardsManager() override;
  RewardsManager(const RewardsManager&) = delete;
  RewardsManager& operator=(const RewardsManager&) = delete;
  // The manager while it lives; null otherwise.
  static RewardsManager* Instance();

  // Never listed by a level, so this does nothing.
  void OnPostInit() override {}

  // Appends a pack for each element of "packs" under the document's root element, from the first
  // one named "pack" on (named by its "name" attribute, its items read in order), then a pool for
  // each element of "pools" from the first one named "pool" on. Nothing is merged or removed.
  void LoadXml(const pugi::xml_document& document);
  // The "reward_packs" section of an online configuration: acts only on an array or null (any
  // other value is ignored with an error line). Each element that is an object with a text "name"
  // replaces the items of the first pack of that name (ASCII case ignored) or appends a new pack;
  // an element of another shape is skipped with an error line. A pack is read whole before it
  // replaces the one it names, so a skipped element leaves that pack as it was.
  void LoadPacksJson(const Json::Value& section);
  // The same for "reward_pools".
  void LoadPoolsJson(const Json::Value& section);

  // The first pack or pool of that name in load order (ASCII case ignored); null when none.
  RewardPack* FindPack(const kiv::String& name);
  RewardPool* FindPool(const kiv::String& name);

  // Opens the notices of granted rewards through the pop-up gate: a character reveal for each
  // record of kind 2, in order (priority 15), then, when other records remain, one reward list
  // with them (priority 14), all on layer 2.
  void ShowRewardNotices(const std::vector<RewardData>& granted);

  const std::vector<std::unique_ptr<RewardPack>>& Packs() const { return packs_; }
  const std::vector<std::unique_ptr<RewardPool>>& Pools() const { return pools_; }

 private:
  RunScreens& screens_;
  std::vector<std::unique_ptr<RewardPack>> packs_;
  std::vector<std::unique_ptr<RewardPool>> pools_;
};
