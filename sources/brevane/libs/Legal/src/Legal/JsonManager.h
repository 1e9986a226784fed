#pragma once
// The compliance configuration's manager: the document in use, its parsed record and the
// evaluation of the record's restrictions against the user.
//
// The first configuration accepted on a device is kept in a cache, enciphered (XXTEA with the
// library's key, then base64) in one file of the storage's root folder, and used on every later
// start instead of the one the game hands over.
//
// The document names legislations ("LegislationTypes", and per name its country codes), the store
// types it accepts ("StoreType") and, per game type name and legislation, a restriction block: each
// restriction name maps to a list of condition objects, of which one matching is enough. Condition
// members are kept only as 32-bit integers or texts; members of any other JSON kind are ignored.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Legal/Storage.h"
#include "text/Json.h"

namespace Legal {

class UserInfo;

// One condition object: key to value. Copies share the values.
using ConditionSet = std::map<std::string, std::shared_ptr<const ParamValue>>;
// Restriction id to its condition sets, iterated in ascending id order.
using RestrictionMap = std::map<std::int32_t, std::vector<ConditionSet>>;

// The parsed configuration for one user.
struct ComplianceConfig {
  std::string legislationVersion;
  std::string jsonVersion;
  std::string pid;
  std::string clientId;
  // The legislation of the user's country, or "RotW" when it falls under none.
  std::string legislation;
  std::string gameTypeName;
  RestrictionMap restrictions;
};

class JsonManager {
 public:
  // storage: the slot that holds the library's storage, owned by the caller and outliving this.
  explicit JsonManager(const std::unique_ptr<FileStorage>& storage);
  ~JsonManager();
  JsonManager(const JsonManager&) = delete;
  JsonManager& operator=(const JsonManager&) = delete;

  // Takes the cached document when there is one (text is then not looked at: the first document
  // stored on a device stays in use); otherwise caches text and uses it. SUCCESS, or the code of
  // CacheConfigJson (INVALID_JSON also for a text, or its stored form, larger than the library's
  // file cap).
  std::int32_t Initialize(const std::string& text);
  // Parses the document in use for the user's country, store type and game type into the record.
  // SUCCESS, EMPTY_COUNTRY, INVALID_GAME_TYPE, INVALID_JSON or INVALID_STORE_TYPE. Texts the
  // document does not give keep their values, and the restriction map is added to.
  std::int32_t ParseConfigJson(const std::shared_ptr<UserInfo>& user);
  // Empties the record's texts and restriction map; the document in use stays.
  void ClearConfig();

  // A copy of the parsed record (the copy shares the condition values).
  ComplianceConfig Config() const { return config_; }
  const std::string& ConfigText() const { return configText_; }
  bool IsInitialized() const { return initialised_.load(std::memory_order_acquire); }

  // The restrictions that apply to the user, as base ids, each once in order of first addition.
  // SUCCESS, or INVALID_JSON when the map is empty. The first evaluation serves documents below
  // version 21.0.0, the second the later ones.
  static std::int32_t ExtractRestrictionsFromJsonInfo(const ComplianceConfig& config,
                                                      const std::shared_ptr<UserInfo>& user,
                                                      std::vector<std::int32_t>& out);
  static std::int32_t ExtractRestrictionsFromJsonInfo2(const ComplianceConfig& config,
                                                       const std::shared_ptr<UserInfo>& user,
                                                       std::vector<std::int32_t>& out);

  // The six checks of the first evaluation; each adds the restriction once for every set it
  // accepts.
  static void CheckAgeStoreConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                      const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out);
  static void CheckUnregisteredConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                          const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out);
  static void CheckConsentRequestConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                            const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out);
  static void CheckConsentGivenConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                          const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out);
  static void CheckDailyLimitConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                        const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out);
  static void CheckNightTimeConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                       const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out);

  // True when the cache file exists, deciphers, and holds a JSON object; out then holds its text.
  // Takes the lock itself: never call it with the lock held.
  bool HasCachedConfigJson(std::string& out);
  // Stores the document compactly: SUCCESS; INVALID_JSON when the text is empty, not a JSON object
  // or cannot be enciphered; CACHE_WRITE_FAILED when the storage cannot write the file.
  std::int32_t CacheConfigJson(const std::string& text);
  // Sets out to the cached document; leaves it unchanged when the file cannot be read or
  // deciphered.
  void LoadConfigJsonFromCache(std::string& out);

 private:
  std::string CachePath() const;

  void ReadLegislationVersion(const rapidjson::Document& document);
  void ReadJsonVersion(const rapidjson::Document& document);
  void ReadPid(const rapidjson::Document& document);
  void ReadClientId(const rapidjson::Document& document);
  // Appends the array's string elements in order; other elements are skipped.
  static void ReadLegislationTypes(const rapidjson::Document& document, std::vector<std::string>& out);
  static void ReadStoreTypes(const rapidjson::Document& document, std::vector<std::string>& out);
  // The first name of types whose country array holds the country (exactly); none: unchanged.
  void SelectLegislation(const rapidjson::Document& document, const std::vector<std::string>& types,
                         const std::string& country);
  // Adds the block of the record's game type name and legislation to the restriction map.
  void BuildRestrictionMap(const rapidjson::Document& document);

  std::mutex lock_;
  ComplianceConfig config_;
  std::string configText_;
  const std::unique_ptr<FileStorage>& storage_;
  std::atomic<bool> initialised_{false};
};

}  // namespace Legal
