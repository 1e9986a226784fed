// The local settings record "localprofile": its keys, the version rule of a load and the hints'
// order.
#include <random>

#include "Profile/InventoryItems.h"
#include "Profile/LocalSettings.h"

#include "GameLevel/LevelDefinition.h"
#include "Profile/ProfileRecordIO.h"
#include "Profile/ProfileRoles.h"
#include "mirel/RecordDB.h"

namespace pr = profile_records;

namespace {
// One generator for every default shuffle of the process, made at its first use.
std::mt19937& HintGenerator() {
  static std::mt19937 generator;  // the standard default seed, 5489
  return generator;
}

// An absent record leaves the caller's list as it was; a present one replaces the whole list
// instead of adding to it.
void ReadInt32List(const RecordDB& tree, const char* key, std::vector<std::int32_t>& values) {
  const pr::Bytes bytes = pr::Binary(tree, key);
  if (!bytes.present) return;
  std::vector<std::int32_t> read;
  pr::Reader(bytes, key).Int32List(read);
  values = std::move(read);
}
}  // namespace

// The hint deck starts empty. Load, Reset or the first NextHint fills it, so NextHint can be
// called before any load.
LocalSettings::LocalSettings() = default;

// Refills the deck with 0 to 35 in order before mixing, so a short or repeating deck left from
// before has no influence. The read position is not touched here.
void LocalSettings::ShuffleHints() {
  hintOrder.resize(kHintCount);
  for (std::uint32_t i = 0; i < kHintCount; ++i) hintOrder[i] = i;
  std::mt19937& generator = HintGenerator();
  // Each step picks the hint for position p from those not yet placed. At p = 0 the draw covers 0
  // to 35, at p = 34 only 0 or 1; the last position takes what is left. A draw of 0 keeps the hint
  // where it is.
  for (std::size_t p = 0; p + 1 < hintOrder.size(); ++p) {
    const auto after = static_cast<std::uint32_t>(hintOrder.size() - p - 1);
    const std::uint32_t index = std::uniform_int_distribution<std::uint32_t>(0, after)(generator);
    if (index != 0) std::swap(hintOrder[p], hintOrder[p + index]);
  }
}

// An absent record leaves the local deck empty, which fails the size test and so ends in a new
// shuffle like a damaged one.
void LocalSettings::ReadHintDeck(const RecordDB& tree) {
  std::vector<std::int32_t> deck;
  ReadInt32List(tree, "GameModeTips", deck);
  // A saved deck is kept only when it holds every hint once: a short or damaged one would be read
  // past its end or repeat hints.
  std::vector<bool> seen(kHintCount, false);
  bool whole = deck.size() == kHintCount;
  for (std::size_t i = 0; whole && i < deck.size(); ++i) {
    // The order of the tests matters: the sign is checked before the cast and the range before the
    // value indexes seen. A deck starting 5, 5 fails at its second entry.
    whole = deck[i] >= 0 && static_cast<std::uint32_t>(deck[i]) < kHintCount && !seen[deck[i]];
    if (whole) seen[deck[i]] = true;
  }
  if (!whole) {
    ShuffleHints();
    return;
  }
  hintOrder.assign(deck.begin(), deck.end());
}

std::uint32_t LocalSettings::NextHint() {
  // After hint 35 of the deck is handed out the position is 36, so the following call starts a new
  // round. The size test covers a deck that was never filled.
  if (nextHint >= kHintCount || hintOrder.size() != kHintCount) {
    // The new deck is saved with the settings' next change.
    ShuffleHints();
    nextHint = 0;
  }
  return hintOrder[nextHint++];
}

// Visited events, the last profile tab, the reward record and the event-message flags keep their
// values. The listeners are told last, so they see the finished state.
void LocalSettings::Reset() {
  numLaunches = 0;
  unsupportedDevicePopupState = 0;
  isSnsNotConnectWarnShown = false;
  ShuffleHints();
  versionUpdateType = 0;
  hasPendingCloudSave = false;
  pendingCloudSaveReason.clear();
  pendingGachaRewards.clear();
  NotifyListeners();
}

