#pragma once
// The community events tests' stage: an online client started against the loopback back end (the
// locator, the anonymous account, the social service's accounts and events, cloud storage), the
// tracking facade, and the process's social events manager working for the anonymous account on a
// pacing clock that records its pauses; a listener and a tracking sink record what the manager
// tells. The authentication client is started before the manager, so the store has its address.
#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Bramlib/SocialEvent.h"
#include "Bramlib/SocialEventsManager.h"
#include "Bramlib/SocialEventsManagerImpl.h"
#include "core/PlatformConfig.h"
#include "ios/PlatformQueries.h"
#include "online-client/core/Nyra.h"
#include "online-client/core/NyraContext.h"
#include "online-client/identity/NyraDeviceId.h"
#include "online-client/services/Nyra_Keld.h"
#include "platform/PlatformLayer.h"
#include "testkit/CloudStorageBackEnd.h"
#include "testkit/OnlineBackEnd.h"
#include "testkit/SocialBackEnd.h"
#include "testkit/TempDir.h"
#include "testkit/OnlineClientRelease.h"
#include "tracking/Event.h"
#include "tracking/TrackingManager.h"
#include "vtwebtools/Clock.h"

namespace socialtest {

// The online side's clock: still unless a test moves it (past the HTTP layer's stall limit).
class MovableClock final : public vtwebtools::Clock {
 public:
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::int32_t) override { std::this_thread::yield(); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::uint64_t> now_{5000};
};

// The manager's pacing clock: every pause is recorded with the number of requests served before it.
class PacingClock final : public vtwebtools::Clock {
 public:
  explicit PacingClock(const SocialEventsManagerImpl* manager = nullptr) : manager_(manager) {}
  void Watch(const SocialEventsManagerImpl* manager) { manager_ = manager; }
  std::uint64_t NowMs() override { return now_.load(); }
  void SleepMs(std::int32_t ms) override {
    std::lock_guard<std::mutex> lock(mutex_);
    pauses_.push_back({ms, manager_ ? manager_->ServedCount() : 0});
    now_.fetch_add(static_cast<std::uint64_t>(ms));
  }
  struct Pause {
    std::int32_t ms;
    std::uint64_t servedBefore;
  };
  std::vector<Pause> Pauses() {
    std::lock_guard<std::mutex> lock(mutex_);
    return pauses_;
  }

 private:
  const SocialEventsManagerImpl* manager_;
  std::atomic<std::uint64_t> now_{0};
  std::mutex mutex_;
  std::vector<Pause> pauses_;
};

// Every call of the manager, as "added:id,id" / "updated:…" / "removed:…", in order.
class RecordingListener final : public SocialEventsListener {
 public:
  void OnEventsUpdated(const SocialEventList& events) override { Note("updated", events); }
  void OnEventsAdded(const SocialEventList& events) override { Note("added", events); }
  void OnEventsRemoved(const SocialEventList& events) override { Note("removed", events); }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
  }

