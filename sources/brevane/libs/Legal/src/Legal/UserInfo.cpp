/*
 * Keeps one player's compliance record in memory behind a mutex and stores it as a single
 * enciphered JSON text. Load fetches the text, deciphers and parses it, and fills the fields; Save
 * goes the opposite way. The name and phone fields are also sealed one by one under a separate
 * personal-data key, so that key has to be set before Initialize for them to be read. Setters
 * change memory only, and a change lasts beyond the process once Save has run. The public methods
 * lock for themselves, while FromJson, ToJson and Summary rely on a caller that already holds the
 * lock.
 */
#include "Legal/UserInfo.h"

#include <limits>
#include <string_view>
#include <utility>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "Legal/Log.h"
#include "Legal/Restrictions.h"
#include "Legal/Time.h"
#include "Legal/Utils.h"
#include "core/PlatformConfig.h"

namespace Legal {
namespace {

constexpr std::int32_t kRestrictionHasDailyTimeLimit = 67;
// The value stands for no stored record at all: the store's answer for a missing entry.
constexpr std::int32_t kEventStateNothingStored = 2;
// How far back the last play-time request is put at start, so that the first one may go at once.
constexpr double kTimeLimitRequestBackdate = 300.0;

// One key names the whole record, so each Save replaces what the one before wrote. Load and Save
// both ask here, which keeps them on the same entry.
const std::string& StoreKey() { return kiv::PlatformConfig::Instance().legalUserRecordKey; }

// Texts are written up to their first zero character.
void WriteText(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text) {
  // A text of "ab", a zero character and "cd" is written as "ab".
  const std::size_t end = text.find('\0');
  const std::size_t size = end == std::string::npos ? text.size() : end;
  writer.String(text.data(), static_cast<rapidjson::SizeType>(size));
}

// An empty text leaves its member out altogether, and the readers below then leave the field at
// the value it had.
void WriteTextIfAny(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key, const std::string& text) {
  if (text.empty()) return;
  writer.Key(key);
  WriteText(writer, text);
}

// A missing member, another type or a number beyond 32 bits leaves out untouched: 3000000000 fails
// IsInt, so the field keeps its earlier value. The other readers follow the same pattern with
// their own type.
void ReadInt(const rapidjson::Value& object, const char* key, std::int32_t& out) {
  const auto member = object.FindMember(key);
  if (member != object.MemberEnd() && member->value.IsInt()) out = member->value.GetInt();
}

void ReadInt64(const rapidjson::Value& object, const char* key, std::int64_t& out) {
  const auto member = object.FindMember(key);
  if (member != object.MemberEnd() && member->value.IsInt64()) out = member->value.GetInt64();
}

// Only a number written with a fraction or an exponent.
void ReadDouble(const rapidjson::Value& object, const char* key, double& out) {
  // The writer puts 12 seconds down as 12.0, so values written by ToJson pass this test; a bare 12
  // in the record would be passed over.
  const auto member = object.FindMember(key);
  if (member != object.MemberEnd() && member->value.IsDouble()) out = member->value.GetDouble();
}

void ReadBool(const rapidjson::Value& object, const char* key, bool& out) {
  const auto member = object.FindMember(key);
  if (member != object.MemberEnd() && member->value.IsBool()) out = member->value.GetBool();
}

void ReadText(const rapidjson::Value& object, const char* key, std::string& out) {
  const auto member = object.FindMember(key);
  if (member != object.MemberEnd() && member->value.IsString()) {
    out.assign(member->value.GetString(), member->value.GetStringLength());
  }
}

std::string Withheld(const std::string& text) { return Log::Mask(text, Log::MaskKind::kPin); }

// A personal value as stored: sealed under the key; nothing when there is no usable key.
void WriteSealedIfAny(rapidjson::Writer<rapidjson::StringBuffer>& writer, const char* key, const std::string& text,
                      const std::string& personalKey) {
  // The value is cut at its first zero character before sealing, as WriteText does for clear
  // texts. The key's length is tested first, so Encrypt is not called with a key of the wrong
  // size. On failure the member is left out of the record, while the field in memory keeps its
  // value.
  if (text.empty()) return;
  std::string sealed;
  if (personalKey.size() != UserInfo::kPersonalDataKeySize ||
      Crypto::Encrypt(text.substr(0, text.find('\0')), sealed, Encoding::kBase64, Crypto::kAes256Cbc, personalKey) !=
          Crypto::kDone) {
    LEGAL_LOG("[Legal] Save() no personal-data key: {} is not kept", key);
    return;
  }
  // The prefix marks the value as sealed; ReadSealed relies on it to tell sealed from clear.
  writer.Key(key);
  WriteText(writer, UserInfo::kSealedPrefix + sealed);
}

void ReadSealed(const rapidjson::Value& object, const char* key, std::string& out, const std::string& personalKey) {
  std::string stored;
  ReadText(object, key, stored);
  // No member, or an empty one, leaves the field as it was.
  if (stored.empty()) return;
  const std::string_view prefix = UserInfo::kSealedPrefix;
  // A stored text shorter than the prefix also compares unequal, so it is taken as a clear value.
  if (stored.compare(0, prefix.size(), prefix) != 0) {
    out = stored;  // an older record's clear value: sealed at the next save
    return;
  }
  // Unsealing goes into a text of its own, so a failure part of the way cannot leave a partial
  // value in the field.
  std::string plain;
  if (personalKey.size() != UserInfo::kPersonalDataKeySize ||
      Crypto::Decrypt(std::string_view(stored).substr(prefix.size()), plain, Encoding::kBase64, Crypto::kAes256Cbc,
                      personalKey) != Crypto::kDone) {
    LEGAL_LOG("[Legal] Load() {} does not unseal under this installation's key: dropped", key);
    return;
  }
  out = plain;
}

}  // namespace

// A unique_ptr cannot be copied, so store_ refers to the caller's pointer. That pointer has to
// outlive this object and its copies. It may be empty, which is why Load and Save test it before
// use.
UserInfo::UserInfo(const std::unique_ptr<UserStore>& store) : store_(store) {}

// Only the other object's mutex is taken, since no other thread can know the new object yet. The
// mutex is not copied, and neither is initialised_, so a copy starts with its own. The fields are
// listed by hand: one added to the class has to be added here too, or copies silently get its
// default.
UserInfo::UserInfo(const UserInfo& other) : store_(other.store_) {
  std::lock_guard<std::mutex> hold(other.lock_);
  personalDataKey_ = other.personalDataKey_;
  priorConsent_ = other.priorConsent_;
  age_ = other.age_;
  birthDate_ = other.birthDate_;
  gender_ = other.gender_;
  country_ = other.country_;
  name_ = other.name_;
  phone_ = other.phone_;
  nationalId_ = other.nationalId_;
  parentName_ = other.parentName_;
  parentPhone_ = other.parentPhone_;
  privacyPolicyRawAnswer_ = other.privacyPolicyRawAnswer_;
  parentConsentServerResponse_ = other.parentConsentServerResponse_;
  restrictionList_ = other.restrictionList_;
  gameType_ = other.gameType_;
  storeType_ = other.storeType_;
  registered_ = other.registered_;
  parentalConsent_ = other.parentalConsent_;
  parentalConsentExt_ = other.parentalConsentExt_;
  registerStatus_ = other.registerStatus_;
  answeredTargetedAds_ = other.answeredTargetedAds_;
  acceptedTargetedAds_ = other.acceptedTargetedAds_;
  acceptedCrossBorderTransfer_ = other.acceptedCrossBorderTransfer_;
  lastDailyLimitCheckTimestamp_ = other.lastDailyLimitCheckTimestamp_;
  lastTimeLimitRequestTime_ = other.lastTimeLimitRequestTime_;
  nightTime_ = other.nightTime_;
  exceededDailyTimeLimit_ = other.exceededDailyTimeLimit_;
  timePlayedFromLastCheckToPause_ = other.timePlayedFromLastCheckToPause_;
  timeLeftAtLastCall_ = other.timeLeftAtLastCall_;
  isHoliday_ = other.isHoliday_;
  eventState_ = other.eventState_;
}

// Load comes first so that stored values win over the ones made here. Load and Save take lock_
// themselves and std::mutex is not recursive, so the locks in between sit in blocks that end
// before Save is called. The answer is SUCCESS even when no record could be loaded; that case
// shows only in the log and in the fields.
std::int32_t UserInfo::Initialize() {
  LEGAL_LOG("[Legal] Initialize()");
  Load();
  bool stamped = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Zero stands for a check that has not been stamped yet. A stamp read from the record is kept,
    // and then no save is needed.
    if (lastDailyLimitCheckTimestamp_ == 0) {
      lastDailyLimitCheckTimestamp_ = Time::Monotonic();
      stamped = true;
    }
  }
  if (stamped) Save();
  {
    std::lock_guard<std::mutex> hold(lock_);
    // At 1000.0 s on the monotonic clock this gives 700.0. The field is not part of the record, so
    // Load does not supply it.
    if (lastTimeLimitRequestTime_ == 0) lastTimeLimitRequestTime_ = Time::Monotonic() - kTimeLimitRequestBackdate;
  }
  // Stored last and with release order: a thread that reads true with acquire order also sees the
  // fields filled above.
  initialised_.store(true, std::memory_order_release);
  return SUCCESS;
}

