#pragma once
// The inbox message kinds other than the gifts and the tournament awards (which live with the gift
// code): save-restore orders, reward notices, plain notices and the two time-limited-event
// messages. Each reads itself from the JSON object that GameMessage::ToJson wrote (ReadJson).
#include <memory>

#include <json/value.h>

#include "Inbox/GameMessage.h"
#include "Inbox/LocalizedText.h"

// Kind 1: an order from customer care to replace the running profile with a saved one. Its save
// body is the whole server record; it is handed to the cloud save and never stored.
class SaveRestore : public GameMessage {
  DECLARE_TYPE_IDENTITY(SaveRestore, "SaveRestore", GameMessage)
 public:
  SaveRestore() : GameMessage(kSaveRestore) {}
  // The save body's "body" text when it has one, else the save body's compact JSON text.
  kiv::String GetBody() const override;
  void WriteJsonMembers(Json::Value& object) const override;
  static std::shared_ptr<SaveRestore> ReadJson(const Json::Value& object);

  Json::Value saveBody;
  bool optional = false;
};

// Kind 3: a reward from a multiplayer game: credits with a text and a title.
class VantorelReward : public GameMessage {
  DECLARE_TYPE_IDENTITY(VantorelReward, "VantorelReward", GameMessage)
 public:
  VantorelReward() : GameMessage(kVantorelReward) {}
  kiv::String GetBody() const override { return body; }
  kiv::String GetTitle() const override { return title; }
  void WriteJsonMembers(Json::Value& object) const override;
  static std::shared_ptr<VantorelReward> ReadJson(const Json::Value& object);

  std::int32_t credits = 0;
  kiv::String body;
  kiv::String title;
};

// Kind 4: a plain notice; its title is the sender.
class GameInboxMessage : public GameMessage {
  DECLARE_TYPE_IDENTITY(GameInboxMessage, "GameInboxMessage", GameMessage)
 public:
  GameInboxMessage() : GameMessage(kGameInboxMessage) {}
  kiv::String GetBody() const override { return body; }
  kiv::String GetTitle() const override { return from; }
  void WriteJsonMembers(Json::Value& object) const override;
  static std::shared_ptr<GameInboxMessage> ReadJson(const Json::Value& object);

  kiv::String body;
  kiv::String from;
};

// Kind 7: a time-limited event is running. The body is a text-table key.
class ActiveTLEMessage : public GameMessage {
  DECLARE_TYPE_IDENTITY(ActiveTLEMessage, "ActiveTLEMessage", GameMessage)
 public:
  ActiveTLEMessage() : GameMessage(kActiveTLE) {}
  // The text-table text of the body key (empty without a localization manager).
  kiv::String GetBody() const override;
  kiv::String GetTitle() const override { return title.GetCurrent(); }
  void WriteJsonMembers(Json::Value& object) const override;
  static std::shared_ptr<ActiveTLEMessage> ReadJson(const Json::Value& object);

  LocalizedText title;
  kiv::String body;
  kiv::String tournamentId;
};

// Kind 8: a time-limited event has finished. The body is a text-table key.
class TLEFinishedMessage : public GameMessage {
  DECLARE_TYPE_IDENTITY(TLEFinishedMessage, "TLEFinishedMessage", GameMessage)
 public:
  TLEFinishedMessage() : GameMessage(kTLEFinished) {}
  kiv::String GetBody() const override;
  kiv::String GetTitle() const override { return title.GetCurrent(); }
  void WriteJsonMembers(Json::Value& object) const override;
  static std::shared_ptr<TLEFinishedMessage> ReadJson(const Json::Value& object);

  LocalizedText title;
  kiv::String body;
};
