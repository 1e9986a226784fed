/*
 * Turns one JSON record of the messaging service into a typed message. ReadServerMessage picks the
 * message class from the transport number and the record's "type", fills the shared fields through
 * ReadCommon and then adds what that class alone carries. Reads go through helpers that answer a
 * missing or wrongly typed member with an empty text or 0, so an incomplete record still gives a
 * message. The functions keep no state between calls.
 */
#include "Online/InboxServerMessages.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "vtwebtools/Json.h"

namespace {
// Gives a reference into the object itself, so it holds only while that object lives. The shared
// static null stands in for a missing member and for a parent that is not an object; thanks to it
// callers can chain reads without checking the parent first.
const Json::Value& Member(const Json::Value& object, const char* name) {
  static const Json::Value null;
  if (!object.isObject()) return null;
  const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
  return found ? *found : null;
}

// A text member; missing, or of another type, gives the empty text.
kiv::String Text(const Json::Value& object, const char* name) {
  const Json::Value& value = Member(object, name);
  if (!value.isString()) return kiv::String();
  const char* begin = nullptr;
  const char* end = nullptr;
  // The text is taken by its two ends, not by a terminator, so its length comes from the JSON
  // value.
  if (!value.getString(&begin, &end) || !begin) return kiv::String();
  return kiv::String(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

// With replyAndAttachment false, replyTo and attachment stay empty even if the record has such
// members; the transport 3 branches call it that way.
void ReadCommon(MessageBase& message, const Json::Value& record, bool replyAndAttachment) {
  message.id = Text(record, "id");
  message.from = Text(record, "from");
  message.body = Text(record, "body");
  if (replyAndAttachment) {
    message.replyTo = Text(record, "reply_to");
    message.attachment = Text(record, "attachment");
  }
  message.created = Text(record, "created");
  message.to = Text(record, "to");
}

// The credits of a multiplayer reward: a signed integer its value; a real truncated toward zero
// and taken as unsigned; a text its leading decimal number; anything else 0.
std::int32_t Credits(const Json::Value& value) {
  switch (value.type()) {
    case Json::intValue:
      return static_cast<std::int32_t>(value.asLargestInt());
    case Json::realValue: {
      const double truncated = std::trunc(value.asDouble());
      // Written as a negated range test so that NaN, which fails both comparisons, also gives 0.
      // The bounds lie just inside the signed 64-bit range, which keeps the cast below defined.
      if (!(truncated > -9.2e18 && truncated < 9.2e18)) return 0;
      // Keeps the low 32 bits: -2.7 is truncated to -2 and stays -2, while 4294967301.5 becomes
      // 4294967301 and ends as 5.
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated)));
    }
    case Json::stringValue: {
      // atoi's reading, without its undefined result for numbers out of range.
      const std::string text = value.asString();
      // Reading stops at the first character that is no digit: "250 coins" gives 250, and a text
      // without a leading number gives 0.
      const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(parsed));
    }
    default:
      return 0;
  }
}

// A title member: a text, or the text form of a number or a boolean.
kiv::String Title(const Json::Value& value) {
  // Only scalar types reach asString, which throws for arrays and objects; 250 becomes "250" and
  // true becomes "true".
  switch (value.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
      return kiv::String(value.asString());
    default:
      return kiv::String();
  }
}
}  // namespace

std::shared_ptr<MessageBase> ReadServerMessage(std::int32_t transport, const Json::Value& record) {
  const kiv::String type = Text(record, "type");
  // A view into the local text above, which therefore has to outlive every comparison below.
  const std::string_view typeText = type.View();
  if (transport == 2) {
    std::shared_ptr<MessageBase> message;
    if (typeText == "MultiplayerReward") {
      auto reward = std::make_shared<InboxMessageReward>();
      reward->subKind = MessageBase::kReward;
      reward->credits = Credits(Member(record, "credits"));
      reward->title = Title(Member(record, "title"));
      message = reward;
    } else {
      // An unknown or missing type still yields a plain message here, whereas on transport 3 it
      // yields null.
      message = std::make_shared<InboxMessage>();
      message->subKind = MessageBase::kPlain;
    }
    ReadCommon(*message, record, true);
    message->transport = 2;
    return message;
  }
  if (transport != 3) return nullptr;
  if (typeText == "MandatoryRestoreSave" || typeText == "OptionalRestoreSave") {
    auto restore = std::make_shared<SaveRestoreMessage>();
    ReadCommon(*restore, record, false);
    // Both restore types share one class, so this text is what tells a mandatory order from an
    // optional one.
    restore->restoreType = type;
    restore->token = Text(record, "token");
    restore->tavikKey = Text(record, "tavikKey");
    restore->key = Text(record, "key");
    restore->version = Text(record, "version");
    restore->record = record;
    restore->transport = 3;
    return restore;
  }
  if (typeText == "gift") {
    auto gift = std::make_shared<GiftMessage>();
    ReadCommon(*gift, record, false);
    gift->giftType = Text(record, "gift_type");
    if (!Member(record, "tournament").isNull()) {
      Json::Value info;
      // The member is JSON inside a text, so it is parsed a second time; 0 means success. After a
      // failed parse info is set back to null, so nothing half-read is used and the ten fields
      // below come out empty.
      if (vtwebtools::JsonReader::Parse(info, Text(record, "tournament").View()) != 0) info = Json::Value();
      gift->attendees = Text(info, "attendees");
      gift->category = Text(info, "category");
      gift->description = Text(info, "description");
      gift->endDate = Text(info, "end_date");
      gift->tournamentId = Text(info, "id");
      gift->name = Text(info, "name");
      gift->owner = Text(info, "owner");
      gift->startDate = Text(info, "start_date");
      gift->status = Text(info, "status");
      gift->tournament = Text(info, "tournament");
    }
    gift->transport = 3;
    return gift;
  }
  return nullptr;
}
