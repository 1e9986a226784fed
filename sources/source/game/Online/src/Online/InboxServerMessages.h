#pragma once
// The messages of the messaging service as the inbox fetch reads them, before they become inbox
// messages: the "inbox" transport (2) brings notices (InboxMessage) and multiplayer rewards
// (InboxMessageReward); the "secured" transport (3) brings customer-care gifts (GiftMessage) and
// save-restore orders (SaveRestoreMessage). Built from the service's answers, never stored.
#include <cstdint>
#include <memory>

#include <json/value.h>

#include "core/KivString.h"
#include "core/TypeIdentity.h"

class MessageBase {
  DECLARE_ROOT_TYPE_IDENTITY(MessageBase, "MessageBase")
 public:
  static constexpr std::int32_t kPlain = 0;
  static constexpr std::int32_t kReward = 1;

  virtual ~MessageBase() = default;

  kiv::String from;
  kiv::String body;
  kiv::String attachment;
  kiv::String replyTo;
  kiv::String id;
  // The creation time as the server wrote it ("%a, %d %b %Y %H:%M:%S %Z").
  kiv::String created;
  kiv::String to;
  // On the "inbox" transport: kPlain or kReward.
  std::int32_t subKind = kPlain;
  // 2 "inbox" or 3 "secured".
  std::int32_t transport = 0;
};

// A plain notice of the "inbox" transport.
class InboxMessage : public MessageBase {
  DECLARE_TYPE_IDENTITY(InboxMessage, "InboxMessage", MessageBase)
};

// A "MultiplayerReward" of the "inbox" transport.
class InboxMessageReward : public MessageBase {
  DECLARE_TYPE_IDENTITY(InboxMessageReward, "InboxMessageReward", MessageBase)
 public:
  std::int32_t credits = 0;
  kiv::String title;
};

// A message of the "secured" transport: a gift or a save-restore order. Only its subclasses are
// ever made.
class SecuredMessage : public MessageBase {
  DECLARE_TYPE_IDENTITY(SecuredMessage, "SecuredMessage", MessageBase)
 public:
  static constexpr std::int32_t kGift = 0;
  static constexpr std::int32_t kSaveRestore = 1;

  std::int32_t securedKind = kGift;

 protected:
  explicit SecuredMessage(std::int32_t kind) : securedKind(kind) {}
};

// A gift of the "secured" transport; its body holds the gift description as JSON text.
class GiftMessage : public SecuredMessage {
  DECLARE_TYPE_IDENTITY(GiftMessage, "GiftMessage", SecuredMessage)
 public:
  GiftMessage() : SecuredMessage(kGift) {}

  kiv::String giftType;
  // The tournament information of a tournament gift ("tournament" member, itself JSON text).
  kiv::String attendees;
  kiv::String category;
  kiv::String description;
  kiv::String endDate;
  kiv::String tournamentId;
  kiv::String name;
  kiv::String owner;
  kiv::String startDate;
  kiv::String status;
  kiv::String tournament;
};

// An order to restore a save ("MandatoryRestoreSave" or "OptionalRestoreSave").
class SaveRestoreMessage : public SecuredMessage {
  DECLARE_TYPE_IDENTITY(SaveRestoreMessage, "SaveRestoreMessage", SecuredMessage)
 public:
  SaveRestoreMessage() : SecuredMessage(kSaveRestore) {}

  kiv::String restoreType;
  kiv::String token;
  kiv::String key;
  kiv::String tavikKey;
  kiv::String version;
  // A copy of the whole server record.
  Json::Value record;
};

// Reads one response record of a transport into a server message; null when the record gives none
// (on "secured", a type other than a gift or a save restore).
std::shared_ptr<MessageBase> ReadServerMessage(std::int32_t transport, const Json::Value& record);
