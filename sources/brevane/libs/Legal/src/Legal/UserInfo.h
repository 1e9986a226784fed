#pragma once
// The compliance library's record of the player on this device: identity given at registration,
// the registration and parental-consent state the commerce server returned, the play-time state,
// the targeted-ads and cross-border answers and the restriction list last applied.
//
// Every accessor takes the record's lock for its one read or write; no setter saves. The record is
// stored as one value of the user store (under the library's built-in key): its compact JSON text,
// enciphered (XXTEA with the library's key, then base64). The national id and the time of the last
// play-time request are never stored. Log lines show a summary with the personal values masked.
//
// Names and phone numbers are kept only sealed under the installation's personal-data key (held in
// the keychain by the game, handed in through InitParams): their stored values are "sealed:" and
// the base64 of their AES-256-CBC cipher text. Without a key they are not stored at all. A value
// that does not unseal (another installation's key) is dropped with a log line; an unsealed value
// of an older record is taken and sealed at the next save.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Legal/Storage.h"
#include "text/Json.h"

namespace Legal {

class UserInfo {
 public:
  // store: the slot that holds the user store, owned by the caller and outliving this; the store
  // it holds at each load and save is the one used.
  explicit UserInfo(const std::unique_ptr<UserStore>& store);
  // Copies every member and the slot; the copy has its own lock and is not initialised.
  UserInfo(const UserInfo& other);
  UserInfo& operator=(const UserInfo&) = delete;
  ~UserInfo() = default;

  // Loads the stored record, stamps the daily-limit check the first time (and saves) and sets the
  // last play-time request 300 seconds back. Always SUCCESS.
  std::int32_t Initialize();
  bool IsInitialized() const { return initialised_.load(std::memory_order_acquire); }

  // Members the stored value does not give (or gives with another JSON type) keep their values.
  // A value that cannot be read leaves every member as it was; no stored value sets eventState 2.
  void Load();
  // Writes the record whole; failures are logged and the members stay as they are.
  void Save();

  bool HasDailyTimeLimit() const;

  // The personal-data key: 48 bytes (a 32-byte AES key and a 16-byte IV); another length keeps
  // no name or phone number on disk. Never logged.
  void SetPersonalDataKey(const std::string& key);
  static constexpr std::size_t kPersonalDataKeySize = 48;
  static constexpr const char* kSealedPrefix = "sealed:";

  std::int32_t GetPriorConsent() const;
  void SetPriorConsent(std::int32_t value);
  std::int32_t GetAge() const;
  // A new age other than -1 clears priorConsent; the birth date follows the age (empty below 1).
  void SetAge(std::int32_t value);
  std::string GetBirthDate() const;
  // The age follows the date: -1 for an empty text, 0 for one that is not a date.
  void SetBirthDate(const std::string& value);
  std::int32_t GetGender() const;
  void SetGender(std::int32_t value);
  std::string GetCountry() const;
  void SetCountry(const std::string& value);
  std::string GetName() const;
  void SetName(const std::string& value);
  std::string GetPhone() const;
  void SetPhone(const std::string& value);
  std::string GetNationalId() const;
  void SetNationalId(const std::string& value);
  std::string GetParentName() const;
  void SetParentName(const std::string& value);
  std::string GetParentPhone() const;
  void SetParentPhone(const std::string& value);
  std::string GetParentConsentServerResponse() const;
  void SetParentConsentServerResponse(const std::string& value);
  std::vector<std::int32_t> GetRestrictionList() const;
  void SetRestrictionList(const std::vector<std::int32_t>& value);
  std::int32_t GetGameType() const;
  void SetGameType(std::int32_t value);
  std::string GetStoreType() const;
  void SetStoreType(const std::string& value);
  bool GetRegistered() const;
  // Also clears priorConsent, whatever the flag.
  void SetRegistered(bool value);
  std::int32_t GetParentalConsent() const;
  void SetParentalConsent(std::int32_t value);
  std::int32_t GetParentalConsentExt() const;
  void SetParentalConsentExt(std::int32_t value);
  std::int32_t GetRegisterStatus() const;
  void SetRegisterStatus(std::int32_t value);
  bool GetAnsweredTargetedAds() const;
  void SetAnsweredTargetedAds(bool value);
  std::int32_t GetAcceptedTargetedAds() const;
  void SetAcceptedTargetedAds(std::int32_t value);
  std::int32_t GetAcceptedCrossBorderTransfer() const;
  void SetAcceptedCrossBorderTransfer(std::int32_t value);
  double GetLastDailyLimitCheckTimestamp() const;
  void SetLastDailyLimitCheckTimestamp(double value);
  double GetLastTimeLimitRequestTime() const;
  void SetLastTimeLimitRequestTime(double value);
  bool GetNightTime() const;
  void SetNightTime(bool value);
  bool GetExceededDailyTimeLimit() const;
  void SetExceededDailyTimeLimit(bool value);
  std::int64_t GetTimePlayedFromLastCheckToPause() const;
  void SetTimePlayedFromLastCheckToPause(std::int64_t value);
  std::int64_t GetTimeLeftAtLastCall() const;
  void SetTimeLeftAtLastCall(std::int64_t value);
  bool GetIsHoliday() const;
  void SetIsHoliday(bool value);
  std::int32_t GetEventState() const;
  void SetEventState(std::int32_t value);

 private:
  // Both run with the lock held.
  void FromJson(const rapidjson::Value& object);
  std::string ToJson() const;
  // The members as a log line: personal values masked, the consent answers withheld.
  std::string Summary() const;

  mutable std::mutex lock_;
  const std::unique_ptr<UserStore>& store_;
  std::atomic<bool> initialised_{false};
  std::string personalDataKey_;

  std::int32_t priorConsent_ = 1;
  std::int32_t age_ = -1;
  std::string birthDate_;
  std::int32_t gender_ = 0;
  std::string country_;
  std::string name_;
  std::string phone_;
  std::string nationalId_;
  std::string parentName_;
  std::string parentPhone_;
  std::string privacyPolicyRawAnswer_;
  std::string parentConsentServerResponse_;
  std::vector<std::int32_t> restrictionList_;
  std::int32_t gameType_ = 0;
  std::string storeType_;
  bool registered_ = false;
  std::int32_t parentalConsent_ = 0;
  std::int32_t parentalConsentExt_ = -1;
  std::int32_t registerStatus_ = -1;
  bool answeredTargetedAds_ = false;
  std::int32_t acceptedTargetedAds_ = 0;
  std::int32_t acceptedCrossBorderTransfer_ = 0;
  double lastDailyLimitCheckTimestamp_ = 0;
  double lastTimeLimitRequestTime_ = 0;
  bool nightTime_ = false;
  bool exceededDailyTimeLimit_ = false;
  std::int64_t timePlayedFromLastCheckToPause_ = 0;
  std::int64_t timeLeftAtLastCall_ = 3600;
  bool isHoliday_ = false;
  std::int32_t eventState_ = 0;
};

}  // namespace Legal
