#pragma once
// TournamentAwardMessage: the inbox message (kind 5) that tells the player what a finished
// tournament gave them: the event, its title in the server's languages, the score and rank reached
// and the award gifts. Its identifier is always "message_" followed by the event id. These
// messages are only read back from the inbox store.
#include <cstdint>
#include <memory>
#include <vector>

#include <json/value.h>

#include "Inbox/GameMessage.h"
#include "Inbox/LocalizedText.h"
#include "Profile/TournamentAwards.h"
#include "core/KivString.h"

// The award of a tournament: the score and rank reached and the gifts, in order.
struct TournamentAward {
  // "score" and "rank" (numbers, read leniently) and, when "award" is not null and its "gifts" is an
  // array or an object, one gift per element in order.
  void FromJson(const Json::Value& object);
  // "score", "rank" (unsigned) and "award": {"gifts": [{"name", "value"} ...]}, or null without
  // gifts.
  void ToJson(Json::Value& object) const;
  // The award text of a gift: the text-table text of "STR_TLE_AWARD_" and the type's name
  // ("STR_TLE_AWARD_CREDITS", "STR_TLE_AWARD_TOKENS" for type 1, "STR_TLE_AWARD_DOUBLE_NITRO" for
  // type 5 ...) filled with the value written in the current locale's number format; the empty
  // text for type 18 (no award) or any type beyond the table. The table's text is a format from
  // data and is filled by the checked formatter only.
  static kiv::String FormatText(const TournamentGift& gift);

  std::uint32_t score = 0;
  std::uint32_t rank = 0;
  std::vector<TournamentGift> gifts;
};

class TournamentAwardMessage : public GameMessage {
  DECLARE_TYPE_IDENTITY(TournamentAwardMessage, "TournamentAwardMessage", GameMessage)
 public:
  // The identifier becomes "message_" followed by the event id.
  explicit TournamentAwardMessage(const kiv::String& eventId);

  // The empty text without award gifts; otherwise the text-table text of "STR_TLE_REWARD_MESSAGE"
  // filled (checked formatter) with the award text of the first gift.
  kiv::String GetBody() const override;
  // The title in the current language.
  kiv::String GetTitle() const override { return title.GetCurrent(); }
  void WriteJsonMembers(Json::Value& object) const override;
  static std::shared_ptr<TournamentAwardMessage> ReadJson(const Json::Value& object);

  kiv::String eventId;
  kiv::String version;
  LocalizedText title;
  std::uint32_t time = 0;
  TournamentAward award;
};
