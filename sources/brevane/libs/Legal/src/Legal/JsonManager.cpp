#include "Legal/JsonManager.h"

#include <algorithm>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "Legal/Log.h"
#include "Legal/Restrictions.h"
#include "Legal/UserInfo.h"
#include "Legal/Utils.h"
#include "core/PlatformConfig.h"

namespace Legal {
namespace {

// Iterative parsing: a document's nesting never deepens the stack.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// The compact writer, with numbers written as the text they were read as (this writer's own
// RawNumber quotes them).
class CompactWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
 public:
  using rapidjson::Writer<rapidjson::StringBuffer>::Writer;
  bool RawNumber(const Ch* text, rapidjson::SizeType length, bool) {
    return RawValue(text, length, rapidjson::kNumberType);
  }
};

// The record's text from a member that is a string; otherwise unchanged.
void ReadText(const rapidjson::Document& document, const char* name, std::string& out) {
  const auto member = document.FindMember(name);
  if (member != document.MemberEnd() && member->value.IsString()) {
    out.assign(member->value.GetString(), member->value.GetStringLength());
  }
}

void ReadTextArray(const rapidjson::Document& document, const char* name, std::vector<std::string>& out) {
  const auto member = document.FindMember(name);
  if (member == document.MemberEnd() || !member->value.IsArray()) return;
  for (const rapidjson::Value& element : member->value.GetArray()) {
    if (element.IsString()) out.emplace_back(element.GetString(), element.GetStringLength());
  }
}

// A condition object's members that are 32-bit integers or texts; a later duplicate key wins.
ConditionSet ReadConditionSet(const rapidjson::Value& object) {
  ConditionSet set;
  for (const auto& member : object.GetObject()) {
    std::string key(member.name.GetString(), member.name.GetStringLength());
    if (member.value.IsInt()) {
      set[std::move(key)] = std::make_shared<IntParamValue>(member.value.GetInt());
    } else if (member.value.IsString()) {
      set[std::move(key)] =
          std::make_shared<TextParamValue>(std::string(member.value.GetString(), member.value.GetStringLength()));
    }
  }
  return set;
}

// The user's values both evaluations compare with, read once per evaluation.
struct UserView {
  explicit UserView(const UserInfo& user)
      : age(user.GetAge()),
        registered(user.GetRegistered()),
        priorConsent(user.GetPriorConsent()),
        parentalConsent(user.GetParentalConsent()),
        parentalConsentExt(user.GetParentalConsentExt()),
        storeType(user.GetStoreType()),
        nightTime(user.GetNightTime()),
        exceededDailyTimeLimit(user.GetExceededDailyTimeLimit()),
        answeredTargetedAds(user.GetAnsweredTargetedAds()),
        acceptedTargetedAds(user.GetAcceptedTargetedAds()),
        acceptedCrossBorderTransfer(user.GetAcceptedCrossBorderTransfer()) {}

