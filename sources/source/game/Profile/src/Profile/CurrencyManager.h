#pragma once
// CurrencyManager: the player's currency balances (0 soft currency, 1 hard currency; one signed
// 32-bit balance per type) and the history of every change as an operation (earn, spend or set)
// with its reason. Every change fires the change signal with (type, old balance, new balance).
// The player profile owns one, resets it for a new game and saves and loads it under the profile
// record "Currencies". One instance is reachable process-wide: the last one made while it lives.
//
// A new game starts with the soft currency at the online configuration's initial coins. While
// online features are ready and no configuration has arrived, the manager asks its configuration
// source to be told when one is applied (OnConfigApplied) or when the wait for one is over
// (OnConfigWaitOver); until then it is not settled. The configured coins replace the balances
// only while the game is untouched: no balance was loaded from a save and no operation ran since
// the new-game reset, so a configuration arriving late never wipes a returning player's balance.
// Main thread only.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "Profile/ProfileParts.h"
#include "core/Signal.h"

class CurrencyManager;
class RecordDB;

// What the manager asks of the online side; the Game implements it over the configuration manager.
class CurrencyConfigSource {
 public:
  virtual ~CurrencyConfigSource() = default;
  // Online features are on, the internet is there and no cloud save replaced the local one.
  virtual bool IsOnlineFeatureReady() const = 0;
  // A configuration has been applied.
  virtual bool HasConfiguration() const = 0;
  // The configured coins of a new player (0 until a configuration supplied them).
  virtual std::int32_t InitialCoins() const = 0;
  // Starts and stops telling the manager the configuration manager's applied and wait-over news.
  virtual void Register(CurrencyManager& currencies) = 0;
  virtual void Unregister(CurrencyManager& currencies) = 0;
};

// The source while the Game has handed none: never ready, no configuration, 0 coins; asking to be
// told of configurations is logged once.
class NullCurrencyConfigSource final : public CurrencyConfigSource {
 public:
  bool IsOnlineFeatureReady() const override { return false; }
  bool HasConfiguration() const override { return false; }
  std::int32_t InitialCoins() const override { return 0; }
  void Register(CurrencyManager& currencies) override;
  void Unregister(CurrencyManager&) override {}

 private:
  bool logged_ = false;
};

// One change of a balance. The manager creates the subclass of the modification type, every field
// filled; an operation can also write itself into a record tree ("Type", "Amount",
// "ModificationType" and the subclass's "Reason"), which the profile does not use.
class CurrencyOperationAbstract : public RecordSerializable {
  DECLARE_TYPE_IDENTITY(CurrencyOperationAbstract, "CurrencyOperationAbstract", RecordSerializable)
 public:
  enum ModificationType : std::int32_t { kEarn = 0, kSpend = 1, kSet = 2, kUnfilled = 4 };

  CurrencyOperationAbstract() { CurrencyOperationAbstract::SetDefaults(); }
  void SaveToRecord(RecordDB& records) override;
  // SetDefaults, then "Type", "Amount" and "ModificationType"; a missing record is logged and keeps
  // its default, one of another kind reads as 0.
  void LoadFromRecord(RecordDB& records) override;
  virtual void SetDefaults();

  std::int32_t modificationType = kUnfilled;
  std::int32_t currencyType = 3;
  std::int32_t amount = 0;
};

// The three operations the manager creates; each has its own default reason and writes it under
// "Reason" after the base records. LoadReason runs SetDefaults, then reads "Reason".
class CurrencyEarnOperation final : public CurrencyOperationAbstract {
  DECLARE_TYPE_IDENTITY(CurrencyEarnOperation, "CurrencyEarnOperation", CurrencyOperationAbstract)
 public:
  CurrencyEarnOperation() { CurrencyEarnOperation::SetDefaults(); }
  void SaveToRecord(RecordDB& records) override;
  void SetDefaults() override;
  void LoadReason(RecordDB& records);
  std::int32_t reason = 14;
};

class CurrencySpendOperation final : public CurrencyOperationAbstract {
  DECLARE_TYPE_IDENTITY(CurrencySpendOperation, "CurrencySpendOperation", CurrencyOperationAbstract)
 public:
  CurrencySpendOperation() { CurrencySpendOperation::SetDefaults(); }
  void SaveToRecord(RecordDB& records) override;
  void SetDefaults() override;
  void LoadReason(RecordDB& records);
  std::int32_t reason = 15;
};

