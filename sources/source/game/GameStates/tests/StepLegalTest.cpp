// The compliance loading step: the shipped "compliancy.json" handed to the compliance manager at the
// first call, the online copy downloaded from the loopback back end's asset service once the online
// client is initialised, the fall-back to the shipped copy after 101 calls (at once with no online
// host), and a download that ends too late changing nothing. One compliance request per step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameStates/LoadingSteps.h"
#include "Legal/Restrictions.h"
#include "LegalManager/LegalManager.h"
#include "core/PlatformConfig.h"
#include "stream/StreamManager.h"
#include "testkit/AssetService.h"
#include "testkit/ComplianceConfigWriter.h"
#include "testkit/LogCapture.h"
#include "testkit/OnlineClientFixture.h"
#include "testkit/ScopedDocuments.h"
#include "testkit/TempDir.h"

namespace {

constexpr const char* kAssetPath = "/assets/game/compliancy.json";

std::vector<std::int32_t> Ids(const std::vector<std::string>& names) {
  std::vector<std::int32_t> ids;
  for (const std::string& name : names) ids.push_back(Legal::GetRestrictionId(name));
  return ids;
}

class StepLegalTest : public online_game_test::OnlineClientTest {
 protected:
  void SetUp() override {
    backend_.SetAddress("asset", "127.0.0.1:" + std::to_string(backend_.server.Port()));
    OnlineClientTest::SetUp();
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    config.localeCountry = "FR";
    config.onlineDatacenterHost = "dc.test";
    // The shipped copy in a mounted data folder.
    kiv::StreamManager::Destroy();
    shipped_.Write("compliancy.json", kShipped);
    kiv::StreamManager::Instance().Mount(kiv::String(shipped_.Str().c_str()), "*");
    kiv::StreamManager::Instance().RefreshAll();
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    kiv::StreamManager::Destroy();
    OnlineClientTest::TearDown();
  }
  // How often the step wrote the line to the console (GameBridge::Log writes to the standard error).
  std::size_t Console(const std::string& line) {
    console_ += testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    const std::string whole = "--rere : " + line + "\n";
    std::size_t count = 0;
    for (std::size_t at = console_.find(whole); at != std::string::npos; at = console_.find(whole, at + 1)) ++count;
    return count;
  }
  // Calls the step as the loading screen does, once per frame (the online work of the frame first).
  void Call(StepLegal& step, int times = 1) {
    for (int i = 0; i < times; ++i) {
      jobs_.Update(16);
      Nyra::DispatchPendingCallbacks();
      step.Run();
    }
  }

  // The shipped copy: the standard document. The online one adds a restriction for everybody in EU.
  const std::string kShipped = testkit::ComplianceConfigWriter::Standard().Text();
  const std::string kOnline =
      testkit::ComplianceConfigWriter::Standard().Restriction("Mixt_Plus", "EU", "forbid_chat", "[{}]").Text();
  const std::vector<std::int32_t> kShippedList = Ids({"require_age_gate", "forbid_targeted_ads"});

