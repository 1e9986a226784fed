#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ClientFixture.h"
#include "ConfigStoreFixture.h"
#include "FakeConfigService.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/core/NyraResult.h"
#include "online-client/core/ThreadManager.h"
#include "online-client/storage/ConfigStore.h"
#include "vtwebtools/Json.h"

namespace {

// Expiry times and their keys (GNU date -u -d ... +%s).
constexpr const char* kJanuary = "2030-01-01T00:00:00Z";
constexpr std::int64_t kJanuaryKey = 1893456000;
constexpr const char* kFebruary = "2030-02-01T00:00:00Z";
constexpr std::int64_t kFebruaryKey = 1896134400;
constexpr const char* kMarch = "2030-03-01T00:00:00Z";
constexpr std::int64_t kMarchKey = 1898553600;
// The times the successors of the January and February configurations are asked for.
constexpr const char* kAfterJanuary = "2030-01-01 00:02:30Z";
constexpr const char* kAfterFebruary = "2030-02-01 00:02:30Z";

Json::Value Config(const char* expiry, int version) {
  Json::Value config(Json::objectValue);
  config["expiry"] = expiry;
  config["version"] = version;
  return config;
}

Json::Value Parse(const char* text) {
  Json::Value value;
  EXPECT_EQ(vtwebtools::JsonReader::Parse(value, text), 0) << text;
  return value;
}

std::string Name(std::int64_t key) { return "config" + std::to_string(key); }

// Every file of the documents folder with its bytes.
std::map<std::string, std::vector<std::uint8_t>> Folder(const std::filesystem::path& dir) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = online_test::ReadBytes(entry.path());
  return files;
}

class ConfigDownloadTest : public online_test::ConfigStoreFixture {
 protected:
  void SetUp() override {
    ConfigStoreFixture::SetUp();
    // Now is 2026: every configuration of these tests is still to expire.
    store_->SetTimeSource([] { return std::int64_t{1767225600}; });
  }
  std::unique_ptr<ConfigStore> MakeStore() override {
    auto service = std::make_unique<online_test::FakeConfigService>(nyra_);
    service_ = service.get();
    return service;
  }
  // A synchronous download; the status it reported.
  std::int32_t Download(std::int32_t count) {
    reports_ = 0;
    return store_->DownloadConfig(
        count,
        [this](const DownloadStatus& status) {
          status_ = status;
          ++reports_;
        },
        false, NyraCallback(), nullptr);
  }
  std::vector<std::int64_t> Keys() {
    std::vector<std::int64_t> keys;
    for (const auto& [key, entry] : store_->GetStoredFiles()) keys.push_back(key);
    return keys;
  }

  online_test::FakeConfigService* service_ = nullptr;
  DownloadStatus status_;
  int reports_ = 0;
};

TEST_F(ConfigDownloadTest, FirstDownloadStoresAndTheSameConfigurationAgainWritesNothing) {
  service_->Set("", {0, Config(kJanuary, 1), "tag-1"});
  EXPECT_EQ(Download(1), 0);
  EXPECT_EQ(service_->TakeRequests(), std::vector<std::string>{"|myprofile|default||"});
  EXPECT_EQ(reports_, 1);
  EXPECT_TRUE(status_.upToDate);
  EXPECT_TRUE(status_.newConfig);
  EXPECT_FALSE(status_.failed);
  EXPECT_EQ(status_.message, "");
  EXPECT_TRUE(store_->downloadFinished.load());
  // The configuration's styled text, under its expiry; the list names it with the new tag.
  EXPECT_EQ(ReadStored(Name(kJanuaryKey)),
            "{\n"
            "   \"expiry\" : \"2030-01-01T00:00:00Z\",\n"
            "   \"version\" : 1\n"
            "}\n");
  const auto files = store_->GetStoredFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files.at(kJanuaryKey).fileName, Name(kJanuaryKey));
  EXPECT_EQ(files.at(kJanuaryKey).etag, "tag-1");
  EXPECT_NE(ReadStored("filesConfig.dat").find("\"etag\" : \"tag-1\""), std::string::npos);

  // Asked again with its tag, the service has nothing new: up to date, and not a byte changes.
  const auto before = Folder(dir_.Path());
  EXPECT_EQ(Download(1), 304);
  EXPECT_EQ(service_->TakeRequests(), std::vector<std::string>{"tag-1|myprofile|default||"});
  EXPECT_TRUE(status_.upToDate);
  EXPECT_FALSE(status_.newConfig);
  EXPECT_FALSE(status_.failed);
  EXPECT_EQ(Folder(dir_.Path()), before);
}

