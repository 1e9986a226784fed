/*
 * Builds gifts from a customer-care body, a CRM action or stored inbox JSON, and grants them to
 * the player. The name table turns an entry's name into a kind, and that kind decides which
 * manager grants it. A profile reset goes through ApplyAll, everything else through Apply, which
 * skips profile resets. The gift's id ties the steps together: it is recorded in the profile when
 * the gift is granted, so that a repeated Apply only clears it from the inbox. Managers that don't
 * exist are passed over, and their part of the gift is skipped.
 */
#include "Inbox/Gifts/CCGift.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <ctime>
#include <string>

#include "Boosters/BoosterDef.h"
#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddyEntity.h"
#include "Characters/CharactersManager.h"
#include "GameLevel/GameTime.h"
#include "Inbox/InboxMgr.h"
#include "Profile/AppTrackingManager.h"
#include "Profile/CurrencyManager.h"
#include "Profile/InventoryItems.h"
#include "Profile/LevelRunInfo.h"
#include "Profile/LocalSettings.h"
#include "Profile/PlayerProfile.h"
#include "core/Saturate.h"
#include "Profile/ProfileManager.h"
#include "core/GameRandom.h"
#include "core/Log.h"
#include "text/LocalizationManager.h"
#include "vtwebtools/Json.h"

namespace {
using message_json::IsNumber;
using message_json::Member;
using message_json::Number;
using message_json::Text;

std::string Str(const kiv::String& text) { return std::string(text.View()); }

// The text-table text of a key; the empty text without a localization manager.
kiv::String TableText(const char* key) {
  const kiv::LocalizationManager* manager = kiv::LocalizationManager::Instance();
  return manager ? manager->Table().Lookup(key) : kiv::String();
}

// The leading decimal number of a text as the C library's atoi reads it (leading blanks, a sign,
// digits); a value past the 32-bit range stops at its bound instead of overflowing.
std::int32_t LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  // The sign is read once and stepped over in the same expression, so " -12x" gives -12 and "--5"
  // gives 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stopping at 2147483648, one past the largest value, keeps the 64-bit number from overflowing
    // on a long run of digits and still leaves room for the smallest negative one. "99999999999"
    // ends as 2147483647 and "-99999999999" as -2147483648.
    if (value > std::int64_t{INT32_MAX} + 1) value = std::int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  return kiv::SaturateInt32(value);
}

// The position just after the first occurrence of the prefix (ASCII case ignored), or npos.
std::size_t AfterPrefix(std::string_view name, std::string_view prefix) {
  if (prefix.size() > name.size()) return std::string_view::npos;
  // The prefix may start anywhere in the name, not just at its beginning. For "Unlock_Brusk" and
  // "Unlock_" the match is at 0 and the result is 7, the position of "Brusk".
  for (std::size_t at = 0; at + prefix.size() <= name.size(); ++at) {
    bool same = true;
    for (std::size_t k = 0; k < prefix.size() && same; ++k) {
      // The casts to unsigned char are needed because tolower is undefined for negative char
      // values.
      same =
          std::tolower(static_cast<unsigned char>(name[at + k])) == std::tolower(static_cast<unsigned char>(prefix[k]));
    }
    if (same) return at + prefix.size();
  }
  return std::string_view::npos;
}

// Cuts the name to the text after the first occurrence of the prefix; true when it occurs.
bool StripPrefix(kiv::String& name, std::string_view prefix) {
  const std::string_view text = name.View();
  const std::size_t after = AfterPrefix(text, prefix);
  if (after == std::string_view::npos) return false;
  // The view points into the name's own text, so the new string is built from it before the
  // assignment replaces that text.
  name = kiv::String(text.substr(after));
  return true;
}

// With cloud false, as both callers here pass it, the request asks for a save without the cloud.
// Without a profile manager nothing is saved.
void SaveProgress(bool cloud, const kiv::String& reason) {
  if (ProfileManager* profiles = ProfileManager::Instance()) profiles->SaveProgress(cloud, reason);
}