  std::int32_t age;
  bool registered;
  std::int32_t priorConsent;
  std::int32_t parentalConsent;
  std::int32_t parentalConsentExt;
  std::string storeType;
  bool nightTime;
  bool exceededDailyTimeLimit;
  bool answeredTargetedAds;
  std::int32_t acceptedTargetedAds;
  std::int32_t acceptedCrossBorderTransfer;
};

constexpr const char* kMinAge = "min_age";
constexpr const char* kMaxAge = "max_age";
constexpr const char* kParentalConsent = "parental_consent";
constexpr const char* kPriorConsent = "prior_cons";
constexpr const char* kRegistered = "registered";
constexpr const char* kGuestMode = "guest_mode";
constexpr const char* kExceededDailyTimeLimit = "exceeded_daily_time_limit";
constexpr const char* kNightTimeActive = "night_time_active";
constexpr const char* kRequestedParentalConsent = "requested_parental_consent";
constexpr const char* kStoreType = "store_type";
constexpr const char* kAnsweredTargetedAds = "answered_targeted_ads";
constexpr const char* kAcceptedTargetedAds = "accepted_targeted_ads";
constexpr const char* kAcceptedCrossBorderTransfer = "accepted_cross_border_transfer";

const ParamValue* Find(const ConditionSet& set, const char* key) {
  const auto found = set.find(key);
  return found != set.end() ? found->second.get() : nullptr;
}

bool Holds(const ConditionSet& set, const char* key) { return set.count(key) != 0; }

// The set holds the key with an integer value; value then holds it.
bool IntOf(const ConditionSet& set, const char* key, std::int32_t& value) {
  const ParamValue* found = Find(set, key);
  if (found == nullptr || !found->IsInt()) return false;
  value = found->AsInt();
  return true;
}

// The set holds the key with an integer value equal to expected.
bool IntIs(const ConditionSet& set, const char* key, std::int32_t expected) {
  std::int32_t value = 0;
  return IntOf(set, key, value) && value == expected;
}

// "store_type" is a text holding the user's (non-empty) store type as a substring.
bool StoreMatches(const ConditionSet& set, const std::string& storeType) {
  const ParamValue* found = Find(set, kStoreType);
  return found != nullptr && found->IsText() && !storeType.empty() &&
         found->AsText().find(storeType) != std::string::npos;
}

void Add(std::int32_t id, std::vector<std::int32_t>& out) { Utils::AddUnique(GetRestrictionBaseId(id), out); }

bool ConsentGiven(const UserView& user) {
  return user.registered && (user.parentalConsentExt == 1 || user.parentalConsentExt == 2);
}

// The daily-limit and night-time checks: the flag key set to 1, inclusive age bounds, and a
// parental consent the user has when the set asks for it.
bool InclusiveLimitAccepts(const ConditionSet& set, const char* flagKey, const UserView& user) {
  if (!IntIs(set, flagKey, 1)) return false;
  std::int32_t bound = 0;
  if (IntOf(set, kMaxAge, bound) && user.age > bound) return false;
  if (IntOf(set, kMinAge, bound) && user.age < bound) return false;
  if (IntIs(set, kParentalConsent, 1) && user.parentalConsent != 1) return false;
  return true;
}

// The second evaluation's test of one key the set holds; keys it does not know pass.
bool SecondEvaluationPasses(const std::string& key, const ParamValue& value, const UserView& user) {
  if (key == kStoreType)
    return value.IsText() && !user.storeType.empty() && value.AsText().find(user.storeType) != std::string::npos;
  const bool known = key == kRegistered || key == kPriorConsent || key == kMinAge || key == kMaxAge ||
                     key == kAcceptedCrossBorderTransfer || key == kAcceptedTargetedAds ||
                     key == kAnsweredTargetedAds || key == kParentalConsent || key == kNightTimeActive ||
                     key == kExceededDailyTimeLimit || key == kRequestedParentalConsent;
  if (!known) return true;
  if (!value.IsInt()) return false;
  const std::int32_t v = value.AsInt();
  if (key == kRegistered) return v == (user.registered ? 1 : 0);
  if (key == kPriorConsent) return v == (user.priorConsent != 1 ? 1 : 0);
  if (key == kMinAge) return v <= user.age;
  if (key == kMaxAge) return v > user.age;
  if (key == kAcceptedCrossBorderTransfer) return v == user.acceptedCrossBorderTransfer;
  if (key == kAcceptedTargetedAds) return v == user.acceptedTargetedAds;
  if (key == kAnsweredTargetedAds) return v == (user.answeredTargetedAds ? 1 : 0);
  if (key == kParentalConsent) return v == (ConsentGiven(user) ? 1 : 0);
  if (key == kNightTimeActive) return v == (user.nightTime ? 1 : 0);
  if (key == kExceededDailyTimeLimit) return v == (user.exceededDailyTimeLimit ? 1 : 0);
  // requested_parental_consent
  return user.registered && ((v == 1 && user.parentalConsentExt == 0) || (v == 0 && user.parentalConsentExt == -1));
}

}  // namespace

JsonManager::JsonManager(const std::unique_ptr<FileStorage>& storage) : storage_(storage) {}