TEST_F(ConfigDownloadTest, ChangedConfigurationInForceReplacesTheWholeChain) {
  Store(kJanuaryKey, vtwebtools::JsonWriter::StyledText(Config(kJanuary, 1)), "tag-1");
  Store(kFebruaryKey, vtwebtools::JsonWriter::StyledText(Config(kFebruary, 2)), "tag-2");
  service_->Set("", {0, Config(kMarch, 3), "tag-3"});
  EXPECT_EQ(Download(1), 0);
  EXPECT_EQ(service_->TakeRequests(), std::vector<std::string>{"tag-1|myprofile|default||"});
  EXPECT_EQ(Keys(), std::vector<std::int64_t>{kMarchKey});
  EXPECT_EQ(store_->GetStoredFiles().at(kMarchKey).etag, "tag-3");
  EXPECT_FALSE(std::filesystem::exists(Doc(Name(kJanuaryKey))));
  EXPECT_FALSE(std::filesystem::exists(Doc(Name(kFebruaryKey))));
  EXPECT_NE(ReadStored(Name(kMarchKey)).find("\"version\" : 3"), std::string::npos);
  EXPECT_TRUE(status_.newConfig);
}

TEST_F(ConfigDownloadTest, ChainAsksForTheSuccessorOfEachStoredConfiguration) {
  Store(kJanuaryKey, vtwebtools::JsonWriter::StyledText(Config(kJanuary, 1)), "tag-1");
  Store(kFebruaryKey, vtwebtools::JsonWriter::StyledText(Config(kFebruary, 2)), "tag-2");
  service_->Set("", {0, Config(kJanuary, 1), "tag-1"});
  service_->Set(kAfterJanuary, {0, Config(kFebruary, 2), "tag-2"});
  service_->Set(kAfterFebruary, {0, Config(kMarch, 3), "tag-3"});
  EXPECT_EQ(Download(3), 0);
  // Step 1 asks for January's expiry plus 150 s with February's tag; step 2 for February's
  // successor without a tag, since nothing is stored at that position yet.
  EXPECT_EQ(service_->TakeRequests(),
            (std::vector<std::string>{"tag-1|myprofile|default||", "tag-2||||2030-01-01 00:02:30Z",
                                      "||||2030-02-01 00:02:30Z"}));
  EXPECT_EQ(Keys(), (std::vector<std::int64_t>{kJanuaryKey, kFebruaryKey, kMarchKey}));
  EXPECT_EQ(store_->GetStoredFiles().at(kMarchKey).etag, "tag-3");
  EXPECT_TRUE(status_.upToDate);
  EXPECT_FALSE(status_.newConfig);  // the configuration in force did not change
  EXPECT_EQ(reports_, 1);
}

TEST_F(ConfigDownloadTest, ConfigurationWithoutExpiryEndsTheChain) {
  Store(ConfigStore::kNoExpiry, vtwebtools::JsonWriter::StyledText(Parse(R"({"expiry": null})")), "tag-0");
  service_->Set("", {0, Parse(R"({"expiry": null})"), "tag-0"});
  EXPECT_EQ(Download(3), 305);
  EXPECT_EQ(service_->TakeRequests(), std::vector<std::string>{"tag-0|myprofile|default||"});
  EXPECT_TRUE(status_.upToDate);
  EXPECT_FALSE(status_.failed);
}

TEST_F(ConfigDownloadTest, FailedRequestForTheConfigurationInForceEndsTheDownload) {
  service_->Set("", {500, Json::Value(), ""});
  EXPECT_EQ(Download(3), 500);
  EXPECT_EQ(service_->TakeRequests().size(), 1u);
  EXPECT_TRUE(status_.failed);
  EXPECT_FALSE(status_.upToDate);
  EXPECT_EQ(status_.errorCode, 500);
  EXPECT_EQ(status_.message, "Failed to download config, error: 500 \n");
  EXPECT_TRUE(store_->downloadFinished.load());
  EXPECT_TRUE(store_->GetStoredFiles().empty());
}

TEST_F(ConfigDownloadTest, AnswersWithoutAUsableExpiry) {
  const struct {
    const char* body;  // null: an answer without records
    std::int32_t code;
    bool stored;  // under the key of a configuration without expiry
  } cases[] = {
      {R"({"expiry": 12})", -34, false},
      {R"({"version": 1})", -34, false},
      {R"([{"expiry": "2030-01-01T00:00:00Z"}])", -34, false},
      {nullptr, -12, false},
      {R"({"expiry": null})", 0, true},
      {R"({"expiry": ""})", 0, true},
      {R"({"expiry": "next week"})", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body ? c.body : "no record");
    service_->Set("", {0, c.body ? Parse(c.body) : Json::Value(), "tag"});
    EXPECT_EQ(Download(1), c.code);
    EXPECT_EQ(Keys(), c.stored ? std::vector<std::int64_t>{ConfigStore::kNoExpiry} : std::vector<std::int64_t>{});
    EXPECT_EQ(status_.failed, !c.stored);
    EXPECT_EQ(status_.errorCode, c.stored ? 0 : c.code);
    EXPECT_EQ(status_.message, c.stored ? "" : "Config not stored");
    // A configuration in force that could not be stored leaves the store waiting for a download
    // that gets past it.
    EXPECT_EQ(store_->downloadFinished.load(), c.stored);
    // Next case on an empty store: trimming keeps the last list file, so it goes by hand.
    store_->TrimStoredFiles(0);
    std::filesystem::remove(Doc("filesConfig.dat"));
    service_->TakeRequests();
  }
}