LocalSettings* Settings() {
  ProfileManager* profiles = ProfileManager::Instance();
  return profiles ? profiles->GetLocalSettings() : nullptr;
}

void RemoveFromInbox(const kiv::String& id) {
  if (InboxMgr* inbox = InboxMgr::Instance()) inbox->RemoveMessage(id);
}

// Takes one entry from the local settings' pending gifts. It isn't given an id, so it relies on
// the gift being handled standing first there.
void TakeFirstPending() {
  if (LocalSettings* settings = Settings()) settings->TakePendingGift();
}
}  // namespace

const std::map<kiv::String, std::int32_t>& GiftNameTable::Names() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::map<kiv::String, std::int32_t> names = [] {
    std::map<kiv::String, std::int32_t> table;
    const auto add = [&table](std::int32_t kind, std::initializer_list<const char*> list) {
      // emplace keeps the first kind if a name is ever listed twice.
      for (const char* name : list) table.emplace(kiv::String(name), kind);
    };
    add(CCGift::kSoftCurrency, {"soft"});
    add(CCGift::kBooster, {"Invincible", "Booster_Invincible", "Magnet", "Booster_Magnet", "Spring", "Booster_Spring",
                           "Timefreeze", "Booster_TimeFreeze"});
    add(CCGift::kCharacter,
        {"Unlock_Brusk", "Unlock_Gorran", "Unlock_Lissik", "Character_Lissik", "Unlock_Pennit", "Character_Pennit",
         "Unlock_Grumbar", "Character_Grumbar", "Unlock_Umbrax", "Character_Umbrax", "Unlock_Cressa",
         "Character_Cressa", "Unlock_Torvek", "Character_Torvek"});
    // A name missing from these lists gets kNoKind, and Apply then logs an error and grants
    // nothing for it. A new gift name must be added here first.
    add(CCGift::kBuddy, {"Unlock_Kib_pim", "Buddy_Kib_pim", "Unlock_Kib_darkkibbet", "Buddy_Kib_darkkibbet",
                         "Unlock_Kib_darkmurk", "Buddy_Kib_darkmurk", "Unlock_Kib_heromurk", "Buddy_Kib_heromurk",
                         "Unlock_Kib_flitbotgorran", "Unlock_Kib_flitbotbrusk", "Unlock_Kib_rc_ufo", "Buddy_Kib_rc_ufo",
                         "Unlock_Kib_gustwing", "Buddy_Kib_gustwing", "Unlock_Kib_wizardkibbet",
                         "Buddy_Kib_wizardkibbet", "Unlock_Kib_chirrup", "Buddy_Kib_chirrup"});
    add(CCGift::kCurrencyReset, {"Gift_Reset_Rings", "Gift_Reset_Credits"});
    add(CCGift::kProfileReset, {"Gift_Reset_Profile"});
    return table;
  }();
  return names;
}

std::int32_t GiftNameTable::KindOf(const kiv::String& name) {
  const auto found = Names().find(name);
  return found == Names().end() ? CCGift::kNoKind : found->second;
}

kiv::String CCGift::GetTitle() const { return TableText("STR_STANDARD_GIFT_TITLE"); }

// The names go out with the tracking signals; an unknown source gives the empty text.
kiv::String CCGift::SourceName(std::int32_t source) {
  switch (source) {
    case kCustomerCare:
      return kiv::String("customer_care");
    case kRedeem:
      return kiv::String("hacker_redeem");
    case kCrm:
      return kiv::String("crm");
    default:
      return kiv::String();
  }
}

void CCGift::WriteJsonMembers(Json::Value& object) const {
  object["gift_type"] = Json::Int(source);
  object["body"] = Str(GetBody());
  object["gifts_count"] = Json::Int(static_cast<std::int32_t>(std::min<std::size_t>(entries.size(), INT32_MAX)));
  // A plain counter: every entry is written, however many there are.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Json::Value entry(Json::objectValue);
    // The reader expects exactly these names, with the entry's kind stored as "currency". The
    // "gift_" number starts at 0 and follows the order of the entries.
    entry["gift_name"] = Str(entries[i].name);
    entry["qtty"] = Json::Int(entries[i].quantity);
    entry["currency"] = Json::Int(entries[i].kind);
    object["gift_" + std::to_string(i)] = entry;
  }
}

