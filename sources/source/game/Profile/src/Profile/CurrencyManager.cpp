/*
 * Keeps one balance per currency type and appends an operation to the history for each accepted
 * change. A change updates the balance first, then the history, and fires the signal after both,
 * so a listener sees the finished state. The starting coins come from a configuration source, and
 * the settled, registered and untouched flags together decide whether a late configuration may
 * still replace them. Saving writes balances and operations as two numbered series in one tree.
 * Loading resets the manager, then reads both series back independently, so balances are never
 * recomputed from the history.
 */
#include "Profile/CurrencyManager.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "Profile/MgrStatistics.h"
#include "Profile/ProfileRecordIO.h"
#include "core/Log.h"
#include "core/Saturate.h"
#include "mirel/RecordDB.h"

namespace pr = profile_records;

namespace {

// The live managers, oldest first; the last is the process-wide one.
std::vector<CurrencyManager*>& LiveManagers() {
  // Built on first use, so the list exists before the first manager adds itself, even one
  // constructed during static initialisation.
  static std::vector<CurrencyManager*> managers;
  return managers;
}

constexpr char kCurrencies[] = "Currencies";
constexpr char kItem[] = "CurrencyItem";
constexpr char kItemType[] = "CurrencyItemType";
constexpr char kItemValue[] = "CurrencyItemValue";
constexpr char kAmount[] = "CurrenciesAmount";
constexpr char kOperation[] = "CurrencyOperationItem";
constexpr char kOperationType[] = "CurrencyOperationItemType";
constexpr char kOperationValue[] = "CurrencyOperationItemValue";
constexpr char kOperationModification[] = "CurrencyOperationItemModificationType";
constexpr char kOperationReason[] = "CurrencyOperationItemReason";
constexpr char kOperationsAmount[] = "CurrencyOperationsAmount";
constexpr char kWrongModification[] = "Unhandled or wrong CurrencyModificationType enum value!";

// Builds the numbered record names: prefix "CurrencyItem" with index 0 gives "CurrencyItem_0".
// Saving and loading both go through here, so the two stay in step.
std::string ItemKey(const char* prefix, std::int64_t index) {
  char key[64];
  std::snprintf(key, sizeof key, "%s_%lld", prefix, static_cast<long long>(index));
  return key;
}

void LogMissing(const char* key) {
  KIV_LOG(kiv::kLogWarning, "Deserialize error. Can't load record by '%s' tag.\nUsing default value", key);
}

void LogMissingIn(const char* key, const std::string& parent) {
  KIV_LOG(kiv::kLogWarning,
          "Deserialize error. Can't load record by '%s' tag from the parent '%s' tag.\nUsing default value", key,
          parent.c_str());
}

// An int32 field of an operation or item: false when missing; another kind reads as 0.
bool ReadField(const RecordDB& tree, const char* key, std::int32_t& value) {
  const RecordDB::Record& record = tree.Find(kiv::String(key));
  if (record.type == RecordDB::kNone) return false;
  value = record.type == RecordDB::kInt32 ? record.AsInt32() : 0;
  return true;
}

void Put(RecordDB& tree, const char* key, std::int32_t value) { pr::Put(tree, key, RecordDB::Record::Int32(value)); }

// A missing reason leaves the argument as it was, which is why the callers put the default in
// place first.
void LoadReasonInto(RecordDB& records, std::int32_t& reason) {
  if (!ReadField(records, "Reason", reason)) LogMissing("Reason");
}

// Reads the first count currency items of a "Currencies" tree (missing ones logged and skipped):
// each item whose type keep accepts gives its value to take.
template <class Keep, class Take>
void ReadCurrencyItems(const RecordDB& tree, std::int64_t count, Keep keep, Take take) {
  for (std::int64_t i = 0; i < count; ++i) {
    const std::string key = ItemKey(kItem, i);
    const RecordDB* item = pr::Tree(tree, key.c_str());
    if (!item) {
      LogMissing(key.c_str());
      continue;
    }
    std::int32_t type = 0, value = 0;
    if (!ReadField(*item, kItemType, type)) {
      LogMissingIn(kItemType, key);
      continue;
    }
    // The type is tested before the value is read, so an item the caller does not want causes no
    // log line about its value.
    if (!keep(type)) continue;
    if (!ReadField(*item, kItemValue, value)) {
      LogMissingIn(kItemValue, key);
      continue;
    }
    take(type, value);
  }
}

}  // namespace

