#pragma once
// CurrencyManager: the player's currencies by type. For now the least of it that a run needs: an
// earning raises the balance of its type, is recorded with its reason, and tells the change
// handlers. One instance, reachable process-wide while it exists.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CurrencyManager {
 public:
  struct Earning {
    std::int32_t type = 0;
    std::int32_t amount = 0;
    std::int32_t reason = 0;
  };
  using ChangeHandler = std::function<void(std::int32_t type)>;
  // The soft currency (rings).
  static constexpr std::int32_t kSoftCurrency = 0;

  // Becomes the process-wide instance.
  CurrencyManager();
  // Clears the process-wide pointer when it is this one.
  ~CurrencyManager();
  CurrencyManager(const CurrencyManager&) = delete;
  CurrencyManager& operator=(const CurrencyManager&) = delete;

  static CurrencyManager* Instance();

  // Adds the amount to the balance of its type (a balance never climbs past the 32-bit maximum),
  // records the earning with its reason and tells the change handlers.
  void Earn(std::int32_t type, std::int32_t amount, std::int32_t reason);
  // Sets the balance of the type to the value, records the operation (as an earning of the
  // difference) with its reason and tells the change handlers.
  void SetAmount(std::int32_t type, std::int32_t value, std::int32_t reason);
  // Takes the amount off the balance of its type, tells the change handlers and answers 0; when the
  // balance is short and force is not set nothing is taken and the shortfall is answered. The reason
  // says what the spending was for.
  std::int64_t Spend(std::int32_t type, std::int32_t amount, std::int32_t reason, bool force);
  // A type without an entry holds 0.
  std::int64_t GetBalance(std::int32_t type) const;
  const std::vector<Earning>& Earnings() const { return earnings_; }
  void AddChangeHandler(ChangeHandler handler) { handlers_.push_back(std::move(handler)); }

 private:
  std::map<std::int32_t, std::int64_t> balances_;
  std::vector<Earning> earnings_;
  std::vector<ChangeHandler> handlers_;
};
