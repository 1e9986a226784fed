// The local user profile against a fake profile store (whole writes, "merge", selector writes and
// delete), with the server time taken from the loopback locator's Date and the files in a
// temporary documents folder.
#include "online-client/storage/UserProfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ClientFixture.h"
#include "IdentityFixture.h"
#include "RecordingFrontEnds.h"
#include "core/PlatformConfig.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/BaseServiceManager.h"
#include "ios/PlatformQueries.h"
#include "platform/PlatformLayer.h"
#include "online-client/services/Dressin.h"
#include "online-client/services/Nyra_Dressin.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/TempDir.h"
#include "vtwebtools/Codec.h"
#include "vtwebtools/Json.h"

namespace {

using online_test::Show;

// A text that doesn't parse is a non-fatal failure that prints the text, and the value is still
// returned, because a helper with a return value cannot use the fatal ASSERT macros.
Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

// The bytes under a stored text, deciphered with the codec directly (padding included).
std::string Plain(const std::string& text) {
  // Undoes the text form step by step: Base64 to bytes, then XXTEA with the 16-byte store key. A
  // failing step returns its own marker word, so a failed comparison shows which step broke.
  const std::uint64_t size = vtwebtools::Codec::GetDecodedBase64Size(text, false);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size), 0);
  if (size == 0 || vtwebtools::Codec::DecodeBase64(text, bytes.data(), size, false) != size) return "undecodable";
  std::uint8_t key[16];
  NyraDeviceId::GetStoreKey(key);
  // The plain text is as long as the cipher text, so the zeros that filled up the last word stay
  // in the result. Expected values therefore go through Padded() before they are compared.
  std::string plain(static_cast<std::size_t>(size), '\0');
  if (!vtwebtools::Codec::DecryptXXTEA(bytes.data(), size, plain.data(), size, key)) return "undecipherable";
  return plain;
}

// The text form of any bytes: enciphered and Base64-encoded with the codec directly.
std::string Seal(std::string plain) {
  // XXTEA works on 32-bit words, so the length is rounded up to a multiple of 4. The 17 characters
  // of "{\"a\": 1} // note\n" become (17 + 3) / 4 * 4 = 20, while the 16 of "not json at all!"
  // stay 16.
  plain.resize((plain.size() + 3) / 4 * 4, '\0');
  std::uint8_t key[16];
  NyraDeviceId::GetStoreKey(key);
  std::vector<std::uint8_t> cipher(plain.size(), 0);
  std::string text;
  if (!vtwebtools::Codec::EncryptXXTEA(plain.data(), plain.size(), cipher.data(), cipher.size(), key) ||
      !vtwebtools::Codec::EncodeBase64(cipher.data(), cipher.size(), text, 0))
    return {};
  return text;
}

// The styled layout padded with zeros to whole cipher words.
std::string Padded(std::string layout) {
  // The age layout for 30 has 18 characters and grows to 20; for 100 it has 19 and also grows to
  // 20.
  layout.resize((layout.size() + 3) / 4 * 4, '\0');
  return layout;
}

// A store of one profile: a whole write replaces it, "merge" lays the members over it, a
// selector writes one member, delete removes it; reads of a missing profile answer 404. Every
// call is recorded; failures and a hook in reads can be set.
class FakeProfileStore : public Nyra_Tavik {
 public:
  using Nyra_Tavik::Nyra_Tavik;

  std::int32_t GetProfile(std::int32_t accountType, std::vector<NyraResponse>* resultList,
                          const std::string& credential, const std::string& includeFields, const std::string& selector,
                          bool async, const NyraCallback& callback, void* userData) override {
    calls.Add("GetProfile", {Show(accountType), Show(credential), Show(includeFields), Show(selector)}, async, callback,
              userData);
    // The hook is copied under the mutex but run without it. It may then block while other threads
    // use the store, and a test may replace onGet while the copy is still running.
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> hold(mutex);
      hook = onGet;
    }
    if (hook) hook();
    std::lock_guard<std::mutex> hold(mutex);
    // The order decides what a test sees: a set failure wins over a missing profile, and a missing
    // profile (404) over an empty answer, which is a success that adds nothing to the list.
    if (getFailure != 0) return getFailure;
    if (stored.isNull()) return 404;
    if (!emptyAnswer) resultList->push_back(NyraResponse{stored, 0});
    return 0;
  }
  std::int32_t SetProfile(std::int32_t accountType, Json::Value& value, std::int32_t visibility,
                          const std::string& credential, const std::string& selector, const std::string& operation,
                          bool async, const NyraCallback& callback, void* userData) override {
    // The call is recorded before the failure is looked at, so a refused write still shows in the
    // records although the stored profile stays as it was.
    calls.Add("SetProfile",
              {Show(accountType), Show(value), Show(visibility), Show(credential), Show(selector), Show(operation)},
              async, callback, userData);
    std::lock_guard<std::mutex> hold(mutex);
    if (setFailure != 0) return setFailure;
    // A selector takes precedence over "merge": with both, the selected member is replaced whole.
    // Writing {"xp":4} to "inventory" leaves exactly {"xp":4} there, whatever it held before.
    if (operation == "merge" || !selector.empty()) {
      if (!stored.isObject()) stored = Json::Value(Json::objectValue);
      if (!selector.empty()) {
        stored[selector] = value;
      } else if (value.isObject()) {
        // Only the top level is merged; an object among the members replaces the stored object of
        // that name instead of being merged into it.
        for (const std::string& name : value.getMemberNames()) stored[name] = value[name];
      }
    } else {
      stored = value;
    }
    return 0;
  }
  std::int32_t DeleteProfile(std::int32_t accountType, bool async, const NyraCallback& callback,
                             void* userData) override {
    calls.Add("DeleteProfile", {Show(accountType)}, async, callback, userData);
    std::lock_guard<std::mutex> hold(mutex);
    // A null value means no profile, so the next read answers 404, and that is what makes the
    // profile code write its least profile again after a delete.
    stored = Json::Value();
    return 0;
  }

  // Changes the service's copy behind the client's back: no call is recorded and the client's
  // cached profile stays as it was until its next refresh.
  void Put(const std::string& json) {
    std::lock_guard<std::mutex> hold(mutex);
    stored = Parse(json);
  }
  Json::Value Stored() {
    std::lock_guard<std::mutex> hold(mutex);
    return stored;
  }

  online_test::Calls calls;
  // Guards the stored profile and the copying of onGet. The call records are added before it is
  // taken.
  std::mutex mutex;
  Json::Value stored;  // null: the service has no profile
  std::int32_t getFailure = 0;
  std::int32_t setFailure = 0;
  bool emptyAnswer = false;
  std::function<void()> onGet;
};

// The ages and birthdates expected below are worked out from this day, 15 December 2026 at noon.
constexpr const char* kServerDate = "Tue, 15 Dec 2026 12:00:00 GMT";  // 1797336000

