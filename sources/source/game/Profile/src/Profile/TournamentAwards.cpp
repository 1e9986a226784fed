/*
 * Reads award records from JSON and from the profile's record tree, and writes them back to the
 * tree. JSON input goes through FromJson, which picks members out with MemberOf and turns numbers
 * into 32-bit words. Tree input goes through the Load methods, whose typed readers check an
 * entry's type before taking its value. Each Save uses the same keys as its Load, so the two must
 * be changed together.
 */
#include "Profile/TournamentAwards.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <memory>

#include <json/value.h>

#include "mirel/RecordDB.h"

namespace {

// Indexed by award type, 0 to 17, so the order is part of the data: moving an entry renames a
// type.
const char* const kTypeNames[kTleAwardTypeCount] = {
    "CREDITS",       "TOKENS",        "DOUBLE_CREDITS", "FULL_NITRO",         "TUNING_KIT",       "DOUBLE_NITRO",
    "CAR",           "RACER_KIT_BOX", "EXPERT_KIT_BOX", "SPECIALIST_KIT_BOX", "CHAMPION_KIT_BOX", "MYSTERY_BOX_1",
    "MYSTERY_BOX_2", "MYSTERY_BOX_3", "MYSTERY_BOX_4",  "BRONZE_NITRO_BOX",   "SILVER_NITRO_BOX", "GOLD_NITRO_BOX"};

// The returned reference points into the object or to one shared null value, so it must not
// outlive the object. The type is tested first because find accepts only objects and null.
const Json::Value& MemberOf(const Json::Value& object, const char* name) {
  static const Json::Value null;
  if (!object.isObject()) return null;
  const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
  return found ? *found : null;
}

std::int32_t Int32Of(const RecordDB& record, const char* key) {
  const RecordDB::Record& found = record.Find(kiv::String(key));
  return found.type == RecordDB::kInt32 ? found.AsInt32() : 0;
}

bool BoolOf(const RecordDB& record, const char* key) {
  const RecordDB::Record& found = record.Find(kiv::String(key));
  return found.type == RecordDB::kBool && found.AsBool();
}

// The format must hold exactly one %u. The longest gift key is 15 characters plus 10 digits, well
// within the buffer.
kiv::String IndexedKey(const char* format, std::size_t index) {
  char key[64];
  std::snprintf(key, sizeof key, format, static_cast<unsigned>(index));
  return kiv::String(key);
}

}  // namespace

// The result is a bit pattern; callers cast it back for a signed value. For example -1 becomes
// 0xFFFFFFFF and returns as -1, 4294967301 keeps its low word 5, and -2.7 becomes -2.
std::uint32_t LenientJsonNumber(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return static_cast<std::uint32_t>(value.asLargestInt());
    case Json::uintValue:
      return static_cast<std::uint32_t>(value.asLargestUInt());
    case Json::realValue: {
      // Cut toward zero; a value beyond 64 bits has no meaningful low word and reads as 0.
      const double truncated = std::trunc(value.asDouble());
      // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
      // The limits lie just inside the signed 64-bit range, which keeps the cast below defined.
      if (!(truncated > -9.2e18 && truncated < 9.2e18)) return 0;
      return static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated));
    }
    case Json::booleanValue:
      return value.asBool() ? 1u : 0u;
    default:
      return 0;
  }
}

std::int32_t TournamentGift::TypeFromName(const kiv::String& name) {
  if (name == kiv::String("credits")) return kCredits;
  if (name == kiv::String("hardcurrency")) return kHardCurrency;
  return kTleAwardNone;
}

kiv::String TournamentGift::NameOfType(std::int32_t type) {
  if (type == kCredits) return kiv::String("credits");
  if (type == kHardCurrency) return kiv::String("hardcurrency");
  return kiv::String();
}

// The range test comes before the indexing, so negative types and 18 give the empty text.
const char* TournamentGift::TypeName(std::int32_t type) {
  return type >= 0 && type < kTleAwardTypeCount ? kTypeNames[type] : "";
}