std::shared_ptr<CCGift> CCGift::ReadJson(const Json::Value& object) {
  auto gift = std::make_shared<CCGift>();
  gift->id = Text(object, "id");
  gift->date = Number(object, "date");
  gift->source = Number(object, "gift_type");
  gift->message = Text(object, "body");
  // Without a numeric count the gift is still returned, with its common fields and no entries.
  if (!IsNumber(Member(object, "gifts_count"))) return gift;
  // A negative count becomes 0, because the cast to size_t for reserve would turn it into a huge
  // number.
  std::int32_t count = std::max(Number(object, "gifts_count"), 0);
  if (count > kMaxStoredEntries) {
    KIV_LOG(kiv::kLogError, "[CCGift] stored gift '%s' claims %d entries; reading %d", gift->id.CStr(),
            static_cast<int>(count), static_cast<int>(kMaxStoredEntries));
    count = kMaxStoredEntries;
  }
  gift->entries.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    // A member missing within the count reads as null, which gives an entry with kind 0, quantity
    // 0 and an empty name; it is still added, so the number of entries equals the count.
    const Json::Value& stored = Member(object, ("gift_" + std::to_string(i)).c_str());
    GiftEntry entry;
    entry.kind = Number(stored, "currency");
    entry.quantity = Number(stored, "qtty");
    entry.name = Text(stored, "gift_name");
    gift->entries.push_back(entry);
  }
  return gift;
}

// Always returns a gift. If the body can't be parsed, it has its id, date and source but no
// entries.
std::shared_ptr<CCGift> CCGift::CreateFromCustomerCare(const kiv::String& id, std::int32_t date, std::int32_t source,
                                                       std::string_view body) {
  auto gift = std::make_shared<CCGift>();
  gift->id = id;
  gift->date = date;
  gift->source = source;
  gift->ParseBody(body);
  return gift;
}

void CCGift::ParseBody(std::string_view body) {
  Json::Value document;
  if (vtwebtools::JsonReader::Parse(document, body) != 0 || !document.isObject()) return;
  const Json::Value& gifts = Member(document, "gifts");
  // The elements of an array, or the members of an object in their order; nothing for any other
  // value.
  if (gifts.isArray() || gifts.isObject()) {
    for (const Json::Value& element : gifts) {
      GiftEntry entry;
      if (!Member(element, "name").isNull()) {
        entry.name = Text(element, "name");
        entry.kind = GiftNameTable::KindOf(entry.name);
        // The name is reduced to what the character and buddy lookups expect: "Unlock_Kib_pim"
        // becomes "Kib_pim". The kind is looked up first, because the table holds the full name.
        if (entry.kind == kCharacter || entry.kind == kBuddy) StripPrefix(entry.name, "Unlock_");
      }
      const Json::Value& value = Member(element, "value");
      if (value.isString()) {
        // Quantities normally arrive as text; "5" gives 5, and a text without leading digits gives
        // 0.
        entry.quantity = LeadingNumber(Text(element, "value").View());
      } else if (IsNumber(value)) {
        // Not the documented form, but a number means what it says.
        entry.quantity = Number(element, "value");
      }
      // Added even without a name or a value; such an entry keeps its defaults for whatever is
      // missing.
      entries.push_back(entry);
    }
  }
  // An absent message leaves the field as it was, while one that isn't a text empties it.
  if (!Member(document, "message").isNull()) message = Text(document, "message");
}

