// The task catalogue: the start-up task's completions of one start, each task's success and retry
// rules, the device information's parameters, and the language updater's one pending send.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Online/Tasks/Impl/ConfigTasks.h"
#include "Online/Tasks/Impl/ProfileTasks.h"
#include "Online/Tasks/Impl/TaskAuthorize.h"
#include "Online/Tasks/Impl/TaskGetAsset.h"
#include "Online/Tasks/Impl/TaskInitialize.h"
#include "Online/Tasks/Impl/TaskUpdateDeviceInfo.h"
#include "Online/Tasks/LanguageUpdater.h"
#include "testkit/OnlineClientFixture.h"
#include "online-client/core/NyraOpCodes.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/identity/UserDefaults.h"
#include "online-client/services/DataCenterSelector.h"
#include "testkit/LogCapture.h"
#include "vtwebtools/Result.h"

namespace {

using online_game_test::OnlineClientTest;

// A completion of the client's start, as its steps deliver them.
NyraRequest Completion(std::int32_t opCode, std::int32_t error, const std::string& errorText = "") {
  NyraRequest request;
  request.State().opCode = opCode;
  request.State().error = error;
  request.RawResponse().errorText = errorText;
  NyraUtils::AssignString(request, errorText.empty() ? "" : "answer");
  return request;
}

class TaskCatalogueTest : public OnlineClientTest {
 protected:
  DataCenterSelector& Selector() { return *nyra_->GetDataCenterSelector(); }
};

TEST_F(TaskCatalogueTest, AnInitialisedClientEndsTheStartUpTaskAtOnce) {
  std::string error;
  auto queue = std::make_shared<OnlineTaskQueue>();
  queue->Enqueue(std::make_shared<TaskInitialize>(&error));
  bool done = false, success = false;
  queue->completion = [&](bool ok, std::int32_t) { done = true, success = ok; };
  jobs_.AddTask(queue);
  jobs_.Update(16);
  jobs_.Update(16);
  EXPECT_TRUE(done);
  EXPECT_TRUE(success);
  EXPECT_EQ(backend_.Hits("/config/game"), 1u);  // the fixture's own initialisation only
}

TEST_F(TaskCatalogueTest, TheStartUpTaskActsOnTheListAndTheInitialisationOfOneStart) {
  struct Step {
    std::int32_t opCode;
    std::int32_t error;
  };
  struct Case {
    const char* what;
    bool selected;
    std::vector<Step> steps;
    std::int32_t state;  // after the last step
    bool retrying;
    bool choiceKept;
  };
  const std::int32_t kList = NyraOpCodes::kGetDataCenters, kInit = NyraOpCodes::kInitializeAndLoadServiceUrls;
  const Case cases[] = {
      {"list failure with nothing selected", false, {{kList, 500}}, OnlineTask::kStarted, true, true},
      {"list failure with a data centre selected, then the initialisation",
       true,
       {{kList, 9001}, {kInit, 0}},
       OnlineTask::kDone,
       false,
       true},
      {"the selection's notices",
       true,
       {{NyraOpCodes::kChooseDataCenter, 0}, {NyraOpCodes::kDataCenterChanged, 0}},
       OnlineTask::kStarted,
       false,
       true},
      {"a selected data centre that is not there", true, {{kList, 404}}, OnlineTask::kStarted, true, false},
      {"an initialisation answered 404", true, {{kInit, 404}}, OnlineTask::kStarted, true, false},
      {"an initialisation answered 502", true, {{kInit, 502}}, OnlineTask::kStarted, true, true},
      {"an unresolvable host", true, {{kInit, vtwebtools::kErrorHostNotResolved}}, OnlineTask::kFailed, false, true},
      {"a refused client", true, {{kInit, 403}}, OnlineTask::kFailed, false, true},
  };
  // Nothing is selected until the first case that asks for a selection selects one.
  ASSERT_TRUE(nyra_->GetSelectedDataCenter().empty());
  for (const Case& c : cases) {
    UserDefaults::SetString(DataCenterSelector::kStoreKey, "eu");
    DataCenter eu;
    eu.name = "eu";
    if (c.selected) {
      ASSERT_EQ(Selector().SelectSingleDataCenter(eu), 0);
    }
    ASSERT_EQ(nyra_->GetSelectedDataCenter().empty(), !c.selected) << c.what;
    std::string error;
    TaskInitialize task(&error);
    // The start's completions reach the task through the game thread's delivery; here they are
    // handed to it directly (no outside resolver is asked for the unresolvable host).
    for (const Step& step : c.steps) {
      NyraRequest completion = Completion(step.opCode, step.error, step.error == 403 ? "client refused" : "");
      task.OnResponse(completion);
    }
    const bool finished = task.GetState() == OnlineTask::kDone || task.GetState() == OnlineTask::kFailed;
    EXPECT_EQ(finished ? task.GetState() : OnlineTask::kStarted, c.state) << c.what;
    EXPECT_EQ(task.Backoff().armed, c.retrying) << c.what;
    EXPECT_EQ(!UserDefaults::GetString(DataCenterSelector::kStoreKey).empty(), c.choiceKept) << c.what;
    EXPECT_EQ(error, c.steps.back().error == 403 ? "client refused" : "") << c.what;
  }
}

// Each task's success and retry rules: the state an attempt ends in for a result code.
TEST_F(TaskCatalogueTest, EachTaskCountsAndRetriesItsOwnCodes) {
  std::string text;
  DownloadStatus download;
  RefreshStatus refresh;
  InitStatus init;
  using Make = std::function<std::unique_ptr<NyraRequestTask>()>;
  struct Case {
    const char* task;
    Make make;
    std::int32_t code;
    std::int32_t end;  // kStarted: retried under the back-off
  };
  const Make asset = [&] { return std::make_unique<TaskGetAsset>("compliancy.json", &text); };
  const Make optional = [&] { return std::make_unique<TaskGetOptionalAsset>("NVS.JSON", &text); };
  const Make configs = [&] { return std::make_unique<TaskRefreshConfigs>(&download); };
  const Make dispatch = [&] { return std::make_unique<TaskDispatchConfig>(0, &refresh); };
  const Make crm = [&] { return std::make_unique<TaskInitializeCRM>("", CrmListenerRegistry::CrmListener{}, &init); };
  const Make merge = [&] { return std::make_unique<TaskMergeProfile>(Json::Value(Json::objectValue)); };
  const Make authorize = [&] { return std::make_unique<TaskAuthorize>(20, &text); };
  const Case cases[] = {
      {"GetAsset", asset, 0, OnlineTask::kDone},
      {"GetAsset", asset, 404, OnlineTask::kFailed},
      {"GetAsset", asset, 403, OnlineTask::kFailed},
      {"GetAsset", asset, 405, OnlineTask::kStarted},
      {"GetOptionalAsset", optional, 404, OnlineTask::kDone},
      {"RefreshConfigs", configs, 304, OnlineTask::kDone},
      {"RefreshConfigs", configs, 500, OnlineTask::kStarted},
      {"RefreshConfigs", configs, 409, OnlineTask::kFailed},
      {"DispatchConfig", dispatch, -12, OnlineTask::kDone},
      {"InitializeCRM", crm, 500, OnlineTask::kFailed},
      {"MergeProfile", merge, -28, OnlineTask::kStarted},
      {"Authorize", authorize, 401, OnlineTask::kStarted},
      {"Authorize", authorize, 403, OnlineTask::kFailed},
  };
  for (const Case& c : cases) {
    std::unique_ptr<NyraRequestTask> task = c.make();
    task->OnResult(0, "body", c.code);
    const std::int32_t end = task->Backoff().armed ? OnlineTask::kStarted : task->GetState();
    EXPECT_EQ(end, c.end) << c.task << " " << c.code;
  }
  // The optional asset hands over whatever the answer carried, also on a failure.
  text.clear();
  TaskGetOptionalAsset failed("NVS.JSON", &text);
  failed.OnResult(0, "not found", 404);
  EXPECT_EQ(text, "not found");
  TaskGetAsset missing("compliancy.json", &text);
  text = "kept";
  missing.OnResult(0, "not found", 404);
  EXPECT_EQ(text, "kept");  // a failed download hands nothing over
}

TEST(TaskUpdateDeviceInfoTest, EmptyFactsAreLeftOut) {
  NyraDeviceInfo full;
  full.model = "Desktop1,1";
  full.carrier = "Carrier";
  full.country = "FR";
  full.language = "fr";
  full.osVersion = "12";
  full.screenSize = (std::uint64_t{720} << 32) | 1280;
  const Json::Value all = TaskUpdateDeviceInfo::Parameters(20, full);
  EXPECT_EQ(all.getMemberNames(), (std::vector<std::string>{"accountType", "carrier", "country", "firmware", "height",
                                                            "language", "model", "width"}));
  EXPECT_EQ(all["width"].asUInt(), 1280u);
  EXPECT_EQ(all["height"].asUInt(), 720u);
  EXPECT_EQ(all["firmware"].asString(), "12");
  NyraDeviceInfo sparse = full;
  sparse.carrier.clear();
  sparse.screenSize = std::uint64_t{720} << 32;  // no width
  const Json::Value some = TaskUpdateDeviceInfo::Parameters(20, sparse);
  EXPECT_FALSE(some.isMember("carrier"));
  EXPECT_FALSE(some.isMember("width"));
  EXPECT_EQ(some["height"].asUInt(), 720u);
  EXPECT_EQ(some["accountType"].asInt(), 20);
}

TEST_F(TaskCatalogueTest, TwoLanguageChangesQueueOneDeviceInfoTask) {
  LanguageUpdater updater;
  updater.SendDeviceInfo();
  updater.SendDeviceInfo();
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  EXPECT_TRUE(updater.IsPending());
  jobs_.Update(16);  // the task starts; a change while it runs adds nothing
  updater.SendDeviceInfo();
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  // Whatever the outcome, the end of the send lets the next change send again: here every attempt
  // is refused, so the queue fails after its retries (frames of half a second on the online clock).
  Nyra::SetInitializedForTesting(false);
  ASSERT_TRUE(RunUntil([&] {
    clock_.Advance(500);
    return jobs_.QueueCount() == 0;
  }));
  EXPECT_FALSE(updater.IsPending());
  Nyra::SetInitializedForTesting(true);
  updater.SendDeviceInfo();
  EXPECT_TRUE(updater.IsPending());
}

}  // namespace
