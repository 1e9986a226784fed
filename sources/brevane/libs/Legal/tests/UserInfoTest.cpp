// The user record: its first start, its stored form, typed reading of what is stored, the
// setters that change further members, its log lines and its accessors under concurrent use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Legal/Crypto.h"
#include "Legal/Encoding.h"
#include "Legal/Restrictions.h"
#include "Legal/Time.h"
#include "Legal/UserInfo.h"
#include "Legal/Utils.h"
#include "LegalTestSupport.h"
#include "core/PlatformConfig.h"
#include "testkit/TempDir.h"

namespace {

// The key under which UserInfo keeps its record, taken from the configuration so that the tests
// follow a change there. It is also the file's name below the root.
const std::string& Key() { return kiv::PlatformConfig::Instance().legalUserRecordKey; }

// An installation's personal-data key, as the game keeps one in the keychain.
std::string PersonalKey(char fill) { return std::string(Legal::UserInfo::kPersonalDataKeySize, fill); }

// The tests drive UserInfo through its own calls, while StoredJson and Store bypass it to read or
// plant the stored text. A restart is played by a second UserInfo over the same folder, with the
// captured log and the fixed clock staying in place.
class LegalUserRecord : public testkit::TempDirTest {
 protected:
  std::string Root() const { return dir_.Str() + "/legal"; }
  std::string RecordFile() const { return Root() + "/" + Key(); }
  // Each call gives a separate store over the same folder, so nothing but the files links two of
  // them.
  std::unique_ptr<Legal::UserStore> NewStore() const {
    return std::make_unique<Legal::UserStore>(std::make_unique<Legal::FileStorage>(Root()));
  }

  // The stored value deciphered.
  std::string StoredJson() const {
    std::string plain;
    EXPECT_EQ(Legal::Crypto::Decrypt(dir_.Read("legal/" + Key()), plain, Legal::Encoding::kBase64,
                                     Legal::Crypto::kXxtea, Legal::Crypto::CacheKey()),
              Legal::Crypto::kDone);
    // Cuts the deciphered text at its first zero byte. Without one, find gives npos and substr
    // keeps the whole text.
    return plain.substr(0, plain.find('\0'));
  }
  // The reverse of StoredJson, with the same encoding, cipher and key, so UserInfo reads the
  // planted text as a record of its own. A failed ASSERT in here ends this helper, not the test
  // that called it.
  void Store(const std::string& json) {
    std::string text;
    ASSERT_EQ(
        Legal::Crypto::Encrypt(json, text, Legal::Encoding::kBase64, Legal::Crypto::kXxtea, Legal::Crypto::CacheKey()),
        Legal::Crypto::kDone);
    ASSERT_TRUE(store_->Set(Key(), text).success);
  }