TEST_F(ConfigDownloadTest, QueuedDownloadsRunOneAfterTheOther) {
  service_->Set("", {0, Config(kJanuary, 1), "tag-1"});
  online_test::Gate firstMayAnswer;
  std::mutex mutex;
  int inside = 0;
  int mostInside = 0;
  service_->onRequest = [&](int number) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      mostInside = std::max(mostInside, ++inside);
    }
    if (number == 1) firstMayAnswer.Wait();
    std::lock_guard<std::mutex> lock(mutex);
    --inside;
  };
  // Each download's own report and completion. The two jobs run on threads of their own and
  // either may take the download first; what is promised is that they never overlap.
  struct Job {
    int reports = 0;
    bool newConfig = false;
    std::vector<std::int32_t> codes;
    bool reportedBeforeCompletion = false;
  } jobs[2];
  for (Job& job : jobs) {
    auto record = [&mutex, &job](const DownloadStatus& status) {
      std::lock_guard<std::mutex> lock(mutex);
      ++job.reports;
      job.newConfig = status.newConfig;
    };
    auto done = [&mutex](std::int32_t op, const std::string&, std::int32_t error, void* user) {
      EXPECT_EQ(op, NyraOpCodes::kDownloadConfig);
      Job& owner = *static_cast<Job*>(user);
      std::lock_guard<std::mutex> lock(mutex);
      owner.codes.push_back(error);
      owner.reportedBeforeCompletion = owner.reports == 1;
    };
    EXPECT_EQ(store_->DownloadConfig(1, record, true, done, &job), 0);
  }
  ThreadManager& manager = *ThreadManager::GetInstance();
  ThreadManager::Worker& worker = manager.GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kDownloadConfig));
  // Both jobs have threads of their own; the one that did not get the download waits for it.
  online_test::UpdateUntil([&] { return worker.RunningCount() == 2; });
  firstMayAnswer.Open();
  online_test::UpdateUntil([&] {
    Nyra::DispatchPendingCallbacks();
    return jobs[0].codes.size() + jobs[1].codes.size() == 2;
  });
  EXPECT_EQ(mostInside, 1);
  // One stored the configuration; the other, after it, found it current. Each completion carries
  // its own download's code and comes after that download's report.
  ASSERT_EQ(jobs[0].codes.size(), 1u);
  ASSERT_EQ(jobs[1].codes.size(), 1u);
  const bool firstStored = jobs[0].codes[0] == 0;
  const Job& stored = jobs[firstStored ? 0 : 1];
  const Job& current = jobs[firstStored ? 1 : 0];
  EXPECT_EQ(stored.codes[0], 0);
  EXPECT_TRUE(stored.newConfig);
  EXPECT_EQ(current.codes[0], 304);
  EXPECT_FALSE(current.newConfig);
  for (const Job& job : jobs) {
    EXPECT_EQ(job.reports, 1);
    EXPECT_TRUE(job.reportedBeforeCompletion);
  }
  EXPECT_EQ(service_->TakeRequests(), (std::vector<std::string>{"|myprofile|default||", "tag-1|myprofile|default||"}));
}

TEST_F(ConfigDownloadTest, CancelledQueuedDownloadReleasesItsConsumer) {
  auto token = std::make_shared<int>(0);
  std::int32_t result = 0;
  ASSERT_EQ(store_->DownloadConfig(
                1, [token](const DownloadStatus&) { ++*token; }, true,
                [&](std::int32_t, const std::string&, std::int32_t error, void*) { result = error; }, nullptr),
            0);
  EXPECT_EQ(token.use_count(), 2);
  ThreadManager::GetInstance()
      ->GetWorker(ThreadManager::WorkerIndexForOpCode(NyraOpCodes::kDownloadConfig))
      .CancelQueued(NyraOpCodes::kDownloadConfig);
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(result, NyraResult::kCancelled);
  EXPECT_EQ(token.use_count(), 1);
  EXPECT_EQ(*token, 0);
  EXPECT_TRUE(service_->TakeRequests().empty());
}

TEST_F(ConfigDownloadTest, ConfigurationReadRowsReachTheFrontEnd) {
  NyraTask task;
  task.opCode = NyraOpCodes::kGetConfig;
  task.params = Parse(R"({"accountType": 20, "Etag": "E", "profile_name": "P", "clusters_space": "C",
                          "selector": "S", "now": "N"})");
  std::vector<NyraResponse> list;
  task.resultList = &list;
  std::int32_t result = 1;
  task.callback = [&](std::int32_t, const std::string&, std::int32_t error, void*) { result = error; };
  service_->Set("N", {0, Config(kJanuary, 1), "T"});
  Nyra::DispatchTask(nullptr, task);
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(list.size(), 1u);

  NyraRequest request;
  request.State().opCode = NyraOpCodes::kGetConfig;
  request.State().params = Parse(R"({"etag": "R"})");
  request.SetCallback([&](NyraRequest& r) { result = r.State().error; }, nullptr, false);
  Nyra::RunRequest(nullptr, request);
  Nyra::DispatchPendingCallbacks();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(service_->TakeRequests(), (std::vector<std::string>{"E|P|C|S|N", "HandleGetConfig R"}));
}

}  // namespace
