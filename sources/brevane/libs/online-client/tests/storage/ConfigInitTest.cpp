// The config store's start-up and refreshes, with the store's own files in a temporary documents
// folder, a profile store standing in for the cloud-storage service, the real CRM manager and
// catalogue consumers that record the sections they get.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ConfigStoreFixture.h"
#include "FakeConfigService.h"
#include "RecordingFrontEnds.h"
#include "online-client/core/Nyra.h"
#include "crm/CrmManager.h"
#include "online-client/core/NyraResult.h"
#include "online-client/storage/ConfigStore.h"
#include "online-client/storage/UserProfile.h"
#include "vtwebtools/Json.h"

namespace {

Json::Value Parse(const std::string& text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

// The service's copy of the player's profile: reads answer it (404 while there is none), writes
// replace it.
class ProfileService : public Nyra_Tavik {
 public:
  explicit ProfileService(std::weak_ptr<Nyra> client) : Nyra_Tavik(std::move(client)) {}
  std::int32_t GetProfile(std::int32_t, std::vector<NyraResponse>* resultList, const std::string&, const std::string&,
                          const std::string&, bool, const NyraCallback&, void*) override {
    std::lock_guard<std::mutex> lock(mutex);
    // A default-built Json value is null, so the first read gives 404 until SetProfile or a test
    // has put something here.
    if (profile.isNull()) return 404;
    resultList->push_back(NyraResponse{profile, 0});
    return 0;
  }
  std::int32_t SetProfile(std::int32_t, Json::Value& value, std::int32_t, const std::string&, const std::string&,
                          const std::string&, bool, const NyraCallback&, void*) override {
    std::lock_guard<std::mutex> lock(mutex);
    profile = value;
    return 0;
  }
  std::mutex mutex;
  Json::Value profile;
};

// A CRM listener's calls, by the listener's name.
struct Listener {
  const char* name;
  // Points at the fixture's crmCalls_, shared by both listeners, so one list shows the order in
  // which they were called.
  std::vector<std::string>* calls;
};
void OnCrmAction(void* context, bool, const Json::Value& arguments) {
  auto* listener = static_cast<Listener*>(context);
  listener->calls->push_back(std::string(listener->name) + ":" + std::to_string(arguments["crm_action_type"].asInt()));
}

// Serves as the store key and is the same instant as the expiry in kCached; Store turns it into
// the file name config1893456000.
constexpr std::int64_t kJanuaryKey = 1893456000;  // 2030-01-01T00:00:00Z
// The offline_store section is the part the catalogue is expected to get, rewritten without spaces
// and with a closing newline. The default configuration has an empty section instead, which tells
// the two apart in sections_.
constexpr const char* kCached =
    R"({"expiry": "2030-01-01T00:00:00Z", "offline_store": {"prices": [{"item": "gem"}]}, "tags": ["a"]})";
// The crm notifications the game's listener hears, in subscription order.
const std::vector<std::int32_t> kNotifications = {6, 7, 9, 11, 12, 8, 10, 16, 18};

class ConfigInitTest : public online_test::ConfigStoreFixture {
 protected:
  void SetUp() override {
    ConfigStoreFixture::SetUp();
    // Four years before kJanuaryKey, so the cached configuration has not expired in these tests.
    store_->SetTimeSource([] { return std::int64_t{1767225600}; });  // 2026
    // This flag belongs to the whole process; TearDown clears it so that it does not carry over to
    // the next test.
    Nyra::SetInitializedForTesting(true);
    auto profiles = std::make_unique<ProfileService>(nyra_);
    // Taken before the move, since the unique_ptr is empty afterwards. The client then owns the
    // service and profiles_ only points into it.
    profiles_ = profiles.get();
    nyra_->GetServices().Set<Nyra_Tavik>(std::move(profiles));
    auto keld = std::make_unique<online_test::RecordingKeld>(nyra_);
    keld_ = keld.get();
    nyra_->GetServices().Set<Nyra_Keld>(std::move(keld));
    crm_ = CrmManager::CreateInstance();
    ASSERT_TRUE(crm_);
    // With no scripted answer left the catalogue accepts with 0. The word "init" separates these
    // calls from the refreshes recorded in the same list.
    store_->SetOfflineStoreCallback([this](const std::string& section) {
      sections_.push_back("init " + section);
      return initAnswers_.empty() ? 0 : Take(initAnswers_);
    });
    store_->SetIapCallback([this](const std::string& section) {
      sections_.push_back("refresh " + section);
      return 0;
    });
    std::vector<std::uint8_t> blob;
    // The default configuration is passed as an encrypted blob, the form the stored files have,
    // and its empty section shows up as "init {}" when start-up falls back on it.
    ASSERT_EQ(ConfigStore::EncryptBlob(R"({"offline_store":{}})", blob), 0);
    params_.language = "fr";
    params_.defaultConfig = blob;
    params_.crmListener = {OnCrmAction, &first_, true};
  }
  void TearDown() override {
    // The profile is a singleton and would otherwise enter the next test already initialised. It
    // and the CRM manager go while the client still exists, because the base TearDown releases the
    // client.
    UserProfile::Shutdown();
    crm_.reset();
    ConfigStoreFixture::TearDown();
    Nyra::SetInitializedForTesting(false);
  }
  static std::int32_t Take(std::vector<std::int32_t>& answers) {
    // Needs a non-empty list, as front() on an empty one is undefined; the catalogue callback
    // checks that first. Answers go out in the order they were written.
    const std::int32_t answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  std::int32_t Start() {
    return store_->Initialize(
        params_, [this](const InitStatus& status) { init_ = status; }, false, NyraCallback(), nullptr);
  }
  std::int32_t Refresh() {
    return store_->RefreshFromCachedConfig([this](const RefreshStatus& status) { refresh_ = status; }, false,
                                           NyraCallback(), nullptr);
  }
  // The listeners of every notification the game subscribes to, as "context enabled".
  std::vector<std::string> Subscriptions() {
    std::vector<std::string> all;
    for (const std::int32_t id : kNotifications) {
      // The context of each listener found is cast to Listener, so a test may subscribe only
      // listeners with such a context to these notifications. Within one notification they appear
      // in the manager's own order.
      for (const auto& entry : crm_->GetListeners(id))
        all.push_back(std::to_string(id) + " " + static_cast<Listener*>(entry.context)->name +
                      (entry.enabled ? " on" : " off"));
    }
    return all;
  }
  std::string Credential() {
    std::string text;
    EXPECT_EQ(nyra_->GetCredentialInfo(20, Nyra::kCredentialText, text), 0);
    return text;
  }

  ProfileService* profiles_ = nullptr;
  online_test::RecordingKeld* keld_ = nullptr;
  // Holding this pointer keeps the CRM manager alive; tests reset it to see a refresh without one.
  std::shared_ptr<CrmManager> crm_;
  std::vector<std::string> sections_;
  std::vector<std::int32_t> initAnswers_;
  std::vector<std::string> crmCalls_;
  Listener first_{"first", &crmCalls_};
  Listener second_{"second", &crmCalls_};
  ConfigInitParams params_;
  InitStatus init_;
  RefreshStatus refresh_;
};

TEST_F(ConfigInitTest, RefreshHandsTheConfigurationInForceToBothConsumers) {
  Store(kJanuaryKey, kCached);
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  crm_->AddListener(CrmManager::kConfigAppliedAction, OnCrmAction, &second_);
  EXPECT_EQ(Refresh(), 0);
  EXPECT_EQ(sections_, std::vector<std::string>{"refresh {\"prices\":[{\"item\":\"gem\"}]}\n"});
  EXPECT_TRUE(refresh_.offlineItemsRefreshed);
  EXPECT_TRUE(refresh_.crmRefreshed);
  EXPECT_FALSE(refresh_.refreshError);
  EXPECT_EQ(refresh_.message, "");
  // Only second is heard, because first is subscribed by Initialize, which this test does not
  // call.
  EXPECT_EQ(crmCalls_, std::vector<std::string>{"second:18"});
  // Without a CRM manager the catalogue still refreshes; the report holds only this refresh.
  crm_.reset();
  // The missing manager shows in the return value and the message but leaves refreshError false. A
  // missing catalogue consumer, in the next test, does the opposite: 0 is returned and
  // refreshError is set.
  EXPECT_EQ(Refresh(), -47);
  EXPECT_EQ(refresh_.message, "Failed to refresh crm manager with cached config, error: -47 \n");
  EXPECT_TRUE(refresh_.offlineItemsRefreshed);
  EXPECT_FALSE(refresh_.crmRefreshed);
  EXPECT_FALSE(refresh_.refreshError);
}

TEST_F(ConfigInitTest, RefreshWhileADownloadRunsIsRefused) {
  auto service = std::make_unique<online_test::FakeConfigService>(nyra_);
  online_test::FakeConfigService* fake = service.get();
  nyra_->GetServices().Set<ConfigStore>(std::move(service));
  // store_ pointed at the store just replaced, so it has to follow. SetUp gave its callbacks and
  // clock to the old store; the clock is set again below, the callbacks are not.
  store_ = fake;
  store_->SetTimeSource([] { return std::int64_t{1767225600}; });
  fake->Set("", {0, Parse(kCached), "tag"});
  std::int32_t during = 0;
  RefreshStatus seen;
  // The refresh is called from inside the download's own request, which meets the running download
  // at a fixed point instead of by timing.
  fake->onRequest = [&](int) {
    during = store_->RefreshFromCachedConfig([&](const RefreshStatus& status) { seen = status; }, false, NyraCallback(),
                                             nullptr);
  };
  EXPECT_EQ(store_->DownloadConfig(
                1, [](const DownloadStatus&) {}, false, NyraCallback(), nullptr),
            0);
  // The refused call returns -11 and still reports through its status callback, so a caller that
  // looks only at the report learns of it too.
  EXPECT_EQ(during, -11);
  EXPECT_TRUE(seen.refreshError);
  EXPECT_EQ(seen.message, "DOWNLOAD_DID_NOT_FINISH");
  // After it the stored configuration refreshes, and the earlier failure is not reported again.
  EXPECT_EQ(Refresh(), 0);
  EXPECT_EQ(refresh_.message, "Failed to refresh offline items with cached config, error: -47\n");  // no consumer
  EXPECT_TRUE(refresh_.refreshError);
  EXPECT_FALSE(refresh_.offlineItemsRefreshed);
  EXPECT_TRUE(refresh_.crmRefreshed);
}

TEST_F(ConfigInitTest, RefreshWithoutAStoredConfiguration) {
  EXPECT_EQ(Refresh(), -12);
  EXPECT_EQ(refresh_.message, "No cached config available");
  EXPECT_TRUE(refresh_.refreshError);
  EXPECT_TRUE(sections_.empty());
}

TEST_F(ConfigInitTest, QueuedRefreshesRunOnTheConfigurationWorker) {
  std::vector<std::string> done;
  // Writes to done by reference, so the test has to wait for both completions before it returns.
  auto completion = [&](std::int32_t op, const std::string&, std::int32_t error, void*) {
    done.push_back(std::to_string(op) + "=" + std::to_string(error));
  };
  // Adding the bool counts the reports with refreshError set: the refresh without a stored
  // configuration gives 1, the catalogue-only one 0.
  int refreshes = 0;
  ASSERT_EQ(store_->RefreshOfflineItemsFromCache([&](const RefreshStatus& s) { refreshes += s.refreshError; }, true,
                                                 completion, nullptr),
            0);
  ASSERT_EQ(store_->RefreshFromCachedConfig([&](const RefreshStatus& s) { refreshes += s.refreshError; }, true,
                                            completion, nullptr),
            0);
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return done.size() == 2;
  });
  // The two share one worker and may finish in either order. Without a start-up there is no
  // default section: the catalogue refuses the empty text.
  std::sort(done.begin(), done.end());
  // 6504 is the full refresh, which ends with -12 for lack of a stored configuration before it
  // reaches the catalogue; 6505 is the catalogue-only one.
  EXPECT_EQ(done, (std::vector<std::string>{"6504=-12", "6505=0"}));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(sections_, std::vector<std::string>{"refresh "});
}

TEST_F(ConfigInitTest, FirstStartUsesTheDefaultConfiguration) {
  // Nothing is stored, so start-up succeeds on the default configuration alone. The CRM manager
  // stays uninitialised, and that does not count as an initError.
  EXPECT_EQ(Start(), 0);
  EXPECT_NE(init_.message.find("Error getting a stored config, the CrmManager will not be Initialized"),
            std::string::npos);
  EXPECT_EQ(sections_, std::vector<std::string>{"init {}\n"});
  EXPECT_TRUE(init_.userProfileReady);
  EXPECT_TRUE(init_.offlineItemsReady);
  EXPECT_FALSE(init_.crmReady);
  EXPECT_FALSE(init_.initError);
  EXPECT_FALSE(CrmManager::IsInitialized());
  // The profile was created on the service and the device registered in the store's language.
  EXPECT_EQ(profiles_->profile, Parse(R"({"total_playtime": 0})"));
  const std::vector<std::string> calls = keld_->calls.Take();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rfind("RegisterDevice(20,", 0), 0u) << calls[0];
  EXPECT_NE(calls[0].find("\"fr\""), std::string::npos) << calls[0];
  EXPECT_NE(calls[0].find(",*1280,*720)"), std::string::npos) << calls[0];  // the screen, as the layer has it
  EXPECT_EQ(calls[0].find("ASYNC"), std::string::npos) << calls[0];
}