void NullCurrencyConfigSource::Register(CurrencyManager&) {
  if (logged_) return;
  logged_ = true;
  KIV_LOG(kiv::kLogInfo, "[CurrencyManager] no online configuration source: the initial coins are the built-in ones");
}

// ---- operations ----

void CurrencyOperationAbstract::SetDefaults() {
  modificationType = kUnfilled;
  currencyType = 3;
  amount = 0;
}

void CurrencyOperationAbstract::SaveToRecord(RecordDB& records) {
  Put(records, "Type", currencyType);
  Put(records, "Amount", amount);
  Put(records, "ModificationType", modificationType);
}

void CurrencyOperationAbstract::LoadFromRecord(RecordDB& records) {
  // Defaults go in first because ReadField does not write to its target when the record is
  // missing.
  SetDefaults();
  if (!ReadField(records, "Type", currencyType)) LogMissing("Type");
  if (!ReadField(records, "Amount", amount)) LogMissing("Amount");
  if (!ReadField(records, "ModificationType", modificationType)) LogMissing("ModificationType");
}

void CurrencyEarnOperation::SetDefaults() {
  CurrencyOperationAbstract::SetDefaults();
  reason = 14;
}
void CurrencyEarnOperation::SaveToRecord(RecordDB& records) {
  CurrencyOperationAbstract::SaveToRecord(records);
  Put(records, "Reason", reason);
}
void CurrencyEarnOperation::LoadReason(RecordDB& records) {
  SetDefaults();
  LoadReasonInto(records, reason);
}

void CurrencySpendOperation::SetDefaults() {
  CurrencyOperationAbstract::SetDefaults();
  reason = 15;
}
void CurrencySpendOperation::SaveToRecord(RecordDB& records) {
  CurrencyOperationAbstract::SaveToRecord(records);
  Put(records, "Reason", reason);
}
void CurrencySpendOperation::LoadReason(RecordDB& records) {
  SetDefaults();
  LoadReasonInto(records, reason);
}

void CurrencySetOperation::SetDefaults() {
  CurrencyOperationAbstract::SetDefaults();
  reason = 3;
}
void CurrencySetOperation::SaveToRecord(RecordDB& records) {
  CurrencyOperationAbstract::SaveToRecord(records);
  Put(records, "Reason", reason);
}
void CurrencySetOperation::LoadReason(RecordDB& records) {
  SetDefaults();
  LoadReasonInto(records, reason);
}

// ---- the manager ----

CurrencyManager::CurrencyManager(CurrencyConfigSource* source) {
  // Joining the list comes before registering, so Instance() already answers this manager if the
  // source calls back from Register.
  LiveManagers().push_back(this);
  if (source) source_ = source;
  if (source_->IsOnlineFeatureReady()) {
    // The flag is set before the call, so a source that delivers its news from inside Register
    // finds a registered manager and Leave can unregister it.
    registered_ = true;
    source_->Register(*this);
  }
}

CurrencyManager::~CurrencyManager() {
  changeSignal_->DisconnectAll();
  // The source is not owned. While the manager is registered, the source must still be alive here,
  // or have been replaced through SetConfigSource earlier.
  Leave();
  // Erased by value because managers may die in any order: with A made before B, destroying A
  // leaves B current, while destroying B makes A current again.
  std::erase(LiveManagers(), this);
}

CurrencyManager* CurrencyManager::Instance() {
  const std::vector<CurrencyManager*>& managers = LiveManagers();
  return managers.empty() ? nullptr : managers.back();
}

// Returns a reference, so a caller can change the limit for later loads. It bounds loading alone;
// operations recorded during play are not capped.
std::uint32_t& CurrencyManager::MaxHistoryEntries() {
  // Far more operations than years of play make; a count above it in a file is damage.
  static std::uint32_t limit = 1u << 20;
  return limit;
}

void CurrencyManager::SetConfigSource(CurrencyConfigSource* source) {
  CurrencyConfigSource* next = source ? source : &nullSource_;
  if (next == source_) return;
  // Remembered before Leave clears the flag. A manager that was not registered stays so, even when
  // the new source is ready; a later Reset may register it.
  const bool wasRegistered = registered_;
  Leave();
  source_ = next;
  if (wasRegistered) {
    registered_ = true;
    source_->Register(*this);
  }
}