class CurrencySetOperation final : public CurrencyOperationAbstract {
  DECLARE_TYPE_IDENTITY(CurrencySetOperation, "CurrencySetOperation", CurrencyOperationAbstract)
 public:
  CurrencySetOperation() { CurrencySetOperation::SetDefaults(); }
  void SaveToRecord(RecordDB& records) override;
  void SetDefaults() override;
  void LoadReason(RecordDB& records);
  std::int32_t reason = 3;
};

class CurrencyManager : public RecordSerializable {
  DECLARE_TYPE_IDENTITY(CurrencyManager, "CurrencyManager", RecordSerializable)
 public:
  static constexpr std::int32_t kSoftCurrency = 0;
  static constexpr std::int32_t kHardCurrency = 1;
  // The statistics total that counts the soft currency earned.
  static constexpr std::int32_t kRingsEarnedTotal = 3;
  using ChangeSignal = kiv::Signal<std::int32_t, std::int32_t, std::int32_t>;
  using History = std::deque<std::unique_ptr<CurrencyOperationAbstract>>;

  // Becomes the process-wide instance. With a ready source it asks to be told of configurations.
  explicit CurrencyManager(CurrencyConfigSource* source = nullptr);
  // Leaves the source when registered; the latest other live instance becomes the process-wide one.
  ~CurrencyManager() override;
  CurrencyManager(const CurrencyManager&) = delete;
  CurrencyManager& operator=(const CurrencyManager&) = delete;

  static CurrencyManager* Instance();

  // The configuration source (null: the null source). A registered manager moves to the new one.
  void SetConfigSource(CurrencyConfigSource* source);

  // The balance of the type; 0 for a type without an entry.
  std::int32_t GetAmount(std::int32_t type) const;
  // Adds the amount, saturating at the int32 limits, records the earning and fires the signal; the
  // soft currency also adds the amount to the rings-earned total. A negative amount is refused
  // with a log line (a negative gift is a forced Spend).
  void Earn(std::int32_t type, std::int32_t amount, std::int32_t reason);
  // Takes the amount: 0 when taken, else the shortfall (amount minus balance) and nothing changes.
  // With force the balance may go below zero (saturating at the int32 minimum). A negative amount
  // is refused with a log line and answers 0.
  std::int32_t Spend(std::int32_t type, std::int32_t amount, std::int32_t reason, bool force);
  // Replaces the balance, records the value and fires the signal.
  void SetAmount(std::int32_t type, std::int32_t value, std::int32_t reason);
  // (type, old balance, new balance) after every Earn, successful Spend and SetAmount.
  ChangeSignal& GetChangeSignal() { return *changeSignal_; }
  // The initial balances no longer wait for the online configuration.
  bool IsSettled() const { return settled_; }
  // Asked to be told of configurations.
  bool IsRegistered() const { return registered_; }
  // Empties balances and history: soft currency at the configured coins, hard currency 0; no
  // operation recorded, no signal. A new game passes true.
  void Reset(bool fromNewGame);
  // The records under "Currencies".
  void SaveToRecord(RecordDB& records) override;
  // Reset(false), then the stored balances and history; damaged records are logged and skipped.
  void LoadFromRecord(RecordDB& records) override;
  // The soft-currency balance stored in a profile record tree, without touching a live manager.
  static std::int32_t ReadSavedSoftCurrency(const RecordDB& records);

  // The configuration source's news: a configuration was applied (received: the dispatch's
  // outcome); the wait for the first one is over.
  void OnConfigApplied(bool received);
  void OnConfigWaitOver();

  const std::map<std::int32_t, std::int32_t>& Balances() const { return balances_; }
  const History& GetHistory() const { return history_; }
  // The reason of an operation, read through the subclass of its modification type; 0 when none.
  static std::int32_t ReasonOf(const CurrencyOperationAbstract& operation);

  // The most operations one load reads (the rest is dropped with a log line).
  static std::uint32_t& MaxHistoryEntries();

 private:
  void Record(std::int32_t modification, std::int32_t type, std::int32_t amount, std::int32_t reason);
  void Leave();

  NullCurrencyConfigSource nullSource_;
  CurrencyConfigSource* source_ = &nullSource_;
  std::shared_ptr<ChangeSignal> changeSignal_ = std::make_shared<ChangeSignal>();
  std::map<std::int32_t, std::int32_t> balances_;
  History history_;
  bool registered_ = false;
  bool settled_ = false;
  // No balance loaded from a save and no operation since the new-game reset.
  bool untouched_ = false;
};