TEST_F(ConfigInitTest, CachedConfigurationReachesTheCatalogueAndTheCrmManager) {
  Store(kJanuaryKey, kCached);
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  // Added before Start subscribes first, which is why second is called ahead of it: "second:18",
  // then "first:18".
  crm_->AddListener(CrmManager::kConfigAppliedAction, OnCrmAction, &second_);
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(sections_, std::vector<std::string>{"init {\"prices\":[{\"item\":\"gem\"}]}\n"});
  EXPECT_EQ(init_.message, "OfflineItems initialized with the cached game config\n");
  EXPECT_TRUE(init_.offlineItemsReady);
  EXPECT_TRUE(init_.crmReady);
  EXPECT_TRUE(CrmManager::IsInitialized());
  // The CRM manager took the whole configuration; both listeners heard it.
  EXPECT_EQ(crmCalls_, (std::vector<std::string>{"second:18", "first:18"}));

  // A refresh hands the same section to the catalogue's refresh and re-initialises the CRM manager;
  // its report is cleared after it is given.
  sections_.clear();
  crmCalls_.clear();
  EXPECT_EQ(Refresh(), 0);
  EXPECT_EQ(sections_, std::vector<std::string>{"refresh {\"prices\":[{\"item\":\"gem\"}]}\n"});
  EXPECT_TRUE(refresh_.offlineItemsRefreshed);
  EXPECT_TRUE(refresh_.crmRefreshed);
  EXPECT_FALSE(refresh_.refreshError);
  EXPECT_EQ(crmCalls_, (std::vector<std::string>{"second:18", "first:18"}));
  crm_.reset();
  EXPECT_EQ(Refresh(), -47);
  EXPECT_EQ(refresh_.message, "Failed to refresh crm manager with cached config, error: -47 \n");
  EXPECT_TRUE(refresh_.offlineItemsRefreshed);
  EXPECT_FALSE(refresh_.crmRefreshed);
}