// The lock is held from the fetch to the last field, so other threads see the record either before
// or after loading, not half filled. Every early return leaves the fields as they were, apart from
// eventState_ when the fetch fails.
void UserInfo::Load() {
  LEGAL_LOG("[Legal] Load() loading data from cache");
  std::lock_guard<std::mutex> hold(lock_);
  StorageText stored;
  // Without a store the result keeps its default FILE_ERROR and takes the same path as a failed
  // fetch.
  if (store_) stored = store_->Get(StoreKey());
  if (stored.code != SUCCESS) {
    LEGAL_LOG("[Legal] Load() GetValue failed with key {}. error: {}!", StoreKey(), stored.code);
    eventState_ = kEventStateNothingStored;
    return;
  }
  std::string plain;
  // Cipher, encoding and key must match those in Save, otherwise existing records can no longer be
  // read.
  if (Crypto::Decrypt(stored.text, plain, Encoding::kBase64, Crypto::kXxtea, Crypto::CacheKey()) != Crypto::kDone) {
    LEGAL_LOG("[Legal] Failed to decode& decrypt data!");
    return;
  }
  // The cipher's zero padding follows the text.
  const std::size_t end = plain.find('\0');
  // The text from ToJson holds no raw zero character: WriteText stops at one and the JSON writer
  // escapes control characters. The first zero is therefore where the padding begins.
  if (end != std::string::npos) plain.resize(end);
  if (plain.size() > kiv::PlatformConfig::Instance().legalFileMaxBytes) {
    LEGAL_LOG("[Legal] Read Invalid data: {} bytes", plain.size());
    return;
  }
  // The iterative flag makes the parser keep its own stack, so deep nesting in the text does not
  // use up the thread's stack.
  rapidjson::Document document;
  // Full precision: a stored timestamp reads back as the very value that was written.
  kiv::json::ParseFullPrecision<rapidjson::kParseIterativeFlag>(document, plain);
  if (document.HasParseError() || !document.IsObject()) {
    // The text may hold personal values: only its length is logged.
    LEGAL_LOG("[Legal] Read Invalid data: {} bytes", plain.size());
    return;
  }
  FromJson(document);
  LEGAL_LOG("[Legal] Loaded data from cache: {}", Summary());
}

