#pragma once
// LegalManager: the compliance restrictions that apply to the player, as a list of restriction
// keys. Other parts ask whether one key is in the list; key 70 ("forbid_didomi") keeps the game
// from running the consent flow. The list may be replaced from another thread; every read and
// replacement holds the manager's lock. No list means no restriction.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class LegalManager {
 public:
  // The restriction that forbids the consent flow.
  static constexpr std::int32_t kForbidConsent = 70;

  LegalManager();
  ~LegalManager();
  LegalManager(const LegalManager&) = delete;
  LegalManager& operator=(const LegalManager&) = delete;
  // The manager while it lives; null otherwise.
  static LegalManager* Instance();

  // Whether key is in list (the manager's own restrictions); with remove, that entry is taken out.
  // Each entry looked at is logged.
  bool GetRestriction(std::int32_t key, std::vector<std::int32_t>& list, bool remove);
  // Whether the current manager's restrictions forbid the consent flow (false without a manager).
  static bool ConsentForbidden();
  // Installs a new restriction list (the compliance result).
  void SetRestrictions(std::vector<std::int32_t> keys);

  std::vector<std::int32_t> restrictions;

 private:
  std::mutex mutex_;
};

// The name of a restriction key ("forbid_didomi" for 70; the number's text for others).
std::string RestrictionName(std::int32_t key);