TEST_F(ConfigInitTest, CatalogueRefusingTheCachedSectionGetsTheDefaultOne) {
  Store(kJanuaryKey, kCached);
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  // The cached section is refused with -6, then the default one is accepted with 0.
  initAnswers_ = {-6, 0};
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(sections_, (std::vector<std::string>{"init {\"prices\":[{\"item\":\"gem\"}]}\n", "init {}\n"}));
  EXPECT_EQ(init_.message,
            "OfflineItems failed to initialize with the cached game config, error: -6\n"
            "OfflineItems initialized with the default game config\n");
  EXPECT_TRUE(init_.offlineItemsReady);
  // A refusal made good by the default section is told in the message and not raised as an error.
  EXPECT_FALSE(init_.initError);
}

TEST_F(ConfigInitTest, ReinitialisationMovesTheCrmSubscriptionToTheNewListener) {
  EXPECT_EQ(Start(), 0);
  params_.crmListener = {OnCrmAction, &second_, true};
  EXPECT_EQ(Start(), 0);
  std::vector<std::string> expected;
  for (const std::int32_t id : kNotifications) {
    // The earlier listener is switched off but stays in the list, so two starts leave 9 x 2 = 18
    // entries.
    expected.push_back(std::to_string(id) + " first off");
    expected.push_back(std::to_string(id) + " second on");
  }
  EXPECT_EQ(Subscriptions(), expected);
  // The message keeps what every start-up said.
  const std::string fallback = "Error getting a stored config";
  // Searches again from one past the first hit, so a second occurrence is needed. With no hit at
  // all, npos + 1 wraps to 0 and the second search fails as well.
  EXPECT_NE(init_.message.find(fallback, init_.message.find(fallback) + 1), std::string::npos);
}