// Each test gets a client of its own with the fake store in place of the storage front end, and a
// profile that is not yet initialised. The locator's requests are driven by a background thread,
// since the test thread is itself inside the synchronous profile calls.
class UserProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(services_.Ok());
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    // The documents folder is process-wide state, so the old value is kept for TearDown. The query
    // cache is reset after each change of it, here and there.
    savedDocuments_ = config.documents;
    config.documents = documents_.Path().string();
    ios::ResetPlatformQueryCache();
    Nyra::SetClock(&clock_);
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("profile-test", platform_);
    ASSERT_TRUE(nyra_);
    Nyra::SetInitializedForTesting(true);
    auto store = std::make_unique<FakeProfileStore>(nyra_);
    // The service directory takes ownership in the next step; this plain pointer is for setting up
    // and inspecting the fake and must not be used once the client is gone.
    store_ = store.get();
    nyra_->GetServices().Set<Nyra_Tavik>(std::move(store));
    // The locator answers with the back end's Date, which is the server time.
    auto locator = std::make_shared<Dressin>(*Nyra::InitializeHttp(), "game id", nyra_);
    nyra_->GetServices().SetServiceClient(NyraServiceDirectory::kLocatorIndex, locator);
    services_.SetConfig("/config/game%20id",
                        R"({"dressin": ")" + services_.server.BaseUrl() + R"(", "auth": "auth.example:1"})");
    services_.SetAddress("auth", "auth.example:1");
    services_.SetDate(kServerDate);
    // The thread must run before the synchronous GetServiceUrls() below. It holds its own shared
    // pointer to the locator, which therefore outlives the client's reference until the thread is
    // joined.
    ticker_ = std::thread([this, locator] {
      while (!stop_.load()) {
        locator->Update();
        std::this_thread::yield();
      }
    });
    std::string url;
    ASSERT_EQ(locator->GetServiceUrls(url, nullptr), 0);
  }
  void TearDown() override {
    // The shutdown comes first, while the client, the store and the ticker still work, because it
    // waits for a running operation, and that operation may still need them.
    UserProfile::Shutdown();
    stop_.store(true);
    // GoogleTest calls TearDown even when an ASSERT ended SetUp early, so the thread may never
    // have been started.
    if (ticker_.joinable()) ticker_.join();
    nyra_.reset();
    Nyra::DispatchPendingCallbacks();
    Nyra::DispatchPendingCallbacks();
    platform_.reset();
    Nyra::SetInitializedForTesting(false);
    // The clock is a member of the fixture, so the client must let go of its address before the
    // fixture is destroyed.
    Nyra::SetClock(nullptr);
    kiv::PlatformConfig::Instance().documents = savedDocuments_;
    ios::ResetPlatformQueryCache();
  }

  // The instance is looked up on each use and not kept, because Shutdown() drops it and the next
  // lookup makes a new one.
  UserProfile& Profile() { return *UserProfile::GetInstance(); }
  // An initialised profile over the stored one (or none); the records of the start are dropped.
  void Start(const char* stored = nullptr) {
    // Without a stored profile the initialisation creates {"total_playtime": 0}. The account type
    // 20 given here is the first argument in the records the tests expect. A failed ASSERT leaves
    // only this helper, not the test that called it.
    if (stored) store_->Put(stored);
    ASSERT_EQ(Profile().Initialize(20, false, NyraCallback(), nullptr), 0);
    store_->calls.Take();
  }
  // Reads the client's local copy; this makes no call to the store and so leaves the records
  // alone.
  Json::Value Cached() {
    Json::Value value;
    EXPECT_EQ(Profile().Load(value), 0);
    return value;
  }
  std::filesystem::path Doc(const char* name) const { return documents_.Path() / name; }
  // A missing file reads as an empty text, just like an emptied one. Where the difference matters,
  // the tests ask for the file's existence or for the code LoadAgeFile() returns.
  std::string FileText(const char* name) const {
    std::ifstream in(Doc(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void WriteDoc(const char* name, const std::string& text) const {
    std::ofstream out(Doc(name), std::ios::binary | std::ios::trunc);
    out << text;
  }
  // An age file holding the text form of the JSON text.
  void WriteAgeFile(const std::string& json) const {
    std::string text;
    // The text is made by the code under test, so the JSON has to be long enough for it: a layout
    // below one cipher block is refused with -8.
    ASSERT_EQ(UserProfile::EncryptToText(Parse(json), text), 0) << json;
    WriteDoc(UserProfile::kAgeFileName, text);
  }
  std::string AgeFilePlain() const { return Plain(FileText(UserProfile::kAgeFileName)); }
  std::vector<std::string> Writes() {
    std::vector<std::string> writes;
    // Takes out all records but returns only those that are not reads, so SetProfile and
    // DeleteProfile calls remain. The reads are lost with this call, and a test that checks them
    // must use calls.Take() itself.
    for (std::string& record : store_->calls.Take()) {
      if (record.rfind("GetProfile", 0) != 0) writes.push_back(std::move(record));
    }
    return writes;
  }

  online_test::IdentityFolders folders_;
  testkit::OnlineBackEnd services_;
  testkit::TempDir documents_;
  std::string savedDocuments_;
  testkit::ManualClock clock_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  FakeProfileStore* store_ = nullptr;
  std::atomic<bool> stop_{false};
  // Must be joined in TearDown: destroying a std::thread that is still joinable ends the process.
  std::thread ticker_;
};

TEST_F(UserProfileTest, InitialisationCreatesTheLeastProfileWhenTheServiceHasNone) {
  Json::Value out;
  // Before the initialisation the reads are refused with -28. Afterwards the three records are the
  // read that finds nothing (404), the write of the least profile, and the read that fills the
  // cache.
  EXPECT_EQ(Profile().Load(out), -28);
  EXPECT_EQ(Profile().GetField("level", out), -28);
  ASSERT_EQ(Profile().Initialize(20, false, NyraCallback(), nullptr), 0);
  EXPECT_EQ(store_->calls.Take(), (std::vector<std::string>{
                                      R"(GetProfile(20,"me","",""))",
                                      R"(SetProfile(20,{"total_playtime":0},4,"me","",""))",
                                      R"(GetProfile(20,"me","",""))",
                                  }));
  EXPECT_TRUE(Profile().initialized.load());
  EXPECT_TRUE(Profile().fresh.load());
  EXPECT_EQ(Cached(), Parse(R"({"total_playtime": 0})"));
  // A second initialisation changes nothing, also not the account type.
  EXPECT_EQ(Profile().Initialize(7, false, NyraCallback(), nullptr), 0);
  // The second call succeeds without touching the service, and the 7 it was given is ignored in
  // favour of the 20 of the first.
  EXPECT_TRUE(store_->calls.Take().empty());
  EXPECT_EQ(Profile().accountType.load(), 20);
  // A member the client may not write is still readable; a missing one is -27.
  store_->Put(R"({"hbr_id": "h1", "location": null})");
  ASSERT_EQ(Profile().Refresh(false, NyraCallback(), nullptr), 0);
  ASSERT_EQ(Profile().GetField("hbr_id", out), 0);
  EXPECT_EQ(out, Json::Value("h1"));
  // A member that is present with a null value is a success with a null result; only an absent
  // name gives -27.
  EXPECT_EQ(Profile().GetField("location", out), 0);
  EXPECT_TRUE(out.isNull());
  EXPECT_EQ(Profile().GetField("level", out), -27);
}

TEST_F(UserProfileTest, InitialisationNeedsTheClientAndKeepsAFailedStartUninitialised) {
  Nyra::SetInitializedForTesting(false);
  // The synchronous and the queued form both refuse in the call itself, so a caller learns of it
  // without waiting for a callback.
  EXPECT_EQ(Profile().Initialize(20, false, NyraCallback(), nullptr), NyraResult::kNotInitialized);
  EXPECT_EQ(Profile().Initialize(20, true, NyraCallback(), nullptr), NyraResult::kNotInitialized);
  Nyra::SetInitializedForTesting(true);
  store_->getFailure = 503;
  // The service's own status comes back unchanged, and the profile stays uninitialised, so the
  // same call can be tried again once the service answers.
  EXPECT_EQ(Profile().Initialize(20, false, NyraCallback(), nullptr), 503);
  EXPECT_FALSE(Profile().initialized.load());
  store_->getFailure = 0;
  EXPECT_EQ(Profile().Initialize(20, false, NyraCallback(), nullptr), 0);
  EXPECT_TRUE(Profile().initialized.load());
}

TEST_F(UserProfileTest, TextsAreTheStyledLayoutEncipheredAndEncoded) {
  std::string text;
  ASSERT_EQ(UserProfile::EncryptToText(Parse(R"({"total_playtime": 0})"), text), 0);
  // The layout indents by three spaces and ends with a line break. The second text shows that
  // members come out in name order, "a" before "b" although given the other way round, and that a
  // short array stays on one line.
  EXPECT_EQ(Plain(text), Padded("{\n   \"total_playtime\" : 0\n}\n"));
  ASSERT_EQ(UserProfile::EncryptToText(Parse(R"({"b": [1, "x"], "a": {"c": true}})"), text), 0);
  EXPECT_EQ(Plain(text), Padded("{\n   \"a\" : {\n      \"c\" : true\n   },\n   \"b\" : [ 1, \"x\" ]\n}\n"));
  // Shorter than one cipher block: refused, and the output is left empty.
  EXPECT_EQ(UserProfile::EncryptToText(Json::Value(Json::objectValue), text), -8);
  EXPECT_TRUE(text.empty());
  Json::Value out;
  EXPECT_EQ(UserProfile::DecryptFromText("", out), -6);
  EXPECT_EQ(UserProfile::DecryptFromText("QUJD", out), -6);  // 3 bytes: not whole words
  // These 16 characters are four whole words, so the deciphering works and only the parser fails,
  // with -24 instead of -6. In the next text the comment and the zeros of the padding do not
  // disturb the parser.
  EXPECT_EQ(UserProfile::DecryptFromText(Seal("not json at all!"), out), -24);
  EXPECT_EQ(UserProfile::DecryptFromText(Seal("{\"a\": 1} // note\n"), out), 0);
  EXPECT_EQ(out, Parse(R"({"a": 1})"));
}

TEST_F(UserProfileTest, AnEmptyProfileCannotBeCachedAndNothingIsSyncedFromIt) {
  Start(R"({"level": 2})");
  store_->Put("{}");
  // The layout of an empty object is too short to encipher, so the refresh fails with -8 although
  // the service answered.
  EXPECT_EQ(Profile().Refresh(false, NyraCallback(), nullptr), -8);
  Profile().fresh.store(false);
  Json::Value out;
  // -6 is also what DecryptFromText() gives for an empty text: the failed refresh has not left the
  // earlier level 2 in the cache.
  EXPECT_EQ(Profile().Load(out), -6);
  EXPECT_EQ(Profile().GetField("level", out), -6);
  store_->calls.Take();
  // Without a profile to put back, the service's copy is not deleted.
  EXPECT_EQ(Profile().SyncWithServer(false, NyraCallback(), nullptr), -6);
  // A sync begins with DeleteProfile, so the cached copy has to be read before that call. If the
  // order were turned round, this failure would cost the user the service's copy as well.
  EXPECT_TRUE(store_->calls.Take().empty());
  EXPECT_EQ(store_->Stored(), Parse("{}"));
  // A service that answers no profile at all empties the cache too.
  store_->Put(R"({"level": 3})");
  store_->emptyAnswer = true;
  // A success without any record gives -30, which differs from the 404 that leads to a new least
  // profile.
  EXPECT_EQ(Profile().Refresh(false, NyraCallback(), nullptr), -30);
  EXPECT_EQ(Profile().Load(out), -6);
}

// The filter removes members in place and reports nothing. A name beginning with an underscore
// passes with whatever value it has, even "_" alone, while "hbr_id", "location" and the empty name
// are dropped. A value that is not an object becomes {}.
TEST_F(UserProfileTest, TheTemplateDecidesWhichFieldsPass) {
  Start();
  struct Row {
    const char* fields;
    const char* kept;
  };
  // Number fields such as "level" also take true, null and reals, as long as the number fits 32
  // signed bits: 2147483647.0 and -2147483648.0 pass, 2147483648 and -2147483649.0 do not, nor
  // does the text "1". "country", "language" and "gender" take numbers and booleans too, but
  // "inventory" has to be an object and "devices" an array.
  const Row rows[] = {
      {R"({"hbr_id": "x", "location": 1, "_anything": {"a": 1}, "level": 3})",
       R"({"_anything": {"a": 1}, "level": 3})"},
      {R"({"level": {"a": 1}, "inventory": "bag", "devices": {}, "xp": [1]})", "{}"},
      {R"({"country": 5, "language": true, "gender": 1.5, "adid": null})",
       R"({"country": 5, "language": true, "gender": 1.5, "adid": null})"},
      {R"({"level": true, "xp": 2147483647.0, "total_spent": -2147483648.0, "total_playtime": null})",
       R"({"level": true, "xp": 2147483647.0, "total_spent": -2147483648.0, "total_playtime": null})"},
      {R"({"level": 2147483648, "xp": 2147483648.0, "total_spent": -2147483649.0, "total_playtime": "1"})", "{}"},
      {R"({"devices": [1, 2], "inventory": {"cash": 5}, "birthdate": "2000-01-01 00:00:00Z"})",
       R"({"devices": [1, 2], "inventory": {"cash": 5}, "birthdate": "2000-01-01 00:00:00Z"})"},
      {R"({"": 1, "_": 2})", R"({"_": 2})"},
      {"[1, 2]", "{}"},
  };
  for (const Row& row : rows) {
    Json::Value fields = Parse(row.fields);
    Profile().FilterByTemplate(fields);
    EXPECT_EQ(fields, Parse(row.kept)) << row.fields;
  }
}

TEST_F(UserProfileTest, WritesFilterWhatTheySend) {
  Start(R"({"xp": 10, "level": 1, "hbr_id": "h", "inventory": {"gems": 2}})");
  // SetProfile lays the given members over the cached profile and sends the whole. The filter
  // applies to the caller's members only: "location" is dropped, while the cached "hbr_id" is sent
  // along. "xp" goes from 10 to 50.
  ASSERT_EQ(Profile().SetProfile(Parse(R"({"xp": 50, "location": 1})"), false, NyraCallback(), nullptr, 4, ""), 0);
  EXPECT_EQ(Writes(), std::vector<std::string>{
                          R"(SetProfile(20,{"hbr_id":"h","inventory":{"gems":2},"level":1,"xp":50},4,"me","",""))"});
  EXPECT_EQ(Cached()["xp"], Json::Value(50));
  // With a selector the check of the member names still uses the template's top level.
  ASSERT_EQ(Profile().SetProfile(Parse(R"({"cash": 5})"), false, NyraCallback(), nullptr, 2, "inventory"), 0);
  EXPECT_EQ(Writes(), std::vector<std::string>{R"(SetProfile(20,{"gems":2},2,"me","inventory",""))"});
  // UpdateProfile, by contrast, sends only the members that pass the filter and leaves the joining
  // to the service through "merge".
  ASSERT_EQ(
      Profile().UpdateProfile(Parse(R"({"unknown": 1, "_x": 2, "level": 4})"), false, NyraCallback(), nullptr, 4, ""),
      0);
  EXPECT_EQ(Writes(), std::vector<std::string>{R"(SetProfile(20,{"_x":2,"level":4},4,"me","","merge"))"});
  EXPECT_EQ(Cached()["level"], Json::Value(4));
  // A failed write stops before the refresh and keeps the cached copy.
  store_->setFailure = 409;
  EXPECT_EQ(Profile().UpdateProfile(Parse(R"({"level": 9})"), false, NyraCallback(), nullptr, 4, ""), 409);
  // One record is the failed write alone; a success would have been followed by a GetProfile for
  // the refresh.
  EXPECT_EQ(store_->calls.Take().size(), 1u);
  EXPECT_EQ(Cached()["level"], Json::Value(4));
}

TEST_F(UserProfileTest, SetProfileFieldWritesTheFirstMemberTheTemplateTakes) {
  Start(R"({"level": 1})");
  struct Row {
    const char* field;
    std::int32_t result;
    const char* write;  // null: nothing is sent
  };
  // A field that is no object or has no members gives -29; one whose members all fail the template
  // gives -31. Members are tried in name order, so of "xp" and "level" it is "level" that is sent,
  // although "xp" is written first.
  const Row rows[] = {
      {"{}", -29, nullptr},
      {"[1]", -29, nullptr},
      {"7", -29, nullptr},
      {R"({"level": "abc"})", -31, nullptr},
      {R"({"location": "x"})", -31, nullptr},
      {R"({"xp": 6, "level": 5})", 0, R"(SetProfile(20,5,3,"me","level",""))"},
      {R"({"_flag": true})", 0, R"(SetProfile(20,true,3,"me","_flag",""))"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Profile().SetProfileField(Parse(row.field), 3, false, NyraCallback(), nullptr), row.result) << row.field;
    const std::vector<std::string> writes = Writes();
    if (row.write)
      EXPECT_EQ(writes, std::vector<std::string>{row.write}) << row.field;
    else
      EXPECT_TRUE(writes.empty()) << row.field;
  }
  // "xp" never reached the service: the call writes one member and ignores the rest.
  EXPECT_EQ(Cached(), Parse(R"({"level": 5, "_flag": true})"));
}

TEST_F(UserProfileTest, WritesNeedAnInitialisedProfileInBothForms) {
  Json::Value value = Parse(R"({"level": 1})");
  std::int32_t gender = 2;
  // The queued forms must check in the call as well. The empty queue at the end shows that no task
  // was pushed only to fail later in the worker.
  for (const bool queued : {false, true}) {
    EXPECT_EQ(Profile().SetProfile(value, queued, NyraCallback(), nullptr, 4, ""), -28);
    EXPECT_EQ(Profile().UpdateProfile(value, queued, NyraCallback(), nullptr, 4, ""), -28);
    EXPECT_EQ(Profile().SetProfileField(value, 4, queued, NyraCallback(), nullptr), -28);
    EXPECT_EQ(Profile().SyncWithServer(queued, NyraCallback(), nullptr), -28);
    EXPECT_EQ(Profile().Delete(queued, NyraCallback(), nullptr), -28);
    EXPECT_EQ(Profile().SetAge(30, queued, NyraCallback(), nullptr), -28);
    EXPECT_EQ(Profile().SetGender(gender, queued, NyraCallback(), nullptr), -28);
  }
  EXPECT_TRUE(store_->calls.Take().empty());
  // SetAge writes its file before it contacts the service, but the check for an initialised
  // profile comes even before that.
  EXPECT_FALSE(std::filesystem::exists(Doc(UserProfile::kAgeFileName)));
  EXPECT_TRUE(ThreadManager::GetInstance()
                  ->GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kProfileInitialize))
                  .QueuedOpCodes()
                  .empty());
}