TournamentGift TournamentGift::FromJson(const Json::Value& object) {
  TournamentGift gift;
  const Json::Value& name = MemberOf(object, "name");
  // Without a string name the gift is of type 18, but its value is still read.
  gift.type = name.isString() ? TypeFromName(kiv::String(name.asString())) : kTleAwardNone;
  gift.value = static_cast<std::int32_t>(LenientJsonNumber(MemberOf(object, "value")));
  return gift;
}

void TournamentAwards::Load(const RecordDB& record) {
  rankMin = Int32Of(record, "rankMin");
  rankMax = Int32Of(record, "rankMax");
  percentile = Int32Of(record, "percentile");
  awardingMethod = Int32Of(record, "awardingMethod");
  // A stored count is outside data: never more gifts than the record holds entries.
  std::int64_t count = Int32Of(record, "giftsSize");
  if (count < 0) count = 0;
  // With 7 entries in the record, a giftsSize of 1000 gives 7 gifts, so a damaged count cannot
  // force a huge allocation.
  if (count > static_cast<std::int64_t>(record.GetRecords().size())) {
    count = static_cast<std::int64_t>(record.GetRecords().size());
  }
  gifts.assign(static_cast<std::size_t>(count), TournamentGift{});
  for (std::size_t i = 0; i < gifts.size(); ++i) {
    const RecordDB::Record& entry = record.Find(IndexedKey("tournamentGift_%u", i));
    // A gift without a nested record keeps its place with type 18 and value 0, so later gifts keep
    // their index.
    if (entry.type != RecordDB::kTree || !entry.tree) continue;
    gifts[i].type = Int32Of(*entry.tree, "awardType");
    gifts[i].value = Int32Of(*entry.tree, "giftValue");
  }
}

void TournamentAwards::Save(RecordDB& record) const {
  record.Set(kiv::String("rankMin"), RecordDB::Record::Int32(rankMin));
  record.Set(kiv::String("rankMax"), RecordDB::Record::Int32(rankMax));
  record.Set(kiv::String("percentile"), RecordDB::Record::Int32(percentile));
  record.Set(kiv::String("awardingMethod"), RecordDB::Record::Int32(awardingMethod));
  record.Set(kiv::String("giftsSize"), RecordDB::Record::Int32(static_cast<std::int32_t>(gifts.size())));
  // Gifts of type 18 are written too, which keeps the numbering without gaps and equal to
  // giftsSize.
  for (std::size_t i = 0; i < gifts.size(); ++i) {
    auto gift = std::make_shared<RecordDB>();
    gift->Set(kiv::String("awardType"), RecordDB::Record::Int32(gifts[i].type));
    gift->Set(kiv::String("giftValue"), RecordDB::Record::Int32(gifts[i].value));
    record.Set(IndexedKey("tournamentGift_%u", i), RecordDB::Record::Tree(gift));
  }
}

// Every field is assigned, so nothing from an earlier load remains.
void EventAward::Load(const RecordDB& record) {
  value = Int32Of(record, "value");
  consumable = BoolOf(record, "consumable");
  isValid = BoolOf(record, "isValid");
  awardType = Int32Of(record, "awardType");
  category = record.Find(kiv::String("category")).GetString(kiv::String());
  note = record.Find(kiv::String("note")).GetString(kiv::String());
  awardReason = Int32Of(record, "awardReason");
}

void EventAward::Save(RecordDB& record) const {
  record.Set(kiv::String("value"), RecordDB::Record::Int32(value));
  record.Set(kiv::String("consumable"), RecordDB::Record::Bool(consumable));
  record.Set(kiv::String("isValid"), RecordDB::Record::Bool(isValid));
  record.Set(kiv::String("awardType"), RecordDB::Record::Int32(awardType));
  record.Set(kiv::String("category"), RecordDB::Record::String(std::string(category.View())));
  record.Set(kiv::String("note"), RecordDB::Record::String(std::string(note.View())));
  record.Set(kiv::String("awardReason"), RecordDB::Record::Int32(awardReason));
}
