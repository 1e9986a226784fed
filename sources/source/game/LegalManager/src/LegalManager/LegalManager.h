#pragma once
// LegalManager: the game's single owner of the minors' play-time compliance library. The loading
// step hands it the compliance configuration ("compliancy.json") and calls RequestCompliance once,
// which starts the library with the locale's country and asks which restrictions apply to the
// player; the answer, a list of restriction keys, stays here, and other parts ask whether one key is
// in it (key 70, "forbid_didomi", keeps the game from running the consent flow).
//
// The library answers on a thread of its own: the list is replaced and walked under the manager's
// lock. RequestCompliance waits for the first answer on the main thread, but never without end: the
// wait is bounded (kiv::PlatformConfig::legalResultWaitMs, on an injectable clock), and a refused
// request (the library then never calls back) ends it at once. A refusal or a time-out is logged as
// a failed check; the list the library saved last stays in force, and without one the manager says
// that none is known. All lines are information, the user record's debug.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Legal/Legal.h"

namespace vtwebtools {
class Clock;
}

// The compliance configuration handed to the library: a copy of the manager's text, code 0.
class ComplianceConfigProvider final : public Legal::ConfigProvider {
 public:
  explicit ComplianceConfigProvider(std::string text) : text_(std::move(text)) {}
  Legal::StorageText GetConfig() override;

 private:
  std::string text_;
};

// The library's log lines, each on the standard output with a line end, flushed.
class ComplianceLogPrinter final : public Legal::LogListener {
 public:
  void OnLog(const std::string& text) override;
};

class LegalManager {
 public:
  // The restriction that forbids the consent flow.
  static constexpr std::int32_t kForbidConsent = 70;
  // What the game tells the library about itself, and the default user of the first request.
  static constexpr std::uint32_t kGameType = 4;
  static constexpr const char* kStoreType = "apple";
  static constexpr std::int32_t kDefaultAge = 99;
  static constexpr std::int32_t kDefaultGender = 0;
  // The wait's poll period.
  static constexpr std::int32_t kPollMs = 100;
  // The library's folder in the documents folder (made private, 0700).
  static constexpr const char* kStorageFolder = "legal";
  // The keychain item (application scope) of the key that seals the names and phone numbers the
  // compliance library keeps.
  static constexpr const char* kPersonalDataKeyName = "legal_personal_data_key";

  // Becomes the instance and makes the library's log printer.
  LegalManager();
  virtual ~LegalManager();
  LegalManager(const LegalManager&) = delete;
  LegalManager& operator=(const LegalManager&) = delete;
  // The manager while it lives; null otherwise.
  static LegalManager* Instance();

  // Makes the library's storage and key store, rooted at the library's folder in the online side's
  // documents folder, starts the library on configJson and asks for the default user's
  // restrictions; returns once they arrived, were refused or the wait's bound passed. Then asks
  // again for the stored user without waiting. Once per process.
  void RequestCompliance();
  // A restriction result (on a thread of the library): logged, and its list becomes the manager's.
  void OnComplianceResult(std::int32_t code, const std::vector<std::int32_t>& list, const std::string& response);
  // Whether key is in list (the manager's own restrictions); with remove, that entry is taken out.
  // Each entry looked at is logged.
  bool GetRestriction(std::int32_t key, std::vector<std::int32_t>& list, bool remove);
  // The user record's five lines, at debug level; the birth date masked.
  void LogUserInfo(const Legal::UserDetails& user);
  // Whether the current manager's restrictions forbid the consent flow (false without a manager).
  static bool ConsentForbidden();

  // The compliance configuration, set by the loading step before RequestCompliance.
  std::string configJson;
  std::atomic<bool> resultReceived{false};
  // The library, once RequestCompliance created it.
  std::shared_ptr<Legal::Legal> legal;
  // Made by RequestCompliance and handed to the library (the log printer is made at construction).
  std::unique_ptr<Legal::FileStorage> storage;
  std::unique_ptr<Legal::UserStore> keyStore;
  std::unique_ptr<ComplianceLogPrinter> logPrinter;
  std::unique_ptr<ComplianceConfigProvider> configProvider;
  std::vector<std::int32_t> restrictions;
  // The clock of the bounded waits (the system's by default); it must outlive the manager's calls.
  vtwebtools::Clock* clock;

 protected:
  // Sends the first request, for the default user; the library's code.
  virtual std::int32_t RequestForDefaultUser(Legal::ResultCallback callback);

 private:
  // Polls until done answers true or the bound passes: whether it did.
  template <typename Done>
  bool WaitFor(Done done, std::int32_t pollMs);
  // A check that gave no list: logged, and the list the library saved last is put in force.
  void FailedCheck(const char* what, std::int32_t code);
  void LogRestrictions(const std::vector<std::int32_t>& list);
  Legal::ResultCallback Callback();

  std::mutex mutex_;
};