TEST_F(UserProfileTest, SyncPutsBackTheCachedProfileWithoutUnderscoreMembers) {
  Start(R"({"_session": 9, "level": 3, "_": 1, "hbr_id": "h"})");
  store_->Put(R"({"level": 99})");  // the service's copy changed since the last read
  // The cached copy wins: level 3 is put back and the service's 99 is lost. Members with a leading
  // underscore are left out, while "hbr_id" is kept, so this is not the template's filter.
  ASSERT_EQ(Profile().SyncWithServer(false, NyraCallback(), nullptr), 0);
  EXPECT_EQ(store_->calls.Take(), (std::vector<std::string>{
                                      "DeleteProfile(20)",
                                      R"(SetProfile(20,{"hbr_id":"h","level":3},4,"me","",""))",
                                      R"(GetProfile(20,"me","",""))",
                                  }));
  // The refresh at the end reads back what was sent, so the underscore members vanish from the
  // cache too.
  EXPECT_EQ(Cached(), Parse(R"({"hbr_id": "h", "level": 3})"));
}

TEST_F(UserProfileTest, DeleteEmptiesBothFilesAndLeavesTheLeastProfile) {
  Start(R"({"level": 3})");
  ASSERT_EQ(Profile().SetAge(40, false, NyraCallback(), nullptr), 0);
  std::int32_t gender = 3;
  ASSERT_EQ(Profile().SetGender(gender, false, NyraCallback(), nullptr), 0);
  // Both files need content first, otherwise finding them empty after the delete would prove
  // nothing.
  EXPECT_FALSE(FileText(UserProfile::kAgeFileName).empty());
  EXPECT_FALSE(FileText(UserProfile::kGenderFileName).empty());
  store_->calls.Take();
  ASSERT_EQ(Profile().Delete(false, NyraCallback(), nullptr), 0);
  // After the delete the profile goes through the same steps as a first initialisation: a read
  // answered with 404, the write of the least profile and a read back.
  EXPECT_EQ(store_->calls.Take(), (std::vector<std::string>{
                                      "DeleteProfile(20)",
                                      R"(GetProfile(20,"me","",""))",
                                      R"(SetProfile(20,{"total_playtime":0},4,"me","",""))",
                                      R"(GetProfile(20,"me","",""))",
                                  }));
  EXPECT_EQ(FileText(UserProfile::kAgeFileName), "");
  EXPECT_EQ(FileText(UserProfile::kGenderFileName), "");
  EXPECT_TRUE(Profile().initialized.load());
  EXPECT_EQ(Cached(), Parse(R"({"total_playtime": 0})"));
  std::uint32_t age = 5;
  // -6 stands for a file with unreadable text and -133 for no file, so the age file is emptied and
  // not removed.
  EXPECT_EQ(Profile().LoadAgeFile(age), -6);
}

