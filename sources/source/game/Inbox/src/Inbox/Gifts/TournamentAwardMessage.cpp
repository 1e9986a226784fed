#include "Inbox/Gifts/TournamentAwardMessage.h"

#include <climits>
#include <string>

#include "text/LocalizationManager.h"
#include "text/SafeFormat.h"

namespace {
using message_json::Member;
using message_json::Number;
using message_json::Text;
using message_json::Unsigned;

std::string Str(const kiv::String& text) { return std::string(text.View()); }

// The text-table text of a key; the empty text without a localization manager.
kiv::String TableText(const char* key) {
  const kiv::LocalizationManager* manager = kiv::LocalizationManager::Instance();
  return manager ? manager->Table().Lookup(key) : kiv::String();
}

// A number in the current locale's number format (plain digits without a localization manager).
kiv::String LocaleNumber(std::uint32_t value) {
  const kiv::LocalizationManager* manager = kiv::LocalizationManager::Instance();
  if (!manager || value > static_cast<std::uint32_t>(INT32_MAX)) return kiv::String(std::to_string(value));
  kiv::String out;
  manager->Formats().QuantityFormat().FormatInt(out, static_cast<std::int32_t>(value));
  return out;
}
}  // namespace

std::int32_t AwardGift::KindFromName(const kiv::String& name) {
  if (name == kiv::String("credits")) return kCredits;
  if (name == kiv::String("hardcurrency")) return kHardCurrency;
  return kNone;
}

kiv::String AwardGift::NameOfKind(std::int32_t kind) {
  if (kind == kCredits) return kiv::String("credits");
  if (kind == kHardCurrency) return kiv::String("hardcurrency");
  return kiv::String();
}

AwardGift AwardGift::FromJson(const Json::Value& object) {
  AwardGift gift;
  gift.kind = KindFromName(Text(object, "name"));
  gift.value = Unsigned(object, "value");
  return gift;
}

void TournamentAward::Read(const Json::Value& object) {
  score = Unsigned(object, "score");
  rank = Unsigned(object, "rank");
  gifts.clear();
  const Json::Value& award = Member(object, "award");
  if (award.isNull()) return;
  const Json::Value& list = Member(award, "gifts");
  if (!list.isArray() && !list.isObject()) return;
  for (const Json::Value& element : list) gifts.push_back(AwardGift::FromJson(element));
}

void TournamentAward::Write(Json::Value& object) const {
  object["score"] = Json::UInt(score);
  object["rank"] = Json::UInt(rank);
  if (gifts.empty()) {
    object["award"] = Json::Value(Json::nullValue);
    return;
  }
  Json::Value list(Json::arrayValue);
  for (const AwardGift& gift : gifts) {
    Json::Value entry(Json::objectValue);
    entry["name"] = Str(AwardGift::NameOfKind(gift.kind));
    entry["value"] = Json::UInt(gift.value);
    list.append(entry);
  }
  Json::Value award(Json::objectValue);
  award["gifts"] = list;
  object["award"] = award;
}

kiv::String TournamentAward::FormatText(const AwardGift& gift) {
  const char* key = gift.kind == AwardGift::kCredits        ? "STR_TLE_AWARD_CREDITS"
                    : gift.kind == AwardGift::kHardCurrency ? "STR_TLE_AWARD_TOKENS"
                                                            : nullptr;
  if (!key) return kiv::String();
  return kiv::SafeFormat(TableText(key), LocaleNumber(gift.value));
}

TournamentAwardMessage::TournamentAwardMessage(const kiv::String& eventId)
    : GameMessage(kTournamentAward), eventId(eventId) {
  id = kiv::String::PrependCStr("message_", eventId);
}

kiv::String TournamentAwardMessage::GetBody() const {
  if (award.gifts.empty()) return kiv::String();
  return kiv::SafeFormat(TableText("STR_TLE_REWARD_MESSAGE"), TournamentAward::FormatText(award.gifts.front()));
}

void TournamentAwardMessage::WriteJsonMembers(Json::Value& object) const {
  object["event_id"] = Str(eventId);
  object["_version"] = Str(version);
  object["date"] = Json::UInt(static_cast<std::uint32_t>(date));
  object["time"] = Json::UInt(time);
  Json::Value titles(Json::objectValue);
  BuildAllLanguagesJson(title, titles);
  object["event_title"] = titles;
  award.Write(object);
}

std::shared_ptr<TournamentAwardMessage> TournamentAwardMessage::ReadJson(const Json::Value& object) {
  auto message = std::make_shared<TournamentAwardMessage>(Text(object, "event_id"));
  message->version = Text(object, "_version");
  message->date = Number(object, "date");
  message->time = Unsigned(object, "time");
  message->title.Parse(Member(object, "event_title"));
  message->award.Read(object);
  return message;
}
