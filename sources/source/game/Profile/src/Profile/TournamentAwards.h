#pragma once
// The reward records that travel with tournaments and event definitions, as the profile's record
// tree holds them: the award tiers of a tournament leaderboard (TournamentAwards, with their gifts)
// and the award record of an event definition (EventAward). Missing or mistyped keys read as 0,
// false, the empty text or the gift type 18 (no award).
#include <cstdint>
#include <vector>

#include "core/KivString.h"

class RecordDB;
namespace Json {
class Value;
}

// The tournament award types (TleAwardType): 0 credits, 1 tokens, ... 17; 18 means no award.
constexpr std::int32_t kTleAwardNone = 18;
constexpr std::int32_t kTleAwardTypeCount = 18;

// A JSON number read leniently, as its 32 bits: integers their low 32 bits, a real cut toward zero,
// a boolean 1 or 0, anything else 0.
std::uint32_t LenientJsonNumber(const Json::Value& value);

// One gift of a tournament award: its award type and value.
struct TournamentGift {
  static constexpr std::int32_t kCredits = 0;
  static constexpr std::int32_t kHardCurrency = 1;

  // "credits" 0, "hardcurrency" 1 (ASCII case ignored), anything else 18.
  static std::int32_t TypeFromName(const kiv::String& name);
  // The name a gift is written with: "credits", "hardcurrency", or the empty text for other types.
  static kiv::String NameOfType(std::int32_t type);
  // The type's name that completes "STR_TLE_AWARD_" ("CREDITS" ... "GOLD_NITRO_BOX"); empty above 17.
  static const char* TypeName(std::int32_t type);
  // The type from "name" and the value from "value" (read leniently).
  static TournamentGift FromJson(const Json::Value& object);

  std::int32_t type = kTleAwardNone;
  std::int32_t value = 0;
};

// One award tier of a tournament's leaderboard configuration. Its record: "rankMin", "rankMax",
// "percentile", "awardingMethod", "giftsSize" (int32) and one nested "tournamentGift_%u" per gift
// ("awardType", "giftValue").
struct TournamentAwards {
  std::vector<TournamentGift> gifts;
  std::int32_t rankMin = 0;
  std::int32_t rankMax = 0;
  std::int32_t percentile = 0;
  std::int32_t awardingMethod = 0;

  // The gift list takes "giftsSize" entries (a negative count reads as 0, and no more entries than
  // the record holds); each is filled from its nested record when there is one.
  void Load(const RecordDB& record);
  void Save(RecordDB& record) const;
};

// The award record of an event definition. Its record, in this order: "value" (int32), "consumable"
// and "isValid" (bool), "awardType" (int32), "category" and "note" (string), "awardReason" (int32).
struct EventAward {
  std::int32_t value = 0;
  bool consumable = false;
  bool isValid = false;
  std::int32_t awardType = kTleAwardNone;
  std::int32_t awardReason = 0;
  kiv::String category;
  kiv::String note;

  EventAward() = default;
  // The defaults, then the record.
  explicit EventAward(const RecordDB& record) { Load(record); }
  void Load(const RecordDB& record);
  void Save(RecordDB& record) const;
};