TEST_F(UserProfileTest, SetAgeWritesTheFileFirstAndABirthdateBehindTheServerDate) {
  Start(R"({"level": 3})");
  struct Row {
    std::uint32_t age;
    std::int32_t result;
    const char* birthdate;  // null: nothing sent
    std::uint32_t stored;   // the age file afterwards
  };
  // The dates fit years of 365.25 days and one day more, counted back from the server's time. For
  // 30 that is 10957.5 days to 1996-12-15 00:00 and a day more to 1996-12-14 00:00; for 100 it is
  // 36525 days, which keeps the noon. 12 is stored as 0 and sent as the day before the server's
  // date. Ages above 100 are refused with -132 and leave the file at 100.
  const Row rows[] = {
      {12, 0, "2026-12-14 12:00:00Z", 0}, {30, 0, "1996-12-14 00:00:00Z", 30}, {100, 0, "1926-12-14 12:00:00Z", 100},
      {101, -132, nullptr, 100},          {0xFFFFFFFFu, -132, nullptr, 100},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(Profile().SetAge(row.age, false, NyraCallback(), nullptr), row.result) << row.age;
    const std::vector<std::string> writes = Writes();
    if (row.birthdate)
      EXPECT_EQ(writes, std::vector<std::string>{std::string(R"(SetProfile(20,")") + row.birthdate +
                                                 R"(",4,"me","birthdate",""))"})
          << row.age;
    else
      EXPECT_TRUE(writes.empty()) << row.age;
    // The start value 7 is not an expected age in the table, so an output that was never written
    // cannot pass.
    std::uint32_t age = 7;
    EXPECT_EQ(Profile().GetAge(age, false), 0) << row.age;
    EXPECT_EQ(age, row.stored) << row.age;
    if (row.result == 0) {
      age = 7;
      EXPECT_EQ(Profile().GetAge(age, true), 0) << row.age;
      EXPECT_EQ(age, row.stored) << row.age;
    }
  }
  EXPECT_EQ(AgeFilePlain(), Padded("{\n   \"age\" : 100\n}\n"));
  // A server time that cannot be read fails the write but the file already holds the new age.
  services_.FailUnder("/locate", 503);
  EXPECT_EQ(Profile().SetAge(20, false, NyraCallback(), nullptr), 503);
  EXPECT_TRUE(Writes().empty());
  std::uint32_t age = 0;
  EXPECT_EQ(Profile().LoadAgeFile(age), 0);
  EXPECT_EQ(age, 20u);
}

