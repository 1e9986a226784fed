/*
 * Turns reward descriptions in XML or JSON into RewardData, builds the logic handles that hold or
 * look up such rewards, and rolls those handles into lists. Both readers take one path: the type
 * name becomes a number, the amount is checked, and FillReward decides whether the reward is
 * written at all. Until that point the caller's reward is untouched, so bad input leaves the
 * earlier content in place. Creating a handle picks the logic first and loads it second, and
 * rolling needs nothing more than the handle.
 */
#include "Rewards/Logic/RewardLogic.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "Boosters/BoosterDef.h"
#include "Characters/CharactersManager.h"
#include "Rewards/Logic/RewardLogicPool.h"
#include "Rewards/Logic/RewardLogicSpoils.h"
#include "Rewards/Logic/RewardLogicValue.h"
#include "core/Log.h"

namespace {

// These two numbers also stand in kDefaultReward, so a change here has to be made there too.
constexpr std::int32_t kNoCharacter = 10;
constexpr std::int32_t kNoBooster = 8;

// The values 0 to 7 are positions in the kNames table of RewardItemTypeDef, so the two orders must
// stay the same. kUnknownType has no case in FillReward and therefore writes nothing.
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

// A refused amount: negative or past the int32 range.
bool RefuseAmount(const char* text) {
  KIV_LOG(kiv::kLogError, "[RewardData] amount %s is refused: an amount is a whole number from 0 to 2147483647", text);
  return false;
}

// A JSON amount: an integer, a real cut to its whole part, true as 1; anything else 0. False (with
// an error line) for a negative number or one past the int32 range.
bool JsonAmount(const Json::Value& member, std::int32_t& amount) {
  amount = 0;
  if (member.isBool()) {
    amount = member.asBool() ? 1 : 0;
    return true;
  }
  if (member.isInt64()) {
    const Json::Int64 whole = member.asInt64();
    if (whole < 0 || whole > std::numeric_limits<std::int32_t>::max())
      return RefuseAmount(std::to_string(whole).c_str());
    amount = static_cast<std::int32_t>(whole);
    return true;
  }
  // Whatever fits in 64 signed bits was handled above, so a number that gets here is always too
  // large.
  if (member.isUInt64()) return RefuseAmount(std::to_string(member.asUInt64()).c_str());
  if (member.type() == Json::realValue) {
    // The cut comes before the range check: -0.5 becomes zero and is accepted, while -1.5 becomes
    // -1 and is refused.
    const double whole = std::trunc(member.asDouble());
    if (!std::isfinite(whole) || whole < 0.0 || whole > std::numeric_limits<std::int32_t>::max())
      return RefuseAmount(std::to_string(member.asDouble()).c_str());
    amount = static_cast<std::int32_t>(whole);
    return true;
  }
  return true;
}

// An XML amount: a decimal text (its leading number; a missing or non-numeric text gives 0). False
// (with an error line) for a negative number or one past the int32 range.
bool XmlAmount(const pugi::xml_attribute& attribute, std::int32_t& amount) {
  amount = 0;
  const char* text = attribute.value();
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise refuse a good amount.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  // No digits were read, which counts as amount 0 and not as a refusal. Text after the digits is
  // ignored, so "12abc" gives 12.
  if (end == text) return true;
  if (errno == ERANGE || value < 0 || value > std::numeric_limits<std::int32_t>::max()) return RefuseAmount(text);
  amount = static_cast<std::int32_t>(value);
  return true;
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
      // Unlike the card cases, a booster reward is written whatever the param holds.
      BoosterDef::ParseBoosterType(param, booster);
      reward = RewardData{type, kNoCharacter, kiv::String(), booster, amount};
      return;
    }
    default:
      return;
  }
}

}  // namespace

// The position in the table is the returned type, so a new name needs a matching enum value and a
// case in FillReward.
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

// Positions match RewardLogic::kValue, kSpoils and kPool; the 3 for an unknown name makes
// MakeLogic return null.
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
  std::int32_t amount = 0;
  if (!XmlAmount(element.attribute("amount"), amount)) return;
  FillReward(reward, type, amount, kiv::String(element.attribute("param").value()));
}

void ReadRewardJson(RewardData& reward, const Json::Value& value) {
  // Null goes on with an empty type name: it logs the unknown type and leaves the reward alone,
  // whereas a number or an array returns without that line.
  if (!value.isObject() && !value.isNull()) return;
  const std::int32_t type = RewardItemTypeDef(JsonText(value, "type"));
  std::int32_t amount = 0;
  if (value.isObject() && !JsonAmount(value["amount"], amount)) return;
  FillReward(reward, type, amount, JsonText(value, "param"));
}

namespace {
// Null tells the callers to keep whatever logic the handle already has.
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

void RewardLogic::CreateFromXml(RewardLogic& handle, const pugi::xml_node& element) {
  if (std::unique_ptr<RewardLogicBase> logic =
          MakeLogic(RewardLogicTypeDef(kiv::String(element.attribute("logic").value()))))
    handle.logic_ = std::move(logic);
  // Also runs for a logic kept after an unknown kind: a handle holding a pool logic that meets
  // logic="Pol" stays a pool logic but takes its name from the new element.
  if (handle.logic_) handle.logic_->LoadXml(element);
}

void RewardLogic::CreateFromJson(RewardLogic& handle, const Json::Value& value) {
  // Static because the reference below may be bound to it, and an object so that LoadJson gets the
  // kind of value it requires.
  static const Json::Value kEmptyObject(Json::objectValue);
  const Json::Value& object = value.isObject() ? value : kEmptyObject;
  if (std::unique_ptr<RewardLogicBase> logic = MakeLogic(RewardLogicTypeDef(JsonText(object, "logic"))))
    handle.logic_ = std::move(logic);
  if (handle.logic_) handle.logic_->LoadJson(object);
}

RewardData RewardLogic::Roll(const RewardLogic& handle) {
  return handle.logic_ ? handle.logic_->Roll() : kDefaultReward;
}

void RewardLogic::RollAll(const std::vector<RewardLogic>& handles, std::vector<RewardData>& out, bool merge) {
  std::vector<RewardData> rolled;
  for (const RewardLogic& handle : handles) {
    RewardData reward = Roll(handle);
    // Drops the empty reward of handles that had nothing to give, along with any other reward of
    // amount 0.
    if (reward.amount != 0) rolled.push_back(std::move(reward));
  }
  if (!merge) {
    out = std::move(rolled);
    return;
  }
  for (RewardData& reward : rolled) {
    // The search covers rewards appended earlier in this call, so with an empty list two rolls of
    // 5 and 3 that Equals matches end as one entry of 8. It starts afresh for each reward because
    // push_back can invalidate iterators.
    auto equal =
        std::find_if(out.begin(), out.end(), [&reward](const RewardData& held) { return held.Equals(reward); });
    if (equal != out.end()) {
      // Amounts are never negative; a sum past the int32 range stops there.
      const std::int64_t sum = static_cast<std::int64_t>(equal->amount) + reward.amount;
      // Adding in 64 bits avoids signed overflow: 2147483000 plus 1000 is held at 2147483647.
      equal->amount = static_cast<std::int32_t>(std::min<std::int64_t>(sum, std::numeric_limits<std::int32_t>::max()));
    } else {
      out.push_back(std::move(reward));
    }
  }
}