JsonManager::~JsonManager() { ClearConfig(); }

std::int32_t JsonManager::Initialize(const std::string& text) {
  LEGAL_LOG("[Legal] - Initialize()");
  std::string cached;
  if (HasCachedConfigJson(cached)) {
    LEGAL_LOG("[Legal] - Initialize Already have a json cached..using this one!");
    configText_ = std::move(cached);
    initialised_.store(true, std::memory_order_release);
    return SUCCESS;
  }
  // The same cap as every file the library reads back, before the text is parsed (the stored form,
  // larger still, is held to it too).
  const std::uint64_t cap = kiv::PlatformConfig::Instance().legalFileMaxBytes;
  if (text.size() > cap) {
    LEGAL_LOG("[Legal] - Initialize the json is {} bytes, more than the {} allowed", text.size(), cap);
    return INVALID_JSON;
  }
  const std::int32_t result = CacheConfigJson(text);
  if (result == SUCCESS) {
    configText_ = text;
    initialised_.store(true, std::memory_order_release);
  }
  return result;
}

void JsonManager::ClearConfig() { config_ = ComplianceConfig{}; }

void JsonManager::ReadLegislationVersion(const rapidjson::Document& document) {
  ReadText(document, "LegislationVersion", config_.legislationVersion);
}
void JsonManager::ReadJsonVersion(const rapidjson::Document& document) {
  ReadText(document, "JsonVersion", config_.jsonVersion);
}
void JsonManager::ReadPid(const rapidjson::Document& document) { ReadText(document, "PID", config_.pid); }
void JsonManager::ReadClientId(const rapidjson::Document& document) {
  ReadText(document, "ClientID", config_.clientId);
}

void JsonManager::ReadLegislationTypes(const rapidjson::Document& document, std::vector<std::string>& out) {
  ReadTextArray(document, "LegislationTypes", out);
}

void JsonManager::ReadStoreTypes(const rapidjson::Document& document, std::vector<std::string>& out) {
  ReadTextArray(document, "StoreType", out);
}

void JsonManager::SelectLegislation(const rapidjson::Document& document, const std::vector<std::string>& types,
                                    const std::string& country) {
  for (const std::string& type : types) {
    const auto member = document.FindMember(rapidjson::Value(rapidjson::StringRef(type.data(), type.size())));
    if (member == document.MemberEnd() || !member->value.IsArray()) continue;
    for (const rapidjson::Value& element : member->value.GetArray()) {
      if (element.IsString() && country.size() == element.GetStringLength() &&
          country.compare(0, country.size(), element.GetString(), element.GetStringLength()) == 0) {
        config_.legislation = type;
        return;
      }
    }
  }
}

void JsonManager::BuildRestrictionMap(const rapidjson::Document& document) {
  const std::string& gameType = config_.gameTypeName;
  const auto block = document.FindMember(rapidjson::Value(rapidjson::StringRef(gameType.data(), gameType.size())));
  if (block == document.MemberEnd() || !block->value.IsObject()) return;
  const std::string& legislation = config_.legislation;
  const auto rules =
      block->value.FindMember(rapidjson::Value(rapidjson::StringRef(legislation.data(), legislation.size())));
  if (rules == block->value.MemberEnd() || !rules->value.IsObject()) return;
  for (const auto& member : rules->value.GetObject()) {
    std::vector<ConditionSet> conditions;
    if (member.value.IsArray()) {
      for (const rapidjson::Value& element : member.value.GetArray()) {
        if (element.IsObject()) conditions.push_back(ReadConditionSet(element));
      }
    }
    const std::int32_t id = GetRestrictionId(std::string(member.name.GetString(), member.name.GetStringLength()));
    config_.restrictions[id] = std::move(conditions);
  }
}

