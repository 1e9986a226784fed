// The CRM manager asks the web pop-ups library (held weakly) for its campaigns' pop-ups: at every
// configuration and resume, a text holding commas standing for several ids; nothing once the
// library is gone.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "CrmTestSupport.h"
#include "core/PlatformConfig.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"
#include "popupslib/PopUpsLib.h"
#include "popupslib/internal/PopUpsServer.h"
#include "testkit/ScopedDocuments.h"
#include "testkit/TempDir.h"
#include "tracking/TrackingManager.h"

namespace {

class CrmPopupDownloadTest : public ::testing::Test {
 protected:
  CrmPopupDownloadTest() {
    saved_ = kiv::PlatformConfig::Instance();
    kiv::PlatformConfig::Instance().caches = (dir_.Path() / "caches").string();
    tracking_ = vtotv3::TrackingManager::CreateSingleInstance({});
    platform_ = PlatformLayer::Create();
    client_ = Nyra::CreateInstance("2590:55555:1.0.0:linux:appstore", platform_);
    library_ = PopUpsLib::Create(tracking_, platform_, {}, client_, "");
    manager_ = CrmManager::CreateInstance(library_);
    manager_->documentsFolder = [this] { return dir_.Str() + "/"; };
    manager_->requestServerTime = [](CrmManager::ServerTimeAnswer answer) { (void)answer; };
  }
  ~CrmPopupDownloadTest() override {
    manager_.reset();
    library_.reset();
    client_.reset();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Its teardown over, so the next case can make its own client.
    while (Nyra::Lives() && std::chrono::steady_clock::now() < limit) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
    platform_.reset();
    tracking_.reset();
    kiv::PlatformConfig::Instance() = saved_;
  }

  testkit::TempDir dir_;
  testkit::ScopedDocuments documents_;
  kiv::PlatformConfig saved_;
  crmtest::EventRecorder recorder_;
  std::shared_ptr<vtotv3::TrackingManager> tracking_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> client_;
  std::shared_ptr<PopUpsLib> library_;
  std::shared_ptr<CrmManager> manager_;
};

TEST_F(CrmPopupDownloadTest, AnIdWithACommaMakesTwoDownloadsAndAGoneLibraryStopsThem) {
  ASSERT_TRUE(library_);
  ASSERT_TRUE(manager_);
  library_->Server().StartForTesting(library_, {});
  ASSERT_EQ(manager_->Initialize(crmtest::Parse(R"({"pointcut_actions":[
       {"id":"c1","frequency":1,"type":"popup","popup_id":"p1,p2","pointcuts":[{"name":"a"}]},
       {"id":"c2","frequency":1,"type":"popup","popup_id":"p3","pointcuts":[{"name":"a"}]}]})"),
                                 true),
            0);
  EXPECT_EQ(library_->Server().QueuedIds(), (std::vector<std::string>{"p1", "p2", "p3"}));
  // The resume asks again: each id is queued once.
  manager_->Resume();
  EXPECT_EQ(library_->Server().QueuedIds(), (std::vector<std::string>{"p1", "p2", "p3"}));

  library_.reset();
  recorder_.events.clear();
  EXPECT_EQ(manager_->DownloadPopupList({"q1,q2", "q3"}), 0);
  // The first request is logged, then the download stops.
  std::vector<std::string> asked;
  for (const Json::Value& record : recorder_.LogRecords())
    if (record["Function Name"].asString() == "DownloadPopups")
      asked.push_back(record["download_request_for_id"].asString());
  EXPECT_EQ(asked, std::vector<std::string>{"q1"});
  EXPECT_EQ(manager_->DownloadPopupList({}), 0);
}

}  // namespace