// Needs lock_ held and personalDataKey_ already set. Members that are missing or of the wrong type
// leave their fields alone, so loading over a filled object merges into it. The restriction list
// is the exception, being emptied first.
void UserInfo::FromJson(const rapidjson::Value& object) {
  ReadInt(object, "priorConsent", priorConsent_);
  ReadInt(object, "age", age_);
  ReadInt(object, "gender", gender_);
  ReadText(object, "birthDate", birthDate_);
  ReadText(object, "country", country_);
  ReadSealed(object, "name", name_, personalDataKey_);
  ReadSealed(object, "phone", phone_, personalDataKey_);
  ReadSealed(object, "parentName", parentName_, personalDataKey_);
  ReadSealed(object, "parentPhone", parentPhone_, personalDataKey_);
  ReadText(object, "privacyPolicyRawAnswer", privacyPolicyRawAnswer_);
  ReadText(object, "parentConsentServerResponse", parentConsentServerResponse_);
  ReadInt(object, "gameType", gameType_);
  ReadText(object, "storeType", storeType_);
  ReadBool(object, "registered", registered_);
  ReadInt(object, "registerStatus", registerStatus_);
  ReadInt(object, "parentalConsent", parentalConsent_);
  ReadInt(object, "parentalConsentExt", parentalConsentExt_);
  ReadDouble(object, "lastDailyLimitCheckTimestamp", lastDailyLimitCheckTimestamp_);
  ReadBool(object, "nightTime", nightTime_);
  ReadBool(object, "isHoliday", isHoliday_);
  ReadBool(object, "exceededDailyTimeLimit", exceededDailyTimeLimit_);
  ReadInt64(object, "timePlayedFromLastCheckToPause", timePlayedFromLastCheckToPause_);
  ReadInt64(object, "timeLeftAtLastCall", timeLeftAtLastCall_);
  ReadBool(object, "answeredTargetedAds", answeredTargetedAds_);
  ReadInt(object, "acceptedTargetedAds", acceptedTargetedAds_);
  ReadInt(object, "acceptedCrossBorderTransfer", acceptedCrossBorderTransfer_);
  ReadInt(object, "eventState", eventState_);
  // ToJson leaves an empty list out, so a record without the member has to give an empty list here
  // instead of keeping the old one.
  restrictionList_.clear();
  const auto list = object.FindMember("restrictionList");
  if (list == object.MemberEnd() || !list->value.IsArray()) return;
  for (const rapidjson::Value& entry : list->value.GetArray()) {
    if (!entry.IsObject()) continue;
    const auto name = entry.FindMember("name");
    if (name == entry.MemberEnd() || !name->value.IsString()) continue;
    // The record holds restriction names, which are turned into ids and then into base ids.
    // Entries that are not objects or have no text name are skipped; two names with the same base
    // id both stay in the list.
    const std::int32_t id = GetRestrictionId(std::string(name->value.GetString(), name->value.GetStringLength()));
    restrictionList_.push_back(GetRestrictionBaseId(id));
  }
}

