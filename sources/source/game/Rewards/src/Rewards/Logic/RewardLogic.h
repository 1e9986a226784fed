#pragma once
// Reward logics: what one item of a reward pack gives when it is rolled. A fixed reward
// (RewardLogicValue), a draw from a named reward pool (RewardLogicPool) or what the current run
// collected of a reward type (RewardLogicSpoils); each kind has its own file beside this one.
// RewardLogic is the handle that owns at most one logic. The logics are read from the rewards
// database (XML) and the online configuration (JSON); rolling reads, it never grants.
#include <cstdint>
#include <memory>
#include <vector>

#include <json/value.h>
#include <pugixml.hpp>

#include "Profile/LevelRunInfo.h"
#include "core/KivString.h"
#include "core/TypeIdentity.h"

// The empty reward: soft currency of no character, buddy or booster, amount 0 (what gives nothing).
inline const RewardData kDefaultReward{0, 10, kiv::String(), 8, 0};

// The reward item types by name (ASCII case ignored): "SoftCurrency" 0, "HardCurrency" 1,
// "CharacterCard" 2, "BuddyCard" 3, "Booster" 4, "Energy" 5, "EnergyTLE" 6,
// "BonusGachaEggFragment" 7. Anything else gives 9 with an error line.
std::int32_t RewardItemTypeDef(const kiv::String& name);
// The reward logic kinds by name (ASCII case ignored): "Value" 0, "Spoils" 1, "Pool" 2. Any other
// name gives 3 with an error line.
std::int32_t RewardLogicTypeDef(const kiv::String& name);

// A reward read from a reward element or object: "type" (an item type name), "amount" and, by
// type, "param": a character name for a character card (an unknown one leaves the reward as it
// was), a buddy name for a buddy card (an empty one leaves it as it was) or a booster type name.
// An unknown type leaves the reward as it was. An amount is a decimal text in XML; in JSON an
// integer, a real (its fraction cut off) or a boolean, any other value giving 0. A negative amount
// or one past the int32 range is refused with an error line and the reward keeps what it held. A
// JSON value that is neither an object nor null reads nothing.
void ReadRewardXml(RewardData& reward, const pugi::xml_node& element);
void ReadRewardJson(RewardData& reward, const Json::Value& value);

class RewardLogicBase {
  DECLARE_ROOT_TYPE_IDENTITY(RewardLogicBase, "RewardLogicBase")
 public:
  virtual ~RewardLogicBase() = default;
  virtual void LoadXml(const pugi::xml_node& element) = 0;
  // The value is an object.
  virtual void LoadJson(const Json::Value& value) = 0;
  // The reward the logic gives now; the empty reward when it has nothing to give.
  virtual RewardData Roll() const = 0;
};

class RewardLogic {
 public:
  static constexpr std::int32_t kValue = 0;
  static constexpr std::int32_t kSpoils = 1;
  static constexpr std::int32_t kPool = 2;

  // Read "logic" (missing: empty) with RewardLogicTypeDef; a known kind puts a new logic of that
  // kind into the handle and loads it from the element; an unknown kind makes nothing: a logic the
  // handle holds already loads again from the element, an empty handle stays empty.
  static void CreateFromXml(RewardLogic& handle, const pugi::xml_node& element);
  // The same from a JSON object (anything else reads as an object without members).
  static void CreateFromJson(RewardLogic& handle, const Json::Value& value);
  // The held logic's roll; the empty reward for an empty handle.
  static RewardData Roll(const RewardLogic& handle);
  // Rolls every handle in order and keeps the rewards of an amount other than 0. With merge each
  // one adds its amount to the first equal reward of the list (RewardData::Equals) or is appended;
  // without, the list becomes the rolled rewards.
  static void RollAll(const std::vector<RewardLogic>& handles, std::vector<RewardData>& out, bool merge);

  RewardLogicBase* Get() const { return logic_.get(); }

 private:
  std::unique_ptr<RewardLogicBase> logic_;
};
