#pragma once
// The web pop-ups library's stage: its three services alive (tracking facade, platform layer, an
// online client that is never started), the caches folder and the keychain in a temporary folder,
// a view that records what it is asked and deletes folders, and a sink that keeps the events.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/PlatformConfig.h"
#include "online-client/core/Nyra.h"
#include "platform/PlatformLayer.h"
#include "popupslib/PopUpsLib.h"
#include "popupslib/internal/PopUpsServer.h"
#include "popupslib/internal/PopUpsView.h"
#include "testkit/ScopedDocuments.h"
#include "testkit/TempDir.h"
#include "tracking/Event.h"
#include "tracking/TrackingManager.h"

namespace popupstest {

inline constexpr const char* kClientId = "2590:55555:1.0.0:linux:appstore";

class RecordingView : public PopUpsView {
 public:
  void SetBackgroundColor(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) override {
    colours.push_back({alpha, red, green, blue});
  }
  void SetDataSurvey(const std::string& query) override { queries.push_back(query); }
  void DeletePopUpsWithAssetId(const std::string& folder) override {
    deleted.push_back(folder);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  std::vector<std::vector<std::uint32_t>> colours;
  std::vector<std::string> queries;
  std::vector<std::string> deleted;
};

class PopUpsStage : public ::testing::Test {
 protected:
  PopUpsStage() {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    saved_ = config;
    config.caches = (dir_.Path() / "caches").string();
    config.keychain = (dir_.Path() / "keychain").string();
    tracking_ = vtotv3::TrackingManager::CreateSingleInstance({});
    platform_ = PlatformLayer::Create();
    client_ = Nyra::CreateInstance(kClientId, platform_);
    PopUpsLib::SetEventSink([this](const std::shared_ptr<vtotv3::Event>& event) {
      events_.push_back(event);
      return 1;
    });
  }
  ~PopUpsStage() override {
    PopUpsLib::SetEventSink(nullptr);
    library_.reset();
    client_.reset();
    // The client goes once the game thread's delivery let it go, its teardown over, so the next
    // case can make its own.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Nyra::Lives() && std::chrono::steady_clock::now() < limit) {
      Nyra::DispatchPendingCallbacks();
      std::this_thread::yield();
    }
    platform_.reset();
    tracking_.reset();
    kiv::PlatformConfig::Instance() = saved_;
  }

  // The library with the given work folder, the recording view and, optionally, its server started.
  PopUpsLib& Make(const std::string& workDirectory = "", bool startServer = false) {
    library_ = PopUpsLib::Create(tracking_, platform_, {}, client_, workDirectory);
    EXPECT_NE(library_, nullptr);
    library_->SetView(view_);
    if (startServer) library_->Server().StartForTesting(library_, view_);
    return *library_;
  }
  void Show(const std::string& popupId) {
    PopUpDisplayState& state = library_->DisplayState();
    std::lock_guard<std::mutex> lock(state.lock);
    state.currentPopupId = popupId;
    state.popupId = popupId;
  }

  testkit::TempDir dir_;
  testkit::ScopedDocuments documents_;
  kiv::PlatformConfig saved_;
  std::shared_ptr<vtotv3::TrackingManager> tracking_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> client_;
  std::shared_ptr<RecordingView> view_ = std::make_shared<RecordingView>();
  std::shared_ptr<PopUpsLib> library_;
  std::vector<std::shared_ptr<vtotv3::Event>> events_;
};

}  // namespace popupstest