std::shared_ptr<CCGift> CCGift::CreateFromCrm(const Json::Value& action) {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // The mask keeps the draw between 0 and 2147483647.
  const auto draw = static_cast<std::uint32_t>(kiv::GameRandom::Instance().Next() & 0x7FFFFFFF);

  auto gift = std::make_shared<CCGift>();
  // The action's own id isn't used, so one is made from the time and a random draw. It must differ
  // between gifts, since Apply refuses an id that the profile has already recorded; the draw
  // separates gifts made within the same second.
  gift->id = kiv::String::Format("crm_gift_%u_%u", static_cast<unsigned>(static_cast<std::uint32_t>(now)),
                                 static_cast<unsigned>(draw));
  gift->date = static_cast<std::int32_t>(now);
  gift->source = kCrm;
  gift->message = TableText("STR_GIFT_POP_UP_BODY");
  const Json::Value& description = Member(action, "description");
  // The table's standard text stays unless the action brings a text that isn't empty.
  if (description.isString() && !description.asString().empty()) gift->message = Text(action, "description");

  GiftEntry entry;
  if (!Member(action, "item").isNull()) {
    entry.name = Text(action, "item");
    entry.kind = GiftNameTable::KindOf(entry.name);
    if (entry.kind == kCharacter || entry.kind == kBuddy) {
      // Only one of the two prefixes is cut: "Unlock_Lissik" and "Character_Lissik" both become
      // "Lissik".
      if (!StripPrefix(entry.name, "Unlock_")) StripPrefix(entry.name, entry.kind == kBuddy ? "Buddy_" : "Character_");
    } else if (entry.kind == kBooster) {
      // "Booster_Magnet" becomes "Magnet"; a name without the prefix stays as it is.
      StripPrefix(entry.name, "Booster_");
    }
  }
  const Json::Value& quantity = Member(action, "quantity");
  if (IsNumber(quantity)) entry.quantity = Number(action, "quantity");
  // A CRM gift has exactly one entry, even when the action names no item.
  gift->entries.push_back(entry);
  return gift;
}

// Handles a profile reset and returns whether there was one. At most one reset entry is taken out
// per call, and the other entries stay for Apply.
bool CCGift::ApplyAll(GameTime& game) {
  bool reset = false;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->kind != kProfileReset) continue;
    // Erasing invalidates the iterator, so the loop must end in this round, as the break below
    // does. Taking the entry out also keeps it from asking for a second reset.
    entries.erase(it);
    game.RequestSaveReset();
    if (AppTrackingManager* tracking = AppTrackingManager::Instance())
      tracking->Hub().sigGiftReset.Emit(SourceName(source));
    reset = true;
    break;
  }
  // Nothing is left to grant, so the gift can go. This also clears a gift that arrived with no
  // entries. With entries left, it stays pending and in the inbox.
  if (entries.empty()) {
    TakeFirstPending();
    RemoveFromInbox(id);
    SaveProgress(false, kiv::String());
  }
  return reset;
}

