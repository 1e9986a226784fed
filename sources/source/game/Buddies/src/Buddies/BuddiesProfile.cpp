// The buddies' part of the player profile: the two flags, the chosen names of the team slots and
// every buddy's state, under keys beginning "buddiesManager_".
#include <memory>

#include "Buddies/BuddiesManager.h"
#include "Buddies/BuddySlot.h"
#include "Buddies/BuddyType.h"
#include "Profile/LevelRunInfo.h"
#include "Rewards/RewardsManager.h"
#include "mirel/RecordDB.h"

namespace {
// These strings are the stored format: Save writes under them and Load and CountOwnedInProfile
// look them up. If one changes, values already stored under the old key are no longer found.
const kiv::String kHasSomeNewBuddyToEquip("buddiesManager_hasSomeNewBuddyToEquip");
const kiv::String kTutorialActive("buddiesManager_tutorialActive");
const kiv::String kChosenNames[2] = {kiv::String("buddiesManager_chosenBuddy1Name"),
                                     kiv::String("buddiesManager_chosenBuddy2Name")};
const kiv::String kBuddiesParams("buddiesManager_buddiesParams");
const kiv::String kBuddiesPoolSize("buddiesPoolSize");
const kiv::String kBuddyState("buddyState");
// The character index a reward carries when it names no character, and the booster type of none.
constexpr std::int32_t kNoCharacter = 10;
// Both fill the fields of a RewardData that a buddy card has no use for, so the reward built in
// Load names neither a character nor a booster.
constexpr std::int32_t kNoBooster = 8;

// The stored state of a buddy: its subtree exists (first) and holds a 32-bit "buddyState" (second).
std::pair<bool, const RecordDB::Record*> StoredState(const RecordDB* params, std::int32_t type) {
  // A null params counts as "no subtree", so callers may pass the result of ParamsOf without
  // checking it.
  if (!params) return {false, nullptr};
  const RecordDB::Record& subtree = params->Find(BuddyType::Identifier(type));
  if (subtree.type != RecordDB::kTree || !subtree.tree) return {false, nullptr};
  const RecordDB::Record& state = subtree.tree->Find(kBuddyState);
  // The pointer leads into the params tree and is valid only while that tree lives. (true, null)
  // and (false, null) differ for Load: the first resets the buddy to unpriced, the second leaves
  // it as it is.
  return {true, state.type == RecordDB::kInt32 ? &state : nullptr};
}

// Answers a borrowed pointer: the tree stays owned by the profile's record, so the profile must
// outlive its use.
const RecordDB* ParamsOf(const RecordDB& profile) {
  const RecordDB::Record& params = profile.Find(kBuddiesParams);
  return params.type == RecordDB::kTree ? params.tree.get() : nullptr;
}

bool StoredFlag(const RecordDB& profile, const kiv::String& key, bool current) {
  const RecordDB::Record& record = profile.Find(key);
  // A missing record keeps the current value, while a record of another type than bool reads as
  // false.
  if (record.type == RecordDB::kNone) return current;
  return record.type == RecordDB::kBool && record.AsBool();
}
}  // namespace

void BuddiesManager::Save(RecordDB& profile) const {
  profile.Set(kHasSomeNewBuddyToEquip, RecordDB::Record::Bool(hasSomeNewBuddyToEquip));
  profile.Set(kTutorialActive, RecordDB::Record::Bool(tutorialActive));
  for (int i = 0; i < 2; ++i) {
    // An unassigned slot is stored as an empty name instead of being skipped. This overwrites an
    // earlier name, and Load clears the slot when it reads the empty one.
    const kiv::String name = slots_[i]->IsAssigned() ? slots_[i]->GetName() : kiv::String();
    profile.Set(kChosenNames[i], RecordDB::Record::String(std::string(name.View())));
  }
  auto params = std::make_shared<RecordDB>();
  params->Set(kBuddiesPoolSize, RecordDB::Record::Int32(static_cast<std::int32_t>(records_.size())));
  for (const auto& [type, record] : records_) {
    auto buddy = std::make_shared<RecordDB>();
    buddy->Set(kBuddyState, RecordDB::Record::Int32(static_cast<std::int32_t>(record.state)));
    // Each buddy is keyed by its identifier and not by its position, so Load does not depend on
    // the order of the records.
    params->Set(BuddyType::Identifier(type), RecordDB::Record::Tree(buddy));
  }
  profile.Set(kBuddiesParams, RecordDB::Record::Tree(params));
}

void BuddiesManager::Load(const RecordDB& profile) {
  hasSomeNewBuddyToEquip = StoredFlag(profile, kHasSomeNewBuddyToEquip, hasSomeNewBuddyToEquip);
  tutorialActive = StoredFlag(profile, kTutorialActive, tutorialActive);
  for (int i = 0; i < 2; ++i) {
    const kiv::String name = profile.Find(kChosenNames[i]).GetString(kiv::String());
    if (!name.IsEmpty())
      slots_[i]->AssignName(name);
    else
      slots_[i]->Clear();
  }
  const RecordDB* params = ParamsOf(profile);
  // Without the params tree the buddies keep the states they had, although the flags and slots
  // above have already been replaced.
  if (!params) return;
  for (auto& [type, record] : records_) {
    const auto [exists, state] = StoredState(params, type);
    if (!exists) continue;
    if (!state) {
      record.state = BuddyState::kUnpriced;
      continue;
    }
    record.state = static_cast<BuddyState>(state->AsInt32());
    if (record.state != BuddyState::kPriced) continue;
    // A buddy stored as priced comes back locked with one card of it, which owns it again.
    record.state = BuddyState::kLocked;
    // The state is already locked when the card is granted, so the grant acts on a locked buddy.
    // The grant does not depend on the RewardsManager, which only shows the notice.
    const std::vector<RewardData> card = {
        RewardData{RewardData::kBuddyCardKind, kNoCharacter, BuddyType::Identifier(type), kNoBooster, 1}};
    RewardData::Grant(card);
    if (RewardsManager* rewards = RewardsManager::Instance()) rewards->ShowRewardNotices(card);
  }
}

// Reads the profile alone and leaves the manager's records as they are. It walks the type numbers,
// and a buddy counts only with a stored state of exactly 0; a missing subtree or a state of
// another type adds nothing.
std::int32_t BuddiesManager::CountOwnedInProfile(const RecordDB& profile) {
  const RecordDB* params = ParamsOf(profile);
  std::int32_t owned = 0;
  for (std::int32_t type = 0; type < BuddyType::kCount; ++type) {
    const auto [exists, state] = StoredState(params, type);
    if (exists && state && state->AsInt32() == 0) ++owned;
  }
  return owned;
}