// Can be called repeatedly: the flag drops before the source is told, so a second or nested call
// does nothing.
void CurrencyManager::Leave() {
  if (!registered_) return;
  registered_ = false;
  source_->Unregister(*this);
}

std::int32_t CurrencyManager::GetAmount(std::int32_t type) const {
  // Uses find rather than the index operator, so asking about an unknown type does not add an
  // entry that would then be saved.
  const auto found = balances_.find(type);
  return found == balances_.end() ? 0 : found->second;
}

// Answers 0 also when the object is not the subclass its modificationType names, so 0 does not
// prove that a reason was stored. The const cast serves the type cast; the operation is not
// modified.
std::int32_t CurrencyManager::ReasonOf(const CurrencyOperationAbstract& operation) {
  auto* op = const_cast<CurrencyOperationAbstract*>(&operation);
  switch (operation.modificationType) {
    case CurrencyOperationAbstract::kEarn:
      if (const auto* earn = kiv::Cast<CurrencyEarnOperation>(op)) return earn->reason;
      break;
    case CurrencyOperationAbstract::kSpend:
      if (const auto* spend = kiv::Cast<CurrencySpendOperation>(op)) return spend->reason;
      break;
    case CurrencyOperationAbstract::kSet:
      if (const auto* set = kiv::Cast<CurrencySetOperation>(op)) return set->reason;
      break;
    default:
      break;
  }
  return 0;
}

// Appends to the history without touching balances or firing the signal, which lets loading use it
// to rebuild old operations. An unknown modification is logged and adds nothing.
void CurrencyManager::Record(std::int32_t modification, std::int32_t type, std::int32_t amount, std::int32_t reason) {
  std::unique_ptr<CurrencyOperationAbstract> operation;
  switch (modification) {
    case CurrencyOperationAbstract::kEarn: {
      auto earn = std::make_unique<CurrencyEarnOperation>();
      earn->reason = reason;
      operation = std::move(earn);
      break;
    }
    case CurrencyOperationAbstract::kSpend: {
      auto spend = std::make_unique<CurrencySpendOperation>();
      spend->reason = reason;
      operation = std::move(spend);
      break;
    }
    case CurrencyOperationAbstract::kSet: {
      auto set = std::make_unique<CurrencySetOperation>();
      set->reason = reason;
      operation = std::move(set);
      break;
    }
    default:
      KIV_LOG(kiv::kLogError, "%s", kWrongModification);
      return;
  }
  operation->modificationType = modification;
  operation->currencyType = type;
  operation->amount = amount;
  history_.push_back(std::move(operation));
}

void CurrencyManager::Earn(std::int32_t type, std::int32_t amount, std::int32_t reason) {
  if (amount < 0) {
    KIV_LOG(kiv::kLogError, "[CurrencyManager] refused to earn a negative amount %d of currency %d (reason %d)", amount,
            type, reason);
    return;
  }
  std::int32_t& balance = balances_[type];
  const std::int32_t old = balance;
  // The sum is formed in 64 bits and then clamped. With a balance of 2147483600, earning 100 gives
  // 2147483647, while the history and the rings total still receive the full 100.
  balance = kiv::SaturateInt32(static_cast<std::int64_t>(old) + amount);
  untouched_ = false;
  Record(CurrencyOperationAbstract::kEarn, type, amount, reason);
  changeSignal_->Emit(type, old, balance);
  if (type == kSoftCurrency) {
    // Statistics are optional: with no instance alive the earning stands and only the total is
    // skipped. The cast to unsigned keeps the value because negative amounts were turned away
    // above.
    if (MgrStatistics* statistics = MgrStatistics::Instance())
      statistics->AddToTotal(kRingsEarnedTotal, static_cast<std::uint32_t>(amount));
  }
}

std::int32_t CurrencyManager::Spend(std::int32_t type, std::int32_t amount, std::int32_t reason, bool force) {
  if (amount < 0) {
    KIV_LOG(kiv::kLogError, "[CurrencyManager] refused to spend a negative amount %d of currency %d (reason %d)",
            amount, type, reason);
    return 0;
  }
  std::int32_t& balance = balances_[type];
  const std::int32_t old = balance;
  // With a balance of 30, an unforced spend of 50 answers 20 and records nothing. A balance
  // already at -20 refuses even a spend of 0, again answering 20. The subtraction is widened
  // because a deep debt could push the shortfall past the int32 range.
  if (old < amount && !force) return kiv::SaturateInt32(static_cast<std::int64_t>(amount) - old);
  // Reached when the balance covers the amount or force is set; a forced spend of 50 from 30
  // leaves -20.
  balance = kiv::SaturateInt32(static_cast<std::int64_t>(old) - amount);
  untouched_ = false;
  Record(CurrencyOperationAbstract::kSpend, type, amount, reason);
  changeSignal_->Emit(type, old, balance);
  return 0;
}

