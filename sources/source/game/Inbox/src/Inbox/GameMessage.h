#pragma once
// GameMessage: one message of the player's inbox (a gift, a save-restore order, a reward notice, a
// plain notice, a tournament award or a time-limited-event message). Every message has an
// identifier (compared ignoring ASCII case), a kind and a date (seconds since 1970); each kind is
// its own class, derived directly from GameMessage, with the fields of that kind. Messages are held
// by shared reference.
//
// A message is stored as one line of compact JSON (ToJson); FromJson reads that text back into a
// new message of the right class, or gives null for a text that names no known kind. Each class
// adds its own members through WriteJsonMembers; FromJson picks the reader of the kind.
#include <cstdint>
#include <memory>
#include <string_view>

#include <json/value.h>

#include "core/KivString.h"
#include "core/TypeIdentity.h"

class GameMessage {
  DECLARE_ROOT_TYPE_IDENTITY(GameMessage, "GameMessage")
 public:
  // The message kinds; there is no kind 6.
  enum Kind : std::int32_t {
    kSaveRestore = 1,
    kCCGift = 2,
    kVantorelReward = 3,
    kGameInboxMessage = 4,
    kTournamentAward = 5,
    kActiveTLE = 7,
    kTLEFinished = 8,
  };

  virtual ~GameMessage() = default;
  GameMessage(const GameMessage&) = delete;
  GameMessage& operator=(const GameMessage&) = delete;

  // The message's text and title as the inbox shows them; empty in the base.
  virtual kiv::String GetBody() const { return kiv::String(); }
  virtual kiv::String GetTitle() const { return kiv::String(); }

  // The compact JSON text of the message (object members in name order), ending in a newline.
  static kiv::String ToJson(const GameMessage& message);
  // A new message read from a text that ToJson wrote; null when the text is not JSON, has no
  // numeric "message_type" or names a kind without a class.
  static std::shared_ptr<GameMessage> FromJson(std::string_view text);

  kiv::String id;
  std::int32_t type = 0;
  // Seconds since 1970; written to JSON as an unsigned number.
  std::int32_t date = 0;

  // The kind's own members, added by ToJson after the common ones ("id", "date", "message_type").
  virtual void WriteJsonMembers(Json::Value& object) const;

 protected:
  explicit GameMessage(std::int32_t kind) : type(kind) {}

 private:
  // The message of a kind read from its object; null for a kind without a class.
  static std::shared_ptr<GameMessage> ReadKind(std::int32_t kind, const Json::Value& object);
};

using GameMessagePtr = std::shared_ptr<GameMessage>;

// How stored message members read, whatever JSON type they turn out to hold. A missing member
// reads as null.
namespace message_json {
// Whether the value counts as a number: an integer, an unsigned integer, a real or a boolean.
bool IsNumber(const Json::Value& value);
// A number member's 32 bits: integers their low 32 bits, a real truncated toward zero, a boolean 1
// or 0, anything else 0.
std::int32_t Number(const Json::Value& object, const char* name);
std::uint32_t Unsigned(const Json::Value& object, const char* name);
// A text member's text; a missing member, or one that is not a text, gives the empty text.
kiv::String Text(const Json::Value& object, const char* name);
// True for a non-zero number, a non-empty text, true, or a non-empty array or object.
bool Truth(const Json::Value& object, const char* name);
// The member of an object (null when the value is not an object or lacks it); never throws.
const Json::Value& Member(const Json::Value& object, const char* name);
}  // namespace message_json