std::int32_t JsonManager::ParseConfigJson(const std::shared_ptr<UserInfo>& user) {
  if (configText_.empty()) {
    LEGAL_LOG("[Legal] - ParseConfigJson empty json!");
    return INVALID_JSON;
  }
  const std::string country = user->GetCountry();
  if (country.empty()) {
    LEGAL_LOG("[Legal] - ParseConfigJson empty country!");
    return EMPTY_COUNTRY;
  }
  const std::int32_t gameType = user->GetGameType();
  if (gameType == 0) {
    LEGAL_LOG("[Legal] - ParseConfigJson game type unknown!");
    return INVALID_GAME_TYPE;
  }
  rapidjson::Document document;
  if (!Utils::ParseJsonObject(configText_, document)) {
    LEGAL_LOG("[Legal] - ParseConfigJson invalid json! JSON: {}!", configText_);
    return INVALID_JSON;
  }
  ReadLegislationVersion(document);
  ReadJsonVersion(document);
  ReadPid(document);
  ReadClientId(document);
  std::vector<std::string> types;
  ReadLegislationTypes(document, types);
  if (types.empty()) {
    LEGAL_LOG("[Legal] - ParseConfigJson invalid json. Missing LegislationTypes! JSON: {}!", configText_);
    return INVALID_JSON;
  }
  SelectLegislation(document, types, country);
  if (config_.legislation.empty()) {
    LEGAL_LOG("[Legal] - Country {} is not part of any of the legislations! It will be set to RestOfTheWorld", country);
    config_.legislation = "RotW";
  }
  if (Utils::CompareVersions("20.0.0", config_.legislationVersion) <= 0) {
    std::vector<std::string> stores;
    ReadStoreTypes(document, stores);
    if (stores.empty()) {
      LEGAL_LOG("[Legal] - ParseConfigJson invalid json. Missing StoreType! JSON: {}!", configText_);
      return INVALID_JSON;
    }
    const std::string storeType = user->GetStoreType();
    if (!storeType.empty() && std::find(stores.begin(), stores.end(), storeType) == stores.end()) {
      LEGAL_LOG("[Legal] - ParseConfigJson invalid store type received from Game. {}!", storeType);
      return INVALID_STORE_TYPE;
    }
  }
  config_.gameTypeName = GetGameTypeName(gameType);
  BuildRestrictionMap(document);
  return SUCCESS;
}

std::int32_t JsonManager::ExtractRestrictionsFromJsonInfo(const ComplianceConfig& config,
                                                          const std::shared_ptr<UserInfo>& user,
                                                          std::vector<std::int32_t>& out) {
  if (config.restrictions.empty()) {
    LEGAL_LOG("[Legal] - ExtractRestrictionsFromJsonInfo invalid json!");
    return INVALID_JSON;
  }
  for (const auto& [id, conditions] : config.restrictions) {
    for (const ConditionSet& set : conditions) {
      if (set.empty()) Add(id, out);
    }
    CheckAgeStoreConditions(id, conditions, user, out);
    CheckUnregisteredConditions(id, conditions, user, out);
    CheckConsentRequestConditions(id, conditions, user, out);
    CheckConsentGivenConditions(id, conditions, user, out);
    CheckDailyLimitConditions(id, conditions, user, out);
    CheckNightTimeConditions(id, conditions, user, out);
  }
  return SUCCESS;
}

void JsonManager::CheckAgeStoreConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                          const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out) {
  const UserView view(*user);
  for (const ConditionSet& set : conditions) {
    if (Holds(set, kRegistered)) continue;
    if (Holds(set, kMinAge) || Holds(set, kMaxAge) || Holds(set, kStoreType)) {
      std::int32_t bound = 0;
      if (Holds(set, kMinAge) && !(IntOf(set, kMinAge, bound) && bound < view.age)) continue;
      if (Holds(set, kMaxAge) && !(IntOf(set, kMaxAge, bound) && bound > view.age)) continue;
      if (Holds(set, kStoreType) && !StoreMatches(set, view.storeType)) continue;
      Add(id, out);
    } else if ((IntIs(set, kPriorConsent, 0) && view.priorConsent == 1) ||
               (IntIs(set, kPriorConsent, 1) && view.priorConsent == 0)) {
      Add(id, out);
    }
  }
}

