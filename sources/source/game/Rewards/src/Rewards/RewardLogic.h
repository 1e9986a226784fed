#pragma once
// Reward logics: what one item of a reward pack gives when it is rolled. A fixed reward
// (RewardLogicValue), a draw from a named reward pool (RewardLogicPool) or what the current run
// collected of a reward type (RewardLogicSpoils). RewardLogic is the handle that owns at most one
// logic. For now the logics are read from the rewards database (XML) and the online configuration
// (JSON); rolling and granting come with the player economy.
#include <cstdint>
#include <memory>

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
// An unknown type leaves the reward as it was. A JSON amount is an integer, a real (its fraction
// cut off) or a boolean; any other value, and a number outside 32 bits, gives 0. A JSON value that
// is not an object reads nothing.
void ReadRewardXml(RewardData& reward, const pugi::xml_node& element);
void ReadRewardJson(RewardData& reward, const Json::Value& value);

class RewardLogicBase {
  DECLARE_ROOT_TYPE_IDENTITY(RewardLogicBase, "RewardLogicBase")
 public:
  virtual ~RewardLogicBase() = default;
  virtual void LoadXml(const pugi::xml_node& element) = 0;
  // The value is an object.
  virtual void LoadJson(const Json::Value& value) = 0;
};

class RewardLogicValue : public RewardLogicBase {
  DECLARE_TYPE_IDENTITY(RewardLogicValue, "RewardLogicValue", RewardLogicBase)
 public:
  RewardLogicValue();
  void LoadXml(const pugi::xml_node& element) override { ReadRewardXml(reward, element); }
  void LoadJson(const Json::Value& value) override { ReadRewardJson(reward, value); }

  RewardData reward;
};

class RewardLogicPool : public RewardLogicBase {
  DECLARE_TYPE_IDENTITY(RewardLogicPool, "RewardLogicPool", RewardLogicBase)
 public:
  // The pool's name from "param" (missing or not a text: empty).
  void LoadXml(const pugi::xml_node& element) override;
  void LoadJson(const Json::Value& value) override;

  kiv::String poolName;
};

class RewardLogicSpoils : public RewardLogicBase {
  DECLARE_TYPE_IDENTITY(RewardLogicSpoils, "RewardLogicSpoils", RewardLogicBase)
 public:
  // The reward type from "type".
  void LoadXml(const pugi::xml_node& element) override;
  void LoadJson(const Json::Value& value) override;

  std::int32_t rewardType = 0;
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

  RewardLogicBase* Get() const { return logic_.get(); }

 private:
  std::unique_ptr<RewardLogicBase> logic_;
};
