/*
 * Reads rewards and reward logics from XML elements and JSON objects. A reader resolves the type
 * name and the amount, then hands both to FillReward, which replaces the reward or leaves it as it
 * was. The handle functions choose a logic by its name, put it into the handle and let it load its
 * own fields from the same element. Unknown names are logged and reading goes on.
 */
#include "Rewards/RewardLogic.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "Boosters/BoosterDef.h"
#include "Characters/CharactersManager.h"
#include "core/Log.h"

namespace {

constexpr std::int32_t kNoCharacter = 10;
constexpr std::int32_t kNoBooster = 8;

// Values 0 to 7 double as positions in the name table of RewardItemTypeDef; keep both in the same
// order.
enum RewardType : std::int32_t {
  kSoftCurrency = 0,
  kHardCurrency = 1,
  kCharacterCard = 2,
  kBuddyCard = 3,
  kBooster = 4,
  kEnergy = 5,
  kEnergyTLE = 6,
  kBonusGachaEggFragment = 7,
  kUnknownType = 9,
};

// A member that is text; anything else (missing, another type, a value that is no object) reads
// as the empty text.
kiv::String JsonText(const Json::Value& value, const char* name) {
  if (!value.isObject()) return kiv::String();
  const Json::Value& member = value[name];
  return member.isString() ? kiv::String(std::string_view(member.asString())) : kiv::String();
}

// An integer within 32 bits, a real cut to its whole part when that fits in 32 bits, true as 1;
// anything else 0 (a larger number would wrap or not convert at all).
std::int32_t JsonAmount(const Json::Value& member) {
  if (member.isBool()) return member.asBool() ? 1 : 0;
  // Takes negative integers as they are, and whole reals such as 4.0 too, since JsonCpp counts
  // them as integers.
  if (member.isInt()) return member.asInt();
  if (member.type() == Json::realValue) {
    const double whole = std::trunc(member.asDouble());
    // The range is checked before the cast because converting a double that does not fit is
    // undefined. 2.7 gives 2, -2.7 gives -2, and 3e9 falls through to 0.
    if (std::isfinite(whole) && whole >= std::numeric_limits<std::int32_t>::min() &&
        whole <= std::numeric_limits<std::int32_t>::max())
      return static_cast<std::int32_t>(whole);
  }
  return 0;
}

// Tries the ids from 0 upwards and takes the first whose name matches; id is written only on
// success.
bool CharacterIdFromName(const kiv::String& name, std::int32_t& id) {
  if (name.IsEmpty()) return false;
  for (std::int32_t i = 0; i < CharactersManager::kCharacterCount; ++i) {
    if (CharactersManager::GetCharacterName(i) == name) {
      id = i;
      return true;
    }
  }
  return false;
}

// The rules both readers share, once the type, amount and param are read.
void FillReward(RewardData& reward, std::int32_t type, std::int32_t amount, const kiv::String& param) {
  switch (type) {
    case kSoftCurrency:
    case kHardCurrency:
    case kEnergy:
    case kEnergyTLE:
    case kBonusGachaEggFragment:
      reward = RewardData{type, kNoCharacter, kiv::String(), kNoBooster, amount};
      return;
    case kCharacterCard: {
      std::int32_t character = kNoCharacter;
      if (CharacterIdFromName(param, character))
        reward = RewardData{type, character, kiv::String(), kNoBooster, amount};
      return;
    }
    case kBuddyCard:
      if (!param.IsEmpty()) reward = RewardData{type, kNoCharacter, param, kNoBooster, amount};
      return;
    case kBooster: {
      std::int32_t booster = kNoBooster;
      // The outcome is not tested here: a booster reward replaces the old one for any param.
      BoosterDef::ParseBoosterType(param, booster);
      reward = RewardData{type, kNoCharacter, kiv::String(), booster, amount};
      return;
    }
    default:
      return;
  }
}

}  // namespace

// Returns the table position as the type. An empty name matches no entry and ends in the error
// line.
std::int32_t RewardItemTypeDef(const kiv::String& name) {
  static const std::array<kiv::String, 8> kNames = {kiv::String("SoftCurrency"),  kiv::String("HardCurrency"),
                                                    kiv::String("CharacterCard"), kiv::String("BuddyCard"),
                                                    kiv::String("Booster"),       kiv::String("Energy"),
                                                    kiv::String("EnergyTLE"),     kiv::String("BonusGachaEggFragment")};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (!name.IsEmpty() && kNames[i] == name) return static_cast<std::int32_t>(i);
  }
  KIV_LOG(kiv::kLogError, "[RewardItemTypeDef] Name of value is wrong or unhandled. Value - '%s'.", name.CStr());
  return kUnknownType;
}