TEST_F(ConfigInitTest, ProfileOfAnotherCredentialDropsEveryStoredConfiguration) {
  Store(kJanuaryKey, kCached);
  // One day later, 1893456000 + 86400 = 1893542400, so that more than the configuration in force
  // has to be dropped.
  Store(kJanuaryKey + 86400, kCached);
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  profiles_->profile = Parse(R"({"credential": "someone else"})");
  // Loads the foreign profile ahead of start-up, which then meets a credential that differs from
  // the client's.
  ASSERT_EQ(UserProfile::GetInstance()->Initialize(20, false, NyraCallback(), nullptr), 0);

  EXPECT_EQ(Start(), 0);
  EXPECT_TRUE(store_->GetStoredFiles().empty());
  EXPECT_FALSE(std::filesystem::exists(Doc("config1893456000")));
  EXPECT_FALSE(std::filesystem::exists(Doc("config1893542400")));
  EXPECT_FALSE(std::filesystem::exists(Doc("filesConfig.dat")));
  EXPECT_TRUE(init_.userProfileReady);
  EXPECT_TRUE(UserProfile::GetInstance()->initialized.load());
  EXPECT_EQ(sections_, std::vector<std::string>{"init {}\n"});

  // The same credential keeps them.
  profiles_->profile = Parse(R"({"credential": ")" + Credential() + R"("})");
  // Drops the profile held in memory, so that the next Initialize starts from the changed one on
  // the service.
  UserProfile::Shutdown();
  ASSERT_EQ(UserProfile::GetInstance()->Initialize(20, false, NyraCallback(), nullptr), 0);
  Store(kJanuaryKey, kCached);
  ASSERT_EQ(store_->SaveFilesConfig(), 0);
  EXPECT_EQ(Start(), 0);
  EXPECT_EQ(store_->GetStoredFiles().size(), 1u);
  EXPECT_TRUE(init_.crmReady);
}

