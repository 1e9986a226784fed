// The reader of each message kind, for GameMessage::FromJson.
#include "Inbox/GameMessage.h"
#include "Inbox/GameMessageKinds.h"
#include "Inbox/Gifts/CCGift.h"
#include "Inbox/Gifts/TournamentAwardMessage.h"

// Each kind needs its own case here, or its stored messages read back as null. Number 6 and
// unknown numbers end in the default. The readers receive the whole object, common members
// included, and fill those themselves.
std::shared_ptr<GameMessage> GameMessage::ReadKind(std::int32_t kind, const Json::Value& object) {
  switch (kind) {
    case kSaveRestore:
      return SaveRestore::ReadJson(object);
    case kCCGift:
      return CCGift::ReadJson(object);
    case kVantorelReward:
      return VantorelReward::ReadJson(object);
    case kGameInboxMessage:
      return GameInboxMessage::ReadJson(object);
    case kTournamentAward:
      return TournamentAwardMessage::ReadJson(object);
    case kActiveTLE:
      return ActiveTLEMessage::ReadJson(object);
    case kTLEFinished:
      return TLEFinishedMessage::ReadJson(object);
    default:
      return nullptr;
  }
}