TEST_F(UserProfileTest, AQueuedSetAgeHasWrittenTheFileBeforeItRuns) {
  Start();
  // 1 marks a callback that has not come yet, as success is 0.
  std::int32_t delivered = 1;
  const NyraCallback callback = [&](std::int32_t, const std::string&, std::int32_t error, void*) { delivered = error; };
  ASSERT_EQ(Profile().SetAge(30, true, callback, nullptr), 0);
  // No service call has been made when the queued form returns, yet the file can already be read.
  // A caller may therefore ask for the age at once, without waiting for the callback.
  EXPECT_TRUE(store_->calls.Take().empty());
  std::uint32_t age = 0;
  EXPECT_EQ(Profile().LoadAgeFile(age), 0);
  EXPECT_EQ(age, 30u);
  EXPECT_EQ(AgeFilePlain(), Padded("{\n   \"age\" : 30\n}\n"));
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return delivered != 1;
  });
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(Cached()["birthdate"], Json::Value("1996-12-14 00:00:00Z"));
}

TEST_F(UserProfileTest, TheAgeFileIsReadByTheTypeOfItsAge) {
  Start();
  struct Row {
    const char* json;  // null: the file holds the given raw text
    const char* raw;
    std::int32_t result;
    std::int32_t age;  // what the output holds afterwards (it starts at 77)
  };
  // The type decides: true counts as 1 and 100.7 is cut to 100. Numbers outside 0 to 100 give -130
  // but still reach the output if they fit 32 signed bits, as -5 and 101 do. 4294967295,
  // -3000000000.0, texts and arrays give -130 and leave the 77 alone. A text that cannot be
  // decoded gives -6.
  const Row rows[] = {
      {R"({"age": 30})", nullptr, 0, 30},
      {R"({"age": true})", nullptr, 0, 1},
      {R"({"age": 100.7})", nullptr, 0, 100},
      {R"({"age": -5})", nullptr, -130, -5},
      {R"({"age": 101})", nullptr, -130, 101},
      {R"({"age": 4294967295})", nullptr, -130, 77},
      {R"({"age": -3000000000.0})", nullptr, -130, 77},
      {R"({"age": "7"})", nullptr, -130, 77},
      {R"({"age": [7]})", nullptr, -130, 77},
      {R"({"years": 7})", nullptr, -130, 77},
      {"[7, 8, 9, 10]", nullptr, -130, 77},
      {nullptr, "", -6, 77},
      {nullptr, "not base64 at all!", -6, 77},
  };
  for (const Row& row : rows) {
    if (row.json)
      WriteAgeFile(row.json);
    else
      WriteDoc(UserProfile::kAgeFileName, row.raw);
    std::uint32_t age = 77;
    EXPECT_EQ(Profile().LoadAgeFile(age), row.result) << (row.json ? row.json : row.raw);
    // The output is unsigned, so the -5 arrives as 4294967291 and is turned back for the
    // comparison.
    EXPECT_EQ(static_cast<std::int32_t>(age), row.age) << (row.json ? row.json : row.raw);
  }
  // Only the first word counts.
  std::string text;
  ASSERT_EQ(UserProfile::EncryptToText(Parse(R"({"age": 44})"), text), 0);
  // The blanks before the text and the words behind it are skipped, as long as the enciphered text
  // itself is the first word.
  WriteDoc(UserProfile::kAgeFileName, "\n  " + text + " trailing words\n");
  std::uint32_t age = 0;
  EXPECT_EQ(Profile().LoadAgeFile(age), 0);
  EXPECT_EQ(age, 44u);
  std::filesystem::remove(Doc(UserProfile::kAgeFileName));
  EXPECT_EQ(Profile().LoadAgeFile(age), -133);
}