// Writes the fields under the keys Load reads. The records built with a Writer carry no field
// names, so the order and width of the calls here must match the Reader calls in Load; change both
// together.
void LocalSettings::Save(RecordDB& tree) {
  pr::Put(tree, "Version", RecordDB::Record::Int32(kVersion));
  pr::Put(tree, kSnsNotConnectWarnShownKey, RecordDB::Record::Bool(isSnsNotConnectWarnShown));
  pr::Put(tree, "lastVisitedProfileTab", RecordDB::Record::String(std::string(lastVisitedProfileTab.View())));
  pr::Put(tree, "NumLaunches", RecordDB::Record::Int32(numLaunches));
  pr::Put(tree, "unsupportedDevicePopupState", RecordDB::Record::Int32(unsupportedDevicePopupState));
  pr::Writer visited;
  visited.Int32List(visitedEvents);
  pr::Put(tree, "visitedEvents", visited.Record());
  pr::Writer tips;
  tips.Int32List(std::vector<std::int32_t>(hintOrder.begin(), hintOrder.end()));
  pr::Put(tree, "GameModeTips", tips.Record());
  pr::Writer reward;
  reward.I32(rewardRecord.value);
  reward.Text(rewardRecord.first);
  reward.Text(rewardRecord.second);
  pr::Put(tree, "RewardData", reward.Record());
  pr::Put(tree, kVersionUpdateTypeKey, RecordDB::Record::Int32(versionUpdateType));
  pr::Writer serverTime;
  // Without a running clock the record is still written, but empty, and Load takes the zero size
  // as nothing to restore.
  if (clock_ && clock_->Exists()) {
    std::int64_t word = 0, offset = 0;
    clock_->GetState(word, offset);
    serverTime.I64(word);
    serverTime.I64(offset);
  }
  pr::Put(tree, "ServerTime", serverTime.Record());
  pr::Put(tree, kHasPendingCloudSaveKey, RecordDB::Record::Bool(hasPendingCloudSave));
  pr::Put(tree, kPendingCloudSaveReasonKey, RecordDB::Record::String(pendingCloudSaveReason));
  pr::Writer messages;
  // The entry count goes first, since Load needs it to know how many pairs of text and flag byte
  // follow.
  messages.I32(static_cast<std::int32_t>(eventMessageInfos.size()));
  for (const auto& [id, flag] : eventMessageInfos) {
    messages.Text(id.View());
    messages.U8(flag ? 1 : 0);
  }
  pr::Put(tree, "EventMessageInfos", messages.Record());
  pr::Writer gacha;
  // Same layout rule as above: the count, then five fields per reward in the order Load reads
  // them.
  gacha.I32(static_cast<std::int32_t>(pendingGachaRewards.size()));
  for (const RewardData& entry : pendingGachaRewards) {
    gacha.I32(entry.type);
    gacha.I32(entry.character);
    gacha.Text(entry.param.View());
    gacha.I32(entry.booster);
    gacha.I32(entry.amount);
  }
  pr::Put(tree, "PendingGachaReward", gacha.Record());
  // The one list of equipped boosters, under each character's name.
  auto boosters = std::make_shared<RecordDB>();
  // Every name gets its own subtree with the same content, because there is one inventory for all
  // characters. Without an inventory the subtrees stay empty.
  for (const char* name : kCharacterNames) {
    auto inventory = std::make_shared<RecordDB>();
    if (boosters_) boosters_->Serialize(*inventory);
    boosters->Set(kiv::String(name), RecordDB::Record::Tree(inventory));
  }
  pr::Put(tree, "Boosters", RecordDB::Record::Tree(boosters));
}

