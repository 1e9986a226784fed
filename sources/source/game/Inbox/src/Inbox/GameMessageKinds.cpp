/*
 * Reads and writes the members of five message kinds. Each ReadJson makes a message of its own
 * class, whose constructor sets the kind, and fills it from the object; WriteJsonMembers stores
 * the same fields under the names the reader expects, so the two must change together. Missing
 * members leave empty or zero fields and never reject the message. The two event kinds store their
 * body as a text-table key and look the text up when it is shown.
 */
#include "Inbox/GameMessageKinds.h"

#include <string>

#include "text/LocalizationManager.h"
#include "vtwebtools/Json.h"

namespace {
using message_json::Number;
using message_json::Text;
using message_json::Unsigned;

std::string Str(const kiv::String& text) { return std::string(text.View()); }

// The text-table text of a key; empty without a localization manager.
kiv::String TableText(const kiv::String& key) {
  kiv::LocalizationManager* manager = kiv::LocalizationManager::Instance();
  return manager ? manager->Table().Lookup(key) : kiv::String();
}

// The members every kind reads the same way.
void ReadCommon(GameMessage& message, const Json::Value& object) {
  message.id = Text(object, "id");
  message.date = Number(object, "date");
}
}  // namespace

kiv::String SaveRestore::GetBody() const {
  // Member gives null for a save body that isn't an object, so this works for whatever JSON type
  // arrived.
  const Json::Value& body = message_json::Member(saveBody, "body");
  if (body.isString()) return Text(saveBody, "body");
  // A null save body gives the empty text; the writer below would otherwise turn it into JSON
  // text.
  if (saveBody.isNull()) return kiv::String();
  return kiv::String(vtwebtools::JsonWriter::CompactText(saveBody));
}

void SaveRestore::WriteJsonMembers(Json::Value& object) const {
  // This text is derived from saveBody, and ReadJson doesn't read it back; saveBody is the one
  // that restores the message.
  object["body"] = Str(GetBody());
  object["saveBody"] = saveBody;
  object["optional"] = optional;
}

std::shared_ptr<SaveRestore> SaveRestore::ReadJson(const Json::Value& object) {
  auto message = std::make_shared<SaveRestore>();
  ReadCommon(*message, object);
  message->saveBody = message_json::Member(object, "saveBody");
  message->optional = message_json::Truth(object, "optional");
  return message;
}

void VantorelReward::WriteJsonMembers(Json::Value& object) const {
  // A negative amount survives the unsigned form: -5 is stored as 4294967291, and Number takes the
  // same 32 bits back to -5.
  object["credits"] = Json::UInt(static_cast<std::uint32_t>(credits));
  object["title"] = Str(GetTitle());
  object["body"] = Str(GetBody());
}

std::shared_ptr<VantorelReward> VantorelReward::ReadJson(const Json::Value& object) {
  auto message = std::make_shared<VantorelReward>();
  message->credits = Number(object, "credits");
  ReadCommon(*message, object);
  message->title = Text(object, "title");
  message->body = Text(object, "body");
  return message;
}

void GameInboxMessage::WriteJsonMembers(Json::Value& object) const {
  // The title is the sender, so it is stored as "from"; a "title" member would not be read back.
  object["from"] = Str(GetTitle());
  object["body"] = Str(GetBody());
}

std::shared_ptr<GameInboxMessage> GameInboxMessage::ReadJson(const Json::Value& object) {
  auto message = std::make_shared<GameInboxMessage>();
  ReadCommon(*message, object);
  message->body = Text(object, "body");
  message->from = Text(object, "from");
  return message;
}

// Looked up on each call, so the text follows the table as it is at that moment.
kiv::String ActiveTLEMessage::GetBody() const { return TableText(body); }

void ActiveTLEMessage::WriteJsonMembers(Json::Value& object) const {
  Json::Value titles(Json::objectValue);
  // Writes the title's languages into one object, which Parse reads back in ReadJson; storing
  // GetTitle would keep just the current language.
  BuildAllLanguagesJson(title, titles);
  object["title"] = titles;
  // The key itself is stored, not GetBody, whose looked-up text would be taken for a key after
  // reading.
  object["body"] = Str(body);
  object["tournamentId"] = Str(tournamentId);
}

std::shared_ptr<ActiveTLEMessage> ActiveTLEMessage::ReadJson(const Json::Value& object) {
  auto message = std::make_shared<ActiveTLEMessage>();
  ReadCommon(*message, object);
  message->title.Parse(message_json::Member(object, "title"));
  message->body = Text(object, "body");
  message->tournamentId = Text(object, "tournamentId");
  return message;
}

kiv::String TLEFinishedMessage::GetBody() const { return TableText(body); }

void TLEFinishedMessage::WriteJsonMembers(Json::Value& object) const {
  Json::Value titles(Json::objectValue);
  BuildAllLanguagesJson(title, titles);
  object["title"] = titles;
  object["body"] = Str(body);
}

// Reads the same members as the running-event message except the tournament identifier, which this
// kind doesn't have.
std::shared_ptr<TLEFinishedMessage> TLEFinishedMessage::ReadJson(const Json::Value& object) {
  auto message = std::make_shared<TLEFinishedMessage>();
  ReadCommon(*message, object);
  message->title.Parse(message_json::Member(object, "title"));
  message->body = Text(object, "body");
  return message;
}