TEST_F(UserProfileTest, TheAgeComesFromAReadableBirthdateElseFromTheFile) {
  Start();
  WriteAgeFile(R"({"age": 25})");
  struct Row {
    const char* birthdate;
    std::int32_t result;
    std::uint32_t age;
  };
  // The age is the difference of the years, less one if the birthday is still to come; the month
  // is compared before the day, so 30 November counts as past. 2026-12-20 gives 0 - 1, which wraps
  // to a huge unsigned number and fails with -131, as do the 126 years since 1900. Both failures
  // set the output to 0. Texts that are no date fall back to the file's 25.
  const Row rows[] = {
      {"2000-12-15 00:00:00Z", 0, 26},  // birthday today
      {"2000-12-16 00:00:00Z", 0, 25},  // birthday tomorrow
      {"2000-11-30 00:00:00Z", 0, 26},
      {"2026-12-20 00:00:00Z", -131, 0},  // later this year: wraps below zero
      {"2027-01-01 00:00:00Z", 0, 25},    // after this year: from the file
      {"unspecified", 0, 25},
      {"", 0, 25},
      {"1900-01-01 00:00:00Z", -131, 0},
  };
  for (const Row& row : rows) {
    store_->Put(std::string(R"({"birthdate": ")") + row.birthdate + "\"}");
    ASSERT_EQ(Profile().Refresh(false, NyraCallback(), nullptr), 0) << row.birthdate;
    std::uint32_t age = 99;
    EXPECT_EQ(Profile().GetAge(age, true), row.result) << row.birthdate;
    EXPECT_EQ(age, row.age) << row.birthdate;
    // Without this the first row would leave 26 in the file, and the later rows that fall back to
    // the file would find that instead of 25.
    WriteAgeFile(R"({"age": 25})");  // a refresh writes the computed age back
  }
  // A birthdate that is not text counts as none.
  store_->Put(R"({"birthdate": 20001215})");
  ASSERT_EQ(Profile().Refresh(false, NyraCallback(), nullptr), 0);
  std::string birthdate;
  // The same code as for a member that is missing altogether.
  EXPECT_EQ(Profile().GetBirthdate(birthdate), -27);
}

TEST_F(UserProfileTest, AnAgeGivenBeforeTheProfileExistedIsSentAtInitialisation) {
  WriteAgeFile(R"({"age": 30})");
  ASSERT_EQ(Profile().Initialize(20, false, NyraCallback(), nullptr), 0);
  const std::vector<std::string> calls = store_->calls.Take();
  // Must be fatal: the next check indexes the fourth record. The first three are the read, the
  // write of the least profile and the read back; the birthdate worked out from the file's age
  // follows.
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[3], R"(SetProfile(20,"1996-12-14 00:00:00Z",4,"me","birthdate",""))");
  EXPECT_EQ(Cached()["birthdate"], Json::Value("1996-12-14 00:00:00Z"));
  // The age refresh is queued behind.
  EXPECT_EQ(ThreadManager::GetInstance()
                ->GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kProfileRefreshAge))
                .QueuedOpCodes(),
            std::vector<std::int32_t>{NyraOpCodes::kProfileRefreshAge});
}

TEST_F(UserProfileTest, GenderCodes) {
  Start(R"({"level": 1})");
  struct Row {
    std::int32_t code;
    const char* sent;  // null: nothing sent and no file
    const char* file;
  };
  // 0 does nothing at all. 1 to 3 send their word and store the same word in the file. Other
  // codes, 7 and -1 here, clear the gender: the service gets null, while the file gets an empty
  // text.
  const Row rows[] = {
      {0, nullptr, nullptr},    {1, R"("declined")", "declined"},
      {2, R"("male")", "male"}, {3, R"("female")", "female"},
      {7, "null", ""},          {-1, "null", ""},
  };
  for (const Row& row : rows) {
    // The file of the row before must go, or it could hide that this row wrote none.
    std::filesystem::remove(Doc(UserProfile::kGenderFileName));
    std::int32_t code = row.code;
    EXPECT_EQ(Profile().SetGender(code, false, NyraCallback(), nullptr), 0) << row.code;
    if (!row.sent) {
      EXPECT_TRUE(store_->calls.Take().empty());
      EXPECT_FALSE(std::filesystem::exists(Doc(UserProfile::kGenderFileName)));
      continue;
    }
    EXPECT_EQ(Writes(), std::vector<std::string>{std::string("SetProfile(20,") + row.sent + R"(,4,"me","gender",""))"})
        << row.code;
    EXPECT_EQ(Plain(FileText(UserProfile::kGenderFileName)),
              Padded(std::string("{\n   \"gender\" : \"") + row.file + "\"\n}\n"))
        << row.code;
  }
  // A value the service refused is not mirrored.
  store_->setFailure = 400;
  std::filesystem::remove(Doc(UserProfile::kGenderFileName));
  std::int32_t code = 2;
  EXPECT_EQ(Profile().SetGender(code, false, NyraCallback(), nullptr), 400);
  EXPECT_FALSE(std::filesystem::exists(Doc(UserProfile::kGenderFileName)));
}