void JsonManager::CheckUnregisteredConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                              const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out) {
  const UserView view(*user);
  if (view.registered) return;
  for (const ConditionSet& set : conditions) {
    if (!IntIs(set, kRegistered, 0) || IntIs(set, kGuestMode, 0)) continue;
    if (IntIs(set, kPriorConsent, 1) && view.priorConsent == 1) continue;
    Add(id, out);
  }
}

void JsonManager::CheckConsentRequestConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                                const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out) {
  const UserView view(*user);
  if (!view.registered || (view.parentalConsentExt != -1 && view.parentalConsentExt != 0)) return;
  for (const ConditionSet& set : conditions) {
    const bool notRequested = view.parentalConsentExt == -1 && IntIs(set, kRequestedParentalConsent, 0);
    const bool requested = view.parentalConsentExt == 0 && IntIs(set, kRequestedParentalConsent, 1);
    std::int32_t maxAge = 0;
    const bool minorWithoutConsent = IntIs(set, kRegistered, 1) && IntOf(set, kMaxAge, maxAge) && maxAge > view.age &&
                                     !Holds(set, kRequestedParentalConsent) && IntIs(set, kParentalConsent, 0);
    if (notRequested || requested || minorWithoutConsent) Add(id, out);
  }
}

void JsonManager::CheckConsentGivenConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                              const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out) {
  const UserView view(*user);
  if (!ConsentGiven(view)) return;
  for (const ConditionSet& set : conditions) {
    if (!IntIs(set, kRegistered, 1)) continue;
    std::int32_t maxAge = 0;
    const bool hasMaxAge = IntOf(set, kMaxAge, maxAge);
    if (hasMaxAge && maxAge <= view.age) continue;
    const bool consent = IntIs(set, kParentalConsent, 1) || (view.parentalConsentExt == 2 && hasMaxAge);
    if (!consent || IntIs(set, kExceededDailyTimeLimit, 1) || IntIs(set, kNightTimeActive, 1)) continue;
    Add(id, out);
  }
}

void JsonManager::CheckDailyLimitConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                            const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out) {
  const UserView view(*user);
  if (!view.exceededDailyTimeLimit) return;
  for (const ConditionSet& set : conditions) {
    if (InclusiveLimitAccepts(set, kExceededDailyTimeLimit, view)) Add(id, out);
  }
}

void JsonManager::CheckNightTimeConditions(std::int32_t id, const std::vector<ConditionSet>& conditions,
                                           const std::shared_ptr<UserInfo>& user, std::vector<std::int32_t>& out) {
  const UserView view(*user);
  if (!view.nightTime) return;
  for (const ConditionSet& set : conditions) {
    if (InclusiveLimitAccepts(set, kNightTimeActive, view)) Add(id, out);
  }
}

std::int32_t JsonManager::ExtractRestrictionsFromJsonInfo2(const ComplianceConfig& config,
                                                           const std::shared_ptr<UserInfo>& user,
                                                           std::vector<std::int32_t>& out) {
  if (config.restrictions.empty()) {
    LEGAL_LOG("[Legal] - ExtractRestrictionsFromJsonInfo invalid json!");
    return INVALID_JSON;
  }
  const UserView view(*user);
  for (const auto& [id, conditions] : config.restrictions) {
    for (const ConditionSet& set : conditions) {
      bool passes = true;
      for (const auto& [key, value] : set) {
        if (!SecondEvaluationPasses(key, *value, view)) {
          passes = false;
          break;
        }
      }
      if (passes) Add(id, out);
    }
  }
  return SUCCESS;
}

std::string JsonManager::CachePath() const {
  return storage_->RootPath() + "/" + kiv::PlatformConfig::Instance().legalCacheFileName;
}