// Takes any value, negative included, and records and signals even when it equals the old balance.
void CurrencyManager::SetAmount(std::int32_t type, std::int32_t value, std::int32_t reason) {
  std::int32_t& balance = balances_[type];
  const std::int32_t old = balance;
  balance = value;
  untouched_ = false;
  Record(CurrencyOperationAbstract::kSet, type, value, reason);
  changeSignal_->Emit(type, old, value);
}

void CurrencyManager::Reset(bool fromNewGame) {
  const bool ready = source_->IsOnlineFeatureReady();
  // Waiting for a configuration is possible when the source is ready, or for a new game that has
  // not settled yet. In every other case, such as loading a save while offline, the manager
  // settles at once on the coins the source has now.
  if (ready || (fromNewGame && !settled_)) {
    settled_ = source_->HasConfiguration();
    // Skips registering when already registered, so repeated resets do not register twice with the
    // same source.
    if (!settled_ && !registered_) {
      registered_ = true;
      source_->Register(*this);
    }
  } else {
    settled_ = true;
  }
  // Set but never cleared here: a Reset(false) keeps the current state, and LoadFromRecord assigns
  // its own value afterwards.
  if (fromNewGame) untouched_ = true;
  history_.clear();
  balances_.clear();
  balances_[kSoftCurrency] = source_->InitialCoins();
  balances_[kHardCurrency] = 0;
}

void CurrencyManager::OnConfigApplied(bool received) {
  // Returns without leaving the source, so after a failed dispatch the manager stays registered
  // and a later one can still reach it.
  if (!received || !source_->HasConfiguration()) return;
  // The configured coins go only to a game nobody has played yet; a returning player's balance
  // and history stay.
  if (source_->IsOnlineFeatureReady() && untouched_) Reset(false);
  // Applies to a played game too: its balances were kept above, but it also stops waiting.
  settled_ = true;
  Leave();
}

// Ends the wait without touching balances, so the coins given by the last reset stand.
void CurrencyManager::OnConfigWaitOver() {
  settled_ = true;
  Leave();
}

void CurrencyManager::SaveToRecord(RecordDB& records) {
  auto tree = std::make_shared<RecordDB>();
  Put(*tree, kAmount, static_cast<std::int32_t>(balances_.size()));
  std::int64_t index = 0;
  for (const auto& [type, value] : balances_) {
    auto item = std::make_shared<RecordDB>();
    Put(*item, kItemType, type);
    Put(*item, kItemValue, value);
    pr::Put(*tree, ItemKey(kItem, index++).c_str(), RecordDB::Record::Tree(item));
  }
  // The count is stored as an int32, so it is clamped before the narrowing cast.
  Put(*tree, kOperationsAmount, static_cast<std::int32_t>(std::min<std::size_t>(history_.size(), INT32_MAX)));
  index = 0;
  for (const std::unique_ptr<CurrencyOperationAbstract>& operation : history_) {
    auto item = std::make_shared<RecordDB>();
    Put(*item, kOperationModification, operation->modificationType);
    Put(*item, kOperationType, operation->currencyType);
    Put(*item, kOperationValue, operation->amount);
    const std::int32_t modification = operation->modificationType;
    // An operation of another kind is still written, but without a reason, and loading skips it
    // for that missing field.
    if (modification == CurrencyOperationAbstract::kEarn || modification == CurrencyOperationAbstract::kSpend ||
        modification == CurrencyOperationAbstract::kSet) {
      Put(*item, kOperationReason, ReasonOf(*operation));
    } else {
      KIV_LOG(kiv::kLogError, "%s", kWrongModification);
    }
    pr::Put(*tree, ItemKey(kOperation, index++).c_str(), RecordDB::Record::Tree(item));
  }
  pr::Put(records, kCurrencies, RecordDB::Record::Tree(tree));
}

