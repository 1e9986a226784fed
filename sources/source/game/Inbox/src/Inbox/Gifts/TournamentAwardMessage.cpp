/*
 * Converts a tournament message and its award to and from the inbox JSON, and builds the text the
 * player reads. The award has no object of its own: its score, rank and gifts sit beside the
 * event's members in the message object, so both halves read and write the same JSON value. The
 * body is formatted in two steps, first the gift's value into the award text, then that text into
 * the reward sentence.
 */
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
  // The formatter takes a signed number, so a larger value would come out negative: 2147483647 is
  // still formatted, 3000000000 is written as plain digits.
  if (!manager || value > static_cast<std::uint32_t>(INT32_MAX)) return kiv::String(std::to_string(value));
  kiv::String out;
  manager->Formats().QuantityFormat().FormatInt(out, static_cast<std::int32_t>(value));
  return out;
}
}  // namespace

void TournamentAward::FromJson(const Json::Value& object) {
  score = Unsigned(object, "score");
  rank = Unsigned(object, "rank");
  // Cleared before the early returns, so reading into a used object never leaves gifts of the
  // previous award behind.
  gifts.clear();
  const Json::Value& award = Member(object, "award");
  if (award.isNull()) return;
  const Json::Value& list = Member(award, "gifts");
  if (!list.isArray() && !list.isObject()) return;
  // When the list is an object, its member values are read and its keys are ignored.
  for (const Json::Value& element : list) gifts.push_back(TournamentGift::FromJson(element));
}

void TournamentAward::ToJson(Json::Value& object) const {
  object["score"] = Json::UInt(score);
  object["rank"] = Json::UInt(rank);
  if (gifts.empty()) {
    // FromJson takes this null as an award without gifts, so an empty list survives storing and
    // reading.
    object["award"] = Json::Value(Json::nullValue);
    return;
  }
  Json::Value list(Json::arrayValue);
  for (const TournamentGift& gift : gifts) {
    Json::Value entry(Json::objectValue);
    entry["name"] = Str(TournamentGift::NameOfType(gift.type));
    entry["value"] = Json::UInt(static_cast<std::uint32_t>(gift.value));
    list.append(entry);
  }
  Json::Value award(Json::objectValue);
  award["gifts"] = list;
  object["award"] = award;
}

kiv::String TournamentAward::FormatText(const TournamentGift& gift) {
  // Checked before the name lookup, so a type outside the table reaches neither TypeName nor the
  // text table.
  if (gift.type < 0 || gift.type >= kTleAwardTypeCount) return kiv::String();
  const std::string key = std::string("STR_TLE_AWARD_") + TournamentGift::TypeName(gift.type);
  return kiv::SafeFormat(TableText(key.c_str()), LocaleNumber(static_cast<std::uint32_t>(gift.value)));
}

TournamentAwardMessage::TournamentAwardMessage(const kiv::String& eventId)
    : GameMessage(kTournamentAward), eventId(eventId) {
  id = kiv::String::PrependCStr("message_", eventId);
}

kiv::String TournamentAwardMessage::GetBody() const {
  if (award.gifts.empty()) return kiv::String();
  // Further gifts of the award are stored but do not appear in the body.
  return kiv::SafeFormat(TableText("STR_TLE_REWARD_MESSAGE"), TournamentAward::FormatText(award.gifts.front()));
}

void TournamentAwardMessage::WriteJsonMembers(Json::Value& object) const {
  object["event_id"] = Str(eventId);
  object["_version"] = Str(version);
  object["date"] = Json::UInt(static_cast<std::uint32_t>(date));
  object["time"] = Json::UInt(time);
  Json::Value titles(Json::objectValue);
  // The languages are stored together instead of the current text, because GetTitle picks the
  // language at the time it is called.
  BuildAllLanguagesJson(title, titles);
  object["event_title"] = titles;
  award.ToJson(object);
}

std::shared_ptr<TournamentAwardMessage> TournamentAwardMessage::ReadJson(const Json::Value& object) {
  // Building from the event id also rebuilds the message's identifier: event "42" gives
  // "message_42".
  auto message = std::make_shared<TournamentAwardMessage>(Text(object, "event_id"));
  message->version = Text(object, "_version");
  message->date = Number(object, "date");
  message->time = Unsigned(object, "time");
  message->title.Parse(Member(object, "event_title"));
  message->award.FromJson(object);
  return message;
}