  legaltest::CapturedLog log_;
  // Fixed so that time stamps can be compared exactly, such as 1234.5 in the record of a first
  // start.
  legaltest::FixedMonotonic clock_{1234.5};
  std::unique_ptr<Legal::UserStore> store_ = NewStore();
};

// Constructing the record reads nothing; Initialize loads, falls back to the defaults and writes
// them. A missing record is logged but still counts as SUCCESS.
TEST_F(LegalUserRecord, AFirstStartWritesTheDefaults) {
  Legal::UserInfo user(store_);
  EXPECT_FALSE(user.IsInitialized());
  EXPECT_EQ(user.Initialize(), Legal::SUCCESS);
  EXPECT_TRUE(user.IsInitialized());
  EXPECT_EQ(user.GetEventState(), 2);
  EXPECT_EQ(user.GetLastDailyLimitCheckTimestamp(), 1234.5);
  // Starts 300 seconds before the clock's value: 1234.5 - 300 = 934.5. It does not appear in the
  // stored text below.
  EXPECT_EQ(user.GetLastTimeLimitRequestTime(), 934.5);
  EXPECT_TRUE(log_.Sink().Contains("[Legal] Load() GetValue failed with key " + Key() + ". error: 3!"));
  // The comparison is exact, so it also fixes the member order. Country, birth date, names, phones
  // and the restriction list are absent while empty, whereas storeType is written even when empty.
  EXPECT_EQ(StoredJson(),
            "{\"priorConsent\":1,\"age\":-1,\"gender\":0,\"gameType\":0,\"storeType\":\"\",\"registered\":false,"
            "\"registerStatus\":-1,\"parentalConsent\":0,\"parentalConsentExt\":-1,"
            "\"lastDailyLimitCheckTimestamp\":1234.5,\"nightTime\":false,\"isHoliday\":false,"
            "\"exceededDailyTimeLimit\":false,\"timePlayedFromLastCheckToPause\":0,\"timeLeftAtLastCall\":3600,"
            "\"answeredTargetedAds\":false,\"acceptedTargetedAds\":0,\"acceptedCrossBorderTransfer\":0,"
            "\"eventState\":2}");
  struct stat info {};
  ASSERT_EQ(stat(RecordFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LegalUserRecord, TheRecordSurvivesARestart) {
  {
    Legal::UserInfo user(store_);
    // Given before Initialize and before Save: without the key, names and phone numbers can be
    // neither unsealed nor kept.
    user.SetPersonalDataKey(PersonalKey('k'));
    user.Initialize();
    user.SetBirthDate("2010-05-04");
    user.SetGender(2);
    user.SetCountry("CN");
    user.SetName("Li Wei");
    user.SetPhone("13800138000");
    user.SetParentName("Li Na");
    user.SetParentPhone("13900139000");
    user.SetParentConsentServerResponse("{\"code\":\"4821\"}");
    user.SetRestrictionList({67, 0, 61});
    user.SetGameType(4);
    user.SetStoreType("apple");
    user.SetRegistered(true);
    user.SetParentalConsent(1);
    user.SetParentalConsentExt(2);
    user.SetRegisterStatus(1);
    user.SetAnsweredTargetedAds(true);
    user.SetAcceptedTargetedAds(3);
    user.SetAcceptedCrossBorderTransfer(1);
    user.SetNightTime(true);
    user.SetExceededDailyTimeLimit(true);
    // Too large for 32 bits, so a narrower type anywhere on the way to the file and back would
    // change it.
    user.SetTimePlayedFromLastCheckToPause(9000000000);
    user.SetTimeLeftAtLastCall(-5);
    user.SetIsHoliday(true);
    user.SetEventState(1);
    // Needs every digit of the written number to read back exactly.
    user.SetLastDailyLimitCheckTimestamp(0.1 + 0.2);
    user.Save();
  }
  // Names and phone numbers are on disk only sealed.
  const std::string json = StoredJson();
  for (const char* personal : {"Li Wei", "Li Na", "13800138000", "13900139000"})
    EXPECT_EQ(json.find(personal), std::string::npos) << personal << " in " << json;
  EXPECT_NE(json.find(R"("parentName":"sealed:)"), std::string::npos) << json;
  // A new store for the second start, made once the first user is gone, so the values below can
  // only come from the file.
  store_ = NewStore();
  Legal::UserInfo user(store_);
  user.SetPersonalDataKey(PersonalKey('k'));
  user.Initialize();
  EXPECT_EQ(user.GetBirthDate(), "2010-05-04");
  // Compared with a computed age, because the right number depends on the day the test runs.
  EXPECT_EQ(user.GetAge(), Legal::Utils::AgeFromBirthDate("2010-05-04"));
  // Not set directly above: it starts at 1, and SetRegistered resets it to 0.
  EXPECT_EQ(user.GetPriorConsent(), 0);
  EXPECT_EQ(user.GetGender(), 2);
  EXPECT_EQ(user.GetCountry(), "CN");
  EXPECT_EQ(user.GetName(), "Li Wei");
  EXPECT_EQ(user.GetPhone(), "13800138000");
  EXPECT_EQ(user.GetParentName(), "Li Na");
  EXPECT_EQ(user.GetParentPhone(), "13900139000");
  EXPECT_EQ(user.GetParentConsentServerResponse(), "{\"code\":\"4821\"}");
  EXPECT_EQ(user.GetRestrictionList(), (std::vector<std::int32_t>{67, 0, 61}));
  // Follows from id 67, "has_daily_time_limit", in the restored list.
  EXPECT_TRUE(user.HasDailyTimeLimit());
  EXPECT_EQ(user.GetGameType(), 4);
  EXPECT_EQ(user.GetStoreType(), "apple");
  EXPECT_TRUE(user.GetRegistered());
  EXPECT_EQ(user.GetParentalConsent(), 1);
  EXPECT_EQ(user.GetParentalConsentExt(), 2);
  EXPECT_EQ(user.GetRegisterStatus(), 1);
  EXPECT_TRUE(user.GetAnsweredTargetedAds());
  EXPECT_EQ(user.GetAcceptedTargetedAds(), 3);
  EXPECT_EQ(user.GetAcceptedCrossBorderTransfer(), 1);
  EXPECT_TRUE(user.GetNightTime());
  EXPECT_TRUE(user.GetExceededDailyTimeLimit());
  EXPECT_EQ(user.GetTimePlayedFromLastCheckToPause(), 9000000000);
  EXPECT_EQ(user.GetTimeLeftAtLastCall(), -5);
  EXPECT_TRUE(user.GetIsHoliday());
  EXPECT_EQ(user.GetEventState(), 1);
  EXPECT_EQ(user.GetLastDailyLimitCheckTimestamp(), 0.1 + 0.2);
}

TEST_F(LegalUserRecord, MembersAreReadOnlyWithTheirJsonType) {
  // A member of the wrong type keeps its default, without conversion. The text "7" leaves age at
  // -1, 2.0 leaves gender at 0, and 4294967296 does not fit 32 bits, so priorConsent stays 1. The
  // number 1 is no boolean, and 1e3 is no integer, so the time left stays 3600. The time stamp
  // needs a real number, so the integer 5 is refused here while 5.0 is accepted below.
  Store(
      R"({"age":"7","gender":2.0,"priorConsent":4294967296,"country":5,"name":"N","registered":1,)"
      R"("nightTime":true,"timeLeftAtLastCall":1e3,"timePlayedFromLastCheckToPause":12,)"
      R"("lastDailyLimitCheckTimestamp":5,"storeType":null,"eventState":3,)"
      R"("restrictionList":[{"name":"forbid_ads_48"},{"name":"no_such"},{"x":1},5,{"name":3},{"name":"forbid_ads"}]})");
  Legal::UserInfo user(store_);
  // Load alone, because Initialize would go on to fill in defaults and hide which members were
  // read.
  user.Load();
  EXPECT_EQ(user.GetAge(), -1);
  EXPECT_EQ(user.GetGender(), 0);
  EXPECT_EQ(user.GetPriorConsent(), 1);
  EXPECT_EQ(user.GetCountry(), "");
  EXPECT_EQ(user.GetName(), "N");
  EXPECT_FALSE(user.GetRegistered());
  EXPECT_TRUE(user.GetNightTime());
  EXPECT_EQ(user.GetTimeLeftAtLastCall(), 3600);
  EXPECT_EQ(user.GetTimePlayedFromLastCheckToPause(), 12);
  EXPECT_EQ(user.GetLastDailyLimitCheckTimestamp(), 0.0);
  EXPECT_EQ(user.GetEventState(), 3);
  // Variants load as their base, unknown names as 84; duplicates stay.
  EXPECT_EQ(user.GetRestrictionList(), (std::vector<std::int32_t>{55, Legal::kNoRestriction, 55}));

  Store(R"({"lastDailyLimitCheckTimestamp":5.0})");
  user.Load();
  EXPECT_EQ(user.GetLastDailyLimitCheckTimestamp(), 5.0);
  // A zero written with a large exponent reads as 0 (the JSON library's full-precision reading is
  // undefined for it), and the other members still read.
  Store(R"({"lastDailyLimitCheckTimestamp":0e48,"eventState":2,"name":"0e48"})");
  user.Load();
  EXPECT_EQ(user.GetLastDailyLimitCheckTimestamp(), 0.0);
  EXPECT_EQ(user.GetEventState(), 2);
  // A value without the list empties it.
  EXPECT_TRUE(user.GetRestrictionList().empty());

  Store(R"({"restrictionList":[{"name":"forbid_ads_48"},{"name":"no_such"}]})");
  user.Load();
  user.Save();
  const std::string json = StoredJson();
  // Names are written from the ids held in memory, so loading and saving turns a variant into its
  // base for good. The unknown entry becomes an empty name, which the table maps to 84 again on
  // the next load.
  EXPECT_NE(json.find(R"("restrictionList":[{"name":"forbid_ads"},{"name":""}])"), std::string::npos) << json;
}

TEST_F(LegalUserRecord, ThePersonalOnlyMembersAreNeverStored) {
  Legal::UserInfo user(store_);
  user.SetPersonalDataKey(PersonalKey('k'));
  user.Initialize();
  user.SetNationalId("110101200001011234");
  user.SetLastTimeLimitRequestTime(777.25);
  // The explicit length of 10 keeps the zero and the text behind it; without it the name would
  // already end at "Ann".
  user.SetName(std::string("Ann\0hidden", 10));
  user.Save();
  const std::string json = StoredJson();
  // Both the member's name and its value are searched for, so storing it under a different name
  // would be noticed too.
  EXPECT_EQ(json.find("nationalId"), std::string::npos);
  EXPECT_EQ(json.find("110101200001011234"), std::string::npos);
  EXPECT_EQ(json.find("lastTimeLimitRequestTime"), std::string::npos);
  EXPECT_EQ(json.find("777.25"), std::string::npos);
  // A text is written up to its first zero character, and a name only sealed.
  EXPECT_NE(json.find("\"name\":\"sealed:"), std::string::npos);
  EXPECT_EQ(json.find("Ann"), std::string::npos);
  EXPECT_EQ(json.find("hidden"), std::string::npos);
  Legal::UserInfo again(store_);
  again.SetPersonalDataKey(PersonalKey('k'));
  again.Load();
  EXPECT_EQ(again.GetName(), "Ann");
}

// Names and phone numbers: not kept without the installation's key, dropped under another
// installation's key, and an older record's clear values taken once and sealed when saved.
TEST_F(LegalUserRecord, NamesAndPhonesAreKeptOnlySealedUnderTheInstallationsKey) {
  {
    // First part: without a key the record is still saved, but the name and phone are left out and
    // a log line says so.
    Legal::UserInfo user(store_);
    user.Initialize();
    user.SetName("Wang Fang");
    user.SetParentPhone("13700137000");
    user.Save();
    const std::string json = StoredJson();
    // The bare word can be searched for because the restriction list, whose entries carry a "name"
    // of their own, is empty and not written; "parentName" has a capital N.
    EXPECT_EQ(json.find("name"), std::string::npos) << json;
    EXPECT_EQ(json.find("13700137000"), std::string::npos) << json;
    EXPECT_TRUE(log_.Sink().Contains("[Legal] Save() no personal-data key: name is not kept"));
  }
  {
    Legal::UserInfo user(store_);
    user.SetPersonalDataKey(PersonalKey('a'));
    user.SetName("Wang Fang");
    user.Save();
  }
  {
    // A value sealed under another key is dropped with a log line, and the member stays empty
    // instead of holding unreadable text.
    Legal::UserInfo other(store_);
    other.SetPersonalDataKey(PersonalKey('b'));
    other.Load();
    EXPECT_EQ(other.GetName(), "");
    EXPECT_TRUE(log_.Sink().Contains("[Legal] Load() name does not unseal under this installation's key: dropped"));
  }
  // A record with clear values, as no sealed prefix marks them. Load accepts them as they are, and
  // the next Save writes them sealed.
  Store(R"({"name":"Old Name","phone":"13600136000"})");
  Legal::UserInfo user(store_);
  user.SetPersonalDataKey(PersonalKey('a'));
  user.Load();
  EXPECT_EQ(user.GetName(), "Old Name");
  EXPECT_EQ(user.GetPhone(), "13600136000");
  user.Save();
  const std::string json = StoredJson();
  EXPECT_EQ(json.find("Old Name"), std::string::npos) << json;
  EXPECT_EQ(json.find("13600136000"), std::string::npos) << json;
  Legal::UserInfo reread(store_);
  reread.SetPersonalDataKey(PersonalKey('a'));
  reread.Load();
  EXPECT_EQ(reread.GetPhone(), "13600136000");
}

// Four ways to be unreadable. The first two values go into the store as they are and fail before
// any JSON is seen. The last two are enciphered properly and fail as JSON, one being an array
// instead of an object and the other cut short.
TEST_F(LegalUserRecord, UnreadableValuesLeaveTheDefaultsWhichAreThenSaved) {
  const std::string unreadable[] = {"not base64!", "QUJD", "[1,2]", "{\"age\":"};
  for (const std::string& value : unreadable) {
    if (value.front() == '[' || value.front() == '{') {
      Store(value);
    } else {
      ASSERT_TRUE(store_->Set(Key(), value).success);
    }
    Legal::UserInfo user(store_);
    // Set before loading to show that a failed Load leaves the members as they were, and does not
    // reset them: 30 stays, not -1.
    user.SetAge(30);
    user.Load();
    EXPECT_EQ(user.GetAge(), 30) << value;
    EXPECT_EQ(user.GetEventState(), 0) << value;
    // Initialize, unlike Load, goes on to save the defaults, so the unreadable value is replaced
    // and the next start finds a valid record.
    Legal::UserInfo fresh(store_);
    fresh.Initialize();
    EXPECT_EQ(fresh.GetLastDailyLimitCheckTimestamp(), 1234.5) << value;
    EXPECT_NE(StoredJson().find("\"age\":-1,"), std::string::npos) << value;
  }
  EXPECT_TRUE(log_.Sink().Contains("[Legal] Failed to decode& decrypt data!"));
  EXPECT_TRUE(log_.Sink().Contains("[Legal] Read Invalid data: "));
}

// Save has no result to check: without a store it logs the failure, and the members stay usable in
// memory.
TEST_F(LegalUserRecord, SavingWithoutAStoreIsLoggedAndKeepsTheMembers) {
  const std::unique_ptr<Legal::UserStore> none;
  Legal::UserInfo user(none);
  user.SetAge(12);
  user.Save();
  EXPECT_TRUE(log_.Sink().Contains("[Legal] Save() SetValue failed with key " + Key() + "!"));
  EXPECT_EQ(user.GetAge(), 12);
  // A copy carries the members, not the initialised state.
  user.Initialize();
  const Legal::UserInfo copy(user);
  EXPECT_EQ(copy.GetAge(), 12);
  EXPECT_FALSE(copy.IsInitialized());
}

// Setting the age already held changes nothing. A new positive age derives a birth date and resets
// prior consent to 0, while 0 and -1 clear the birth date, and -1 leaves the consent alone. Text
// that is no date is kept as given, with age 0. SetRegistered resets the consent even when the
// flag keeps its value.
TEST_F(LegalUserRecord, SettersWithSideEffects) {
  legaltest::FixedNow now(1700000000);
  // The birth date expected for an age: that many years of 365.25 days (31557600 seconds) and one
  // day more before the fixed time. For age 10 this is 1384337600, which is 2013-11-13.
  const std::string tenYears = Legal::Time::FormatUtc(1700000000 - 10 * 31557600 - 86400, "%Y-%m-%d");
  const std::string seven = Legal::Time::FormatUtc(1700000000 - 7 * 31557600 - 86400, "%Y-%m-%d");
  ASSERT_EQ(tenYears, "2013-11-13");
  struct Case {
    const char* what;
    void (*change)(Legal::UserInfo&);
    std::int32_t age;
    std::string birthDate;
    std::int32_t priorConsent;
  };
  // Each case starts from age 7 with its birth date and priorConsent 1.
  const Case cases[] = {
      {"same age", [](Legal::UserInfo& u) { u.SetAge(7); }, 7, seven, 1},
      {"age -1", [](Legal::UserInfo& u) { u.SetAge(-1); }, -1, "", 1},
      {"age 0", [](Legal::UserInfo& u) { u.SetAge(0); }, 0, "", 0},
      {"age 10", [](Legal::UserInfo& u) { u.SetAge(10); }, 10, tenYears, 0},
      {"empty birth date", [](Legal::UserInfo& u) { u.SetBirthDate(""); }, -1, "", 1},
      {"not a date", [](Legal::UserInfo& u) { u.SetBirthDate("abc"); }, 0, "abc", 1},
      {"registered false", [](Legal::UserInfo& u) { u.SetRegistered(false); }, 7, seven, 0},
      {"registered true", [](Legal::UserInfo& u) { u.SetRegistered(true); }, 7, seven, 0},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<Legal::UserStore> none;
    Legal::UserInfo user(none);
    user.SetAge(7);
    // Comes after SetAge, which has just reset prior consent to 0. Starting from 1 makes a reset
    // by the case's own setter visible.
    user.SetPriorConsent(1);
    c.change(user);
    EXPECT_EQ(user.GetAge(), c.age) << c.what;
    EXPECT_EQ(user.GetBirthDate(), c.birthDate) << c.what;
    EXPECT_EQ(user.GetPriorConsent(), c.priorConsent) << c.what;
  }
}

TEST_F(LegalUserRecord, LogLinesMaskThePersonalValues) {
  const std::string nationalId = "110101200001011234";
  const std::string phone = "13800138000";
  const std::string parentPhone = "13900139000";
  const std::string pinAnswer = "{\"result\":1,\"pin\":\"482193\"}";
  // Declared outside the block because SetAge derives the date inside it, and the search through
  // the log needs it afterwards.
  std::string birthDate;
  {
    Legal::UserInfo user(store_);
    user.SetPersonalDataKey(PersonalKey('m'));
    user.Initialize();
    user.SetNationalId(nationalId);
    user.SetPhone(phone);
    user.SetParentPhone(parentPhone);
    user.SetName("Zhang Xiaoming");
    user.SetAge(11);
    birthDate = user.GetBirthDate();
    user.SetParentConsentServerResponse(pinAnswer);
    user.Save();
  }
  Legal::UserInfo reloaded(store_);
  reloaded.SetPersonalDataKey(PersonalKey('m'));
  reloaded.Initialize();
  ASSERT_EQ(reloaded.GetPhone(), phone);
  // The lines for saving and loading must exist; otherwise the search below would pass on a log
  // that never mentioned the record.
  ASSERT_TRUE(log_.Sink().Contains("[Legal] Saving data \""));
  ASSERT_TRUE(log_.Sink().Contains("[Legal] Loaded data from cache: "));
  // Goes through all captured lines, from the first start to the reload, and not just the two
  // summaries.
  for (const std::string& line : log_.Sink().Lines()) {
    EXPECT_EQ(line.find(nationalId), std::string::npos) << line;
    EXPECT_EQ(line.find(phone), std::string::npos) << line;
    EXPECT_EQ(line.find(parentPhone), std::string::npos) << line;
    EXPECT_EQ(line.find(birthDate), std::string::npos) << line;
    EXPECT_EQ(line.find("482193"), std::string::npos) << line;
    EXPECT_EQ(line.find("Zhang"), std::string::npos) << line;
  }
  // The summary still tells what the record holds.
  EXPECT_TRUE(log_.Sink().Contains("phone *********00"));
  EXPECT_TRUE(log_.Sink().Contains("age 11"));
}

// Readers and writers on eight threads through the accessors, with saves in between: every value
// read is one that some thread wrote, and the stored record stays readable.
TEST_F(LegalUserRecord, ConcurrencyOfAccessorsAndSaves) {
  auto user = std::make_shared<Legal::UserInfo>(store_);
  user->Initialize();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([user, t] {
      for (int i = 0; i < 300; ++i) {
        // At most 7 * 1000 + 299 = 7299, and the default is 3600, so a value outside 0 to 7999
        // could only come from a torn read.
        user->SetTimeLeftAtLastCall(t * 1000 + i);
        user->SetCountry(t % 2 == 0 ? "CN" : "FR");
        // All threads write lists of two, so another size would mean a list was read while being
        // replaced. i % 84 stays within the table's ids, 0 to 83.
        user->SetRestrictionList({t, i % 84});
        user->SetAge(t + 1);
        const std::int64_t left = user->GetTimeLeftAtLastCall();
        EXPECT_TRUE(left >= 0 && left < 8000);
        const std::string country = user->GetCountry();
        EXPECT_TRUE(country == "CN" || country == "FR");
        EXPECT_EQ(user->GetRestrictionList().size(), 2u);
        // The answer depends on the other threads and is ignored; the call is there to read the
        // list while others replace it.
        user->HasDailyTimeLimit();
        // Six saves per thread, at i = 0, 50 and so on to 250, so 48 saves compete with the
        // setters.
        if (i % 50 == 0) user->Save();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // Saved once more after all threads have ended, so the file holds the final members and can be
  // compared with them.
  user->Save();
  Legal::UserInfo reloaded(store_);
  reloaded.Load();
  EXPECT_EQ(reloaded.GetTimeLeftAtLastCall(), user->GetTimeLeftAtLastCall());
  EXPECT_EQ(reloaded.GetCountry(), user->GetCountry());
}

}  // namespace