std::int32_t JsonManager::CacheConfigJson(const std::string& text) {
  LEGAL_LOG("[Legal] - CacheConfigJson()");
  std::lock_guard<std::mutex> hold(lock_);
  if (text.empty()) {
    LEGAL_LOG("[Legal] - CacheConfigJson Received empty json!");
    return INVALID_JSON;
  }
  rapidjson::Document document;
  if (!Utils::ParseJsonObject(text, document)) {
    LEGAL_LOG("[Legal] - CacheConfigJson invalid json! JSON: {}!", text);
    return INVALID_JSON;
  }
  // Re-read straight into the writer: the compact text of the document, members and elements in
  // order, without walking the tree recursively.
  rapidjson::StringBuffer buffer;
  CompactWriter writer(buffer);
  rapidjson::Reader reader;
  // The same stream as the document's parse, which also passes over a byte-order mark.
  rapidjson::MemoryStream bytes(text.data(), text.size());
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  // Numbers pass through as the text they were given: a long one read as a double could come out
  // a unit off, so each rewrite of the cache would drift it.
  if (!reader.Parse<kParseFlags | rapidjson::kParseNumbersAsStringsFlag>(stream, writer)) {
    LEGAL_LOG("[Legal] - CacheConfigJson invalid json! JSON: {}!", text);
    return INVALID_JSON;
  }
  const std::string compact(buffer.GetString(), buffer.GetSize());
  LEGAL_LOG("[Legal] - CacheConfigJson() Saving data \"{}\"", compact);
  std::string enciphered;
  if (Crypto::Encrypt(compact, enciphered, Encoding::kBase64, Crypto::kXxtea, Crypto::CacheKey()) != Crypto::kDone) {
    LEGAL_LOG("[Legal] - CacheConfigJson Failed to encrypt data!");
    return INVALID_JSON;
  }
  // The stored form (enciphered, then Base64: a third larger than the text) is what the next start
  // reads back under the file cap; a copy it could not read would let a later document replace the
  // first one stored.
  const std::uint64_t cap = kiv::PlatformConfig::Instance().legalFileMaxBytes;
  if (enciphered.size() > cap) {
    LEGAL_LOG("[Legal] - CacheConfigJson the stored form is {} bytes, more than the {} allowed", enciphered.size(),
              cap);
    return INVALID_JSON;
  }
  if (!storage_) {
    LEGAL_LOG("[Legal] CacheConfigJson - Failed to write file {}, error {}", "(no storage)", FILE_ERROR);
    return CACHE_WRITE_FAILED;
  }
  const std::string path = CachePath();
  const StorageResult written = storage_->Write(path, enciphered);
  if (written.code != SUCCESS) {
    LEGAL_LOG("[Legal] CacheConfigJson - Failed to write file {}, error {}", path, written.code);
    return CACHE_WRITE_FAILED;
  }
  return SUCCESS;
}

void JsonManager::LoadConfigJsonFromCache(std::string& out) {
  LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Loading data from cache...");
  std::lock_guard<std::mutex> hold(lock_);
  if (!storage_) {
    LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Failed to open read stream for file: {} error: {}", "(no storage)",
              FILE_ERROR);
    return;
  }
  const std::string path = CachePath();
  const StorageText read = storage_->Read(path);
  if (read.code != SUCCESS) {
    LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Failed to open read stream for file: {} error: {}", path, read.code);
    return;
  }
  std::string plain;
  if (Crypto::Decrypt(read.text, plain, Encoding::kBase64, Crypto::kXxtea, Crypto::CacheKey()) != Crypto::kDone) {
    LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Failed to decode& decrypt data!");
    return;
  }
  // The cipher's zero padding follows the text.
  const std::size_t end = plain.find('\0');
  if (end != std::string::npos) plain.resize(end);
  out = std::move(plain);
  LEGAL_LOG("[Legal] LoadConfigJsonFromCache - Loaded data from cache: {}", out);
}

bool JsonManager::HasCachedConfigJson(std::string& out) {
  LoadConfigJsonFromCache(out);
  if (out.empty()) {
    LEGAL_LOG("[Legal] - HasCachedConfigJson empty json!");
    return false;
  }
  rapidjson::Document document;
  if (!Utils::ParseJsonObject(out, document)) {
    LEGAL_LOG("[Legal] - HasCachedConfigJson invalid json! JSON: {}!", out);
    return false;
  }
  return true;
}

}  // namespace Legal