// Returns true once the gift has been worked through, even if some entries were skipped, and false
// when the profile shows that it was granted earlier.
bool CCGift::Apply() {
  ProfileManager* profiles = ProfileManager::Instance();
  PlayerProfile* profile = profiles ? profiles->GetProfile() : nullptr;
  if (profile && profile->IsGiftApplied(id)) {
    // Granted before a kill that came ahead of the message's removal: only the removal is left.
    KIV_LOG(kiv::kLogInfo, "[CCGift] the gift '%s' was granted before; it leaves the inbox", id.CStr());
    TakeFirstPending();
    RemoveFromInbox(id);
    return false;
  }
  const kiv::String sourceName = SourceName(source);
  AppTrackingManager* tracking = AppTrackingManager::Instance();
  CurrencyManager* currencies = CurrencyManager::Instance();

  // Currency resets first, whatever their place in the gift.
  for (const GiftEntry& entry : entries) {
    if (entry.kind != kCurrencyReset) continue;
    if (currencies) currencies->SetAmount(CurrencyManager::kSoftCurrency, entry.quantity, 0);
    if (tracking) tracking->Hub().sigGiftCurrency.Emit(sourceName, kCurrencyReset, entry.quantity);
  }

  for (const GiftEntry& entry : entries) {
    switch (entry.kind) {
      case kCurrencyReset:
      case kProfileReset:
        // Currency resets were done in the pass above, and profile resets belong to ApplyAll.
        break;
      case kSoftCurrency:
        if (currencies) {
          if (entry.quantity >= 0) {
            currencies->Earn(CurrencyManager::kSoftCurrency, entry.quantity, 0);
          } else {
            // The most negative quantity takes the largest amount there is.
            const std::int32_t amount = entry.quantity == INT32_MIN ? INT32_MAX : -entry.quantity;
            currencies->Spend(CurrencyManager::kSoftCurrency, amount, 2, true);
          }
        }
        // Tracking gets the signed quantity, so a deduction is reported as a negative number.
        if (tracking) tracking->Hub().sigGiftCurrency.Emit(sourceName, kSoftCurrency, entry.quantity);
        break;
      case kBooster: {
        std::int32_t boosterType = 8;
        // The break leaves the switch, not the loop: this entry is neither granted nor tracked,
        // and the rest of the gift goes on.
        if (!BoosterDef::ParseBoosterType(entry.name, boosterType)) {
          KIV_LOG(kiv::kLogError, "An unknown booster type");
          break;
        }
        if (InventoryMgr* inventory = InventoryMgr::Instance())
          inventory->AddItem(ItemBooster(boosterType, entry.quantity, InventoryItem::kReasonGift));
        if (tracking) tracking->Hub().sigGiftCurrencyItem.Emit(sourceName, boosterType, entry.quantity);
        break;
      }
      case kCharacter: {
        std::int32_t characterId = 0;
        // A name that matches no character is skipped without a log line or a tracking signal.
        if (!CharacterIdFromName(entry.name, characterId)) break;
        if (CharactersManager* characters = CharactersManager::Instance()) {
          // A quantity of 0 or less takes the character away again; every positive quantity
          // unlocks it once, so 1 and 5 do the same.
          if (entry.quantity < 1) {
            characters->RevokeCharacter(characterId);
          } else {
            characters->UnlockCharacter(characterId, true);
          }
        }
        if (tracking) tracking->Hub().sigGiftCharacter.Emit(sourceName, characterId, entry.quantity);
        break;
      }
      case kBuddy: {
        BuddiesManager* buddies = BuddiesManager::Instance();
        const BuddyEntity* buddy = buddies ? buddies->FindBuddyByName(entry.name) : nullptr;
        // Testing the buddy also covers a missing buddies manager, so buddies can be used below
        // without another check.
        if (!buddy || buddy->buddyType == 12) break;
        if (entry.quantity < 1) {
          buddies->ResetBuddy(buddy->buddyType);
        } else {
          buddies->UnlockBuddy(buddy->buddyType);
        }
        if (tracking) tracking->Hub().sigGiftBuddy.Emit(sourceName, buddy->buddyType, entry.quantity);
        break;
      }
      default:
        KIV_LOG(kiv::kLogError, "Something went wrong - did you forget to add case statement?");
        break;
    }
  }

  // What was granted and the gift's id land in one save, written before the message goes: a kill
  // before the save grants the gift again at the next start, a kill after it only removes it.
  if (profile) profile->AddAppliedGift(id);
  SaveProgress(false, kiv::String());
  TakeFirstPending();
  RemoveFromInbox(id);
  return true;
}

bool CCGift::HasOnlyResets() const {
  // Also true for a gift without entries, since all_of holds for an empty range; a caller that
  // needs at least one reset must check for that itself.
  return std::all_of(entries.begin(), entries.end(), [](const GiftEntry& entry) {
    return entry.kind == kCurrencyReset || entry.kind == kProfileReset;
  });
}

bool CCGift::ContainsKind(std::int32_t kind) const {
  // Looks at the entries as they are now: after ApplyAll has taken out a profile reset, that entry
  // no longer counts.
  return std::any_of(entries.begin(), entries.end(), [kind](const GiftEntry& entry) { return entry.kind == kind; });
}