// The dispatcher runs each queued profile operation with the arguments read back by name.
TEST_F(UserProfileTest, TheDispatcherRunsTheProfileRows) {
  Start(R"({"level": 1, "inventory": {}})");
  struct Row {
    std::int32_t code;
    const char* params;
    std::int32_t result;
    std::vector<std::string> writes;
  };
  // The rows run in this order on one profile and build on each other: the sync row sends the "xp"
  // 3, the "inventory" {"xp":4} and the level 8 that the three rows before it wrote. A visibility
  // of 2.7 is cut to 2, 5 is taken as it is, and 9 arrives as 4.
  const std::vector<Row> rows = {
      {NyraOpCodes::kProfileInitialize, R"({"accountType": 14})", 0, {}},  // already initialised
      {NyraOpCodes::kProfileSetProfile,
       R"({"newProfile": {"xp": 3}, "visibility": 2.7, "selector": ""})",
       0,
       {R"(SetProfile(20,{"inventory":{},"level":1,"xp":3},2,"me","",""))"}},
      {NyraOpCodes::kProfileUpdateProfile,
       R"({"newProfile": {"xp": 4, "zz": 1}, "visibility": 5, "selector": "inventory"})",
       0,
       {R"(SetProfile(20,{"xp":4},5,"me","inventory","merge"))"}},
      {NyraOpCodes::kProfileSetProfileField,
       R"({"newProfileField": {"level": 8}, "visibility": 9})",
       0,
       {R"(SetProfile(20,8,4,"me","level",""))"}},
      {NyraOpCodes::kProfileSyncWithServer,
       "{}",
       0,
       {"DeleteProfile(20)", R"(SetProfile(20,{"inventory":{"xp":4},"level":8,"xp":3},4,"me","",""))"}},
      {NyraOpCodes::kProfileRefresh, "{}", 0, {}},
      {NyraOpCodes::kProfileSetAge,
       R"({"age": 30})",
       0,
       {R"(SetProfile(20,"1996-12-14 00:00:00Z",4,"me","birthdate",""))"}},
      {NyraOpCodes::kProfileSetGender, R"({"gender": "2"})", 0, {}},  // a text reads as 0: nothing to do
      {NyraOpCodes::kProfileSetGender, R"({"gender": 2})", 0, {R"(SetProfile(20,"male",4,"me","gender",""))"}},
      {NyraOpCodes::kProfileRefreshAge, "{}", 0, {}},
      {NyraOpCodes::kProfileDelete,
       "{}",
       0,
       {"DeleteProfile(20)", R"(SetProfile(20,{"total_playtime":0},4,"me","",""))"}},
      {NyraOpCodes::kLastProfileOp, "{}", NyraResult::kNoOperation, {}},
  };
  for (const Row& row : rows) {
    NyraTask task;
    task.opCode = row.code;
    task.params = Parse(row.params);
    std::int32_t result = 1;
    task.callback = [&](std::int32_t, const std::string&, std::int32_t error, void*) { result = error; };
    // The task runs here on the test's thread, without a queue; its callback is delivered by the
    // dispatch that follows, which is why the result can be read right after it.
    Nyra::DispatchTask(nullptr, task);
    Nyra::DispatchPendingCallbacks();
    EXPECT_EQ(result, row.result) << row.code;
    EXPECT_EQ(Writes(), row.writes) << row.code;
  }
  std::uint32_t age = 0;
  EXPECT_EQ(Profile().LoadAgeFile(age), -6);  // emptied by the delete
}

TEST_F(UserProfileTest, ShutdownCancelsEveryQueuedProfileOperation) {
  Start();
  std::vector<std::pair<std::int32_t, std::int32_t>> completed;
  // The tasks are pushed straight to the thread manager and nothing drives its workers here, so
  // they are still waiting when the shutdown comes. The range includes the last code, which has no
  // operation of its own.
  for (std::int32_t code = NyraOpCodes::kFirstProfileOp; code <= NyraOpCodes::kLastProfileOp; ++code) {
    auto task = std::make_unique<NyraTask>();
    task->opCode = code;
    task->callback = [&](std::int32_t op, const std::string&, std::int32_t error, void*) {
      completed.emplace_back(op, error);
    };
    ThreadManager::GetInstance()->PushTask(std::move(task));
  }
  UserProfile::Shutdown();
  Nyra::DispatchPendingCallbacks();
  std::vector<std::pair<std::int32_t, std::int32_t>> expected;
  for (std::int32_t code = NyraOpCodes::kFirstProfileOp; code <= NyraOpCodes::kLastProfileOp; ++code)
    expected.emplace_back(code, NyraResult::kCancelled);
  // Comparing whole lists shows that each task was completed exactly once, in the order of
  // pushing, with kCancelled.
  EXPECT_EQ(completed, expected);
  // A fresh, uninitialised profile follows; a second shutdown of it is harmless, and of none too.
  UserProfile* after = &Profile();
  EXPECT_FALSE(after->initialized.load());
  // 20 is also what a new instance starts with, before any initialisation has set it.
  EXPECT_EQ(after->accountType.load(), 20);
  UserProfile::Shutdown();
  UserProfile::Shutdown();
}

TEST_F(UserProfileTest, ShutdownWaitsForARunningOperationThatStillNeedsTheInstance) {
  Start(R"({"level": 1})");
  // The gate holds the read inside the store, and the event tells the test that the worker has got
  // there.
  online_test::Gate gate;
  online_test::Events entered;
  store_->onGet = [&] {
    entered.Add();
    gate.Wait();
    // What a starting operation does first: it must not find the instance locked by the wait.
    UserProfile::GetInstance();
  };
  std::int32_t refreshed = 1;
  ASSERT_EQ(Profile().Refresh(
                true, [&](std::int32_t, const std::string&, std::int32_t error, void*) { refreshed = error; }, nullptr),
            0);
  // The shutdown may start only when the operation is really running; one that still waited in the
  // queue would simply be cancelled.
  online_test::UpdateUntil([&] { return entered.Count() > 0; });
  std::int32_t cancelled = 0;
  auto queued = std::make_unique<NyraTask>();
  queued->opCode = NyraOpCodes::kProfileUpdateProfile;
  queued->callback = [&](std::int32_t, const std::string&, std::int32_t error, void*) { cancelled = error; };
  ThreadManager::GetInstance()->PushTask(std::move(queued));
  std::atomic<bool> finished{false};
  // Shutdown() blocks until the running operation ends, and only this test can end it by opening
  // the gate, so it has to run on another thread.
  std::thread stopper([&] {
    UserProfile::Shutdown();
    finished.store(true);
  });
  // The queued operation is cancelled while the running one still holds the shutdown.
  while (cancelled == 0) {
    Nyra::DispatchPendingCallbacks();
    std::this_thread::yield();
  }
  EXPECT_EQ(cancelled, NyraResult::kCancelled);
  // Nothing has opened the gate yet, so a finished shutdown here would mean that it did not wait
  // for the operation.
  EXPECT_FALSE(finished.load());
  {
    // The running read works on its own copy of the hook, so clearing the member does not disturb
    // it. Later reads then no longer call a hook that refers to this test's locals.
    std::lock_guard<std::mutex> hold(store_->mutex);
    store_->onGet = nullptr;
  }
  gate.Open();
  stopper.join();
  EXPECT_TRUE(finished.load());
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return refreshed != 1;
  });
  // The operation that was already running ends normally, with 0 and not with kCancelled.
  EXPECT_EQ(refreshed, 0);
}

// Restores the process's file-creation mask when the test ends, however it ends.
class Umask {
 public:
  // ::umask() returns the mask it replaces, so setting and saving are one step. The mask belongs
  // to the whole process and would otherwise carry over into later tests.
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }
  // A copy would restore the mask when it is destroyed, possibly while the original is still meant
  // to be in force.
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t saved_;
};