// The positions have to agree with kValue, kSpoils and kPool, which MakeLogic switches on.
std::int32_t RewardLogicTypeDef(const kiv::String& name) {
  static const std::array<kiv::String, 3> kNames = {kiv::String("Value"), kiv::String("Spoils"), kiv::String("Pool")};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (!name.IsEmpty() && kNames[i] == name) return static_cast<std::int32_t>(i);
  }
  KIV_LOG(kiv::kLogError, "[RewardLogicTypeDef] Name of value is wrong or unhandled. Value - '%s'.", name.CStr());
  return 3;
}

void ReadRewardXml(RewardData& reward, const pugi::xml_node& element) {
  const std::int32_t type = RewardItemTypeDef(kiv::String(element.attribute("type").value()));
  // A missing amount gives 0, and a negative one is passed on unchanged.
  const std::int32_t amount = element.attribute("amount").as_int(0);
  FillReward(reward, type, amount, kiv::String(element.attribute("param").value()));
}

void ReadRewardJson(RewardData& reward, const Json::Value& value) {
  // A null value passes this test, but its empty type name is then logged as unknown and
  // FillReward changes nothing.
  if (!value.isObject() && !value.isNull()) return;
  const std::int32_t type = RewardItemTypeDef(JsonText(value, "type"));
  const std::int32_t amount = value.isObject() ? JsonAmount(value["amount"]) : 0;
  FillReward(reward, type, amount, JsonText(value, "param"));
}

// Gives the reward a defined content, since ReadRewardXml and ReadRewardJson may return without
// writing it.
RewardLogicValue::RewardLogicValue() : reward(kDefaultReward) {}

void RewardLogicPool::LoadXml(const pugi::xml_node& element) {
  poolName = kiv::String(element.attribute("param").value());
}

// Overwrites the name even when "param" is missing, so loading again can empty it.
void RewardLogicPool::LoadJson(const Json::Value& value) { poolName = JsonText(value, "param"); }

void RewardLogicSpoils::LoadXml(const pugi::xml_node& element) {
  rewardType = RewardItemTypeDef(kiv::String(element.attribute("type").value()));
}

// A missing or non-text "type" logs an error and stores 9, replacing the earlier type.
void RewardLogicSpoils::LoadJson(const Json::Value& value) { rewardType = RewardItemTypeDef(JsonText(value, "type")); }

namespace {
// An unknown kind gives null, which the callers treat as "leave the handle's logic alone".
std::unique_ptr<RewardLogicBase> MakeLogic(std::int32_t kind) {
  switch (kind) {
    case RewardLogic::kValue:
      return std::make_unique<RewardLogicValue>();
    case RewardLogic::kSpoils:
      return std::make_unique<RewardLogicSpoils>();
    case RewardLogic::kPool:
      return std::make_unique<RewardLogicPool>();
    default:
      return nullptr;
  }
}
}  // namespace

// The new logic replaces the old one before it loads, so nothing carries over from the old logic,
// even one of the same kind.
void RewardLogic::CreateFromXml(RewardLogic& handle, const pugi::xml_node& element) {
  if (std::unique_ptr<RewardLogicBase> logic =
          MakeLogic(RewardLogicTypeDef(kiv::String(element.attribute("logic").value()))))
    handle.logic_ = std::move(logic);
  if (handle.logic_) handle.logic_->LoadXml(element);
}

void RewardLogic::CreateFromJson(RewardLogic& handle, const Json::Value& value) {
  static const Json::Value kEmptyObject(Json::objectValue);
  // Keeps the LoadJson precondition that the value is an object. For any other value no new logic
  // is made, and a logic already held loads from the empty object: a value logic keeps its reward,
  // a pool logic loses its name.
  const Json::Value& object = value.isObject() ? value : kEmptyObject;
  if (std::unique_ptr<RewardLogicBase> logic = MakeLogic(RewardLogicTypeDef(JsonText(object, "logic"))))
    handle.logic_ = std::move(logic);
  if (handle.logic_) handle.logic_->LoadJson(object);
}