  testkit::TempDir shipped_;
  testkit::ScopedDocuments documents_;
  online_test::AssetService assets_{backend_};
  testkit::LogCapture log_;
  std::string console_;
};

TEST_F(StepLegalTest, WithNoOnlineHostTheShippedCopyIsTakenAtTheFirstCall) {
  kiv::PlatformConfig::Instance().onlineDatacenterHost.clear();
  Nyra::SetInitializedForTesting(false);
  LegalManager legal;
  StepLegal step(17);
  EXPECT_EQ(step.GetWeight(), 17.0f);
  EXPECT_FALSE(step.async);
  Call(step);
  EXPECT_TRUE(step.Finished());
  EXPECT_EQ(legal.configJson, kShipped);
  EXPECT_EQ(legal.restrictions, kShippedList);
  for (const char* line : {"offline json", "compliancy json: ", "init legal with offline json"})
    EXPECT_EQ(Console(line), 1u) << line;
  EXPECT_EQ(Console(kShipped), 1u);
  EXPECT_EQ(log_.Count("country: FR"), 1u);
  EXPECT_EQ(backend_.Hits(kAssetPath), 0u);
}

TEST_F(StepLegalTest, AClientThatNeverComesUpFallsBackAtCall102) {
  Nyra::SetInitializedForTesting(false);
  LegalManager legal;
  StepLegal step(17);
  Call(step);
  EXPECT_EQ(legal.configJson, kShipped);  // handed over at the first call
  Call(step, 100);
  EXPECT_FALSE(step.Finished());
  EXPECT_EQ(step.frameCount, 101);
  EXPECT_FALSE(log_.Contains("country: "));
  Call(step);
  EXPECT_TRUE(step.Finished());
  EXPECT_EQ(Console("init legal with offline json"), 1u);
  EXPECT_EQ(log_.Count("country: FR"), 1u);
  EXPECT_EQ(legal.restrictions, kShippedList);
  EXPECT_EQ(backend_.Hits(kAssetPath), 0u);
}

TEST_F(StepLegalTest, AClientReadyFromCall50DownloadsOnceAndNeverFallsBackWhileItStaysUp) {
  assets_.Set("compliancy.json", {kOnline, "\"c-1\""});
  backend_.FailUnder(kAssetPath, testkit::OnlineBackEnd::Fault::Hold());
  Nyra::SetInitializedForTesting(false);
  LegalManager legal;
  StepLegal step(17);
  Call(step, 49);
  EXPECT_FALSE(step.requestQueued);
  Nyra::SetInitializedForTesting(true);
  Call(step);
  EXPECT_TRUE(step.requestQueued);
  EXPECT_EQ(step.frameCount, 50);
  // The held download takes as long as it takes: no fall-back, nothing queued again.
  Call(step, 150);
  EXPECT_FALSE(step.Finished());
  EXPECT_EQ(jobs_.QueueCount(), 1u);
  EXPECT_EQ(Console("init legal with offline json"), 0u);
  backend_.ClearFault(kAssetPath);
  backend_.ReleaseHeld();
  ASSERT_TRUE(RunUntil([&] { return step.Finished(); }));
  EXPECT_EQ(Console("online json"), 1u);
  EXPECT_EQ(legal.configJson, kOnline);
  EXPECT_EQ(legal.restrictions, Ids({"require_age_gate", "forbid_chat", "forbid_targeted_ads"}));
  EXPECT_EQ(log_.Count("country: FR"), 1u);
  EXPECT_EQ(backend_.Hits(kAssetPath), 1u);
}

TEST_F(StepLegalTest, AFailedDownloadKeepsTheShippedCopy) {
  // No asset of that name: the service answers 404, which is not retried.
  LegalManager legal;
  StepLegal step(17);
  Call(step);
  EXPECT_TRUE(step.requestQueued);
  ASSERT_TRUE(RunUntil([&] { return step.Finished(); }));
  EXPECT_EQ(Console("compliancy.json file not found"), 1u);
  EXPECT_EQ(Console("online json"), 0u);
  EXPECT_EQ(legal.configJson, kShipped);
  EXPECT_EQ(legal.restrictions, kShippedList);
  EXPECT_EQ(log_.Count("country: FR"), 1u);
}

// The client goes down after the download was queued: the fall-back finishes the step, and the
// download's later end, reaching a finished or a released step, starts no second request.
TEST_F(StepLegalTest, ADownloadThatEndsAfterTheFallBackChangesNothing) {
  assets_.Set("compliancy.json", {kOnline, "\"c-1\""});
  for (const bool released : {false, true}) {
    SCOPED_TRACE(released ? "the step released" : "the step kept");
    testkit::ScopedDocuments fresh;
    log_.Clear();
    Console("");
    console_.clear();
    backend_.FailUnder(kAssetPath, testkit::OnlineBackEnd::Fault::Hold());
    Nyra::SetInitializedForTesting(true);
    LegalManager legal;
    auto step = std::make_shared<StepLegal>(17);
    Call(*step);
    ASSERT_TRUE(step->requestQueued);
    Call(*step, 100);
    Nyra::SetInitializedForTesting(false);
    Call(*step);
    ASSERT_TRUE(step->Finished());
    EXPECT_EQ(step->frameCount, 102);
    EXPECT_EQ(Console("init legal with offline json"), 1u);
    // The client comes up again and the download ends.
    Nyra::SetInitializedForTesting(true);
    if (released) step.reset();
    backend_.ClearFault(kAssetPath);
    backend_.ReleaseHeld();
    // Frames with the online clock moving: an attempt that failed while the client was down is
    // tried again once its back-off has passed.
    ASSERT_TRUE(RunUntil([&] {
      clock_.Advance(100);
      return jobs_.QueueCount() == 0;
    }));
    EXPECT_EQ(Console("online json"), 0u);
    EXPECT_EQ(log_.Count("country: FR"), 1u);
    EXPECT_EQ(legal.configJson, kShipped);
    EXPECT_EQ(legal.restrictions, kShippedList);
  }
}

}  // namespace