 private:
  void Note(const char* what, const SocialEventList& events) {
    std::string text = std::string(what) + ":";
    for (std::size_t i = 0; i < events.size(); ++i) {
      std::string id;
      events[i]->GetString("id", id);
      text += (i ? "," : "") + id;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(text);
  }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

inline vtotv3::JsonDocument ParseJson(const std::string& text) {
  vtotv3::JsonDocument document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

class SocialEventsStage : public ::testing::Test {
 protected:
  static constexpr std::int32_t kAnonymous = 20;

  void SetUp() override {
    kiv::PlatformConfig& config = kiv::PlatformConfig::Instance();
    savedConfig_ = config;
    config.keychain = (dir_.Path() / "keychain").string();
    config.preferences = (dir_.Path() / "preferences").string();
    config.caches = (dir_.Path() / "caches").string();
    config.documents = (dir_.Path() / "documents").string();
    config.networkInterface = "brv-none0";
    ios::ResetPlatformQueryCache();
    NyraDeviceId::ForgetUserIdForTesting();
    ASSERT_TRUE(backend_.Ok());
    Nyra::SetClock(&onlineClock_);
    platform_ = PlatformLayer::Create();
    ASSERT_TRUE(platform_);
    nyra_ = Nyra::CreateInstance("game", platform_);
    ASSERT_TRUE(nyra_);
    const std::string host = "127.0.0.1:" + std::to_string(backend_.server.Port());
    backend_.SetConfig("/config/game", R"({"dressin": ")" + backend_.server.BaseUrl() + "\"}");
    backend_.SetAddress("auth", host);
    backend_.SetAddress("storage", host);
    social_ = std::make_unique<online_test::SocialBackEnd>(backend_);
    storage_ = std::make_unique<online_test::CloudStorageBackEnd>(backend_);
    ASSERT_EQ(nyra_->StartThread(true, {}, nullptr, ""), 0);
    std::string answer;
    ASSERT_EQ(nyra_->Initialize(answer), 0);
    ASSERT_EQ(nyra_->GetServices().Get<Nyra_Keld>()->StartService(), 0);
    ASSERT_EQ(nyra_->GetCredentialInfo(kAnonymous, NyraContext::kCredentialText, me_), 0);
    tracking_ = vtotv3::TrackingManager::CreateSingleInstance(nyra_);
    ASSERT_TRUE(tracking_);
    MakeManager();
  }
  void TearDown() override {
    manager_.reset();
    tracking_.reset();
    backend_.server.Stop();
    if (nyra_) nyra_->StopThread();
    nyra_.reset();
    platform_.reset();
    testkit::WaitForOnlineClientRelease();
    Nyra::DispatchPendingCallbacks();
    Nyra::SetInitializedForTesting(false);
    Nyra::SetClock(nullptr);
    NyraDeviceId::ForgetUserIdForTesting();
    kiv::PlatformConfig::Instance() = savedConfig_;
    ios::ResetPlatformQueryCache();
  }

  // A fresh manager (the earlier one joined first), for the anonymous account, not yet started.
  void MakeManager() {
    manager_.reset();
    manager_ = SocialEventsManager::Create();
    ASSERT_TRUE(manager_);
    Impl().SetAccountType(kAnonymous);
    pacing_ = std::make_unique<PacingClock>(&Impl());
    Impl().SetClock(pacing_.get());
    Impl().AddListener(listener_);
    Impl().SetTrackingSink([this](const std::shared_ptr<vtotv3::Event>& event) {
      std::lock_guard<std::mutex> lock(trackedLock_);
      tracked_.push_back(event);
    });
  }
  SocialEventsManagerImpl& Impl() { return manager_->Impl(); }
  std::int32_t Start() { return manager_->Initialize(platform_, nyra_, tracking_); }

  // Waits (ten real seconds at most) until the worker has served that many requests in all.
  bool WaitServed(std::uint64_t count) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Impl().ServedCount() < count) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Queues a configuration and waits for it and what it queued (up to `steps` requests).
  bool ApplyConfig(const std::string& json, std::uint64_t steps = 3) {
    const std::uint64_t before = Impl().ServedCount();
    Impl().QueueConfig(ParseJson(json));
    return WaitServed(before + steps);
  }
  // The tracking events as "id:status:version", in order.
  std::vector<std::string> Tracked() {
    std::lock_guard<std::mutex> lock(trackedLock_);
    std::vector<std::string> texts;
    for (const auto& event : tracked_) {
      EXPECT_EQ(event->GetType(), 51927u);
      EXPECT_EQ(event->GetIntParameter("tle_actions"), 159049u);
      texts.push_back(event->GetStringParameter("tle_event_id") + ":" +
                      std::to_string(event->GetIntParameter("tle_event_status")) + ":" +
                      std::to_string(event->GetIntParameter("tle_event_version")));
    }
    return texts;
  }
  void ClearTracked() {
    std::lock_guard<std::mutex> lock(trackedLock_);
    tracked_.clear();
  }
  // The social service's account of the player, taking part in the events.
  void SetParticipations(const std::vector<std::string>& ids) {
    Json::Value account(Json::objectValue);
    account["participations"] = Json::Value(Json::arrayValue);
    for (const std::string& id : ids) {
      Json::Value entry(Json::objectValue);
      entry["event_id"] = id;
      account["participations"].append(entry);
    }
    social_->AddAccount(me_, account);
  }
  void AddEvent(const std::string& id, const std::string& status, int version, const std::string& batch = "",
                const std::string& link = "") {
    Json::Value event(Json::objectValue);
    event["name"] = "Event " + id;
    event["status"] = status;
    event["_version"] = version;
    if (!batch.empty()) event["_batch_tag"] = batch;
    if (!link.empty()) event["_link_tag"] = link;
    social_->AddEvent(id, event);
  }
  std::size_t SocialHits(const std::string& prefix) {
    std::size_t count = 0;
    for (const testkit::HttpRecord& record : backend_.server.Requests()) count += record.path.rfind(prefix, 0) == 0;
    return count;
  }
  std::vector<testkit::HttpRecord> RequestsUnder(const std::string& prefix) {
    std::vector<testkit::HttpRecord> found;
    for (const testkit::HttpRecord& record : backend_.server.Requests())
      if (record.path.rfind(prefix, 0) == 0) found.push_back(record);
    return found;
  }
  std::filesystem::path Documents() const { return dir_.Path() / "documents"; }
  // The documents-relative name of the store for the authentication service's address.
  std::string StoreName() {
    std::string url;
    EXPECT_EQ(nyra_->GetServices().Get<Nyra_Keld>()->GetServiceUrl(url), 0);
    return SocialEventsManagerImpl::StoreFileName(url);
  }

  testkit::TempDir dir_;
  testkit::OnlineBackEnd backend_;
  std::unique_ptr<online_test::SocialBackEnd> social_;
  std::unique_ptr<online_test::CloudStorageBackEnd> storage_;
  MovableClock onlineClock_;
  std::shared_ptr<PlatformLayer> platform_;
  std::shared_ptr<Nyra> nyra_;
  std::shared_ptr<vtotv3::TrackingManager> tracking_;
  std::shared_ptr<RecordingListener> listener_ = std::make_shared<RecordingListener>();
  std::unique_ptr<PacingClock> pacing_;
  std::shared_ptr<SocialEventsManager> manager_;
  std::string me_;
  std::mutex trackedLock_;
  std::vector<std::shared_ptr<vtotv3::Event>> tracked_;

 private:
  kiv::PlatformConfig savedConfig_;
};

}  // namespace socialtest