// Fields are replaced one by one, and most byte records that are absent leave their field as it
// was. Reset on a version mismatch tells the listeners; the successful path does not call them
// itself.
bool LocalSettings::Load(RecordDB& tree) {
  // A tree without a version counts as 0, so it is reset like one with a different number.
  if (pr::Int32(tree, "Version", 0) != kVersion) {
    Reset();
    return false;
  }
  isSnsNotConnectWarnShown = pr::IsTrue(tree, kSnsNotConnectWarnShownKey);
  numLaunches = pr::Int32(tree, "NumLaunches", 0);
  unsupportedDevicePopupState = pr::Int32(tree, "unsupportedDevicePopupState", 0);
  // The key "newEvents" wins when the tree has it; Save writes the list under "visitedEvents".
  ReadInt32List(tree, pr::Exists(tree, "newEvents") ? "newEvents" : "visitedEvents", visitedEvents);
  ReadHintDeck(tree);
  versionUpdateType = pr::Int32(tree, kVersionUpdateTypeKey, 0);
  lastVisitedProfileTab = kiv::String(std::string_view(pr::Text(tree, "lastVisitedProfileTab")));
  if (const pr::Bytes bytes = pr::Binary(tree, "RewardData"); bytes.present) {
    pr::Reader reader(bytes, "RewardData");
    RewardRecord stored;
    // Read into a local first, so a record that breaks off after the number or the first text does
    // not leave a half-replaced reward.
    if (reader.I32(stored.value) && reader.Text(stored.first) && reader.Text(stored.second)) rewardRecord = stored;
  }
  hasPendingCloudSave = pr::IsTrue(tree, kHasPendingCloudSaveKey);
  pendingCloudSaveReason = pr::Text(tree, kPendingCloudSaveReasonKey);
  if (const pr::Bytes bytes = pr::Binary(tree, "ServerTime"); bytes.present && clock_ && clock_->Exists()) {
    pr::Reader reader(bytes, "ServerTime");
    std::int64_t word = 0, offset = 0;
    // An empty record was written without a server clock: nothing to restore.
    if (bytes.size != 0 && reader.I64(word) && reader.I64(offset)) clock_->SetState(word, offset);
  }
  if (const pr::Bytes bytes = pr::Binary(tree, "EventMessageInfos"); bytes.present) {
    pr::Reader reader(bytes, "EventMessageInfos");
    std::int32_t stored = 0;
    std::uint32_t count = 0;
    // Cleared only once the record is known to be present; from here on a refused count leaves the
    // list empty.
    eventMessageInfos.clear();
    if (reader.I32(stored) && reader.Count(stored, 3, count)) {
      std::string id;
      std::uint8_t flag = 0;
      // Stops at the first pair that cannot be read in full and keeps the pairs before it.
      for (std::uint32_t i = 0; i < count && reader.Text(id) && reader.U8(flag); ++i)
        eventMessageInfos.emplace_back(kiv::String(std::string_view(id)), flag != 0);
    }
  }
  if (const pr::Bytes bytes = pr::Binary(tree, "PendingGachaReward"); bytes.present) {
    pr::Reader reader(bytes, "PendingGachaReward");
    std::int32_t stored = 0;
    std::uint32_t count = 0;
    pendingGachaRewards.clear();
    if (reader.I32(stored) && reader.Count(stored, 18, count)) {
      for (std::uint32_t i = 0; i < count; ++i) {
        RewardData entry;
        entry.type = 0;
        entry.character = 10;
        entry.booster = 8;
        entry.amount = 0;
        std::string param;
        // A reward joins the list only when all five fields were read, so the starting values
        // above never stand in for missing data. Rewards read before the break are kept.
        if (!reader.I32(entry.type) || !reader.I32(entry.character) || !reader.Text(param) ||
            !reader.I32(entry.booster) || !reader.I32(entry.amount))
          break;
        entry.param = kiv::String(std::string_view(param));
        pendingGachaRewards.push_back(entry);
      }
    }
  }
  if (const RecordDB* boosters = pr::Tree(tree, "Boosters"); boosters && boosters_) {
    // All names feed the same inventory, in the order of kCharacterNames; a name without a subtree
    // is skipped.
    for (const char* name : kCharacterNames) {
      if (const RecordDB* inventory = pr::Tree(*boosters, name)) boosters_->Deserialize(*inventory);
    }
  }
  if (!pr::Exists(tree, "GameModeTips")) ShuffleHints();
  // The deck may just have been replaced, so a position from the old one would skip the first
  // hints of the new round.
  nextHint = 0;
  return true;
}
