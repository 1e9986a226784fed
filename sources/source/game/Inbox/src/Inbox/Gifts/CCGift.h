#pragma once
// CCGift: a gift in the player's inbox (message kind 2). It hands the player soft currency,
// boosters, characters and buddies, or resets the soft currency or the whole profile. Gifts come
// from customer care and redeem codes (a "secured" message whose body describes the gift as JSON)
// and from CRM campaigns (a CRM gift action). Every gift is stored in the inbox and queued as
// pending in the local settings; the lobby applies the first pending one (CCGiftSave::Process)
// with ApplyAll and Apply. CRM gift actions arrive through CCGiftSave::OnCrmGift.
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include <json/value.h>

#include "Inbox/GameMessage.h"
#include "core/KivString.h"

class GameTime;

// One item of a gift: its kind (CCGift::EntryKind), a signed quantity and the item's name.
struct GiftEntry {
  std::int32_t kind = 0;
  std::int32_t quantity = 0;
  kiv::String name;
};

class CCGift : public GameMessage {
  DECLARE_TYPE_IDENTITY(CCGift, "CCGift", GameMessage)
 public:
  // Where a gift comes from.
  enum Source : std::int32_t { kCustomerCare = 1, kRedeem = 2, kCrm = 3 };
  // What an entry does; 0 and 7 and above do nothing but log an error when applied.
  enum EntryKind : std::int32_t {
    kNoKind = 0,
    kSoftCurrency = 1,   // the quantity is added to (or, negative, taken from) the soft currency
    kBooster = 2,        // boosters of the named type join the inventory
    kCharacter = 3,      // the named character is given (quantity 1 or more) or taken away
    kBuddy = 4,          // the named buddy is given (quantity 1 or more) or taken away
    kCurrencyReset = 5,  // the soft currency is set to the quantity
    kProfileReset = 6,   // the game's save is reset
  };
  // A stored gift reads at most this many entries back ("gifts_count" beyond it is cut, logged).
  static constexpr std::int32_t kMaxStoredEntries = 1024;

  CCGift() : GameMessage(kCCGift) {}

  kiv::String GetBody() const override { return message; }
  // The text-table text of "STR_STANDARD_GIFT_TITLE".
  kiv::String GetTitle() const override;
  // "gift_type", "body", "gifts_count" and one "gift_%d" object per entry ("gift_name", "qtty",
  // "currency": the entry's kind).
  void WriteJsonMembers(Json::Value& object) const override;
  static std::shared_ptr<CCGift> ReadJson(const Json::Value& object);

  // A gift of customer care (source 1) or of a redeem code (source 2): the identifier, date and
  // source given, then the entries and message of the JSON body.
  static std::shared_ptr<CCGift> CreateFromCustomerCare(const kiv::String& id, std::int32_t date, std::int32_t source,
                                                        std::string_view body);
  // Reads a gift body: one entry per element of "gifts" ("name" through the gift name table,
  // "value" as a leading decimal number) and the "message" text. A body that is not JSON leaves
  // the gift as it was.
  void ParseBody(std::string_view body);
  // The gift of a CRM gift action: identifier "crm_gift_<time>_<draw of the game's generator>",
  // dated now, source 3, the action's "description" (else the text of "STR_GIFT_POP_UP_BODY") and
  // one entry from "item" (prefixes "Unlock_", "Character_", "Buddy_" and "Booster_" removed by
  // kind) and "quantity".
  static std::shared_ptr<CCGift> CreateFromCrm(const Json::Value& action);

  // A profile reset first: removes the first entry of kind 6, requests the game's save reset with
  // the gift pop-up after it, tells the tracking and answers true; false without one. A gift left
  // without entries leaves the pending queue and the inbox, and the progress is saved.
  bool ApplyAll(GameTime& game);
  // Grants the gift once: sets the currency of the kind-5 entries, then applies every other entry
  // in order, records the gift's id in the profile and saves the progress; only then takes the
  // first pending gift off the queue and removes the gift from the inbox. A gift whose id the
  // profile holds already is taken off and removed without being granted (false).
  bool Apply();

  // True when every entry is a reset (kinds 5 and 6), also without entries.
  bool HasOnlyResets() const;
  bool ContainsKind(std::int32_t kind) const;

  // "customer_care", "hacker_redeem", "crm", or the empty text for any other source.
  static kiv::String SourceName(std::int32_t source);

  std::int32_t source = 0;
  kiv::String message;
  std::vector<GiftEntry> entries;
};

// The gift names that gifts may carry and their kinds, names compared ignoring ASCII case.
class GiftNameTable {
 public:
  // The kind of a name; 0 for a name that is not in the table.
  static std::int32_t KindOf(const kiv::String& name);
  static const std::map<kiv::String, std::int32_t>& Names();
};