TEST_F(ConfigInitTest, StartUpWithoutConsumerOrDefaultConfigurationCallsNothing) {
  int reports = 0;
  ConfigInitParams empty = params_;
  empty.defaultConfig.clear();
  EXPECT_EQ(store_->Initialize(
                empty, [&](const InitStatus&) { ++reports; }, false, NyraCallback(), nullptr),
            NyraResult::kBadParameter);
  EXPECT_EQ(store_->Initialize(params_, nullptr, false, NyraCallback(), nullptr), NyraResult::kBadParameter);
  EXPECT_EQ(reports, 0);
  EXPECT_TRUE(sections_.empty());
  EXPECT_TRUE(keld_->calls.Take().empty());
  // Refused parameters stop start-up before any step with an effect: no catalogue call, no device
  // registration, no profile, no CRM subscription.
  EXPECT_FALSE(UserProfile::GetInstance()->initialized.load());
  EXPECT_TRUE(crm_->GetListeners(6).empty());
}

TEST_F(ConfigInitTest, QueuedFormsRunOnTheConfigurationWorker) {
  std::vector<std::string> done;
  auto completion = [&](std::int32_t op, const std::string&, std::int32_t error, void*) {
    done.push_back(std::to_string(op) + "=" + std::to_string(error));
  };
  int inits = 0;
  int refreshes = 0;
  ASSERT_EQ(store_->Initialize(
                params_, [&](const InitStatus&) { ++inits; }, true, completion, nullptr),
            0);
  params_.language = "de";  // the queued start-up runs with the parameters of its own call
  // Waits for the start-up alone, so its completion is sure to be done[0] and the refreshes below
  // find the default section it kept.
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return done.size() == 1;
  });
  // Adds 1 if the catalogue took the section; the full refresh below adds 1 for being reported at
  // all, hence the total of 2.
  ASSERT_EQ(store_->RefreshOfflineItemsFromCache([&](const RefreshStatus& s) { refreshes += s.offlineItemsRefreshed; },
                                                 true, completion, nullptr),
            0);
  ASSERT_EQ(store_->RefreshFromCachedConfig([&](const RefreshStatus&) { ++refreshes; }, true, completion, nullptr), 0);
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return done.size() == 3;
  });
  EXPECT_EQ(done[0], "6503=0");
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(store_->GetInitParams().language, "fr");
  EXPECT_NE(keld_->calls.Take().at(0).find("\"fr\""), std::string::npos);
  // The two refreshes share one worker and may finish in either order.
  std::sort(done.begin() + 1, done.end());
  EXPECT_EQ(done[1], "6504=-12");
  EXPECT_EQ(done[2], "6505=0");
  EXPECT_EQ(refreshes, 2);
  // The catalogue-only refresh falls back on the default section from start-up. Without a start-up
  // the same call hands over an empty text.
  EXPECT_EQ(sections_.back(), "refresh {}\n");
}

}  // namespace