void CurrencyManager::LoadFromRecord(RecordDB& records) {
  // Gives every later exit a complete state: when the tree or some items are missing, the starting
  // balances remain.
  Reset(false);
  const RecordDB* tree = pr::Tree(records, kCurrencies);
  if (!tree) {
    // Nothing was saved: the game is as new as a reset one, so a configuration may still set it.
    untouched_ = true;
    LogMissing(kCurrencies);
    return;
  }
  // Cleared as soon as a saved tree exists, before its items are checked, so even a badly damaged
  // save is not overwritten by configured coins.
  untouched_ = false;
  // Every item and operation is a record of the tree: a count above what the tree holds is read
  // as far as the records go.
  const std::int64_t present = static_cast<std::int64_t>(tree->GetRecords().size());
  const auto countOf = [&](const char* key, std::uint32_t cap) -> std::int64_t {
    const RecordDB::Record& record = tree->Find(kiv::String(key));
    if (record.type == RecordDB::kNone) {
      LogMissing(key);
      return 0;
    }
    // A counter of another kind, or one that is zero or negative, reads as an empty series without
    // a log line.
    if (record.type != RecordDB::kInt32 || record.AsInt32() <= 0) return 0;
    std::int64_t count = record.AsInt32();
    if (count > present) {
      KIV_LOG(kiv::kLogWarning, "[CurrencyManager] '%s' counts %lld entries but the record holds %lld; reading those",
              key, static_cast<long long>(count), static_cast<long long>(present));
      count = present;
    }
    // The history is stored oldest first, so the cap drops the newest operations. For balances the
    // cap is UINT32_MAX, which a count taken from an int32 cannot exceed.
    if (count > cap) {
      KIV_LOG(kiv::kLogWarning, "[CurrencyManager] '%s' counts %lld entries; reading the first %u", key,
              static_cast<long long>(count), cap);
      count = cap;
    }
    return count;
  };

  // Writes straight into the map, so loading neither records operations nor fires the signal.
  // Stored types replace the reset values, types not stored keep them, and of two items with the
  // same type the later one wins.
  ReadCurrencyItems(
      *tree, countOf(kAmount, UINT32_MAX), [](std::int32_t) { return true; },
      [this](std::int32_t type, std::int32_t value) { balances_[type] = value; });

  const std::int64_t operations = countOf(kOperationsAmount, MaxHistoryEntries());
  for (std::int64_t i = 0; i < operations; ++i) {
    const std::string key = ItemKey(kOperation, i);
    const RecordDB* item = pr::Tree(*tree, key.c_str());
    if (!item) {
      LogMissing(key.c_str());
      continue;
    }
    std::int32_t type = 0, value = 0, modification = 0, reason = 0;
    // The chain stops at the first absent field, so one log line names that field and the whole
    // operation is dropped.
    const char* missing = !ReadField(*item, kOperationType, type)                   ? kOperationType
                          : !ReadField(*item, kOperationValue, value)               ? kOperationValue
                          : !ReadField(*item, kOperationModification, modification) ? kOperationModification
                          : !ReadField(*item, kOperationReason, reason)             ? kOperationReason
                                                                                    : nullptr;
    if (missing) {
      LogMissing(missing);
      continue;
    }
    if (modification != CurrencyOperationAbstract::kEarn && modification != CurrencyOperationAbstract::kSpend &&
        modification != CurrencyOperationAbstract::kSet) {
      KIV_LOG(kiv::kLogError, "%s", kWrongModification);
      continue;
    }
    Record(modification, type, value, reason);
  }
}

std::int32_t CurrencyManager::ReadSavedSoftCurrency(const RecordDB& records) {
  const RecordDB* tree = pr::Tree(records, kCurrencies);
  if (!tree) return 0;
  const RecordDB::Record& amount = tree->Find(kiv::String(kAmount));
  if (amount.type == RecordDB::kNone) {
    LogMissing(kAmount);
    return 0;
  }
  if (amount.type != RecordDB::kInt32) return 0;
  // A negative stored count passes through the minimum unchanged and the reading loop then runs
  // zero times, giving 0.
  const std::int64_t count =
      std::min<std::int64_t>(amount.AsInt32(), static_cast<std::int64_t>(tree->GetRecords().size()));
  std::int32_t result = 0;
  // The last soft-currency item wins, as in a full load. Without one the answer is 0, whereas
  // LoadFromRecord would keep the source's initial coins.
  ReadCurrencyItems(
      *tree, count, [](std::int32_t type) { return type == kSoftCurrency; },
      [&result](std::int32_t, std::int32_t value) { result = value; });
  return result;
}