mode_t ModeOf(const std::filesystem::path& path) {
  // lstat looks at the entry itself, so a symbolic link is judged by its own mode and not by that
  // of its target. The mask 0777 removes the file type bits.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// Every folder from the root down is 0700 and every file 0600; the number of files.
std::size_t ExpectPrivateTree(const std::filesystem::path& root) {
  // The recursive iterator does not visit the folder it starts from, so the root is checked on its
  // own.
  EXPECT_EQ(ModeOf(root), 0700u) << root;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_directory()) {
      EXPECT_EQ(ModeOf(entry.path()), 0700u) << entry.path();
    } else {
      EXPECT_EQ(ModeOf(entry.path()), 0600u) << entry.path();
      ++files;
    }
  }
  // An empty tree would pass every check above; callers compare the number to make sure that files
  // were there to be checked.
  return files;
}

TEST_F(UserProfileTest, TheIdentityAndTheProfileWriteOnlyPrivateFiles) {
  // With this mask a plain creation gives files 0644 and folders 0755. The 0600 and 0700 expected
  // below must then come from the code that writes them and cannot be owed to a strict mask of the
  // process.
  const Umask wide(022);
  // What an earlier run left open to others: the documents folder with a gender file, and the user
  // defaults' folder with a value of its own.
  std::filesystem::permissions(documents_.Path(), std::filesystem::perms(0755));
  WriteDoc(UserProfile::kGenderFileName, "old");
  std::filesystem::permissions(Doc(UserProfile::kGenderFileName), std::filesystem::perms(0644));
  const std::filesystem::path defaults = folders_.Preferences() / "userdefaults";
  std::filesystem::create_directories(defaults);
  std::filesystem::permissions(defaults, std::filesystem::perms(0755));
  // The temporary stream is closed at the end of this statement, so the value is on disk before
  // its permissions are changed.
  std::ofstream(defaults / "kSELECTED_DC") << "eu";
  std::filesystem::permissions(defaults / "kSELECTED_DC", std::filesystem::perms(0644));

  // The identity: made on empty stores, saved again, and made afresh into a lost keychain (the
  // password lives nowhere else).
  const NyraDeviceId made = NyraDeviceId::GetUserId();
  ASSERT_TRUE(NyraDeviceId::SaveUserIdToKeychain(made));
  // Both the keychain folder and the identity held in memory have to go, so that the next call
  // makes a new one and creates the folder again.
  std::filesystem::remove_all(folders_.Keychain());
  NyraDeviceId::ForgetUserIdForTesting();
  EXPECT_NE(NyraDeviceId::GetUserId().ToString(), made.ToString());
  ASSERT_TRUE(std::filesystem::exists(folders_.Keychain()));

  // The profile: its start, the age, the gender and a write of the whole profile.
  Start();
  ASSERT_EQ(Profile().SetAge(30, false, NyraCallback(), nullptr), 0);
  std::int32_t gender = 2;
  ASSERT_EQ(Profile().SetGender(gender, false, NyraCallback(), nullptr), 0);
  ASSERT_EQ(Profile().SetProfile(Parse(R"({"level": 3})"), false, NyraCallback(), nullptr, 4, ""), 0);
  EXPECT_FALSE(FileText(UserProfile::kAgeFileName).empty());
  EXPECT_NE(FileText(UserProfile::kGenderFileName), "old");

  EXPECT_GE(ExpectPrivateTree(defaults), 2u);             // the user id and the earlier value
  EXPECT_GE(ExpectPrivateTree(folders_.Keychain()), 3u);  // the user id, its password and its key
  // An exact number, unlike the two above: a temporary file left behind or a profile cached in
  // this folder would fail here.
  EXPECT_EQ(ExpectPrivateTree(documents_.Path()), 2u);    // the age and the gender
}

TEST_F(UserProfileTest, ShutdownCancelsTheServiceRequestsOfARunningOperationWhateverTheirCode) {
  // The storage service's client, driven by a ticker as the worker loop would, with the thread
  // manager; a profile read that waits for an answer the back end holds.
  auto storage = std::make_shared<BaseServiceManager>(*Nyra::InitializeHttp(), "storage", "profile-test", 3);
  nyra_->GetServices().SetServiceClient(1, storage);
  testkit::HttpReply held = testkit::HttpReply::Text(200, "{}");
  // The back end keeps the answer to this request back until Release("profile") is called.
  held.hold = "profile";
  services_.server.On("/profile", held);
  std::atomic<bool> stop{false};
  std::thread ticker([&] {
    while (!stop.load()) {
      storage->Update();
      ThreadManager::GetInstance()->Update();
      std::this_thread::yield();
    }
  });
  // The store's read sends what a filled-in storage front-end sends for the profile's start: a
  // profile read (its own storage code) made for the profile's operation.
  std::atomic<std::int32_t> sent{1};
  // Only the first read sends the request; further reads go straight through to the fake store.
  std::atomic<bool> armed{true};
  store_->onGet = [&] {
    if (!armed.exchange(false)) return;
    NyraRequest origin;
    // The request carries kGetProfile as its own code, while the request it is made from carries
    // the profile's code. The shutdown has to find it by its origin; a search by the request's own
    // code would miss it.
    origin.State().opCode = NyraOpCodes::kProfileInitialize;
    auto request = std::make_shared<ServiceRequest>(&origin);
    request->opCode = NyraOpCodes::kGetProfile;
    request->url = services_.server.BaseUrl() + "/profile";
    sent.store(storage->SendCompleteRequest(request));
  };
  // The setup may already have sent requests to this server, so the wait below counts from here.
  const std::size_t before = services_.server.Requests().size();
  ASSERT_EQ(Profile().Initialize(20, true, NyraCallback(), nullptr), 0);
  // The request must have reached the server before the shutdown starts, so that it is cancelled
  // while waiting for its answer.
  ASSERT_TRUE(services_.server.WaitForRequests(before + 1, std::chrono::seconds(30)));

  // The held answer would keep the operation for the whole stall limit; the shutdown cancels it.
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = false;
  std::thread stopper([&] {
    UserProfile::Shutdown();
    std::lock_guard<std::mutex> lock(mutex);
    finished = true;
    changed.notify_all();
  });
  bool returned = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    // A limited wait turns a shutdown that hangs into a failed check instead of a test that never
    // ends. The flag is tested under the lock, so a shutdown that finished before the wait began
    // is noticed too.
    returned = changed.wait_for(lock, std::chrono::seconds(10), [&] { return finished; });
  }
  // Must not be fatal: leaving the test here would destroy two threads that are still joinable.
  // Releasing the answer next lets a hanging shutdown end, so that the join returns in either
  // case.
  EXPECT_TRUE(returned) << "the shutdown still waits for the profile's request";
  services_.server.Release("profile");
  stopper.join();
  // The ticker is stopped only after the shutdown has returned, because until then the storage
  // client and the workers must go on being updated.
  stop.store(true);
  ticker.join();
  EXPECT_EQ(sent.load(), NyraResult::kCancelled);
}

}  // namespace