// Needs lock_ held. The member names and types must agree with FromJson, because a mismatch there
// is passed over without an error. nationalId_ and lastTimeLimitRequestTime_ are not written, so
// they last only as long as the object.
std::string UserInfo::ToJson() const {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("priorConsent");
  writer.Int(priorConsent_);
  writer.Key("age");
  writer.Int(age_);
  writer.Key("gender");
  writer.Int(gender_);
  WriteTextIfAny(writer, "birthDate", birthDate_);
  WriteTextIfAny(writer, "country", country_);
  WriteSealedIfAny(writer, "name", name_, personalDataKey_);
  WriteSealedIfAny(writer, "phone", phone_, personalDataKey_);
  WriteSealedIfAny(writer, "parentName", parentName_, personalDataKey_);
  WriteSealedIfAny(writer, "parentPhone", parentPhone_, personalDataKey_);
  WriteTextIfAny(writer, "privacyPolicyRawAnswer", privacyPolicyRawAnswer_);
  WriteTextIfAny(writer, "parentConsentServerResponse", parentConsentServerResponse_);
  writer.Key("gameType");
  writer.Int(gameType_);
  writer.Key("storeType");
  // Written even when empty, unlike the optional texts above, so an emptied store type also
  // replaces an earlier value on loading.
  WriteText(writer, storeType_);
  writer.Key("registered");
  writer.Bool(registered_);
  writer.Key("registerStatus");
  writer.Int(registerStatus_);
  writer.Key("parentalConsent");
  writer.Int(parentalConsent_);
  writer.Key("parentalConsentExt");
  writer.Int(parentalConsentExt_);
  writer.Key("lastDailyLimitCheckTimestamp");
  writer.Double(lastDailyLimitCheckTimestamp_);
  writer.Key("nightTime");
  writer.Bool(nightTime_);
  writer.Key("isHoliday");
  writer.Bool(isHoliday_);
  writer.Key("exceededDailyTimeLimit");
  writer.Bool(exceededDailyTimeLimit_);
  writer.Key("timePlayedFromLastCheckToPause");
  writer.Int64(timePlayedFromLastCheckToPause_);
  writer.Key("timeLeftAtLastCall");
  writer.Int64(timeLeftAtLastCall_);
  writer.Key("answeredTargetedAds");
  writer.Bool(answeredTargetedAds_);
  writer.Key("acceptedTargetedAds");
  writer.Int(acceptedTargetedAds_);
  writer.Key("acceptedCrossBorderTransfer");
  writer.Int(acceptedCrossBorderTransfer_);
  writer.Key("eventState");
  writer.Int(eventState_);
  if (!restrictionList_.empty()) {
    writer.Key("restrictionList");
    writer.StartArray();
    for (const std::int32_t id : restrictionList_) {
      writer.StartObject();
      writer.Key("name");
      WriteText(writer, GetRestrictionName(id));
      writer.EndObject();
    }
    writer.EndArray();
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// Needs lock_ held, as in Load and Save. The result goes to the log, so names, phones, birth date
// and the raw answers pass through a mask and the restrictions appear only as a count. A new
// personal field needs the same treatment before it is added.
std::string UserInfo::Summary() const {
  return Fmt(
      "age {}, birthDate {}, gender {}, country {}, name {}, phone {}, parentName {}, parentPhone {}, "
      "privacyPolicyRawAnswer {}, parentConsentServerResponse {}, gameType {}, storeType {}, registered {}, "
      "registerStatus {}, parentalConsent {}, parentalConsentExt {}, priorConsent {}, nightTime {}, "
      "exceededDailyTimeLimit {}, timeLeftAtLastCall {}, isHoliday {}, eventState {}, restrictions {}",
      age_, Withheld(birthDate_), gender_, country_, Withheld(name_), Log::Mask(phone_, Log::MaskKind::kPhoneNumber),
      Withheld(parentName_), Log::Mask(parentPhone_, Log::MaskKind::kPhoneNumber), Withheld(privacyPolicyRawAnswer_),
      Withheld(parentConsentServerResponse_), gameType_, storeType_, registered_, registerStatus_, parentalConsent_,
      parentalConsentExt_, priorConsent_, nightTime_, exceededDailyTimeLimit_, timeLeftAtLastCall_, isHoliday_,
      eventState_, restrictionList_.size());
}

// The lock covers building the text and storing it, so of two saves at once the later one also
// writes the later state. The caller learns of a failure only through the log; the fields in
// memory stay as they are.
void UserInfo::Save() {
  std::lock_guard<std::mutex> hold(lock_);
  const std::string json = ToJson();
  LEGAL_LOG("[Legal] Saving data \"{}\"", Summary());
  std::string enciphered;
  if (Crypto::Encrypt(json, enciphered, Encoding::kBase64, Crypto::kXxtea, Crypto::CacheKey()) != Crypto::kDone) {
    LEGAL_LOG("[Legal] Failed to encrypt data!");
    return;
  }
  if (!store_ || store_->Set(StoreKey(), enciphered).code != SUCCESS) {
    LEGAL_LOG("[Legal] Save() SetValue failed with key {}!", StoreKey());
  }
}

// A key of any length is taken here; its size is tested when a value is sealed or unsealed.
// Setting it does not read the record again, so values dropped by an earlier Load need another
// Load to appear.
void UserInfo::SetPersonalDataKey(const std::string& key) {
  std::lock_guard<std::mutex> hold(lock_);
  personalDataKey_ = key;
}

bool UserInfo::HasDailyTimeLimit() const {
  std::lock_guard<std::mutex> hold(lock_);
  return Utils::Contains(kRestrictionHasDailyTimeLimit, restrictionList_);
}

std::int32_t UserInfo::GetAge() const {
  std::lock_guard<std::mutex> hold(lock_);
  return age_;
}

// Keeps the birth date in step with the age. From age 30, SetAge(12) resets the prior consent and
// derives a new birth date; SetAge(0) resets the consent and clears the date; SetAge(-1) clears
// the date but keeps the consent.
void UserInfo::SetAge(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  // An unchanged age must stop here: going on would replace an exact birth date by one derived
  // from the age, and reset the consent.
  if (value == age_) return;
  age_ = value;
  if (value != -1) priorConsent_ = 0;
  birthDate_ = value < 1 ? std::string() : Utils::BirthDateFromAge(value);
}

std::string UserInfo::GetBirthDate() const {
  std::lock_guard<std::mutex> hold(lock_);
  return birthDate_;
}

// The date is kept exactly as given and the age is computed from it under the same lock, so
// readers do not see a new date once the lock is free with an old age. The prior consent is not
// touched.
void UserInfo::SetBirthDate(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  birthDate_ = value;
  age_ = Utils::AgeFromBirthDate(value);
}

bool UserInfo::GetRegistered() const {
  std::lock_guard<std::mutex> hold(lock_);
  return registered_;
}

// The prior consent is reset for true and false alike, even when the value does not change.
void UserInfo::SetRegistered(bool value) {
  std::lock_guard<std::mutex> hold(lock_);
  registered_ = value;
  priorConsent_ = 0;
}

std::int32_t UserInfo::GetPriorConsent() const {
  std::lock_guard<std::mutex> hold(lock_);
  return priorConsent_;
}
// SetRegistered, and SetAge with a new age other than -1, put this back to 0, so a caller that
// sets several of them sets the consent last.
void UserInfo::SetPriorConsent(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  priorConsent_ = value;
}

std::int32_t UserInfo::GetGender() const {
  std::lock_guard<std::mutex> hold(lock_);
  return gender_;
}
void UserInfo::SetGender(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  gender_ = value;
}

// Texts are returned as copies made under the lock; a reference would let the caller read while a
// setter changes the text.
std::string UserInfo::GetCountry() const {
  std::lock_guard<std::mutex> hold(lock_);
  return country_;
}
void UserInfo::SetCountry(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  country_ = value;
}

std::string UserInfo::GetName() const {
  std::lock_guard<std::mutex> hold(lock_);
  return name_;
}
// Held in clear in memory; sealing happens when ToJson writes it.
void UserInfo::SetName(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  name_ = value;
}

std::string UserInfo::GetPhone() const {
  std::lock_guard<std::mutex> hold(lock_);
  return phone_;
}
void UserInfo::SetPhone(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  phone_ = value;
}

std::string UserInfo::GetNationalId() const {
  std::lock_guard<std::mutex> hold(lock_);
  return nationalId_;
}
// Kept in memory only, so it has to be set again after a restart.
void UserInfo::SetNationalId(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  nationalId_ = value;
}

std::string UserInfo::GetParentName() const {
  std::lock_guard<std::mutex> hold(lock_);
  return parentName_;
}
void UserInfo::SetParentName(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  parentName_ = value;
}

std::string UserInfo::GetParentPhone() const {
  std::lock_guard<std::mutex> hold(lock_);
  return parentPhone_;
}
void UserInfo::SetParentPhone(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  parentPhone_ = value;
}

std::string UserInfo::GetParentConsentServerResponse() const {
  std::lock_guard<std::mutex> hold(lock_);
  return parentConsentServerResponse_;
}
void UserInfo::SetParentConsentServerResponse(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  parentConsentServerResponse_ = value;
}

// The caller gets a snapshot, which later changes to the list do not reach.
std::vector<std::int32_t> UserInfo::GetRestrictionList() const {
  std::lock_guard<std::mutex> hold(lock_);
  return restrictionList_;
}
// Ids are stored as given. Only FromJson maps to base ids, so after Save and Load an id may come
// back as its base id.
void UserInfo::SetRestrictionList(const std::vector<std::int32_t>& value) {
  std::lock_guard<std::mutex> hold(lock_);
  restrictionList_ = value;
}

std::int32_t UserInfo::GetGameType() const {
  std::lock_guard<std::mutex> hold(lock_);
  return gameType_;
}
void UserInfo::SetGameType(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  gameType_ = value;
}

std::string UserInfo::GetStoreType() const {
  std::lock_guard<std::mutex> hold(lock_);
  return storeType_;
}
void UserInfo::SetStoreType(const std::string& value) {
  std::lock_guard<std::mutex> hold(lock_);
  storeType_ = value;
}

std::int32_t UserInfo::GetParentalConsent() const {
  std::lock_guard<std::mutex> hold(lock_);
  return parentalConsent_;
}
void UserInfo::SetParentalConsent(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  parentalConsent_ = value;
}

std::int32_t UserInfo::GetParentalConsentExt() const {
  std::lock_guard<std::mutex> hold(lock_);
  return parentalConsentExt_;
}
void UserInfo::SetParentalConsentExt(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  parentalConsentExt_ = value;
}

std::int32_t UserInfo::GetRegisterStatus() const {
  std::lock_guard<std::mutex> hold(lock_);
  return registerStatus_;
}
void UserInfo::SetRegisterStatus(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  registerStatus_ = value;
}

bool UserInfo::GetAnsweredTargetedAds() const {
  std::lock_guard<std::mutex> hold(lock_);
  return answeredTargetedAds_;
}
void UserInfo::SetAnsweredTargetedAds(bool value) {
  std::lock_guard<std::mutex> hold(lock_);
  answeredTargetedAds_ = value;
}

std::int32_t UserInfo::GetAcceptedTargetedAds() const {
  std::lock_guard<std::mutex> hold(lock_);
  return acceptedTargetedAds_;
}
void UserInfo::SetAcceptedTargetedAds(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  acceptedTargetedAds_ = value;
}

std::int32_t UserInfo::GetAcceptedCrossBorderTransfer() const {
  std::lock_guard<std::mutex> hold(lock_);
  return acceptedCrossBorderTransfer_;
}
void UserInfo::SetAcceptedCrossBorderTransfer(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  acceptedCrossBorderTransfer_ = value;
}

double UserInfo::GetLastDailyLimitCheckTimestamp() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lastDailyLimitCheckTimestamp_;
}
// Setting 0 makes the next Initialize stamp the current time, unless Load brings a stored stamp.
void UserInfo::SetLastDailyLimitCheckTimestamp(double value) {
  std::lock_guard<std::mutex> hold(lock_);
  lastDailyLimitCheckTimestamp_ = value;
}

double UserInfo::GetLastTimeLimitRequestTime() const {
  std::lock_guard<std::mutex> hold(lock_);
  return lastTimeLimitRequestTime_;
}
void UserInfo::SetLastTimeLimitRequestTime(double value) {
  std::lock_guard<std::mutex> hold(lock_);
  lastTimeLimitRequestTime_ = value;
}

bool UserInfo::GetNightTime() const {
  std::lock_guard<std::mutex> hold(lock_);
  return nightTime_;
}
void UserInfo::SetNightTime(bool value) {
  std::lock_guard<std::mutex> hold(lock_);
  nightTime_ = value;
}

bool UserInfo::GetExceededDailyTimeLimit() const {
  std::lock_guard<std::mutex> hold(lock_);
  return exceededDailyTimeLimit_;
}
void UserInfo::SetExceededDailyTimeLimit(bool value) {
  std::lock_guard<std::mutex> hold(lock_);
  exceededDailyTimeLimit_ = value;
}

std::int64_t UserInfo::GetTimePlayedFromLastCheckToPause() const {
  std::lock_guard<std::mutex> hold(lock_);
  return timePlayedFromLastCheckToPause_;
}
// Each accessor locks for itself, so a Get followed by a Set is two separate steps as far as other
// threads are concerned.
void UserInfo::SetTimePlayedFromLastCheckToPause(std::int64_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  timePlayedFromLastCheckToPause_ = value;
}

std::int64_t UserInfo::GetTimeLeftAtLastCall() const {
  std::lock_guard<std::mutex> hold(lock_);
  return timeLeftAtLastCall_;
}
void UserInfo::SetTimeLeftAtLastCall(std::int64_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  timeLeftAtLastCall_ = value;
}

bool UserInfo::GetIsHoliday() const {
  std::lock_guard<std::mutex> hold(lock_);
  return isHoliday_;
}
void UserInfo::SetIsHoliday(bool value) {
  std::lock_guard<std::mutex> hold(lock_);
  isHoliday_ = value;
}

std::int32_t UserInfo::GetEventState() const {
  std::lock_guard<std::mutex> hold(lock_);
  return eventState_;
}
// Saved with the record. The 2 that Load sets when the fetch fails is written too if Initialize
// then stamps and saves, and is read back at the next start unless it was changed and saved here
// first.
void UserInfo::SetEventState(std::int32_t value) {
  std::lock_guard<std::mutex> hold(lock_);
  eventState_ = value;
}

}  // namespace Legal
